// A scrolling view: the base of every view that shows a page larger than its window (grid
// forms, reports). It keeps the scroll sizes, steps and position in logical units, owns the
// scroll bars, and paints through ONE drawing routine, OnDraw (DrawContext), which the same
// view's printing and print preview call with a printer context (platform/print/PrintView.h).
//
// Redraw on request: nothing draws outside a paint. Code that used to draw at once (after a
// scroll, on a caret move, for a selection or a drag line) asks for a repaint of the affected
// logical rectangle (InvalidateLogical), and the things that were drawn by inversion are
// overlays that every screen paint adds over OnDraw's picture:
//   - the caret (GetCaret), inverted while shown and on in its blink;
//   - inverted areas (SetInvertedArea, e.g. the selected cells), by layer;
//   - the tracking line of a drag (SetTrackingLine).
// Changing an overlay repaints only the area whose look changed. Requests made while a paint
// runs are ignored (the overlays of that paint already show the final state).
//
// Coordinates: logical = client + scroll position (the viewport origin is minus the scroll
// position); one logical unit is one pixel on the screen. A view may give its vertical unit
// another meaning (the grid form scrolls by rows): the scroll range is then that many units.
#pragma once

#include "platform/shell/DrawContext.h"
#include "platform/shell/View.h"

#include <QHash>
#include <QLine>
#include <QRegion>
#include <QSize>

class QScrollBar;

namespace platform {

class Caret;

// Scroll requests as the scroll bars send them.
enum ScrollCode : int {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};

class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(QWidget *parent = nullptr);
    ~ScrollView() override;

    // --- scroll sizes and position (logical units) ---
    // The document's total size, the page step and the line step of each direction. A page or
    // line size of 0 takes a tenth of the total (page) or of the page (line). The position is
    // clamped into the new range.
    void SetScrollSizes(const QSize &total, const QSize &page = QSize(), const QSize &line = QSize());
    QSize GetTotalSize() const { return m_total; }
    QSize GetPageSize() const { return m_page; }
    QSize GetLineSize() const { return m_line; }
    QPoint GetScrollPosition() const { return m_pos; }
    // The largest position of each direction (0 when everything fits).
    QPoint GetScrollLimit() const;
    // Moves to pos (clamped); repaints the client area when it moved. Returns whether it moved.
    bool ScrollToPosition(const QPoint &pos);
    // The client area without the scroll bars, and whether the scroll bars are shown.
    QRect GetClientRect() const;
    bool IsScrollBarShown(Qt::Orientation orientation) const;
    // The client size the view would have without scroll bars and the bars' thickness
    // (width of the vertical bar, height of the horizontal); false while the window has no size.
    bool GetTrueClientSize(QSize &size, QSize &barSizes) const;

    // Scroll requests (the scroll bars, keys, the wheel all come here). The defaults move by
    // the line and page steps and to the ends, thumb requests to pos; views that scroll in
    // their own units override them. Return whether the position changed.
    virtual bool OnVScroll(int code, int pos);
    virtual bool OnHScroll(int code, int pos);
    // One wheel notch (delta ±120 per notch, positive away from the user). The default scrolls
    // three lines vertically (horizontally with Shift or without a vertical range).
    virtual bool OnMouseWheel(int delta, Qt::KeyboardModifiers modifiers, const QPoint &clientPos);
    // Keys: the default scrolls (arrows by lines, Page Up/Down by pages, Ctrl+Home/End to the
    // ends) and answers true when it used the key. Unused keys with text go to OnChar.
    virtual bool OnKeyDown(QKeyEvent *event);
    virtual void OnChar(const QString &text) { Q_UNUSED(text); }
    // The client area changed size (after the scroll bars were fitted to it).
    virtual void OnSize(int width, int height) {
        Q_UNUSED(width);
        Q_UNUSED(height);
    }
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}

    // Whether the vertical bar is needed in a client area of this height. A view whose vertical
    // unit is not the pixel (the grid's rows) answers for its own unit.
    virtual bool IsVerticalBarNeeded(int clientHeight) const { return m_total.height() > clientHeight; }

    // --- drawing ---
    // The one drawing routine for screen, printer and preview (dc.IsPrinting()).
    virtual void OnDraw(DrawContext &dc) = 0;
    // Before each paint or printed page. On the screen the default sets the viewport origin to
    // minus the scroll position; on paper it leaves the origin at the page's corner.
    virtual void OnPrepareDC(DrawContext &dc);
    // Renders what the screen shows now (contents and overlays) into an image of the client
    // size, without showing the window.
    QImage RenderClient();

    // --- redraw on request ---
    void InvalidateLogical(const QRect &logical);
    void InvalidateLogical(const QRegion &logical);
    void InvalidateClient(const QRect &client);
    void InvalidateAll();
    // Paints the requested areas now.
    void UpdateWindow();
    QPoint LogicalToClient(const QPoint &p) const { return p - m_pos; }
    QRect LogicalToClient(const QRect &r) const { return r.translated(-m_pos); }
    QPoint ClientToLogical(const QPoint &p) const { return p + m_pos; }
    // The areas asked to repaint since the last paint, in client coordinates (tests).
    QRegion PendingUpdate() const { return m_pending; }

    // --- overlays (screen only) ---
    Caret &GetCaret() const { return *m_caret; }
    // The inverted area of a layer (logical units); replacing it repaints only what differs.
    void SetInvertedArea(const QRegion &logical, int layer = 0);
    QRegion InvertedArea(int layer = 0) const { return m_inverted.value(layer); }
    // A one-unit inverted line (logical), or none with a null line.
    void SetTrackingLine(const QLine &logical);
    void ClearTrackingLine() { SetTrackingLine(QLine()); }
    QLine TrackingLine() const { return m_tracking; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Tab and Shift+Tab are keys of the view, not focus moves.
    bool focusNextPrevChild(bool next) override;
    // The screen's capabilities for the client area.
    DeviceCaps ScreenCaps() const;

private:
    bool Scroll(Qt::Orientation orientation, int code, int pos);
    void FitScrollBars();
    void SyncBars();
    void OnBarAction(Qt::Orientation orientation, int action);
    void DrawOverlays(QPainter &painter);
    static QRect LineRect(const QLine &line);

    QSize m_total, m_page, m_line;
    QPoint m_pos;
    QScrollBar *m_vBar;
    QScrollBar *m_hBar;
    Caret *m_caret;
    QHash<int, QRegion> m_inverted;
    QLine m_tracking;
    QRegion m_pending;
    bool m_painting = false;
    bool m_fitting = false;
    int m_wheelRest = 0;
};

} // namespace platform
