// Mechanics shared by the list control, the list view and the tree control: the private
// copy-and-paste record, the context menus 300 and 302, the shortcut keys, and columns, rows,
// icons, selection and search over a report-style QTreeWidget whose top-level items are the rows.
#pragma once

#include "platform/message/ActionReport.h"
#include "ui/widgets/ListServices.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class QEvent;
class QKeyEvent;
class QMenu;
class QTreeWidget;
class QWidget;
class QTreeWidgetItem;

namespace listsupport {

// The record: "复制" or "剪切", the source database path, "\n", then every key followed by "\n".
QString MakeClipRecord(bool cut, const QString &dbPath, const QStringList &keys);
// Reads a record; false when it is not one (wrong operation word, path shorter than two
// characters, no line feed), and then items is empty and source untouched. Text after the last
// line feed is ignored.
bool ParseClipRecord(const QString &record, QStringList &items, bool &isCut, QString &source);

// Whether the clipboard holds data of a private format.
bool ClipboardHasFormat(unsigned format);

// Writes a record to the clipboard in a private format (the clipboard is emptied first);
// nothing happens (and false) without keys.
bool PutRecord(bool cut, const QString &dbPath, const QStringList &keys, unsigned format);
// Reads a record of this format; a cut record is emptied from the clipboard once read.
// 'source' is written only when a record was read, so it keeps the path of the last good one.
bool TakeRecord(unsigned format, QStringList &items, bool &isCut, QString &source);

// The rows of the last cut of a list (its clipboard format) in a file, as the list showed them: for
// each key, the name beside it. The paste that moves them hands them to the move, which moves a row
// only while it is stored so; a row another window or copy renamed, or deleted and made anew under
// its key, between the cut and the paste stays where it is. A cut made in another copy of the
// program leaves nothing here: its rows are moved as stored when the paste reads them.
void RememberCutNames(unsigned format, const QString &dbPath, const QHash<QString, QString> &names);
QHash<QString, QString> CutNames(unsigned format, const QString &dbPath);
// A window of this program stored the row key of that list under storedName, having loaded it as
// loadedName: a cut of the row still to be pasted follows it, so that a cut, a rename in the same
// program and a paste move the row. Only a cut of the row as that window loaded it follows; a row
// another copy or program changed since the cut stays refused.
void FollowCutRename(unsigned format, const QString &dbPath, const QString &key, const QString &loadedName,
                     const QString &storedName);

// Menu 300 "列表框右键菜单" and menu 302 "树视右键菜单" (the first popup of the registered menu when
// the program registered one, else the built-in items); every item's data is its command id.
QMenu *CreateListPopup(QWidget *parent);
QMenu *CreateTreePopup(QWidget *parent);
// Enables or greys every item of a popup by its command id.
void EnablePopup(QMenu *menu, const std::function<bool(int)> &isEnabled);

// The command a key sends in trees (0 for none): F12, Delete, Shift+Delete, Shift+Home,
// Ctrl+Home and Ctrl with C, M, N, O, V or X. Lists add their own keys to these.
int EditKeyCommand(const QKeyEvent *event);
// Lists' keys: those of trees plus F3, Left and Right (Ctrl not held) and Ctrl with A, F, P, R.
int ListKeyCommand(const QKeyEvent *event);
// For a control's event(): accepts the shortcut override of a key that sends a command, so the
// focused control takes its own keys before window shortcuts claim them. True when it did.
bool ClaimOwnKey(QEvent *event, int (*keyCommand)(const QKeyEvent *));

// Whether a command works on the selection (open, modify, delete, copy, cut), so that lists
// and trees enable it only with a selected row or item.
bool NeedsSelection(int id);

// Runs a command that lists and trees share (new, open, modify, delete, cut, copy, paste, help)
// through the control's own operations; false for any other command. Trees and lists name
// their delete operation differently, so it is passed in.
template <class Control> bool RunEditCommand(Control &control, int id, void (Control::*deleteItems)()) {
    // The lists the command changed read their rows again once it has ended, never amid it.
    const platform::ScopedOutcomeDelivery delivery;
    switch (id) {
    case ListCmd::New:
        control.OnNewItem();
        return true;
    case ListCmd::Open:
        control.OnOpenItem();
        return true;
    case ListCmd::Modify:
        control.OnModifyItem();
        return true;
    case ListCmd::Delete:
        (control.*deleteItems)();
        return true;
    case ListCmd::Cut:
        control.CutSelection();
        return true;
    case ListCmd::Copy:
        control.CopySelection();
        return true;
    case ListCmd::Paste:
        control.PasteItems();
        return true;
    case ListCmd::Help:
        if (GetListServices().help)
            GetListServices().help(&control);
        return true;
    default:
        return false;
    }
}

// The built-in enabling rules of lists (43005-43007, cut, copy, down, invert, select all, print,
// page setup, paste, find, find next); true for every other command. 'canPrint' is asked only
// for the print commands.
bool ListCommandRule(int id, const QTreeWidget *list, unsigned clipFormat, const QString &findText,
                     const std::function<bool()> &canPrint);

// Role of column 0 that keeps a row's image index (-1 none) across view changes.
constexpr int kImageRole = Qt::UserRole + 2;

// A QTreeWidget as a report list: rows selected whole, several at once, no editing, no tree.
void SetupReportList(QTreeWidget *list);
bool AllowsMultipleSelection(const QTreeWidget *list);
// Alignment of a column format (0 left, 1 right, 2 centred).
Qt::Alignment AlignmentOf(int format);
// Columns with their widths and titles, each aligned by its format; the count of columns.
int InsertColumns(QTreeWidget *list, const QList<int> &widths, const QStringList &titles,
                  const std::function<int(int)> &formatOf);
// Appends a row: texts[0] is the key, the rest the sub-items; 'image' indexes 'images' (< 0
// none) and is kept with the row for view changes. Null when there are no texts.
QTreeWidgetItem *AppendRow(QTreeWidget *list, const QStringList &texts, int image, const QList<QIcon> &images,
                           const std::function<int(int)> &formatOf);
// View types 0 large icons, 1 small icons, 2 list, 3 report: the header and the columns after
// the first show only in report view; in the others the first column fills the list and its
// texts wrap. Each row's image comes from the list of the view's size.
void ApplyViewType(QTreeWidget *list, int type, const QList<QIcon> &largeImages,
                   const QList<QIcon> &smallImages);
// Loads the icons of two parallel id lists (a missing second id gives an empty icon). Returns
// the number of the first; the image lists are replaced only when it is at least one.
int LoadIconLists(const QList<unsigned> &first, const QList<unsigned> &second, QList<QIcon> &firstImages,
                  QList<QIcon> &secondImages);

// Row operations over the top-level items of a list.
QStringList SelectedKeys(const QTreeWidget *list);
QList<int> SelectedRows(const QTreeWidget *list);
int FirstSelectedRow(const QTreeWidget *list); // -1 when none
// Selects and focuses a row and scrolls it into view; other rows keep their state.
void MarkRow(QTreeWidget *list, QTreeWidgetItem *item);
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
// Find next: the row found by FindRow is selected alone and becomes 'lastFound'; without a hit
// the not-found message is shown over 'messageParent'. Nothing happens in an empty list.
void FindNextRow(QTreeWidget *list, int &lastFound, int column, const QString &text,
                 const std::function<QString(const QString &)> &transform, QWidget *messageParent);
// Runs the list find dialog for a find in 'column'; true (with the text) when confirmed.
bool AskFindText(QWidget *owner, int column, QString &text);

} // namespace listsupport
