// The one way a save replaces stored figures: only while they are still stored as its window loaded
// them or stored them last. Several windows of one program and several copies of it work on one
// file; a window that saved without looking would put back a figure another window or copy stored
// since it loaded its own, and nobody would be told.
//
// A window keeps what it loaded as a CLoadedRows: the rows it may replace, as the file handed them
// over (read by the reader the window gives it, the same reader each time). Its save runs through
// Save, which, inside one write transaction (RunWriteTransaction, as every checked write), reads the rows
// again under the write lock and compares them with the loaded ones; only when they are equal does the
// window's write run. The rows are then read back in the same transaction and become what the window knows,
// so its next save goes through and a figure the file keeps differently from the one typed (a DOUBLE column)
// refuses nothing. When they differ, nothing is written, the transaction is rolled back and the refusal is
// told (or handed back) once the write lock is given up: the window keeps what was typed.
//
// A store function that replaces such rows takes the window's CLoadedRows, never an optional one,
// so that no writer can leave the comparison out. Rows is any value with ==; a reader that must
// compare loosely (texts read back without trailing blanks) returns a value whose == says so.
#pragma once

#include "app/CheckedWrite.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"

#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

template <class Rows> class CLoadedRows {
public:
    using Reader = std::function<Rows(platform::Database &db)>;

    // Reads the rows as stored now: what the window shows, and what its save may replace.
    CLoadedRows(platform::Database &db, Reader read) : m_read(std::move(read)), m_rows(m_read(db)) {}

    // Takes rows the caller has just read by the same reader (inside a transaction of its own, say,
    // where it read more beside them).
    CLoadedRows(Reader read, Rows rows) : m_read(std::move(read)), m_rows(std::move(rows)) {}

    const Rows &Get() const { return m_rows; }

    // Reads the rows again, as a window that opens them afresh.
    void Reload(platform::Database &db) { m_rows = m_read(db); }

    // Whether the rows are still stored as loaded: a look before a save asks its questions, so that
    // a save that cannot go through asks nothing. The save itself checks again under the lock.
    bool StillStored(platform::Database &db) const { return m_read(db) == m_rows; }

    // Runs write in one write transaction, only while the rows are stored as loaded, then takes the
    // rows as read back. Refused, it writes nothing and tells refusal through the message service
    // once the transaction is rolled back, or, with reason, puts it there for the caller to show.
    // Either way the runner publishes outcome: its done line once committed, the refusal's sentence
    // once rolled back (RunWriteTransaction). A write that
    // returns bool may decline (a key another row holds, found under the same lock): false rolls
    // back and returns false with nothing told, the write having said why. A write that returns
    // Rows hands back the rows as the file now keeps them, worked out from what it wrote, in place
    // of the reading back (a month of many thousand values is not read twice). Inside a transaction
    // the caller began, a refusal leaves the rollback to the caller, and the rows read back count
    // only once that caller commits: a caller that then rolls back puts back its own copy of this
    // object (Reload would take in what another copy stored meanwhile). A database error rolls
    // back and propagates, the loaded rows untouched.
    template <class Write>
    bool Save(platform::Database &db, const CWriteOutcome &outcome, Write &&write, const QString &refusal,
              QString *reason = nullptr) {
        return Save(
            db, outcome, std::forward<Write>(write), [&refusal](const Rows &) { return refusal; }, reason);
    }

    // The same, the refusal worked out from the rows as stored now (what changed may be named).
    template <class Write, class Refusal>
    requires std::is_invocable_r_v<QString, const Refusal &, const Rows &>
    bool Save(platform::Database &db, const CWriteOutcome &outcome, Write &&write, const Refusal &refusal,
              QString *reason = nullptr) {
        Rows after;
        CWriteRefusal refused;
        const bool stored = RunWriteTransaction(
            db, outcome,
            [&]() -> CWriteRefusal {
                if (const Rows now = m_read(db); !(now == m_rows)) {
                    const QString text = refusal(now);
                    CWriteRefusal changed(text, platform::MB_OK | platform::MB_ICONERROR);
                    changed.declined = text.isEmpty(); // refused all the same
                    return changed;
                }
                if constexpr (std::is_same_v<std::invoke_result_t<Write>, bool>) {
                    if (!write())
                        return CWriteRefusal::Declined();
                    after = m_read(db);
                } else if constexpr (std::is_same_v<std::invoke_result_t<Write>, Rows>) {
                    after = write();
                } else {
                    write();
                    after = m_read(db);
                }
                return {};
            },
            refused, reason ? RefusalBox::HandBack : RefusalBox::Show);
        if (stored) {
            m_rows = std::move(after);
            return true;
        }
        if (reason && refused.ToTell())
            *reason = refused.text;
        return false;
    }

private:
    Reader m_read;
    Rows m_rows;
};
