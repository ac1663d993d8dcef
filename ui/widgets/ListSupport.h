// Mechanics shared by the list control, the list view and the tree control: the private
// copy-and-paste record, the context menus 300 and 302, and row selection and search over a
// report-style QTreeWidget whose top-level items are the rows.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QObject;
class QTreeWidget;
class QWidget;
class QTreeWidgetItem;

namespace listsupport {

// The record: "复制" or "剪切", the source database path, "\n", then every key followed by "\n".
QString MakeClipRecord(bool cut, const QString &dbPath, const QStringList &keys);
// Reads a record; false when it is not one (wrong operation word, path shorter than two
// characters, no line feed). Text after the last line feed is ignored.
bool ParseClipRecord(const QString &record, QStringList &items, bool &isCut, QString &source);

// Whether the clipboard holds data of a private format.
bool ClipboardHasFormat(unsigned format);

// Writes a record to the clipboard in a private format (the clipboard is emptied first);
// nothing happens (and false) without keys.
bool PutRecord(bool cut, const QString &dbPath, const QStringList &keys, unsigned format);
// Reads a record of this format; a cut record is emptied from the clipboard once read.
bool TakeRecord(unsigned format, QStringList &items, bool &isCut, QString &source);

// Menu 300 "列表框右键菜单" and menu 302 "树视右键菜单" (the first popup of the registered menu when
// the program registered one, else the built-in items); every item's data is its command id.
QMenu *CreateListPopup(QWidget *parent);
QMenu *CreateTreePopup(QWidget *parent);
// Enables or greys every item of a popup by its command id.
void EnablePopup(QMenu *menu, const std::function<bool(int)> &isEnabled);
// Command id of a chosen popup item; 0 for none.
int CommandOf(const QObject *action);

// Row operations over the top-level items of a list.
QStringList SelectedKeys(const QTreeWidget *list);
QList<int> SelectedRows(const QTreeWidget *list);
void SelectRowOnly(QTreeWidget *list, int row);
void InvertSelection(QTreeWidget *list);
void SelectAllRows(QTreeWidget *list);
// Column under a screen point: the offset from the left of row 0 (horizontal scrolling counts)
// is matched against the running sum of the widths of the first 'columnCount' columns; 0 when
// the point lies beyond them.
int ColumnAtPoint(const QTreeWidget *list, const QPoint &globalPos, int columnCount);
// The row found searching for 'text' in 'column', starting after 'lastFound' and wrapping
// (the last hit itself comes last); -1 when none. 'transform' turns each cell text first.
int FindRow(const QTreeWidget *list, int lastFound, int column, const QString &text,
            const std::function<QString(const QString &)> &transform);
QString NotFoundText(const QString &text);

} // namespace listsupport
