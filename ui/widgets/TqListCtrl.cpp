// The list control; see the header.
#include "ui/widgets/TqListCtrl.h"

#include "app/Pinyin.h"
#include "platform/text/GbkText.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/WidgetServices.h"

#include <QContextMenuEvent>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <array>

namespace {
constexpr int kStateImageRole = Qt::UserRole + 1; // 1 unchecked, 2 checked

// While it lives, the list's changes of its rows keep the look-up of rows by key themselves.
class KeyedChange {
public:
    explicit KeyedChange(int &depth) : m_depth(depth) { ++m_depth; }
    ~KeyedChange() { --m_depth; }
    KeyedChange(const KeyedChange &) = delete;
    KeyedChange &operator=(const KeyedChange &) = delete;

private:
    int &m_depth;
};
static_assert(kStateImageRole != listsupport::kImageRole);

// A row of a long fill: its texts packed in one string and each cell's text made when asked,
// its image and icon answered for column 0. Whatever is set on the row later is stored as on any
// row and wins. A long list's first fill spends much of its time on fresh memory; this row
// takes about half of what a row of stored cells takes.
class PackedRow final : public QTreeWidgetItem {
public:
    static constexpr int kMaxColumns = 16;
    static bool Fits(const QStringList &texts) {
        if (texts.size() > kMaxColumns)
            return false;
        qsizetype total = 0;
        for (const QString &text : texts)
            total += text.size();
        return total <= 0xFFFF;
    }

    PackedRow(const QStringList &texts, int image, const QIcon *icon)
        : QTreeWidgetItem(UserType), m_image(image), m_count(quint8(texts.size())) {
        qsizetype total = 0;
        for (const QString &text : texts)
            total += text.size();
        m_texts.reserve(total);
        for (int i = 0; i < m_count; ++i) {
            m_texts += texts[i];
            m_end[i] = quint16(m_texts.size());
        }
        if (icon)
            m_icon = *icon;
    }

    QVariant data(int column, int role) const override {
        QVariant stored = QTreeWidgetItem::data(column, role);
        if (stored.isValid() || column < 0 || column >= m_count)
            return stored;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const int begin = column == 0 ? 0 : m_end[column - 1];
            return m_texts.mid(begin, m_end[column] - begin);
        }
        case Qt::DecorationRole:
            return column == 0 && !m_icon.isNull() ? QVariant(m_icon) : stored;
        case listsupport::kImageRole:
            return column == 0 ? QVariant(m_image) : stored;
        default:
            return stored;
        }
    }

private:
    QString m_texts;
    QIcon m_icon;
    int m_image;
    quint8 m_count;
    std::array<quint16, kMaxColumns> m_end{};
};
} // namespace

CTqListCtrl::CTqListCtrl(QWidget *parent) : QTreeWidget(parent) {
    listsupport::SetupReportList(this);
    setColumnCount(0);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && !item->parent())
            OnOpenItem();
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // A click on a check box changes the check state; keep the state image in step.
        if (column == 0 && (m_nExtendedStyle & LVS_EX_CHECKBOXES))
            item->setData(0, kStateImageRole, item->checkState(0) == Qt::Checked ? 2 : 1);
    });
    // Rows come and go, and keys change, in ways the look-up of rows by key does not follow: it
    // is read again from the rows when next used.
    const auto stale = [this](const QModelIndex &parent) {
        if (!parent.isValid() && m_keyedChanging == 0)
            m_keyedStale = true;
    };
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, stale);
    connect(model(), &QAbstractItemModel::rowsInserted, this, stale);
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [stale](const QModelIndex &first, const QModelIndex &, const QList<int> &roles) {
                if (first.column() <= 0 &&
                    (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole)))
                    stale(first.parent());
            });
    connect(model(), &QAbstractItemModel::modelReset, this, [this] {
        m_keyed.Clear();
        m_keyedStale = topLevelItemCount() > 0;
    });
}

CTqListCtrl::~CTqListCtrl() {
    // The model goes with the widget's children, after this list's members: it tells this list
    // nothing more.
    model()->disconnect(this);
}

int CTqListCtrl::GetSelectedKeys(QStringList &keys) {
    keys = listsupport::SelectedKeys(this);
    return int(keys.size());
}

