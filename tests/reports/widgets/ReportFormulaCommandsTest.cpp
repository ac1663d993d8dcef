// When the report view offers calculation, audit and summary; the report's variables, its
// passwords and the calculator through the view's commands.
#include "platform/shell/ModalDialog.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/BbPasswordDlgs.h"
#include "reports/widgets/TqbbView.h"
#include "ui/widgets/CalculatorDlg.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/VarTableDlg.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ReportFormulaCommandsTest, EnabledOnlyWhereTheyCanWork) {
    struct Case {
        const char *name;
        int storage;
        int subTable;
        int reportNo;
        const char *subNo;
        int editState;
        int readOnly;
        bool calculate, audit, summary;
    };
    // Reading the rows against each other gives the rules. Calculation and audit need a sub-table,
    // and each is withdrawn while the other's formulas are edited. Summary also needs database
    // storage, but does not mind which formulas are open. In database storage an empty sub-table
    // number turns off all three, and so does read-only.
    const Case cases[] = {
        {"file sub-table", CTqbbDoc::StorageFile, 1, -1, "", CTqbbDoc::EditSubTable, 0, true, true, false},
        {"file report", CTqbbDoc::StorageFile, 0, -1, "", CTqbbDoc::EditMain, 0, false, false, false},
        {"year-file sub-table", CTqbbDoc::StorageDatabase, 1, 5, "01", CTqbbDoc::EditSubTable, 0, true, true,
         true},
        {"fetch formulas edited", CTqbbDoc::StorageDatabase, 1, 5, "01", CTqbbDoc::EditFetch, 0, true, false,
         true},
        {"audit formulas edited", CTqbbDoc::StorageDatabase, 1, 5, "01", CTqbbDoc::EditAudit, 0, false, true,
         true},
        {"no sub-table number", CTqbbDoc::StorageDatabase, 1, 5, "", CTqbbDoc::EditSubTable, 0, false, false,
         false},
        {"read-only", CTqbbDoc::StorageDatabase, 1, 5, "01", CTqbbDoc::EditSubTable, 1, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CTqbbDoc doc(nullptr, nullptr);
        doc.m_data.nRowNum = doc.m_data.nColNum = 2;
        doc.m_data.ResetFormats();
        doc.m_nStorage = c.storage;
        doc.m_bSubTable = c.subTable;
        doc.m_nReportNo = c.reportNo;
        doc.m_strSubNo = c.subNo;
        doc.m_nEditState = c.editState;
        doc.m_bReadOnly = c.readOnly;
        // Declared after the document, so it is destroyed first and does not outlive the report it
        // was given.
        CTqbbView view;
        view.SetReport(&doc);
        EXPECT_EQ(view.QueryCommandState(43319).IsEnabled(), c.calculate);
        EXPECT_EQ(view.QueryCommandState(43320).IsEnabled(), c.audit);
        EXPECT_EQ(view.QueryCommandState(43323).IsEnabled(), c.summary);
        // Variables and passwords need an editable report; the calculator is always there.
        EXPECT_EQ(view.QueryCommandState(43119).IsEnabled(), !c.readOnly);
        EXPECT_EQ(view.QueryCommandState(43324).IsEnabled(), !c.readOnly);
        EXPECT_TRUE(view.QueryCommandState(43002).IsEnabled());
    }
    // A report without rows has nowhere to keep variables or passwords, while the calculator works
    // without cells.
    CTqbbDoc empty(nullptr, nullptr);
    CTqbbView view;
    view.SetReport(&empty);
    EXPECT_FALSE(view.QueryCommandState(43119).IsEnabled());
    EXPECT_FALSE(view.QueryCommandState(43324).IsEnabled());
    EXPECT_TRUE(view.QueryCommandState(43002).IsEnabled());
}

// A view over a report of 3 rows and 3 columns.
class ReportViewCommandsTest : public ::testing::Test {
protected:
    // The counts come first, then a size for every column and row, which the view needs to place
    // cells in pixels. The report and the window size are set before the initial update.
    void SetUp() override {
        m_doc.m_data.nRowNum = m_doc.m_data.nColNum = 3;
        m_doc.m_data.ResetFormats();
        m_doc.m_data.arColWidth = QList<qint32>(3, 300);
        m_doc.m_data.arRowHeight = QList<qint32>(3, 70);
        m_view.SetReport(&m_doc);
        m_view.resize(480, 240);
        m_view.OnInitialUpdate();
    }
    // Variables and passwords count as changes of the report data.
    bool Modified() const { return m_doc.m_nChangeCounters[8] != 0; }
    // The document stands before the view because members are destroyed in reverse order: the view
    // goes while its report still exists.
    CTqbbDoc m_doc{nullptr, nullptr};
    CTqbbView m_view;
};

