// The balance and turnover table in the running program: opened from the accounting module's
// template box with its query dialog (a refused day, then the period), the table balancing
// after posted vouchers, the walk down to a subject's sub-accounts and back to its row, the
// level and option commands of the context menu, and the table printed.
#include "accounting/VoucherRecord.h"
#include "accounting/widgets/AccountingCommands.h"
#include "books/BalanceQuery.h"
#include "books/ZwFaShengEDoc.h"
#include "books/widgets/BalanceQueryDlg.h"
#include "books/widgets/ZwFaShengEView.h"
#include "forms/FormDataType.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/TqTemplateList.h"
#include "frame/widgets/TqTemplateBox.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/Printer.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/ModalDialog.h"
#include "program/AccountBooks.h"
#include "tests/books/widgets/BooksViewFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using D = CZwFaShengEDoc;
using V = CZwFaShengEView;

class BalanceTableViewTest : public BooksViewFixture {
protected:
    void SetUp() override {
        BooksViewFixture::SetUp();
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0106"), QStringLiteral("0114")});
        StartBooks(QStringLiteral("103"));
        AddSubjects();
        Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
             "Values('20260101','    ',0,'期初余额','1001',1,100,0,'4','01','101','0','0')");
        Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
             "Values('20260101','    ',0,'期初余额','5001',-1,100,0,'4','01','101','0','0')");
        Voucher("01", "A001", "20260105", {{"1001", 50.10}, {"5001", -50.10}});
        Voucher("01", "A002", "20260120", {{"1002-1", 20.05}, {"1001", -20.05}});
        Voucher("02", "A001", "20260210", {{"1001", 1.00}, {"1002-2", -1.00}});
        Exec("Update P0 Set MK='4'");
    }
    void ResetHooks() override {
        CBalanceQueryDlg::SetAccountPicker(nullptr);
        RegisterFormView(D::kAccountingFlag, nullptr);
        RegisterFormView(D::kSingleEntryFlag, nullptr);
    }
    // Types the six date parts into the dialog.
    static void TypeDates(CBalanceQueryDlg &dlg, const QStringList &parts) {
        for (int i = 0; i < 6; ++i) {
            CFilterEdit *edit = dlg.Edit(balancequery::kStartYear + i);
            edit->selectAll();
            QTest::keyClicks(edit, parts[i]);
        }
    }
    V *ActiveTable() { return ActiveView<V>(); }
    // The table of the whole year with its turnover, opened from the template box; dialogs stays
    // the test's script for what follows.
    V *OpenYearWithTurnover(platform::ScriptedDialogs &dialogs) {
        dialogs.Then([](QDialog &d) {
            auto &dlg = static_cast<CBalanceQueryDlg &>(d);
            QTest::mouseClick(dlg.m_radioWithTurnover, Qt::LeftButton);
            TypeDates(dlg, {"2026", "01", "01", "2026", "12", "31"});
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
        });
        OpenFromTemplateBox(QStringLiteral("账簿余额及发生额表"));
        return ActiveTable();
    }
    static std::string Lines(const QStringList &rows) { return ("\n" + rows.join('\n')).toStdString(); }
    static QStringList Rows(const D &doc, const QList<int> &codes) {
        QStringList out;
        for (const QStringList &row : doc.m_rows) {
            QStringList cells;
            for (int code : codes) {
                const int c = doc.FindDisplayedColumn(code);
                cells << (c >= 0 ? row.value(c) : QStringLiteral("-"));
            }
            out << cells.join('|');
        }
        return out;
    }
    static QString Total(const D &doc, int code) {
        return doc.TotalsTexts(0, doc.RowCount()).value(doc.FindDisplayedColumn(code));
    }
    const QList<int> kColumns = {D::kCode,         D::kOpeningDirection, D::kOpeningAmount, D::kDebitAmount,
                                 D::kCreditAmount, D::kClosingDirection, D::kClosingAmount};
};

