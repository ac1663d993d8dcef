// The account book in the running program: opened from the accounting module's template box
// with its conditions asked in the chart of accounts, opened from a voucher's 查分类账, its
// layout commands, the voucher of a line, and a printed book with its page carry rows.
#include "accounting/VoucherRecord.h"
#include "accounting/widgets/AccountingCommands.h"
#include "accounting/widgets/TqzwpzView.h"
#include "accounting/widgets/VoucherEntryCommands.h"
#include "accounting/widgets/ZwSubtDlg.h"
#include "app/AppContext.h"
#include "app/DataAccess.h"
#include "books/BookLayout.h"
#include "books/ZwSanLDoc.h"
#include "books/widgets/ZwSanLView.h"
#include "forms/FormDataType.h"
#include "forms/FormPageSettings.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/TqTemplateList.h"
#include "frame/widgets/TqTemplateBox.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/PrintPreview.h"
#include "platform/print/Printer.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/ModalDialog.h"
#include "program/AccountBooks.h"
#include "tests/books/widgets/BooksViewFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QCheckBox>
#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <vector>

namespace {

using namespace booklayout;

class AccountBookViewTest : public BooksViewFixture {
protected:
    void SetUp() override {
        BooksViewFixture::SetUp();
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0101"), QStringLiteral("0114")});
        StartBooks(QStringLiteral("103"));
        AddSubjects();
        // 1001: opening 100, two vouchers in January, one in February; all posted.
        Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
             "Values('20260101','    ',0,'期初余额','1001',1,100,0,'4','01','101','0','0')");
        Voucher("01", "A001", "20260105", {{"1001", 50.10}, {"5001", -50.10}});
        Voucher("01", "A002", "20260120", {{"1002-1", 20.05}, {"1001", -20.05}});
        Voucher("02", "A001", "20260210", {{"1001", 1.00}, {"1002-2", -1.00}});
        Exec("Update P0 Set MK='4'");
    }
    void ResetHooks() override {
        CVoucherEntryCommands::SetLedgerOpener(nullptr);
        RegisterFormView(CZwSanLDoc::kAccountingFlag, nullptr);
        RegisterFormView(CZwSanLDoc::kSingleEntryFlag, nullptr);
        RegisterFormView(CTqzwpzView::kFlag, nullptr);
    }
    // The chart of accounts' query answer.
    static platform::ScriptedDialogs::Step Conditions(const QString &code, const QString &first = "01",
                                                      const QString &last = "12") {
        return [code, first, last](QDialog &d) {
            auto &chart = static_cast<CZwSubtDlg &>(d);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("查询选取账户"));
            chart.m_editCode->setText(code);
            chart.m_editFirst->setText(first);
            chart.m_editLast->setText(last);
            chart.CloseOK();
        };
    }
    CZwSanLView *ActiveBook() { return ActiveView<CZwSanLView>(); }
    // The pages of account 1001's book, opened from the template box and printed through 打印 on
    // a fake printer of 300 dots an inch; none when it does not print one document.
    QList<platform::FakePrinter::Page> PrintedBookOf1001() {
        platform::ScriptedDialogs dialogs;
        dialogs.Then(Conditions("1001"));
        OpenFromTemplateBox(QStringLiteral("会计账簿"));
        CZwSanLView *view = ActiveBook();
        EXPECT_NE(view, nullptr);
        if (!view)
            return {};
        auto fake = std::make_shared<platform::FakePrinter>(QStringLiteral("账簿打印机"), 300);
        platform::ScopedPrinters printers{{fake}};
        platform::ScriptedPrintDialogs print;
        print.Ok();
        EXPECT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
        EXPECT_EQ(fake->Documents().size(), 1);
        return fake->Documents().size() == 1 ? fake->Documents().first().pages
                                             : QList<platform::FakePrinter::Page>();
    }
    static std::string Lines(const QStringList &rows) { return ("\n" + rows.join('\n')).toStdString(); }
    // The rows as "summary|debit|credit|direction|balance".
    static QStringList Rows(const CZwSanLDoc &doc) {
        QStringList out;
        const int cols[] = {doc.FindDisplayedColumn(kSummary), doc.FindDisplayedColumn(kDebit),
                            doc.FindDisplayedColumn(kCredit), doc.FindDisplayedColumn(kDirection),
                            doc.FindDisplayedColumn(kBalance)};
        for (const QStringList &row : doc.m_rows) {
            QStringList cells;
            for (int c : cols)
                cells << (c >= 0 ? row.value(c).trimmed() : QStringLiteral("-"));
            out << cells.join('|');
        }
        return out;
    }
};

