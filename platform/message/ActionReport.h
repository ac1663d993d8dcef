// What an action that changed the books did, told to the user without a window: "3 张凭证已复核",
// "已结账：03月". The main window shows each report in its status bar and adds it to its
// information box; without a receiver (a run without windows) reports go nowhere. A write's
// outcome (WriteOutcome) is such a line, and the windows that show its rows hear of it.
//
// Tests install a ScopedActionReports and read what was reported.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// continuesWork: the line belongs to the work under way (a note on the action being done), so
// what that work said before it stays current.
using ActionReceiver = std::function<void(const QString &text, bool continuesWork)>;

// The receiver reports go to; an empty one drops them.
void SetActionReceiver(ActionReceiver receiver);
// Reports what an action did.
void ReportAction(const QString &text);
// Reports a note on the action under way ("the log row is written later"), said beside what that
// action says rather than as work of its own.
void ReportActionNote(const QString &text);

// A refused command (nothing written, or less than asked) leaves its line as every save does, so
// that the status bar and the information box say what was not done and no earlier line stands
// as this command's: the code that ran the write, or decided the refusal, reports the refusal's
// sentence on one line (RefusalLine) as its outcome, after its box. A command that says more
// (which of its rows it did) reports that after it.
// A box's text on one line: its lines trimmed and joined by a space.
QString RefusalLine(const QString &boxText);

// One kind of rows that windows show and writes change ("客户", "存货单据0"), declared once as a
// constant that the writer and the listener both name:
//   inline constexpr platform::RowKind kCurrencyRows{u"外币"};
// Kinds are told apart by the constant itself, never by its text: a kind named wrongly does not
// compile, and a second constant of the same text is another kind that no one hears.
class RowKind {
public:
    explicit constexpr RowKind(const char16_t *name) : m_name(name) {}
    RowKind(const RowKind &) = delete;
    RowKind &operator=(const RowKind &) = delete;

    QString Name() const { return QString::fromUtf16(m_name); }

private:
    const char16_t *m_name;
};

// What one write, or one command's run of writes, did to rows a window shows, told once by the
// code that ran it (the write runner, CWriteOutcome; a run's summary): the rows it acted on (their
// kind and keys), done or refused, and the line that says so (a refusal's own sentence on one
// line, RefusalLine).
struct WriteOutcome {
    // The kind of rows, as the windows that show them listen for it; none: the line alone, no
    // window reads again.
    const RowKind *rows = nullptr;
    // The rows acted on, done and refused alike, by the key each window lists them under.
    QStringList keys;
    // What was done or why not, on one line (RefusalLine); empty: nothing to say beyond the lines
    // the command's refusals left.
    QString line;

    WriteOutcome(const RowKind &kind, QStringList rowKeys, QString text)
        : rows(&kind), keys(std::move(rowKeys)), line(std::move(text)) {}
    WriteOutcome(const RowKind *kind, QStringList rowKeys, QString text)
        : rows(kind), keys(std::move(rowKeys)), line(std::move(text)) {}
};

// Reports outcome.line as the line (ReportAction) and then tells every window listening for
// outcome.rows, so that it reads again what is stored now.
void ReportWriteOutcome(const WriteOutcome &outcome);
// Tells the windows listening for rows that a write just reported (with its line) also rewrote
// the rows of keys: a customer's new code rewrites the bills that name it.
void ReportRowsRewritten(const RowKind &rows, const QStringList &keys);

// While it lives, rows named in an outcome of its kind are handed to onOutcome (the keys acted on),
// on the thread that reported it, once the outcome's line is reported: a list reads them again and
// keeps selected the rows it showed selected, by what names them.
class RowsListener {
public:
    RowsListener(const RowKind &rows, std::function<void(const QStringList &keys)> onOutcome);
    ~RowsListener();
    RowsListener(const RowsListener &) = delete;
    RowsListener &operator=(const RowsListener &) = delete;

    const RowKind &Rows() const { return m_rows; }
    void Notify(const QStringList &keys) const;

private:
    const RowKind &m_rows;
    std::function<void(const QStringList &keys)> m_onOutcome;
};

// A command's outcomes reach the windows listening for their rows once the command has ended:
// while one of these lives (every command runs inside one: GuardDbErrors holds it), an outcome's
// line is reported at once, but its rows wait, and the outermost one's end tells each kind once,
// with every key named. A list thus never reads its rows again in the middle of a command that
// still acts on the rows it read (the next row of a delete over several), and never lets such a
// command compare what its user never saw.
class ScopedOutcomeDelivery {
public:
    ScopedOutcomeDelivery();
    ~ScopedOutcomeDelivery();
    ScopedOutcomeDelivery(const ScopedOutcomeDelivery &) = delete;
    ScopedOutcomeDelivery &operator=(const ScopedOutcomeDelivery &) = delete;
};

// The rows of one kind that outcomes named while a command was under way; every row of the kind
// when one of them named none.
struct PendingOutcomeRows {
    const RowKind *rows = nullptr;
    QStringList keys;
    QSet<QString> named;
    bool whole = false;
};

// A modal window opened amid a command runs commands of its own: while one of these lives (the
// modal dialog runner holds it), outcomes reach their listeners as if no command were under way,
// and what the opening command's outcomes left waiting waits on for that command's end.
class ScopedOutcomeContext {
public:
    ScopedOutcomeContext();
    ~ScopedOutcomeContext();
    ScopedOutcomeContext(const ScopedOutcomeContext &) = delete;
    ScopedOutcomeContext &operator=(const ScopedOutcomeContext &) = delete;

private:
    int m_depth;
    QList<PendingOutcomeRows> m_rows;
};

// Tells the listeners now what waits for them: a command about to select in a list it changed
// (the row after a delete) has it read first.
void DeliverPendingOutcomes();

// Records the reports made while it lives, in place of the receiver installed before.
class ScopedActionReports {
public:
    ScopedActionReports();
    ~ScopedActionReports();
    ScopedActionReports(const ScopedActionReports &) = delete;
    ScopedActionReports &operator=(const ScopedActionReports &) = delete;

    const QStringList &Texts() const { return m_texts; }
    QString Last() const { return m_texts.isEmpty() ? QString() : m_texts.last(); }

private:
    QStringList m_texts;
    ActionReceiver m_previous;
};

} // namespace platform
