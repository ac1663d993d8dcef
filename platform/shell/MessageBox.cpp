// Message boxes through QMessageBox, with the scripted answers that tests use.
#include "platform/shell/MessageBox.h"

#include "platform/shell/Headless.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace platform {

namespace {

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

int MessageBox(const QString &text, const QString &caption, unsigned style, QWidget *parent) {
    const QString shownCaption = caption.isEmpty() ? MessageBoxCaption() : caption;
    if (const std::optional<int> answer = ScriptedMessageBoxes::TakeScripted(text, shownCaption, style))
        return *answer;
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

namespace {

class ShellMessageService : public MessageService {
public:
    int Show(const QString &text, const QString &caption, unsigned style) override {
        return MessageBox(text, caption, style);
    }
};

ShellMessageService g_shellService;

// Linking the shell is enough for logic's messages to show as boxes.
[[maybe_unused]] const bool g_installed = (InstallShellMessageService(), true);

} // namespace

void InstallShellMessageService() {
    SetMessageService(&g_shellService);
}

} // namespace platform
