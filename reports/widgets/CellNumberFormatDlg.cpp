/*
 * Lets the user step the least and most decimals of a number format, or choose the text type. The
 * step methods change m_nLeast and m_nMost, keeping 0 <= least <= most <= kMaxDecimals for a pair
 * that opened within these limits, and ShowValues then refreshes the read-only edits and the
 * preview. The preview stores no text: it asks PreviewLines again at every paint. While the keep
 * box is checked the steps are disabled, and CommitData leaves the pair as it is.
 */
#include "reports/widgets/CellNumberFormatDlg.h"

#include "app/AmountText.h"
#include "app/ProductInfo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// The digits "123" and the point take four characters, so the first n + 4 characters show n
// decimals. Seven decimals are one more than kMaxDecimals, which leaves a digit to cut even at the
// highest setting.
const QString kSample = QStringLiteral("123.1234567");

QString Decimals(int n) {
    return QStringLiteral("%1 位小数").arg(n);
}

// The preview static: the sample lines one fifth of its height apart.
class SamplePreview : public QWidget {
public:
    // The lines come from a callback instead of a stored list, so after a change of the values a
    // call of update() is enough.
    explicit SamplePreview(std::function<QStringList()> lines, QWidget *parent)
        : QWidget(parent), m_lines(std::move(lines)) {
        setMinimumSize(220, 110);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QRect frame = rect().adjusted(2, 2, -2, -2);
        p.fillRect(frame, Qt::white);
        const QRect inner = frame.adjusted(2, 1, -2, -1);
        // Five rows match the longest list PreviewLines returns: the whole number and four cuts.
        // At the minimum height of 110 the inner height is 104, which gives rows of 20 pixels and
        // leaves 4 unused at the bottom.
        const int step = inner.height() / 5;
        p.setPen(Qt::black);
        int y = inner.top();
        for (const QString &line : m_lines()) {
            p.drawText(QRect(inner.left(), y, inner.width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += step;
        }
    }

private:
    std::function<QStringList()> m_lines;
};

// An edit that never keeps the focus: it passes it on to the next control.
class PassingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override {
        QLineEdit::focusInEvent(event);
        focusNextChild();
    }
};

} // namespace

QString CCellNumberFormatDlg::FormatSample(int length, int least, int most) {
    const QString cut = kSample.left(length);
    return cut + QStringLiteral(" --> ") + FormatAmount(cut.toDouble(), 0, least, most);
}

// The samples show values just at and just beyond each limit, so the user sees where digits are
// kept or dropped.
QStringList CCellNumberFormatDlg::PreviewLines(int least, int most, bool textType) {
    if (textType)
        return {QStringLiteral("单位名称（文字照原样显示）")};
    const int a = least, b = most;
    QStringList lines{QStringLiteral("123 --> ") + FormatAmount(123, 0, a, b)};
    QList<int> cuts;
    // This pair needs a fixed line, since a cut of 0 + 4 characters would show "123." with a bare
    // point.
    if (a == 0 && b == 0)
        return lines << QStringLiteral("123.1 --> 123");
    // A cut of a + 4 has exactly the least decimals, and b + 5 has one more than the most. For 2
    // and 2 the samples are 123.12 and 123.123. For 1 and 2 there are three cuts, because a + 5
    // and b + 4 are the same length. For 1 and 3 there are four, from 123.1 to 123.1234. With
    // least 0, the line for 123 already covers the lower limit.
    if (a == b)
        cuts = {a + 4, a + 5};
    else if (a > 0 && b == a + 1)
        cuts = {a + 4, b + 4, b + 5};
    else if (a > 0)
        cuts = {a + 4, a + 5, b + 4, b + 5};
    else
        cuts = {b + 4, b + 5};
    for (int k : cuts)
        lines << FormatSample(k, a, b);
    return lines;
}