TEST_F(BalanceTableViewTest, TheTableOpensFromTheTemplateBoxBalancesAndWalksDownAndBack) {
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    platform::ScriptedDialogs dialogs;
    int focusAfterRefusal = 0;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CBalanceQueryDlg &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("账簿余额发生额查询"));
        EXPECT_FALSE(dlg.m_checkOwnBook->isVisible());
        QTest::mouseClick(dlg.m_radioWithTurnover, Qt::LeftButton);
        EXPECT_TRUE(dlg.Edit(balancequery::kStartYear)->isEnabled());
        TypeDates(dlg, {"2026", "01", "01", "2026", "02", "30"});
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
        // Refused: still open, the focus on the day.
        EXPECT_TRUE(d.isVisible());
        if (QWidget *focus = d.focusWidget())
            focusAfterRefusal = focus->objectName().toInt();
        TypeDates(dlg, {"2026", "01", "01", "2026", "02", "28"});
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    });
    OpenFromTemplateBox(QStringLiteral("账簿余额及发生额表"));
    EXPECT_EQ(boxes.Texts(), QStringList({"终止日不合理，请重输！"}));
    EXPECT_EQ(focusAfterRefusal, balancequery::kEndDay);
    V *view = ActiveTable();
    ASSERT_NE(view, nullptr);
    D *doc = view->GetTableDoc();
    EXPECT_EQ(doc->m_pTemplate->m_openParameters,
              QStringList({"20260101", "20260228", "", "1", "0", "1", "0", "0", "1"}));
    EXPECT_EQ(Lines(Rows(*doc, kColumns)), Lines({"1001|借|100|51.1|20.05|借|131.05",
                                                  "1002|||20.05|1|借|19.05", "5001|贷|100||50.1|贷|150.1"}));
    // The table balances: the debit turnover equals the credit turnover, the balances net out.
    EXPECT_EQ(Total(*doc, D::kDebitAmount), QStringLiteral("71.15"));
    EXPECT_EQ(Total(*doc, D::kCreditAmount), QStringLiteral("71.15"));
    EXPECT_EQ(Total(*doc, D::kClosingDirection), QString());
    EXPECT_EQ(Total(*doc, D::kClosingAmount), QString());
    EXPECT_EQ(view->m_nFormFootLines, 1);

    // Down into 1002 and back onto its row.
    view->SetCurrentCell(1, 0, 0, QStringLiteral("TEXT"));
    EXPECT_FALSE(view->IsCommandEnabled(V::kCmdBack));
    ASSERT_TRUE(view->IsCommandEnabled(V::kCmdSubAccounts));
    ASSERT_TRUE(view->ExecuteCommand(V::kCmdSubAccounts));
    EXPECT_EQ(doc->sSubjectCode, QStringLiteral("1002"));
    EXPECT_EQ(Lines(Rows(*doc, kColumns)), Lines({"1002-1|||20.05||借|20.05", "1002-2||||1|贷|1"}));
    EXPECT_FALSE(view->IsCommandEnabled(V::kCmdSubAccounts));
    ASSERT_TRUE(view->ExecuteCommand(V::kCmdBack));
    EXPECT_EQ(doc->sSubjectCode, QString());
    EXPECT_EQ(view->m_nCurRow, 1);

    // Every level: no totals line; the drop option leaves out what has no turnover.
    ASSERT_TRUE(view->ExecuteCommand(V::kCmdAllLevels));
    EXPECT_EQ(view->m_nFormFootLines, 0);
    EXPECT_EQ(Rows(*doc, {D::kCode}), QStringList({"1001", "1002", "1002-1", "1002-2", "5001"}));
    Exec("Update P0 Set MK='0' Where KNO='1002-2'");
    ASSERT_TRUE(view->ExecuteCommand(V::kCmdRefresh));
    EXPECT_EQ(Rows(*doc, {D::kCode, D::kClosingAmount}).mid(1, 3),
              QStringList({"1002|20.05", "1002-1|20.05", "1002-2|"}));
    ASSERT_TRUE(view->ExecuteCommand(V::kCmdDropNoTurnover));
    EXPECT_EQ(Rows(*doc, {D::kCode}), QStringList({"1001", "1002", "1002-1", "5001"}));
    ASSERT_TRUE(view->ExecuteCommand(V::kCmdUnposted));
    EXPECT_EQ(Rows(*doc, {D::kCode}), QStringList({"1001", "1002", "1002-1", "1002-2", "5001"}));
    // The pop-up's changes belong to the open table only.
    EXPECT_EQ(doc->m_pTemplate->m_openParameters.mid(3), QStringList({"1", "0", "1", "0", "0", "1"}));
}

