// Printing a report: the pages in their order with the fixed rows and columns on each, the
// one-by-one print states, page number and count in a footer, the warnings before printing,
// and a formatted report in a PDF file.
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrintLoop.h"
#include "platform/shell/CommandIds.h"
#include "reports/BbDataType.h"
#include "reports/widgets/CellNumberFormatDlg.h"
#include "reports/widgets/ReportWindows.h"
#include "reports/widgets/TqbbChildFrm.h"
#include "tests/reports/ReportsFixture.h"
#include "tests/reports/widgets/ReportViewSupport.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

using namespace platform;
using reporttest::ViewOnReport;

namespace {

// A report of 8 rows × 6 columns, one fixed row and column on each side. Columns are 400 wide
// and rows 500 high, so on A4 with the default margins a page takes two body columns and three
// body rows: 2 page columns × 2 page rows. Cell (c, r) reads "r<r>c<c>"; the left footer cell
// shows the page number and count.
class ReportPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake->SetPapers({{DMPAPER_A4, "A4", 2100, 2970}});
        ApplicationPrinter().SetPrinter(fake);
        CTqbbData &d = v.d();
        d.arColWidth = QList<qint32>(6, 400);
        d.arRowHeight = QList<qint32>(8, 500);
        d.rectStatic = CBbRect{1, 1, 1, 1};
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 6; ++c)
                d.SetCellText(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
        d.SetCellText(0, 7,
                      QStringLiteral("第") + QChar(20) + QStringLiteral("页共") + QChar(21) +
                          QStringLiteral("页"));
    }
    void TearDown() override { ApplicationPrinter().Clear(); }

    // The texts of every page of the last print, each page's sorted.
    QList<QStringList> PrintedPages() {
        QList<QStringList> pages;
        for (const FakePrinter::Page &page : fake->Documents().last().pages) {
            QStringList texts = page.Texts();
            texts.sort();
            pages << texts;
        }
        return pages;
    }
    // The texts a page of the given columns and rows shows, sorted.
    static QStringList Cells(QList<int> cols, QList<int> rows, int page, int count) {
        QStringList texts;
        for (int r : rows)
            for (int c : cols)
                texts << (r == 7 && c == 0 ? QStringLiteral("第%1页共%2页").arg(page).arg(count)
                                           : QStringLiteral("r%1c%2").arg(r).arg(c));
        texts.sort();
        return texts;
    }

    std::shared_ptr<FakePrinter> fake = std::make_shared<FakePrinter>("报表打印机", 300);
    std::shared_ptr<Printer> pdf = FindPrinter(PdfPrinterName());
    ScopedPrinters printers{{fake, pdf}};
    ViewOnReport v{8, 6};
};

