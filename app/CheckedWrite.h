// The one way a write that relies on a check runs: is the row still used, does it still exist, is
// the month still empty, is the code still free, are there still no vouchers of its own. Several
// copies share a file; a check made before the write lock is taken answers for the file as it was,
// and another copy's commit may land while the write waits for the lock, so that the write then
// deletes or replaces what that copy just stored.
//
// RunCheckedWrite takes the check with the write and runs both in one write transaction, the check
// first, after the lock is taken. The check answers with a refusal (empty: the write may go on);
// the write may refuse too, from what it finds under the same lock. A refusal writes nothing: the
// transaction is rolled back and the refusal is told once the lock is given back, never while it
// is held, for a box that waits for the user would keep every other copy's write waiting.
//
// A command that asks first (replace what is there?) asks with no lock held, from a reading of its
// own, and hands its check what the answer was given for; when the file no longer is so under the
// lock, the check refuses (CWriteRefusal::askAgain) and the command asks again from what is there
// now.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <type_traits>
#include <utility>

// Why a checked write did not run. An empty text: it may run.
struct CWriteRefusal {
    QString text;
    // The box the text is told in.
    unsigned style = platform::MB_OK | platform::MB_ICONWARNING;
    // The file changed under a question the command asked: it asks again instead of telling text.
    bool askAgain = false;

    // The write declined and has said why itself (a key another row holds, found under the lock):
    // rolled back, nothing more is told.
    bool declined = false;

    CWriteRefusal() = default;
    CWriteRefusal(QString refusal, unsigned boxStyle = platform::MB_OK | platform::MB_ICONWARNING)
        : text(std::move(refusal)), style(boxStyle) {}
    static CWriteRefusal AskAgain() {
        CWriteRefusal refusal;
        refusal.askAgain = true;
        return refusal;
    }
    static CWriteRefusal Declined() {
        CWriteRefusal refusal;
        refusal.declined = true;
        return refusal;
    }
    bool Refused() const { return askAgain || declined || !text.isEmpty(); }
    // Whether there is a text to tell: neither an ask again nor a write that declined.
    bool ToTell() const { return !askAgain && !declined && !text.isEmpty(); }
};

// What a checked write tells once its transaction has ended, given by every caller of the runner
// (RunCheckedWrite, CLoadedRows::Save), so that no checked write ends unheard: the kind of rows it
// acts on, as the windows that show them listen for it (a platform::RowKind), the keys of those
// rows, and the line said once it is committed. Refused, the line is the refusal's sentence, told
// after its box. The runner publishes either as one outcome (platform::ReportWriteOutcome): the
// line is reported and every list of that kind reads the rows named again.
struct CWriteOutcome {
    const platform::RowKind *rows = nullptr;
    QStringList keys;
    // The line once committed; empty: nothing to say beyond the rows read again.
    QString done;
    // One write of a command's run over many rows: the command tells its one summary outcome at its
    // end (CInvItemSeries::ReportDone, the voucher run's line). The runner publishes no commit of
    // such a write, and a refusal only when it tells the refusal in its own box; one handed back is
    // the run's to tell.
    bool inRun = false;

    CWriteOutcome() = default;
    CWriteOutcome(const platform::RowKind &rowsKind, QStringList rowKeys, QString doneLine = QString())
        : rows(&rowsKind), keys(std::move(rowKeys)), done(std::move(doneLine)) {}
    // A write of a run whose outcome the run tells at its end.
    static CWriteOutcome InRun() {
        CWriteOutcome outcome;
        outcome.inRun = true;
        return outcome;
    }
    static CWriteOutcome InRun(const platform::RowKind &rowsKind, QStringList rowKeys = QStringList()) {
        CWriteOutcome outcome(rowsKind, std::move(rowKeys));
        outcome.inRun = true;
        return outcome;
    }
};

// Publishes what a write did once its transaction has ended: committed, outcome's done line;
// refused with a sentence to tell, that sentence on one line (an ask again and a write that
// declined and said why itself publish nothing; a write of a run, see inRun). Every list of
// outcome.rows reads outcome.keys again.
inline void PublishWriteOutcome(const CWriteOutcome &outcome, bool committed, const CWriteRefusal &refusal,
                                bool refusalShownHere) {
    if (committed) {
        if (!outcome.inRun)
            platform::ReportWriteOutcome({outcome.rows, outcome.keys, outcome.done});
    } else if (refusal.ToTell() && (refusalShownHere || !outcome.inRun)) {
        platform::ReportWriteOutcome({outcome.rows, outcome.keys, platform::RefusalLine(refusal.text)});
    }
}

// How the runner tells a refusal: in a box of its own (then its line), or handed back to the caller
// with only its line published.
enum class RefusalBox { Show, HandBack };

// The one transaction runner of the writes that rely on what they find under the write lock
// (RunCheckedWrite, CLoadedRows::Save): runs body in one write transaction and commits it only
// when body hands back no refusal; refused, the transaction is rolled back and the refusal put in
// refused. Once the transaction has ended it publishes outcome (PublishWriteOutcome), a refusal
// after its box when box is Show. Returns true when committed. Inside a transaction the caller
// began, it joins: the caller commits or rolls back, and tells what came of it; nothing is
// published or shown here. A database error rolls back and propagates, nothing published.
template <class Body>
bool RunWriteTransaction(platform::Database &db, const CWriteOutcome &outcome, Body &&body,
                         CWriteRefusal &refused, RefusalBox box = RefusalBox::HandBack) {
    const bool joined = db.InTransaction();
    bool committed = false;
    {
        platform::ScopedTransaction transaction(&db);
        CWriteRefusal refusal = body();
        if (!refusal.Refused()) {
            transaction.Commit();
            committed = true;
        } else {
            refused = std::move(refusal);
        }
    }
    if (joined)
        return committed;
    if (!committed && box == RefusalBox::Show && refused.ToTell())
        platform::ShowMessage(refused.text, refused.style);
    PublishWriteOutcome(outcome, committed, refused, box == RefusalBox::Show);
    return committed;
}

// Runs check and then write in one write transaction, the check under the write lock; check
// returns a CWriteRefusal (or a QString), write returns nothing, or a refusal of its own found under
// the lock. Returns true when the write ran and was committed. Refused, nothing is written and the
// refusal is told after the rollback, or, with refused given, handed back there for the caller to
// show (an ask again is never told: the caller asks); either way its line is published with
// outcome, as a commit's done line is. Inside a transaction the caller began, the caller rolls
// back and tells the refusal once its lock is given back, so refused must be given there: a call
// without it throws std::logic_error before it does anything, for a refusal it could neither tell
// (the caller's lock is still held) nor hand back would be lost. A database error rolls back and
// propagates.
template <class Check, class Write>
bool RunCheckedWrite(platform::Database &db, const CWriteOutcome &outcome, Check &&check, Write &&write,
                     CWriteRefusal *refused = nullptr) {
    const bool joined = db.InTransaction();
    if (joined && !refused)
        throw std::logic_error(
            "RunCheckedWrite inside a transaction of its caller needs a refusal to hand back");
    CWriteRefusal refusal;
    const bool committed = RunWriteTransaction(
        db, outcome,
        [&]() -> CWriteRefusal {
            CWriteRefusal checked(check());
            if (checked.Refused())
                return checked;
            if constexpr (std::is_void_v<std::invoke_result_t<Write>>) {
                write();
                return {};
            } else {
                return CWriteRefusal(write());
            }
        },
        refusal, refused ? RefusalBox::HandBack : RefusalBox::Show);
    if (committed)
        return true;
    if (refused)
        *refused = refusal;
    return false;
}
