// Message boxes through QMessageBox, with the scripted answers that tests use.
#include "platform/shell/MessageBox.h"

#include "platform/shell/Headless.h"
#include "platform/shell/InputBlock.h"
#include "platform/shell/MessageBoxWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QWidget>

#include <algorithm>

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
    case MB_OKSTOP:
        return {{IDOK, "确定", QMessageBox::AcceptRole}, {IDCANCEL, "停止(&S)", QMessageBox::RejectRole}};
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
constexpr char kWaitWindow[] = "tqWaitWindow";

// While a box waits for its answer the arrow is shown, not the wait cursor of the work that
// asks.
class ArrowWhileAsking {
public:
    ArrowWhileAsking() : m_override(QApplication::overrideCursor() != nullptr) {
        if (m_override)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileAsking() {
        if (m_override)
            QApplication::restoreOverrideCursor();
    }
    ArrowWhileAsking(const ArrowWhileAsking &) = delete;
    ArrowWhileAsking &operator=(const ArrowWhileAsking &) = delete;

private:
    bool m_override;
};
} // namespace

void MarkAsWaitWindow(QWidget *window) {
    if (window)
        window->setProperty(kWaitWindow, true);
}

QList<QWidget *> VisibleWaitWindows() {
    QList<QWidget *> shown;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return shown;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->property(kWaitWindow).toBool())
            shown << window;
    return shown;
}

void HideWaitWindows() {
    const QList<QWidget *> shown = VisibleWaitWindows();
    for (QWidget *window : shown)
        window->hide();
}

int MessageBox(const QString &text, const QString &caption, unsigned style, QWidget *parent) {
    const QString shownCaption = caption.isEmpty() ? MessageBoxCaption() : caption;
    HideWaitWindows();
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
    // The box's input is its own: a key that answers it and is held reaches no window once the box
    // is gone, until it is let go (a list's held Return would open the row now selected).
    const ScopedInputBlock keysOfTheBox;
    MessageBoxWindow window = BuildMessageBox(text, shownCaption, style, parent);
    const ArrowWhileAsking arrow;
    window.box->exec();
    const int index = window.buttons.indexOf(window.box->clickedButton());
    return index >= 0 ? window.answers[index] : MessageBoxEscapeAnswer(style);
}

int TitleBarWidth(const QString &caption, const QWidget &window) {
    // Title bars draw their text in a heavier, often larger font than the window's: a quarter
    // more than the window's font measures covers the usual ones.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(caption) * 5 / 4;
    const int bar = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 24);
    // The window's icon at the left, close (and room for two more buttons) at the right.
    return text + 4 * bar + 32;
}

MessageBoxWindow BuildMessageBox(const QString &text, const QString &caption, unsigned style,
                                 QWidget *parent) {
    MessageBoxWindow window;
    window.box = std::make_unique<QMessageBox>(IconOf(style), caption, text, QMessageBox::NoButton, parent);
    QMessageBox &box = *window.box;
    const QList<ButtonDef> buttonDefs = ButtonsOf(style);
    for (const ButtonDef &button : buttonDefs) {
        window.buttons << box.addButton(QString::fromUtf8(button.text), button.role);
        window.answers << button.answer;
    }
    const int def = int((style & MB_DEFMASK) >> 8);
    if (def < window.buttons.size())
        box.setDefaultButton(static_cast<QPushButton *>(window.buttons[def]));
    const int escape = MessageBoxEscapeAnswer(style);
    for (int i = 0; i < buttonDefs.size(); ++i)
        if (buttonDefs[i].answer == escape)
            box.setEscapeButton(window.buttons[i]);
    // QMessageBox sizes itself from its text and ignores a minimum width: a spacer across its
    // grid holds it open wide enough for the title.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(
            new QSpacerItem(TitleBarWidth(caption, box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
            grid->rowCount(), 0, 1, grid->columnCount());
    return window;
}

namespace {

class ShellMessageService : public MessageService {
public:
    int Show(const QString &text, const QString &caption, unsigned style) override {
        return MessageBox(text, caption, style);
    }
    void BeforeShow() override { HideWaitWindows(); }
};

ShellMessageService g_shellService;

// Linking the shell is enough for logic's messages to show as boxes.
[[maybe_unused]] const bool g_installed = (InstallShellMessageService(), true);

} // namespace

void InstallShellMessageService() {
    SetMessageService(&g_shellService);
}

} // namespace platform
