// A list's own commands in its context menu: added before one of the standard commands, and
// standard commands the list does not offer taken away. Actions carry their command id as data.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QMenu;

namespace listsupport {

// Takes the commands ids out of popup.
void RemoveCommands(QMenu *popup, const QList<int> &ids);
// Inserts commands (id, text) and a separator before the command before (at the end when popup
// has none), then takes the commands removed out.
void InsertOwnCommands(QMenu *popup, const QList<QPair<int, QString>> &commands, int before,
                       const QList<int> &removed);

} // namespace listsupport
