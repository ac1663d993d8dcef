// The deletion of documents a list showed (goods bills, settlement sheets), one way for each kind:
// item by item (RunInvListedSeries), each under its own write lock, and each only while the
// document stored under its number is the one the list showed, its header as listed and its lines
// as the command read them when it started. Another window or
// program may have confirmed it, given it another customer, corrected its lines, or deleted it and
// made another under the number meanwhile: that one is not deleted, and the operator is told so.
#pragma once

#include "app/CheckedWrite.h"
#include "app/ShownRow.h"
#include "inventory/ItemSeries.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What one kind of document tells and does. Row has its own == (every column the list read, and
// the digest of its lines).
template <class Row> struct CInvListedDelete {
    QString noun; // the item of the series and of its refusal: "单据", "结算单"
    const platform::RowKind *rows =
        nullptr;                  // the rows the outcome is reported on (GoodsBillRows, SettlementRows)
    QString Row::*number;         // the member holding the document's number
    int logModule = 0, logOp = 0; // where the numbers deleted are logged
    // The document stored under a number now (none: no such document).
    std::function<std::optional<Row>(const QString &number, platform::Database &db)> load;
    // Whether the operator may delete the document as stored.
    std::function<bool(const Row &stored, const CInvOperator &op)> may;
    // Deletes the document with what belongs to it, inside the item's transaction.
    std::function<void(const QString &number, platform::Database &db)> erase;
    // Called once each document's transaction has ended, done or refused (none: nothing to do).
    std::function<void()> ended;
};

// "<noun>“<number>”已被其他窗口或其他程序修改或删除，未删除！"
inline QString InvListedChangedText(const QString &noun, const QString &number) {
    return ChangedElsewhere(QStringLiteral("%1“%2”").arg(noun, number), ShownRowAct::Delete);
}

// Deletes the documents listed, in their order. One stored otherwise than listed, found under the
// write lock, is refused with InvListedChangedText; one gone or that op may not delete has its
// number in refusals. The numbers deleted are logged together: "删除：" and each number with a
// blank after it. The outcome is reported on kind.rows: "已删除：" noun and the numbers deleted, or
// "未删除：" noun and the numbers listed.
template <class Row>
CInvItemSeries DeleteInvListed(const CInvListedDelete<Row> &kind, const QList<Row> &listed,
                               const CInvOperator &op, platform::Database &db) {
    CInvItemSeries series = RunInvListedSeries(
        QStringLiteral("单据"), listed, kind.number, QStringLiteral("删除"), op, db,
        [&](const Row &row, const CInvOperator &one, QString &reason) -> QString {
            const QString number = row.*kind.number;
            const CShownRow<Row> shown(row,
                                       [&](platform::Database &file) { return kind.load(number, file); });
            CWriteRefusal refusal;
            const bool deleted = RunCheckedWrite(
                db, CWriteOutcome::InRun(*kind.rows, {number}),
                [&]() -> CWriteRefusal {
                    const CShownRowNow<Row> now = shown.Compare(db);
                    if (now.state == ShownRowState::Changed)
                        return InvListedChangedText(kind.noun, number);
                    return now.Same() && kind.may(*now.stored, one) ? CWriteRefusal() : CWriteRefusal(number);
                },
                [&] { kind.erase(number, db); }, &refusal);
            if (kind.ended)
                kind.ended();
            if (!deleted) {
                reason = refusal.text;
                return QString();
            }
            return number;
        });
    if (!series.done.isEmpty())
        op.Log(kind.logModule, kind.logOp, QStringLiteral("删除：") + series.done.join(u' ') + u' ');
    // Done or refused, the line says what was deleted, and the lists read the documents again.
    CInvItemSeries told = series;
    told.noun = kind.noun;
    told.ReportDone(QStringLiteral("删除"), InvListedCodes(listed, kind.number), kind.rows);
    return series;
}
