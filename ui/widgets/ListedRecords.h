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
// list row of a record. The items put, in loaded's order. The records move in place, each at most
// once, so that an outcome naming a few rows of a long list costs those rows, not the list.
template <class Record, class MakeRow>
QList<QTreeWidgetItem *> PutListedRecords(CTqListCtrl &list, QList<Record> &shown, const QStringList &keys,
                                          const QList<Record> &loaded, MakeRow row,
                                          const CTqListCtrl::RowOrder &before = {}) {
    const QSet<QString> named(keys.begin(), keys.end());
    // The rows of the keys named, where they stand now: their records go with them.
    QList<qsizetype> gone;
    for (const QString &key : named)
        for (QTreeWidgetItem *item : list.ItemsOfKey(key))
            if (const int index = list.indexOfTopLevelItem(item); index >= 0 && index < shown.size())
                gone << index;
    std::sort(gone.begin(), gone.end());
    QList<CTqListCtrl::ListRow> rows;
    rows.reserve(loaded.size());
    for (const Record &record : loaded)
        rows << row(record);
    const QList<QTreeWidgetItem *> items = list.PutRows(named, rows, before);
    // Where each record goes: at its item's index, lowest first.
    QList<std::pair<qsizetype, qsizetype>> places;
    places.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        places.append({list.indexOfTopLevelItem(items.at(i)), i});
    std::sort(places.begin(), places.end());
    // Rows put back where they stood: only their records change.
    bool inPlace = places.size() == gone.size();
    for (qsizetype i = 0; inPlace && i < places.size(); ++i)
        inPlace = places.at(i).first == gone.at(i);
    if (inPlace) {
        for (const auto &[index, i] : std::as_const(places))
            shown[index] = loaded.at(i);
        return items;
    }
    // The records of the rows gone out: one alone by the list's own move, more in one pass from
    // the first of them.
    if (gone.size() == 1) {
        shown.removeAt(gone.first());
    } else if (!gone.isEmpty()) {
        qsizetype to = gone.first(), next = 0;
        for (qsizetype from = gone.first(); from < shown.size(); ++from) {
            if (next < gone.size() && gone.at(next) == from) {
                ++next;
                continue;
            }
            shown[to++] = std::move(shown[from]);
        }
        shown.resize(to);
    }
    // The new records in: one alone by the list's own move, more in one pass from the end back to
    // the first of them; each index counts the records put before it.
    if (places.size() == 1) {
        shown.insert(qBound<qsizetype>(0, places.first().first, shown.size()),
                     loaded.at(places.first().second));
    } else if (!places.isEmpty()) {
        const qsizetype left = shown.size();
        shown.resize(left + places.size());
        qsizetype from = left - 1, to = shown.size() - 1, put = places.size() - 1;
        for (; put >= 0; --to) {
            if (to == places.at(put).first || from < 0) {
                shown[to] = loaded.at(places.at(put).second);
                --put;
            } else {
                shown[to] = std::move(shown[from--]);
            }
        }
    }
    return items;
}
