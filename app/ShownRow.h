// The one way a command acts only on the row its window showed. A list proposes the largest code + 1
// for a new row, so the code of a row deleted by another copy comes back at once for the next new
// one: that a row still exists under its key does not tell the row shown from a new one. A delete,
// a change, a review, a grant or revoke, and an add (for what it is stored under or refers to)
// therefore keep the row as their window read it and, under the write lock, read it again by its
// key and compare:
// - a delete compares the row as listed, every column it showed;
// - a change compares the columns that name the row to its user (its code and name, RowName of its
//   record, compared by SameRowName), so that a field another copy changed and this OK does not
//   write stays, while a row renamed meanwhile, which cannot be told from one deleted and made anew,
//   is refused;
// - an add compares what it is stored under (a parent code, a currency, a template).
// Compare answers same, changed or gone with the row stored now, read once; a command that tells a
// row gone in words of its own takes them from there. Refused, nothing is written and the user is
// told, in one sentence (ChangedElsewhere) unless the command has its own.
//
//   CShownRow<CCurrencyRecord> shown(listed, [code](Database &db) { return LoadCurrency(db, code); });
//   RunWhileShown(db, outcome, shown, QStringLiteral("外币0002"), ShownRowAct::Delete, [&] { ... });
#pragma once

#include "app/CheckedWrite.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>

#include <algorithm>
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

// What names a row to its user, as two rows are compared by it: its code and its name, blanks at
// either end counting for nothing (a list shows them trimmed, a file may keep them padded). Each
// record that a change compares by its name has one function RowName(const Record &) returning it.
struct CRowName {
    QString code;
    QString name;
    CRowName(const QString &rowCode, const QString &rowName)
        : code(rowCode.trimmed()), name(rowName.trimmed()) {}
    bool operator==(const CRowName &) const = default;
};

// The comparison of a change: the stored row is the row shown while RowName of each is the same.
template <class Row> bool SameRowName(const Row &stored, const Row &shown) {
    return RowName(stored) == RowName(shown);
}

// How the row stored under the key compares with the row shown.
enum class ShownRowState {
    Same,    // stored as shown
    Changed, // another row, or the row changed, under the key
    Gone,    // no row under the key
};

// The answer of CShownRow::Compare: the state and the row stored under the key (empty when gone).
template <class Row> struct CShownRowNow {
    ShownRowState state = ShownRowState::Gone;
    std::optional<Row> stored;

    bool Same() const { return state == ShownRowState::Same; }
    bool Gone() const { return state == ShownRowState::Gone; }
    // The refusal of a command that is not to go on: empty while the row is as shown.
    CWriteRefusal Refusal(const QString &what, ShownRowAct act) const {
        return Same() ? CWriteRefusal() : CWriteRefusal(ChangedElsewhere(what, act));
    }
    // The same with words of the command's own, one for a row changed and one for a row gone.
    CWriteRefusal Refusal(const QString &changed, const QString &gone) const {
        return Same() ? CWriteRefusal() : CWriteRefusal(Gone() ? gone : changed);
    }
};

// A row as a window showed it, with the reader that finds it again by its key (empty when no row
// holds the key) and what counts as the same row: the row's own == unless the command compares
// only the columns that name it (SameRowName).
template <class Row> class CShownRow {
public:
    using Loader = std::function<std::optional<Row>(platform::Database &db)>;
    using Same = std::function<bool(const Row &stored, const Row &shown)>;

    CShownRow(Row shown, Loader load, Same same = {})
        : m_shown(std::move(shown)), m_load(std::move(load)), m_same(std::move(same)) {}

    const Row &Get() const { return m_shown; }

    // Reads the row stored under the key now, once, on the caller's connection (under its lock),
    // and answers whether it is the row shown, another, or none.
    CShownRowNow<Row> Compare(platform::Database &db) const {
        CShownRowNow<Row> now;
        now.stored = m_load(db);
        if (now.stored)
            now.state = IsShown(*now.stored) ? ShownRowState::Same : ShownRowState::Changed;
        return now;
    }

    // The row stored under the key now.
    std::optional<Row> Stored(platform::Database &db) const { return m_load(db); }

    // Whether the row stored under the key is the row shown.
    bool StillShown(platform::Database &db) const { return Compare(db).Same(); }

    // The check of a checked write, run under its lock: empty while the row is as shown.
    CWriteRefusal Check(platform::Database &db, const QString &what, ShownRowAct act) const {
        return Compare(db).Refusal(what, act);
    }
    CWriteRefusal Check(platform::Database &db, const QString &refusal) const {
        return Compare(db).Refusal(refusal, refusal);
    }

private:
    bool IsShown(const Row &stored) const {
        if (m_same)
            return m_same(stored, m_shown);
        if constexpr (std::equality_comparable<Row>)
            return stored == m_shown;
        else
            throw std::logic_error("CShownRow of a row without == needs its comparison");
    }

    Row m_shown;
    Loader m_load;
    Same m_same;
};

