// Shared list and tree mechanics; see the header.
#include "ui/widgets/ListSupport.h"

#include "platform/shell/Clipboard.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"
#include "ui/widgets/ClipboardText.h"
#include "ui/widgets/ListFindDlg.h"
#include "ui/widgets/ListServices.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

namespace listsupport {

namespace {
// Both words are two characters long, and ParseClipRecord counts on it: it strips either one by
// the length of kCopyWord. A changed word must keep the two lengths equal, and neither word may
// begin with the other.
const QString kCopyWord = QStringLiteral("复制");
const QString kCutWord = QStringLiteral("剪切");

// Every row of a report list is as high as a row holding everything a row can show: a Chinese
// and a Latin line, an icon of the list's size and a check box. With uniform row heights the
// list takes the height of its first row for all of them, and a first row that is empty, has
// no icon or only ASCII text would otherwise squeeze every later row.
// The width the first column has in the report view, kept while an icon view stretches it.
constexpr char kReportWidthProperty[] = "tqReportColumnWidth";

class SteadyRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only raises the hint: a cell that needs more than a full row, such as a long name
        // wrapped in an icon view, keeps its own height.
        size.setHeight(std::max(size.height(), FullRowHeight(option)));
        return size;
    }

    // Measures a made-up full row with the style that draws the widget, so the height follows the
    // font and the style and not the data of any row. It works on a copy, because option still
    // describes the real cell.
    static int FullRowHeight(const QStyleOptionViewItem &option) {
        QStyleOptionViewItem full(option);
        full.text = QStringLiteral("国Ag");
        full.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration |
                         QStyleOptionViewItem::HasCheckIndicator;
        // No picture is needed: with HasDecoration set, the common style reserves the room given
        // by decorationSize.
        full.icon = QIcon();
        if (!full.decorationSize.isValid() || full.decorationSize.isEmpty())
            full.decorationSize = QSize(16, 16);
        const QWidget *widget = option.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &full, QSize(), widget).height();
    }
};

// One line of a built-in menu table. An id of 0 means a separator, whose text is null; other texts
// are UTF-8, and what follows the tab is only shown as the key, it binds no shortcut.
struct MenuItem {
    int id;
    const char *text;
};

// Fills menu from a registered resource, going down into popups by recursion. Each plain item
// carries its command id as the action's data, which is where EnablePopup looks for it.
void AddRegistered(QMenu *menu, const QList<resources::MenuItem> &items) {
    for (const resources::MenuItem &item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            AddRegistered(menu->addMenu(item.text), item.children);
        } else {
            menu->addAction(item.text)->setData(item.id);
        }
    }
}

// A menu registered under resourceId wins over the built-in table, which is then ignored
// altogether. The menu is a child of parent; with a null parent the caller has to delete it.
QMenu *BuildMenu(QWidget *parent, int resourceId, const QString &title, const MenuItem *items, int count) {
    if (const resources::Menu *registered = resources::ResourceRegistry::Instance().FindMenu(resourceId)) {
        // A context menu resource holds one popup whose items are shown.
        const QList<resources::MenuItem> &entries = registered->size() == 1 && registered->first().IsPopup()
                                                        ? registered->first().children
                                                        : *registered;
        auto *menu = new QMenu(title, parent);
        AddRegistered(menu, entries);
        return menu;
    }
    auto *menu = new QMenu(title, parent);
    for (int i = 0; i < count; ++i) {
        // Tested before the text is touched, since a separator has none.
        if (items[i].id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(QString::fromUtf8(items[i].text));
        action->setData(items[i].id);
    }
    return menu;
}
} // namespace

