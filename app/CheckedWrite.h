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
#include "platform/message/MessageService.h"

#include <QString>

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

// The one transaction runner of the writes that rely on what they find under the write lock
// (RunCheckedWrite, CLoadedRows::Save): runs body in one write transaction and commits it only
// when body hands back no refusal; refused, the transaction is rolled back and the refusal put in
// refused, untold. Returns true when committed. Inside a transaction the caller began, it joins:
// the caller commits or rolls back. A database error rolls back and propagates.
template <class Body> bool RunWriteTransaction(platform::Database &db, Body &&body, CWriteRefusal &refused) {
    platform::ScopedTransaction transaction(&db);
    CWriteRefusal refusal = body();
    if (!refusal.Refused()) {
        transaction.Commit();
        return true;
    }
    refused = std::move(refusal);
    return false;
}

// Runs check and then write in one write transaction, the check under the write lock; check
// returns a CWriteRefusal (or a QString), write returns nothing, or a refusal of its own found under
// the lock. Returns true when the write ran and was committed. Refused, nothing is written and the
// refusal is told after the rollback, or, with refused given, handed back there untold (an ask
// again is never told: the caller asks). Inside a transaction the caller began, the caller rolls
// back and tells the refusal once its lock is given back, so refused must be given there: a call
// without it throws std::logic_error before it does anything, for a refusal it could neither tell
// (the caller's lock is still held) nor hand back would be lost. A database error rolls back and
// propagates.
template <class Check, class Write>
bool RunCheckedWrite(platform::Database &db, Check &&check, Write &&write, CWriteRefusal *refused = nullptr) {
    const bool joined = db.InTransaction();
    if (joined && !refused)
        throw std::logic_error(
            "RunCheckedWrite inside a transaction of its caller needs a refusal to hand back");
    CWriteRefusal refusal;
    const bool committed = RunWriteTransaction(
        db,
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
        refusal);
    if (committed)
        return true;
    if (refused)
        *refused = refusal;
    else if (refusal.ToTell())
        platform::ShowMessage(refusal.text, refusal.style);
    return false;
}
