// The colour popup.
#include "ui/widgets/ColorPickDlg.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {
struct Cell {
    int r, g, b;
    const char *label;
};
// The position is the cell number used throughout the class: LayoutCells puts entries 0 to 7 in
// the left column and 8 to 15 in the right. Reordering entries moves both colour and label.
const Cell kTable[CColorPickDlg::kCells] = {
    {0, 0, 0, "黑色"},   {255, 255, 255, "白色"}, {128, 128, 128, "深灰"}, {192, 192, 192, "灰色"},
    {128, 0, 0, "紫色"}, {255, 0, 0, "红色"},     {128, 128, 0, "深黄"},   {255, 255, 0, "黄色"},
    {0, 128, 0, "绿色"}, {0, 255, 0, "鲜绿"},     {0, 128, 128, "青色"},   {0, 255, 255, "蓝绿"},
    {0, 0, 128, "深蓝"}, {0, 0, 255, "蓝色"},     {128, 0, 128, "深红"},   {255, 0, 255, "粉红"},
};
} // namespace

// The index is not checked; it must be from 0 to kCells - 1, so a -1 from CellAt or m_nCur must
// not be passed.
QColor CColorPickDlg::CellColour(int cell) {
    return QColor(kTable[cell].r, kTable[cell].g, kTable[cell].b);
}
QString CColorPickDlg::CellLabel(int cell) {
    return QString::fromUtf8(kTable[cell].label);
}

CColorPickDlg::CColorPickDlg(const QColor &current, int x, int y, int anchorHeight, QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), m_crChosen(current), m_nX(x), m_nY(y),
      m_nAnchorHeight(anchorHeight) {
    setObjectName(QStringLiteral("CColorPickDlg"));
    // Without tracking, move events arrive only while a button is held and the highlight would not
    // follow the pointer.
    setMouseTracking(true);
    // Marks the cell of the current colour. rgb() leaves alpha out of the comparison; without a
    // match m_nCur stays -1.
    for (int i = 0; i < kCells; ++i)
        if (current.isValid() && CellColour(i).rgb() == current.rgb()) {
            m_nCur = i;
            break;
        }
    // 94 x 105 dialog units.
    resize(141, 171);
    m_pFrame = new QFrame(this);
    m_pFrame->setFrameShape(QFrame::Box);
    m_pFrame->setGeometry(4, 4, 133, 130);
    m_pFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pKeep = new QPushButton(QString::fromUtf8("保持原状"), this);
    m_pKeep->setGeometry(4, 138, 65, 26);
    m_pCancel = new QPushButton(QString::fromUtf8("取消选择"), this);
    m_pCancel->setGeometry(72, 138, 65, 26);
    connect(m_pKeep, &QPushButton::clicked, this, [this] {
        // Accepting alone does not mean a pick: the caller must look at m_bPicked. m_crChosen
        // still holds the colour passed in.
        m_bPicked = false;
        accept();
    });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needs the frame's geometry set above, and the labels below are placed from the cells it
    // computes.
    LayoutCells();
    for (int i = 0; i < kCells; ++i) {
        auto *label = new QLabel(CellLabel(i), this);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QRect cell = m_rcCells[i];
        label->setGeometry(cell.right() + 4, cell.top(), 36, cell.height());
    }
}

void CColorPickDlg::LayoutCells() {
    // The 133 x 130 frame at (4, 4) leaves an area of 129 x 122 at (6, 8), so rows are 15 high and
    // a unit is 32 wide. The first left cell then spans x 11 to 40 and y 11 to 23, the first right
    // cell x 74 to 102.
    const QRect area = m_pFrame->geometry().adjusted(2, 4, -2, -4);
    const int rowHeight = area.height() / 8;
    const int unit = area.width() / 4;
    for (int k = 0; k < 8; ++k) {
        const int top = area.top() + 2 + k * rowHeight;
        const QRect left(QPoint(area.left() + 4, top), QPoint(area.left() + unit + 3, top + rowHeight - 1));
        const QRect right(QPoint(area.left() + 2 * unit + 3, top),
                          QPoint(area.left() + 3 * unit + 1, top + rowHeight - 1));
        m_rcCells[k] = left.adjusted(1, 1, -1, -1);
        m_rcCells[k + 8] = right.adjusted(1, 1, -1, -1);
    }
}

void CColorPickDlg::showEvent(QShowEvent *event) {
    int y = m_nY;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 0;
    // With a screen 1080 high, y 1000 and an anchor of 20, the popup's 171 pixels do not fit, so
    // it opens at 1000 - 25 - 171 = 804.
    if (screen && y + height() > screenHeight)
        y = y - m_nAnchorHeight * 5 / 4 - height(); // open above the anchor
    move(m_nX, y);
    QDialog::showEvent(event);
}

int CColorPickDlg::CellAt(const QPoint &pos) const {
    for (int i = 0; i < kCells; ++i)
        if (m_rcCells[i].contains(pos))
            return i;
    return -1;
}

void CColorPickDlg::paintEvent(QPaintEvent *) {
    QPainter p(this);
    for (int i = 0; i < kCells; ++i) {
        const bool on = i == m_nCur;
        p.setPen(QPen(on ? Qt::black : palette().color(QPalette::Mid), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_rcCells[i].adjusted(-2, -2, 1, 1));
        p.fillRect(m_rcCells[i], CellColour(i));
    }
}

void CColorPickDlg::mouseMoveEvent(QMouseEvent *event) {
    const int cell = CellAt(event->position().toPoint());
    // Between cells the last highlight stays, and a repaint is requested only when the cell
    // changes.
    if (cell >= 0 && cell != m_nCur) {
        m_nCur = cell;
        update();
    }
    QDialog::mouseMoveEvent(event);
}

void CColorPickDlg::mousePressEvent(QMouseEvent *event) {
    // Other buttons and clicks outside the cells count as no cell and go to the base class.
    const int cell = event->button() == Qt::LeftButton ? CellAt(event->position().toPoint()) : -1;
    if (cell < 0) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The result is stored before accept() closes the popup, so it is ready for the caller.
    m_crChosen = CellColour(cell);
    m_bPicked = true;
    accept();
}