TEST_F(AccountBookViewTest, TheTemplateBoxOpensTheGeneralLedgerOfTheChosenSubject) {
    platform::ScriptedDialogs dialogs;
    dialogs.Then(Conditions("1001"));
    OpenFromTemplateBox(QStringLiteral("会计账簿"));
    CZwSanLView *view = ActiveBook();
    ASSERT_NE(view, nullptr);
    CZwSanLDoc *doc = view->GetBookDoc();
    EXPECT_EQ(doc->m_definition.sFna, QStringLiteral("总 分 类 账"));
    EXPECT_EQ(doc->sAccountName, QStringLiteral("现金"));
    EXPECT_EQ(doc->sPeriodText, QStringLiteral("2026 年 01 月至 12 月"));
    EXPECT_EQ(doc->bDetail, 1);
    EXPECT_EQ(Lines(Rows(*doc)), Lines({"期初余额|||借|100", "摘要1001|50.1||借|150.1",
                                        "摘要1001||20.05|借|130.05", "本 月 合 计|50.1|20.05|借|130.05",
                                        "摘要1001|1||借|131.05", "本 年 累 计|51.1|20.05||"}));
    // The conditions are kept for the next opening.
    EXPECT_EQ(doc->m_pTemplate->m_openParameters,
              QStringList({"01", "12", "1001", "0", "1", "0", "1", "0", "1"}));

    // By month, and back to the automatic choice.
    ASSERT_TRUE(view->ExecuteCommand(CZwSanLView::kCmdMonthLayout));
    EXPECT_EQ(doc->bDetail, 0);
    EXPECT_EQ(Lines(Rows(*doc)), Lines({"期 初 余 额 汇 总|||借|100", "本 月 合 计|50.1|20.05|借|130.05",
                                        "本 月 合 计|1||借|131.05", "本 年 累 计|51.1|20.05||"}));
    EXPECT_EQ(doc->m_pTemplate->m_openParameters.mid(3, 2), QStringList({"2", "0"}));
    EXPECT_FALSE(view->IsCommandEnabled(CZwSanLView::kCmdMonthLayout));
    ASSERT_TRUE(view->ExecuteCommand(CZwSanLView::kCmdAutoLayout));
    EXPECT_EQ(doc->bDetail, 1);
}

TEST_F(AccountBookViewTest, AParentOpensByMonthAsASecondLevelLedgerAfterAChangeOfSubject) {
    platform::ScriptedDialogs dialogs;
    dialogs.Then(Conditions("1002", "01", "02"));
    OpenFromTemplateBox(QStringLiteral("会计账簿"));
    CZwSanLView *view = ActiveBook();
    ASSERT_NE(view, nullptr);
    CZwSanLDoc *doc = view->GetBookDoc();
    EXPECT_EQ(doc->bSeveralSubjects, 1);
    EXPECT_EQ(doc->bDetail, 0);
    EXPECT_EQ(Rows(*doc), QStringList({"本 月 合 计|20.05||借|20.05", "本 月 合 计||1|借|19.05",
                                       "本 年 累 计|20.05|1||"}));
    doc->sSubjectCode = QStringLiteral("1002-2");
    ASSERT_TRUE(view->ExecuteCommand(CZwSanLView::kCmdRefresh));
    EXPECT_EQ(doc->m_definition.sFna, QStringLiteral("二 级 分 类 账"));
    EXPECT_EQ(doc->sAccountName, QStringLiteral("银行存款/农行"));
    EXPECT_EQ(Rows(*doc), QStringList({"摘要1002-2||1|贷|1"}));
    // Unposted vouchers count once the command includes them.
    Exec("Update P0 Set MK='0' Where KNO='1002-2'");
    ASSERT_TRUE(view->ExecuteCommand(CZwSanLView::kCmdRefresh));
    EXPECT_EQ(Rows(*doc), QStringList({"||||"}));
    ASSERT_TRUE(view->ExecuteCommand(CZwSanLView::kCmdUnposted));
    EXPECT_EQ(Rows(*doc), QStringList({"摘要1002-2||1|贷|1"}));
}

