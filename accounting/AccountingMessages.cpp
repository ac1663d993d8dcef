/*
 * Hands each text unchanged to the platform function of the same name, adding nothing of its own.
 */
#include "accounting/AccountingMessages.h"

#include "platform/message/MessageService.h"

namespace zw {

void Inform(const QString &text) {
    platform::Inform(text);
}

void Warn(const QString &text) {
    platform::Warn(text);
}

void ReportError(const QString &text) {
    platform::ReportError(text);
}

} // namespace zw
