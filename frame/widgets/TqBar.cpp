/*
 * Gives a dock widget a separate remembered size for each way of standing. Changes of place reach
 * OnPlaced, which records the side and queues ApplyRememberedSize; in the other direction,
 * resizeEvent stores the sizes the user drags. Two flags keep these directions apart: m_bApplying
 * stops storing while a remembered size is being set, and m_bTrackSizes holds it back until a size
 * was applied to the visible box.
 */
#include "frame/widgets/TqBar.h"

#include "platform/shell/CommandIds.h"
#include "platform/shell/ControlBars.h"

#include <QApplication>
#include <QMainWindow>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

CTqBar::CTqBar(QWidget *parent) : QDockWidget(parent) {
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setMinimumSize(kMinSize, kMinSize);
    connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        // Skipping "no area" keeps the last real side, which OnToggleDocking needs to dock the box
        // again.
        if (area != Qt::NoDockWidgetArea)
            m_lastArea = area;
        OnPlaced();
    });
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool) { OnPlaced(); });
}

bool CTqBar::Create(QMainWindow *pFrame, int nId, const QString &title, int cx, int cy) {
    if (pFrame && parent() != pFrame)
        setParent(pFrame);
    m_nId = nId;
    setWindowTitle(title);
    setObjectName(QStringLiteral("Bar%1").arg(nId));
    SetAllSizes(QSize(cx, cy));
    return true;
}

QMainWindow *CTqBar::Frame() const {
    return qobject_cast<QMainWindow *>(parentWidget());
}

int CTqBar::GetDockSide() const {
    if (isFloating())
        return platform::AFX_IDW_DOCKBAR_FLOAT;
    QMainWindow *frame = Frame();
    if (!frame)
        return platform::AFX_IDW_DOCKBAR_FLOAT;
    return platform::DockBarIdOf(frame->dockWidgetArea(const_cast<CTqBar *>(this)));
}

bool CTqBar::IsFloating() const {
    const int side = GetDockSide();
    // 59421 (right) lies in the docked range, while 59423 lies outside and counts as floating, as
    // does a box without a main frame.
    return side < platform::AFX_IDW_DOCKBAR_TOP || side > platform::AFX_IDW_DOCKBAR_BOTTOM;
}

bool CTqBar::IsHorizontal() const {
    const int side = GetDockSide();
    return side == platform::AFX_IDW_DOCKBAR_TOP || side == platform::AFX_IDW_DOCKBAR_BOTTOM;
}

bool CTqBar::IsVertical() const {
    const int side = GetDockSide();
    return side == platform::AFX_IDW_DOCKBAR_LEFT || side == platform::AFX_IDW_DOCKBAR_RIGHT;
}

void CTqBar::SetAllSizes(const QSize &size) {
    // Each side is raised to the minimum by itself: 20 x 300 becomes 32 x 300.
    const QSize s(qMax(size.width(), kMinSize), qMax(size.height(), kMinSize));
    m_szHorz = m_szVert = m_szFloat = s;
}

void CTqBar::ApplyRememberedSize() {
    QMainWindow *frame = Frame();
    m_bApplying = true;
    if (IsFloating()) {
        resize(m_szFloat);
    } else if (frame && IsVertical()) {
        // Only the width is the box's own here; the layout decides the height.
        frame->resizeDocks({this}, {m_szVert.width()}, Qt::Horizontal);
    } else if (frame && IsHorizontal()) {
        frame->resizeDocks({this}, {m_szHorz.height()}, Qt::Vertical);
    }
    m_bApplying = false;
    // A box still hidden does not start tracking; showEvent queues another try.
    if (isVisible())
        m_bTrackSizes = true;
}

void CTqBar::OnHide() {
    hide();
}

void CTqBar::OnToggleDocking() {
    QMainWindow *frame = Frame();
    if (!frame)
        return;
    if (isFloating()) {
        setFloating(false);
        frame->addDockWidget(m_lastArea, this);
    } else {
        setFloating(true);
    }
    // If Qt's signals already led there, the side is unchanged and dockSideChanged is not emitted
    // twice.
    OnPlaced();
}

void CTqBar::OnPlaced() {
    const int side = GetDockSide();
    const bool changed = side != m_nDockSide;
    m_nDockSide = side;
    // The layout settles after the move; the remembered size is given then.
    QTimer::singleShot(0, this, [this]() { ApplyRememberedSize(); });
    if (changed)
        emit dockSideChanged(side);
}

void CTqBar::showEvent(QShowEvent *event) {
    QDockWidget::showEvent(event);
    if (!m_bTrackSizes)
        QTimer::singleShot(0, this, [this]() { ApplyRememberedSize(); });
}

void CTqBar::resizeEvent(QResizeEvent *event) {
    QDockWidget::resizeEvent(event);
    if (m_bApplying || !m_bTrackSizes || !isVisible())
        return;
    const QSize size = event->size();
    // A docked box takes a new size from the operator's drag only; the layout squeezing it
    // into a small window leaves the remembered size as it was.
    if (!IsFloating() && QApplication::mouseButtons() == Qt::NoButton)
        return;
    // Docked, only one dimension is stored: a left box dragged to 300 x 700 turns m_szVert from
    // 250 x 200 into 300 x 200.
    if (IsFloating())
        m_szFloat = size;
    else if (IsVertical())
        m_szVert.setWidth(qMax(size.width(), int(kMinSize)));
    else if (IsHorizontal())
        m_szHorz.setHeight(qMax(size.height(), int(kMinSize)));
}
