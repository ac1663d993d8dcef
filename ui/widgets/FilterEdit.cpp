// Pattern-checked edit fields.
#include "ui/widgets/FilterEdit.h"

#include "app/AmountText.h"
#include "app/InputPattern.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/WindowSystem.h"
#include "ui/InputRefusal.h"
#include "ui/widgets/WidgetServices.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

namespace {

// The caption of the label that stands before the widget field in layout or one of the layouts
// inside it: the label to its left in a grid row (or before the row's own layout), the label of
// a form row, the label before it in a box. *found tells whether field is in the layout at all.
QString LabelBefore(QLayout *layout, const QWidget *field, bool *found) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        bool inside = item->widget() == field;
        if (!inside && item->layout()) {
            const QString caption = LabelBefore(item->layout(), field, &inside);
            if (!caption.isEmpty()) {
                *found = true;
                return caption;
            }
        }
        if (!inside)
            continue;
        *found = true;
        if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            int row = -1;
            QFormLayout::ItemRole role{};
            form->getItemPosition(i, &row, &role);
            if (QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole))
                if (auto *l = qobject_cast<QLabel *>(label->widget()))
                    return l->text();
            return QString();
        }
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            int row = 0, col = 0, rowSpan = 0, colSpan = 0;
            grid->getItemPosition(i, &row, &col, &rowSpan, &colSpan);
            for (int c = col - 1; c >= 0; --c)
                if (QLayoutItem *left = grid->itemAtPosition(row, c))
                    if (auto *l = qobject_cast<QLabel *>(left->widget()); l && !l->text().isEmpty())
                        return l->text();
            return QString();
        }
        for (int j = i - 1; j >= 0; --j)
            if (auto *l = qobject_cast<QLabel *>(layout->itemAt(j)->widget()); l && !l->text().isEmpty())
                return l->text();
        return QString();
    }
    return QString();
}

} // namespace

bool IsPasteAction(const QAction *action) {
    return action->objectName() == QLatin1String("edit-paste") ||
           action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste");
}

namespace {

QString TrimmedLineBreaks(QString text) {
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

} // namespace

CFilterEdit::CFilterEdit(QWidget *parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &CFilterEdit::OnUpdate);
    connect(this, &QLineEdit::textEdited, this, &CFilterEdit::OnEdited);
}

void CFilterEdit::SetPattern(const QString &pattern, int limit1, int limit2) {
    m_strPattern = pattern == QLatin1String("MDBSTRING") ? QStringLiteral("STRING NOT |[]'") : pattern;
    m_nLimit1 = limit1;
    m_nLimit2 = limit2;
    // A text set before the pattern is kept as it is, like one set after it.
    m_strLastGood = text();
}

void CFilterEdit::setMaxLength(int length) {
    m_nMaxLength = length;
}

int CFilterEdit::maxLength() const {
    const int own = QLineEdit::maxLength();
    return m_nMaxLength < 0 ? own : std::min(m_nMaxLength, own);
}

QString CFilterEdit::FieldName() const {
    if (!m_strFieldName.isEmpty())
        return m_strFieldName;
    // The field, or the box (a group) that holds it, in the layout of the window around it.
    const QWidget *holder = this;
    for (QWidget *window = parentWidget(); window; holder = window, window = window->parentWidget()) {
        if (!window->layout())
            continue;
        bool found = false;
        const QString caption = LabelBefore(window->layout(), holder, &found);
        if (found)
            return FieldNameFromCaption(caption);
    }
    return QString();
}

bool CFilterEdit::Fits(const QString &candidate) const {
    if (m_strPattern.isEmpty())
        return true;
    return CheckInputPatternWhileTyping(candidate, QString(), 0, m_strPattern, m_nLimit1, m_nLimit2);
}

QString CFilterEdit::Proposed(const QString &inserted) const {
    const QString current = text();
    int start = cursorPosition();
    int end = start;
    if (hasSelectedText()) {
        start = selectionStart();
        end = start + int(selectedText().size());
    }
    return current.left(start) + inserted + current.mid(end);
}

bool CFilterEdit::CheckChar(const QString &typed) const {
    if (m_strPattern.isEmpty())
        return true;
    return Fits(Proposed(typed));
}

QString CFilterEdit::LengthRefusal(const QString &proposed) const {
    const QString name = FieldName();
    QString refusal = InputLengthRefusal(name, proposed, m_strPattern, m_nLimit1, m_nLimit2);
    if (refusal.isEmpty() && proposed.size() > maxLength())
        refusal = InputCharacterRefusal(name, proposed, maxLength());
    return refusal;
}

