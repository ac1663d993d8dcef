// Database errors of commands: shown once, in the application's words.
#include "platform/shell/DbErrorBoundary.h"

#include "platform/message/ActionReport.h"

#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"

namespace platform {

namespace {
DbErrorWordingFunction &TextFunction() {
    static DbErrorWordingFunction text;
    return text;
}

DbErrorHandler &Handler() {
    static DbErrorHandler handler;
    return handler;
}
} // namespace

void SetDbErrorWording(DbErrorWordingFunction text) {
    TextFunction() = std::move(text);
}

QString DbErrorWording(const DbError &error) {
    if (TextFunction())
        return TextFunction()(error);
    return QStringLiteral("数据库操作出错：") + error.Text();
}

void ShowDbError(const DbError &error) {
    ReportError(DbErrorWording(error));
}

void SetDbErrorHandler(DbErrorHandler handler) {
    Handler() = std::move(handler);
}

bool GuardDbErrors(const std::function<void()> &work) {
    // The lists the command changed read their rows again once it has ended.
    const ScopedOutcomeDelivery delivery;
    for (;;) {
        try {
            work();
            return true;
        } catch (const DbError &e) {
            if (!Handler()) {
                ShowDbError(e);
                return false;
            }
            if (!Handler()(e))
                return false;
        }
    }
}

} // namespace platform
