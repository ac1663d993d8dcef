// Database errors of commands: shown once, in the application's words.
#include "platform/shell/DbErrorBoundary.h"

#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"

namespace platform {

namespace {
DbErrorTextFunction &TextFunction() {
    static DbErrorTextFunction text;
    return text;
}
} // namespace

void SetDbErrorText(DbErrorTextFunction text) {
    TextFunction() = std::move(text);
}

QString DbErrorText(const DbError &error) {
    if (TextFunction())
        return TextFunction()(error);
    return QStringLiteral("数据库操作出错：") + error.Text();
}

void ShowDbError(const DbError &error) {
    ReportError(DbErrorText(error));
}

bool GuardDbErrors(const std::function<void()> &work) {
    try {
        work();
        return true;
    } catch (const DbError &e) {
        ShowDbError(e);
        return false;
    }
}

} // namespace platform
