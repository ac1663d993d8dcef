// A list reading its rows again after a write's outcome; see the header.
#include "ui/widgets/ListRereader.h"

#include "platform/shell/DbErrorBoundary.h"
#include "ui/widgets/TqListCtrl.h"

#include <QStringList>

CListRereader::CListRereader(CTqListCtrl &list, const QString &rows, QList<int> names,
                             std::function<void()> reread, std::function<void()> selected)
    : QObject(&list), m_list(list), m_names(std::move(names)), m_reread(std::move(reread)),
      m_selected(std::move(selected)), m_listener(rows, [this](const QStringList &) { Reread(); }) {}

void CListRereader::Reread() {
    const auto nameOf = [this](int row) {
        QStringList texts;
        for (const int column : m_names)
            texts << m_list.GetItemText(row, column).trimmed();
        return texts;
    };
    QList<int> selected;
    m_list.GetSelectedIndices(selected);
    QList<QStringList> shown;
    for (const int row : selected)
        shown << nameOf(row);
    platform::GuardDbErrors([this] { m_reread(); });
    m_list.clearSelection();
    QStringList keys;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (shown.contains(nameOf(row)))
            keys << m_list.GetItemText(row, m_names.value(0));
    m_list.SelectKeys(keys);
    if (m_selected)
        platform::GuardDbErrors([this] { m_selected(); });
}
