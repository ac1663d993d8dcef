// Pattern-checked edit fields.
#include "ui/widgets/FilterEdit.h"

#include "app/AmountText.h"
#include "app/InputPattern.h"
#include "ui/widgets/WidgetServices.h"

#include <QKeyEvent>

CFilterEdit::CFilterEdit(QWidget *parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &CFilterEdit::OnUpdate);
}

void CFilterEdit::SetPattern(const QString &pattern, int limit1, int limit2) {
    m_strPattern = pattern == QLatin1String("MDBSTRING") ? QStringLiteral("STRING NOT |[]'") : pattern;
    m_nLimit1 = limit1;
    m_nLimit2 = limit2;
    m_strLastGood = Fits(text()) ? text() : QString();
}

bool CFilterEdit::Fits(const QString &candidate) const {
    if (m_strPattern.isEmpty())
        return true;
    return CheckInputPatternWhileTyping(candidate, QString(), 0, m_strPattern, m_nLimit1, m_nLimit2);
}

bool CFilterEdit::CheckChar(const QString &typed) const {
    if (m_strPattern.isEmpty())
        return true;
    const QString current = text();
    int start = cursorPosition();
    int end = start;
    if (hasSelectedText()) {
        start = selectionStart();
        end = start + int(selectedText().size());
    }
    const QString candidate = current.left(start) + typed + current.mid(end);
    return Fits(candidate);
}

void CFilterEdit::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        RunCalculator();
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool control = typed.isEmpty() || typed.at(0).category() == QChar::Other_Control ||
                         (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!control && !CheckChar(typed)) {
        event->accept(); // refused characters are dropped silently
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CFilterEdit::OnUpdate(const QString &current) {
    if (m_bUndoing)
        return;
    if (Fits(current)) {
        m_strLastGood = current;
        return;
    }
    if (current != m_strLastGood) {
        // Text pasted or set from outside that breaks the pattern is undone.
        m_bUndoing = true;
        setText(m_strLastGood);
        m_bUndoing = false;
    }
}

bool CFilterEdit::CanTakeResult() const {
    return !isReadOnly() && isEnabled() && isVisible();
}

void CFilterEdit::RunCalculator() {
    const bool canSend = CanTakeResult();
    QString start = ReplaceAll(FormatAmount(TextToDouble(text()), 0, 0, 6), ",", "").trimmed();
    if (start.isEmpty())
        start = QStringLiteral("0"); // zero formats as blanks; the calculator starts from 0

    QString result;
    if (uiw::RunCalculator(this, canSend, start, &result) && canSend)
        setText(result);
}
