// Menus and tool bars built from the resource registry's numbered items. Every action
// carries its command id; its state comes from the update handlers just before a menu opens
// (and at idle time for tool bars), and choosing it sends the command along the route.
#pragma once

#include "platform/shell/ResourceRegistry.h"

#include <QList>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace platform {

class CommandTarget;

// The command id an action stands for (0 for separators and popups).
int CommandIdOf(const QAction *action);

// Fills menu with the items; commands go to route (looked up at the moment of use, so the
// route can follow the active window).
void FillMenu(QMenu *menu, const QList<resources::MenuItem> &items, std::function<CommandTarget *()> route);
// A menu bar of the menu's popups.
void FillMenuBar(QMenuBar *bar, const resources::Menu &menu, std::function<CommandTarget *()> route);
// Tool-bar buttons of the ids (0 a separator), with images cut from the bitmap of the same
// number as the tool bar when there is one.
void FillToolBar(QToolBar *bar, int toolBarId, std::function<CommandTarget *()> route);

// One more button on a tool bar for the command id, with its own text and tip (a window may add
// the buttons of its commands to its frame's bar); enabled like the bar's other buttons.
QAction *AddCommandButton(QToolBar *bar, int id, const QString &text, const QString &tip,
                          std::function<CommandTarget *()> route);

// Applies the route's update handlers to the actions (recursing into popups).
void UpdateActions(const QList<QAction *> &actions, CommandTarget *route);

// Shows a popup at a global position and, when a command is chosen, sends it along the
// route; returns the chosen id or 0. Tests may answer it without a window (see below).
int TrackPopupMenu(const resources::MenuItem &popup, const QPoint &globalPos, CommandTarget *route,
                   QWidget *parent = nullptr);

// While alive, TrackPopupMenu answers with the given ids in order (0 = dismissed) instead of
// showing the menu, and records the ids the shown menu held and their enabled states.
class ScriptedPopupMenus {
public:
    explicit ScriptedPopupMenus(QList<int> choices);
    ~ScriptedPopupMenus();
    struct Shown {
        QList<int> ids;
        QList<bool> enabled;
    };
    const QList<Shown> &ShownMenus() const { return m_shown; }

private:
    friend int TrackPopupMenu(const resources::MenuItem &, const QPoint &, CommandTarget *, QWidget *);
    QList<int> m_choices;
    QList<Shown> m_shown;
    ScriptedPopupMenus *m_outer;
};

} // namespace platform
