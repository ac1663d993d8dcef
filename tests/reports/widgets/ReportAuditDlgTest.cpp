// The audit dialog driven by clicks: rows of notes and results, a pause at a failing formula
// and going on past it, and confirming.
#include "reports/widgets/ReportAuditDlg.h"

#include "reports/TqbbDoc.h"
#include "ui/CaculateChild.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Joins the four column texts of a top-level row with '|', so one list comparison checks the
// number, the order and the content of the rows at once. An empty column leaves two bars side by
// side, as in "B1||…" for a formula without a note.
QStringList ListRows(const QTreeWidget *list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        rows << item->text(0) + '|' + item->text(1) + '|' + item->text(2) + '|' + item->text(3);
    }
    return rows;
}

TEST(ReportAuditDlgTest, RowsPauseAndConfirm) {
    CTqbbDoc doc(nullptr, nullptr);
    CTqbbData &d = doc.m_data;
    d.nRowNum = 1;
    d.nColNum = 3;
    d.ResetFormats();
    // One cell for each outcome: 1 counts as correct and 0 as wrong, with the text in braces going
    // to the note column, while 1/0 cannot be evaluated and has no note.
    const QStringList audit = {"1 {平衡}", "1/0", "0 {差额}"};
    for (int c = 0; c < 3; ++c) {
        QString cell;
        CTqbbDoc::SetLayer(cell, audit.at(c), CTqbbDoc::EditAudit);
        d.SetCellText(c, 0, cell);
    }
    CCaculateChild eval;
    CReportAuditDlg dlg(doc, eval);
    dlg.show();
    EXPECT_EQ(dlg.m_pRegion->text(), "全部：A1 至 C1");
    EXPECT_EQ(dlg.m_pOk->text(), "&B.开始");
    // The four columns, the result among them, are in view at the opening size.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_GE(dlg.m_pList->viewport()->width(), dlg.m_pList->header()->length());

    // The click goes near the left edge because a check box wider than its text may ignore a click
    // at its centre, which is the default of QTest.
    QTest::mouseClick(dlg.m_pPause, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(dlg.m_pOk, Qt::LeftButton);
    EXPECT_EQ(ListRows(dlg.m_pList), QStringList({"A1|平衡|正确!|1 {平衡}", "B1||公式错误：除数为零！|1/0"}));
    EXPECT_EQ(dlg.m_pOk->text(), "&C.继续");
    EXPECT_EQ(dlg.m_pList->currentItem(), dlg.m_pList->topLevelItem(1));

    // The run resumes behind B1 and keeps the rows already listed. At the end the same button
    // turns into the confirming one, so a third click accepts.
    QTest::mouseClick(dlg.m_pOk, Qt::LeftButton);
    const QStringList all = {"A1|平衡|正确!|1 {平衡}", "B1||公式错误：除数为零！|1/0",
                             "C1|差额|错误!|0 {差额}"};
    EXPECT_EQ(ListRows(dlg.m_pList), all);
    EXPECT_EQ(dlg.m_pOk->text(), "&S.确认");
    EXPECT_FALSE(dlg.m_pNext->isEnabled());
    QTest::mouseClick(dlg.m_pOk, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

} // namespace