QString CFilterEdit::Refusal(const QString &inserted, const QString &proposed) const {
    const QString tooLong = LengthRefusal(proposed);
    if (!tooLong.isEmpty() || Fits(proposed))
        return tooLong;
    return PasteRefusal(FieldName(), inserted, proposed, m_strPattern, m_nLimit1, m_nLimit2);
}

bool CFilterEdit::SayRefusedDigits(const QString &proposed) {
    if (m_strDigitLimitReason.isEmpty())
        return false;
    const QString refusal = IntegerDigitsRefusal(FieldName(), proposed, m_strPattern, m_nLimit1, m_nLimit2,
                                                 m_strDigitLimitReason);
    if (refusal.isEmpty())
        return false;
    QApplication::beep();
    if (refusal != m_strRefusalSaid)
        platform::ReportActionNote(refusal);
    m_strRefusalSaid = refusal;
    return true;
}

bool CFilterEdit::SayRefusedSign(const QString &typed) {
    if (!m_bSaySignRefusals || !typed.contains(QLatin1Char('-')))
        return false;
    const QString refusal = SignRefusal(FieldName());
    QApplication::beep();
    if (refusal != m_strRefusalSaid)
        platform::ReportActionNote(refusal);
    m_strRefusalSaid = refusal;
    return true;
}

void CFilterEdit::SayRefusedInput(const QString &typed, const QString &proposed) {
    if (!SayRefusedDigits(proposed))
        SayRefusedSign(typed);
}

void CFilterEdit::RefusePasswordInput(const QString &typed, const QString &proposed) {
    const QString name = FieldName();
    const QString where =
        name.isEmpty() ? QStringLiteral("此栏") : QStringLiteral("“") + name + QStringLiteral("”");
    QString refusal;
    if (!LengthRefusal(proposed).isEmpty()) {
        refusal = QStringLiteral("%1最多%2个字符，刚才输入的字符已超出").arg(where).arg(maxLength());
    } else {
        bool capital = false;
        for (const QChar c : typed)
            capital = capital || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        const std::optional<platform::KeyLocks> locks = platform::ReadKeyLocks();
        refusal =
            QStringLiteral("%1不能接受刚才输入的字符%2：%3")
                .arg(where,
                     capital && locks && locks->caps ? QStringLiteral("（大写锁定键已按下）") : QString(),
                     m_strPasswordRule);
    }
    // Emptied first: what is left of the password must not be taken for it.
    clear();
    QApplication::beep();
    platform::Warn(refusal + QStringLiteral("。此栏已清空，请重新输入！"));
}

bool CFilterEdit::PasteChecked(QClipboard::Mode mode) {
    if (isReadOnly())
        return false;
    const QString clip = TrimmedLineBreaks(QGuiApplication::clipboard()->text(mode));
    if (clip.isEmpty() && !hasSelectedText())
        return false;
    if (const QString refusal = Refusal(clip, Proposed(clip)); !refusal.isEmpty()) {
        platform::Warn(refusal);
        return false;
    }
    insert(clip);
    return true;
}

