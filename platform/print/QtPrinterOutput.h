// Print output onto a QPrinter (system printer, PDF file or the print preview's printer).
#pragma once

#include "platform/print/Printer.h"

#include <QPainter>
#include <memory>

class QPrinter;

namespace platform {

class QtPrinterOutput : public PrintOutput {
public:
    // Begins painting on printer (which the output may own); check IsActive afterwards.
    QtPrinterOutput(QPrinter *printer, std::unique_ptr<QPrinter> owned = nullptr);
    ~QtPrinterOutput() override;

    bool IsActive() const { return m_painter.isActive(); }
    const DeviceCaps &Caps() const override { return m_caps; }
    bool StartPage() override;
    QPainter *Painter() override { return m_inPage ? &m_painter : nullptr; }
    bool EndPage() override;
    bool EndDoc() override;
    void AbortDoc() override;

    // Capabilities measured from a configured QPrinter.
    static DeviceCaps CapsOf(QPrinter &printer);

private:
    std::unique_ptr<QPrinter> m_owned;
    QPrinter *m_printer;
    QPainter m_painter;
    DeviceCaps m_caps;
    int m_pages = 0;
    bool m_inPage = false;
};

// Sets up a QPrinter for a mode: paper (exact size for a paper of the user's size or when
// exact is asked), orientation, resolution, copies and the margins of the unprintable border.
void ApplyModeToQPrinter(QPrinter &printer, const PrinterMode &mode, QPair<int, int> border, bool exact);

} // namespace platform
