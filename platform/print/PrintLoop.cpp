// The print loop, the print dialog and the print preview.
#include "platform/print/PrintLoop.h"

#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/print/PrintPreview.h"
#include "platform/print/PrintSetupDlg.h"
#include "platform/print/QtPrinterOutput.h"
#include "platform/shell/FileChooser.h"
#include "platform/shell/Headless.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "platform/text/GbkText.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace platform {

namespace {
// The innermost live ScriptedPrintDialogs, or null when real dialogs run. Both RunPrintDialog and
// AskOutputFile look here before they open a window.
ScriptedPrintDialogs *g_printScript = nullptr;

bool IsFilePrinter(const Printer &printer) {
    return printer.Port() == QLatin1String("FILE:");
}

// The file a print to file (or the PDF printer) writes; asked when not given.
bool AskOutputFile(PrintInfo &info, QWidget *parent) {
    if (!info.outputFile.isEmpty())
        return true;
    if (g_printScript)
        return false; // a test that prints to a file names it
    // Headless, nobody can name the file: the chooser cancels and so does the print.
    info.outputFile = GetSaveFileName(
        {QStringLiteral("打印到文件"), QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"), QString()},
        parent);
    return !info.outputFile.isEmpty();
}

// A range left open (0) runs from the first page or to the last.
void FillPageRange(PrintInfo &info) {
    if (info.fromPage <= 0)
        info.fromPage = info.minPage;
    if (info.toPage <= 0)
        info.toPage = info.maxPage;
}

// Carries the accepted dialog's choices back into info and the selection, since the dialog only
// changed the temporary QPrinter.
void ReadBackPrinter(QPrinter &printer, PrintInfo &info, PrinterSelection &selection) {
    std::shared_ptr<Printer> chosen;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        chosen = FindPrinter(PdfPrinterName());
        info.outputFile = printer.outputFileName();
        info.printToFile = true;
    } else {
        chosen = FindPrinter(printer.printerName());
    }
    // Starts from the selection's current mode, so fields the dialog does not cover keep their
    // values.
    PrinterMode mode = selection.Mode();
    const QPageLayout layout = printer.pageLayout();
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    mode.paperNumber = layout.pageSize().windowsId();
    // Paper sizes are kept in tenths of a millimetre: A4, 210 by 297 mm, gives 2100 and 2970. The
    // page size is that of the upright sheet even for landscape, and the orientation is stored
    // separately.
    mode.paperWidth = int(qRound(mm.width() * 10));
    mode.paperLength = int(qRound(mm.height() * 10));
    mode.orientation =
        layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    mode.copies = printer.copyCount();
    mode.collate = printer.collateCopies();
    // When the printer is not found among ours, the selection keeps both its printer and its old
    // mode.
    if (chosen)
        selection.SetPrinter(chosen, mode);
    // For any other choice, such as all pages, the range in info stays as it was before the
    // dialog.
    if (printer.printRange() == QPrinter::PageRange) {
        info.fromPage = printer.fromPage();
        info.toPage = printer.toPage();
    }
}
} // namespace

// PrintRunner::Pages calls this before it starts a page. With maxPage still 0xFFFF, page 1 leaves
// continuePrinting true and page 2 sets it false, which ends the loop normally before a second
// sheet is started.
void Printable::OnPrepareDC(PrintContext &, PrintInfo *info) {
    // Without a known page count only the first page prints, unless the printable says more.
    if (info && info->maxPage == 0xFFFF)
        info->continuePrinting = info->currentPage == 1;
}

int RunPrintDialog(PrintInfo &info, PrinterSelection &selection, QWidget *parent) {
    if (g_printScript) {
        // In place of the dialog, checked as RunModalDialog checks it.
        CheckWaitingWindow(QStringLiteral("print dialog"));
        // Counted even when no step is left, so Shown() includes dialogs that an empty script
        // cancelled.
        ++g_printScript->m_shown;
        if (g_printScript->m_steps.isEmpty())
            return IDCANCEL;
        // The step leaves the list before it runs, so a print dialog opened from inside the step
        // gets the next one.
        ScriptedPrintDialogs::Step step = g_printScript->m_steps.takeFirst();
        return step(info, selection);
    }
    if (info.setupOnly) {
        // Setup chooses among our printers (the fakes of tests too), not only the system's.
        PrintSetupDlg dialog(selection, parent);
        return RunModalDialog(dialog) == IDOK ? int(IDOK) : int(IDCANCEL);
    }
    selection.EnsurePrinter();
    QPrinter printer(QPrinter::HighResolution);
    // A printer on the FILE: port is shown to Qt as PDF output. ReadBackPrinter recognises it by
    // that format again and maps it to the PDF printer.
    if (auto p = selection.GetPrinter(); p && IsFilePrinter(*p)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(info.outputFile);
    } else if (p) {
        printer.setPrinterName(p->Name());
    }
    ApplyModeToQPrinter(printer, selection.Mode(), {0, 0}, false);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(info.minPage, info.maxPage);
    if (info.fromPage > 0)
        printer.setFromTo(info.fromPage, info.toPage);
    if (RunModalDialog(dialog) != IDOK)
        return IDCANCEL;
    ReadBackPrinter(printer, info, selection);
    return IDOK;
}

