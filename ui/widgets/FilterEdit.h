// An edit field bound to an input pattern: every typed character and every change of the text
// is checked against the pattern, and F12 opens the calculator on the field's value.
//
// What the operator types or pastes goes in whole or not at all: a paste (Ctrl+V, Shift+Insert,
// the context menu, the middle button, a drop) or a character the field cannot take leaves the
// text as it was, and when the reason is the field's length (its pattern's or its maximum
// length) the operator is told so. A paste that breaks the pattern for another reason is
// refused with a message as well; a typed character the pattern does not take is simply not
// taken (in a password field it is said, SetPasswordRule), except a digit beyond the integer digits of a
// number field that has a reason for its limit (SetDigitLimitReason), and a minus that a field which takes a
// sign cannot put where it was typed (SaySignRefusals): those beep and are said in a line of the status bar
// and the information box. A text the program offers on the operator's behalf (the calculator's result,
// OfferText) is taken the same way: whole or not at all, and said when refused.
//
// A text the program sets (setText, clear) is taken as it is, even one the pattern or the maximum
// length would not take from the operator: it is what the file holds (a figure with more digits
// than the field takes, a name with a reserved character, written by another program or an older
// version), and putting another text in its place would have the window store that other text
// over it unseen. Such a text stays until the operator changes it; an edit of his that still
// breaks the pattern goes back to it, except one that only takes characters out (Backspace,
// Delete, a cut), which is never refused. A window goes on with the fields' texts only after
// RefuseUnfitFields (a dialog's OK does so): while a field the operator can change holds such a
// text, it is named and nothing is done, for read back it could be cut or rounded.
#pragma once
#include <QClipboard>
#include <QLineEdit>

class QAction;

// Whether an action of a line edit's standard context menu is its paste.
bool IsPasteAction(const QAction *action);

class CFilterEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFilterEdit(QWidget *parent = nullptr);

    // "MDBSTRING" is kept as "STRING NOT |[]'" (any text without the characters the data
    // files reserve). An empty pattern accepts everything.
    void SetPattern(const QString &pattern, int limit1 = -1, int limit2 = -1);
    QString GetPattern() const { return m_strPattern; }

    // The field's name in what the operator is told. Without one given, the caption of the
    // label beside the field in its dialog's layout is used.
    void SetFieldName(const QString &name) { m_strFieldName = name; }
    QString FieldName() const;

    // Why a "NUMBER" field takes no more integer digits than its pattern's limit ("年度文件能精确
    // 保存的金额须小于10万亿元"): a digit typed beyond them is refused with a line saying so.
    void SetDigitLimitReason(const QString &reason) { m_strDigitLimitReason = reason; }
    // The field takes a signed number (a balance that may be overdrawn): a minus it cannot take
    // (typed after the first character, or a second one) is refused with a line saying so, so
    // that a sign the operator typed is never lost unsaid.
    void SaySignRefusals() { m_bSaySignRefusals = true; }
    // The field takes a password, whose every character counts: a character typed that the field
    // cannot take (of a kind its pattern refuses, or one past its length) is not left out unsaid,
    // which would have it hold a password other than the one typed. The field is emptied and a
    // box says why at once, in rule's words ("口令只能由数字和小写英文字母组成"), naming Caps Lock
    // when it is on and a capital was typed; the password is then typed again whole.
    void SetPasswordRule(const QString &rule) { m_strPasswordRule = rule; }

    // Whether a character typed at the caret (replacing the selection) is accepted.
    bool CheckChar(const QString &typed) const;
    // Whether a whole text fits the pattern.
    bool Fits(const QString &text) const;
    // Puts the clipboard's text over the selection when the whole result fits the pattern and
    // the maximum length; otherwise tells the operator why and changes nothing. False when
    // refused.
    bool PasteChecked(QClipboard::Mode mode = QClipboard::Clipboard);
    // F12: the calculator with the field's value; its result replaces the text when sent.
    void RunCalculator();
    // The field can take the calculator's result.
    bool CanTakeResult() const;
    // A text the program works out or fetches for the operator (the calculator's result, a
    // step): put in whole when the field could take it typed or pasted, otherwise refused and the
    // operator told why, the field left as it was. False when refused.
    bool OfferText(const QString &offered);
    // What is wrong with the text the field holds, set by the program, when its pattern or its
    // maximum length would not take it from the operator (the field named, the text shown unless
    // the field hides what is typed); empty when the field could hold it typed.
    QString UnfitRefusal() const;

    // The most characters the operator may put in. The field checks it itself, as it checks the
    // pattern, instead of QLineEdit, which would cut a longer text the program sets to it.
    void setMaxLength(int length);
    int maxLength() const;

    QString m_strPattern;
    int m_nLimit1 = -1;
    int m_nLimit2 = -1;
    // The text a refused edit of the operator's goes back to: the last one that fitted, the last
    // one the program set, or the last one a deletion of his left, fitting or not.
    QString m_strLastGood;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The text as it would be with inserted put over the selection (at the caret without one).
    QString Proposed(const QString &inserted) const;
    // Why the field cannot hold proposed: its length (pattern or maximum length), or for a paste
    // the pattern itself; empty when it can.
    QString LengthRefusal(const QString &proposed) const;
    QString Refusal(const QString &inserted, const QString &proposed) const;
    // A typed text the pattern does not take: when the reason is the integer digits of a field
    // with a reason for its limit, a beep and the line that says so; true when said.
    // The same refusal again, the text unchanged since, only beeps: a held key says it once.
    bool SayRefusedDigits(const QString &proposed);
    // A typed text with a minus the field cannot take, in a field that says so: a beep and the
    // line; true when said.
    bool SayRefusedSign(const QString &typed);
    // What a refused key said, in the line or in a beep.
    void SayRefusedInput(const QString &typed, const QString &proposed);
    // A password field's refusal of typed (SetPasswordRule): the field emptied and the box.
    void RefusePasswordInput(const QString &typed, const QString &proposed);
    void OnUpdate(const QString &text);
    void OnEdited(const QString &text);
    bool m_bUndoing = false;
    bool m_bEdited = false;   // the change being notified is the operator's (textEdited came first)
    QString m_strShown;       // the text as the last change left it
    bool m_bDeletion = false; // the operator's change being notified only took characters out
    int m_nMaxLength = -1;    // -1: QLineEdit's own
    QString m_strFieldName;
    QString m_strDigitLimitReason;
    bool m_bSaySignRefusals = false;
    QString m_strPasswordRule;
    QString m_strRefusalSaid; // the refusal said last, until the text changes
};

// Before a window goes on with what its fields hold (a dialog's OK): the first CFilterEdit in
// window that the operator can change (enabled, not read-only, shown) and that holds a text set by
// the program which the field would not take from him is named in a message, focused and its text
// selected; true then, and the caller does nothing further. False when every such field fits.
bool RefuseUnfitFields(QWidget *window);
