// A list's own context menu commands; see the header.
#include "ui/widgets/ListPopupCommands.h"

#include <QAction>
#include <QMenu>

namespace listsupport {

// Edits a list's context menu by the command ids its actions carry. RemoveCommands walks a copy of
// the action list, so taking actions out does not disturb the loop.
void RemoveCommands(QMenu *popup, const QList<int> &ids) {
    for (QAction *action : popup->actions())
        if (!action->isSeparator() && ids.contains(action->data().toInt()))
            popup->removeAction(action);
}

void InsertOwnCommands(QMenu *popup, const QList<QPair<int, QString>> &commands, int before,
                       const QList<int> &removed) {
    QAction *anchor = nullptr;
    for (QAction *action : popup->actions())
        if (!action->isSeparator() && action->data().toInt() == before)
            anchor = action;
    for (const auto &[id, text] : commands) {
        auto *action = new QAction(text, popup);
        action->setData(id);
        popup->insertAction(anchor, action);
    }
    popup->insertSeparator(anchor);
    // Comes last, so that the command used as anchor may itself be among those removed.
    RemoveCommands(popup, removed);
}

} // namespace listsupport
