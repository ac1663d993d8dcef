// A list whose rows stand for records kept beside it, one record per row and in the rows' order
// (shown.at(row) is the record of row), that reads again only the rows a write's outcome names:
// the rows of the keys named, and their records, are taken out; the records stored now under those
// keys are put where they belong among the rows left (CTqListCtrl::PutRows), each record at its
// row's index. The other rows keep their items, their place and their selection.
//
//   rereader->SetRowsReader([this](const QStringList &keys) {
//       return PutListedRecords(*this, m_rows, keys, LoadAccountsOf(keys, m_inv),
//                               [](const CAccount &r) { return CTqListCtrl::ListRow{{r.code, r.name}, 0}; });
//   });
#pragma once

#include "ui/widgets/TqListCtrl.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QTreeWidgetItem>

#include <algorithm>
#include <utility>

// keys each once, in their first order: an outcome may name a row twice (a change under the same
// code names its old code and its new one), and its record is read once.
inline QStringList DistinctKeys(const QStringList &keys) {
    QStringList distinct = keys;
    distinct.removeDuplicates();
    return distinct;
}

// loaded: the records stored now under keys (none for a key whose record is gone); row makes the
// list row of a record. The items put, in loaded's order.
template <class Record, class MakeRow>
QList<QTreeWidgetItem *> PutListedRecords(CTqListCtrl &list, QList<Record> &shown, const QStringList &keys,
                                          const QList<Record> &loaded, MakeRow row,
                                          const CTqListCtrl::RowOrder &before = {}) {
    const QSet<QString> named(keys.begin(), keys.end());
    // The records follow the rows: those of the rows that go are taken out with them.
    QList<Record> kept;
    kept.reserve(shown.size());
    for (int index = 0; index < shown.size() && index < list.topLevelItemCount(); ++index)
        if (!named.contains(list.topLevelItem(index)->text(0)))
            kept << shown.at(index);
    QList<CTqListCtrl::ListRow> rows;
    rows.reserve(loaded.size());
    for (const Record &record : loaded)
        rows << row(record);
    const QList<QTreeWidgetItem *> items = list.PutRows(named, rows, before);
    // Each record goes in at its item's index, lowest first, so that every index counts the
    // records put before it.
    QList<std::pair<int, qsizetype>> places;
    places.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        places.append({list.indexOfTopLevelItem(items.at(i)), i});
    std::sort(places.begin(), places.end());
    for (const auto &[index, i] : std::as_const(places))
        kept.insert(qMin<qsizetype>(index, kept.size()), loaded.at(i));
    shown = std::move(kept);
    return items;
}
