#include "accounting/AccountingMessages.h"

#include "platform/shell/MessageBox.h"

namespace zw {

void Inform(const QString &text) {
    platform::MessageBox(text, QString(), platform::MB_OK | platform::MB_ICONINFORMATION);
}

void Warn(const QString &text) {
    platform::MessageBox(text, QString(), platform::MB_OK | platform::MB_ICONWARNING);
}

void ReportError(const QString &text) {
    platform::MessageBox(text, QString(), platform::MB_OK | platform::MB_ICONERROR);
}

} // namespace zw
