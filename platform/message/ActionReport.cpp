// The receiver of action reports.
#include "platform/message/ActionReport.h"
#include "platform/message/ToldBoxes.h"

#include <QList>
#include <QPair>

#include <algorithm>
#include <utility>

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

namespace {

// What the command under way has told: whether it reported a line, and the last box it told
// without a question (left as its line at its end when it reported none).
struct ToldSoFar {
    bool lineSaid = false;    // by the command under way
    bool contextSaid = false; // by any command of the modal context (ScopedOutcomeContext)
    QString lastBox;
};

ToldSoFar &Told() {
    static ToldSoFar told;
    return told;
}

// What the commands under way in the contexts around the current one have told, innermost last.
QList<ToldSoFar> &OuterTold() {
    static QList<ToldSoFar> outer;
    return outer;
}

} // namespace

void ReportAction(const QString &text) {
    if (text.isEmpty())
        return;
    NoteLineShown();
    if (Receiver())
        Receiver()(text, false);
}

void NoteLineShown() {
    Told().lineSaid = true;
    Told().contextSaid = true;
}

void NoteToldBox(const QString &text, unsigned style) {
    // Boxes with a question are answered by the user, who then knows what he chose.
    constexpr unsigned kTypeMask = 0xF, kOk = 0x0, kOkStop = 0x8;
    const unsigned type = style & kTypeMask;
    if ((type == kOk || type == kOkStop) && !RefusalLine(text).isEmpty())
        Told().lastBox = text;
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

namespace {

// The commands under way (ScopedOutcomeDelivery), and the rows their outcomes named, by kind in
// the order first named, each kind's keys in the order named; an outcome that named no rows of a
// kind has every row of it read again.
struct PendingOutcomes {
    int depth = 0;
    QList<PendingOutcomeRows> rows;
};

PendingOutcomes &Pending() {
    static PendingOutcomes pending;
    return pending;
}

void Notify(const RowKind *rows, const QStringList &keys) {
    // A listener may end others while it reads (a list that closes its window): each is told only
    // while it is still listening.
    const QList<RowsListener *> listening = Listeners();
    for (RowsListener *listener : listening)
        if (Listeners().contains(listener) && &listener->Rows() == rows)
            listener->Notify(keys);
}

} // namespace

void ReportWriteOutcome(const WriteOutcome &outcome) {
    ReportAction(RefusalLine(outcome.line));
    if (outcome.rows)
        ReportRowsRewritten(*outcome.rows, outcome.keys);
}

void ReportRowsRewritten(const RowKind &kind, const QStringList &named) {
    PendingOutcomes &pending = Pending();
    if (pending.depth == 0) {
        Notify(&kind, named);
        return;
    }
    auto entry = std::find_if(pending.rows.begin(), pending.rows.end(),
                              [&kind](const PendingOutcomeRows &rows) { return rows.rows == &kind; });
    if (entry == pending.rows.end()) {
        pending.rows.append(PendingOutcomeRows{&kind, {}, {}, false});
        entry = pending.rows.end() - 1;
    }
    if (named.isEmpty())
        entry->whole = true;
    if (entry->whole) {
        entry->keys.clear();
        entry->named.clear();
        return;
    }
    for (const QString &key : named)
        if (!entry->named.contains(key)) {
            entry->named.insert(key);
            entry->keys << key;
        }
}

void DeliverPendingOutcomes() {
    // What a listener's reading reports meanwhile waits for the next round, or for its own
    // command's end.
    PendingOutcomes &pending = Pending();
    while (!pending.rows.isEmpty()) {
        const PendingOutcomeRows rows = pending.rows.takeFirst();
        Notify(rows.rows, rows.whole ? QStringList() : rows.keys);
    }
}

ScopedOutcomeContext::ScopedOutcomeContext() : m_depth(Pending().depth), m_rows(std::move(Pending().rows)) {
    Pending().depth = 0;
    Pending().rows.clear();
    OuterTold().append(std::exchange(Told(), {}));
}

ScopedOutcomeContext::~ScopedOutcomeContext() {
    DeliverPendingOutcomes();
    Pending().depth = m_depth;
    Pending().rows = std::move(m_rows);
    // A line the dialog's commands said counts for the command that opened it; else a box its
    // own buttons told outside any command of theirs is that command's to leave.
    const ToldSoFar inner = std::exchange(Told(), OuterTold().takeLast());
    if (inner.contextSaid)
        NoteLineShown();
    else if (!inner.lastBox.isEmpty())
        Told().lastBox = inner.lastBox;
}

ScopedOutcomeDelivery::ScopedOutcomeDelivery() {
    if (Pending().depth++ == 0) {
        Told().lineSaid = false;
        Told().lastBox.clear();
    }
}

ScopedOutcomeDelivery::~ScopedOutcomeDelivery() {
    if (--Pending().depth != 0)
        return;
    // A command that said nothing but a box leaves that box's words as its line.
    if (ToldSoFar &told = Told(); !told.lineSaid && !told.lastBox.isEmpty())
        ReportAction(RefusalLine(told.lastBox));
    DeliverPendingOutcomes();
}

RowsListener::RowsListener(const RowKind &rows, std::function<void(const QStringList &keys)> onOutcome)
    : m_rows(rows), m_onOutcome(std::move(onOutcome)) {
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
