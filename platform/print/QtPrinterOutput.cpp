// Painting print pages onto a QPrinter.
#include "platform/print/QtPrinterOutput.h"

#include "platform/print/PdfTextMap.h"

#include <QPageLayout>
#include <QPrinter>

namespace platform {

// Measures the capabilities once, so the printer's mode must be applied beforehand. One painter
// then serves the whole document.
QtPrinterOutput::QtPrinterOutput(QPrinter *printer, std::unique_ptr<QPrinter> owned)
    : m_owned(std::move(owned)), m_printer(printer) {
    m_caps = CapsOf(*m_printer);
    m_painter.begin(m_printer);
}

QtPrinterOutput::~QtPrinterOutput() {
    // Ends the painter while the printer still exists, whether the output owns it or not.
    if (m_painter.isActive())
        m_painter.end();
}

DeviceCaps QtPrinterOutput::CapsOf(QPrinter &printer) {
    DeviceCaps caps;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const QRectF pageMm = printer.pageRect(QPrinter::Millimeter);
    caps.horzRes = qRound(page.width());
    caps.vertRes = qRound(page.height());
    caps.horzSize = qRound(pageMm.width());
    caps.vertSize = qRound(pageMm.height());
    caps.logPixelsX = printer.logicalDpiX();
    caps.logPixelsY = printer.logicalDpiY();
    caps.physicalWidth = qRound(paper.width());
    caps.physicalHeight = qRound(paper.height());
    // The offset is the distance from the paper's edge to the printable area: a 5 mm border at 600
    // dpi is about 118 dots.
    caps.physicalOffsetX = qRound(page.left() - paper.left());
    caps.physicalOffsetY = qRound(page.top() - paper.top());
    caps.isPrinter = true;
    return caps;
}

bool QtPrinterOutput::StartPage() {
    if (!m_painter.isActive() || m_inPage)
        return false;
    // Beginning the painter already opened the first page; calling newPage for it too would put
    // out a blank sheet.
    if (m_pages > 0 && !m_printer->newPage())
        return false;
    ++m_pages;
    // EndPage restores this state, so pens, transforms and clipping set on one page do not carry
    // over to the next.
    m_painter.save();
    m_inPage = true;
    return true;
}

bool QtPrinterOutput::EndPage() {
    if (!m_inPage)
        return false;
    m_painter.restore();
    m_inPage = false;
    return true;
}

bool QtPrinterOutput::EndDoc() {
    if (m_inPage)
        EndPage();
    // The painter must end before the PDF is touched below, as the file is complete only then. A
    // second EndDoc returns false here.
    if (!m_painter.isActive() || !m_painter.end())
        return false;
    // A PDF file gives back the printed characters when its text is copied or searched.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty())
        return RestoreMappedCharactersInFile(m_printer->outputFileName());
    return true;
}

void QtPrinterOutput::AbortDoc() {
    if (m_inPage)
        EndPage();
    // Aborts while the painter is still active; ending it first would finish the document as a
    // normal print.
    m_printer->abort();
    if (m_painter.isActive())
        m_painter.end();
}

void ApplyModeToQPrinter(QPrinter &printer, const PrinterMode &mode, QPair<int, int> border, bool exact) {
    const QSizeF mm(mode.paperWidth / 10.0, mode.paperLength / 10.0);
    QPageSize size;
    if (!exact && mode.paperNumber != DMPAPER_USER) {
        const QPageSize::PageSizeId id = QPageSize::id(mode.paperNumber);
        // The standard page is used only when the mode's size agrees with it in whole millimetres.
        // Number 9 with 2100 x 2970 gives A4, but number 9 with 2000 x 2970 falls through to an
        // exact size below.
        if (id != QPageSize::Custom && QPageSize(id).size(QPageSize::Millimeter).toSize() == mm.toSize())
            size = QPageSize(id);
    }
    if (!size.isValid())
        size = QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    printer.setResolution(mode.resolution);
    // Keeps the painter's origin at the corner of the printable area, as PrintOutput promises,
    // instead of the paper's corner.
    printer.setFullPage(false);
    const QPageLayout::Orientation orientation =
        mode.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QMarginsF margins(border.first / 10.0, border.second / 10.0, border.first / 10.0,
                            border.second / 10.0);
    // The size stays as for portrait; the orientation turns it.
    QPageLayout layout(size, orientation, margins, QPageLayout::Millimeter);
    layout.setMode(QPageLayout::StandardMode);
    printer.setPageLayout(layout);
    // A count below 1 is raised to 1.
    printer.setCopyCount(qMax(1, mode.copies));
    printer.setCollateCopies(mode.collate);
}

} // namespace platform
