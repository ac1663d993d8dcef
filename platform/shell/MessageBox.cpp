// Message boxes through QMessageBox, with the scripted answers that tests use.
#include "platform/shell/MessageBox.h"

#include "platform/shell/Headless.h"
#include "resources/ResourceRegistry.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace platform {

namespace {
QString g_caption = resources::ProductTitle();
ScriptedMessageBoxes *g_script = nullptr;

struct ButtonDef {
    int answer;
    const char *text;
    QMessageBox::ButtonRole role;
};

QList<ButtonDef> ButtonsOf(unsigned style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "确定", QMessageBox::AcceptRole}, {IDCANCEL, "取消", QMessageBox::RejectRole}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "中止(&A)", QMessageBox::RejectRole},
                {IDRETRY, "重试(&R)", QMessageBox::AcceptRole},
                {IDIGNORE, "忽略(&I)", QMessageBox::AcceptRole}};
    case MB_YESNOCANCEL:
        return {{IDYES, "是(&Y)", QMessageBox::YesRole},
                {IDNO, "否(&N)", QMessageBox::NoRole},
                {IDCANCEL, "取消", QMessageBox::RejectRole}};
    case MB_YESNO:
        return {{IDYES, "是(&Y)", QMessageBox::YesRole}, {IDNO, "否(&N)", QMessageBox::NoRole}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "重试(&R)", QMessageBox::AcceptRole}, {IDCANCEL, "取消", QMessageBox::RejectRole}};
    default:
        return {{IDOK, "确定", QMessageBox::AcceptRole}};
    }
}

QMessageBox::Icon IconOf(unsigned style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}
} // namespace

void SetMessageBoxCaption(const QString &caption) {
    g_caption = caption;
}
QString MessageBoxCaption() {
    return g_caption;
}

int MessageBoxEscapeAnswer(unsigned style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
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

int MessageBoxDefaultAnswer(unsigned style) {
    const QList<ButtonDef> buttons = ButtonsOf(style);
    const int index = int((style & MB_DEFMASK) >> 8);
    return buttons.value(index < buttons.size() ? index : 0).answer;
}

int MessageBox(const QString &text, const QString &caption, unsigned style, QWidget *parent) {
    const QString shownCaption = caption.isEmpty() ? g_caption : caption;
    if (g_script)
        return g_script->Take(text, shownCaption, style);
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return MessageBoxDefaultAnswer(style); // no user interface: nobody can answer
    if (IsHeadless()) {
        // Headless (tests, CI): nobody can answer, so a box must never wait. An unscripted
        // box is a test fault; it is reported and answered as Escape would answer it.
        qWarning("Unscripted message box answered with Escape: %s", qPrintable(text));
        return MessageBoxEscapeAnswer(style);
    }

    if (!parent)
        parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                   : QApplication::activeWindow();
    QMessageBox box(IconOf(style), shownCaption, text, QMessageBox::NoButton, parent);
    const QList<ButtonDef> buttonDefs = ButtonsOf(style);
    QList<QAbstractButton *> buttons;
    for (const ButtonDef &button : buttonDefs)
        buttons << box.addButton(QString::fromUtf8(button.text), button.role);
    const int def = int((style & MB_DEFMASK) >> 8);
    if (def < buttons.size())
        box.setDefaultButton(static_cast<QPushButton *>(buttons[def]));
    const int escape = MessageBoxEscapeAnswer(style);
    for (int i = 0; i < buttonDefs.size(); ++i)
        if (buttonDefs[i].answer == escape)
            box.setEscapeButton(buttons[i]);
    box.exec();
    const int index = buttons.indexOf(box.clickedButton());
    return index >= 0 ? buttonDefs[index].answer : escape;
}

ScriptedMessageBoxes::ScriptedMessageBoxes() : m_outer(g_script) {
    g_script = this;
}

ScriptedMessageBoxes::ScriptedMessageBoxes(QList<int> answers) : ScriptedMessageBoxes() {
    m_answers = std::move(answers);
}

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

int ScriptedMessageBoxes::Take(const QString &text, const QString &caption, unsigned style) {
    int answer;
    if (!m_answers.isEmpty()) {
        answer = m_answers.takeFirst();
    } else {
        answer = MessageBoxDefaultAnswer(style);
        ++m_unexpected;
    }
    m_shown.append({text, caption, style, answer});
    return answer;
}

} // namespace platform
