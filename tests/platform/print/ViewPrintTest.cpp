// Printing views and the printer helpers: the paper choice on the fake printer, print setup
// into the selection, the preview's end hook and print button, and one drawing routine
// giving the screen image and the printed PDF.
#include "platform/print/FakePrinter.h"
#include "platform/print/FontDesc.h"
#include "platform/print/PaperChoice.h"
#include "platform/print/PrintSetupDlg.h"
#include "platform/print/PrintView.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/DrawHelpers.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "tests/platform/print/PdfPages.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;
using IntPair = QPair<int, int>;

namespace {

// A small ledger: a title, a ruled table of rows and a caption per row. On the screen it
// scrolls by pixels; on paper each page holds rowsPerPage rows. One OnDraw serves both.
class LedgerView : public PrintView {
public:
    explicit LedgerView(int rows) : m_rows(rows) {
        resize(420, 300);
        SetScrollSizes(QSize(400, 60 + rows * 24), QSize(100, 240), QSize(10, 24));
    }
    bool OnPreparePrinting(PrintInfo &info) override {
        info.SetMaxPage((m_rows + kRowsPerPage - 1) / kRowsPerPage);
        return DoPreparePrinting(info);
    }
    void OnDraw(DrawContext &dc) override {
        drawnPrinting << dc.IsPrinting();
        // Device units, as views lay out: pixels on the screen, dots on paper (a 100 dpi
        // layout scaled to the printer's resolution).
        const double k = dc.IsPrinting() ? dc.GetDeviceCaps(LOGPIXELSX) / 100.0 : 1.0;
        const auto u = [k](int v) { return int(v * k); };
        QPainter &p = *dc.Painter();
        FontDesc font;
        font.height = -u(16);
        p.setFont(ToQFont(font));
        p.setPen(Qt::black);
        const int first = dc.IsPrinting() ? (dc.PageNumber() - 1) * kRowsPerPage : 0;
        const int last = dc.IsPrinting() ? qMin(m_rows, first + kRowsPerPage) : m_rows;
        const int w = GetPrintLineWidth(dc);
        const auto y = [&](int r) { return u(50 + (r - first) * 24); };
        DrawText(p, QStringLiteral("现金日记账"), QRect(0, u(10), u(400), u(30)), DT_CENTER | DT_VCENTER);
        for (int r = first; r <= last; ++r)
            DrawLine(p, u(20), y(r), u(380), y(r), Qt::darkBlue, w);
        DrawLine(p, u(20), y(first), u(20), y(last), Qt::darkBlue, w);
        DrawLine(p, u(380), y(first), u(380), y(last), Qt::darkBlue, w);
        FrameRect(p,
                  QRect(u(20) - 3 * w, y(first) - 3 * w, u(360) + 6 * w + 1, y(last) - y(first) + 6 * w + 1),
                  Qt::black, 3 * w);
        for (int r = first; r < last; ++r) {
            const QRect cell(u(24), y(r) + 1, u(352), u(23));
            DrawText(p, QStringLiteral("第%1行 收到货款").arg(r + 1), cell, DT_LEFT | DT_VCENTER);
            DrawText(p, QStringLiteral("%1.00").arg((r + 1) * 100), cell.adjusted(0, 0, -u(4), 0),
                     DT_RIGHT | DT_VCENTER);
        }
    }
    void OnEndPrintPreview(bool print) override { previewEnds << print; }

    static constexpr int kRowsPerPage = 8;
    int m_rows;
    QList<bool> drawnPrinting;
    QList<bool> previewEnds;
};

class ViewPrintTest : public ::testing::Test {
protected:
    void SetUp() override { ApplicationPrinter().Clear(); }
    void TearDown() override { ApplicationPrinter().Clear(); }
    std::shared_ptr<FakePrinter> fake = std::make_shared<FakePrinter>("柜台打印机", 600);
    std::shared_ptr<FakePrinter> wide = std::make_shared<FakePrinter>("宽行打印机", 300);
    ScopedPrinters printers{{fake, wide}};
};

} // namespace

