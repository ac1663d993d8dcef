// The one way a command acts only on the row its window showed. A list proposes the largest code + 1
// for a new row, so the code of a row deleted by another copy comes back at once for the next new
// one: that a row still exists under its key does not tell the row shown from a new one. A delete,
// a change, a review, a grant or revoke, and an add (for what it is stored under or refers to)
// therefore keep the row as their window read it and, under the write lock, read it again by its
// key and compare:
// - a delete compares the row as listed, every column it showed;
// - a change compares the columns that name the row to its user (its code and name), so that a
//   field another copy changed and this OK does not write stays, while a row renamed meanwhile,
//   which cannot be told from one deleted and made anew, is refused;
// - an add compares what it is stored under (a parent code, a currency, a template).
// Refused, nothing is written and the user is told in one sentence, ChangedElsewhere.
//
//   CShownRow<CCurrencyRecord> shown(listed, [code](Database &db) { return LoadCurrency(db, code); });
//   RunWhileShown(db, shown, QStringLiteral("外币0002"), ShownRowAct::Delete, [&] { ... });
#pragma once

#include "app/CheckedWrite.h"
#include "platform/db/Database.h"

#include <QString>

#include <concepts>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

// What a refused command did not do: the last words of its refusal.
enum class ShownRowAct {
    Delete, // 未删除！
    Save,   // 未存盘！
};

// "<what>已被其他窗口或其他程序修改或删除，未删除！" or "…，未存盘！": the refusal of a command whose row, or
// what it is stored under, is no longer as its window showed it.
QString ChangedElsewhere(const QString &what, ShownRowAct act);
// The same with the command's own last words ("上年结余表的结余数未存盘！", "请重新打开该凭证。").
QString ChangedElsewhere(const QString &what, const QString &notDone);
// "<what>已被其他窗口或其他程序修改，<notDone>": a row known to be stored under another key now (an
// operator renumbered), not deleted.
QString ChangedByOthers(const QString &what, const QString &notDone);

// A row as a window showed it, with the reader that finds it again by its key (empty when no row
// holds the key) and what counts as the same row: the row's own == unless the command compares
// only the columns that name it.
template <class Row> class CShownRow {
public:
    using Loader = std::function<std::optional<Row>(platform::Database &db)>;
    using Same = std::function<bool(const Row &stored, const Row &shown)>;

    CShownRow(Row shown, Loader load, Same same = {})
        : m_shown(std::move(shown)), m_load(std::move(load)), m_same(std::move(same)) {}

    const Row &Get() const { return m_shown; }

    // The row stored under the key now, read on the caller's connection (under its lock).
    std::optional<Row> Stored(platform::Database &db) const { return m_load(db); }

    // Whether the row stored under the key is the row shown.
    bool StillShown(platform::Database &db) const {
        const std::optional<Row> stored = m_load(db);
        if (!stored)
            return false;
        if (m_same)
            return m_same(*stored, m_shown);
        if constexpr (std::equality_comparable<Row>)
            return *stored == m_shown;
        else
            throw std::logic_error("CShownRow of a row without == needs its comparison");
    }

    // The check of a checked write, run under its lock: empty while the row is as shown.
    CWriteRefusal Check(platform::Database &db, const QString &what, ShownRowAct act) const {
        return StillShown(db) ? CWriteRefusal() : CWriteRefusal(ChangedElsewhere(what, act));
    }
    CWriteRefusal Check(platform::Database &db, const QString &refusal) const {
        return StillShown(db) ? CWriteRefusal() : CWriteRefusal(refusal);
    }

private:
    Row m_shown;
    Loader m_load;
    Same m_same;
};

// Runs write in one write transaction only while the row is stored as shown (RunCheckedWrite, the
// comparison first, under the lock). Returns true when the write ran and was committed; refused,
// nothing is written and the refusal is told after the rollback or handed back in refused.
template <class Row, class Write>
bool RunWhileShown(platform::Database &db, const CShownRow<Row> &shown, const QString &what, ShownRowAct act,
                   Write &&write, CWriteRefusal *refused = nullptr) {
    return RunCheckedWrite(
        db, [&] { return shown.Check(db, what, act); }, std::forward<Write>(write), refused);
}
