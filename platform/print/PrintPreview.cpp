// The print preview window.
#include "platform/print/PrintPreview.h"

#include "platform/shell/MessageBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace platform {

namespace {

// Records every page as a picture in printer dots.
class PictureOutput : public PrintOutput {
public:
    // Keeps a reference to the caller's page list and appends to it, so the list must outlive this
    // output.
    PictureOutput(const DeviceCaps &caps, QList<QPicture> &pages) : m_caps(caps), m_pages(pages) {}
    ~PictureOutput() override {
        if (m_painter.isActive())
            m_painter.end();
    }
    const DeviceCaps &Caps() const override { return m_caps; }
    // Each page starts with an empty picture. When the painter cannot begin, the false answer
    // makes PrintRunner::Pages abort the run.
    bool StartPage() override {
        m_page = QPicture();
        return m_painter.begin(&m_page);
    }
    QPainter *Painter() override { return m_painter.isActive() ? &m_painter : nullptr; }
    bool EndPage() override {
        if (!m_painter.isActive())
            return false;
        // The recording is complete only once the painter has ended, so this comes before the
        // picture is copied to the list.
        m_painter.end();
        m_pages << m_page;
        return true;
    }
    bool EndDoc() override { return true; }
    // Drops the page being recorded; pages that EndPage already stored stay in the list.
    void AbortDoc() override {
        if (m_painter.isActive())
            m_painter.end();
    }

private:
    DeviceCaps m_caps;
    QList<QPicture> &m_pages;
    QPicture m_page;
    QPainter m_painter;
};

constexpr int kGap = 16; // around and between pages, in screen pixels

} // namespace

// The pages as the window shows them.
class PreviewPagesWidget : public QWidget {
public:
    explicit PreviewPagesWidget(PrintPreviewWnd &wnd) : m_wnd(wnd) {}

    // Gives screen pixels per printer dot. On paper of 4960 by 7016 dots in a viewport of 900 by
    // 650, the height allows 618 / 7016 = 0.088 and the width 868 / 4960 = 0.175, so the smaller
    // 0.088 shows the whole page. Zoom level 1 doubles it and level 2 makes it four times as
    // large.
    double Scale() const {
        const DeviceCaps &c = m_wnd.m_caps;
        // Without a paper size the divisions below have no meaning, so a fixed scale is used.
        if (c.physicalWidth <= 0 || c.physicalHeight <= 0)
            return 0.1;
        const QSize avail = m_wnd.m_area->viewport()->size();
        const int pages = m_wnd.m_twoPages ? 2 : 1;
        const double fitH = double(avail.height() - 2 * kGap) / c.physicalHeight;
        // Counts a gap on each side and one between pages: two pages take 3 * 16 = 48 pixels off
        // the width.
        const double fitW = double(avail.width() - (pages + 1) * kGap) / (pages * c.physicalWidth);
        // A viewport smaller than its gaps gives a negative fit, for example 20 - 32 = -12 in
        // height; the lower limit keeps the scale positive.
        const double fit = qMax(0.01, qMin(fitH, fitW));
        return fit * (1 << m_wnd.m_zoom);
    }
    QSize PageSize() const {
        const double s = Scale();
        return QSize(int(m_wnd.m_caps.physicalWidth * s), int(m_wnd.m_caps.physicalHeight * s));
    }
    // The scroll area does not resize its widget, so the size is set here. It is at least the
    // viewport, which lets the grey background fill it, and grows beyond it when zoomed, which
    // brings up the scroll bars.
    void Relayout() {
        const QSize page = PageSize();
        const int pages = m_wnd.m_twoPages ? 2 : 1;
        const QSize avail = m_wnd.m_area->viewport()->size();
        resize(qMax(avail.width(), pages * page.width() + (pages + 1) * kGap),
               qMax(avail.height(), page.height() + 2 * kGap));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const double s = Scale();
        const QSize page = PageSize();
        const int pages = m_wnd.m_twoPages ? 2 : 1;
        const int total = pages * page.width() + (pages - 1) * kGap;
        // Centres the sheets but never closer to the left edge than one gap. A single page 436
        // pixels wide in a width of 900 starts at 232.
        int x = qMax(kGap, (width() - total) / 2);
        for (int i = 0; i < pages; ++i) {
            const int number = m_wnd.m_current + i;
            // In two-page view the last page may stand alone, and with no pages recorded only the
            // background is drawn.
            if (number > m_wnd.PageCount())
                break;
            const QRect paper(x, kGap, page.width(), page.height());
            p.fillRect(paper.translated(3, 3), Qt::black);
            p.drawImage(paper.topLeft(), m_wnd.PageImage(number, s));
            p.setPen(Qt::black);
            // A one-pixel outline reaches one pixel past the rectangle's width and height, so it
            // is shrunk to stay on the paper.
            p.drawRect(paper.adjusted(0, 0, -1, -1));
            x += page.width() + kGap;
        }
    }

private:
    PrintPreviewWnd &m_wnd;
};

