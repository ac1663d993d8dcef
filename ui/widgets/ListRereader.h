// A list that shows what is stored after every command on its rows, done or refused: the code that
// runs a write reports its outcome (platform::ReportWriteOutcome, naming the kind of rows and the
// keys acted on), and every list of that kind hears of it and reads again the rows it names: each
// named row is taken out, and read again by its key and put where it belongs when the list still
// shows it (SetRowsReader). A list reads itself whole only for an outcome that names no rows, or
// when it has no reader of rows. It keeps selected the rows it showed selected, by what names them
// (the key column and, where the list shows one, the name beside it). A row no longer stored so
// (deleted, renamed, made anew under its key) is left unselected: the next command never acts on
// whatever row took its place.
//
// A delete the list ran itself and that was done selects instead the row its list names by
// position (SelectAfterDelete): the rows below move up into the place of those deleted, so that a
// second Delete goes on with the next row. A refused delete, and a delete run in another window,
// keep the selection by name.
//
//   auto *rereader = new CListRereader(*list, CCashAccountRecord::Rows(), {0, 1}, [list] { list->Reload();
//   }); rereader->SetRowsReader([list](const QStringList &keys) { return list->Reread(keys); }); if
//   (DeleteRow(...)) CListRereader::SelectAfterDelete(*list, row);
#pragma once

#include "platform/message/ActionReport.h"
#include "ui/widgets/ListedRecords.h"
#include "ui/widgets/TqListCtrl.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTreeWidgetItem;

class CListRereader : public QObject {
    Q_OBJECT
public:
    // Lives as a child of list. names: the columns that name a row (the key column first);
    // selected, when given, runs once the rows shown are selected again (what depends on the
    // selection follows it).
    CListRereader(CTqListCtrl &list, const platform::RowKind &rows, QList<int> names,
                  std::function<void()> reread, std::function<void()> selected = {});

    // Reads again the rows of keys that the list shows, or would show now, and puts them in the
    // list in place of every row of those keys (CTqListCtrl::PutRows): the items put. None: the
    // list cannot tell those rows alone (what it shows hangs on the rows named) and is read whole.
    using RowsReader = std::function<std::optional<QList<QTreeWidgetItem *>>(const QStringList &keys)>;
    void SetRowsReader(RowsReader reader) { m_rowsReader = std::move(reader); }
    // The row stored under key as list would show it now: none when it is no longer stored, or is
    // not among the rows the list shows.
    using RowLoader = std::function<std::optional<CTqListCtrl::ListRow>(const QString &key)>;
    // A reader of rows for a list each of whose rows stands alone under its key: every key named
    // is read by load alone and put among the other rows in before's order (by key when empty).
    static RowsReader EachRowReader(CTqListCtrl &list, RowLoader load, CTqListCtrl::RowOrder before = {});
    // The order of rows whose keys are numbers, by number.
    static bool ByNumber(const QStringList &a, const QStringList &b) {
        return a.value(0).toInt() < b.value(0).toInt();
    }
    // The same for a list that keeps records, record i shown by row i: load gives the record
    // stored under a key as the list would show it (none when gone or not shown), row the row that
    // shows it; records follows the rows put (PutListedRecords).
    template <class Record>
    static RowsReader EachRecordReader(CTqListCtrl &list, QList<Record> &records,
                                       std::function<std::optional<Record>(const QString &key)> load,
                                       std::function<CTqListCtrl::ListRow(const Record &)> row,
                                       CTqListCtrl::RowOrder before = {}) {
        return [&list, &records, load, row, before](const QStringList &keys) {
            const QStringList distinct = DistinctKeys(keys);
            QList<Record> loaded;
            for (const QString &key : distinct)
                if (std::optional<Record> r = load(key))
                    loaded << *r;
            return std::optional<QList<QTreeWidgetItem *>>(
                PutListedRecords(list, records, distinct, loaded, row, before));
        };
    }

    // Reads the list again now, keeping the selection by name, as after an outcome. The rows
    // shown selected are looked up in a set of their names: one pass over the rows, however many
    // were selected.
    void Reread();
    // Reads again the rows of keys (all of them when keys is empty or the list has no reader of
    // rows), keeping the selection by name, as after an outcome that names them.
    void Reread(const QStringList &keys);

    // After a delete that list ran was done (its outcome read the rows again): the row at index row
    // alone is selected, shown and focused (the last row when fewer rows are left, none in an empty
    // list), and what follows the selection is told as after a reading.
    static void SelectAfterDelete(CTqListCtrl &list, int row);

private:
    void Selected();
    QString NameOf(const QTreeWidgetItem *item) const;

    CTqListCtrl &m_list;
    QList<int> m_names;
    std::function<void()> m_reread;
    std::function<void()> m_selected;
    RowsReader m_rowsReader;
    platform::RowsListener m_listener;
};
