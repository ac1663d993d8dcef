// The application's one printer selection: the chosen printer and its mode (paper,
// orientation, resolution, copies). Every print path prints to it.
#pragma once

#include "platform/print/Printer.h"

#include <memory>

namespace platform {

class PrinterSelection {
public:
    bool HasPrinter() const { return m_printer != nullptr; }
    std::shared_ptr<Printer> GetPrinter() const { return m_printer; }
    QString PrinterName() const { return m_printer ? m_printer->Name() : QString(); }

    // Takes the default printer (with its default mode) when none is chosen yet; false when
    // there is no printer at all.
    bool EnsurePrinter();
    // Chooses a printer; without a mode the printer's default mode is taken.
    void SetPrinter(std::shared_ptr<Printer> printer);
    void SetPrinter(std::shared_ptr<Printer> printer, const PrinterMode &mode);
    void Clear() {
        m_printer.reset();
        m_margins = {0, 0};
    }

    PrinterMode &Mode() { return m_mode; }
    const PrinterMode &Mode() const { return m_mode; }
    void SetOrientation(bool landscape) {
        m_mode.orientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    }
    // The unprintable border of the chosen printer for the current mode, in 0.1 mm.
    QPair<int, int> UnprintableBorder() const;
    // The device capabilities of the chosen printer for the current mode.
    DeviceCaps Caps() const;
    // The unprintable border on each side (0.1 mm) as the last paper choice measured it
    // (SelectPrinterPaper); 0 until then. Page layouts subtract it from their margins.
    QPair<int, int> PrinterMargins() const { return m_margins; }
    void SetPrinterMargins(QPair<int, int> margins) { m_margins = margins; }

private:
    std::shared_ptr<Printer> m_printer;
    PrinterMode m_mode;
    QPair<int, int> m_margins{0, 0};
};

// The application's printer selection: one for the process, which every print path uses.
PrinterSelection &ApplicationPrinter();

} // namespace platform