TEST_F(AccountBookViewTest, TheVoucherJumpsToTheLedgerAndTheLedgerBackToTheVoucher) {
    auto *type = dynamic_cast<CFormDataType *>(FindDataTypeByTab(*m_app, 1));
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->OpenFormWithParameters(CTqzwpzView::kFlag, 0, {QStringLiteral("01_A001")}), nullptr);
    QApplication::processEvents();
    auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
    auto *voucher = child ? qobject_cast<CTqzwpzView *>(child->GetActiveView()) : nullptr;
    ASSERT_NE(voucher, nullptr);
    voucher->SetCurrentCell(1, 0, 0, QStringLiteral("TEXT")); // the line of 5001
    ASSERT_TRUE(voucher->ExecuteCommand(43111));
    CZwSanLView *book = ActiveBook();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->GetBookDoc()->sSubjectCode, QStringLiteral("5001"));
    EXPECT_EQ(Rows(*book->GetBookDoc()), QStringList({"摘要5001||50.1|贷|50.1"}));

    // The book's line opens its voucher.
    book->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    EXPECT_TRUE(book->IsCommandEnabled(CZwSanLView::kCmdOpenVoucher));
    ASSERT_TRUE(book->ExecuteCommand(CZwSanLView::kCmdOpenVoucher));
    QApplication::processEvents();
    child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
    auto *opened = child ? qobject_cast<CTqzwpzView *>(child->GetActiveView()) : nullptr;
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, voucher);
}

// A multi-column book keeps its paper and column widths for each number of its columns: set up
// with two columns, it is found again with two, and a third column starts from the defaults.
TEST_F(AccountBookViewTest, AMultiColumnBookKeepsPageSettingsForEachColumnCount) {
    Exec("Update SUBT Set DLF=1,DLW=10 Where KNO='1002-1'");
    Exec("Update SUBT Set DLF=-1,DLW=10 Where KNO='1002-2'");
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &chart = static_cast<CZwSubtDlg &>(d);
        chart.m_editCode->setText(QStringLiteral("1002"));
        chart.m_checkMulti->setChecked(true);
        chart.m_checkHideEmpty->setChecked(false);
        chart.CloseOK();
    });
    OpenFromTemplateBox(QStringLiteral("会计账簿"));
    CZwSanLView *view = ActiveBook();
    ASSERT_NE(view, nullptr);
    CZwSanLDoc *doc = view->GetBookDoc();
    ASSERT_EQ(doc->FormNumber(), kMultiColumnForm);
    ASSERT_EQ(doc->nColumnCount, 2);
    const int defaultLeft = view->m_page.PageLeft;
    CTqFormView::SetPageSetupDialog([](CFormPageSettings &settings, int, int) {
        settings.PageLeft = 333;
        return true;
    });
    view->OnFilePageSetup();
    CTqFormView::SetPageSetupDialog(nullptr);
    EXPECT_EQ(QueryStringValue(YearDb(), "Select Max(Trim(sFieldMode)) From TQPAGESET Where PageLeft=333"),
              QStringLiteral("11"));

    struct Case {
        const char *change;
        int columns;
        int left;
    } cases[] = {
        {"Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
         "Values('1002-3','建行',2,'0','0','','0',1,10,'','','')",
         3, defaultLeft},
        {"Delete From SUBT Where KNO='1002-3'", 2, 333},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        Exec(QString::fromUtf8(c.change));
        ASSERT_TRUE(view->ExecuteCommand(CZwSanLView::kCmdRefresh));
        EXPECT_EQ(doc->nColumnCount, c.columns);
        EXPECT_EQ(view->m_page.PageLeft, c.left);
    }
}

