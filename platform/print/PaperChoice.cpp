// Paper choice on the application's printer.
#include "platform/print/PaperChoice.h"

#include <QtGlobal>

namespace platform {

bool GetPrinterPort(const QString &printerName, QString &port) {
    port.clear();
    for (const auto &printer : AvailablePrinters())
        if (printer && printer->Name() == printerName) {
            port = printer->Port();
            break;
        }
    // An unknown name also ends here, with port empty, so the caller has to test port as well as
    // the result.
    return true;
}

std::optional<PrinterMode> SetPaperOnPrinter(const QString &deviceName, const PrinterMode &current,
                                             int &width, int &length, QPair<int, int> &resolution,
                                             QPair<int, int> &margins) {
    resolution = {0, 0};
    QString port;
    if (!GetPrinterPort(deviceName, port) || port.isEmpty())
        return std::nullopt;
    const std::shared_ptr<Printer> printer = FindPrinter(deviceName);
    if (!printer)
        return std::nullopt;
    PrinterMode mode = current;
    const QList<PaperSize> papers = printer->Papers();
    if (papers.isEmpty())
        return mode;

    // Points into papers, so that list must outlive its use below.
    const PaperSize *chosen = nullptr;
    int w = width, l = length;
    // The user-size test shares this loop, so such an entry wins even over an exact match later in
    // the list, and with one listed the two later passes never run.
    for (const PaperSize &p : papers)
        if ((qAbs(p.width - width) <= 1 && qAbs(p.length - length) <= 1) || p.number == DMPAPER_USER) {
            chosen = &p; // keeps the requested size
            break;
        }
    // The first fit wins, not the tightest: for 1400 x 2000 with A4 listed before A5, A4 is taken
    // and the size becomes 2100 x 2970.
    if (!chosen)
        for (const PaperSize &p : papers)
            if (p.width >= width && p.length >= length) {
                chosen = &p;
                w = p.width;
                l = p.length;
                break;
            }
    // The page may now exceed the paper one way: 2500 x 2000 with only A4 listed passes on length,
    // and the width shrinks to 2100.
    if (!chosen)
        for (const PaperSize &p : papers)
            if (p.width >= width || p.length >= length) {
                chosen = &p;
                w = p.width;
                l = p.length;
                break;
            }
    if (chosen) {
        mode.paperNumber = chosen->number;
        mode.paperWidth = w;
        mode.paperLength = l;
        mode.orientation = DMORIENT_PORTRAIT;
        mode = printer->MergeMode(mode);
    } else {
        w = mode.paperWidth;
        l = mode.paperLength;
    }

    const DeviceCaps caps = printer->Caps(mode);
    resolution = {caps.logPixelsX, caps.logPixelsY};
    // The paper as it lies: a paper kept in landscape (nothing fitted) measures its border
    // across the long side, or the border would come out negative.
    const bool landscape = mode.orientation == DMORIENT_LANDSCAPE;
    const int across = landscape ? l : w, down = landscape ? w : l;
    // Printable sizes are in millimetres, hence the 10. For A4 in landscape with 293 printable
    // across, (2970 - 2930) / 2 gives 20, or 2 mm a side; using the short side would give -415.
    margins = {(across - caps.horzSize * 10) / 2, (down - caps.vertSize * 10) / 2};
    width = w;
    length = l;
    return mode;
}

bool SelectPrinterPaper(PrinterSelection &selection, int &width, int &length, QPair<int, int> &resolution) {
    if (!selection.EnsurePrinter())
        return false;
    const std::shared_ptr<Printer> printer = selection.GetPrinter();
    // Starts from the present margins, because SetPaperOnPrinter leaves them alone when it returns
    // early, and they are written back below.
    QPair<int, int> margins = selection.PrinterMargins();
    const std::optional<PrinterMode> mode =
        SetPaperOnPrinter(printer->Name(), selection.Mode(), width, length, resolution, margins);
    if (mode)
        selection.SetPrinter(printer, *mode);
    else
        selection.SetPrinter(printer); // the printer's own defaults
    selection.SetPrinterMargins(margins);
    // Also true when no mode was found; width and length are then unchanged and resolution is 0,
    // so test it before dividing by it.
    return true;
}

// Does nothing without a printer. A later SelectPrinterPaper that fits a paper asks for portrait
// again.
void SetPrintOrientation(PrinterSelection &selection, bool landscape) {
    if (selection.HasPrinter())
        selection.SetOrientation(landscape);
}

} // namespace platform