// Needs info.selection, which RunPrintLoop and PrintPreviewWnd::Prepare set before they call
// OnPreparePrinting.
bool DoPreparePrinting(PrintInfo &info) {
    PrinterSelection *selection = info.selection;
    if (!selection)
        return false;
    // An empty document still gets one page, and the qBound calls below need a minimum that is not
    // above the maximum.
    if (info.maxPage < info.minPage)
        info.maxPage = info.minPage;
    if (info.preview || info.direct) {
        // A preview or direct print opens the dialog only when EnsurePrinter finds no printer.
        if (!selection->EnsurePrinter() && RunPrintDialog(info, *selection) != IDOK)
            return false;
    } else if (RunPrintDialog(info, *selection) != IDOK) {
        return false;
    }
    // An accepted dialog does not prove that a printer was chosen, so this is checked again.
    if (!selection->EnsurePrinter())
        return false;
    // The dialog's range within the document's pages.
    FillPageRange(info);
    // Each end is clamped by itself: with pages 1 to 5, a range of 3 to 9 becomes 3 to 5, and 8 to
    // 9 becomes 5 to 5. A reversed range such as 5 to 2 stays reversed.
    info.fromPage = qBound(info.minPage, info.fromPage, info.maxPage);
    info.toPage = qBound(info.minPage, info.toPage, info.maxPage);
    return true;
}

// Runs the pages of a print onto an output.
class PrintRunner {
public:
    static PrintResult Pages(Printable &printable, PrintInfo &info, PrintOutput &output) {
        PrintContext dc(nullptr, output.Caps(), info.preview);
        FillPageRange(info);
        printable.OnBeginPrinting(dc, info);
        // Read after OnBeginPrinting, so a printable may still change the range there. A range of
        // 5 to 2 gives step -1 and prints 5, 4, 3, 2.
        const int step = info.fromPage <= info.toPage ? 1 : -1;
        bool aborted = false;
        for (int page = info.fromPage;; page += step) {
            info.currentPage = page;
            dc.SetPagePainter(nullptr);
            dc.SetPageNumber(page);
            // This first call has no painter and decides whether the page exists at all. It must
            // come before StartPage, or stopping here would leave a blank page.
            printable.OnPrepareDC(dc, &info);
            if (!info.continuePrinting)
                break;
            info.drawRect = QRect(0, 0, output.Caps().horzRes, output.Caps().vertRes);
            if (!output.StartPage()) {
                aborted = true;
                break;
            }
            // The painter is fetched only after StartPage, because an output may have none between
            // pages, as the preview's PictureOutput does. OnPrepareDC then runs again so that its
            // settings can reach the painter.
            dc.SetPagePainter(output.Painter());
            printable.OnPrepareDC(dc, &info);
            printable.OnPrint(dc, info);
            // Detached before EndPage, which may end the painter; the context must not keep using
            // it.
            dc.SetPagePainter(nullptr);
            // EndPage is evaluated first, so a cancel requested during OnPrint still closes the
            // current page before the document is aborted.
            if (!output.EndPage() || info.abortRequested) {
                aborted = true;
                break;
            }
            // Tested after printing, so toPage itself is included, and equality works in both
            // directions.
            if (page == info.toPage)
                break;
        }
        if (aborted)
            output.AbortDoc();
        else
            output.EndDoc();
        // Runs after an abort too, so whatever OnBeginPrinting prepared can be released here in
        // either case.
        printable.OnEndPrinting(dc, info);
        return aborted ? PrintResult::Aborted : PrintResult::Printed;
    }
};