void CFilterEdit::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        RunCalculator();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteChecked();
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool control = typed.isEmpty() || typed.at(0).category() == QChar::Other_Control ||
                         (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!control && !isReadOnly()) {
        const QString proposed = Proposed(typed);
        if (!m_strPasswordRule.isEmpty() && (!LengthRefusal(proposed).isEmpty() || !Fits(proposed))) {
            RefusePasswordInput(typed, proposed);
            event->accept();
            return;
        }
        if (const QString tooLong = LengthRefusal(proposed); !tooLong.isEmpty()) {
            platform::Warn(tooLong);
            event->accept();
            return;
        }
        if (!Fits(proposed)) {
            // A digit beyond a stored value's integer digits and a misplaced sign are said; a
            // character of a kind the field does not take is simply not taken.
            SayRefusedInput(typed, proposed);
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CFilterEdit::inputMethodEvent(QInputMethodEvent *event) {
    const QString committed = event->commitString();
    if (!committed.isEmpty() && !isReadOnly()) {
        const QString proposed = Proposed(committed);
        const QString tooLong = LengthRefusal(proposed);
        if (!tooLong.isEmpty() || !Fits(proposed)) {
            // The composition ends without putting anything in, as a refused key does.
            QInputMethodEvent nothing;
            QLineEdit::inputMethodEvent(&nothing);
            event->accept();
            if (!m_strPasswordRule.isEmpty())
                RefusePasswordInput(committed, proposed);
            else if (!tooLong.isEmpty())
                platform::Warn(tooLong);
            else
                SayRefusedInput(committed, proposed);
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}

void CFilterEdit::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's paste goes through the same check as Ctrl+V.
    for (QAction *action : menu->actions())
        if (IsPasteAction(action)) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { PasteChecked(); });
        }
    menu->popup(event->globalPos());
}

void CFilterEdit::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        PasteChecked(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CFilterEdit::dropEvent(QDropEvent *event) {
    const QMimeData *data = event->mimeData();
    if (!isReadOnly() && event->source() != this && data && data->hasText()) {
        const QString dropped = TrimmedLineBreaks(data->text());
        const int at = cursorPositionAt(event->position().toPoint());
        const QString proposed = text().left(at) + dropped + text().mid(at);
        if (const QString refusal = Refusal(dropped, proposed); !refusal.isEmpty()) {
            event->ignore();
            platform::Warn(refusal);
            return;
        }
    }
    QLineEdit::dropEvent(event);
}

void CFilterEdit::OnUpdate(const QString &current) {
    m_strRefusalSaid.clear();
    // The field's text, not current: a change undone inside its own notification is notified
    // after the undo, with the text it no longer holds.
    m_strShown = text();
    if (m_bUndoing)
        return;
    if (std::exchange(m_bEdited, false)) {
        // The operator's change, checked by OnEdited just before; one it undid is no longer
        // the field's text. What a deletion from a text that did not fit left is gone back to,
        // fitting or not: an edit refused after it never brings back what he took out.
        const bool deletion = std::exchange(m_bDeletion, false);
        if (current == text() && (deletion || (Fits(current) && current.size() <= maxLength())))
            m_strLastGood = current;
        return;
    }
    // A text the program set is taken as it is, fitting or not: it may be what the file holds,
    // and another in its place would be stored over it unseen. RefuseUnfitFields names it before
    // a window goes on with it.
    m_strLastGood = current;
}

namespace {

// Whether after is before with one run of characters taken out (Backspace, Delete, a cut).
bool IsDeletion(const QString &before, const QString &after) {
    if (after.size() >= before.size())
        return false;
    qsizetype prefix = 0;
    while (prefix < after.size() && after[prefix] == before[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < after.size() - prefix &&
           after[after.size() - 1 - suffix] == before[before.size() - 1 - suffix])
        ++suffix;
    return prefix + suffix == after.size();
}

} // namespace

void CFilterEdit::OnEdited(const QString &edited) {
    // QLineEdit says textEdited before textChanged: OnUpdate then knows the change as his, and
    // m_strShown is still the text before it.
    m_bEdited = true;
    // An edit of the operator's that the checks above did not see (an undo, a text moved within
    // the field) and that breaks the pattern or the maximum length is undone, and he is told so.
    if (m_bUndoing || (Fits(edited) && edited.size() <= maxLength()))
        return;
    // Taking characters out of a text that did not fit is never refused: it is how he shortens a
    // text the program set past the field's limits. What is left, when it still does not fit, is
    // named before the window goes on with it (RefuseUnfitFields), as the text set was. A deletion
    // that makes a fitting text unfit (the point taken out of "123.45") is undone as any other edit.
    const bool shownFits = Fits(m_strShown) && m_strShown.size() <= maxLength();
    if (!shownFits && IsDeletion(m_strShown, edited)) {
        m_bDeletion = true;
        return;
    }
    QString refusal = LengthRefusal(edited);
    if (refusal.isEmpty()) {
        const QString name = FieldName();
        refusal = QStringLiteral("输入的内容不符合%1的输入要求，已恢复为原来的内容！")
                      .arg(name.isEmpty() ? QStringLiteral("此栏")
                                          : QStringLiteral("“") + name + QStringLiteral("”"));
    }
    if (text() != m_strLastGood) {
        m_bUndoing = true;
        setText(m_strLastGood);
        m_bUndoing = false;
    }
    platform::Warn(refusal);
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
        OfferText(result);
}

bool CFilterEdit::OfferText(const QString &offered) {
    if (offered == text())
        return true;
    const QString refusal =
        Fits(offered) && offered.size() <= maxLength()
            ? QString()
            : OfferedValueRefusal(FieldName(), offered, m_strPattern, m_nLimit1, m_nLimit2, maxLength());
    if (!refusal.isEmpty()) {
        platform::Warn(refusal);
        return false;
    }
    setText(offered);
    return true;
}

QString CFilterEdit::UnfitRefusal() const {
    return HeldTextRefusal(FieldName(), text(), echoMode() == QLineEdit::Normal, m_strPattern, m_nLimit1,
                           m_nLimit2, maxLength());
}

bool RefuseUnfitFields(QWidget *window) {
    if (!window)
        return false;
    for (CFilterEdit *edit : window->findChildren<CFilterEdit *>()) {
        if (!edit->isEnabled() || edit->isReadOnly() || !edit->isVisibleTo(window))
            continue;
        const QString refusal = edit->UnfitRefusal();
        if (refusal.isEmpty())
            continue;
        platform::Warn(refusal);
        edit->setFocus();
        edit->selectAll();
        return true;
    }
    return false;
}
