/*
 * Edits the line style and colour of five targets and one background colour, held in plain members
 * indexed by target number. The constructor unpacks the incoming settings into those members and
 * builds the widgets. Button clicks then change an entry, and the swatches and the preview repaint
 * from the same members, so there is no second copy to keep in step. GetResult packs the members
 * back into a settings record; the caller's own record stays untouched. OnInitDialog has to run
 * before the buttons show the loaded state.
 */
#include "reports/widgets/TableLineDlg.h"

#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ColorPickDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// Red sits in the lowest byte and blue in the third, so 0x0000FF is pure red. The top byte is
// ignored, which makes -1 come out as white.
QColor ToColor(qint32 c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

qint32 FromColor(const QColor &c) {
    return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Holds no picture of its own: the function reads the dialog's members at each paint, so update()
// after a change is enough to show it.
class Painted : public QWidget {
public:
    Painted(std::function<void(QPainter &, const QRect &)> draw, QSize size, QWidget *parent)
        : QWidget(parent), m_draw(std::move(draw)) {
        setMinimumSize(size);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        m_draw(p, rect());
    }

private:
    std::function<void(QPainter &, const QRect &)> m_draw;
};

// A swatch: the colour, or white with "保持原状" when the colour is to be kept.
void DrawSwatch(QPainter &p, const QRect &r, qint32 colour, bool flag) {
    if (!flag) {
        p.fillRect(r, Qt::white);
        p.setPen(Qt::black);
        p.drawText(r.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("保持原状"));
        return;
    }
    p.fillRect(r, ToColor(colour));
}

// One line of the preview: none, thin, thick, dotted; the keep state thin.
void DrawLine(QPainter &p, QPoint a, QPoint b, int style, const QColor &colour) {
    if (style == 0)
        return;
    const int width = style == 2 ? 3 : 1;
    QPen pen(colour, width, style == 3 ? Qt::DotLine : Qt::SolidLine);
    p.setPen(pen);
    // Integer division gives 1 for the 3-pixel line and 0 for the 1-pixel ones, so the thick line
    // moves one pixel up and left and the others stay put.
    const QPoint shift(width / 2, width / 2);
    p.drawLine(a - shift, b - shift);
}

} // namespace

CTableLineDlg::CTableLineDlg(const CBbLineSettings &lines, QWidget *parent) : CTqDlg(IDD, parent) {
    setWindowTitle(QStringLiteral("表线设置"));
    // The change set lists left, top, right, bottom; the dialog top, bottom, left, right.
    const int outer[4] = {1, 3, 0, 2};
    for (int t = 0; t < 4; ++t) {
        // For t = 1 (Bottom) this gives 3, the last entry of the change set. GetResult repeats the
        // table, and the two must agree or edges would come back swapped.
        const int i = outer[t];
        // A style that is not set becomes Keep, so one number carries both style and flag and
        // doubles as the index of the radio button. Colours keep a separate flag.
        m_nStyle[t] = lines.styleFlag[i] ? lines.style[i] : Keep;
        m_color[t] = lines.color[i];
        m_colorFlag[t] = lines.colorFlag[i];
    }
    m_nStyle[Grid] = lines.innerStyleFlag ? lines.innerStyle : Keep;
    m_color[Grid] = lines.innerColor;
    m_colorFlag[Grid] = lines.innerColorFlag;
    m_back = lines.back;
    m_backFlag = lines.backFlag;

    auto *layout = new QGridLayout(this);
    auto *targets = new QGroupBox(this);
    auto *tl = new QVBoxLayout(targets);
    static const char *const kTargets[5] = {"外框上边", "外框下边", "外框左边", "外框右边", "网格线"};
    auto *targetGroup = new QButtonGroup(this);
    for (int t = 0; t < 5; ++t) {
        m_targets[t] = new QPushButton(QString::fromUtf8(kTargets[t]), targets);
        m_targets[t]->setCheckable(true);
        targetGroup->addButton(m_targets[t]);
        tl->addWidget(m_targets[t]);
        // setChecked does not emit clicked, so ShowTarget can tick buttons without calling back
        // into SelectTarget.
        connect(m_targets[t], &QPushButton::clicked, this, [this, t] { SelectTarget(t); });
    }
    auto *styles = new QGroupBox(this);
    auto *sl = new QVBoxLayout(styles);
    static const char *const kStyles[5] = {"无  线", "细实线", "粗实线", "虚  线", "保持原状"};
    auto *styleGroup = new QButtonGroup(this);
    for (int s = 0; s < 5; ++s) {
        m_styles[s] = new QRadioButton(QString::fromUtf8(kStyles[s]), styles);
        styleGroup->addButton(m_styles[s]);
        sl->addWidget(m_styles[s]);
        connect(m_styles[s], &QRadioButton::clicked, this, [this, s] { SelectStyle(s); });
    }
    m_lineSwatch = new Painted(
        [this](QPainter &p, const QRect &r) { DrawSwatch(p, r, m_color[m_nTarget], m_colorFlag[m_nTarget]); },
        QSize(60, 20), this);
    m_backSwatch = new Painted([this](QPainter &p, const QRect &r) { DrawSwatch(p, r, m_back, m_backFlag); },
                               QSize(60, 20), this);
    m_lineColour = new QPushButton(QStringLiteral("▼"), this);
    m_backColour = new QPushButton(QStringLiteral("▼"), this);
    connect(m_lineColour, &QPushButton::clicked, this, [this] { OnLineColour(); });
    connect(m_backColour, &QPushButton::clicked, this, [this] { OnBackColour(); });
    auto *colours = new QGridLayout;
    // Each letter moves to the button that opens the colours.
    auto *lineLabel = new QLabel(QStringLiteral("线色(&C)"), this);
    auto *backLabel = new QLabel(QStringLiteral("背景色(&B)"), this);
    lineLabel->setBuddy(m_lineColour);
    backLabel->setBuddy(m_backColour);
    colours->addWidget(lineLabel, 0, 0);
    colours->addWidget(m_lineSwatch, 0, 1);
    colours->addWidget(m_lineColour, 0, 2);
    colours->addWidget(backLabel, 1, 0);
    colours->addWidget(m_backSwatch, 1, 1);
    colours->addWidget(m_backColour, 1, 2);
    auto *previewBox = new QGroupBox(QStringLiteral("预览"), this);
    auto *pl = new QVBoxLayout(previewBox);
    m_preview = new Painted(
        [this](QPainter &p, const QRect &r) {
            const QRect window = r.adjusted(2, 2, -2, -2);
            p.fillRect(window, Qt::white);
            const QRect back = window.adjusted(20, 10, -20, -10);
            p.fillRect(back, m_backFlag ? ToColor(m_back) : QColor(Qt::white));
            const QRect box = back.adjusted(4, 4, -4, -4);
            const auto colour = [this](int t) {
                return m_colorFlag[t] ? ToColor(m_color[t]) : QColor(Qt::black);
            };
            const auto style = [this](int t) { return m_nStyle[t] == Keep ? 1 : m_nStyle[t]; };
            const int mx = box.center().x(), my = box.center().y();
            // Inner lines go first so that the outer edges paint over their ends; where two outer
            // edges meet, the one drawn later takes the corner.
            DrawLine(p, {mx, box.top()}, {mx, box.bottom()}, style(Grid), colour(Grid));
            DrawLine(p, {box.left(), my}, {box.right(), my}, style(Grid), colour(Grid));
            DrawLine(p, box.topLeft(), box.bottomLeft(), style(Left), colour(Left));
            DrawLine(p, box.topLeft(), box.topRight(), style(Top), colour(Top));
            DrawLine(p, box.topRight(), box.bottomRight(), style(Right), colour(Right));
            DrawLine(p, box.bottomLeft(), box.bottomRight(), style(Bottom), colour(Bottom));
        },
        QSize(160, 100), previewBox);
    pl->addWidget(m_preview);
    layout->addWidget(targets, 0, 0);
    layout->addWidget(styles, 0, 1);
    layout->addLayout(colours, 1, 0, 1, 2);
    layout->addWidget(previewBox, 0, 2, 2, 1);
    auto *buttons = new QDialogButtonBox(this);
    SetOkButton(buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    layout->addWidget(buttons, 2, 0, 1, 3);
}

void CTableLineDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    SelectTarget(m_nTarget);
}

void CTableLineDlg::ShowTarget() {
    // Both button groups are exclusive, so setChecked(false) on the ticked button is ignored;
    // ticking the new one is what releases the old, whichever comes first in the loop.
    for (int t = 0; t < 5; ++t)
        m_targets[t]->setChecked(t == m_nTarget);
    const int style = m_nStyle[m_nTarget];
    for (int s = 0; s < 5; ++s)
        m_styles[s]->setChecked(s == style);
    m_lineSwatch->update();
    m_preview->update();
}

void CTableLineDlg::SelectTarget(int target) {
    // m_nTarget indexes the five-element arrays without further checks, so an out-of-range number
    // has to be dropped here.
    if (target < 0 || target > 4)
        return;
    m_nTarget = target;
    ShowTarget();
}

void CTableLineDlg::SelectStyle(int style) {
    if (style < 0 || style > 4)
        return;
    m_nStyle[m_nTarget] = style;
    ShowTarget();
}

// Writes to the dialog's members through the references, so one routine serves both the line
// colours and the background.
void CTableLineDlg::Pick(QWidget *swatch, qint32 &colour, bool &flag) {
    const QPoint at = swatch->mapToGlobal(QPoint(0, swatch->height()));
    // The old value is dropped before the picker opens, so even after a cancel an unset colour
    // holds -1, with its flag still off.
    if (!flag)
        colour = -1;
    CColorPickDlg picker(flag ? ToColor(colour) : QColor(), at.x(), at.y(), swatch->height(), this);
    if (platform::RunModalDialog(picker) != platform::IDOK)
        return;
    // OK without a picked colour turns the flag off, which puts the colour back to being kept; the
    // stored value remains but is no longer drawn.
    flag = picker.m_bPicked;
    if (flag)
        colour = FromColor(picker.m_crChosen);
    swatch->update();
    m_preview->update();
}

void CTableLineDlg::OnLineColour() {
    Pick(m_lineSwatch, m_color[m_nTarget], m_colorFlag[m_nTarget]);
}

void CTableLineDlg::OnBackColour() {
    Pick(m_backSwatch, m_back, m_backFlag);
}

// Reverses the constructor: a Keep style leaves as -1 with its flag off. A thick bottom edge,
// m_nStyle[1] = 2, becomes style[3] = 2 with styleFlag[3] set. Colours are copied even when their
// flag is off, so a reader has to check the flag first.
CBbLineSettings CTableLineDlg::GetResult() const {
    CBbLineSettings lines;
    const int outer[4] = {1, 3, 0, 2};
    for (int t = 0; t < 4; ++t) {
        const int i = outer[t];
        lines.styleFlag[i] = m_nStyle[t] != Keep;
        lines.style[i] = lines.styleFlag[i] ? m_nStyle[t] : -1;
        lines.color[i] = m_color[t];
        lines.colorFlag[i] = m_colorFlag[t];
    }
    lines.innerStyleFlag = m_nStyle[Grid] != Keep;
    lines.innerStyle = lines.innerStyleFlag ? m_nStyle[Grid] : -1;
    lines.innerColor = m_color[Grid];
    lines.innerColorFlag = m_colorFlag[Grid];
    lines.back = m_back;
    lines.backFlag = m_backFlag;
    return lines;
}
