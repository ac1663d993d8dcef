// The application's printer selection.
#include "platform/print/PrinterSelection.h"

#include <QCoreApplication>

namespace platform {

bool PrinterSelection::EnsurePrinter() {
    if (m_printer)
        return true;
    std::shared_ptr<Printer> printer = DefaultPrinter();
    if (!printer)
        return false;
    SetPrinter(std::move(printer));
    return true;
}

void PrinterSelection::SetPrinter(std::shared_ptr<Printer> printer) {
    m_printer = std::move(printer);
    if (m_printer)
        m_mode = m_printer->DefaultMode();
}

void PrinterSelection::SetPrinter(std::shared_ptr<Printer> printer, const PrinterMode &mode) {
    m_printer = std::move(printer);
    m_mode = m_printer ? m_printer->MergeMode(mode) : mode;
}

QPair<int, int> PrinterSelection::UnprintableBorder() const {
    return m_printer ? m_printer->UnprintableBorder(m_mode) : QPair<int, int>(0, 0);
}

DeviceCaps PrinterSelection::Caps() const {
    return m_printer ? m_printer->Caps(m_mode) : DeviceCaps();
}

PrinterSelection &ApplicationPrinter() {
    static PrinterSelection selection;
    // A system printer holds Qt's print device, which must go before Qt's print support does:
    // that ends with the application object, long before this selection's own end at exit.
    static const bool endsWithApplication = [] {
        qAddPostRoutine([] { selection.Clear(); });
        return true;
    }();
    Q_UNUSED(endsWithApplication);
    return selection;
}

} // namespace platform