// The one rule of a delete that takes the rows below a row with it (a branch of a chart: a subject
// and its sub-subjects, a 类款项 and its 目节, a class group of customers or goods and everything in
// it), or moves them up into the row's parent: the user chose the row and what his list read below
// it, so under the write lock the row must be stored as shown (as CShownRow compares it) and the
// rows below it must be the rows the list read, each by what names it (CRowName): a row another
// copy added, renamed or deleted below the row refuses the delete as a row changed. Every such
// delete takes a CShownBranch, which cannot be made without the list's reading.
//
// The same rule holds a delete that takes rows of another table kept under its row (a format's
// keys and values, a template's lines, a currency's rates, an item's links of every unit): those
// are its rows below, each named by what its list reads of it (CListedBranch).
//
// listed holds what the list read with the row, each row by code and name (every row under the
// list's level, say): only the rows strictly below the row's code count, those starting with the
// code and separator (an empty separator, for codes of fixed widths: every longer code starting
// with the code). storedBelow reads, on the connection it is given, the rows under the code now.
template <class Row> class CShownBranch {
public:
    using NamesReader = std::function<QList<CRowName>(platform::Database &db)>;

    CShownBranch(CShownRow<Row> row, const QString &code, const QString &separator,
                 const QList<CRowName> &listed, NamesReader storedBelow)
        : m_row(std::move(row)), m_code(code.trimmed()), m_separator(separator), m_listedBelow(Below(listed)),
          m_storedBelow(std::move(storedBelow)) {}
    // Rows below kept in another table: listedBelow are exactly the rows the window read under the
    // row, storedBelow reads exactly those stored under it now.
    CShownBranch(CShownRow<Row> row, const QList<CRowName> &listedBelow, NamesReader storedBelow)
        : m_row(std::move(row)), m_whole(true), m_listedBelow(Below(listedBelow)),
          m_storedBelow(std::move(storedBelow)) {}

    const Row &Get() const { return m_row.Get(); }

    // Reads the row and the rows below it now (under the caller's lock): Same only while both are
    // as the list read them.
    CShownRowNow<Row> Compare(platform::Database &db) const {
        CShownRowNow<Row> now = m_row.Compare(db);
        if (now.Same() && Below(m_storedBelow(db)) != m_listedBelow)
            now.state = ShownRowState::Changed;
        return now;
    }
    bool StillShown(platform::Database &db) const { return Compare(db).Same(); }
    CWriteRefusal Check(platform::Database &db, const QString &what, ShownRowAct act) const {
        return Compare(db).Refusal(what, act);
    }

private:
    // The rows of names strictly below the code, in code order.
    QList<CRowName> Below(const QList<CRowName> &names) const {
        const QString prefix = m_code + m_separator;
        QList<CRowName> below;
        for (const CRowName &name : names)
            if (m_whole || (name.code.size() > m_code.size() && name.code.startsWith(prefix)))
                below << name;
        std::sort(below.begin(), below.end(), [](const CRowName &a, const CRowName &b) {
            return a.code != b.code ? a.code < b.code : a.name < b.name;
        });
        return below;
    }

    CShownRow<Row> m_row;
    QString m_code, m_separator;
    bool m_whole = false; // every row read below counts (rows of another table)
    QList<CRowName> m_listedBelow;
    NamesReader m_storedBelow;
};

// A row as its list read it with the rows kept below it in another table, each by what names it to
// the user: what a delete that takes those rows is handed (CShownBranch compares both).
template <class Row> struct CListedBranch {
    Row row;
    QList<CRowName> below;
};

// Runs write in one write transaction only while the row is stored as shown (RunCheckedWrite, the
// comparison first, under the lock). Returns true when the write ran and was committed; refused,
// nothing is written and the refusal is told after the rollback or handed back in refused; either
// way outcome is published.
template <class Row, class Write>
bool RunWhileShown(platform::Database &db, const CWriteOutcome &outcome, const CShownRow<Row> &shown,
                   const QString &what, ShownRowAct act, Write &&write, CWriteRefusal *refused = nullptr) {
    return RunCheckedWrite(
        db, outcome, [&] { return shown.Check(db, what, act); }, std::forward<Write>(write), refused);
}
