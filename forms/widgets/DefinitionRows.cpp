#include "forms/widgets/DefinitionRows.h"

#include "ui/widgets/ListSupport.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace defrows {

QAction *FindAction(QMenu *menu, int id) {
    for (QAction *a : menu->actions())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

void SelectListRows(QTreeWidget *list, int first, int last) {
    list->clearSelection();
    for (int row = first; row <= last; ++row)
        if (QTreeWidgetItem *item = list->topLevelItem(row))
            listsupport::MarkRow(list, item);
}

} // namespace defrows