void CTqListCtrl::RememberCutRows(const QString &dbPath) {
    QList<int> rows;
    GetSelectedIndices(rows);
    QHash<QString, QString> names;
    for (int row : std::as_const(rows))
        names.insert(GetItemText(row, 0), GetItemText(row, 1));
    listsupport::RememberCutNames(GetClipboardFormat(), dbPath, names);
}

void CTqListCtrl::CopyToClipboard(bool cut) {
    QStringList keys;
    if (GetSelectedKeys(keys) == 0)
        return;
    listsupport::PutRecord(cut, m_strDbPath, keys, m_nClipFormat);
}

int CTqListCtrl::GetClipboardItems(QStringList &items, bool &isCut) {
    return listsupport::TakeRecord(m_nClipFormat, items, isCut, m_strPasteSource) ? int(items.size()) : 0;
}

void CTqListCtrl::CustomizePopup(QMenu *) {}

bool CTqListCtrl::IsCommandAllowed(int) {
    return true;
}

bool CTqListCtrl::IsAllowedWithoutCut(int id) const {
    QList<int> rows;
    GetSelectedIndices(rows);
    switch (id) {
    case ListCmd::Open:
    case ListCmd::Modify:
        return rows.size() == 1;
    case ListCmd::Delete:
    case ListCmd::Copy:
        return !rows.isEmpty();
    case ListCmd::Cut:
        return false;
    default:
        return true;
    }
}

bool CTqListCtrl::IsCommandEnabled(int id) {
    return listsupport::ListCommandRule(id, this, m_nClipFormat, m_strFindText,
                                        [this] { return CanPrint(); }) &&
           IsCommandAllowed(id);
}

unsigned CTqListCtrl::GetClipboardFormat() {
    return kFirstPrivateClipFormat;
}

QString CTqListCtrl::GetDatabasePath() {
    return QString();
}

int CTqListCtrl::GetColumnFormat(int) {
    return LVCFMT_LEFT;
}

void CTqListCtrl::GetIconIds(QList<unsigned> &ids) {
    ids.clear();
}

bool CTqListCtrl::GetPrintIdentity(int &key, QString &title) {
    key = 0;
    title.clear();
    return false;
}

void CTqListCtrl::CutSelection() {
    CopyToClipboard(true);
}

void CTqListCtrl::CopySelection() {
    CopyToClipboard(false);
}

