// The font dialog with partial attributes and its preview.
#include "ui/widgets/FontSetDlg.h"

#include "app/ProductInfo.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ColorPickDlg.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace fontcode {
QString Code(char letter) {
    return QString(QChar(kEsc)) + QChar(letter);
}
// The search is for the pair ESC plus letter, so a bare letter in codes does not count: Has("G",
// 'G') is false, and only ESC followed by G makes it true.
bool Has(const QString &codes, char letter) {
    return codes.contains(Code(letter));
}
} // namespace fontcode

using fontcode::Code;
using fontcode::Has;

namespace {
// The two codes of each attribute: on, off.
const char kOn[CFontSetDlg::AttributeCount] = {'G', 'A', 'C', 'E'};
// Both tables are indexed by Attribute and must keep its order: Bold is G/H, Italic A/B, Underline
// C/D, StrikeOut E/F.
const char kOff[CFontSetDlg::AttributeCount] = {'H', 'B', 'D', 'F'};
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Bold means a weight of exactly 700 here; the default branch stands for StrikeOut.
bool FontHas(const LogFont &f, int attribute) {
    switch (attribute) {
    case CFontSetDlg::Bold:
        return f.lfWeight == 700;
    case CFontSetDlg::Italic:
        return f.lfItalic;
    case CFontSetDlg::Underline:
        return f.lfUnderline;
    default:
        return f.lfStrikeOut;
    }
}

// Bold overwrites the weight with 700 or 400, so a weight in between, such as 600, does not
// survive the call.
void SetAttribute(LogFont &f, int attribute, bool on) {
    switch (attribute) {
    case CFontSetDlg::Bold:
        f.lfWeight = on ? 700 : 400;
        break;
    case CFontSetDlg::Italic:
        f.lfItalic = on;
        break;
    case CFontSetDlg::Underline:
        f.lfUnderline = on;
        break;
    default:
        f.lfStrikeOut = on;
        break;
    }
}

// A plain widget that paints through a callback (swatch and preview frames).
class PaintBox : public QWidget {
public:
    // The callback runs again at every paint and reads the dialog's members at that moment, so a
    // call to update() is enough to show a changed state.
    PaintBox(QWidget *parent, std::function<void(QPainter &, const QRect &)> paint)
        : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        m_paint(p, rect());
    }

private:
    std::function<void(QPainter &, const QRect &)> m_paint;
};
} // namespace

