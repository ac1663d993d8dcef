/*
 * Gives the lists that show rows of a form definition their shared behaviour: the popup menu, the
 * commands a selection allows, and the steps around editing, appending and deleting a row. The
 * display follows the definition: after a dialog or an append the list is filled again and only
 * then are rows selected. A deletion takes the row from the definition and then the item at the
 * same index.
 */
#include "forms/widgets/DefinitionRows.h"

#include "ui/widgets/ListServices.h"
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

// Both ends are included; with last below first the selection is just cleared.
void SelectListRows(QTreeWidget *list, int first, int last) {
    list->clearSelection();
    for (int row = first; row <= last; ++row)
        if (QTreeWidgetItem *item = list->topLevelItem(row))
            listsupport::MarkRow(list, item);
}

} // namespace defrows

CDefinitionRowList::CDefinitionRowList(CTqDoc *doc, CFormDefinition *def, int listId, unsigned icon,
                                       QWidget *parent)
    : CTqListCtrl(parent), m_pDoc(doc), m_pDef(def), m_nIcon(icon) {
    setObjectName(QString::number(listId));
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
}

void CDefinitionRowList::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    for (int id : {int(ListCmd::Open), int(ListCmd::Cut)})
        if (QAction *a = defrows::FindAction(popup, id))
            popup->removeAction(a);
    auto *defaults = new QAction(QStringLiteral("取默认值(De&f)"), popup);
    defaults->setData(int(ID_DEFAULTS));
    // Goes in before the second remaining action; with fewer than two, value(1) is null and
    // insertAction appends.
    popup->insertAction(popup->actions().value(1), defaults);
}

bool CDefinitionRowList::IsCommandAllowed(int id) {
    QList<int> rows;
    GetSelectedIndices(rows);
    switch (id) {
    case ListCmd::Modify:
    case ListCmd::Open:
        return rows.size() == 1;
    case ListCmd::Delete:
        // The size test comes first because rows.first() needs a non-empty list.
        return rows.size() == 1 && CanDeleteRow(rows.first());
    case ListCmd::Cut:
        return false;
    default:
        return true;
    }
}

void CDefinitionRowList::GetIconIds(QList<unsigned> &ids) {
    ids = {m_nIcon};
}

void CDefinitionRowList::OnModifyItem() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.size() == 1)
        RunDialog(rows.first(), false);
}

void CDefinitionRowList::RunDialog(int index, bool newRow) {
    if (!ExecRowDialog(index, newRow))
        return;
    Fill();
    // A new row is expected at the end of the refilled list.
    const int row = newRow ? GetItemCount() - 1 : index;
    defrows::SelectListRows(this, row, row);
}

void CDefinitionRowList::ShowAppended(int first) {
    Fill();
    defrows::SelectListRows(this, first, RowCount() - 1);
}

void CDefinitionRowList::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.size() != 1 || !CanDeleteRow(rows.first()))
        return;
    RemoveRow(rows.first());
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
    delete takeTopLevelItem(rows.first());
}