TEST_F(BalanceTableViewTest, TheNameShowsInTheCodeColumnAndThePrintedTableCarriesItsTotals) {
    platform::ScriptedDialogs dialogs;
    V *view = OpenYearWithTurnover(dialogs);
    ASSERT_NE(view, nullptr);
    auto fake = std::make_shared<platform::FakePrinter>(QStringLiteral("账簿打印机"), 300);
    std::shared_ptr<platform::Printer> pdf = platform::FindPrinter(platform::PdfPrinterName());
    platform::ScopedPrinters printers{{fake, pdf}};
    platform::ApplicationPrinter().SetPrinter(fake);
    platform::ScriptedPrintDialogs print;
    print.Ok();
    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
    ASSERT_EQ(fake->Documents().size(), 1);
    const QStringList texts = fake->Documents().first().pages.value(0).Texts();
    for (const char *text :
         {"现金", "银行存款", "收入", "账    户", "期初余额", "发  生  额", "期末余额", "71.15", "借", "贷"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << "\n" << texts.join('/').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("1001"))) << texts.join('/').toStdString();
    // The table on one page: its totals line is the table's 合计, as in the window.
    const QStringList captions = texts.filter(QRegularExpression(QStringLiteral("^[合累] *计$")));
    EXPECT_EQ(captions.size(), 1) << texts.join('/').toStdString();
    EXPECT_TRUE(captions.value(0).startsWith(QStringLiteral("合"))) << captions.value(0).toStdString();

    // The table in a PDF file, for people to look at.
    platform::ApplicationPrinter().SetPrinter(pdf);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("余额表.pdf"));
    platform::ScriptedPrintDialogs toFile;
    toFile.Ok(0, 0, path);
    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
    EXPECT_TRUE(QFile::exists(path));
    if (qEnvironmentVariableIsSet("TQ_KEEP_BALANCE_PDF"))
        QFile::copy(path, qEnvironmentVariable("TQ_KEEP_BALANCE_PDF"));
}

// The current cell of the account column shows the account's name like the cells of the other
// rows, not the code the cell keeps for walking down.
TEST_F(BalanceTableViewTest, TheCurrentCodeCellShowsTheNameAsTheOtherRowsDo) {
    platform::ScriptedDialogs dialogs;
    V *view = OpenYearWithTurnover(dialogs);
    ASSERT_NE(view, nullptr);
    D *doc = view->GetTableDoc();
    const int code = doc->FindDisplayedColumn(D::kCode);
    ASSERT_GE(code, 0);
    ASSERT_LT(doc->FindDisplayedColumn(D::kName), 0);
    view->SetCurrentCell(0, code + 1, 0, QStringLiteral("TEXT"));
    const QImage elsewhere = view->RenderToImage();
    view->SetCurrentCell(0, code, 0, QStringLiteral("TEXT"));
    const QImage current = view->RenderToImage();
    // Inside the frame the current cell marks itself with, the cell looks as it did.
    const QRect inside = view->GetCellRect(0, code, QStringLiteral("TEXT")).adjusted(3, 3, -3, -3);
    ASSERT_FALSE(inside.isEmpty());
    EXPECT_EQ(current.copy(inside), elsewhere.copy(inside));
    EXPECT_NE(current, elsewhere); // the frame moved
}

TEST_F(BalanceTableViewTest, AChartWithoutAccountsOpensNoTable) {
    Exec("Delete From SUBT");
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    platform::ScriptedDialogs dialogs;
    OpenFromTemplateBox(QStringLiteral("账簿余额及发生额表"));
    EXPECT_EQ(boxes.Texts(), QStringList({"本年度尚未建立会计科目"}));
    EXPECT_TRUE(dialogs.Runs().isEmpty());
    EXPECT_EQ(ActiveTable(), nullptr);
}

} // namespace
