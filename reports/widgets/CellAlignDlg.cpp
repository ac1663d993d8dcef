/*
 * Turns two alignment codes into radio buttons and back again. The value -1 stands for a direction
 * without a choice: OnInitDialog sets it for a mixed selection so that no button is checked, and
 * CommitData returns it if none was picked, which leaves the matching apply flag false. Since a
 * direction may be empty, the usual exclusive behaviour of radio buttons is off and a click
 * handler takes its place.
 */
#include "reports/widgets/CellAlignDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Maps the vertical button index to its code, in both directions of the exchange. The last button
// has index 3 but code 4, so an index must not be used as a code here. The horizontal buttons need
// no table, as index and code are equal.
constexpr int kVerticalCodes[4] = {0, 1, 2, 4};
} // namespace

CCellAlignDlg::CCellAlignDlg(int horizontal, int vertical, bool sameHorizontal, bool sameVertical,
                             bool several, QWidget *parent)
    : CTqDlg(IDD, parent), m_nHorizontal(horizontal), m_nVertical(vertical),
      m_bSameHorizontal(sameHorizontal), m_bSameVertical(sameVertical), m_bSeveral(several) {
    setWindowTitle(QStringLiteral("对齐格式"));
    auto *layout = new QGridLayout(this);
    // The order is part of the meaning: the position of a text is the horizontal code, and the
    // vertical texts below line up with kVerticalCodes.
    static const char *const kHorizontal[8] = {"居左(&A)",     "居右(&B)",     "居中(&C)",
                                               "分散(&D)",     "跨栏居左(&E)", "跨栏居右(&F)",
                                               "跨栏居中(&G)", "跨栏分散(&H)"};
    static const char *const kVertical[4] = {"居中(&I)", "靠下(&J)", "靠上(&K)", "跨行(&L)"};
    // Buttons behave as one group per direction, but a group may also have none set.
    const auto group = [this](QRadioButton *const *buttons, int count) {
        auto *g = new QButtonGroup(this);
        g->setExclusive(false);
        for (int i = 0; i < count; ++i) {
            g->addButton(buttons[i]);
            // The captured pointer refers to a member array, so it stays valid after the
            // constructor ends. Listening to clicked rather than toggled keeps setChecked from
            // calling the handler again. A click on the checked button would clear it, but the
            // loop sets it again, so a direction once chosen cannot be emptied.
            connect(buttons[i], &QRadioButton::clicked, this, [buttons, count, i] {
                for (int j = 0; j < count; ++j)
                    buttons[j]->setChecked(j == i);
            });
        }
    };
    auto *h = new QGroupBox(QStringLiteral("水平对齐"), this);
    auto *hl = new QVBoxLayout(h);
    for (int i = 0; i < 8; ++i) {
        m_horizontal[i] = new QRadioButton(QString::fromUtf8(kHorizontal[i]), h);
        m_horizontal[i]->setAutoExclusive(false);
        hl->addWidget(m_horizontal[i]);
    }
    auto *v = new QGroupBox(QStringLiteral("垂直对齐"), this);
    auto *vl = new QVBoxLayout(v);
    for (int i = 0; i < 4; ++i) {
        m_vertical[i] = new QRadioButton(QString::fromUtf8(kVertical[i]), v);
        m_vertical[i]->setAutoExclusive(false);
        vl->addWidget(m_vertical[i]);
    }
    // This has to follow both loops, because the helper reads the button pointers from the arrays.
    group(m_horizontal, 8);
    group(m_vertical, 4);
    layout->addWidget(h, 0, 0);
    layout->addWidget(v, 0, 1);
    auto *buttons = new QDialogButtonBox(this);
    SetOkButton(buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole));
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    layout->addWidget(buttons, 1, 0, 1, 2);
}

void CCellAlignDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // No button index and no vertical code equals -1, so the loops below leave the whole direction
    // unchecked.
    if (!m_bSameHorizontal)
        m_nHorizontal = -1;
    if (!m_bSameVertical)
        m_nVertical = -1;
    for (int i = 0; i < 8; ++i)
        m_horizontal[i]->setChecked(i == m_nHorizontal);
    for (int i = 0; i < 4; ++i)
        m_vertical[i]->setChecked(kVerticalCodes[i] == m_nVertical);
    if (m_bSeveral) {
        // Horizontal codes 4 to 7 and vertical code 4 span cells, which is not offered for several
        // areas.
        for (int i = 4; i < 8; ++i)
            m_horizontal[i]->setEnabled(false);
        m_vertical[3]->setEnabled(false);
    }
}

bool CCellAlignDlg::CommitData() {
    // Starting from -1 keeps an old code from surviving when nothing is checked. If the third
    // vertical button is set and no horizontal one, the results are vertical 2, applied, and
    // horizontal -1, not applied.
    m_nHorizontal = -1;
    m_nVertical = -1;
    for (int i = 0; i < 8; ++i)
        if (m_horizontal[i]->isChecked())
            m_nHorizontal = i;
    for (int i = 0; i < 4; ++i)
        if (m_vertical[i]->isChecked())
            m_nVertical = kVerticalCodes[i];
    // A direction the selection mixed is applied only when the operator chose a code for it.
    m_bApplyHorizontal = m_nHorizontal >= 0;
    m_bApplyVertical = m_nVertical >= 0;
    return true;
}
