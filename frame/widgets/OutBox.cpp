#include "frame/widgets/OutBox.h"

#include <QListWidget>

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
