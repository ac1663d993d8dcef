#include "frame/widgets/OutBox.h"

#include "platform/message/ToldBoxes.h"

#include <QBrush>
#include <QColor>
#include <QListWidget>
#include <QMetaObject>

namespace {
// Set on each line that belongs to earlier work, and on the dividing line.
constexpr int kOlderRole = Qt::UserRole + 1;
// Set on the dividing line.
constexpr int kDividerRole = Qt::UserRole + 2;
// Set on a line that says what a command did.
constexpr int kReportRole = Qt::UserRole + 3;
} // namespace

COutBox::COutBox(QWidget *parent) : CTqBar(parent), m_pList(new QListWidget(this)) {
    m_pList->setObjectName(QStringLiteral("InfoList"));
    // One column read from the top, the newest line last: whoever adds a line (the views
    // write theirs straight into the list), the box scrolls it into view once the list has
    // laid it out.
    m_pList->setFlow(QListView::TopToBottom);
    m_pList->setWrapping(false);
    m_pList->setUniformItemSizes(true);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(
        m_pList->model(), &QAbstractItemModel::rowsInserted, m_pList, [this](const QModelIndex &, int first) {
            QMetaObject::invokeMethod(m_pList, &QListWidget::scrollToBottom, Qt::QueuedConnection);
            // A line written here is the line of the command under way, whoever wrote it; the line
            // that sets earlier work apart is none.
            if (const QListWidgetItem *item = m_pList->item(first); item && item->text() != OlderDivider())
                platform::NoteLineShown();
        });
    setWidget(m_pList);
}

void COutBox::Clear() {
    m_pList->clear();
}

void COutBox::AddReport(const QString &text) {
    auto *item = new QListWidgetItem(text);
    item->setData(kReportRole, true);
    m_pList->addItem(item);
}

void COutBox::ClearViewLines() {
    for (int row = m_pList->count() - 1; row >= 0; --row) {
        const QListWidgetItem *item = m_pList->item(row);
        if (!item->data(kOlderRole).toBool() && !item->data(kReportRole).toBool())
            delete m_pList->takeItem(row);
    }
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
    bool current = false;
    for (int row = 0; row < m_pList->count() && !current; ++row)
        current = !m_pList->item(row)->data(kOlderRole).toBool();
    if (!current)
        return;
    // One dividing line only, under everything older: the one that closed earlier work goes.
    for (int row = m_pList->count() - 1; row >= 0; --row)
        if (m_pList->item(row)->data(kDividerRole).toBool())
            delete m_pList->takeItem(row);
    for (int row = 0; row < m_pList->count(); ++row) {
        QListWidgetItem *item = m_pList->item(row);
        item->setData(kOlderRole, true);
        item->setForeground(grey);
    }
    auto *divider = new QListWidgetItem(OlderDivider());
    divider->setData(kOlderRole, true);
    divider->setData(kDividerRole, true);
    divider->setForeground(grey);
    divider->setFlags(Qt::NoItemFlags);
    m_pList->addItem(divider);
}
