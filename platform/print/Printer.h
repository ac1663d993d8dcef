// The printer model: printers with their papers (sizes in tenths of a millimetre), a mode
// like the class library's device mode (paper, orientation, resolution, copies), the device
// capabilities that page layouts read, and the output of one print document.
//
// Printers are the system's (through QPrinter), a PDF printer that writes files, and fakes
// that tests install (FakePrinter.h).
#pragma once

#include "platform/shell/DeviceCaps.h"

#include <QList>
#include <QString>
#include <memory>

class QPainter;

namespace platform {

// Paper numbers as the device modes number them; 256 is a paper of the user's own size.
enum PaperNumber : int {
    DMPAPER_LETTER = 1,
    DMPAPER_A3 = 8,
    DMPAPER_A4 = 9,
    DMPAPER_A5 = 11,
    DMPAPER_B5 = 13,
    DMPAPER_USER = 256,
};

enum PrintOrientation : int {
    DMORIENT_PORTRAIT = 1,
    DMORIENT_LANDSCAPE = 2,
};

struct PaperSize {
    int number = 0; // PaperNumber, or the printer's own number
    QString name;
    int width = 0;  // 0.1 mm, as for portrait
    int length = 0; // 0.1 mm
};

// What a print is asked to use: the printer's device mode.
struct PrinterMode {
    int paperNumber = DMPAPER_A4;
    int paperWidth = 2100;  // 0.1 mm, as for portrait
    int paperLength = 2970; // 0.1 mm
    int orientation = DMORIENT_PORTRAIT;
    int resolution = 600; // dots per inch in both directions
    int copies = 1;
    bool collate = false;
};

// One running print document (between starting and ending the document). The painter works
// in device dots with its origin at the printable area's top-left corner.
class PrintOutput {
public:
    virtual ~PrintOutput() = default;
    virtual const DeviceCaps &Caps() const = 0;
    virtual bool StartPage() = 0;
    virtual QPainter *Painter() = 0; // valid between StartPage and EndPage
    virtual bool EndPage() = 0;
    virtual bool EndDoc() = 0;
    virtual void AbortDoc() = 0;
};

class Printer {
public:
    virtual ~Printer() = default;
    virtual QString Name() const = 0;
    // The port (a queue or device name; "FILE:" for the PDF printer).
    virtual QString Port() const = 0;
    virtual QList<PaperSize> Papers() const = 0;
    virtual PrinterMode DefaultMode() const = 0;
    // The mode as the driver accepts it (a paper of the user's size, resolutions ...).
    virtual PrinterMode MergeMode(const PrinterMode &mode) const { return mode; }
    // The unprintable border on each side for the mode, in 0.1 mm (x, y).
    virtual QPair<int, int> UnprintableBorder(const PrinterMode &mode) const = 0;
    DeviceCaps Caps(const PrinterMode &mode) const;
    // Starts a document; none when the printer cannot print now. outputFile is the file a
    // print to file (or the PDF printer) writes.
    virtual std::unique_ptr<PrintOutput> StartDoc(const PrinterMode &mode, const QString &docName,
                                                  const QString &outputFile) = 0;
};

// The printers to choose from: the system's printers and the PDF printer, or the ones a test
// installed. The default is the system's default printer, else the first one.
QList<std::shared_ptr<Printer>> AvailablePrinters();
std::shared_ptr<Printer> FindPrinter(const QString &name);
std::shared_ptr<Printer> DefaultPrinter();

// While alive, the listed printers replace the system's (an empty list: no printer at all).
class ScopedPrinters {
public:
    explicit ScopedPrinters(QList<std::shared_ptr<Printer>> printers);
    ~ScopedPrinters();
    ScopedPrinters(const ScopedPrinters &) = delete;
    ScopedPrinters &operator=(const ScopedPrinters &) = delete;

private:
    QList<std::shared_ptr<Printer>> m_previous;
    bool m_hadPrevious;
};

// The name of the printer that writes PDF files.
QString PdfPrinterName();

} // namespace platform