TEST_F(AccountBookViewTest, APrintedBookCarriesItsSumsOverThePageAndTheScreenKeepsItsRows) {
    for (int i = 3; i <= 120; ++i)
        Voucher("03", QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')), "20260310",
                {{"1001", 1.00}, {"5001", -1.00}});
    Exec("Update P0 Set MK='4'");
    platform::ScriptedDialogs dialogs;
    dialogs.Then(Conditions("1001"));
    OpenFromTemplateBox(QStringLiteral("会计账簿"));
    CZwSanLView *view = ActiveBook();
    ASSERT_NE(view, nullptr);
    const QList<QStringList> shown = view->GetBookDoc()->m_rows;
    auto fake = std::make_shared<platform::FakePrinter>(QStringLiteral("账簿打印机"), 300);
    std::shared_ptr<platform::Printer> pdf = platform::FindPrinter(platform::PdfPrinterName());
    platform::ScopedPrinters printers{{fake, pdf}};
    platform::ScriptedPrintDialogs print;
    print.Ok();
    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
    ASSERT_EQ(fake->Documents().size(), 1);
    const auto &pages = fake->Documents().first().pages;
    ASSERT_GE(pages.size(), 2);
    const QStringList first = pages[0].Texts(), second = pages[1].Texts();
    EXPECT_TRUE(first.contains(QStringLiteral("  过  次  页")) ||
                first.contains(QStringLiteral("过  次  页")))
        << first.join('/').toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("  承  前  页")) ||
                second.contains(QStringLiteral("承  前  页")))
        << second.join('/').toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("1001")));
    EXPECT_EQ(view->GetBookDoc()->m_rows, shown);
    EXPECT_TRUE(view->CarryRows().isEmpty());

    // The book in a PDF file, for people to look at.
    platform::ApplicationPrinter().SetPrinter(pdf);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("现金总账.pdf"));
    platform::ScriptedPrintDialogs toFile;
    toFile.Ok(0, 0, path);
    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(view->GetBookDoc()->m_rows, shown);
    if (qEnvironmentVariableIsSet("TQ_KEEP_BOOK_PDF"))
        QFile::copy(path, qEnvironmentVariable("TQ_KEEP_BOOK_PDF"));
    if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
        view->window()->grab().save(QDir(pictures).absoluteFilePath(QStringLiteral("account-book.png")));
}

// The carry rows are the printed pages' only: while a preview is open, and in the print dialog its
// 打印 leads to, the book on the screen shows what it showed before, at its place; closed, the
// preview leaves the book where it was. The printed pages carry their rows all the same.
TEST_F(AccountBookViewTest, ThePrintedPagesCarryRowsNeverReachTheScreen) {
    for (int i = 3; i <= 120; ++i)
        Voucher("03", QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')), "20260310",
                {{"1001", 1.00}, {"5001", -1.00}});
    Exec("Update P0 Set MK='4'");
    platform::ScriptedDialogs conditions;
    conditions.Then(Conditions("1001"));
    OpenFromTemplateBox(QStringLiteral("会计账簿"));
    CZwSanLView *view = ActiveBook();
    ASSERT_NE(view, nullptr);
    auto fake = std::make_shared<platform::FakePrinter>(QStringLiteral("账簿打印机"), 300);
    std::shared_ptr<platform::Printer> pdf = platform::FindPrinter(platform::PdfPrinterName());
    platform::ScopedPrinters printers{{fake, pdf}};
    view->ScrollToPosition(QPoint(0, 40));
    view->UpdateScrollSizes(true);
    view->clearFocus();
    const QPoint place = view->GetScrollPosition();
    ASSERT_GT(place.y(), 0);
    const auto screen = [view] { return view->grab(view->GetClientRect()).toImage(); };
    const QImage before = screen();
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "preview, then 打印" : "preview, closed");
        QList<QImage> shown;
        platform::ScriptedDialogs preview;
        preview.Then([&](QDialog &d) {
            shown << screen();
            auto &wnd = static_cast<platform::PrintPreviewWnd &>(d);
            QTest::mouseClick(print ? wnd.PrintButton() : wnd.CloseButton(), Qt::LeftButton);
        });
        platform::ScriptedPrintDialogs dialog;
        dialog.Then([&](platform::PrintInfo &, platform::PrinterSelection &selection) {
            shown << screen();
            selection.EnsurePrinter();
            return int(platform::IDOK);
        });
        ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT_PREVIEW));
        ASSERT_EQ(shown.size(), print ? 2 : 1);
        for (const QImage &image : shown)
            EXPECT_TRUE(image == before);
        EXPECT_EQ(view->GetScrollPosition(), place);
        // The print's line may open the information box below the book, leaving it fewer rows: the
        // rows it still shows above its last row and foot are those it showed before.
        const QImage after = screen();
        const QRect rows(0, 0, after.width(), after.height() - 80);
        EXPECT_TRUE(after.copy(rows) == before.copy(rows));
        EXPECT_TRUE(view->CarryRows().isEmpty());
    }
    ASSERT_EQ(fake->Documents().size(), 1);
    ASSERT_GE(fake->Documents().first().pages.size(), 2);
    const QStringList second = fake->Documents().first().pages[1].Texts();
    EXPECT_TRUE(second.contains(QStringLiteral("  承  前  页")) ||
                second.contains(QStringLiteral("承  前  页")));
}