TEST_F(ReportPrintTest, PagesComeInThePrintOrderWithTheFixedRowsAndColumns) {
    const QList<int> left{0, 1, 2, 5}, right{0, 3, 4, 5}, top{0, 1, 2, 3, 7}, bottom{0, 4, 5, 6, 7};
    struct Case {
        int flags;
        QList<QStringList> pages;
    };
    const Case cases[] = {
        // 先行后栏: down the page rows of a page column first.
        {0,
         {Cells(left, top, 1, 4), Cells(left, bottom, 2, 4), Cells(right, top, 3, 4),
          Cells(right, bottom, 4, 4)}},
        // 先栏后行: across the page columns first.
        {1,
         {Cells(left, top, 1, 4), Cells(right, top, 2, 4), Cells(left, bottom, 3, 4),
          Cells(right, bottom, 4, 4)}},
    };
    for (const Case &c : cases) {
        v.d().bIsRowFirst = c.flags;
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(v.view.QueryCommandState(ID_FILE_PRINT_DIRECT).IsEnabled());
        v.view.ExecuteCommand(ID_FILE_PRINT_DIRECT);
        EXPECT_TRUE(boxes.Shown().isEmpty());
        EXPECT_EQ(PrintedPages(), c.pages) << c.flags;
    }
    // Landscape: the sheet turns and the page is 2970 wide and 2100 long: the four body columns
    // share one page column (room 1770) and each body row needs a page of its own (room 650).
    v.d().bIsRowFirst = 2;
    v.d().sizePaper = CBbSize{2970, 2100};
    v.view.ExecuteCommand(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(fake->Documents().last().mode.orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(v.view.PrintPages(), (CBbSize{1, 6}));
    EXPECT_EQ(fake->Documents().last().pages.size(), 6);

    // The bands lie edge to edge from the printable corner: the fixed column, then the body.
    v.d().bIsRowFirst = 0;
    v.d().sizePaper = CBbSize{2100, 2970};
    v.view.ExecuteCommand(ID_FILE_PRINT_DIRECT);
    const QList<FakePrinter::PlacedText> placed = fake->Documents().last().pages[0].PlacedTexts();
    const auto x = [&](const QString &text) {
        const auto it =
            std::find_if(placed.begin(), placed.end(), [&](const auto &p) { return p.text == text; });
        return it == placed.end() ? -1.0 : it->at.x();
    };
    const double column = x("r1c2") - x("r1c1");
    EXPECT_GT(column, 0);
    EXPECT_NEAR(x("r1c1") - x("r1c0"), column, 1);
    EXPECT_NEAR(x("r1c5") - x("r1c2"), column, 1) << "the right fixed column follows the page's body";
}

TEST_F(ReportPrintTest, OneByOneStatesRepeatTheFixedRowsOrColumnsForEachBodyRowOrColumn) {
    v.view.ExecuteCommand(43325); // 逐行打印状态
    v.view.ExecuteCommand(ID_FILE_PRINT_DIRECT);
    // Each body row takes the fixed rows with it: 1000 more a row, one body row a page.
    ASSERT_EQ(v.view.PrintPages(), (CBbSize{2, 6}));
    QStringList first = fake->Documents().last().pages[0].Texts();
    EXPECT_EQ(first.count(QStringLiteral("r0c1")), 1);
    EXPECT_EQ(first.count(QStringLiteral("r1c1")), 1);
    EXPECT_EQ(first.count(QStringLiteral("r2c1")), 0);

    v.view.ExecuteCommand(43326); // 逐栏打印状态: the row state goes off
    v.d().arColWidth = QList<qint32>(6, 200);
    v.view.ExecuteCommand(ID_FILE_PRINT_DIRECT);
    // Columns of 200 with 400 of fixed columns each: room 1300, two body columns a page, each
    // printed between its own copies of the fixed columns.
    ASSERT_EQ(v.view.PrintPages(), (CBbSize{2, 2}));
    first = fake->Documents().last().pages[0].Texts();
    EXPECT_EQ(first.count(QStringLiteral("r1c0")), 2);
    EXPECT_EQ(first.count(QStringLiteral("r1c5")), 2);
    EXPECT_EQ(first.count(QStringLiteral("r1c1")), 1);
    EXPECT_EQ(first.count(QStringLiteral("r1c2")), 1);
}

TEST_F(ReportPrintTest, WarningsAndRefusalsBeforeAnythingPrints) {
    // Margins the printer cannot reach are named in order; printing goes on.
    fake->SetBorder(150, 150);
    v.d().rectBound = CBbRect{100, 100, 200, 200};
    {
        ScriptedMessageBoxes boxes;
        v.view.ExecuteCommand(ID_FILE_PRINT_DIRECT);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("左上边纸边距太小！")});
        EXPECT_EQ(fake->Documents().size(), 1);
    }
    // Fixed rows that fill the page, and fixed columns that are all the report has: nothing
    // prints, and the operator is told why.
    v.d().rectBound = CBbRect{200, 250, 200, 200};
    fake->SetBorder(50, 50);
    v.d().arRowHeight[0] = 2100;
    {
        ScriptedMessageBoxes boxes;
        v.view.ExecuteCommand(ID_FILE_PRINT_DIRECT);
        v.view.ExecuteCommand(ID_FILE_PRINT_PREVIEW);
        EXPECT_EQ(boxes.Texts(),
                  QStringList(2, QStringLiteral("纸张容不下报表的一行或一栏，请在“打印页面设置”中"
                                                "调整纸张、边距、固定行栏或缩放比例！")));
        EXPECT_EQ(fake->Documents().size(), 1);
    }
    v.d().arRowHeight[0] = 500;
    v.d().rectStatic = CBbRect{3, 1, 3, 1};
    {
        ScriptedMessageBoxes boxes;
        v.view.ExecuteCommand(ID_FILE_PRINT_DIRECT);
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("报表没有可打印的正文：固定行、栏占满了整个报表，请在“"
                                             "打印页面设置”中减少固定行、栏！")});
        EXPECT_EQ(fake->Documents().size(), 1);
    }
    v.d().rectStatic = CBbRect{1, 1, 1, 1};
    // Without any printer.
    ApplicationPrinter().Clear();
    ScopedPrinters none{QList<std::shared_ptr<Printer>>()};
    ScriptedMessageBoxes boxes;
    v.view.ExecuteCommand(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("未安装打印机！")});
    // An empty report offers no print commands.
    ViewOnReport empty(0, 0);
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PAGE_SETUP})
        EXPECT_FALSE(empty.view.QueryCommandState(id).IsEnabled()) << id;
}

