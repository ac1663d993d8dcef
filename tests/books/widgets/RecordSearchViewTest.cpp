// The record search and the account directory in the running program: the search opened from
// the template box with its conditions typed into the conditions dialog (a refusal keeps it
// open), the found lines with the account's name in the account column, the voucher of a line;
// the directory walked down and up and printed.
#include "accounting/VoucherDoc.h"
#include "accounting/VoucherRecord.h"
#include "accounting/widgets/AccountingCommands.h"
#include "accounting/widgets/TqzwpzView.h"
#include "accounting/widgets/VoucherEntryCommands.h"
#include "books/MarkyDoc.h"
#include "books/ZwSanLDoc.h"
#include "books/ZwSubtPrnDoc.h"
#include "books/widgets/MarkyView.h"
#include "books/widgets/SearchConditionDlg.h"
#include "books/widgets/ZwSubtPrnView.h"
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
#include "tests/support/DaysSpanned.h"
#include "ui/widgets/FilterEdit.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// These tests drive the record search and the account directory as a user would: a row of the
// template box opens the form, keys and clicks fill in its dialog, and view commands do the rest.
// The fixture prepares three vouchers in the year database, and the expected rows, totals and keys
// all follow from them. Answers for modal dialogs and message boxes are queued before the step
// that raises them, because that step returns only after they close; the checks on the active view
// and its document come afterwards.
class RecordSearchViewTest : public BooksViewFixture {
protected:
    // The order matters: the operators must be in the file before the program starts as one of
    // them, and YearDb() goes through the running program's login session, so subjects and
    // vouchers can be added only after StartBooks.
    void SetUp() override {
        BooksViewFixture::SetUp();
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0107"), QStringLiteral("0109"), QStringLiteral("0114")});
        // 104 holds just the first of 103's three rights, which is what the test without the
        // voucher right relies on.
        File().AddOperator(QStringLiteral("104"), QStringLiteral("李四"), {QStringLiteral("0107")});
        StartBooks(m_operator);
        // 1002 is stored with DL '1', the other subjects with '0'; the directory test sees this as
        // 多栏 in the row of 1002 alone.
        AddSubjects({QStringLiteral("1002")});
        // A positive amount becomes a debit line and a negative one a credit line with the sign
        // removed, so each voucher balances. Every summary starts with 摘要, which makes that word
        // match all six lines.
        Voucher("01", "A001", "20260105", {{"1001", 50.10}, {"5001", -50.10}});
        Voucher("01", "A002", "20260120", {{"1002-1", 20.05}, {"1001", -20.05}});
        Voucher("02", "A001", "20260210", {{"1002-2", 120.00}, {"5001", -120.00}});
        // The update has no condition and touches just the rows present now, so a voucher added
        // later in a test needs it again.
        Exec("Update P0 Set MK='4'");
    }
    // TearDown calls this once the program has closed. These registrations are made on classes and
    // form flags, not on the program object, so they would otherwise carry over into the next
    // test. A suite that opens a further form has to clear its flag here too.
    void ResetHooks() override {
        CSearchConditionDlg::SetSubjectPicker(nullptr);
        CVoucherEntryCommands::SetLedgerOpener(nullptr);
        for (int flag : {int(CZwSanLDoc::kAccountingFlag), int(CZwSanLDoc::kSingleEntryFlag),
                         int(CMarkyDoc::kAccountingFlag), int(CMarkyDoc::kSingleEntryFlag),
                         int(CZwSubtPrnDoc::kAccountingFlag), int(CZwSubtPrnDoc::kSingleEntryFlag),
                         int(CTqzwpzView::kFlag)})
            RegisterFormView(flag, nullptr);
    }
    // Key by key, Chinese characters included.
    static void Type(QWidget *edit, const QString &text) {
        // QTest's char overload of keyClick handles only ASCII; other characters go in as the text
        // of a key event that has no key code.
        for (QChar c : text)
            if (c.unicode() < 128)
                QTest::keyClick(edit, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Type alone inserts at the cursor, so the old content is selected and deleted first. An empty
    // text therefore just clears the field.
    static void Retype(QLineEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        Type(edit, text);
    }
    QString m_operator = QStringLiteral("103");
    // Every row is preceded by a line break, so an expected string begins with one. Empty cells
    // keep their separators, and cells beyond the given count are left out.
    static std::string Lines(const QList<QStringList> &rows, int cells) {
        std::string out;
        for (const QStringList &row : rows)
            out += "\n" + row.mid(0, cells).join('|').toStdString();
        return out;
    }
};

TEST_F(RecordSearchViewTest, TypedConditionsFindTheLinesAndALineOpensItsVoucher) {
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CSearchConditionDlg &>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("模糊账页条件"));
        // Nothing typed: nothing to open; a code switches the order to 按科目.
        EXPECT_FALSE(dlg.m_btnOpen->isEnabled());
        EXPECT_FALSE(dlg.m_radioByAccount->isEnabled());
        Retype(dlg.m_editCode, QStringLiteral("1002"));
        EXPECT_TRUE(dlg.m_btnOpen->isEnabled());
        EXPECT_TRUE(dlg.m_radioByAccount->isChecked());
        // Clearing the code takes the order by account away again, so the search below lists its
        // lines by date.
        Retype(dlg.m_editCode, QString());
        EXPECT_TRUE(dlg.m_radioByDate->isChecked());
        EXPECT_FALSE(dlg.m_radioByAccount->isEnabled());
        // A quote and a blank never reach the summary.
        Type(dlg.m_editSummary, QStringLiteral("摘 '要"));
        EXPECT_EQ(dlg.m_editSummary->text(), QStringLiteral("摘要"));
        // A reversed range is refused and the dialog stays open on the second amount.
        QTest::keyClicks(dlg.m_editFrom, QStringLiteral("300"));
        QTest::keyClicks(dlg.m_editTo, QStringLiteral("20"));
        QTest::mouseClick(dlg.m_btnOpen, Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.focusWidget(), dlg.m_editTo);
        Retype(dlg.m_editFrom, QStringLiteral("20"));
        Retype(dlg.m_editTo, QStringLiteral("200"));
        // Each credit line has the same amount and a matching summary as its debit line, so only
        // the side keeps it out. What remains is 50.10 + 20.05 + 120.00 = 190.15, the figure of
        // the total line.
        QTest::mouseClick(dlg.m_radioDebit, Qt::LeftButton);
        QTest::mouseClick(dlg.m_btnOpen, Qt::LeftButton);
    });
    OpenFromTemplateBox(QStringLiteral("分类账记录搜索"));
    ASSERT_EQ(boxes.Texts(), QStringList({"后一个金额应不小于前一个金额"}));
    auto *view = ActiveView<CMarkyView>();
    ASSERT_NE(view, nullptr);
    CMarkyDoc *doc = view->GetSearchDoc();
    EXPECT_EQ(doc->sConditionText,
              QStringLiteral("  2026 年 1 月 至 12 月 金额在[20.00 ～ 200.00]内(借方) 摘要包含“摘要”"));
    // Month, day, voucher, account code, summary, side, amount; the name in the first hidden cell.
    EXPECT_EQ(Lines(doc->m_rows, 8), "\n01|05|A001|1001|摘要1001|借|50.1|现金"
                                     "\n01|20|A002|1002-1|摘要1002-1|借|20.05|工行"
                                     "\n02|10|A001|1002-2|摘要1002-2|借|120|农行"
                                     "\n||||  合      计|借|190.15|");
    // The parameters keep the amounts as typed, 20 and 200, while the condition text shows them
    // with two decimals.
    EXPECT_EQ(doc->m_pTemplate->m_openParameters,
              QStringList({"摘要", "", "20", "200", "2026", "01", "12", "0", "1"}));

    // The total line has no voucher; the February line opens voucher A001 of month 02.
    view->SetCurrentCell(3, 0, 0, QStringLiteral("TEXT"));
    EXPECT_FALSE(view->IsCommandEnabled(CMarkyView::kCmdOpenVoucher));
    view->SetCurrentCell(2, 0, 0, QStringLiteral("TEXT"));
    // The month belongs in the key because voucher numbers start again: A001 exists in both 01 and
    // 02.
    EXPECT_EQ(view->CurrentVoucherKey(), QStringLiteral("02_A001"));
    ASSERT_TRUE(view->ExecuteCommand(CMarkyView::kCmdOpenVoucher));
    auto *voucher = ActiveView<CTqzwpzView>();
    ASSERT_NE(voucher, nullptr);
    auto *voucherDoc = dynamic_cast<CTqzwpzDoc *>(voucher->GetTqDoc());
    ASSERT_NE(voucherDoc, nullptr);
    EXPECT_EQ(voucherDoc->m_saved.TT + voucherDoc->m_saved.CER, QStringLiteral("02A001"));

    // Lines posted meanwhile appear on 刷新.
    Voucher("03", "A001", "20260305", {{"1001", 30.00}, {"5001", -30.00}});
    Exec("Update P0 Set MK='4'");
    // The voucher window is now the active one, so the command goes straight to the search view,
    // which is still open behind it.
    ASSERT_TRUE(view->ExecuteCommand(CMarkyView::kCmdRefresh));
    // Three old lines, the new debit of 30.00, which also lies within 20 to 200, and the total
    // line: 190.15 + 30.00 = 220.15.
    EXPECT_EQ(doc->m_rows.size(), 5);
    EXPECT_EQ(doc->m_rows.last().value(6), QStringLiteral("220.15"));
}

