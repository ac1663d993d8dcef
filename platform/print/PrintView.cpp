// The printing scroll view.
#include "platform/print/PrintView.h"

#include "platform/shell/CommandIds.h"

namespace platform {

namespace {
// The view as the print loop and the preview see it.
class ViewPrintable : public Printable {
public:
    // Holds a plain reference: the view owns this object through m_printable, so the view is there
    // as long as the adapter is.
    explicit ViewPrintable(PrintView &view) : m_view(view) {}
    bool OnPreparePrinting(PrintInfo &info) override { return m_view.OnPreparePrinting(info); }
    void OnBeginPrinting(PrintContext &dc, PrintInfo &info) override { m_view.OnBeginPrinting(dc, info); }
    void OnPrepareDC(PrintContext &dc, PrintInfo *info) override {
        // The view's hook takes the info by reference, so a call without one is dropped here.
        if (info)
            m_view.OnPreparePrintPage(dc, *info);
    }
    void OnPrint(PrintContext &dc, PrintInfo &info) override { m_view.OnPrint(dc, info); }
    void OnEndPrinting(PrintContext &dc, PrintInfo &info) override { m_view.OnEndPrinting(dc, info); }

private:
    PrintView &m_view;
};

// The page-count rule of the class library, for the default OnPreparePrintPage.
class DefaultRule : public Printable {
public:
    bool OnPreparePrinting(PrintInfo &) override { return false; }
    void OnPrint(PrintContext &, PrintInfo &) override {}
};
} // namespace

// The handlers call virtual methods, so a derived view's override also serves the command.
PrintView::PrintView(QWidget *parent)
    : ScrollView(parent), m_printable(std::make_unique<ViewPrintable>(*this)) {
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

PrintView::~PrintView() {
    // The preview draws through this view: it cannot outlive it.
    if (m_preview) {
        // By now the derived part of the view is gone; without the hook, the window cannot call
        // back into the view while it is being deleted.
        m_preview->SetEndHook(nullptr);
        delete m_preview.data();
    }
}

PrinterSelection &PrintView::GetPrinterSelection() {
    return ApplicationPrinter();
}

bool PrintView::OnPreparePrinting(PrintInfo &info) {
    return DoPreparePrinting(info);
}

void PrintView::OnBeginPrinting(PrintContext &, PrintInfo &) {}

void PrintView::OnPreparePrintPage(PrintContext &dc, PrintInfo &info) {
    // The rule is run on a separate object because m_printable's own OnPrepareDC leads back to
    // this method and would recurse without end.
    DefaultRule rule;
    rule.Printable::OnPrepareDC(dc, &info);
    OnPrepareDC(dc);
}

void PrintView::OnPrint(PrintContext &dc, PrintInfo &) {
    // No painter means the page is only being probed, so there is nothing to draw on.
    if (dc.Painter())
        OnDraw(dc);
}

void PrintView::OnEndPrinting(PrintContext &, PrintInfo &) {}

void PrintView::OnEndPrintPreview(bool) {}

void PrintView::RunPrint(bool direct) {
    PrintInfo info;
    info.direct = direct;
    m_lastResult = RunPrintLoop(*m_printable, GetPrinterSelection(), info, window());
}

void PrintView::OnFilePrint() {
    RunPrint(false);
}

void PrintView::OnFilePrintDirect() {
    RunPrint(true);
}

void PrintView::OnFilePrintPreview() {
    // One preview at a time: a repeated command brings the open window to the front.
    if (m_preview) {
        m_preview->raise();
        m_preview->activateWindow();
        return;
    }
    auto *wnd = new PrintPreviewWnd(*m_printable, GetPrinterSelection(), window());
    // m_preview is set only after Prepare succeeds, so a failed preview leaves it null and the
    // next command starts afresh.
    if (!wnd->Prepare()) {
        delete wnd;
        return;
    }
    m_preview = wnd;
    // The hook runs on behalf of the window itself, so the window is deleted later, from the event
    // loop, and m_preview then becomes null by itself. OnEndPrintPreview runs before the print
    // starts.
    wnd->SetEndHook([this, wnd](PrintPreviewWnd::EndReason reason) {
        wnd->deleteLater();
        const bool print = reason == PrintPreviewWnd::EndPrint;
        OnEndPrintPreview(print);
        if (print)
            OnFilePrint();
    });
    wnd->show();
}

} // namespace platform
