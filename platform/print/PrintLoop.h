// The print loop of documents and print jobs, as the class library runs it: prepare (page
// range, print dialog), begin, for each page prepare the context, start the page, print it,
// end it; end or abort the document; end printing. The same hooks draw the print preview.
#pragma once

#include "platform/print/PrinterSelection.h"
#include "platform/shell/DrawContext.h"

#include <QRect>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

namespace platform {

// One print run's information (the class library's print info).
struct PrintInfo {
    bool direct = false;  // print without the dialog (command 57608)
    bool preview = false; // drawing the print preview
    bool setupOnly = false;
    int minPage = 1;
    int maxPage = 0xFFFF; // unknown until the printable sets it
    int fromPage = 0;     // the dialog's range; 0 = from minPage / to maxPage
    int toPage = 0;
    int currentPage = 0;
    bool continuePrinting = true;
    bool abortRequested = false; // the user's Cancel while printing
    QRect drawRect;              // the printable area of the page, in dots
    bool printToFile = false;
    QString outputFile;
    QString docName;
    PrinterSelection *selection = nullptr; // set by the loop

    void SetMinPage(int page) { minPage = page; }
    void SetMaxPage(int page) { maxPage = page; }
};

// The device context a printable draws on: the painter (device dots, origin at the
// printable area's corner) and the device's capabilities. It is the views' drawing context
// (platform/shell/DrawContext.h), printing.
class PrintContext : public DrawContext {
public:
    PrintContext(QPainter *painter, const DeviceCaps &caps, bool preview)
        : DrawContext(painter, caps, true, preview) {}
    // The painter of the current page; during OnBeginPrinting and OnEndPrinting it is none
    // (fonts and metrics can be prepared, nothing is drawn).

private:
    friend class PrintRunner;
    void SetPagePainter(QPainter *painter) { AttachPainter(painter); }
};

// What prints: a view or a print job.
class Printable {
public:
    virtual ~Printable() = default;
    // Sets the page range and usually calls DoPreparePrinting; false stops the print.
    virtual bool OnPreparePrinting(PrintInfo &info) = 0;
    virtual void OnBeginPrinting(PrintContext &, PrintInfo &) {}
    // Before each page; with an unknown page count only page 1 prints unless overridden.
    virtual void OnPrepareDC(PrintContext &dc, PrintInfo *info);
    virtual void OnPrint(PrintContext &dc, PrintInfo &info) = 0;
    virtual void OnEndPrinting(PrintContext &, PrintInfo &) {}
};

// The preparation of the class library: without a direct or preview request the print
// dialog runs (false when cancelled); a direct request takes the selection's printer (the
// dialog runs when there is none); the dialog's range is clamped to the minimum and maximum.
bool DoPreparePrinting(PrintInfo &info);

enum class PrintResult {
    Printed,
    Cancelled, // the preparation or a dialog said no
    Failed,    // no printer, or the document could not start
    Aborted,   // a page failed or the user aborted
};

// Runs the pages of the info's range onto an output (begin, each page, end); the print loop
// and the preview share it.
PrintResult PrintPages(Printable &printable, PrintInfo &info, PrintOutput &output);

// Prints to the selection's printer. mainWindow (may be none) is disabled meanwhile and gives
// the document its name when info has none.
PrintResult RunPrintLoop(Printable &printable, PrinterSelection &selection, PrintInfo info = PrintInfo(),
                         QWidget *mainWindow = nullptr);

// Shows the print preview (PrintPreviewWnd) of the printable on the selection's paper as a
// modal window (scriptable in tests); its print button prints through the loop, with our
// print dialog. Answers IDOK when the print button ended it, IDCANCEL otherwise.
int RunPrintPreview(Printable &printable, PrinterSelection &selection, PrintInfo info = PrintInfo(),
                    QWidget *parent = nullptr);

// The print dialog: chooses the printer (into the selection), the page range, copies and a
// print to file. Answers IDOK or IDCANCEL. With info.setupOnly it is the print-setup dialog.
int RunPrintDialog(PrintInfo &info, PrinterSelection &selection, QWidget *parent = nullptr);

// While alive, print dialogs and the output-file question are answered by these steps in
// order (a step fills info/selection and returns IDOK or IDCANCEL); an empty script cancels.
class ScriptedPrintDialogs {
public:
    using Step = std::function<int(PrintInfo &, PrinterSelection &)>;
    ScriptedPrintDialogs();
    ~ScriptedPrintDialogs();
    ScriptedPrintDialogs(const ScriptedPrintDialogs &) = delete;
    ScriptedPrintDialogs &operator=(const ScriptedPrintDialogs &) = delete;

    ScriptedPrintDialogs &Then(Step step);
    // OK with a page range (0, 0: all pages) and optionally a file to print to.
    ScriptedPrintDialogs &Ok(int fromPage = 0, int toPage = 0, const QString &outputFile = QString());
    ScriptedPrintDialogs &Cancel();
    int Shown() const { return m_shown; }

private:
    friend int RunPrintDialog(PrintInfo &, PrinterSelection &, QWidget *);
    QList<Step> m_steps;
    int m_shown = 0;
    ScriptedPrintDialogs *m_outer;
};

} // namespace platform