TEST_F(ViewPrintTest, PaperChoiceTakesTheFirstFittingPaperInThreePasses) {
    const PaperSize user{DMPAPER_USER, QStringLiteral("自定义"), 0, 0};
    const QList<PaperSize> standard = fake->Papers(); // A4, A3, A5, B5
    struct Case {
        const char *name;
        QList<PaperSize> papers;
        int w, l;
        int paper, outW, outL;
    };
    const Case cases[] = {
        {"exact A4", standard, 2100, 2970, DMPAPER_A4, 2100, 2970},
        {"within 1 keeps the request", standard, 2101, 2969, DMPAPER_A4, 2101, 2969},
        {"user size first", QList<PaperSize>{user} + standard, 3556, 2794, DMPAPER_USER, 3556, 2794},
        {"first at least as large", standard, 1900, 2800, DMPAPER_A4, 2100, 2970},
        {"larger than A4 takes A3", standard, 2500, 3000, DMPAPER_A3, 2970, 4200},
        {"one side fits", standard, 2000, 5000, DMPAPER_A4, 2100, 2970},
        {"nothing fits keeps the paper", standard, 5000, 6000, DMPAPER_B5, 1820, 2570},
    };
    for (const Case &c : cases) {
        fake->SetPapers(c.papers);
        PrinterSelection selection;
        PrinterMode b5 = fake->DefaultMode();
        b5.paperNumber = DMPAPER_B5;
        b5.paperWidth = 1820;
        b5.paperLength = 2570;
        b5.orientation = DMORIENT_LANDSCAPE;
        selection.SetPrinter(fake, b5);
        int w = c.w, l = c.l;
        QPair<int, int> res;
        ASSERT_TRUE(SelectPrinterPaper(selection, w, l, res)) << c.name;
        EXPECT_EQ(selection.Mode().paperNumber, c.paper) << c.name;
        EXPECT_EQ(IntPair(w, l), IntPair(c.outW, c.outL)) << c.name;
        EXPECT_EQ(selection.Mode().paperWidth, c.outW) << c.name;
        EXPECT_EQ(res, IntPair(600, 600)) << c.name;
        if (c.paper != DMPAPER_B5) {
            EXPECT_EQ(selection.Mode().orientation, DMORIENT_PORTRAIT) << c.name;
        }
        // Half of the paper (as it lies) less the printable size in whole millimetres.
        const bool landscape = selection.Mode().orientation == DMORIENT_LANDSCAPE;
        const int across = landscape ? c.outL : c.outW, down = landscape ? c.outW : c.outL;
        EXPECT_EQ(selection.PrinterMargins(),
                  IntPair((across - (across - 100) / 10 * 10) / 2, (down - (down - 100) / 10 * 10) / 2))
            << c.name;
    }

    // The border is half the paper less the printable size in whole millimetres.
    fake->SetPapers(standard);
    fake->SetBorder(33, 47);
    PrinterSelection selection;
    int w = 2100, l = 2970;
    QPair<int, int> res;
    ASSERT_TRUE(SelectPrinterPaper(selection, w, l, res));
    EXPECT_EQ(selection.PrinterName(), fake->Name()); // the default printer was taken
    EXPECT_EQ(selection.PrinterMargins(), IntPair((2100 - 203 * 10) / 2, (2970 - 287 * 10) / 2));
    SetPrintOrientation(selection, true);
    EXPECT_EQ(selection.Mode().orientation, DMORIENT_LANDSCAPE);
    ASSERT_TRUE(SelectPrinterPaper(selection, w, l, res));
    EXPECT_EQ(selection.Mode().orientation, DMORIENT_PORTRAIT); // a paper choice leaves portrait

    // A printer listing no papers keeps its mode; resolution stays 0.
    fake->SetPapers({});
    selection.Mode().paperNumber = DMPAPER_A5;
    w = 2100;
    l = 2970;
    ASSERT_TRUE(SelectPrinterPaper(selection, w, l, res));
    EXPECT_EQ(selection.Mode().paperNumber, DMPAPER_A5);
    EXPECT_EQ(res, IntPair(0, 0));

    // A printer without a port goes on with its own defaults.
    fake->SetPapers(standard);
    fake->SetPort(QString());
    selection.Mode().paperNumber = DMPAPER_A5;
    ASSERT_TRUE(SelectPrinterPaper(selection, w, l, res));
    EXPECT_EQ(selection.Mode().paperNumber, fake->DefaultMode().paperNumber);
    EXPECT_EQ(res, IntPair(0, 0));

    // No printer at all.
    ScopedPrinters none{{}};
    PrinterSelection empty;
    EXPECT_FALSE(SelectPrinterPaper(empty, w, l, res));
}