TEST_F(ReportPrintTest, AFormattedReportPrintsToPdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("报表.pdf"));
    ApplicationPrinter().SetPrinter(pdf);
    CTqbbData &d = v.d();
    for (int r = 1; r < 7; ++r)
        for (int c = 1; c < 5; ++c)
            d.SetCellText(c, r, QString::number(r * 1000 + c * 12.345, 'f', 3));
    v.view.resize(1200, 1800); // every cell in view for the clicks
    // Formatted as the operator would: a thick frame with a thin grid, the amounts right-aligned
    // with one decimal at least and two at most, the top row bold and centred.
    v.Click(0, 0);
    v.Click(5, 7, Qt::ShiftModifier);
    v.view.ExecuteCommand(43336); // 框粗网细
    v.Click(1, 1);
    v.Click(4, 6, Qt::ShiftModifier);
    v.view.ExecuteCommand(43312); // 居右
    platform::ScriptedDialogs dialogScript;
    dialogScript.Then(reporttest::OnModal<CCellNumberFormatDlg>([](CCellNumberFormatDlg &dlg) {
        QTest::mouseClick(dlg.m_downLeast, Qt::LeftButton);
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    v.view.ExecuteCommand(ID_FORMAT_NUMBER);
    v.Click(0, 0);
    v.Click(5, 0, Qt::ShiftModifier);
    v.view.ExecuteCommand(ID_FORMAT_BOLD);
    v.view.ExecuteCommand(43311); // 居中
    EXPECT_EQ(v.doc.GetCellDisplayText(1, 1, false, true), QStringLiteral("1,012.35"));
    ScriptedPrintDialogs dialogs;
    dialogs.Ok(0, 0, path);
    platform::ScopedActionReports actions;
    v.view.ExecuteCommand(ID_FILE_PRINT);
    EXPECT_EQ(v.view.LastPrintResult(), PrintResult::Printed);
    // The line says where the file went.
    EXPECT_EQ(actions.Texts(), QStringList{QStringLiteral("已打印到文件：") + path});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    // Its text copies as printed, the digits after a cell's letters too ("r0c1", not "rc").
    if (const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        !pdftotext.isEmpty()) {
        QProcess extract;
        extract.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        ASSERT_TRUE(extract.waitForFinished(30000));
        const QStringList words = QString::fromUtf8(extract.readAllStandardOutput())
                                      .split(QRegularExpression(QStringLiteral("\\s+")));
        for (const char *cell : {"r0c1", "r3c0", "1,012.35"})
            EXPECT_TRUE(words.contains(QLatin1String(cell))) << cell << ": " << words.join(' ').toStdString();
    }
    if (qEnvironmentVariableIsSet("TQ_KEEP_REPORT_PDF"))
        QFile::copy(path, qEnvironmentVariable("TQ_KEEP_REPORT_PDF"));
}

// A report of the year file in its report window.
class ReportPreviewTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        InstallReportWidgets(m_windows);
        m_bb.SetWindowServices(&m_windows);
        m_bb.InitTemplates();
        m_bb.GetReportTemplate()->SetWindows(&TheReportWindows());
        ApplicationPrinter().SetPrinter(fake);
    }
    void TearDown() override {
        ApplicationPrinter().Clear();
        reporttest::CloseReportWindows();
        ReportsFixture::TearDown();
    }
    std::shared_ptr<FakePrinter> fake = std::make_shared<FakePrinter>("报表打印机", 300);
    ScopedPrinters printers{{fake}};
    CWindowServices m_windows;
};

TEST_F(ReportPreviewTest, ThePreviewShowsThePagesWithoutTheToolBarUntilItEnds) {
    CTqbbData report;
    reporttest::MakeGrid(report, 100, 4);
    report.sNa = QStringLiteral("月报");
    ASSERT_TRUE(report.SaveToDatabase(3, QString(), false, Db()));
    CTqbbDoc *doc = m_bb.OpenReportDocument(&Db(), QString(), CTqbbDoc::StorageDatabase, 3, QString(), true);
    ASSERT_NE(doc, nullptr);
    auto *frame = qobject_cast<CTqbbChildFrm *>(TheReportWindows().FrameOf(doc));
    ASSERT_NE(frame, nullptr);
    CTqbbView *view = frame->Panes().first();
    auto *bar = frame->findChild<QToolBar *>(QStringLiteral("ReportToolBar"));
    ASSERT_NE(bar, nullptr);
    // Read-only: printing is still offered.
    ASSERT_TRUE(view->QueryCommandState(ID_FILE_PRINT_PREVIEW).IsEnabled());
    view->ExecuteCommand(ID_FILE_PRINT_PREVIEW);
    PrintPreviewWnd *preview = view->GetPreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(bar->isHidden());
    // 97 body rows of 7 mm, 32 a page.
    EXPECT_EQ(preview->PageCount(), 4);
    QTest::mouseClick(preview->CloseButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isHidden());
    TheReportWindows().DestroyFrame(doc);
}

} // namespace
