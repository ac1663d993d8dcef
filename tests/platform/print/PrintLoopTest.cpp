/*
 * Runs a small printable job through the print loop and the preview, then compares the result code
 * with two records: the pages and calls the job noted, and the documents the printer received. The
 * fixture supplies a fake 600 dpi printer, and a test gets past the print dialog by scripting it
 * or by setting direct. The PDF test instead prints through the PDF printer and reads the file
 * back.
 */
#include "platform/print/PrintLoop.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/FontDesc.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "tests/platform/print/PdfPages.h"

#include <QDialog>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A printable of a fixed number of pages; each page draws its own line of Chinese text.
class PagesJob : public Printable {
public:
    explicit PagesJob(int pages) : m_pages(pages) {}
    bool OnPreparePrinting(PrintInfo &info) override {
        // A job of 0 pages leaves the maximum unset, which is how the unknown page count is
        // tested.
        if (m_pages > 0)
            info.SetMaxPage(m_pages);
        return DoPreparePrinting(info);
    }
    void OnBeginPrinting(PrintContext &dc, PrintInfo &) override {
        ++begun;
        // Kept so that a test can look at the capabilities after the loop has finished.
        caps = dc.Caps();
    }
    void OnPrint(PrintContext &dc, PrintInfo &info) override {
        printed << info.currentPage;
        QPainter *p = dc.Painter();
        // A failed ASSERT returns from OnPrint only; it does not stop the loop or the test that
        // called it.
        ASSERT_NE(p, nullptr);
        FontDesc desc;
        // A quarter of an inch as a negative em height: at 600 dpi, -600 / 4 = -150 pixels.
        desc.height = -dc.GetDeviceCaps(LOGPIXELSY) / 4; // about 6 mm
        p->setFont(ToQFont(desc));
        p->drawText(info.drawRect.adjusted(100, 100, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                    QStringLiteral("现金日记账 第%1页").arg(info.currentPage));
        // Checked after the page is noted and drawn, so aborting on page 2 still leaves 1 and 2 in
        // printed. The default 0 matches no page, as numbering starts at 1.
        if (info.currentPage == abortOnPage)
            info.abortRequested = true;
    }
    void OnEndPrinting(PrintContext &, PrintInfo &) override { ++ended; }

    int m_pages;
    int abortOnPage = 0;
    int begun = 0, ended = 0;
    DeviceCaps caps;
    QList<int> printed;
};

class PrintTest : public ::testing::Test {
protected:
    // Must stay above printers, whose initializer uses it; members are initialized in the order
    // they are declared.
    std::shared_ptr<FakePrinter> fake = std::make_shared<FakePrinter>("柜台打印机", 600);
    ScopedPrinters printers{{fake}};
    PrinterSelection selection;
};

} // namespace

TEST(PdfPrintTest, ChineseTextPrintsToPdfWithEveryPage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("现金日记账.pdf");
    PrinterSelection selection;
    auto pdf = FindPrinter(PdfPrinterName());
    ASSERT_NE(pdf, nullptr);
    PrinterMode mode = pdf->DefaultMode();
    mode.orientation = DMORIENT_LANDSCAPE;
    selection.SetPrinter(pdf, mode);

    PagesJob job(3);
    PrintInfo info;
    info.direct = true;
    info.outputFile = path;
    EXPECT_EQ(RunPrintLoop(job, selection, info), PrintResult::Printed);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(CountPdfPages(path), 3);
    EXPECT_EQ(job.printed, (QList<int>{1, 2, 3}));
    // Landscape A4: the printable area is wider than high.
    EXPECT_GT(job.caps.horzRes, job.caps.vertRes);
    // The Chinese text went out in an embedded CJK face.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("CJK"));
}

TEST_F(PrintTest, PageRangesPrintForwardsAndBackwards) {
    // A range of 0 to 0 means the whole job, a start after the end prints backwards (4 to 2 gives
    // 4, 3, 2), and an end past the last page is cut to it, so 0 to 9 gives five pages.
    struct Case {
        int from, to;
        QList<int> pages;
    } cases[] = {{0, 0, {1, 2, 3, 4, 5}}, {2, 4, {2, 3, 4}}, {4, 2, {4, 3, 2}}, {0, 9, {1, 2, 3, 4, 5}}};
    for (const Case &c : cases) {
        ScriptedPrintDialogs dialogs;
        dialogs.Ok(c.from, c.to);
        PagesJob job(5);
        EXPECT_EQ(RunPrintLoop(job, selection), PrintResult::Printed);
        EXPECT_EQ(job.printed, c.pages) << c.from << "-" << c.to;
        EXPECT_EQ(dialogs.Shown(), 1);
        ASSERT_FALSE(fake->Documents().isEmpty());
        // The fake is shared by the cases and keeps their earlier documents, so the newest one is
        // last.
        const FakePrinter::Document &doc = fake->Documents().last();
        EXPECT_TRUE(doc.ended);
        ASSERT_EQ(doc.pages.size(), c.pages.size());
        EXPECT_EQ(doc.pages.first().Texts(),
                  QStringList{QStringLiteral("现金日记账 第%1页").arg(c.pages.first())});
    }
}

