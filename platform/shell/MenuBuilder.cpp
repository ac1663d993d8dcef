// Building Qt menus and tool bars from numbered resources.
#include "platform/shell/MenuBuilder.h"

#include "platform/message/MessageService.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/Headless.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPoint>
#include <QToolBar>

namespace platform {

namespace {
// Innermost live script, or null when popups go to the user. It is not owned here: the
// ScriptedPopupMenus objects set and restore it themselves.
ScriptedPopupMenus *g_popupScript = nullptr;
const char *const kIdProperty = "norvanCommandId";

// The route is a function rather than a pointer, so the target is looked up at each trigger; a
// null function or a null target drops the command.
QAction *MakeAction(QObject *parent, int id, const QString &text, std::function<CommandTarget *()> route) {
    auto *action = new QAction(text, parent);
    action->setProperty(kIdProperty, id);
    const QString tip = resources::ResourceRegistry::Instance().CommandTip(id);
    if (!tip.isEmpty())
        action->setToolTip(tip);
    const QString prompt = resources::ResourceRegistry::Instance().CommandPrompt(id);
    if (!prompt.isEmpty())
        action->setStatusTip(prompt);
    // The action is also the connection's context object, so the handler goes when the action is
    // deleted.
    QObject::connect(action, &QAction::triggered, action, [id, route]() {
        if (CommandTarget *target = route ? route() : nullptr)
            target->ExecuteCommand(id);
    });
    return action;
}

// Flattens nested popups depth first, in display order; separators and items with id 0 add
// nothing.
void CollectIds(const QList<resources::MenuItem> &items, QList<int> &ids) {
    for (const resources::MenuItem &item : items) {
        if (item.IsPopup())
            CollectIds(item.children, ids);
        else if (item.id != 0)
            ids << item.id;
    }
}
} // namespace

// An action without the property gives 0 as well, so 0 means "no command" to callers.
int CommandIdOf(const QAction *action) {
    return action ? action->property(kIdProperty).toInt() : 0;
}

// Each nested popup passes through here too, so it gets its own refresh on opening.
void FillMenu(QMenu *menu, const QList<resources::MenuItem> &items, std::function<CommandTarget *()> route) {
    for (const resources::MenuItem &item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            QMenu *sub = menu->addMenu(item.text);
            FillMenu(sub, item.children, route);
        } else {
            menu->addAction(MakeAction(menu, item.id, item.text, route));
        }
    }
    // The class library asks the update handlers just before a popup opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, route]() {
        if (CommandTarget *target = route ? route() : nullptr)
            UpdateActions(menu->actions(), target);
    });
}

void FillMenuBar(QMenuBar *bar, const resources::Menu &menu, std::function<CommandTarget *()> route) {
    for (const resources::MenuItem &item : menu) {
        if (item.IsPopup()) {
            QMenu *popup = bar->addMenu(item.text);
            FillMenu(popup, item.children, route);
        } else if (!item.IsSeparator()) {
            bar->addAction(MakeAction(bar, item.id, item.text, route));
        }
    }
}

// An unknown tool bar number leaves the bar as it was.
void FillToolBar(QToolBar *bar, int toolBarId, std::function<CommandTarget *()> route) {
    const auto &registry = resources::ResourceRegistry::Instance();
    const resources::ToolBar *layout = registry.FindToolBar(toolBarId);
    if (!layout)
        return;
    const QImage strip = registry.Bitmap(toolBarId);
    int image = 0;
    for (int id : layout->ids) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QString text = registry.CommandTip(id);
        if (text.isEmpty())
            text = registry.CommandPrompt(id);
        if (text.isEmpty())
            text = QString::number(id);
        QAction *action = MakeAction(bar, id, text, route);
        // Buttons beyond the strip's end get no icon. With images 16 wide and a strip of 48,
        // images 0 to 2 fit; the next would need 64.
        if (!strip.isNull() && (image + 1) * layout->imageWidth <= strip.width())
            action->setIcon(QIcon(QPixmap::fromImage(
                strip.copy(image * layout->imageWidth, 0, layout->imageWidth, layout->imageHeight))));
        // Separators skip this step, as they have no picture in the strip: ids 5, 0, 6 use images
        // 0 and 1.
        ++image;
        bar->addAction(action);
    }
}

QAction *AddCommandButton(QToolBar *bar, int id, const QString &text, const QString &tip,
                          std::function<CommandTarget *()> route) {
    QAction *action = MakeAction(bar, id, text, std::move(route));
    // Replaces the registry's tip that MakeAction may have set.
    action->setToolTip(tip);
    bar->addAction(action);
    return action;
}

void UpdateActions(const QList<QAction *> &actions, CommandTarget *route) {
    for (QAction *action : actions) {
        if (QMenu *sub = action->menu()) {
            UpdateActions(sub->actions(), route);
            continue;
        }
        const int id = CommandIdOf(action);
        // Separators and the frame's window list entries have no command id, so their state stays
        // as their builder set it.
        if (id == 0 || !route)
            continue;
        const CmdUI ui = route->QueryCommandState(id);
        action->setEnabled(ui.IsEnabled());
        // Any nonzero check value shows as checked. The action stays checkable afterwards, so a
        // later update without a check value has to clear the mark below.
        if (ui.Check()) {
            action->setCheckable(true);
            action->setChecked(*ui.Check() != 0);
        } else if (action->isCheckable()) {
            action->setChecked(false);
        }
        if (ui.Text())
            action->setText(*ui.Text());
    }
}

// Returns the chosen command's id, or 0 when the menu is dismissed. The command has already been
// run by then, so callers must not execute it again.
int TrackPopupMenu(const resources::MenuItem &popup, const QPoint &globalPos, CommandTarget *route,
                   QWidget *parent) {
    // A popup menu waits for the user as a box does: every one is checked, scripted or not.
    CheckWaitingWindow(QStringLiteral("popup menu “%1”").arg(popup.text));
    if (g_popupScript) {
        ScriptedPopupMenus::Shown shown;
        CollectIds(popup.children, shown.ids);
        // States are read before the choice runs, since the command may change them; enabled stays
        // parallel to ids.
        for (int id : shown.ids)
            shown.enabled << (route ? route->QueryCommandState(id).IsEnabled() : false);
        g_popupScript->m_shown << shown;
        // The choice is taken off the list before its command runs, so a popup opened by that
        // command gets the next one. With choices 7, 0 the first menu sends 7, the second is
        // dismissed, and so is each later one.
        const int choice = g_popupScript->m_choices.isEmpty() ? 0 : g_popupScript->m_choices.takeFirst();
        if (choice != 0 && route)
            route->ExecuteCommand(choice);
        return choice;
    }
    if (IsHeadless()) {
        // Nobody can choose: the menu is dismissed, as Escape would dismiss it.
        qWarning("Unscripted popup menu dismissed: %s", qPrintable(popup.text));
        return 0;
    }
    QMenu menu(parent);
    FillMenu(&menu, popup.children, [route]() { return route; });
    QAction *chosen = menu.exec(globalPos);
    // The triggered signal has already sent the command.
    return CommandIdOf(chosen);
}

// Scripts nest: the newest answers the popups, while the outer one keeps its remaining choices.
ScriptedPopupMenus::ScriptedPopupMenus(QList<int> choices)
    : m_choices(std::move(choices)), m_outer(g_popupScript) {
    g_popupScript = this;
}

// Scripts must end in reverse order of creation, as scoped objects do, or the pointer would return
// to the wrong one.
ScriptedPopupMenus::~ScriptedPopupMenus() {
    g_popupScript = m_outer;
}

} // namespace platform
