// Printers of the system and the PDF printer.
#include "platform/print/Printer.h"

#include "platform/print/QtPrinterOutput.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <optional>

namespace platform {

// Paper sizes and borders are both taken as for portrait, so landscape swaps both pairs. Paper
// 2100 x 2970 with a border of (40, 60) becomes 2970 x 2100 with (60, 40).
DeviceCaps Printer::Caps(const PrinterMode &mode) const {
    const auto [bx, by] = UnprintableBorder(mode);
    const bool landscape = mode.orientation == DMORIENT_LANDSCAPE;
    const int w = landscape ? mode.paperLength : mode.paperWidth;
    const int l = landscape ? mode.paperWidth : mode.paperLength;
    return DeviceCaps::ForPage(w, l, landscape ? by : bx, landscape ? bx : by, mode.resolution,
                               mode.resolution);
}

namespace {

// Converts millimetres to rounded tenths: 215.9 x 279.4 mm becomes 2159 x 2794. The number is the
// Windows paper number, which the device modes use too.
PaperSize PaperOf(const QPageSize &size) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return {size.windowsId(), size.name(), int(qRound(mm.width() * 10)), int(qRound(mm.height() * 10))};
}

// A printer reached through QPrinter: a system queue, or the PDF writer.
class QtPrinter : public Printer {
public:
    explicit QtPrinter(const QPrinterInfo &info) : m_info(info), m_pdf(false) {}
    // The PDF printer leaves m_info null, so the other methods test m_pdf before they rely on it.
    QtPrinter() : m_pdf(true) {}

    QString Name() const override { return m_pdf ? PdfPrinterName() : m_info.printerName(); }
    QString Port() const override { return m_pdf ? QStringLiteral("FILE:") : m_info.printerName(); }

    QList<PaperSize> Papers() const override {
        QList<PaperSize> papers;
        if (m_pdf) {
            for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::JisB5,
                                             QPageSize::Letter, QPageSize::Legal})
                papers << PaperOf(QPageSize(id));
            // The zero size marks a paper without a size of its own: the setup dialog then shows
            // just the name and keeps the size already in the mode.
            papers << PaperSize{DMPAPER_USER, QStringLiteral("自定义"), 0, 0};
            return papers;
        }
        for (const QPageSize &size : m_info.supportedPageSizes())
            papers << PaperOf(size);
        if (m_info.supportsCustomPageSizes())
            papers << PaperSize{DMPAPER_USER, QStringLiteral("自定义"), 0, 0};
        return papers;
    }

    PrinterMode DefaultMode() const override {
        PrinterMode mode;
        // Without a valid default page, and for the PDF printer, the mode keeps PrinterMode's A4
        // of 2100 x 2970.
        if (!m_pdf && m_info.defaultPageSize().isValid()) {
            const PaperSize paper = PaperOf(m_info.defaultPageSize());
            mode.paperNumber = paper.number;
            mode.paperWidth = paper.width;
            mode.paperLength = paper.length;
        }
        if (!m_pdf) {
            const QList<int> res = m_info.supportedResolutions();
            // Takes the highest resolution: 300, 600 and 1200 give 1200. The list must not be
            // empty here, as max_element would return end(); an empty list leaves 600.
            if (!res.isEmpty())
                mode.resolution = *std::max_element(res.begin(), res.end());
        }
        return mode;
    }

    // Sets up a temporary QPrinter for the mode and reads its minimum margins. One value serves
    // both opposite sides, so the larger is taken: 3 mm left and 5 mm right give 50.
    QPair<int, int> UnprintableBorder(const PrinterMode &mode) const override {
        if (m_pdf)
            return {0, 0};
        QPrinter printer(m_info, QPrinter::HighResolution);
        ApplyModeToQPrinter(printer, mode, {0, 0}, false);
        const QMarginsF m = printer.pageLayout().minimumMargins();
        // Units other than millimetres are taken as points of 1/72 inch. An inch is 254 tenths of
        // a millimetre, so 12 points give 42.
        const double toTenths = printer.pageLayout().units() == QPageLayout::Millimeter ? 10.0 : 254.0 / 72.0;
        return {int(qRound(qMax(m.left(), m.right()) * toTenths)),
                int(qRound(qMax(m.top(), m.bottom()) * toTenths))};
    }

    // Sets the printer up fully before QtPrinterOutput begins painting on it, since that
    // constructor measures the page and starts the document. Returns null when painting could not
    // begin.
    std::unique_ptr<PrintOutput> StartDoc(const PrinterMode &mode, const QString &docName,
                                          const QString &outputFile) override {
        auto printer = m_pdf ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                             : std::make_unique<QPrinter>(m_info, QPrinter::HighResolution);
        // A system printer given an output file also writes PDF, through the same QPrinter
        // settings.
        if (m_pdf || !outputFile.isEmpty()) {
            if (outputFile.isEmpty())
                return nullptr; // a PDF needs a file to go to
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(outputFile);
        }
        ApplyModeToQPrinter(*printer, mode, UnprintableBorder(mode), m_pdf);
        printer->setDocName(docName);
        printer->setCreator(QStringLiteral("Norvan"));
        // Fetched before the move below, which leaves printer empty.
        QPrinter *raw = printer.get();
        auto output = std::make_unique<QtPrinterOutput>(raw, std::move(printer));
        if (!output->IsActive())
            return nullptr;
        return output;
    }

private:
    QPrinterInfo m_info;
    bool m_pdf;
};

// Unset means the system's printers are used; a set but empty list means there are no printers at
// all.
std::optional<QList<std::shared_ptr<Printer>>> g_installed;

} // namespace

QString PdfPrinterName() {
    return QStringLiteral("Norvan PDF");
}

// The system's default printer comes first, which DefaultPrinter relies on, and the PDF printer
// last. Unless a list is installed, each call makes new Printer objects, so compare printers by
// name and not by pointer.
QList<std::shared_ptr<Printer>> AvailablePrinters() {
    if (g_installed)
        return *g_installed;
    QList<std::shared_ptr<Printer>> list;
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (!def.isNull())
        list << std::make_shared<QtPrinter>(def);
    // The default is already in the list, so it is skipped by name. With no default, def's name is
    // empty and no named printer is skipped.
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
        if (info.printerName() != def.printerName())
            list << std::make_shared<QtPrinter>(info);
    list << std::make_shared<QtPrinter>();
    return list;
}

std::shared_ptr<Printer> FindPrinter(const QString &name) {
    for (const auto &p : AvailablePrinters())
        if (p->Name() == name)
            return p;
    return nullptr;
}

std::shared_ptr<Printer> DefaultPrinter() {
    const auto list = AvailablePrinters();
    return list.isEmpty() ? nullptr : list.first();
}

// The previous list is saved before the body replaces it. Nested scopes must end in reverse order,
// or an outer scope's list would be put back at the wrong time.
ScopedPrinters::ScopedPrinters(QList<std::shared_ptr<Printer>> printers)
    : m_previous(g_installed.value_or(QList<std::shared_ptr<Printer>>())),
      m_hadPrevious(g_installed.has_value()) {
    g_installed = std::move(printers);
}

ScopedPrinters::~ScopedPrinters() {
    // The flag tells a saved empty list from none at all, which m_previous alone cannot do.
    if (m_hadPrevious)
        g_installed = m_previous;
    else
        g_installed.reset();
}

} // namespace platform