// Builds the text that ParseClipRecord reads back: the word and the path on the first line, then
// one key per line, each closed by a line feed. Copying keys 1 and 2 of /d/a.db gives
// "复制/d/a.db\n1\n2\n". Neither the path nor a key may hold a line feed, or it would be read as
// further keys.
QString MakeClipRecord(bool cut, const QString &dbPath, const QStringList &keys) {
    QString record = (cut ? kCutWord : kCopyWord) + dbPath + QLatin1Char('\n');
    for (const QString &key : keys)
        record += key + QLatin1Char('\n');
    return record;
}

// Splits a record made by MakeClipRecord. On false, items is empty and source is untouched, but
// isCut may already have been set, so the outputs count only when the result is true.
bool ParseClipRecord(const QString &record, QStringList &items, bool &isCut, QString &source) {
    items.clear();
    if (record.startsWith(kCopyWord))
        isCut = false;
    else if (record.startsWith(kCutWord))
        isCut = true;
    else
        return false;
    const QString rest = record.mid(kCopyWord.size());
    const int lineEnd = rest.indexOf(QLatin1Char('\n'));
    // Refuses a record without a line end (-1) as well as one whose path is shorter than two
    // characters.
    if (lineEnd < 2)
        return false;
    source = rest.left(lineEnd);
    int start = lineEnd + 1;
    // A key counts only once its closing line feed is found, so "1\n2" yields key 1 alone and the
    // unfinished tail is dropped. A record with no keys still succeeds, with items empty.
    for (int end = rest.indexOf(QLatin1Char('\n'), start); end >= 0;
         end = rest.indexOf(QLatin1Char('\n'), start)) {
        items.append(rest.mid(start, end - start));
        start = end + 1;
    }
    return true;
}

bool ClipboardHasFormat(unsigned format) {
    return platform::IsClipboardFormatAvailable(format);
}

// Without keys the clipboard is left as it was, so a copy with nothing selected does not replace
// an earlier record.
bool PutRecord(bool cut, const QString &dbPath, const QStringList &keys, unsigned format) {
    if (keys.isEmpty())
        return false;
    return ::SetClipboardText(MakeClipRecord(cut, dbPath, keys), format);
}

// Reads the record for a paste. Items is emptied first, so a failed read leaves no keys of an
// earlier paste behind.
bool TakeRecord(unsigned format, QStringList &items, bool &isCut, QString &source) {
    items.clear();
    QString text;
    if (!::GetClipboardText(text, format))
        return false;
    if (!ParseClipRecord(text, items, isCut, source))
        return false;
    // A cut can be pasted once, while a copy stays for further pastes. The emptying comes after
    // the parse, so a text that is not a record is left on the clipboard.
    if (isCut)
        platform::EmptyClipboard();
    return true;
}

namespace {
// The names of the last cut of each clipboard format and file, by "<format>|<file>".
QHash<QString, QHash<QString, QString>> &CutNamesByList() {
    static QHash<QString, QHash<QString, QString>> names;
    return names;
}

// The canonical path makes different spellings of one file, by a link or a relative path, meet in
// one entry. It is empty for a file that does not exist, and then the absolute path serves. Format
// 0x200 and /d/a.db give "512|/d/a.db".
QString CutListKey(unsigned format, const QString &dbPath) {
    const QFileInfo file(dbPath);
    const QString path =
        file.canonicalFilePath().isEmpty() ? file.absoluteFilePath() : file.canonicalFilePath();
    return QString::number(format) + u'|' + path;
}
} // namespace

// Replaces the whole map of the previous cut from the same format and file; names of separate cuts
// are not merged.
void RememberCutNames(unsigned format, const QString &dbPath, const QHash<QString, QString> &names) {
    CutNamesByList().insert(CutListKey(format, dbPath), names);
}

// Gives an empty map when no cut was remembered for this format and file.
QHash<QString, QString> CutNames(unsigned format, const QString &dbPath) {
    return CutNamesByList().value(CutListKey(format, dbPath));
}

