// A list reading its rows again after a write's outcome; see the header.
#include "ui/widgets/ListRereader.h"

#include "platform/shell/DbErrorBoundary.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/TqListCtrl.h"

#include <QItemSelection>
#include <QSet>
#include <QStringList>

CListRereader::CListRereader(CTqListCtrl &list, const platform::RowKind &rows, QList<int> names,
                             std::function<void()> reread, std::function<void()> selected)
    : QObject(&list), m_list(list), m_names(std::move(names)), m_reread(std::move(reread)),
      m_selected(std::move(selected)), m_listener(rows, [this](const QStringList &keys) { Reread(keys); }) {}

QString CListRereader::NameOf(const QTreeWidgetItem *item) const {
    // A row's name: its naming columns' texts, joined by a character no text holds.
    QStringList texts;
    for (const int column : m_names)
        texts << item->text(column).trimmed();
    return texts.join(QChar(0x1F));
}

CListRereader::RowsReader CListRereader::EachRowReader(CTqListCtrl &list, RowLoader load,
                                                       CTqListCtrl::RowOrder before) {
    return [&list, load = std::move(load),
            before = std::move(before)](const QStringList &keys) -> std::optional<QList<QTreeWidgetItem *>> {
        const QSet<QString> named(keys.begin(), keys.end()); // each key read once
        QList<CTqListCtrl::ListRow> rows;
        for (const QString &key : named)
            if (std::optional<CTqListCtrl::ListRow> row = load(key))
                rows << *row;
        return list.PutRows(named, rows, before);
    };
}

void CListRereader::Reread(const QStringList &keys) {
    if (keys.isEmpty() || !m_rowsReader) {
        Reread();
        return;
    }
    // Only the rows named are read again; the others keep their place and their selection. Those
    // named that were selected are selected again where they are put, by name.
    const QSet<QString> named(keys.begin(), keys.end());
    QSet<QString> shown;
    for (const QTreeWidgetItem *item : m_list.selectedItems())
        if (named.contains(item->text(0)))
            shown.insert(NameOf(item));
    std::optional<QList<QTreeWidgetItem *>> read;
    bool failed = true;
    platform::GuardDbErrors([&] {
        read = m_rowsReader(keys);
        failed = false;
    });
    if (!failed && !read) {
        Reread();
        return;
    }
    const QList<QTreeWidgetItem *> put = read.value_or(QList<QTreeWidgetItem *>());
    QTreeWidgetItem *first = nullptr;
    for (QTreeWidgetItem *item : std::as_const(put)) {
        if (!item)
            continue;
        // A row that took its new texts where it stands keeps its selection only as shown.
        const bool keep = shown.contains(NameOf(item));
        if (item->isSelected() != keep)
            item->setSelected(keep);
        if (keep && (!first || m_list.indexOfTopLevelItem(item) < m_list.indexOfTopLevelItem(first)))
            first = item;
    }
    if (first && (!m_list.currentItem() || !m_list.currentItem()->isSelected())) {
        m_list.setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
        m_list.scrollToItem(first);
    }
    Selected();
}

void CListRereader::Reread() {
    const auto nameOf = [this](int row) { return NameOf(m_list.topLevelItem(row)); };
    QList<int> selected;
    m_list.GetSelectedIndices(selected);
    QSet<QString> shown;
    shown.reserve(selected.size());
    for (const int row : selected)
        shown.insert(nameOf(row));
    platform::GuardDbErrors([this] { m_reread(); });
    m_list.clearSelection();
    // The rows found are selected in one step, runs of neighbours as one range each: only those
    // rows, not every row that shares a key with one of them.
    QItemSelection selection;
    int first = -1, runStart = -1;
    const int rows = shown.isEmpty() ? 0 : m_list.GetItemCount();
    const auto closeRun = [&](int end) {
        if (runStart >= 0)
            selection.select(m_list.model()->index(runStart, 0), m_list.model()->index(end, 0));
        runStart = -1;
    };
    for (int row = 0; row < rows; ++row) {
        if (!shown.contains(nameOf(row))) {
            closeRun(row - 1);
            continue;
        }
        if (runStart < 0)
            runStart = row;
        if (first < 0)
            first = row;
    }
    closeRun(rows - 1);
    if (first >= 0) {
        m_list.selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTreeWidgetItem *item = m_list.topLevelItem(first);
        m_list.setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        m_list.scrollToItem(item);
    }
    Selected();
}

void CListRereader::SelectAfterDelete(CTqListCtrl &list, int row) {
    // The list shows what is stored before the row at the deleted row's place is chosen.
    platform::DeliverPendingOutcomes();
    const int rows = list.GetItemCount();
    if (rows > 0 && row >= 0)
        listsupport::SelectRowOnly(&list, qMin(row, rows - 1));
    else
        list.clearSelection();
    if (auto *rereader = list.findChild<CListRereader *>(QString(), Qt::FindDirectChildrenOnly))
        rereader->Selected();
}

void CListRereader::Selected() {
    if (m_selected)
        platform::GuardDbErrors([this] { m_selected(); });
}
