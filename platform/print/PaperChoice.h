// The printer and paper helpers of the application's one printer selection: which paper of
// the printer fits a page size given in tenths of a millimetre, the orientation, and the
// unprintable border that page layouts subtract from their margins.
//
// Every print path chooses the paper before it shows the print dialog.
#pragma once

#include "platform/print/PrinterSelection.h"

#include <QPair>
#include <QString>
#include <optional>

namespace platform {

// The port of the printer named exactly name among the printers (empty when none has that
// name). False only when the printers cannot be listed.
bool GetPrinterPort(const QString &printerName, QString &port);

// Chooses the paper for width x length (0.1 mm, portrait) on the named printer, starting from
// mode (the printer's current mode). Three passes, each taking the first paper of the
// printer's list that qualifies:
//   1. a paper within 1 of both sizes, or a paper of the user's own size (256): it keeps the
//      requested size;
//   2. a paper at least as wide and at least as long: it takes its own size;
//   3. a paper at least as wide or at least as long: it takes its own size.
// The chosen paper is set in portrait; without one the mode keeps its paper and width and
// length become the mode's paper size. resolution gets the printer's dots per inch and
// margins the unprintable border on each side (half of paper less printable size, across and
// down the paper as it lies) measured with the new mode. None when the printer has no port; the mode unchanged (resolution 0,
// margins untouched) when it lists no papers.
std::optional<PrinterMode> SetPaperOnPrinter(const QString &deviceName, const PrinterMode &mode, int &width,
                                             int &length, QPair<int, int> &resolution,
                                             QPair<int, int> &margins);

// Makes sure the selection has a printer (the default one) and sets its paper for
// width x length as SetPaperOnPrinter does; the measured border goes to the selection's
// printer margins. False only when there is no printer at all (callers say "未安装打印机！").
bool SelectPrinterPaper(PrinterSelection &selection, int &width, int &length, QPair<int, int> &resolution);

// Landscape or portrait for the selection's mode (after SelectPrinterPaper, which leaves
// portrait).
void SetPrintOrientation(PrinterSelection &selection, bool landscape);

} // namespace platform