// Keeps the remembered name of a cut row in step when that row is renamed before the paste. Format
// and dbPath must lead to the same entry as in RememberCutNames; when there is none, nothing
// happens.
void FollowCutRename(unsigned format, const QString &dbPath, const QString &key, const QString &loadedName,
                     const QString &storedName) {
    const auto list = CutNamesByList().find(CutListKey(format, dbPath));
    if (list == CutNamesByList().end())
        return;
    const auto cut = list->find(key);
    // The name changes only if the row was loaded under the name it was cut with, blanks at the
    // ends aside. If "Cash" was cut and the row under that key was loaded as "Bank", it is taken
    // for another row and the entry stays "Cash".
    if (cut != list->end() && cut->trimmed() == loadedName.trimmed())
        *cut = storedName;
}

namespace {
// The items that open both menus: the edit commands of lists and trees.
const MenuItem kEditItems[] = {
    {ListCmd::New, "新增(&N)...\tCtrl+N"},
    {ListCmd::Open, "打开(&O)...\tCtrl+O"},
    {ListCmd::Modify, "修改(&S)...\tCtrl+M"},
    {ListCmd::Delete, "删除(&R)\tDelete"},
    {0, nullptr},
    {ListCmd::Cut, "剪切(&T)\tCtrl+X"},
    {ListCmd::Copy, "复制(&C)\tCtrl+C"},
    {ListCmd::Paste, "粘贴(&P)\tCtrl+V"},
};
const MenuItem kHelpItems[] = {
    {ListCmd::Help, "帮助(&H)\tF1"},
    {ListCmd::Calculator, "计算器(&B)\tF12"},
};

// Puts the parts in a fixed order: edit items, middle, a separator, help items, tail. No separator
// is added before middle or tail, so a tail that wants one starts with its own, as in
// CreateListPopup. The table may die with this call, because the actions keep their own texts and
// ids.
QMenu *BuildSharedMenu(QWidget *parent, int resourceId, const QString &title,
                       std::initializer_list<MenuItem> middle, std::initializer_list<MenuItem> tail) {
    std::vector<MenuItem> items(std::begin(kEditItems), std::end(kEditItems));
    items.insert(items.end(), middle);
    items.push_back({0, nullptr});
    items.insert(items.end(), std::begin(kHelpItems), std::end(kHelpItems));
    items.insert(items.end(), tail);
    return BuildMenu(parent, resourceId, title, items.data(), int(items.size()));
}
} // namespace

QMenu *CreateListPopup(QWidget *parent) {
    return BuildSharedMenu(parent, 300, QStringLiteral("列表框右键菜单"),
                           {
                               {ListCmd::SelectAll, "全选(&A)\tCtrl+A"},
                               {ListCmd::Invert, "反向选择(&F)\tCtrl+R"},
                               {ListCmd::Find, "查找(&F)\tCtrl+F"},
                               {ListCmd::FindNext, "查找下一个(&E)\tF3"},
                           },
                           {
                               {0, nullptr},
                               {ListCmd::Print, "打印 ...\tCtrl+P"},
                               {ListCmd::PageSetup, "打印页面设置 ..."},
                               {ListCmd::PrintSetup, "打印机设置 ..."},
                               {0, nullptr},
                               {ListCmd::ViewLargeIcon, "大图标(&G)"},
                               {ListCmd::ViewSmallIcon, "小图标(&M)"},
                               {ListCmd::ViewList, "列表(&L)"},
                               {ListCmd::ViewReport, "详细资料(&D)"},
                           });
}

QMenu *CreateTreePopup(QWidget *parent) {
    return BuildSharedMenu(parent, 302, QStringLiteral("树视右键菜单"), {}, {});
}

// Asks the rule once for each top-level action. A submenu's own action carries no id and is asked
// about as 0; the items inside it are not visited.
void EnablePopup(QMenu *menu, const std::function<bool(int)> &isEnabled) {
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            action->setEnabled(isEnabled(action->data().toInt()));
    }
}

