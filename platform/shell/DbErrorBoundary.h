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

// What the boundary does with an error: true runs the work again (the application asks so for
// a busy year file), false ends it (the handler has told the user). Without a handler the
// error is shown and the work ends.
using DbErrorHandler = std::function<bool(const DbError &)>;
void SetDbErrorHandler(DbErrorHandler handler);

// Runs work; a DbError it throws is handled as above and ends there. True when work ran
// without one.
bool GuardDbErrors(const std::function<void()> &work);

} // namespace platform
