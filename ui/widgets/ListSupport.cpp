// Shared list and tree mechanics; see the header.
#include "ui/widgets/ListSupport.h"

#include "app/ClipboardText.h"
#include "platform/shell/Clipboard.h"
#include "resources/ResourceRegistry.h"
#include "ui/widgets/ListServices.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelection>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidget>

namespace listsupport {

namespace {
const QString kCopyWord = QStringLiteral("复制");
const QString kCutWord = QStringLiteral("剪切");

struct MenuItem {
    int id;
    const char *text;
};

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

QString MakeClipRecord(bool cut, const QString &dbPath, const QStringList &keys) {
    QString record = (cut ? kCutWord : kCopyWord) + dbPath + QLatin1Char('\n');
    for (const QString &key : keys)
        record += key + QLatin1Char('\n');
    return record;
}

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
    if (lineEnd < 2)
        return false;
    source = rest.left(lineEnd);
    int start = lineEnd + 1;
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

bool PutRecord(bool cut, const QString &dbPath, const QStringList &keys, unsigned format) {
    if (keys.isEmpty())
        return false;
    return ::SetClipboardText(MakeClipRecord(cut, dbPath, keys), format);
}

bool TakeRecord(unsigned format, QStringList &items, bool &isCut, QString &source) {
    items.clear();
    QString text;
    if (!::GetClipboardText(text, format))
        return false;
    if (!ParseClipRecord(text, items, isCut, source)) {
        items.clear();
        return false;
    }
    if (isCut)
        platform::EmptyClipboard();
    return true;
}

QMenu *CreateListPopup(QWidget *parent) {
    static const MenuItem kItems[] = {
        {ListCmd::New, "新增(&N)...\tCtrl+N"},
        {ListCmd::Open, "打开(&O)...\tCtrl+O"},
        {ListCmd::Modify, "修改(&S)...\tCtrl+M"},
        {ListCmd::Delete, "删除(&R)\tDelete"},
        {0, nullptr},
        {ListCmd::Cut, "剪切(&T)\tCtrl+X"},
        {ListCmd::Copy, "复制(&C)\tCtrl+C"},
        {ListCmd::Paste, "粘贴(&P)\tCtrl+V"},
        {ListCmd::SelectAll, "全选(&A)\tCtrl+A"},
        {ListCmd::Invert, "反向选择(&F)\tCtrl+R"},
        {ListCmd::Find, "查找(&F)\tCtrl+F"},
        {ListCmd::FindNext, "查找下一个(&E)\tF3"},
        {0, nullptr},
        {ListCmd::Help, "帮助(&H)\tF1"},
        {ListCmd::Calculator, "计算器(&B)\tF12"},
        {0, nullptr},
        {ListCmd::Print, "打印 ...\tCtrl+P"},
        {ListCmd::PageSetup, "打印页面设置 ..."},
        {ListCmd::PrintSetup, "打印机设置 ..."},
        {0, nullptr},
        {ListCmd::ViewLargeIcon, "大图标(&G)"},
        {ListCmd::ViewSmallIcon, "小图标(&M)"},
        {ListCmd::ViewList, "列表(&L)"},
        {ListCmd::ViewReport, "详细资料(&D)"},
    };
    return BuildMenu(parent, 300, QStringLiteral("列表框右键菜单"), kItems, int(std::size(kItems)));
}

QMenu *CreateTreePopup(QWidget *parent) {
    static const MenuItem kItems[] = {
        {ListCmd::New, "新增(&N)...\tCtrl+N"},
        {ListCmd::Open, "打开(&O)...\tCtrl+O"},
        {ListCmd::Modify, "修改(&S)...\tCtrl+M"},
        {ListCmd::Delete, "删除(&R)\tDelete"},
        {0, nullptr},
        {ListCmd::Cut, "剪切(&T)\tCtrl+X"},
        {ListCmd::Copy, "复制(&C)\tCtrl+C"},
        {ListCmd::Paste, "粘贴(&P)\tCtrl+V"},
        {0, nullptr},
        {ListCmd::Help, "帮助(&H)\tF1"},
        {ListCmd::Calculator, "计算器(&B)\tF12"},
    };
    return BuildMenu(parent, 302, QStringLiteral("树视右键菜单"), kItems, int(std::size(kItems)));
}

void EnablePopup(QMenu *menu, const std::function<bool(int)> &isEnabled) {
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            action->setEnabled(isEnabled(action->data().toInt()));
    }
}

int CommandOf(const QObject *action) {
    const auto *a = qobject_cast<const QAction *>(action);
    return a ? a->data().toInt() : 0;
}

QStringList SelectedKeys(const QTreeWidget *list) {
    QStringList keys;
    for (int row : SelectedRows(list))
        keys.append(list->topLevelItem(row)->text(0));
    return keys;
}

QList<int> SelectedRows(const QTreeWidget *list) {
    QList<int> rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->isSelected())
            rows.append(row);
    }
    return rows;
}

void SelectRowOnly(QTreeWidget *list, int row) {
    QTreeWidgetItem *item = list->topLevelItem(row);
    list->clearSelection();
    list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(true);
    list->scrollToItem(item);
}

void InvertSelection(QTreeWidget *list) {
    QTreeWidgetItem *focus = nullptr;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        item->setSelected(!item->isSelected());
        if (item->isSelected() && !focus)
            focus = item;
    }
    if (focus)
        list->setCurrentItem(focus, 0, QItemSelectionModel::NoUpdate);
}

void SelectAllRows(QTreeWidget *list) {
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        list->topLevelItem(row)->setSelected(true);
}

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

int FindRow(const QTreeWidget *list, int lastFound, int column, const QString &text,
            const std::function<QString(const QString &)> &transform) {
    const int count = list->topLevelItemCount();
    for (int k = 1; k <= count; ++k) {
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

} // namespace listsupport