void CTqListCtrl::SelectAll() {
    listsupport::SelectAllRows(this);
    if (topLevelItemCount() > 0 && !currentItem())
        setCurrentItem(topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

void CTqListCtrl::InvertSelection() {
    listsupport::InvertSelection(this);
}

void CTqListCtrl::PrintList() {
    int key = 0;
    QString title;
    if (GetListServices().printList && ResolvePrintIdentity(key, title))
        GetListServices().printList(this, key, title, m_strDbPath);
}

void CTqListCtrl::PageSetup() {
    int key = 0;
    QString title;
    if (GetListServices().pageSetup && ResolvePrintIdentity(key, title))
        GetListServices().pageSetup(this, key, title, m_strDbPath);
}

void CTqListCtrl::PrintSetup() {
    if (GetListServices().printSetup)
        GetListServices().printSetup(this);
}

void CTqListCtrl::InitList() {
    m_nClipFormat = GetClipboardFormat();
    m_strDbPath = GetDatabasePath();
    m_popupMenu.reset(listsupport::CreateListPopup(nullptr));
    CustomizePopup(m_popupMenu.get());
    LoadIcons();
}

void CTqListCtrl::LoadIcons() {
    QList<unsigned> ids;
    GetIconIds(ids);
    // Both sizes show the same icon: image i is icon i of the array in either list.
    m_nIconCount = listsupport::LoadIconLists(ids, ids, m_largeImages, m_smallImages);
}

void CTqListCtrl::InsertColumns(const QList<int> &widths, const QStringList &titles) {
    m_nColumnCount =
        listsupport::InsertColumns(this, widths, titles, [this](int i) { return GetColumnFormat(i); });
}

void CTqListCtrl::AppendItem(const QStringList &texts, int image) {
    const KeyedChange change(m_keyedChanging);
    QTreeWidgetItem *item =
        listsupport::AppendRow(this, texts, image, m_viewType == LargeIcon ? m_largeImages : m_smallImages,
                               [this](int i) { return GetColumnFormat(i); });
    if (!item)
        return;
    if (!m_keyedStale)
        m_keyed.Insert(item->text(0), item);
    item->setData(0, kStateImageRole, 1);
    if (m_nExtendedStyle & LVS_EX_CHECKBOXES)
        item->setCheckState(0, Qt::Unchecked);
}

void CTqListCtrl::AppendItems(const QList<QStringList> &rows, int image) {
    AppendItems(
        [&rows](const RowSink &add) {
            for (const QStringList &texts : rows)
                add(texts);
        },
        image);
}

// Makes the rows of one list as AppendItems adds them.
class CTqListCtrl::RowMaker {
public:
    RowMaker(CTqListCtrl *list, int image) : m_image(image) {
        const QList<QIcon> &images =
            list->m_viewType == LargeIcon ? list->m_largeImages : list->m_smallImages;
        m_icon = image >= 0 && image < images.size() ? &images[image] : nullptr;
        // Left is how a cell shows its text when it stores no alignment: only the other columns
        // store theirs, which spares a long list most of its per-cell work and memory.
        const Qt::Alignment left = listsupport::AlignmentOf(LVCFMT_LEFT);
        for (int i = 0; i < list->columnCount(); ++i)
            if (const Qt::Alignment a = listsupport::AlignmentOf(list->GetColumnFormat(i)); a != left)
                m_aligned.append({i, a});
        m_checks = list->m_nExtendedStyle & LVS_EX_CHECKBOXES;
    }

    QTreeWidgetItem *Make(const QStringList &texts) const {
        QTreeWidgetItem *item = nullptr;
        if (PackedRow::Fits(texts)) {
            item = new PackedRow(texts, m_image, m_icon);
        } else {
            item = new QTreeWidgetItem(texts);
            item->setData(0, listsupport::kImageRole, m_image);
            if (m_icon)
                item->setIcon(0, *m_icon);
        }
        for (const auto &[column, alignment] : m_aligned)
            if (column < texts.size())
                item->setTextAlignment(column, alignment);
        // No state image stored reads as unchecked.
        if (m_checks)
            item->setCheckState(0, Qt::Unchecked);
        return item;
    }

private:
    int m_image;
    const QIcon *m_icon = nullptr;
    QList<std::pair<int, Qt::Alignment>> m_aligned;
    bool m_checks = false;
};

void CTqListCtrl::AppendItems(const std::function<void(const RowSink &)> &produce, int image) {
    const RowMaker maker(this, image);
    QList<QTreeWidgetItem *> items;
    // The keys' hashes, put in the look-up once the rows are made, so that its table is made once
    // and its memory does not lie among the rows'. A stale look-up is read whole at its next use.
    const bool keep = !m_keyedStale;
    QList<size_t> hashes;
    produce([&](const QStringList &texts) {
        if (texts.isEmpty())
            return;
        items << maker.Make(texts);
        if (keep)
            hashes << qHash(texts.first());
    });
    if (keep) {
        m_keyed.Reserve(m_keyed.Size() + items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            m_keyed.Add(hashes.at(i), items.at(i));
    }
    const KeyedChange change(m_keyedChanging);
    setUpdatesEnabled(false);
    addTopLevelItems(items);
    setUpdatesEnabled(true);
}

void CTqListCtrl::RowsByKey::Insert(const QString &key, QTreeWidgetItem *item) {
    Add(qHash(key), item);
}

void CTqListCtrl::RowsByKey::Add(size_t hash, QTreeWidgetItem *item) {
    QTreeWidgetItem *&first = m_first[hash];
    if (!first)
        first = item;
    else
        m_more.insert(hash, item);
}

QList<QTreeWidgetItem *> CTqListCtrl::RowsByKey::Items(const QString &key) const {
    const size_t hash = qHash(key);
    QList<QTreeWidgetItem *> items;
    if (QTreeWidgetItem *first = m_first.value(hash); first && first->text(0) == key)
        items << first;
    if (!m_more.isEmpty())
        for (auto it = m_more.constFind(hash); it != m_more.cend() && it.key() == hash; ++it)
            if (it.value()->text(0) == key)
                items << it.value();
    return items;
}

void CTqListCtrl::RowsByKey::Remove(const QString &key) {
    const size_t hash = qHash(key);
    const auto first = m_first.constFind(hash);
    if (first == m_first.cend())
        return;
    // The rows of other keys of the same hash stay.
    QList<QTreeWidgetItem *> others;
    if (first.value()->text(0) != key)
        others << first.value();
    for (QTreeWidgetItem *item : m_more.values(hash))
        if (item->text(0) != key)
            others << item;
    m_first.erase(first);
    m_more.remove(hash);
    for (QTreeWidgetItem *item : std::as_const(others))
        Add(hash, item);
}

void CTqListCtrl::RowsByKey::Clear() {
    m_first.clear();
    m_more.clear();
}

void CTqListCtrl::UseKeys() const {
    if (!m_keyedStale)
        return;
    m_keyed.Clear();
    const int rows = topLevelItemCount();
    m_keyed.Reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        m_keyed.Insert(item->text(0), item);
    }
    m_keyedStale = false;
}

QList<QTreeWidgetItem *> CTqListCtrl::ItemsOfKey(const QString &key) const {
    UseKeys();
    return m_keyed.Items(key);
}

void CTqListCtrl::ReplaceRows(const QSet<QString> &keys, const QHash<QString, QStringList> &rows, int image) {
    if (keys.isEmpty())
        return;
    const RowMaker maker(this, image);
    const auto fresh = [&](const QString &key) -> QTreeWidgetItem * {
        const auto it = rows.constFind(key);
        return it == rows.constEnd() || it->isEmpty() ? nullptr : maker.Make(*it);
    };
    clearSelection();
    setUpdatesEnabled(false);
    if (keys.size() <= 64) {
        // A few rows: each is taken out or replaced where it stands.
        for (int row = topLevelItemCount() - 1; row >= 0; --row) {
            const QString key = topLevelItem(row)->text(0);
            if (!keys.contains(key))
                continue;
            delete takeTopLevelItem(row);
            if (QTreeWidgetItem *item = fresh(key))
                insertTopLevelItem(row, item);
        }
    } else {
        // Many: every row is taken out at once and the list put back together, for taking rows out
        // of a long list one by one moves all the rows after each.
        QList<QTreeWidgetItem *> items = invisibleRootItem()->takeChildren();
        QList<QTreeWidgetItem *> kept;
        kept.reserve(items.size());
        for (QTreeWidgetItem *item : items) {
            const QString key = item->text(0);
            if (!keys.contains(key)) {
                kept << item;
                continue;
            }
            delete item;
            if (QTreeWidgetItem *replacement = fresh(key))
                kept << replacement;
        }
        addTopLevelItems(kept);
    }
    setUpdatesEnabled(true);
}

QStringList CTqListCtrl::GetRowTexts(int row) const {
    QStringList texts;
    const QTreeWidgetItem *item = topLevelItem(row);
    if (!item)
        return texts;
    texts.reserve(columnCount());
    for (int column = 0; column < columnCount(); ++column)
        texts << item->text(column);
    return texts;
}

QList<QTreeWidgetItem *> CTqListCtrl::PutRows(const QSet<QString> &keys, const QList<ListRow> &rows,
                                              const RowOrder &before) {
    const RowOrder order =
        before ? before : [](const QStringList &a, const QStringList &b) { return a.value(0) < b.value(0); };
    QList<ListRow> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&order](const ListRow &a, const ListRow &b) { return order(a.texts, b.texts); });
    QHash<int, std::shared_ptr<RowMaker>> makers;
    const auto make = [&](const ListRow &row) {
        std::shared_ptr<RowMaker> &maker = makers[row.image];
        if (!maker)
            maker = std::make_shared<RowMaker>(this, row.image);
        return maker->Make(row.texts);
    };
    UseKeys();
    const KeyedChange change(m_keyedChanging);
    QHash<const ListRow *, QTreeWidgetItem *> made;
    setUpdatesEnabled(false);
    if (rows.size() <= 64 && keys.size() <= 512) {
        // A few rows. A row whose key is named once and comes back alone, with its image, at its
        // place in the order takes its new texts where it stands: the list's layout and the row's
        // selection stay. Each other row of the keys is taken out where it stands and each other
        // new row put in by a search of the order.
        QHash<QString, int> fresh;
        for (const ListRow &row : std::as_const(sorted))
            ++fresh[row.texts.value(0)];
        const auto stillFits = [&](QTreeWidgetItem *item, const ListRow &row) {
            if (item->data(0, listsupport::kImageRole) != QVariant(row.image))
                return false;
            const int index = indexOfTopLevelItem(item);
            return (index == 0 || !order(row.texts, GetRowTexts(index - 1))) &&
                   (index + 1 >= topLevelItemCount() || !order(GetRowTexts(index + 1), row.texts));
        };
        // Each row is tested against its neighbours as they stand after the rows changed before
        // it, so the list stays in order after every step.
        QSet<QString> keptKeys;
        for (const ListRow &row : std::as_const(sorted)) {
            const QString key = row.texts.value(0);
            if ((m_nExtendedStyle & LVS_EX_CHECKBOXES) || !keys.contains(key) || fresh.value(key) != 1 ||
                m_keyed.Count(key) != 1)
                continue;
            QTreeWidgetItem *item = m_keyed.Items(key).value(0);
            if (!stillFits(item, row))
                continue;
            for (int column = 0; column < qMax<qsizetype>(columnCount(), row.texts.size()); ++column)
                if (const QString text = row.texts.value(column); item->text(column) != text)
                    item->setText(column, text);
            made.insert(&row, item);
            keptKeys.insert(key);
        }
        for (const QString &key : keys) {
            if (keptKeys.contains(key))
                continue;
            const QList<QTreeWidgetItem *> items = m_keyed.Items(key);
            m_keyed.Remove(key);
            qDeleteAll(items);
        }
        for (const ListRow &row : std::as_const(sorted)) {
            if (made.contains(&row))
                continue;
            int low = 0, high = topLevelItemCount();
            while (low < high) {
                const int middle = low + (high - low) / 2;
                if (order(row.texts, GetRowTexts(middle)))
                    high = middle;
                else
                    low = middle + 1;
            }
            QTreeWidgetItem *item = make(row);
            insertTopLevelItem(low, item);
            m_keyed.Insert(row.texts.value(0), item);
            made.insert(&row, item);
        }
    } else {
        // Many: the list is taken apart once and merged with the rows in order, for taking rows
        // out of a long list one by one moves all the rows after each.
        QSet<QTreeWidgetItem *> gone;
        for (const QString &key : keys) {
            for (QTreeWidgetItem *item : m_keyed.Items(key))
                gone.insert(item);
            m_keyed.Remove(key);
        }
        QList<QTreeWidgetItem *> items = invisibleRootItem()->takeChildren();
        QList<QTreeWidgetItem *> merged;
        merged.reserve(items.size() + sorted.size());
        const auto textsOf = [this](const QTreeWidgetItem *item) {
            QStringList texts;
            for (int column = 0; column < columnCount(); ++column)
                texts << item->text(column);
            return texts;
        };
        const auto putFresh = [&](const ListRow &row) {
            QTreeWidgetItem *item = make(row);
            merged << item;
            made.insert(&row, item);
            m_keyed.Insert(row.texts.value(0), item);
        };
        qsizetype next = 0;
        for (QTreeWidgetItem *item : std::as_const(items)) {
            if (gone.contains(item)) {
                delete item;
                continue;
            }
            if (next < sorted.size()) {
                const QStringList texts = textsOf(item);
                for (; next < sorted.size() && order(sorted.at(next).texts, texts); ++next)
                    putFresh(sorted.at(next));
            }
            merged << item;
        }
        for (; next < sorted.size(); ++next)
            putFresh(sorted.at(next));
        addTopLevelItems(merged);
    }
    setUpdatesEnabled(true);
    QList<QTreeWidgetItem *> put;
    for (const ListRow &row : std::as_const(sorted))
        put << made.value(&row);
    return put;
}