// The red rules of a printed book lie on the lines under their rows, between the inner edges of
// the table's frame: a rule above the line would strike the row's figures, one that stops short
// of the frame reads as a mark on the entry. The year's double rule is the line and one just
// above it, clear of the text.
TEST_F(AccountBookViewTest, ThePrintedRedRulesLieOnTheRowLinesInsideTheFrame) {
    const QList<platform::FakePrinter::Page> pages = PrintedBookOf1001();
    ASSERT_FALSE(pages.isEmpty());
    const QList<platform::FakePrinter::DrawnLine> lines = pages.first().Lines();
    const QColor red(255, 0, 0);
    QList<platform::FakePrinter::DrawnLine> rules, rowLines;
    for (const auto &l : lines)
        if (l.line.dy() == 0 && l.line.dx() != 0)
            (l.colour == red ? rules : rowLines).append(l);
    // 期初余额, two January lines, 本月合计, a February line and 本年累计: a rule under the January
    // lines' last one, one under 本月合计 and the February line, two under 本年累计.
    ASSERT_EQ(rules.size(), 5);
    const auto rowLineAt = [&](qreal y) -> const platform::FakePrinter::DrawnLine * {
        for (const auto &l : rowLines)
            if (qAbs(l.line.y1() - y) < 0.5)
                return &l;
        return nullptr;
    };
    // The body's row height: the commonest step between row lines.
    QList<qreal> ys;
    for (const auto &l : rowLines)
        if (!ys.contains(l.line.y1()))
            ys << l.line.y1();
    std::sort(ys.begin(), ys.end());
    QHash<qint64, int> steps;
    for (qsizetype i = 1; i < ys.size(); ++i)
        ++steps[qRound64(ys[i] - ys[i - 1])];
    qreal rowHeight = 0;
    for (auto it = steps.cbegin(); it != steps.cend(); ++it)
        if (it.value() > steps.value(qRound64(rowHeight)) || rowHeight == 0)
            rowHeight = qreal(it.key());
    ASSERT_GT(rowHeight, 0);
    int onLines = 0;
    for (const auto &rule : rules) {
        const platform::FakePrinter::DrawnLine *row = rowLineAt(rule.line.y1());
        if (row) {
            ++onLines;
        } else {
            // The second rule of a double one: just above a rule on a row line, well clear of the
            // row's figures (a quarter row up would strike them).
            for (const auto &r : rules)
                if (r.line.y1() > rule.line.y1() && r.line.y1() - rule.line.y1() < rowHeight / 8)
                    row = rowLineAt(r.line.y1());
            ASSERT_NE(row, nullptr) << rule.line.y1();
        }
        const qreal x0 = std::min(row->line.x1(), row->line.x2()),
                    xK = std::max(row->line.x1(), row->line.x2());
        const qreal from = std::min(rule.line.x1(), rule.line.x2()),
                    to = std::max(rule.line.x1(), rule.line.x2());
        // From frame to frame: inside the outer column lines, short of them by a line's width at
        // most (not by half a column).
        EXPECT_GE(from, x0) << rule.line.y1();
        EXPECT_LE(from - x0, (xK - x0) / 200) << rule.line.y1();
        EXPECT_LE(to, xK) << rule.line.y1();
        EXPECT_LE(xK - to, (xK - x0) / 200) << rule.line.y1();
    }
    EXPECT_EQ(onLines, 4);
}

