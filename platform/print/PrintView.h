// A scroll view that prints: the commands print (57607), direct print (57608) and print
// preview (57609) run the view's own drawing routine, OnDraw, on printer pages, on preview
// pages and on the screen alike. Page setup (57605) belongs to the views that have page
// settings: they register it (OnCommand) in their constructor.
//
// Printing follows the class library's order: OnPreparePrinting (page range; usually ends
// with DoPreparePrinting, which shows our print dialog unless printing directly), then
// OnBeginPrinting, for each page OnPreparePrintPage and OnPrint (which calls OnDraw), and
// OnEndPrinting. Everything prints to the printer selection of GetPrinterSelection, the
// application's by default.
//
// The preview is a window of its own (PrintPreviewWnd); when it ends, OnEndPrintPreview is
// called, and its print button then prints through OnFilePrint, i.e. our print dialog and the
// same selection.
#pragma once

#include "platform/print/PrintLoop.h"
#include "platform/print/PrintPreview.h"
#include "platform/shell/ScrollView.h"

#include <QPointer>
#include <memory>

namespace platform {

class PrintView : public ScrollView {
    Q_OBJECT
public:
    explicit PrintView(QWidget *parent = nullptr);
    ~PrintView() override;

    // The commands (also reached through the command route).
    virtual void OnFilePrint();
    virtual void OnFilePrintDirect();
    virtual void OnFilePrintPreview();

    // The printer selection printing goes to.
    virtual PrinterSelection &GetPrinterSelection();

    // Print hooks. OnPreparePrinting returns false to print nothing; the default calls
    // DoPreparePrinting.
    virtual bool OnPreparePrinting(PrintInfo &info);
    virtual void OnBeginPrinting(PrintContext &dc, PrintInfo &info);
    // Before each page (also once without a painter, to learn whether the page exists): the
    // default keeps the class library's rule for an unknown page count (only page 1) and
    // calls OnPrepareDC (dc.PageNumber() is the page).
    virtual void OnPreparePrintPage(PrintContext &dc, PrintInfo &info);
    // Draws one page; the default calls OnDraw.
    virtual void OnPrint(PrintContext &dc, PrintInfo &info);
    virtual void OnEndPrinting(PrintContext &dc, PrintInfo &info);
    // The preview window ended; printRequested when it ended by its print button (the print
    // follows through OnFilePrint after this hook).
    virtual void OnEndPrintPreview(bool printRequested);

    // The view as the print loop and the preview see it.
    Printable &AsPrintable() { return *m_printable; }
    // The open preview window, if any.
    PrintPreviewWnd *GetPreviewWindow() const { return m_preview; }
    // The result of the last print run (tests, callers that report).
    PrintResult LastPrintResult() const { return m_lastResult; }

private:
    void RunPrint(bool direct);
    std::unique_ptr<Printable> m_printable;
    QPointer<PrintPreviewWnd> m_preview;
    PrintResult m_lastResult = PrintResult::Cancelled;
};

} // namespace platform