TEST_F(ReportViewCommandsTest, VariablesChangeTheReportOnlyWhenTheyDiffer) {
    m_doc.m_data.varSet.m_nSoft = 3;
    m_doc.m_data.varSet.m_vars.Add(CVarItem("#a", "1", 4, ""));
    platform::ScriptedDialogs dialogs;
    // OK without a change, then Cancel after one: the report stays as it was.
    dialogs.Accept().Then([](QDialog &d) {
        auto &table = static_cast<CVarTableDlg &>(d);
        QTest::mouseClick(table.m_btnDelete, Qt::LeftButton);
        d.reject();
    });
    m_view.ExecuteCommand(43119);
    m_view.ExecuteCommand(43119);
    EXPECT_EQ(m_doc.m_data.varSet.m_vars.GetSize(), 1);
    EXPECT_FALSE(Modified());

    dialogs
        .Then([](QDialog &d) {
            auto &table = static_cast<CVarTableDlg &>(d);
            // This click opens the edit dialog and does not return until that is closed, so the
            // second handler runs in the middle of the first. Only then is the button with the
            // object name "1" clicked to confirm the table.
            QTest::mouseClick(table.m_btnNew, Qt::LeftButton);
            QTest::mouseClick(table.findChild<QPushButton *>("1"), Qt::LeftButton);
        })
        .Then([](QDialog &d) {
            auto &edit = static_cast<CVarEditDlg &>(d);
            // The cursor goes behind what the name field already holds, so that typing "rate" ends
            // as "#rate".
            QTest::keyClick(edit.m_editName, Qt::Key_End);
            QTest::keyClicks(edit.m_editName, "rate");
            QTest::keyClicks(edit.m_editFormula, "6.5");
            QTest::mouseClick(edit.findChild<QPushButton *>("1062"), Qt::LeftButton);
        });
    m_view.ExecuteCommand(43119);
    ASSERT_EQ(m_doc.m_data.varSet.m_vars.GetSize(), 2);
    EXPECT_EQ(m_doc.m_data.varSet.m_vars[1].m_strVar, "#rate");
    EXPECT_EQ(m_doc.m_data.varSet.m_vars[1].m_strExp, "6.5");
    // Taking over the changed variables must not reset the other value of the set.
    EXPECT_EQ(m_doc.m_data.varSet.m_nSoft, 3);
    EXPECT_TRUE(Modified());
    // Nothing opened a dialog beyond those queued.
    EXPECT_EQ(dialogs.Unexpected(), 0);
}

TEST_F(ReportViewCommandsTest, PasswordsAreTakenIntoTheReport) {
    platform::ScriptedDialogs dialogs;
    // Builds a handler for a dialog that opens later. It copies only the pointers, which is enough
    // because string literals last as long as the program.
    const auto type = [](const char *write, const char *read) {
        return [=](QDialog &d) {
            auto &set = static_cast<CPasswordSetDlg &>(d);
            // Replaces the question that confirms a password with a plain yes, so no further
            // dialog has to be scripted.
            set.m_confirmFn = [](const QString &, const QString &) { return true; };
            // The fields may hold the present passwords; without clearing them the typed text
            // would be added to the old.
            set.m_editWrite->clear();
            QTest::keyClicks(set.m_editWrite, write);
            set.m_editRead->clear();
            QTest::keyClicks(set.m_editRead, read);
            QTest::mouseClick(set.m_confirm, Qt::LeftButton);
        };
    };
    // Empty passwords equal those of the fresh report, so confirming them does not count as a
    // change.
    dialogs.Then(type("", ""));
    m_view.ExecuteCommand(43324);
    EXPECT_FALSE(Modified());
    dialogs.Then(type("w1", "r1"));
    m_view.ExecuteCommand(43324);
    EXPECT_EQ(m_doc.m_data.sWritePsd, "w1");
    EXPECT_EQ(m_doc.m_data.sReadPsd, "r1");
    EXPECT_TRUE(Modified());
}

TEST_F(ReportViewCommandsTest, CalculatorSumsTheSelectedNumbersAndSendsIntoTheCurrentCell) {
    m_doc.m_data.SetCellText(0, 0, "1.5");
    m_doc.m_data.SetCellText(0, 1, "2");
    m_doc.m_data.SetCellText(0, 2, "old");
    // A1:A2 selected with the mouse; then C1 is current again with the range kept.
    const auto centre = [&](int col, int row) {
        return m_view.LogicalToClient(m_view.GetCellRect(col, row).center());
    };
    QTest::mouseClick(&m_view, Qt::LeftButton, {}, centre(0, 0));
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::ShiftModifier, centre(0, 1));
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &calc = static_cast<CCalculatorDlg &>(d);
        // The calculator opens with the selected numbers joined by plus signs. A3 lies outside the
        // selection, so its text "old" does not appear.
        EXPECT_EQ(calc.m_editExpression->toPlainText(), "1.5+2");
        calc.m_editExpression->moveCursor(QTextCursor::End);
        // Typed at the end, this makes 1.5+2*2. Multiplication goes first, giving 5.5; working
        // from left to right would give 7.
        QTest::keyClicks(calc.m_editExpression, "*2");
        QTest::mouseClick(calc.m_btnSend, Qt::LeftButton);
    });
    m_view.ExecuteCommand(43002);
    // The test does not fix which end of the selection is current. It reads the position here and
    // later picks the old text by row: 1.5 for the first, 2 for the second.
    const QPoint cur(m_doc.m_data.nCurCol, m_doc.m_data.nCurRow);
    EXPECT_EQ(m_doc.GetCellLayerText(cur.x(), cur.y(), 0), "5.5");
    // One undo takes the sent value back.
    m_doc.Undo();
    EXPECT_EQ(m_doc.GetCellLayerText(cur.x(), cur.y(), 0), cur.y() == 0 ? "1.5" : "2");

    // Read-only: the calculator opens, but nothing can be sent.
    m_doc.m_bReadOnly = 1;
    dialogs.Then([](QDialog &d) {
        EXPECT_FALSE(static_cast<CCalculatorDlg &>(d).m_btnSend->isEnabled());
        // The value is left unsent and the dialog closed by accepting it, which must leave the
        // cell as it was.
        d.accept();
    });
    m_view.ExecuteCommand(43002);
    EXPECT_EQ(m_doc.GetCellLayerText(cur.x(), cur.y(), 0), cur.y() == 0 ? "1.5" : "2");
    EXPECT_EQ(dialogs.Unexpected(), 0);
}

} // namespace
