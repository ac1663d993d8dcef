// A list reading its rows again after a write's outcome; see the header.
#include "ui/widgets/ListRereader.h"

#include "platform/shell/DbErrorBoundary.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/TqListCtrl.h"

#include <QSet>
#include <QStringList>

CListRereader::CListRereader(CTqListCtrl &list, const QString &rows, QList<int> names,
                             std::function<void()> reread, std::function<void()> selected)
    : QObject(&list), m_list(list), m_names(std::move(names)), m_reread(std::move(reread)),
      m_selected(std::move(selected)), m_listener(rows, [this](const QStringList &) { Reread(); }) {}

void CListRereader::Reread() {
    // A row's name: its naming columns' texts, joined by a character no text holds.
    const auto nameOf = [this](int row) {
        QStringList texts;
        for (const int column : m_names)
            texts << m_list.GetItemText(row, column).trimmed();
        return texts.join(QChar(0x1F));
    };
    QList<int> selected;
    m_list.GetSelectedIndices(selected);
    QSet<QString> shown;
    shown.reserve(selected.size());
    for (const int row : selected)
        shown.insert(nameOf(row));
    platform::GuardDbErrors([this] { m_reread(); });
    m_list.clearSelection();
    QStringList keys;
    if (!shown.isEmpty())
        for (int row = 0; row < m_list.GetItemCount(); ++row)
            if (shown.contains(nameOf(row)))
                keys << m_list.GetItemText(row, m_names.value(0));
    m_list.SelectKeys(keys);
    Selected();
}

void CListRereader::SelectAfterDelete(CTqListCtrl &list, int row) {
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
