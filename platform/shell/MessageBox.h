// The program's message boxes: one service with the class library's button sets, icons and
// answers (MB_..., ID...), shown with QMessageBox.
//
// Tests install a ScriptedMessageBoxes: it answers in the order given, records every text and
// caption shown, and never opens a window.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace platform {

// Button sets, icons and default buttons, numbered as the class library numbers them.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10, // also MB_ICONHAND, MB_ICONSTOP
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30, // also MB_ICONEXCLAMATION
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40, // also MB_ICONASTERISK
    MB_ICONASTERISK = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};

// Answers of message boxes and modal dialogs.
enum DialogResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// The caption used when a message box is given none (the application's title).
void SetMessageBoxCaption(const QString &caption);
QString MessageBoxCaption();

// Shows a message box and returns the button chosen (IDOK, IDCANCEL, IDYES, IDNO, ...).
// With no parent the active window (else the main frame) owns it. Closing the box without a
// button answers as its Cancel button would (IDCANCEL, or IDNO/IDOK where there is none).
int MessageBox(const QString &text, const QString &caption = QString(), unsigned style = MB_OK,
               QWidget *parent = nullptr);
// Shorthand with the application's caption, like the class library's.
inline int AfxMessageBox(const QString &text, unsigned style = MB_OK) {
    return MessageBox(text, QString(), style);
}

// The answer a box of this style gives when closed without a choice.
int MessageBoxEscapeAnswer(unsigned style);
// The answer of the style's default button (MB_DEFBUTTONn).
int MessageBoxDefaultAnswer(unsigned style);

// One message box as shown.
struct ShownMessage {
    QString text;
    QString caption; // the caption actually shown (the application's when none was given)
    unsigned style = MB_OK;
    int answer = 0;
};

// While alive, every message box is answered from a script instead of being shown; nested
// instances stack (the innermost answers). When the script runs out, the box's default button
// answers and the box counts as unexpected.
class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes();
    explicit ScriptedMessageBoxes(QList<int> answers);
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes &) = delete;
    ScriptedMessageBoxes &operator=(const ScriptedMessageBoxes &) = delete;

    // Appends answers to the script.
    ScriptedMessageBoxes &Answer(int answer);
    const QList<ShownMessage> &Shown() const { return m_shown; }
    QStringList Texts() const;
    // The number of boxes shown after the script ran out.
    int Unexpected() const { return m_unexpected; }
    int Remaining() const { return m_answers.size(); }

private:
    friend int MessageBox(const QString &, const QString &, unsigned, QWidget *);
    int Take(const QString &text, const QString &caption, unsigned style);

    QList<int> m_answers;
    QList<ShownMessage> m_shown;
    int m_unexpected = 0;
    ScriptedMessageBoxes *m_outer = nullptr;
};

} // namespace platform