TEST_F(ViewPrintTest, PrinterPortAndDefaultFont) {
    QString port = QStringLiteral("x");
    EXPECT_TRUE(GetPrinterPort(QStringLiteral("柜台打印机"), port));
    EXPECT_EQ(port, QStringLiteral("LPT1:"));
    EXPECT_TRUE(GetPrinterPort(QStringLiteral("柜台"), port)); // names match exactly
    EXPECT_TRUE(port.isEmpty());

    FontDesc font;
    font.height = 99;
    font.faceName = QStringLiteral("黑体");
    EXPECT_EQ(GetDefaultLogFont(&font), &font);
    EXPECT_EQ(font.height, 16);
    EXPECT_EQ(font.weight, FW_NORMAL);
    EXPECT_EQ(font.charSet, GB2312_CHARSET);
    EXPECT_EQ(font.pitchAndFamily, 32);
    EXPECT_EQ(font.faceName, QStringLiteral("宋体"));
}

TEST_F(ViewPrintTest, PrintSetupChoosesPrinterPaperAndOrientation) {
    PrinterSelection &selection = ApplicationPrinter();
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &dlg = dynamic_cast<PrintSetupDlg &>(d);
        EXPECT_EQ(dlg.PrinterBox()->count(), 2);
        dlg.PrinterBox()->setCurrentIndex(1);
        ASSERT_EQ(dlg.PaperBox()->count(), 4);
        dlg.PaperBox()->setCurrentIndex(1); // A3
        dlg.LandscapeButton()->setChecked(true);
        dlg.accept();
    });
    EXPECT_EQ(OnFilePrintSetup(selection), IDOK);
    EXPECT_EQ(selection.PrinterName(), QStringLiteral("宽行打印机"));
    EXPECT_EQ(selection.Mode().paperNumber, DMPAPER_A3);
    EXPECT_EQ(selection.Mode().paperLength, 4200);
    EXPECT_EQ(selection.Mode().orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(selection.Mode().resolution, 300);

    // The dialog opens on the chosen printer and paper; Cancel changes nothing.
    dialogs.Then([](QDialog &d) {
        auto &dlg = dynamic_cast<PrintSetupDlg &>(d);
        EXPECT_EQ(dlg.PrinterBox()->currentText(), QStringLiteral("宽行打印机"));
        EXPECT_EQ(dlg.PaperBox()->currentIndex(), 1);
        EXPECT_TRUE(dlg.LandscapeButton()->isChecked());
        dlg.PrinterBox()->setCurrentIndex(0);
        dlg.reject();
    });
    EXPECT_EQ(OnFilePrintSetup(selection), IDCANCEL);
    EXPECT_EQ(selection.PrinterName(), QStringLiteral("宽行打印机"));

    // Without any printer the setup says so.
    ScopedPrinters none{{}};
    PrinterSelection empty;
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(OnFilePrintSetup(empty), IDCANCEL);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown().first().text, QStringLiteral("未安装打印机！"));
}