CCellNumberFormatDlg::CCellNumberFormatDlg(int least, int most, bool same, QWidget *parent)
    : CTqDlg(IDD, parent), m_nLeast(least), m_nMost(most), m_bSame(same) {
    // A negative least only marks the text type. The pair becomes 0 and 0, so the steps and the
    // preview have a valid start if the user changes to the number type.
    if (least < 0) {
        m_bText = true;
        m_nLeast = m_nMost = 0;
    }
    setWindowTitle(ProductTitle());
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("单 元 数 据 格 式"), this);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto *types = new QHBoxLayout;
    m_radioNumber = new QRadioButton(QStringLiteral("&N.数值型"), this);
    m_radioText = new QRadioButton(QStringLiteral("&C.文字型"), this);
    auto *group = new QButtonGroup(this);
    group->addButton(m_radioNumber);
    group->addButton(m_radioText);
    types->addWidget(m_radioNumber);
    types->addWidget(m_radioText);
    layout->addLayout(types);
    auto *grid = new QGridLayout;
    // The pointers are taken by reference so that one helper can fill the members of both rows.
    const auto row = [&](int r, const QString &label, QLineEdit *&edit, QToolButton *&up,
                         QToolButton *&down) {
        edit = new PassingEdit(this);
        edit->setReadOnly(true);
        up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        grid->addWidget(new QLabel(label, this), r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(up, r, 2);
        grid->addWidget(down, r, 3);
    };
    row(0, QStringLiteral("至少保留"), m_editLeast, m_upLeast, m_downLeast);
    row(1, QStringLiteral("最多保留"), m_editMost, m_upMost, m_downMost);
    layout->addLayout(grid);
    m_checkKeep = new QCheckBox(QStringLiteral("保持原状"), this);
    layout->addWidget(m_checkKeep);
    auto *previewBox = new QGroupBox(QStringLiteral("格式预览"), this);
    auto *previewLayout = new QVBoxLayout(previewBox);
    m_preview = new SamplePreview(
        [this] { return PreviewLines(m_nLeast, m_nMost, m_radioText->isChecked()); }, previewBox);
    previewLayout->addWidget(m_preview);
    layout->addWidget(previewBox);
    auto *buttons = new QDialogButtonBox(this);
    SetOkButton(buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    layout->addWidget(buttons);

    connect(m_upLeast, &QToolButton::clicked, this, [this] { StepLeast(1); });
    connect(m_downLeast, &QToolButton::clicked, this, [this] { StepLeast(-1); });
    connect(m_upMost, &QToolButton::clicked, this, [this] { StepMost(1); });
    connect(m_downMost, &QToolButton::clicked, this, [this] { StepMost(-1); });
    // m_bKeep is set first because EnableSteps reads it. Checking the box clears only the shown
    // texts; the numbers stay in the members, so unchecking brings them back.
    connect(m_checkKeep, &QCheckBox::toggled, this, [this](bool keep) {
        m_bKeep = keep;
        if (keep) {
            m_editLeast->clear();
            m_editMost->clear();
        } else {
            ShowValues();
        }
        EnableSteps();
        focusNextChild();
    });
    // A change of type toggles both buttons, so this runs twice; repeating it has no further
    // effect.
    for (QRadioButton *b : {m_radioNumber, m_radioText})
        connect(b, &QRadioButton::toggled, this, [this] {
            EnableSteps();
            m_preview->update();
        });
}

void CCellNumberFormatDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    (m_bText ? m_radioText : m_radioNumber)->setChecked(true);
    {
        // Without the blocker, the toggled handler would already move the focus while the dialog
        // opens. As the handler does not run, m_bKeep is set by hand below, before EnableSteps
        // needs it. For mixed cells the edits simply stay empty.
        const QSignalBlocker block(m_checkKeep);
        m_checkKeep->setChecked(!m_bSame);
    }
    m_bKeep = !m_bSame;
    if (m_bSame)
        ShowValues();
    EnableSteps();
}

void CCellNumberFormatDlg::ShowValues() {
    m_editLeast->setText(Decimals(m_nLeast));
    m_editMost->setText(Decimals(m_nMost));
    m_preview->update();
}

void CCellNumberFormatDlg::EnableSteps() {
    const bool enabled = m_radioNumber->isChecked() && !m_bKeep;
    for (QToolButton *b : {m_upLeast, m_downLeast, m_upMost, m_downMost})
        b->setEnabled(enabled);
}

// The least value cannot pass the most: at 2 and 2 a step up beeps, and the most has to be raised
// first. Neither step method moves the other value along.
void CCellNumberFormatDlg::StepLeast(int delta) {
    const bool ok = delta > 0 ? m_nLeast < kMaxDecimals && m_nLeast < m_nMost : m_nLeast > 0;
    if (!ok) {
        QApplication::beep();
        return;
    }
    m_nLeast += delta;
    ShowValues();
}

// The mirror of StepLeast: going down stops at m_nLeast, going up at kMaxDecimals.
void CCellNumberFormatDlg::StepMost(int delta) {
    const bool ok = delta > 0 ? m_nMost < kMaxDecimals : m_nMost > m_nLeast;
    if (!ok) {
        QApplication::beep();
        return;
    }
    m_nMost += delta;
    ShowValues();
}

bool CCellNumberFormatDlg::CommitData() {
    m_bText = m_radioText->isChecked();
    // With the keep box checked the pair is not turned into the text type's (-1, 0), even if
    // m_bText is true. A caller therefore has to look at m_bKeep before it uses the pair.
    if (!m_bKeep && m_bText) {
        m_nLeast = -1;
        m_nMost = 0;
    }
    return true;
}