TEST_F(PrintTest, CancelledDialogPrintsNothing) {
    ScriptedPrintDialogs dialogs;
    dialogs.Cancel();
    PagesJob job(2);
    EXPECT_EQ(RunPrintLoop(job, selection), PrintResult::Cancelled);
    EXPECT_TRUE(fake->Documents().isEmpty());
    EXPECT_EQ(job.begun, 0);
}

TEST_F(PrintTest, AbortsEndTheDocumentAndStillEndPrinting) {
    PrintInfo direct;
    direct.direct = true;
    {
        PagesJob job(4);
        job.abortOnPage = 2;
        EXPECT_EQ(RunPrintLoop(job, selection, direct), PrintResult::Aborted);
        EXPECT_EQ(job.printed, (QList<int>{1, 2}));
        EXPECT_TRUE(fake->Documents().last().aborted);
        EXPECT_FALSE(fake->Documents().last().ended);
        EXPECT_EQ(job.ended, 1);
    }
    {
        // Page 3 fails to start, so OnPrint is not called for it, but OnEndPrinting still runs
        // because printing had begun.
        fake->failStartPage = 3;
        PagesJob job(4);
        EXPECT_EQ(RunPrintLoop(job, selection, direct), PrintResult::Aborted);
        EXPECT_EQ(job.printed, (QList<int>{1, 2}));
        EXPECT_EQ(job.ended, 1);
        fake->failStartPage = 0;
    }
    {
        // The failure comes before OnBeginPrinting, so the job sees no begin call, and the user is
        // told in one message box.
        fake->failStartDoc = true;
        ScriptedMessageBoxes boxes;
        PagesJob job(4);
        EXPECT_EQ(RunPrintLoop(job, selection, direct), PrintResult::Failed);
        EXPECT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(job.begun, 0);
        fake->failStartDoc = false;
    }
}

TEST_F(PrintTest, UnknownPageCountPrintsOnePage) {
    PrintInfo direct;
    direct.direct = true;
    PagesJob job(0);
    // With no maximum set, the loop stops after page 1 and still counts as printed.
    EXPECT_EQ(RunPrintLoop(job, selection, direct), PrintResult::Printed);
    EXPECT_EQ(job.printed, QList<int>{1});
}

TEST_F(PrintTest, NoPrinterAtAllFailsBeforePrinting) {
    // Replaces the fixture's fake with an empty list of printers.
    ScopedPrinters none({});
    PrinterSelection empty;
    PrintInfo direct;
    direct.direct = true;
    ScriptedPrintDialogs dialogs; // the dialog offered for want of a printer is cancelled
    PagesJob job(1);
    // Even with direct set the dialog comes up here, so the result is Cancelled and not Failed.
    EXPECT_EQ(RunPrintLoop(job, empty, direct), PrintResult::Cancelled);
    EXPECT_FALSE(empty.HasPrinter());
}

TEST_F(PrintTest, CapabilitiesFollowPaperOrientationAndBorder) {
    ASSERT_TRUE(selection.EnsurePrinter());
    // Borders and paper are in tenths of a millimetre, and each border is taken off both sides:
    // 2100 - 2 * 50 = 2000, or 200 mm, which is 4724 dots at 600 dpi.
    fake->SetBorder(50, 40);
    selection.Mode().paperWidth = 2100;
    selection.Mode().paperLength = 2970;
    DeviceCaps portrait = selection.Caps();
    EXPECT_EQ(portrait.logPixelsX, 600);
    EXPECT_EQ(portrait.horzRes, qRound(2000 * 600 / 254.0));
    EXPECT_EQ(portrait.vertRes, qRound(2890 * 600 / 254.0));
    EXPECT_EQ(portrait.horzSize, 200);
    EXPECT_EQ(portrait.physicalOffsetX, qRound(50 * 600 / 254.0));
    selection.SetOrientation(true);
    DeviceCaps landscape = selection.Caps();
    EXPECT_EQ(landscape.physicalWidth, portrait.physicalHeight);
    // The borders turn with the paper: the long side is now horizontal and loses 2 * 40, so 2970 -
    // 80 = 2890, or 289 mm.
    EXPECT_EQ(landscape.horzSize, 289);
}

TEST_F(PrintTest, PreviewDrawsThePagesAndNeverPrints) {
    ASSERT_TRUE(selection.EnsurePrinter());
    ScriptedDialogs dialogs;
    // Closes the preview without printing; the job must still have drawn both pages by the time
    // the call returns.
    dialogs.Then([](QDialog &d) { d.reject(); });
    PagesJob job(2);
    EXPECT_EQ(RunPrintPreview(job, selection), IDCANCEL);
    EXPECT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(job.printed, (QList<int>{1, 2}));
    EXPECT_TRUE(fake->Documents().isEmpty());
}
