// Work on several items of the related inventory file at once (goods, customers, warehouses, cash
// accounts pasted, moved or deleted together), item by item, each its own transaction, so that
// another program holding the file stops the series at one item and no further: the items done
// before it stay done and are never done again, and the operator is asked whether to go on with
// that item once the file is free.
#pragma once

#include "app/BusyFileWait.h"
#include "app/LogWriter.h"
#include "inventory/InventoryRights.h"
#include "platform/message/ActionReport.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Database;
}

// What a series did. Each item is its own transaction, so the items done before one that could
// not be done stay done.
struct CInvItemSeries {
    QString noun;         // what one item is called: "存货", "客户", "仓库", "结算账户"
    QStringList done;     // the codes written (pasted or moved to) or deleted, in turn
    QStringList copied;   // those of done that a move could only copy (the original kept)
    QStringList refusals; // why items were refused (or done only in part), one a line
    QStringList notDone;  // the item that could not be done and every one after it
    QString stop;         // why they were not done
    // The stop was the file (in use, its wait cancelled, a database error): trying again may do
    // what was not done. A source that is no inventory file or a right missing stops for good.
    bool mayRetry = false;
    // What the operator is told: the refusals, why the rest was not done and, last, "以下" noun
    // "未能" verb, note, "：" and the items not done. Empty when there is nothing to tell.
    QString Report(const QString &verb, const QString &note = QString()) const;
    // The same without the refusals: empty unless the series stopped.
    QString StopReport(const QString &verb, const QString &note = QString()) const;
    // Tells in the status bar and the information box what the series did: "已" verb "：", noun and
    // the codes done (those copied only, of a move, as "已复制：" noun and the codes after a "；"),
    // or, when none was done, "未" verb "：", noun and the items asked for; as the
    // outcome of the writes on rows (platform::ReportWriteOutcome), whose lists read the items asked
    // for again, done or refused (not after a stop at a held file: the window reads once it is free).
    void ReportDone(const QString &verb, const QStringList &asked,
                    const platform::RowKind *rows = nullptr) const;
    // The series' one outcome with a line of the caller's (the bills confirmed and cancelled): the
    // single place a series over rows tells what it did, its writes telling nothing each
    // (CWriteOutcome::InRun).
    void ReportOutcome(const platform::RowKind *rows, const QStringList &asked, const QString &line) const;
};

// Log rows held back until the change they tell of is committed.
class CInvHeldLog : public CLogWriter {
public:
    using CLogWriter::Write;
    void Write(int nOpId, const QString &note) override { rows.append({nOpId, note}); }
    // Writes the rows held to op's log, when it has one.
    void WriteTo(const CInvOperator &op) const;
    QList<QPair<int, QString>> rows;
};

// Runs work on the inventory file db, each try afresh, while another program holds the file (a
// read refused counts as a write does): the wait is shown through op's window services and may be
// cancelled; when it runs out the operator is asked in notDone's words, followed by the file in
// use, whether to try again, and 重试 waits again. Other database errors reach the caller.
// Answers Done, Cancelled (the wait), or InUse (取消 was answered).
FileWaitResult RunOnInventoryFile(const QString &notDone, const CInvOperator &op, platform::Database &db,
                                  const std::function<void()> &work);
// Why work run by RunOnInventoryFile was not done: the wait cancelled, or the file still in use.
QString InventoryFileStopText(FileWaitResult state, platform::Database &db);

// One item of a series, run with op (whose log is held until the item is done): answers the code
// written or deleted, or empty with reason when the item is refused. A reason beside a code is a
// part that was not done (a move that could only copy). Database errors it throws end the try.
using InvItemWork = std::function<QString(const QString &item, const CInvOperator &op, QString &reason)>;

// Runs work for each of items in turn (verb names it: "粘贴", "移动", "删除"). Every try starts
// afresh inside RunWhenFileFree, with the short per-statement wait: another program holding the
// file, for a write or a read alike, is waited for as the goods edit waits (shown through op's
// window services, cancellable); when the wait runs out the operator is asked
// "<noun>“<item>”未能<verb>。" and that the file is in use, and 重试 goes on with that same item.
// 取消, a cancelled wait or a failing statement stops the series there (notDone, stop). The log
// rows of an item reach op's log once it is done, never those of a try the file refused.
CInvItemSeries RunInvItemSeries(const QString &noun, const QStringList &items, const QString &verb,
                                const CInvOperator &op, platform::Database &db, const InvItemWork &work);

// The codes of rows a list showed, in its order, as code (a member or a function of a row) gives
// them.
template <class Row, class Code> QStringList InvListedCodes(const QList<Row> &listed, Code code) {
    QStringList codes;
    for (const Row &row : listed)
        codes << std::invoke(code, row);
    return codes;
}

// The rows among shown whose code is one of keys (those a list has selected), in the order of keys.
template <class Row, class Code>
QList<Row> InvRowsOfKeys(const QStringList &keys, const QList<Row> &shown, Code code) {
    // One pass over the rows shown, each code looked up among the keys: a command on many rows of a
    // long list costs the rows and the keys, not their product.
    QHash<QString, qsizetype> place;
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (!place.contains(keys.at(i)))
            place.insert(keys.at(i), i);
    QList<QList<Row>> byKey(keys.size());
    for (const Row &row : shown)
        if (const auto it = place.constFind(std::invoke(code, row)); it != place.cend())
            byKey[it.value()] << row;
    QList<Row> rows;
    for (const QString &key : keys)
        rows += byKey.at(place.value(key));
    return rows;
}

// RunInvItemSeries over rows a list showed, the items being their codes (code gives a row's):
// work, called as work(row, op, reason), gets the row as the list showed it in place of its code
// (the first row of that code) and answers as InvItemWork does.
template <class Row, class Code, class Work>
CInvItemSeries RunInvListedSeries(const QString &noun, const QList<Row> &listed, Code code,
                                  const QString &verb, const CInvOperator &op, platform::Database &db,
                                  Work work) {
    const QStringList codes = InvListedCodes(listed, code);
    return RunInvItemSeries(noun, codes, verb, op, db,
                            [&](const QString &item, const CInvOperator &one, QString &reason) -> QString {
                                return work(listed.at(codes.indexOf(item)), one, reason);
                            });
}
