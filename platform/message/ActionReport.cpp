// The receiver of action reports.
#include "platform/message/ActionReport.h"

namespace platform {

namespace {

ActionReceiver &Receiver() {
    static ActionReceiver receiver;
    return receiver;
}

} // namespace

void SetActionReceiver(ActionReceiver receiver) {
    Receiver() = std::move(receiver);
}

void ReportAction(const QString &text) {
    if (Receiver() && !text.isEmpty())
        Receiver()(text, false);
}

void ReportActionNote(const QString &text) {
    if (Receiver() && !text.isEmpty())
        Receiver()(text, true);
}

ScopedActionReports::ScopedActionReports() : m_previous(Receiver()) {
    Receiver() = [this](const QString &text, bool) { m_texts << text; };
}

ScopedActionReports::~ScopedActionReports() {
    Receiver() = std::move(m_previous);
}

} // namespace platform
