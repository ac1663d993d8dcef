// Number field with arrows; see the header.
#include "forms/widgets/BuddySpin.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

CBuddySpin::CBuddySpin(QWidget *parent) : QWidget(parent), m_edit(new QLineEdit(this)) {
    // The pattern also accepts an empty field and a lone minus sign, so Value() still has to test
    // the conversion.
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,6}")), m_edit));
    m_edit->setMaximumWidth(60);
    m_up = new QToolButton(this);
    m_down = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_up, m_down}) {
        b->setFixedSize(16, 11);
        // Without focus of their own, the arrows leave the cursor in the edit field while they are
        // clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    auto *arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(m_edit);
    row->addLayout(arrows);
    row->addStretch();
    setFocusProxy(m_edit);
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(m_edit, &QLineEdit::editingFinished, this, &CBuddySpin::Left);
}

void CBuddySpin::SetRange(int low, int high) {
    m_low = low;
    m_high = high;
}

// Neither clamps the value nor emits Left, so a handler of Left can call it without starting
// another round.
void CBuddySpin::SetPos(int value) {
    m_edit->setText(QString::number(value));
}

bool CBuddySpin::Value(int &value) const {
    bool ok = false;
    const int v = m_edit->text().trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

// An out-of-range number is still written to value; only text that is no number leaves it
// untouched.
bool CBuddySpin::InRange(int &value) const {
    return Value(value) && value >= m_low && value <= m_high;
}

void CBuddySpin::Step(int delta) {
    int v = m_low;
    if (!Value(v))
        v = m_low;
    // The inner max keeps the bounds in order for std::clamp when the high is below the low. With
    // the range 1 to 60, stepping up from a typed 75 gives 60.
    v = std::clamp(v + delta, m_low, std::max(m_low, m_high));
    SetPos(v);
    emit Left();
}