CFontSetDlg::CFontSetDlg(const LogFont &font, const QColor &colour, const QString &keepCodes, QWidget *parent)
    : CTqDlg(IDD, parent), m_lf(font), m_strKeepCodes(keepCodes), m_crColor(colour), m_crOrgColor(colour) {
    m_bColorSet = !Has(keepCodes, 'Q');
    // Exactly one of the three flags is set per attribute, and the rest of the class relies on
    // that. The keep codes are asked first, and either code of a pair will do: with ESC B in
    // keepCodes italic starts as 保持原状 even when font.lfItalic is true.
    for (int a = 0; a < AttributeCount; ++a) {
        if (Has(keepCodes, kOn[a]) || Has(keepCodes, kOff[a]))
            m_nKeep[a] = 1;
        else if (FontHas(font, a))
            m_nNeed[a] = 1;
        else
            m_nNotNeed[a] = 1;
    }

    setWindowTitle(QString::fromUtf8("字体"));
    m_pFace = new QComboBox(this);
    m_pFace->setObjectName("1000");
    m_pSize = new QComboBox(this);
    m_pSize->setObjectName("1001");
    m_pTab = new QTabBar(this);
    m_pTab->setObjectName("1010");
    m_pNeed = new QRadioButton(QString::fromUtf8("需要"), this);
    m_pNotNeed = new QRadioButton(QString::fromUtf8("不需要"), this);
    m_pKeepRadio = new QRadioButton(QString::fromUtf8("保持原状"), this);
    m_pSwatch = new PaintBox(this, [this](QPainter &p, const QRect &r) {
        // Not set: white with the words 保持原状.
        const QRect area = r.adjusted(2, 2, -2, -2);
        p.fillRect(area, m_bColorSet ? m_crColor : QColor(Qt::white));
        if (!m_bColorSet)
            p.drawText(area, Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8("保持原状"));
    });
    m_pSwatch->setObjectName("1033");
    m_pSwatch->setMinimumSize(60, 22);
    m_pColour = new QPushButton(QStringLiteral("..."), this);
    m_pColour->setObjectName("1032");
    m_pPreview = new PaintBox(this, [this](QPainter &p, const QRect &r) {
        QColor colour;
        const LogFont f = BuildPreviewFont(&colour);
        QRect area = r.adjusted(2, 2, -2, -2);
        p.fillRect(area, palette().color(QPalette::Base));
        area.adjust(2, 2, -2, -2);
        QFont qf(f.lfFaceName);
        // QFont takes only pixel sizes above zero; with a height of 0 or less the preview keeps
        // QFont's default size.
        if (f.lfHeight > 0)
            qf.setPixelSize(f.lfHeight);
        qf.setBold(f.lfWeight >= 700);
        qf.setItalic(f.lfItalic);
        qf.setUnderline(f.lfUnderline);
        qf.setStrikeOut(f.lfStrikeOut);
        p.setFont(qf);
        p.setPen(colour);
        p.setClipRect(area);
        p.drawText(area, Qt::AlignLeft | Qt::AlignBottom, ProductTitle() + QStringLiteral("Good 598"));
    });
    m_pPreview->setObjectName("1016");
    m_pPreview->setMinimumSize(200, 70);
    m_pOk = new QPushButton(QString::fromUtf8("确定"), this);
    m_pCancel = new QPushButton(QString::fromUtf8("取消"), this);
    SetOkButton(m_pOk);
    connect(m_pCancel, &QPushButton::clicked, this, &CFontSetDlg::reject);

    auto *grid = new QGridLayout(this);
    auto *faceLabel = new QLabel(QString::fromUtf8("字体(&F)"), this);
    auto *sizeLabel = new QLabel(QString::fromUtf8("字号(&S)"), this);
    faceLabel->setBuddy(m_pFace);
    sizeLabel->setBuddy(m_pSize);
    grid->addWidget(faceLabel, 0, 0);
    grid->addWidget(m_pFace, 1, 0);
    grid->addWidget(sizeLabel, 0, 1);
    grid->addWidget(m_pSize, 1, 1);
    auto *effects = new QGroupBox(QString::fromUtf8("特殊效果"), this);
    auto *effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(m_pTab);
    effectsLayout->addWidget(m_pNeed);
    effectsLayout->addWidget(m_pNotNeed);
    effectsLayout->addWidget(m_pKeepRadio);
    grid->addWidget(effects, 2, 0);
    auto *colourBox = new QGroupBox(QString::fromUtf8("颜色(&C)"), this);
    auto *colourLayout = new QHBoxLayout(colourBox);
    colourLayout->addWidget(m_pSwatch, 1);
    colourLayout->addWidget(m_pColour);
    grid->addWidget(colourBox, 2, 1);
    auto *previewBox = new QGroupBox(QString::fromUtf8("预  览"), this);
    auto *previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(m_pPreview);
    grid->addWidget(previewBox, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // QComboBox emits activated when the user picks an entry, even the one already current, but
    // not on setCurrentIndex. The preselection further down therefore leaves m_bFaceChosen and
    // m_bSizeChosen false, and CommitData can tell a choice from a mere starting value.
    connect(m_pFace, &QComboBox::activated, this, [this] {
        m_bFaceChosen = true;
        Redraw();
    });
    connect(m_pSize, &QComboBox::activated, this, [this] {
        m_bSizeChosen = true;
        Redraw();
    });
    connect(m_pFace, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
    connect(m_pSize, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
    // The signal is clicked, which setChecked does not emit, so ShowTabFlags can set the buttons
    // without coming back into OnRadio.
    connect(m_pNeed, &QRadioButton::clicked, this, [this] { OnRadio(0); });
    connect(m_pNotNeed, &QRadioButton::clicked, this, [this] { OnRadio(1); });
    connect(m_pKeepRadio, &QRadioButton::clicked, this, [this] { OnRadio(2); });
    connect(m_pTab, &QTabBar::currentChanged, this, [this](int tab) {
        m_nTab = tab;
        ShowTabFlags();
    });
    connect(m_pColour, &QPushButton::clicked, this, &CFontSetDlg::OnColourButton);

    // Filled here rather than on showing, so that the result can be read without a window.
    QStringList faces = QFontDatabase::families();
    faces.removeDuplicates();
    faces.sort();
    m_pFace->addItems(faces);
    for (int size : kSizes)
        m_pSize->addItem(QString::number(size));
    // A combo box selects its first entry when filled. Without this reset a mixed face or size
    // would look chosen, and the preview would use that entry in place of the font's own value.
    m_pFace->setCurrentIndex(-1);
    m_pSize->setCurrentIndex(-1);
    if (!Has(keepCodes, 'O'))
        m_pFace->setCurrentIndex(
            m_pFace->findText(font.lfFaceName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // A height missing from kSizes gives index -1 and leaves the list unselected: for 13 nothing
    // is highlighted, and the preview still draws at 13, taken from m_lf.
    if (!Has(keepCodes, 'P'))
        m_pSize->setCurrentIndex(m_pSize->findText(QString::number(font.lfHeight), Qt::MatchExactly));
    // The tab's index is used directly as the Attribute, so the names must follow the order of the
    // enum.
    for (const char *name : {"加粗", "斜体", "下划线", "删除线"})
        m_pTab->addTab(QString::fromUtf8(name));
    m_pTab->setCurrentIndex(0);
    ShowTabFlags();
}

void CFontSetDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    Redraw();
}

// The match is exact and case-sensitive; a face that is not in the list changes nothing.
void CFontSetDlg::ChooseFace(const QString &face) {
    const int at = m_pFace->findText(face, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0)
        return;
    m_pFace->setCurrentIndex(at);
    // Emitted by hand because setCurrentIndex does not do it; without it the face would be shown
    // but left out of the result.
    emit m_pFace->activated(at);
}

void CFontSetDlg::ChooseSize(int size) {
    const int at = m_pSize->findText(QString::number(size), Qt::MatchExactly);
    if (at < 0)
        return;
    m_pSize->setCurrentIndex(at);
    emit m_pSize->activated(at);
}

void CFontSetDlg::SetTab(int tab) {
    m_pTab->setCurrentIndex(tab);
}

void CFontSetDlg::ShowTabFlags() {
    // QTabBar reports -1 when it has no current tab; the bound keeps the array index between 0 and
    // 3.
    const int a = qBound(0, m_nTab, int(AttributeCount) - 1);
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so the old button
    // goes off only when another is set. Going from 需要 to 保持原状, the first call has no effect and
    // the third one switches both.
    m_pNeed->setChecked(m_nNeed[a]);
    m_pNotNeed->setChecked(m_nNotNeed[a]);
    m_pKeepRadio->setChecked(m_nKeep[a]);
}

// which is 0 for 需要, 1 for 不需要 and 2 for 保持原状; the three comparisons keep exactly one flag set for
// the current tab's attribute.
void CFontSetDlg::OnRadio(int which) {
    const int a = qBound(0, m_nTab, int(AttributeCount) - 1);
    m_nNeed[a] = which == 0;
    m_nNotNeed[a] = which == 1;
    m_nKeep[a] = which == 2;
    ShowTabFlags();
    Redraw();
}

void CFontSetDlg::Redraw() {
    m_pSwatch->update();
    m_pPreview->update();
}

void CFontSetDlg::OnColourButton() {
    const QPoint below = m_pSwatch->mapToGlobal(QPoint(0, m_pSwatch->height()));
    // An invalid QColor tells the picker that there is no current colour.
    CColorPickDlg picker(m_bColorSet ? m_crColor : QColor(), below.x(), below.y(), m_pSwatch->height(), this);
    if (platform::RunModalDialog(picker) == platform::IDOK) {
        // OK without a picked colour puts the swatch back to 保持原状. m_crColor and m_bColorChanged
        // keep what an earlier pick left in them, which is why GetResult tests m_bColorSet as
        // well.
        m_bColorSet = picker.m_bPicked;
        if (picker.m_bPicked) {
            m_bColorChanged = true;
            m_crColor = picker.m_crChosen;
        }
    }
    Redraw();
}

// Starts from the caller's font and replaces only what has a definite value here: an unselected
// list or a kept attribute shows the value of m_lf, an unset colour the original one. A null
// colour pointer is allowed.
LogFont CFontSetDlg::BuildPreviewFont(QColor *colour) const {
    LogFont f = m_lf;
    if (m_pFace->currentIndex() >= 0)
        f.lfFaceName = m_pFace->currentText();
    if (m_pSize->currentIndex() >= 0)
        f.lfHeight = m_pSize->currentText().toInt();
    if (colour)
        *colour = m_bColorSet ? m_crColor : m_crOrgColor;
    for (int a = 0; a < AttributeCount; ++a)
        if (!m_nKeep[a])
            SetAttribute(f, a, m_nNeed[a]);
    return f;
}

// An empty string stands for "not chosen by the operator", so a face or size that was only
// preselected is not passed on. GetResult reads these strings, so it has no face or size to report
// until this has run.
bool CFontSetDlg::CommitData() {
    m_strFace = m_bFaceChosen ? m_pFace->currentText() : QString();
    m_strSize = m_bSizeChosen ? m_pSize->currentText() : QString();
    return true;
}

// font and colour are changed only where a code is added; codes is built anew. Example: italic
// came in mixed, the others off; the operator picks size 14 and sets bold. lfHeight becomes 14
// (P), the weight 700 (G), italic is skipped, underline and strikeout are written as off (D, F),
// and codes holds P, G, D, F, each after an ESC.
void CFontSetDlg::GetResult(LogFont &font, QColor &colour, QString &codes) const {
    codes.clear();
    if (!m_strFace.isEmpty()) {
        font.lfFaceName = m_strFace;
        codes += Code('O');
    }
    if (!m_strSize.isEmpty()) {
        font.lfHeight = m_strSize.toInt();
        codes += Code('P');
    }
    if (m_bColorChanged && m_bColorSet) {
        colour = m_crColor;
        codes += Code('Q');
    }
    // Unlike face, size and colour, an attribute needs no action by the operator to be reported:
    // whatever is not 保持原状 gets its on or off code.
    for (int a = 0; a < AttributeCount; ++a) {
        if (m_nKeep[a])
            continue;
        if (m_nNeed[a]) {
            SetAttribute(font, a, true);
            codes += Code(kOn[a]);
        } else if (m_nNotNeed[a]) {
            SetAttribute(font, a, false);
            codes += Code(kOff[a]);
        }
    }
}
