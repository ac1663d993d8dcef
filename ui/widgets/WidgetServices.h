// The few services of the surrounding program that the dialog and control bases call beyond
// the shell's message boxes and modal runs (platform/shell): the calculator, popup menus, file
// choosers and the main window.
//
// Each goes through a replaceable handler so that tests script the answers and no test ever
// blocks on a window, and so that the calculator (which itself derives from the dialog base)
// plugs in from above without the bases depending on it.
#pragma once
#include <QPoint>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace uiw {

// The calculator: runs it with a starting expression; returns true when the user sent a
// value (then *result holds it), false at once while none is registered. Registered by the
// calculator dialog itself.
using CalculatorHook =
    std::function<bool(QWidget *parent, bool canSend, const QString &expression, QString *result)>;
void SetCalculatorHook(CalculatorHook hook);
bool HasCalculator();
bool RunCalculator(QWidget *parent, bool canSend, const QString &expression, QString *result);

// Pops a menu up at a screen point; returns the chosen action's command id (its data) or 0.
using MenuHandler = std::function<int(QMenu *menu, const QPoint &globalPos)>;
int RunPopupMenu(QMenu *menu, const QPoint &globalPos);
void SetMenuHandler(MenuHandler handler);

// Asks for a file to open; returns the chosen path or an empty text when cancelled.
using OpenFileHandler = std::function<QString(QWidget *parent, const QString &caption,
                                              const QString &initialPath, const QString &filter)>;
QString AskOpenFile(QWidget *parent, const QString &caption, const QString &initialPath,
                    const QString &filter);
void SetOpenFileHandler(OpenFileHandler handler);

// Asks for a file to save into; returns the chosen path or an empty text when cancelled.
QString AskSaveFile(QWidget *parent, const QString &caption, const QString &initialPath,
                    const QString &filter);
void SetSaveFileHandler(OpenFileHandler handler);

// The application's main window (anchor of placements and progress boxes); null when none.
QWidget *MainWindow();
void SetMainWindow(QWidget *window);

} // namespace uiw