PrintPreviewWnd::PrintPreviewWnd(Printable &printable, PrinterSelection &selection, QWidget *parent)
    : QDialog(parent), m_printable(printable), m_selection(selection) {
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto *buttons = new QHBoxLayout;
    auto add = [&](const QString &text) {
        auto *b = new QPushButton(text, this);
        // Push buttons in a QDialog are auto-default, so without this the Enter key could press
        // one of them, such as the print button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_print = add(QStringLiteral("打印(&P)..."));
    m_next = add(QStringLiteral("下一页(&N)"));
    m_prev = add(QStringLiteral("上一页(&V)"));
    m_two = add(QStringLiteral("两页(&T)"));
    m_zoomIn = add(QStringLiteral("放大(&I)"));
    m_zoomOut = add(QStringLiteral("缩小(&O)"));
    m_close = add(QStringLiteral("关闭(&C)"));
    m_pageLabel = new QLabel(this);
    buttons->addWidget(m_pageLabel);
    buttons->addStretch();

    m_area = new QScrollArea(this);
    m_area->setAlignment(Qt::AlignCenter);
    m_view = new PreviewPagesWidget(*this);
    m_area->setWidget(m_view);
    // The viewport is watched rather than the dialog, because Scale fits the pages to the
    // viewport's size. The filter uses m_area and m_view, so both are set before it is installed.
    m_area->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_area, 1);
    resize(900, 700);

    connect(m_print, &QPushButton::clicked, this, [this] { EndPreview(EndPrint); });
    connect(m_next, &QPushButton::clicked, this, &PrintPreviewWnd::NextPage);
    connect(m_prev, &QPushButton::clicked, this, &PrintPreviewWnd::PrevPage);
    connect(m_two, &QPushButton::clicked, this, [this] { SetTwoPages(!m_twoPages); });
    connect(m_zoomIn, &QPushButton::clicked, this, &PrintPreviewWnd::ZoomIn);
    connect(m_zoomOut, &QPushButton::clicked, this, &PrintPreviewWnd::ZoomOut);
    connect(m_close, &QPushButton::clicked, this, [this] { EndPreview(EndClosed); });
}

PrintPreviewWnd::~PrintPreviewWnd() = default;

bool PrintPreviewWnd::Prepare(PrintInfo info) {
    info.selection = &m_selection;
    info.preview = true;
    info.direct = false;
    if (!m_printable.OnPreparePrinting(info) || !m_selection.HasPrinter())
        return false;
    // Read after OnPreparePrinting, which may have had the user choose another printer or paper.
    m_caps = m_selection.Caps();
    m_pages.clear();
    // The whole document, whatever range the dialog held.
    info.fromPage = info.minPage;
    info.toPage = info.maxPage;
    // Stored before the pages run, so Info() shows the prepared range and not what the run
    // changes, such as currentPage.
    m_info = info;
    PictureOutput output(m_caps, m_pages);
    PrintPages(m_printable, info, output);
    m_current = 1;
    UpdateControls();
    return true;
}