// The key of a row is the text of its first column. Keys come in the order of the rows from top to
// bottom, not in the order they were selected.
QStringList SelectedKeys(const QTreeWidget *list) {
    QStringList keys;
    for (int row : SelectedRows(list))
        keys.append(list->topLevelItem(row)->text(0));
    return keys;
}

// The rows read from the selection's ranges, not from every row: a long list asks this after each
// click and each command, and walking its rows costs as much as showing them.
QList<int> SelectedRows(const QTreeWidget *list) {
    QList<int> rows;
    const QItemSelectionModel *model = list->selectionModel();
    if (!model)
        return rows;
    const QItemSelection selection = model->selection();
    for (const QItemSelectionRange &range : selection) {
        // A row is selected when its first cell is, as QTreeWidgetItem::isSelected tells.
        if (range.parent().isValid() || range.left() > 0 || range.right() < 0)
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    // Ranges can come in the order they were made: selecting row 7 and then row 2 gives 7, 2,
    // which is sorted to 2, 7. A single range is already ascending and free of duplicates.
    if (selection.size() > 1) {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    }
    return rows;
}

// Takes the smallest top of the ranges that SelectedRows would accept, without building the list
// of rows; -1 when nothing is selected.
int FirstSelectedRow(const QTreeWidget *list) {
    int first = -1;
    const QItemSelectionModel *model = list->selectionModel();
    if (!model)
        return first;
    const QItemSelection selection = model->selection();
    for (const QItemSelectionRange &range : selection)
        if (!range.parent().isValid() && range.left() <= 0 && range.right() >= 0 &&
            (first < 0 || range.top() < first))
            first = range.top();
    return first;
}

// NoUpdate moves the focus without touching the selection; the plain setCurrentItem would select
// by the list's mode and could drop other selected rows. The item must not be null.
void MarkRow(QTreeWidget *list, QTreeWidgetItem *item) {
    item->setSelected(true);
    list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    list->scrollToItem(item);
}

// The row must exist: topLevelItem gives null for an index out of range, and MarkRow uses the item
// unchecked.
void SelectRowOnly(QTreeWidget *list, int row) {
    list->clearSelection();
    MarkRow(list, list->topLevelItem(row));
}

// A selection of many rows is made in one step, of ranges: a row selected on its own costs in
// proportion to the rows already selected, so that selecting 10,000 one by one takes seconds.
void InvertSelection(QTreeWidget *list) {
    const int rows = list->topLevelItemCount();
    QAbstractItemModel *model = list->model();
    if (rows == 0 || !list->selectionModel())
        return;
    const int lastColumn = std::max(list->columnCount(), 1) - 1;
    QItemSelection selection;
    int runStart = -1, focusRow = -1;
    // Goes one step past the last row, where wanted is false, so that a run reaching the end is
    // closed too. With five rows and only row 1 selected, the runs are 0 to 0 and 2 to 4, and the
    // focus goes to row 0.
    for (int row = 0; row <= rows; ++row) {
        const bool wanted = row < rows && !list->topLevelItem(row)->isSelected();
        if (wanted && runStart < 0)
            runStart = row;
        if (wanted && focusRow < 0)
            focusRow = row;
        if (!wanted && runStart >= 0) {
            selection.append(
                QItemSelectionRange(model->index(runStart, 0), model->index(row - 1, lastColumn)));
            runStart = -1;
        }
    }
    // Replaces the old selection only now, because the loop above still reads it. When every row
    // was selected, the new selection is empty, all rows are cleared and the focus stays where it
    // was.
    list->selectionModel()->select(selection,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (focusRow >= 0)
        list->setCurrentItem(list->topLevelItem(focusRow), 0, QItemSelectionModel::NoUpdate);
}

// Leaves the focused row and the scroll position alone. The selection mode is not checked here;
// ListCommandRule enables the command only for lists that allow several rows.
void SelectAllRows(QTreeWidget *list) {
    const int rows = list->topLevelItemCount();
    if (rows == 0 || !list->selectionModel())
        return;
    QAbstractItemModel *model = list->model();
    const QItemSelection all(model->index(0, 0),
                             model->index(rows - 1, std::max(list->columnCount(), 1) - 1));
    list->selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Adds the scroll offset to the point, as column widths are summed from the left edge of the
// content. With widths 60 and 100, an offset of 75 falls in column 1, and so does 60, since a
// column ends before its sum. A point right of all columns gives column 0.
int ColumnAtPoint(const QTreeWidget *list, const QPoint &globalPos, int columnCount) {
    const int offset = list->viewport()->mapFromGlobal(globalPos).x() + list->horizontalScrollBar()->value();
    int sum = 0;
    for (int column = 0; column < columnCount; ++column) {
        sum += list->header()->sectionSize(column);
        if (sum > offset)
            return column;
    }
    return 0;
}

// Searches in a circle from the row after lastFound, and looks at lastFound itself last, so a sole
// match is found again. With 5 rows and lastFound 3 the order is 4, 0, 1, 2, 3; -1 starts at row
// 0. The search respects case.
int FindRow(const QTreeWidget *list, int lastFound, int column, const QString &text,
            const std::function<QString(const QString &)> &transform) {
    const int count = list->topLevelItemCount();
    for (int k = 1; k <= count; ++k) {
        // The second modulo keeps the row in range for a negative lastFound, and the first also
        // copes with one left over from a longer list.
        const int row = ((lastFound + k) % count + count) % count;
        QString cell = list->topLevelItem(row)->text(column);
        if (transform)
            cell = transform(cell);
        if (cell.contains(text, Qt::CaseSensitive))
            return row;
    }
    return -1;
}

QString NotFoundText(const QString &text) {
    return QStringLiteral("没有查找到含 “") + text + QStringLiteral("”的项！");
}

void FindNextRow(QTreeWidget *list, int &lastFound, int column, const QString &text,
                 const std::function<QString(const QString &)> &transform, QWidget *messageParent) {
    if (list->topLevelItemCount() == 0)
        return;
    const int row = FindRow(list, lastFound, column, text, transform);
    // A failed search leaves lastFound and the selection as they were, so the next one starts from
    // the same place.
    if (row < 0) {
        platform::MessageBox(NotFoundText(text), QString(), platform::MB_OK, messageParent);
        return;
    }
    lastFound = row;
    SelectRowOnly(list, row);
}

// Text is written only when the dialog ends with OK; after a cancel the caller's last search text
// remains.
bool AskFindText(QWidget *owner, int column, QString &text) {
    CListFindDlg dlg(owner);
    dlg.m_nColumn = column;
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    text = dlg.m_strFind;
    return true;
}

// Gives the command id of a key that lists and trees share, or 0 when the key means no command.
int EditKeyCommand(const QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_F12:
        return ListCmd::Calculator;
    case Qt::Key_Delete:
        return shift ? ListCmd::Cut : ListCmd::Delete;
    case Qt::Key_Home:
        return shift ? int(ListCmd::Paste) : ctrl ? int(ListCmd::Copy) : 0;
    default:
        break;
    }
    if (!ctrl)
        return 0;
    // Only the letter keys carry the Ctrl shortcuts.
    switch (event->key()) {
    case Qt::Key_C:
        return ListCmd::Copy;
    case Qt::Key_M:
        return ListCmd::Modify;
    case Qt::Key_N:
        return ListCmd::New;
    case Qt::Key_O:
        return ListCmd::Open;
    case Qt::Key_V:
        return ListCmd::Paste;
    case Qt::Key_X:
        return ListCmd::Cut;
    default:
        return 0;
    }
}

// Handles the keys only lists have and leaves the others to EditKeyCommand. Plain letters give 0,
// so they stay free for other use.
int ListKeyCommand(const QKeyEvent *event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_F3:
        return ListCmd::FindNext;
    case Qt::Key_Left:
        return ctrl ? 0 : int(ListCmd::Up);
    case Qt::Key_Right:
        return ctrl ? 0 : int(ListCmd::Down);
    case Qt::Key_A:
        return ctrl ? int(ListCmd::SelectAll) : 0;
    case Qt::Key_F:
        return ctrl ? int(ListCmd::Find) : 0;
    case Qt::Key_P:
        return ctrl ? int(ListCmd::Print) : 0;
    case Qt::Key_R:
        return ctrl ? int(ListCmd::Invert) : 0;
    default:
        return EditKeyCommand(event);
    }
}

// Accepting the ShortcutOverride makes Qt deliver the key to this widget as an ordinary key press
// instead of firing a window shortcut on the same key. The type is tested first, because only then
// is the cast to QKeyEvent valid.
bool ClaimOwnKey(QEvent *event, int (*keyCommand)(const QKeyEvent *)) {
    if (event->type() != QEvent::ShortcutOverride || keyCommand(static_cast<QKeyEvent *>(event)) == 0)
        return false;
    event->accept();
    return true;
}

bool NeedsSelection(int id) {
    switch (id) {
    case ListCmd::Open:
    case ListCmd::Modify:
    case ListCmd::Delete:
    case ListCmd::Copy:
    case ListCmd::Cut:
        return true;
    default:
        return false;
    }
}

// Decides whether a list command is enabled. Commands on rows need at least one selected row and
// are settled first; ids without a rule of their own are enabled. canPrint is called for the two
// print commands alone, and Paste looks only at the clipboard format, not at the record.
bool ListCommandRule(int id, const QTreeWidget *list, unsigned clipFormat, const QString &findText,
                     const std::function<bool()> &canPrint) {
    if (NeedsSelection(id))
        return FirstSelectedRow(list) >= 0;
    const int rows = list->topLevelItemCount();
    switch (id) {
    case ListCmd::Down:
        return SelectedRows(list).size() == 1;
    case ListCmd::Invert:
    case ListCmd::SelectAll:
        return rows > 0 && AllowsMultipleSelection(list);
    case ListCmd::PageSetup:
    case ListCmd::Print:
        return canPrint();
    case ListCmd::Paste:
        return ClipboardHasFormat(clipFormat);
    case ListCmd::FindNext:
        return !findText.isEmpty() && rows > 0;
    case ListCmd::Find:
        return rows > 0;
    default:
        return true;
    }
}

void SetupReportList(QTreeWidget *list) {
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    // The view does not take ownership of a delegate, so the list is made its parent and deletes
    // it.
    list->setItemDelegate(new SteadyRowDelegate(list));
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns keep the widths the list gives them, as report lists do; the rest stays empty.
    list->header()->setStretchLastSection(false);
}

// Contiguous and toggling selection count as multiple too, not just the extended mode set by
// SetupReportList.
bool AllowsMultipleSelection(const QTreeWidget *list) {
    return list->selectionMode() != QAbstractItemView::SingleSelection &&
           list->selectionMode() != QAbstractItemView::NoSelection;
}

Qt::Alignment AlignmentOf(int format) {
    switch (format) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The widths decide how many columns there are. Missing titles become empty headers and surplus
// ones are ignored: three widths with two titles give a blank third header.
int InsertColumns(QTreeWidget *list, const QList<int> &widths, const QStringList &titles,
                  const std::function<int(int)> &formatOf) {
    const int count = int(widths.size());
    list->setColumnCount(count);
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels.append(i < titles.size() ? titles[i] : QString());
    list->setHeaderLabels(labels);
    for (int i = 0; i < count; ++i) {
        list->headerItem()->setTextAlignment(i, AlignmentOf(formatOf(i)));
        list->setColumnWidth(i, widths[i]);
    }
    // A first column stretched by an icon view takes this width back in the report view.
    if (count > 0 && list->header()->sectionResizeMode(0) == QHeaderView::Stretch)
        list->setProperty(kReportWidthProperty, widths[0]);
    return count;
}

// The list owns the new row, which is placed last. Without texts no row is made and the result is
// null.
QTreeWidgetItem *AppendRow(QTreeWidget *list, const QStringList &texts, int image, const QList<QIcon> &images,
                           const std::function<int(int)> &formatOf) {
    if (texts.isEmpty())
        return nullptr;
    auto *item = new QTreeWidgetItem(list, texts);
    // The index is stored even when images has no such entry, because ApplyViewType picks the icon
    // again from it when the view changes.
    item->setData(0, kImageRole, image);
    if (image >= 0 && image < images.size())
        item->setIcon(0, images[image]);
    for (int i = 0; i < texts.size(); ++i)
        item->setTextAlignment(i, AlignmentOf(formatOf(i)));
    return item;
}

// Type 3 is the report view and type 0 shows large icons; any other type shows the first column
// with small icons.
void ApplyViewType(QTreeWidget *list, int type, const QList<QIcon> &largeImages,
                   const QList<QIcon> &smallImages) {
    const bool report = type == 3;
    QHeaderView *header = list->header();
    header->setVisible(report);
    for (int column = 1; column < list->columnCount(); ++column)
        list->setColumnHidden(column, !report);
    // The icon views show the first column alone: it takes the list's whole width, and a text
    // longer than that wraps, so no name is cut short. The report view gives the column back
    // the width it had there.
    if (list->columnCount() > 0) {
        // The resize mode itself tells whether an icon view is on, so moving between icon views
        // does not save the stretched width. A column of 80 stretched to 400 is stored as 80 once
        // and comes back as 80.
        const bool stretched = header->sectionResizeMode(0) == QHeaderView::Stretch;
        if (!report && !stretched) {
            list->setProperty(kReportWidthProperty, list->columnWidth(0));
            header->setSectionResizeMode(0, QHeaderView::Stretch);
        } else if (report && stretched) {
            // The mode must change before the width is set, since a stretched section does not
            // take a width given to it.
            header->setSectionResizeMode(0, QHeaderView::Interactive);
            if (const QVariant width = list->property(kReportWidthProperty); width.isValid())
                list->setColumnWidth(0, width.toInt());
        }
    }
    list->setWordWrap(!report);
    // Wrapped names differ in height, so the icon views measure each row; the report view can go
    // back to one height for all.
    list->setUniformRowHeights(report);
    list->setIconSize(type == 0 ? QSize(32, 32) : QSize(16, 16));
    const QList<QIcon> &images = type == 0 ? largeImages : smallImages;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        // A row without a stored index reads as 0 and gets the first image. An index outside the
        // list leaves the row's present icon in place.
        const int image = item->data(0, kImageRole).toInt();
        if (image >= 0 && image < images.size())
            item->setIcon(0, images[image]);
    }
}

// The first list of ids sets the number of images in both lists. When it is empty, the result is 0
// and the images already loaded are kept.
int LoadIconLists(const QList<unsigned> &first, const QList<unsigned> &second, QList<QIcon> &firstImages,
                  QList<QIcon> &secondImages) {
    const int count = int(first.size());
    if (count < 1)
        return count;
    firstImages.clear();
    secondImages.clear();
    // A program that took the loader away gets empty images rather than a crash.
    const auto &loader = GetListServices().loadIcon;
    const auto load = [&loader](unsigned id) { return loader ? loader(id) : QIcon(); };
    for (int i = 0; i < count; ++i) {
        firstImages.append(load(first[i]));
        // A missing second icon leaves an empty image, so indices stay paired.
        secondImages.append(i < second.size() ? load(second[i]) : QIcon());
    }
    return count;
}

} // namespace listsupport
