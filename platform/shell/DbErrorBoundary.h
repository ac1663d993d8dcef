// The one place where a database error thrown by a command ends: it is shown to the user in the
// system's words and goes no further, so none reaches Qt's event loop.
//
// Command dispatch (CommandTarget) runs every handler through it; dialogs and the few entries
// that Qt calls directly (a tab changing, a window closing) use GuardDbErrors themselves.
#pragma once

#include <QString>
#include <functional>

namespace platform {

class DbError;

// How a database error reads for the user. The application installs its own wording; the
// default is "数据库操作出错：" followed by the database's text.
using DbErrorWordingFunction = std::function<QString(const DbError &)>;
void SetDbErrorWording(DbErrorWordingFunction text);
QString DbErrorWording(const DbError &error);

// Shows the error in an error box.
void ShowDbError(const DbError &error);

// Runs work; a DbError it throws is shown and ends there. True when work ran without one.
bool GuardDbErrors(const std::function<void()> &work);

} // namespace platform
