// The message service: scripts first, then the installed service, else the default answer.
#include "platform/message/MessageService.h"

#include "platform/message/ActionReport.h"
#include "platform/message/ToldBoxes.h"

namespace platform {

namespace {
QString g_caption;
MessageService *g_service = nullptr;
// The innermost living script; the ones around it are reached through m_outer.
ScriptedMessageBoxes *g_script = nullptr;
MessageCheck g_check = nullptr;
} // namespace

void SetMessageCheck(MessageCheck check) {
    g_check = check;
}

void CheckWaitingWindow(const QString &what) {
    if (g_check)
        g_check(what);
}

void SetMessageBoxCaption(const QString &caption) {
    g_caption = caption;
}

QString MessageBoxCaption() {
    return g_caption;
}

// The order matters beyond display: MessageBoxDefaultAnswer uses the default button's number as an
// index into this list.
QList<int> MessageBoxAnswers(unsigned style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_OKSTOP:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

int MessageBoxEscapeAnswer(unsigned style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_OKSTOP:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}

// The default-button bits, shifted down, give a zero-based index. MB_YESNO | MB_DEFBUTTON2 is
// 0x104: index 1 of {IDYES, IDNO}, so IDNO. MB_DEFBUTTON3 on the same box gives index 2, past the
// end, and falls back to the first button, IDYES.
int MessageBoxDefaultAnswer(unsigned style) {
    const QList<int> answers = MessageBoxAnswers(style);
    const int index = int((style & MB_DEFMASK) >> 8);
    return answers.value(index < answers.size() ? index : 0);
}

void SetMessageService(MessageService *service) {
    g_service = service;
}

MessageService *GetMessageService() {
    return g_service;
}

// A script outranks an installed service, so Show is reached only when no script is alive.
// BeforeShow comes first because it is due for scripted messages too.
int ShowMessage(const QString &text, unsigned style, const QString &caption) {
    const QString shownCaption = caption.isEmpty() ? g_caption : caption;
    if (g_service)
        g_service->BeforeShow();
    if (const std::optional<int> answer = ScriptedMessageBoxes::TakeScripted(text, shownCaption, style))
        return *answer;
    if (!g_service)
        return MessageBoxDefaultAnswer(style); // no user interface: nobody can answer
    return g_service->Show(text, shownCaption, style);
}

void Inform(const QString &text) {
    ShowMessage(text, MB_OK | MB_ICONINFORMATION);
}

void Warn(const QString &text) {
    ShowMessage(text, MB_OK | MB_ICONWARNING);
}

void ReportError(const QString &text) {
    ShowMessage(text, MB_OK | MB_ICONERROR);
}

bool AskYesNo(const QString &text, unsigned extraStyle) {
    // Button-set bits in extraStyle are dropped, since they would merge into another set: MB_YESNO
    // (0x4) with MB_OKCANCEL (0x1) makes 0x5, MB_RETRYCANCEL, which has no IDYES. Icon and
    // default-button bits pass through.
    return ShowMessage(text, MB_YESNO | (extraStyle & ~MB_TYPEMASK)) == IDYES;
}

int AskYesNoCancel(const QString &text, unsigned extraStyle) {
    return ShowMessage(text, MB_YESNOCANCEL | (extraStyle & ~MB_TYPEMASK));
}

bool TellAndGoOn(const QString &text, unsigned icon) {
    // Only the icon bits are kept, so the first button stays the default: with neither script nor
    // service the answer is IDOK and the run goes on.
    return ShowMessage(text, MB_OKSTOP | (icon & MB_ICONMASK)) != IDCANCEL;
}

ScriptedMessageBoxes::ScriptedMessageBoxes() : m_outer(g_script) {
    g_script = this;
}

ScriptedMessageBoxes::ScriptedMessageBoxes(QList<int> answers) : ScriptedMessageBoxes() {
    m_answers = std::move(answers);
}

// Restores the outer script unconditionally, so nested instances must end in the reverse order of
// their creation, as local variables do.
ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    g_script = m_outer;
}

ScriptedMessageBoxes &ScriptedMessageBoxes::Answer(int answer) {
    m_answers << answer;
    return *this;
}

QStringList ScriptedMessageBoxes::Texts() const {
    QStringList texts;
    for (const ShownMessage &m : m_shown)
        texts << m.text;
    return texts;
}

std::optional<int> ScriptedMessageBoxes::TakeScripted(const QString &text, const QString &caption,
                                                      unsigned style) {
    // Every box passes here, the logic's and the windows' own, scripted or not.
    if (g_check)
        g_check(text);
    // Noted before the script is looked for, so that a box counts as told whether it is scripted,
    // shown or answered by default.
    NoteToldBox(text, style);
    if (!g_script)
        return std::nullopt;
    return g_script->Take(text, caption, style);
}

// With the script {IDNO}, a first MB_YESNO box gets IDNO; a second finds the list empty, gets its
// default IDYES and raises m_unexpected to 1. Both are recorded before the watcher is called, so
// it already finds the current message in Shown().
int ScriptedMessageBoxes::Take(const QString &text, const QString &caption, unsigned style) {
    int answer;
    if (!m_answers.isEmpty()) {
        answer = m_answers.takeFirst();
    } else {
        answer = MessageBoxDefaultAnswer(style);
        ++m_unexpected;
    }
    m_shown.append({text, caption, style, answer});
    if (m_watch)
        m_watch(m_shown.last());
    return answer;
}

} // namespace platform