int CTqListCtrl::SelectKeys(const QStringList &keys) {
    if (keys.isEmpty())
        return 0;
    const QSet<QString> wanted(keys.begin(), keys.end());
    // Runs of neighbouring rows become one range each: a selection of thousands of single rows
    // makes every later change of the list slow.
    QItemSelection selection;
    QTreeWidgetItem *first = nullptr;
    int matched = 0, runStart = -1;
    const int rows = topLevelItemCount();
    const auto closeRun = [&](int end) {
        if (runStart >= 0)
            selection.select(indexFromItem(topLevelItem(runStart)), indexFromItem(topLevelItem(end)));
        runStart = -1;
    };
    for (int row = 0; row < rows; ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        if (!wanted.contains(item->text(0))) {
            closeRun(row - 1);
            continue;
        }
        if (runStart < 0)
            runStart = row;
        if (!first)
            first = item;
        ++matched;
    }
    closeRun(rows - 1);
    if (!first)
        return 0;
    selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(first);
    return matched;
}

void CTqListCtrl::SetCheck(int row, bool checked) {
    QTreeWidgetItem *item = topLevelItem(row);
    if (!item)
        return;
    item->setData(0, kStateImageRole, checked ? 2 : 1);
    if (m_nExtendedStyle & LVS_EX_CHECKBOXES)
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool CTqListCtrl::GetCheck(int row) const {
    const QTreeWidgetItem *item = topLevelItem(row);
    return item && (item->data(0, kStateImageRole).toInt() & 2) != 0;
}

void CTqListCtrl::AddExtendedStyle(unsigned bits) {
    const bool addsChecks = (bits & LVS_EX_CHECKBOXES) && !(m_nExtendedStyle & LVS_EX_CHECKBOXES);
    m_nExtendedStyle |= bits;
    if (bits & LVS_EX_GRIDLINES)
        setAlternatingRowColors(true);
    if (addsChecks) {
        for (int row = 0; row < topLevelItemCount(); ++row)
            topLevelItem(row)->setCheckState(0, GetCheck(row) ? Qt::Checked : Qt::Unchecked);
    }
}

void CTqListCtrl::SetSingleSelection(bool single) {
    setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

bool CTqListCtrl::AllowsMultipleSelection() const {
    return listsupport::AllowsMultipleSelection(this);
}

int CTqListCtrl::SelectItemByText(const QString &text, bool sorted) {
    const int rows = topLevelItemCount();
    if (rows == 0)
        return -1;
    int found = -1;
    const QByteArray wanted = platform::ToGbk(text);
    for (int row = 0; row < rows && found < 0; ++row) {
        const QString key = topLevelItem(row)->text(0);
        if (sorted ? platform::ToGbk(key) >= wanted : key == text)
            found = row;
    }
    if (found < 0 && sorted)
        found = rows - 1;
    if (found < 0)
        return -1;
    listsupport::MarkRow(this, topLevelItem(found));
    return found;
}

int CTqListCtrl::SelectItems(const QStringList &keys) {
    QStringList remaining = keys;
    int matched = 0;
    for (int row = 0; row < topLevelItemCount() && !remaining.isEmpty(); ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        const int at = int(remaining.indexOf(item->text(0)));
        if (at < 0)
            continue;
        remaining.removeAt(at);
        ++matched;
        listsupport::MarkRow(this, item);
    }
    return matched;
}

void CTqListCtrl::GetSelectedIndices(QList<int> &indices) const {
    indices = listsupport::SelectedRows(this);
}

int CTqListCtrl::GetFirstSelectedItem() const {
    return listsupport::FirstSelectedRow(this);
}

QString CTqListCtrl::GetItemText(int row, int column) const {
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void CTqListCtrl::FindNext() {
    std::function<QString(const QString &)> transform;
    if (m_bInitialsSearch)
        transform = &GetPinyinInitials;
    listsupport::FindNextRow(this, m_nLastFound, m_nFindColumn, m_strFindText, transform, this);
}

void CTqListCtrl::Find() {
    m_bInitialsSearch = false;
    m_strFindText.clear();
    if (m_bMenuByMouse)
        m_nFindColumn = listsupport::ColumnAtPoint(this, m_ptMenu, m_nColumnCount);
    m_nLastFound = std::max(GetFirstSelectedItem(), 0);
    if (listsupport::AskFindText(this, m_nFindColumn, m_strFindText))
        FindNext();
}

void CTqListCtrl::OnCommand(int id) {
    if (listsupport::RunEditCommand(*this, id, &CTqListCtrl::OnDeleteItems))
        return;
    switch (id) {
    case ListCmd::SelectAll:
        SelectAll();
        break;
    case ListCmd::Invert:
        InvertSelection();
        break;
    case ListCmd::Up:
        GoUp();
        break;
    case ListCmd::Down:
        GoDown();
        break;
    case ListCmd::Print:
        PrintList();
        break;
    case ListCmd::PageSetup:
        PageSetup();
        break;
    case ListCmd::PrintSetup:
        PrintSetup();
        break;
    case ListCmd::ViewLargeIcon:
    case ListCmd::ViewSmallIcon:
    case ListCmd::ViewList:
    case ListCmd::ViewReport:
        SetViewType(ViewType(id - ListCmd::ViewLargeIcon));
        break;
    case ListCmd::Find:
        Find();
        break;
    case ListCmd::FindNext:
        FindNext();
        break;
    case ListCmd::Calculator:
        uiw::RunCalculator(this, false, QString(), nullptr);
        break;
    default:
        break;
    }
}

bool CTqListCtrl::CanPrint() {
    int key = 0;
    QString title;
    return GetListServices().printList && ResolvePrintIdentity(key, title);
}

bool CTqListCtrl::ResolvePrintIdentity(int &key, QString &title) {
    if (m_strDbPath.isEmpty())
        return false;
    if (GetPrintIdentity(key, title))
        return true;
    // Lists often sit in a layout widget inside their dialog: the dialog is the window.
    if (auto *dlg = qobject_cast<CTqDlg *>(window())) {
        key = dlg->m_nTemplateId;
        title = dlg->windowTitle();
        return true;
    }
    return false;
}

void CTqListCtrl::SetViewType(ViewType type) {
    m_viewType = type;
    listsupport::ApplyViewType(this, type, m_largeImages, m_smallImages);
}

void CTqListCtrl::UpdatePopup() {
    if (m_popupMenu)
        listsupport::EnablePopup(m_popupMenu.get(), [this](int id) { return IsCommandEnabled(id); });
}

void CTqListCtrl::contextMenuEvent(QContextMenuEvent *event) {
    m_ptMenu = event->globalPos();
    m_bMenuByMouse = true;
    event->accept();
    if (!m_popupMenu)
        return;
    UpdatePopup();
    const int id = uiw::RunPopupMenu(m_popupMenu.get(), m_ptMenu);
    if (id != 0)
        OnCommand(id);
}

void CTqListCtrl::keyboardSearch(const QString &) {
    // Typed letters search the find column by pinyin initials (TypeAhead), not by key prefix.
}

bool CTqListCtrl::TypeAhead(const QString &text) {
    const QChar ch = text.isEmpty() ? QChar() : text.front();
    const bool letter = text.size() == 1 && ch.unicode() < 128 && ch.isLetter();
    if (!letter) {
        m_strFindText.clear();
        return false;
    }
    if (!m_bInitialsSearch)
        m_strFindText.clear();
    m_bInitialsSearch = true;
    m_strFindText += ch;
    m_strFindText = m_strFindText.toUpper();
    FindNext();
    return true;
}

int CTqListCtrl::KeyCommand(const QKeyEvent *event) {
    return listsupport::ListKeyCommand(event);
}

bool CTqListCtrl::event(QEvent *event) {
    // The focused list takes its own keys before window shortcuts claim them.
    return listsupport::ClaimOwnKey(event, &KeyCommand) || QTreeWidget::event(event);
}

void CTqListCtrl::keyPressEvent(QKeyEvent *event) {
    m_bMenuByMouse = false;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    const int command = KeyCommand(event);
    // The typed character first, so that a find started by Ctrl+F keeps the text it finds.
    if (ctrl && !event->text().isEmpty())
        m_strFindText.clear(); // a control character, whatever text the platform reports
    else if (!event->text().isEmpty() && key != Qt::Key_Delete)
        TypeAhead(event->text());
    if (command == ListCmd::Calculator || (command != 0 && IsCommandEnabled(command)))
        OnCommand(command);

    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The list's own notification: Enter opens, and does not reach the dialog's buttons.
        OnOpenItem();
        event->accept();
        return;
    }
    // Ctrl+letters must not be treated again by the base view (it would copy the item text
    // over the record); F12 must not reach the dialog, which would open a second calculator.
    if ((ctrl && command != 0 && key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_F12) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
