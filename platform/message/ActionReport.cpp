// The receiver of action reports.
#include "platform/message/ActionReport.h"

#include <QList>

namespace platform {

namespace {

ActionReceiver &Receiver() {
    static ActionReceiver receiver;
    return receiver;
}

// The windows listening for outcomes, in the order they began to; a window listens while it lives.
QList<RowsListener *> &Listeners() {
    static QList<RowsListener *> listeners;
    return listeners;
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

QString RefusalLine(const QString &boxText) {
    QStringList parts;
    for (const QString &line : boxText.split(QLatin1Char('\n'))) {
        const QString part = line.trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

void ReportWriteOutcome(const WriteOutcome &outcome) {
    ReportAction(RefusalLine(outcome.line));
    if (outcome.rows.isEmpty())
        return;
    // A listener may end others while it reads (a list that closes its window): each is told only
    // while it is still listening.
    const QList<RowsListener *> listening = Listeners();
    for (RowsListener *listener : listening)
        if (Listeners().contains(listener) && listener->Rows() == outcome.rows)
            listener->Notify(outcome.keys);
}

RowsListener::RowsListener(QString rows, std::function<void(const QStringList &keys)> onOutcome)
    : m_rows(std::move(rows)), m_onOutcome(std::move(onOutcome)) {
    Listeners() << this;
}

RowsListener::~RowsListener() {
    Listeners().removeAll(this);
}

void RowsListener::Notify(const QStringList &keys) const {
    if (m_onOutcome)
        m_onOutcome(keys);
}

ScopedActionReports::ScopedActionReports() : m_previous(Receiver()) {
    Receiver() = [this](const QString &text, bool) { m_texts << text; };
}

ScopedActionReports::~ScopedActionReports() {
    Receiver() = std::move(m_previous);
}

} // namespace platform
