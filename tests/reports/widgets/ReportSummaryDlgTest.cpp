// The summary dialog driven by clicks and keys: sources typed into the list, a refused source
// keeping the dialog open with the target untouched, the summary confirmed, and a changed
// program asked about on cancel.
#include "reports/widgets/ReportSummaryDlg.h"

#include "platform/message/MessageService.h"
#include "reports/TqbbDoc.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the summary dialog through its own child widgets and tells two copies of the target
// apart: the dialog's m_target, where a summary lands, and the document's cells. The fixture saves
// a one-row source report holding 10 and 2.5 to a temporary folder and builds a target report of
// the same size in memory. Each test shows the dialog over that document, and the message box
// answers are scripted before the click that raises the question.
class ReportSummaryDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CTqbbData s;
        s.nRowNum = 1;
        s.nColNum = 2;
        s.ResetFormats();
        s.SetCellText(0, 0, "10");
        s.SetCellText(1, 0, "2.5");
        ASSERT_TRUE(s.SaveFile(m_dir.filePath("s.BSJ")));
        m_doc.m_nStorage = CTqbbDoc::StorageDatabase;
        m_doc.m_nReportNo = 5;
        m_doc.m_strSubNo = "01";
        m_doc.m_bSubTable = 1;
        m_doc.m_data.sNa = "资产表";
        m_doc.m_data.nRowNum = 1;
        m_doc.m_data.nColNum = 2;
        m_doc.m_data.ResetFormats();
        // Three QChar(1) stand before the 7, yet Values() and GetCells() give plain "7", so the
        // prefix is not part of the text compared. The second cell is never set and reads as "".
        m_doc.m_data.SetCellText(0, 0, QString(3, QChar(1)) + "7");
    }
    QStringList Values() const {
        QStringList v;
        m_doc.GetLayerTexts(v, CTqbbDoc::EditSubTable);
        return v;
    }
    // The dialog opens with the program text in m_pEdit, so m_pSources is clicked before typing.
    // Return follows each path, the last one too.
    void TypeSources(CReportSummaryDlg &dlg, const QString &text) {
        QTest::mouseClick(dlg.m_pSources, Qt::LeftButton);
        dlg.m_pEdit->setFocus();
        for (const QString &line : text.split('\n')) {
            QTest::keyClicks(dlg.m_pEdit, line);
            QTest::keyClick(dlg.m_pEdit, Qt::Key_Return);
        }
    }

    QTemporaryDir m_dir;
    CTqbbDoc m_doc{nullptr, nullptr};
    CSummaryContext m_context{"hsd", "/x/2005.hsd", 5, "01"};
};

TEST_F(ReportSummaryDlgTest, RefusedSourceKeepsTheTargetThenTheSummaryIsConfirmed) {
    CReportSummaryDlg dlg(m_doc, m_context);
    dlg.show();
    EXPECT_EQ(dlg.m_pTarget->text(), "资产表\\01");
    // QPlainTextEdit gives its lines back separated by \n, while the template uses \r\n.
    EXPECT_EQ(dlg.m_pEdit->toPlainText(), CReportSummary::TemplateProgram("hsd").replace("\r\n", "\n"));
    EXPECT_FALSE(dlg.m_pProgram->isEnabled());
    TypeSources(dlg, m_dir.filePath("s.BSJ") + "\n" + m_dir.filePath("none.BSJ"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        QTest::mouseClick(dlg.m_pOk, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList({m_dir.filePath("none.BSJ") + "\n无法打开此报表！继续吗？"}));
    }
    EXPECT_TRUE(dlg.isVisible());
    // The first source could be read, but its 10 and 2.5 are not left behind once the question
    // about the second is answered No.
    EXPECT_EQ(dlg.m_target.GetCells(), QStringList({"7", ""}));
    {
        // The typed sources are still there, so the same question comes again. Yes goes on with
        // s.BSJ alone, and its 10 replaces the 7 instead of adding up to 17.
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        QTest::mouseClick(dlg.m_pOk, Qt::LeftButton);
    }
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_target.GetCells(), QStringList({"10", "2.5"}));
    EXPECT_EQ(Values(), QStringList({"7", ""})) << "the report waits for the write-back";
    EXPECT_EQ(m_doc.m_data.sLongText, "") << "the template at default settings is not kept";
}

TEST_F(ReportSummaryDlgTest, ChangedSettingsAreAskedAboutOnCancel) {
    CReportSummaryDlg dlg(m_doc, m_context);
    dlg.show();
    // Clicks near the top left corner, as QTest otherwise clicks the centre, which on a check box
    // wider than its label hits nothing.
    QTest::mouseClick(dlg.m_pClear, Qt::LeftButton, {}, QPoint(5, 5));
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    QTest::mouseClick(dlg.m_pCancel, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(boxes.Texts(), QStringList({"汇总程序被改变，认可吗？"}));
    // Yes stores the changed program in the document although the dialog ends as Rejected; the
    // cells stay as they were because no summary ran.
    EXPECT_TRUE(m_doc.m_data.sLongText.startsWith("020" + QString(QChar(27)) + "开始"));
    EXPECT_EQ(Values(), QStringList({"7", ""}));
}

} // namespace