// A printed page strokes each line of its table once: stroked twice, a line looks the same and
// only makes the file longer and slower to write, page after page of a year's books.
TEST_F(AccountBookViewTest, APrintedPageDrawsEachLineOfItsTableOnce) {
    const QList<platform::FakePrinter::Page> pages = PrintedBookOf1001();
    ASSERT_FALSE(pages.isEmpty());
    for (const platform::FakePrinter::Page &page : pages) {
        const QList<platform::FakePrinter::DrawnLine> lines = page.Lines();
        ASSERT_GT(lines.size(), 10);
        QHash<QString, int> strokes;
        for (const auto &l : lines) {
            // A line drawn from either end is the same line.
            const QPointF a = std::min(l.line.p1(), l.line.p2(), [](const QPointF &u, const QPointF &v) {
                return std::pair(u.x(), u.y()) < std::pair(v.x(), v.y());
            });
            const QPointF b = a == l.line.p1() ? l.line.p2() : l.line.p1();
            ++strokes[QStringList{QString::number(a.x()), QString::number(a.y()), QString::number(b.x()),
                                  QString::number(b.y()), l.colour.name(), QString::number(l.width)}
                          .join(QLatin1Char(' '))];
        }
        for (auto it = strokes.cbegin(); it != strokes.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }
}

// Amounts too wide for their column at the body's size are printed whole in a smaller font: each
// one ends on its column's right edge like the others, never past it where the cell cuts it off.
TEST_F(AccountBookViewTest, APrintedBookShowsAmountsTooWideForTheirColumnWhole) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    Voucher("03", "A003", "20260310", {{"1001", 2499800.00}, {"5001", -2499800.00}});
    Voucher("04", "A001", "20260411", {{"1001", 987654321098.76}, {"5001", -987654321098.76}});
    Voucher("04", "A002", "20260412", {{"1001", 8765432109876.54}, {"5001", -8765432109876.54}});
    Exec("Update P0 Set MK='4'");
    platform::ScriptedDialogs dialogs;
    dialogs.Then(Conditions("1001"));
    OpenFromTemplateBox(QStringLiteral("会计账簿"));
    CZwSanLView *view = ActiveBook();
    ASSERT_NE(view, nullptr);
    std::shared_ptr<platform::Printer> pdf = platform::FindPrinter(platform::PdfPrinterName());
    platform::ScopedPrinters printers{{pdf}};
    platform::ApplicationPrinter().SetPrinter(pdf);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.pdf"));
    platform::ScriptedPrintDialogs toFile;
    toFile.Ok(0, 0, path);
    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));

    QProcess extract;
    extract.start(pdftotext, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished(30000));
    const QString words = QString::fromUtf8(extract.readAllStandardOutput());
    // Every amount word with where it ends on the page.
    static const QRegularExpression amount(
        QStringLiteral(R"re(xMax="([0-9.]+)"[^>]*>(-?[0-9][0-9,]*\.[0-9][0-9])</word>)re"));
    QStringList amounts;
    std::vector<double> ends;
    for (auto m = amount.globalMatch(words); m.hasNext();) {
        const QRegularExpressionMatch word = m.next();
        ends.push_back(word.captured(1).toDouble());
        amounts << word.captured(2);
    }
    for (const char *whole :
         {"2,499,800.00", "987,654,321,098.76", "8,765,432,109,876.54", "9,753,088,930,906.35"})
        EXPECT_TRUE(amounts.contains(QLatin1String(whole)))
            << whole << ": " << amounts.join(' ').toStdString();
    // Right-aligned in three columns (debit, credit, balance): three right edges, a point apart
    // at most within one.
    std::sort(ends.begin(), ends.end());
    int edges = ends.empty() ? 0 : 1;
    for (size_t k = 1; k < ends.size(); ++k)
        edges += ends[k] - ends[k - 1] > 1.0 ? 1 : 0;
    EXPECT_EQ(edges, 3) << amounts.join(' ').toStdString();
}

} // namespace
