// Default handlers of the widget services: real boxes and menus, replaced in tests.
#include "ui/widgets/WidgetServices.h"

#include "platform/message/MessageService.h"
#include "platform/shell/FileChooser.h"
#include "platform/shell/Headless.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

namespace uiw {
namespace {
CalculatorHook g_calculator;
MenuHandler g_menu;
OpenFileHandler g_openFile;
OpenFileHandler g_saveFile;
QPointer<QWidget> g_mainWindow;
} // namespace

void SetCalculatorHook(CalculatorHook hook) {
    g_calculator = std::move(hook);
}
bool HasCalculator() {
    return bool(g_calculator);
}

bool RunCalculator(QWidget *parent, bool canSend, const QString &expression, QString *result) {
    if (!g_calculator)
        return false;
    return g_calculator(parent, canSend, expression, result);
}

int RunPopupMenu(QMenu *menu, const QPoint &globalPos) {
    // A popup menu waits for the user as a box does: every one is checked, handled or not.
    platform::CheckWaitingWindow(QStringLiteral("popup menu “%1”").arg(menu->title()));
    if (g_menu)
        return g_menu(menu, globalPos);
    if (platform::IsHeadless()) {
        // Nobody can choose: the menu is dismissed, as Escape would dismiss it.
        qWarning("Unscripted popup menu dismissed: %s", qPrintable(menu->title()));
        return 0;
    }
    QAction *chosen = menu->exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

void SetMenuHandler(MenuHandler handler) {
    g_menu = std::move(handler);
}

QString AskOpenFile(QWidget *parent, const QString &caption, const QString &initialPath,
                    const QString &filter) {
    if (g_openFile) {
        // In place of the chooser, checked as the chooser is.
        platform::CheckWaitingWindow(QStringLiteral("file chooser “%1”").arg(caption));
        return g_openFile(parent, caption, initialPath, filter);
    }
    return platform::GetOpenFileName({caption, filter, QString(), initialPath}, parent);
}

void SetOpenFileHandler(OpenFileHandler handler) {
    g_openFile = std::move(handler);
}

QString AskSaveFile(QWidget *parent, const QString &caption, const QString &initialPath,
                    const QString &filter) {
    if (g_saveFile) {
        platform::CheckWaitingWindow(QStringLiteral("file chooser “%1”").arg(caption));
        return g_saveFile(parent, caption, initialPath, filter);
    }
    return platform::GetSaveFileName({caption, filter, QString(), initialPath}, parent);
}

void SetSaveFileHandler(OpenFileHandler handler) {
    g_saveFile = std::move(handler);
}

QWidget *MainWindow() {
    if (g_mainWindow)
        return g_mainWindow;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return nullptr;
}

void SetMainWindow(QWidget *window) {
    g_mainWindow = window;
}

} // namespace uiw
