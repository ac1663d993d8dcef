#include "frame/widgets/OutBox.h"

#include <QBrush>
#include <QColor>
#include <QListWidget>

namespace {
// Set on each line that belongs to earlier work, and on the dividing lines.
constexpr int kOlderRole = Qt::UserRole + 1;
} // namespace

COutBox::COutBox(QWidget *parent) : CTqBar(parent), m_pList(new QListWidget(this)) {
    m_pList->setObjectName(QStringLiteral("InfoList"));
    // Messages run down a column and on into the next, each column as wide as a message line.
    m_pList->setFlow(QListView::TopToBottom);
    m_pList->setWrapping(true);
    m_pList->setResizeMode(QListView::Adjust);
    m_pList->setUniformItemSizes(true);
    m_pList->setGridSize(QSize(kColumnWidth, m_pList->fontMetrics().height() + 2));
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidget(m_pList);
}

void COutBox::Clear() {
    m_pList->clear();
}

QString COutBox::OlderDivider() {
    return QStringLiteral("—— 以上为此前的信息 ——");
}

bool COutBox::IsOlder(int row, const QListWidget &list) {
    const QListWidgetItem *item = list.item(row);
    return item && item->data(kOlderRole).toBool();
}

void COutBox::MarkOlder() {
    const QBrush grey(QColor(128, 128, 128));
    bool marked = false;
    for (int row = 0; row < m_pList->count(); ++row) {
        QListWidgetItem *item = m_pList->item(row);
        if (item->data(kOlderRole).toBool())
            continue;
        item->setData(kOlderRole, true);
        item->setForeground(grey);
        marked = true;
    }
    if (!marked)
        return;
    auto *divider = new QListWidgetItem(OlderDivider());
    divider->setData(kOlderRole, true);
    divider->setForeground(grey);
    divider->setFlags(Qt::NoItemFlags);
    m_pList->addItem(divider);
}