QImage PrintPreviewWnd::PageImage(int page, double scale) const {
    // At least one pixel each way, since a painter cannot draw on an empty image.
    QImage image(qMax(1, int(m_caps.physicalWidth * scale)), qMax(1, int(m_caps.physicalHeight * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // A page out of range comes back as blank paper.
    if (page < 1 || page > m_pages.size())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    // Recorded pages have their origin at the printable area's corner, so they are moved in by the
    // unprintable margin. The scale is set first, so the offset counts in printer dots: 100 dots
    // at scale 0.1 move the page 10 pixels.
    p.translate(m_caps.physicalOffsetX, m_caps.physicalOffsetY);
    // Cuts off whatever lies outside the printable area.
    p.setClipRect(QRect(0, 0, m_caps.horzRes, m_caps.vertRes));
    p.drawPicture(0, 0, m_pages.at(page - 1));
    return image;
}

bool PrintPreviewWnd::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_area->viewport() && event->type() == QEvent::Resize)
        m_view->Relayout();
    // The resize is only observed here and still goes on to the viewport.
    return QDialog::eventFilter(watched, event);
}

void PrintPreviewWnd::NextPage() {
    const int step = m_twoPages ? 2 : 1;
    // Moves only when the new first page exists. Two at a time through 5 pages gives 1, 3, 5; with
    // 4 pages it stops at 3.
    if (m_current + step <= PageCount())
        m_current += step;
    UpdateControls();
}

void PrintPreviewWnd::PrevPage() {
    const int step = m_twoPages ? 2 : 1;
    // From page 2 in two-page view, 2 - 2 = 0 is raised to page 1.
    m_current = qMax(1, m_current - step);
    UpdateControls();
}

void PrintPreviewWnd::SetTwoPages(bool two) {
    // Two-page view and enlargement exclude each other: turning it on resets the zoom, and ZoomIn
    // turns it off. A one-page document stays in single view.
    m_twoPages = two && PageCount() > 1;
    if (m_twoPages)
        m_zoom = 0;
    UpdateControls();
}

void PrintPreviewWnd::ZoomIn() {
    // The level stays within 0 to 2, the range that Scale turns into a factor of 1, 2 or 4.
    m_zoom = qMin(2, m_zoom + 1);
    if (m_zoom > 0)
        m_twoPages = false;
    UpdateControls();
}

void PrintPreviewWnd::ZoomOut() {
    m_zoom = qMax(0, m_zoom - 1);
    UpdateControls();
}

// Each change of page, view or zoom ends here, so the buttons follow the same limits as the
// methods they call.
void PrintPreviewWnd::UpdateControls() {
    const int step = m_twoPages ? 2 : 1;
    m_next->setEnabled(m_current + step <= PageCount());
    m_prev->setEnabled(m_current > 1);
    m_two->setText(m_twoPages ? QStringLiteral("一页(&O)") : QStringLiteral("两页(&T)"));
    m_two->setEnabled(PageCount() > 1);
    m_zoomIn->setEnabled(m_zoom < 2);
    m_zoomOut->setEnabled(m_zoom > 0);
    // When the last page stands alone in two-page view, the label uses the single-page form.
    if (m_twoPages && m_current + 1 <= PageCount())
        m_pageLabel->setText(QStringLiteral("第 %1-%2 页，共 %3 页")
                                 .arg(QString::number(m_current), QString::number(m_current + 1),
                                      QString::number(PageCount())));
    else
        m_pageLabel->setText(QStringLiteral("第 %1 页，共 %2 页")
                                 .arg(QString::number(m_current), QString::number(PageCount())));
    // Zoom and two-page view change the size the pages need, and Relayout also repaints them when
    // only the page changed.
    m_view->Relayout();
}

void PrintPreviewWnd::EndPreview(EndReason reason) {
    if (m_ended)
        return;
    // Set before closing, so a second request, or a reject() that arrives while the window closes,
    // neither closes it again nor repeats the hook.
    m_ended = true;
    if (reason == EndPrint)
        done(IDOK);
    else
        QDialog::reject();
    // Called last, when the window has already closed, so the owner can start its own print dialog
    // from the hook.
    if (m_endHook)
        m_endHook(reason);
}

} // namespace platform
