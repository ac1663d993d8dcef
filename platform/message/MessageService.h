// How logic tells the user something or asks a question, without knowing any window: one
// service with the button sets, icons and answers of the program's message boxes (MB_...,
// ID...). The shell implements it with real message boxes and installs it; without a service
// (a run without windows) every box answers with its default button.
//
// Tests install a ScriptedMessageBoxes: it answers in the order given, records every text and
// caption shown, and never opens a window.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {

// Button sets, icons and default buttons, numbered as the class library numbers them.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    // The program's own: 确定 and 停止 (answering IDOK and IDCANCEL), for a refusal within a run.
    MB_OKSTOP = 0x8,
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

// The caption used when a message is given none (the application's title).
void SetMessageBoxCaption(const QString &caption);
QString MessageBoxCaption();

// The answers of a style's buttons, left to right.
QList<int> MessageBoxAnswers(unsigned style);
// The answer a box of this style gives when closed without a choice.
int MessageBoxEscapeAnswer(unsigned style);
// The answer of the style's default button (MB_DEFBUTTONn).
int MessageBoxDefaultAnswer(unsigned style);

// What shows messages to the user. The shell's implementation opens message boxes.
class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows text under caption (never empty here) and returns the button chosen.
    virtual int Show(const QString &text, const QString &caption, unsigned style) = 0;
    // Called before every message, answered by a script or not: the shell takes away what
    // would cover the box (a wait box stays on top of every window).
    virtual void BeforeShow() {}
};

// The service messages go to; nullptr: none (every message answers its default button).
void SetMessageService(MessageService *service);
MessageService *GetMessageService();

// Called with the text of every message before it is shown or answered, scripted or not: the test
// programs install one that fails the running test when the program is in a state in which no box
// may wait for the user (a write lock held). nullptr: none.
using MessageCheck = void (*)(const QString &text);
void SetMessageCheck(MessageCheck check);
// Runs that check for any other window that waits for the user as a box does (a modal dialog, a
// file chooser, a popup menu, a print dialog), scripted or not; what names the window.
void CheckWaitingWindow(const QString &what);

// Shows a message with the style's buttons and icon and returns the answer (IDOK, IDYES ...).
// An empty caption stands for the application's.
int ShowMessage(const QString &text, unsigned style = MB_OK, const QString &caption = QString());
// The common kinds.
void Inform(const QString &text);      // information, OK
void Warn(const QString &text);        // warning, OK
void ReportError(const QString &text); // error, OK
bool AskYesNo(const QString &text, unsigned extraStyle = 0);
// IDYES, IDNO or IDCANCEL.
int AskYesNoCancel(const QString &text, unsigned extraStyle = 0);
// A refusal within a run over many items with more still to come (one box per item refused):
// 确定 goes on with the next item, 停止, Esc or the box's close button stop the run there. True to
// go on.
bool TellAndGoOn(const QString &text, unsigned icon = MB_ICONEXCLAMATION);

// One message as shown.
struct ShownMessage {
    QString text;
    QString caption; // the caption actually shown (the application's when none was given)
    unsigned style = MB_OK;
    int answer = 0;
};

// While alive, every message is answered from a script instead of being shown; nested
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
    // Called with each message as it is answered, while the code that shows it still runs:
    // a test looks at the windows the user would see beside the box.
    void OnShown(std::function<void(const ShownMessage &)> watch) { m_watch = std::move(watch); }
    const QList<ShownMessage> &Shown() const { return m_shown; }
    QStringList Texts() const;
    // The number of boxes shown after the script ran out.
    int Unexpected() const { return m_unexpected; }
    int Remaining() const { return m_answers.size(); }

    // The answer of the active script, which records the message; nothing when no script runs.
    // Every message box asks here first, scripted or not (the message check runs here).
    static std::optional<int> TakeScripted(const QString &text, const QString &caption, unsigned style);

private:
    int Take(const QString &text, const QString &caption, unsigned style);

    QList<int> m_answers;
    QList<ShownMessage> m_shown;
    std::function<void(const ShownMessage &)> m_watch;
    int m_unexpected = 0;
    ScriptedMessageBoxes *m_outer = nullptr;
};

} // namespace platform