TEST_F(ViewPrintTest, PreviewEndsThroughItsHookAndItsPrintButtonUsesOurDialog) {
    LedgerView view(20);
    ASSERT_TRUE(view.ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    PrintPreviewWnd *preview = view.GetPreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->PageCount(), 3);
    EXPECT_TRUE(fake->Documents().isEmpty()); // a preview prints nothing
    // The page fills the window's height, laid out for the window as shown, not as it was
    // before its layout ran.
    QApplication::processEvents();
    auto *area = preview->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    const QImage pages = area->widget()->grab().toImage();
    int paper = 0;
    for (int y = 0; y < pages.height(); ++y)
        paper += pages.pixelColor(pages.width() / 2, y) == QColor(Qt::white) ? 1 : 0;
    EXPECT_GE(paper, area->viewport()->height() * 3 / 4) << paper << " of " << area->viewport()->height();
    QTest::mouseClick(preview->NextButton(), Qt::LeftButton);
    EXPECT_EQ(preview->CurrentPage(), 2);
    QTest::mouseClick(preview->TwoPageButton(), Qt::LeftButton);
    EXPECT_TRUE(preview->ShowsTwoPages());
    QTest::mouseClick(preview->CloseButton(), Qt::LeftButton);
    EXPECT_EQ(view.previewEnds, QList<bool>{false});
    EXPECT_TRUE(fake->Documents().isEmpty());
    QTest::qWait(1); // the closed window goes
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.GetPreviewWindow(), nullptr);

    // The print button ends the preview, then prints through our print dialog.
    ASSERT_TRUE(view.ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    preview = view.GetPreviewWindow();
    ASSERT_NE(preview, nullptr);
    ScriptedPrintDialogs dialogs;
    dialogs.Ok(2, 3);
    QTest::mouseClick(preview->PrintButton(), Qt::LeftButton);
    EXPECT_EQ(view.previewEnds, (QList<bool>{false, true}));
    EXPECT_EQ(dialogs.Shown(), 1);
    ASSERT_EQ(fake->Documents().size(), 1);
    const FakePrinter::Document &doc = fake->Documents().first();
    EXPECT_TRUE(doc.ended);
    ASSERT_EQ(doc.pages.size(), 2);
    EXPECT_TRUE(doc.pages.first().Texts().contains(QStringLiteral("第9行 收到货款")));
    EXPECT_EQ(view.LastPrintResult(), PrintResult::Printed);

    // Direct print needs no dialog.
    ASSERT_TRUE(view.ExecuteCommand(ID_FILE_PRINT_DIRECT));
    EXPECT_EQ(dialogs.Shown(), 1);
    ASSERT_EQ(fake->Documents().size(), 2);
    EXPECT_EQ(fake->Documents().last().pages.size(), 3);
}

TEST(ViewPdfTest, OneDrawingRoutineGivesTheScreenImageAndThePdf) {
    ApplicationPrinter().Clear();
    QTemporaryDir dir;
    // TQ_ARTIFACTS keeps the image and the PDF for a look.
    const QString keep = qEnvironmentVariable("TQ_ARTIFACTS");
    const QString folder = keep.isEmpty() ? dir.path() : keep;
    QDir().mkpath(folder);
    const QString png = QDir(folder).filePath(QStringLiteral("ledger-screen.png"));
    const QString pdf = QDir(folder).filePath(QStringLiteral("ledger.pdf"));

    LedgerView view(12);
    view.ScrollToPosition(QPoint(0, 24));
    view.SetInvertedArea(QRegion(QRect(21, 51 + 2 * 24, 359, 23))); // the third row selected
    const QImage screen = view.RenderClient();
    ASSERT_TRUE(screen.save(png));
    EXPECT_EQ(view.drawnPrinting, QList<bool>{false});
    // The selected row shows inverted: black where the paper was white.
    EXPECT_EQ(QColor(screen.pixel(200, 51 + 2 * 24 - 24 + 2)), QColor(Qt::black));

    PrinterSelection &selection = ApplicationPrinter();
    selection.SetPrinter(FindPrinter(PdfPrinterName()));
    ScriptedPrintDialogs dialogs;
    dialogs.Ok(0, 0, pdf);
    view.OnFilePrint();
    EXPECT_EQ(view.LastPrintResult(), PrintResult::Printed);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(CountPdfPages(pdf), 2);
    EXPECT_EQ(view.drawnPrinting, (QList<bool>{false, true, true}));
    ApplicationPrinter().Clear();
}
