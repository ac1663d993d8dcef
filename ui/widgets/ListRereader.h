// A list that shows what is stored after every command on its rows, done or refused: the code that
// runs a write reports its outcome (platform::ReportWriteOutcome, naming the kind of rows and the
// keys acted on), and every list of that kind hears of it and reads its rows again, keeping
// selected the rows it showed selected, by what names them (the key column and, where the list
// shows one, the name beside it). A row no longer stored so (deleted, renamed, made anew under its
// key) is left unselected: the next command never acts on whatever row took its place.
//
// A delete the list ran itself and that was done selects instead the row its list names by
// position (SelectAfterDelete): the rows below move up into the place of those deleted, so that a
// second Delete goes on with the next row. A refused delete, and a delete run in another window,
// keep the selection by name.
//
//   new CListRereader(*list, QStringLiteral("结算账户"), {0, 1}, [list] { list->Reload(); });
//   if (DeleteRow(...)) CListRereader::SelectAfterDelete(*list, row);
#pragma once

#include "platform/message/ActionReport.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class CTqListCtrl;

class CListRereader : public QObject {
    Q_OBJECT
public:
    // Lives as a child of list. names: the columns that name a row (the key column first);
    // selected, when given, runs once the rows shown are selected again (what depends on the
    // selection follows it).
    CListRereader(CTqListCtrl &list, const QString &rows, QList<int> names, std::function<void()> reread,
                  std::function<void()> selected = {});

    // Reads the list again now, keeping the selection by name, as after an outcome. The rows
    // shown selected are looked up in a set of their names: one pass over the rows, however many
    // were selected.
    void Reread();

    // After a delete that list ran was done (its outcome read the rows again): the row at index row
    // alone is selected, shown and focused (the last row when fewer rows are left, none in an empty
    // list), and what follows the selection is told as after a reading.
    static void SelectAfterDelete(CTqListCtrl &list, int row);

private:
    void Selected();

    CTqListCtrl &m_list;
    QList<int> m_names;
    std::function<void()> m_reread;
    std::function<void()> m_selected;
    platform::RowsListener m_listener;
};
