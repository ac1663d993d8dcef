// The calculation dialog driven by clicks and keys: pause at a failing formula, the corrected
// formula, stepping with 下一个, the button texts, and confirming.
#include "reports/widgets/ReportCalcDlg.h"

#include "platform/message/ActionReport.h"
#include "platform/shell/ModalDialog.h"
#include "reports/TqbbDoc.h"
#include "ui/CaculateChild.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Makes a one-row sub-table with a column for each formula, put on the fetch layer of its cell.
// The path set here is the one the dialog title and the closing line show. Meant for a fresh
// document, since nothing older is cleared.
void FillRow(CTqbbDoc &doc, const QStringList &fetch) {
    CTqbbData &d = doc.m_data;
    d.nRowNum = 1;
    d.nColNum = int(fetch.size());
    d.ResetFormats();
    doc.m_bSubTable = 1;
    doc.m_strSubTablePath = "/r/子表.BSJ";
    for (int c = 0; c < d.nColNum; ++c) {
        QString cell;
        CTqbbDoc::SetLayer(cell, fetch.at(c), CTqbbDoc::EditFetch);
        d.SetCellText(c, 0, cell);
    }
}

TEST(ReportCalcDlgTest, PauseCorrectContinueAndConfirm) {
    CTqbbDoc doc(nullptr, nullptr);
    FillRow(doc, {"1/0", "5", "1:6"});
    CCaculateChild eval;
    CReportCalcDlg dlg(doc, eval);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "报表计算：/r/子表.BSJ");
    EXPECT_EQ(dlg.m_pRegion->text(), "全部：A1 至 C1");
    EXPECT_EQ(dlg.m_pCell->text(), "A1");
    EXPECT_EQ(dlg.m_pContinue->text(), "&B.开始");

    QTest::mouseClick(dlg.m_pPause, Qt::LeftButton, {}, QPoint(5, 5));
    // An assertion that stops the test: without the tick the run would not be known to halt at A1,
    // and the later steps would say nothing.
    ASSERT_TRUE(dlg.m_pPause->isChecked());
    QTest::mouseClick(dlg.m_pContinue, Qt::LeftButton);
    EXPECT_EQ(dlg.m_pCell->text(), "A1");
    EXPECT_EQ(dlg.m_pHint->text(), "除数为零！");
    EXPECT_EQ(dlg.m_pContinue->text(), "&C.继续");
    EXPECT_TRUE(dlg.isVisible());

    // Selecting first makes the typed 4 replace 1/0 instead of joining it. The next click takes
    // the edited text for A1, then runs on through B1 and C1 to the end.
    dlg.m_pFormula->selectAll();
    QTest::keyClicks(dlg.m_pFormula, "4");
    QTest::mouseClick(dlg.m_pContinue, Qt::LeftButton);
    EXPECT_EQ(dlg.m_pContinue->text(), "&S.确认");
    EXPECT_FALSE(dlg.m_pNext->isEnabled());
    EXPECT_TRUE(dlg.isVisible());
    QTest::mouseClick(dlg.m_pContinue, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // The results are put into the document by this call before they are read: they land on the
    // sub-table layer with two decimals, and the corrected formula replaces 1/0 on the fetch
    // layer. "1:6" yields 6.00 and keeps its prefix.
    dlg.m_calc.WriteBack();
    QStringList values, formulas;
    doc.GetLayerTexts(values, CTqbbDoc::EditSubTable);
    doc.GetLayerTexts(formulas, CTqbbDoc::EditFetch);
    EXPECT_EQ(values, QStringList({"4.00", "5.00", "6.00"}));
    EXPECT_EQ(formulas, QStringList({"4", "5", "1:6"}));
}

TEST(ReportCalcDlgTest, SteppingShowsEachCellAndCancelKeepsTheReport) {
    CTqbbDoc doc(nullptr, nullptr);
    FillRow(doc, {"1:2", "3"});
    CCaculateChild eval;
    CReportCalcDlg dlg(doc, eval);
    dlg.show();
    QStringList seen;
    // Every click records cell, hint and result, so a cell without a result reads "A1" and two
    // blanks. With "1:2" and "3", the first pass skips A1 and gives B1 3.00, the second gives A1
    // 2.00 and has nothing to do for B1, and the fifth click ends the run.
    while (dlg.m_pNext->isEnabled()) {
        QTest::mouseClick(dlg.m_pNext, Qt::LeftButton);
        seen << dlg.m_pCell->text() + ' ' + dlg.m_pHint->text() + ' ' + dlg.m_pResult->text();
    }
    // A1 waits for the second pass; the click after the last cell ends the run.
    EXPECT_EQ(seen, QStringList({"A1  ", "B1 正确! 3.00", "A1 正确! 2.00", "B1  ", "B1  "}));
    EXPECT_EQ(dlg.m_pContinue->text(), "&S.确认");
    // Both cells have results by now, yet cancelling leaves the sub-table layer empty and records
    // no undo step.
    QTest::mouseClick(dlg.m_pCancel, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    QStringList values;
    doc.GetLayerTexts(values, CTqbbDoc::EditSubTable);
    EXPECT_EQ(values, QStringList({"", ""}));
    EXPECT_FALSE(doc.CanUndo());
}

// The calculation as the command runs it: confirmed, the line says which report was calculated;
// cancelled, nothing was done and nothing is said.
TEST(ReportCalcDlgTest, ACalculationDoneLeavesItsLine) {
    const struct {
        const char *name;
        bool confirm;
        QStringList lines;
    } cases[] = {
        {"confirmed", true, {"计算完毕：/r/子表.BSJ"}},
        {"cancelled", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CTqbbDoc doc(nullptr, nullptr);
        FillRow(doc, {"2", "3"});
        CCaculateChild eval;
        platform::ScopedActionReports actions;
        platform::ScriptedDialogs dialogs;
        // Has to be queued before RunCalculation, which returns only when its dialog is closed;
        // the clicks happen inside that call.
        dialogs.Then([&c](QDialog &d) {
            auto &dlg = static_cast<CReportCalcDlg &>(d);
            if (!c.confirm) {
                QTest::mouseClick(dlg.m_pCancel, Qt::LeftButton);
                return;
            }
            // One button starts, continues and confirms, so it is clicked until the dialog goes.
            // The limit of five ends the loop if it stays open.
            for (int i = 0; i < 5 && d.isVisible(); ++i)
                QTest::mouseClick(dlg.m_pContinue, Qt::LeftButton);
        });
        EXPECT_EQ(CReportCalcDlg::RunCalculation(doc, eval, nullptr), c.confirm);
        EXPECT_EQ(actions.Texts(), c.lines);
    }
}

} // namespace
