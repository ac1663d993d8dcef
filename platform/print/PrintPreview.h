// The print preview window: the pages of a printable drawn as they will print on the
// selection's paper (through the same hooks as printing), with page, two-page and zoom
// buttons, a print button and a close button.
//
// The window ends once, by its print button or by closing, and then calls its end hook with
// the reason. A print request is the owner's to carry out (a view prints through its own
// print command, RunPrintPreview through the print loop), so it goes through our print
// dialog and the same printer selection.
#pragma once

#include "platform/print/PrintLoop.h"

#include <QDialog>
#include <QList>
#include <QPicture>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace platform {

class PreviewPagesWidget;

class PrintPreviewWnd : public QDialog {
    Q_OBJECT
public:
    enum EndReason { EndClosed, EndPrint };
    using EndHook = std::function<void(EndReason)>;

    PrintPreviewWnd(Printable &printable, PrinterSelection &selection, QWidget *parent = nullptr);
    ~PrintPreviewWnd() override;

    // Prepares the printable for a preview (OnPreparePrinting with info.preview) and draws its
    // pages; false when it refused or there is no printer (nothing to show).
    bool Prepare(PrintInfo info = PrintInfo());
    void SetEndHook(EndHook hook) { m_endHook = std::move(hook); }
    // The print information the preview was prepared with (page range, document name).
    const PrintInfo &Info() const { return m_info; }

    int PageCount() const { return int(m_pages.size()); }
    // The first page shown, from 1.
    int CurrentPage() const { return m_current; }
    bool ShowsTwoPages() const { return m_twoPages; }
    // 0 fits the whole page in the window; 1 and 2 enlarge twice and four times.
    int ZoomLevel() const { return m_zoom; }
    void NextPage();
    void PrevPage();
    void SetTwoPages(bool two);
    void ZoomIn();
    void ZoomOut();

    // A page (from 1) as drawn, in printer dots from the printable area's corner.
    const QPicture &PagePicture(int page) const { return m_pages.at(page - 1); }
    // A page on its paper at scale (screen pixels per printer dot), as the window shows it.
    QImage PageImage(int page, double scale) const;
    const DeviceCaps &Caps() const { return m_caps; }

    QPushButton *PrintButton() const { return m_print; }
    QPushButton *NextButton() const { return m_next; }
    QPushButton *PrevButton() const { return m_prev; }
    QPushButton *TwoPageButton() const { return m_two; }
    QPushButton *ZoomInButton() const { return m_zoomIn; }
    QPushButton *ZoomOutButton() const { return m_zoomOut; }
    QPushButton *CloseButton() const { return m_close; }

    // Ends the preview (once): closes the window and calls the end hook.
    void EndPreview(EndReason reason);

    void reject() override { EndPreview(EndClosed); }

protected:
    // The pages are laid out again whenever the scroll area's viewport changes size: the first
    // layout runs before the window is shown, when the viewport has no size of its own yet.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateControls();
    friend class PreviewPagesWidget;

    Printable &m_printable;
    PrinterSelection &m_selection;
    PrintInfo m_info;
    DeviceCaps m_caps;
    QList<QPicture> m_pages;
    int m_current = 1;
    bool m_twoPages = false;
    int m_zoom = 0;
    bool m_ended = false;
    EndHook m_endHook;
    QPushButton *m_print, *m_next, *m_prev, *m_two, *m_zoomIn, *m_zoomOut, *m_close;
    QLabel *m_pageLabel;
    QScrollArea *m_area;
    PreviewPagesWidget *m_view;
};

} // namespace platform