// An operator who may search but not look at vouchers gets no 查凭证.
class RecordSearchWithoutVoucherRightTest : public RecordSearchViewTest {
protected:
    void SetUp() override {
        // This has to precede the base SetUp, which starts the program with the operator set here.
        m_operator = QStringLiteral("104");
        RecordSearchViewTest::SetUp();
    }
};

TEST_F(RecordSearchWithoutVoucherRightTest, TheVoucherOfALineStaysClosed) {
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CSearchConditionDlg &>(d);
        Retype(dlg.m_editCode, QStringLiteral("1001"));
        QTest::mouseClick(dlg.m_btnOpen, Qt::LeftButton);
    });
    OpenFromTemplateBox(QStringLiteral("分类账记录搜索"));
    auto *view = ActiveView<CMarkyView>();
    ASSERT_NE(view, nullptr);
    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    // The line does have a voucher key, so the disabled command below comes from the missing right
    // and not from a row without a voucher.
    EXPECT_EQ(view->CurrentVoucherKey(), QStringLiteral("01_A001"));
    EXPECT_FALSE(view->IsCommandEnabled(CMarkyView::kCmdOpenVoucher));
}

TEST_F(RecordSearchViewTest, TheDirectoryWalksDownAndUpAndPrints) {
    OpenFromTemplateBox(QStringLiteral("账户表"));
    auto *view = ActiveView<CZwSubtPrnView>();
    ASSERT_NE(view, nullptr);
    CZwSubtPrnDoc *doc = view->GetDirectoryDoc();
    // The third cell is the level, one more than the number of dashes in the code: 1002-1 is on
    // level 2, and its name is indented by two blanks.
    EXPECT_EQ(Lines(doc->m_rows, 6), "\n1001|现金|1|||\n1002|银行存款|1|多栏||\n1002-1|  工行|2||借|"
                                     "\n1002-2|  农行|2||借|\n5001|收入|1|||");
    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    // 1001 has no sub-accounts to go down to, and the full list has no level above it.
    EXPECT_FALSE(view->IsCommandEnabled(CZwSubtPrnView::kCmdForward));
    EXPECT_FALSE(view->IsCommandEnabled(CZwSubtPrnView::kCmdBack));
    view->SetCurrentCell(1, 0, 0, QStringLiteral("TEXT"));
    ASSERT_TRUE(view->ExecuteCommand(CZwSubtPrnView::kCmdForward));
    EXPECT_EQ(Lines(doc->m_rows, 6), "\n1002-1|  工行|2||借|\n1002-2|  农行|2||借|");
    EXPECT_EQ(doc->m_pTemplate->m_openParameters, QStringList({"1002"}));
    ASSERT_TRUE(view->ExecuteCommand(CZwSubtPrnView::kCmdBack));
    EXPECT_EQ(doc->m_rows.size(), 5);
    // Going back puts the cursor on 1002, the row the walk started from, and not on the first row.
    EXPECT_EQ(view->m_nCurRow, 1);

    // On paper, with today's date in the head.
    auto fake = std::make_shared<platform::FakePrinter>(QStringLiteral("目录打印机"), 300);
    std::shared_ptr<platform::Printer> pdf = platform::FindPrinter(platform::PdfPrinterName());
    platform::ScopedPrinters printers{{fake, pdf}};
    platform::ApplicationPrinter().SetPrinter(fake);
    platform::ScriptedPrintDialogs print;
    print.Ok();
    // Created before the print command, so that a run passing midnight can still match the date
    // that was printed.
    const testsupport::DaysSpanned printing;
    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
    ASSERT_EQ(fake->Documents().size(), 1);
    const QStringList texts = fake->Documents().first().pages.value(0).Texts();
    // Month and day are written without leading zeros, as in 2026 年 1 月 5 日.
    const auto head = [](const QDate &day) {
        return QStringLiteral("%1 年 %2 月 %3 日")
            .arg(QString::number(day.year()), QString::number(day.month()), QString::number(day.day()));
    };
    const QDate today = printing.DayWhere([&](const QDate &day) { return texts.contains(head(day)); });
    EXPECT_TRUE(texts.contains(head(today))) << texts.join('/').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("辅  助  核  算"))) << texts.join('/').toStdString();
    // Only when the variable names a path is the directory printed a second time, into that PDF
    // file; an ordinary run skips this.
    if (const QString keep = qEnvironmentVariable("TQ_KEEP_DIRECTORY_PDF"); !keep.isEmpty()) {
        platform::ApplicationPrinter().SetPrinter(pdf);
        platform::ScriptedPrintDialogs toFile;
        toFile.Ok(0, 0, keep);
        ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
    }
}

} // namespace