// info is a copy, so the caller's range and file name are untouched by the dialog and the run.
PrintResult RunPrintLoop(Printable &printable, PrinterSelection &selection, PrintInfo info,
                         QWidget *mainWindow) {
    info.selection = &selection;
    info.preview = false;
    if (!printable.OnPreparePrinting(info))
        return PrintResult::Cancelled;
    std::shared_ptr<Printer> printer = selection.GetPrinter();
    if (!printer)
        return PrintResult::Failed;
    // Asked only now because the printer and printToFile may both have come from the dialog in
    // OnPreparePrinting.
    if ((info.printToFile || IsFilePrinter(*printer)) && !AskOutputFile(info, mainWindow))
        return PrintResult::Cancelled;
    if (info.docName.isEmpty() && mainWindow)
        info.docName = GbkLeft(mainWindow->windowTitle(), 31);

    std::unique_ptr<PrintOutput> output = printer->StartDoc(selection.Mode(), info.docName, info.outputFile);
    if (!output) {
        MessageBox(QStringLiteral("启动打印失败。"), QString(), MB_OK | MB_ICONERROR);
        return PrintResult::Failed;
    }
    // Remembers the state so that a window which was already disabled is not enabled afterwards.
    const bool wasEnabled = mainWindow && mainWindow->isEnabled();
    if (wasEnabled)
        mainWindow->setEnabled(false);
    const PrintResult result = PrintRunner::Pages(printable, info, *output);
    if (wasEnabled)
        mainWindow->setEnabled(true);
    // Where the pages went: the file a print to file wrote, else the printer.
    if (result == PrintResult::Printed)
        ReportAction(info.outputFile.isEmpty()
                         ? QStringLiteral("已打印：%1（%2）").arg(info.docName, printer->Name())
                         : QStringLiteral("已打印到文件：") + QDir::toNativeSeparators(info.outputFile));
    return result;
}

// Goes through PrintRunner because only that class is a friend of PrintContext and may attach the
// page painter.
PrintResult PrintPages(Printable &printable, PrintInfo &info, PrintOutput &output) {
    return PrintRunner::Pages(printable, info, output);
}

int RunPrintPreview(Printable &printable, PrinterSelection &selection, PrintInfo info, QWidget *parent) {
    PrintPreviewWnd wnd(printable, selection, parent);
    // Prepare works on a copy of info, so a later print starts from the caller's values and not
    // from the preview's whole-document range.
    if (!wnd.Prepare(info))
        return IDCANCEL;
    PrintPreviewWnd::EndReason reason = PrintPreviewWnd::EndClosed;
    wnd.SetEndHook([&reason](PrintPreviewWnd::EndReason r) { reason = r; });
    RunModalDialog(wnd);
    if (reason != PrintPreviewWnd::EndPrint)
        return IDCANCEL;
    // A print of its own: the printable prepares it again and our print dialog asks.
    info.preview = false;
    // With direct left on, DoPreparePrinting would skip the dialog whenever a printer is present.
    info.direct = false;
    RunPrintLoop(printable, selection, info, parent);
    return IDOK;
}

// Scripts nest: the new one hides the outer one, whose steps wait untouched until the destructor
// puts it back. They must therefore be destroyed in reverse order of creation, as local variables
// are.
ScriptedPrintDialogs::ScriptedPrintDialogs() : m_outer(g_printScript) {
    g_printScript = this;
}
ScriptedPrintDialogs::~ScriptedPrintDialogs() {
    g_printScript = m_outer;
}

ScriptedPrintDialogs &ScriptedPrintDialogs::Then(Step step) {
    m_steps << std::move(step);
    return *this;
}

ScriptedPrintDialogs &ScriptedPrintDialogs::Ok(int fromPage, int toPage, const QString &outputFile) {
    // Captures by value, since the step runs long after the outputFile reference may have ended.
    // The default range 0, 0 is later filled to all pages by FillPageRange.
    return Then([=](PrintInfo &info, PrinterSelection &selection) {
        selection.EnsurePrinter();
        info.fromPage = fromPage;
        info.toPage = toPage;
        if (!outputFile.isEmpty()) {
            info.outputFile = outputFile;
            info.printToFile = true;
        }
        return int(IDOK);
    });
}

ScriptedPrintDialogs &ScriptedPrintDialogs::Cancel() {
    return Then([](PrintInfo &, PrinterSelection &) { return int(IDCANCEL); });
}

} // namespace platform
