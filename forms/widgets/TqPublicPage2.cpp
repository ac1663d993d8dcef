// The column page and its list; see the header.
#include "forms/widgets/TqPublicPage2.h"

#include "forms/widgets/DefinitionRows.h"

#include "forms/FormDefinitionEdits.h"
#include "forms/TqDoc.h"
#include "forms/widgets/ColumnPropDlg.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListServices.h"

#include <QMenu>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

// The list keeps the pointers and edits the definition in place, so what the user does here is in
// the working copy at once and needs no DoDataExchange.
CColumnList::CColumnList(CTqDoc *doc, CFormDefinition *def, QWidget *parent)
    : CTqListCtrl(parent), m_pDoc(doc), m_pDef(def) {
    setObjectName(QString::number(IDC_LIST));
    SetSingleSelection(true);
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    InitList();
    InsertColumns({50, 110, 140, 60, 60, 70, 70, 70, 80, 80, 80, 60},
                  {QStringLiteral("栏序"), QStringLiteral("栏名称"), QStringLiteral("栏公式"),
                   QStringLiteral("栏类型"), QStringLiteral("值类型"), QStringLiteral("对齐方式"),
                   QStringLiteral("显示宽度"), QStringLiteral("编辑宽度"), QStringLiteral("至少小数位"),
                   QStringLiteral("至多小数位"), QStringLiteral("放缩因子"), QStringLiteral("合计栏")});
    // The signal also comes when code sets text or check marks. m_bFilling screens those out, and
    // column 0 is the one that carries the check box.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (!m_bFilling && column == 0)
            OnCheckChanged(indexOfTopLevelItem(item));
    });
}

// Besides rebuilding the rows, this writes to the definition: the document's rule may change nType
// before the check box is drawn from it. Rows stand in the order of m_columns, so a row number is
// also a column index.
void CColumnList::Fill() {
    m_bFilling = true;
    clear();
    for (int i = 0; i < m_pDef->m_columns.size(); ++i) {
        CFormColumn &c = m_pDef->m_columns[i];
        QString caption, type, alignment, formula;
        int kind = 0, scale = 0, totals = 0;
        c.ParseDescriptor(caption, type, alignment, kind, formula, scale, totals);
        // nType holds a code in its last two digits and adds 100 for a displayed column: 103 is
        // code 3, displayed, and 3 is the same code, hidden. Columns with code 0 are not put to
        // the document's rule.
        const int code = c.nType % 100;
        if (code != 0) {
            // Rule 1 forces the column to be displayed and 0 hides it; another value leaves the
            // operator's own choice in nType.
            const int rule = m_pDoc->GetColumnVisibility(*m_pDef, i);
            if (rule == 1)
                c.nType = code + 100;
            else if (rule == 0)
                c.nType = code;
        }
        // nFact packs two widths, the display width in the hundreds and the edit width in the last
        // two digits: 1220 is shown as 12 and 20.
        AppendItem(
            {QString::number(i + 1), caption, formula, formedit::KindLabel(kind),
             type.startsWith(QLatin1String("NUMBER")) ? QStringLiteral("数值") : QStringLiteral("文字"),
             formedit::AlignmentLabel(alignment), QString::number(c.nFact / 100),
             QString::number(c.nFact % 100), QString::number(c.nLess), QString::number(c.nMore),
             formedit::ScaleLabel(scale), formedit::TotalsMark(totals)},
            0);
        SetCheck(i, c.nType >= 100);
    }
    m_bFilling = false;
}

// A row outside the list, such as -1 after the last column was deleted, gives no item and leaves
// the selection alone.
void CColumnList::SelectOnly(int row) {
    QTreeWidgetItem *item = topLevelItem(row);
    if (!item)
        return;
    clearSelection();
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

// The new state is read from the item and then either stored in nType or, where the document
// rules, taken back. A row without a matching column is ignored.
void CColumnList::OnCheckChanged(int row) {
    if (row < 0 || row >= m_pDef->m_columns.size())
        return;
    CFormColumn &c = m_pDef->m_columns[row];
    const bool checked = topLevelItem(row)->checkState(0) == Qt::Checked;
    const int code = c.nType % 100;
    // Result 2 leaves the choice to the operator, and code 0 is free without asking.
    if (code != 0 && m_pDoc->GetColumnVisibility(*m_pDef, row) != 2) {
        // The document decides about this column: the box goes back.
        m_bFilling = true;
        // nType has not been touched yet, so it still tells the former state. m_bFilling keeps the
        // signal raised by this reset from coming back here.
        SetCheck(row, c.nType >= 100);
        m_bFilling = false;
        return;
    }
    // The code survives the toggle: code 3 becomes 103 when checked and 3 when cleared.
    c.nType = code + (checked ? 100 : 0);
}

void CColumnList::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    for (int id : {int(ListCmd::Open), int(ListCmd::Cut), int(ListCmd::Copy), int(ListCmd::Paste),
                   int(ListCmd::SelectAll), int(ListCmd::Invert)})
        if (QAction *a = defrows::FindAction(popup, id))
            popup->removeAction(a);
    auto *defaults = new QAction(QStringLiteral("取默认值(De&f)"), popup);
    defaults->setData(int(ID_DEFAULTS));
    // Taken after the removals, so index 1 counts what is left of the menu. With fewer than two
    // actions value() yields null and insertAction appends the command at the end.
    const QList<QAction *> actions = popup->actions();
    popup->insertAction(actions.value(1), defaults);
}

// New and the default columns need no selection; opening and modifying need exactly one row.
bool CColumnList::IsCommandAllowed(int id) {
    QList<int> rows;
    GetSelectedIndices(rows);
    switch (id) {
    case ListCmd::New:
    case ID_DEFAULTS:
        return true;
    case ListCmd::Modify:
    case ListCmd::Open:
        return rows.size() == 1;
    case ListCmd::Delete:
        // Only a column with code 0 can be deleted, displayed or not, as both 0 and 100 leave no
        // remainder. OnDeleteItems asks this again before it removes anything.
        return rows.size() == 1 && m_pDef->m_columns.value(rows.first()).nType % 100 == 0;
    case ListCmd::Cut:
    case ListCmd::Copy:
    case ListCmd::Paste:
        return false;
    default:
        return true;
    }
}

int CColumnList::GetColumnFormat(int column) {
    return column <= 2 ? LVCFMT_LEFT : LVCFMT_CENTER;
}

void CColumnList::GetIconIds(QList<unsigned> &ids) {
    ids = {unsigned(kIcon)};
}

// A negative result for the selection is raised to 0, so the dialog then starts at the first
// position.
void CColumnList::OnNewItem() {
    RunColumnDialog(std::max(GetFirstSelectedItem(), 0), true);
}

void CColumnList::OnModifyItem() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.size() == 1)
        RunColumnDialog(rows.first(), false);
}

// The dialog works on the same definition, so after OK the list is refilled from it. Refilling
// destroys the items and with them the selection, and the row is selected anew.
void CColumnList::RunColumnDialog(int position, bool newColumn) {
    CColumnPropDlg dlg(m_pDef, m_pDoc, this, position, newColumn, window());
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    Fill();
    // The dialog's position counts from 1: position 4 is row 3.
    SelectOnly(dlg.m_nNewPosition - 1);
}

void CColumnList::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.size() != 1 || !IsCommandAllowed(ListCmd::Delete))
        return;
    const int row = rows.first();
    m_pDef->m_columns.removeAt(row);
    Fill();
    // The column that moved up is selected, or the new last one: deleting row 4 of five columns
    // selects row 3.
    SelectOnly(std::min(row, GetItemCount() - 1));
}

void CColumnList::OnCommand(int id) {
    if (id == ID_DEFAULTS) {
        // All present columns are dropped first, the operator's own included, so the document
        // builds its set in an empty list. Only the working copy is changed.
        m_pDef->m_columns.clear();
        m_pDoc->BuildDefaultColumns(*m_pDef);
        Fill();
        return;
    }
    CTqListCtrl::OnCommand(id);
}

// The base constructor runs first and sets m_pDoc and m_pDef, so they can be handed to the list
// here.
CTqPublicPage2::CTqPublicPage2(CTqPublicSheet *sheet)
    : CTqPublicPage(sheet, IDD), m_pList(new CColumnList(m_pDoc, m_pDef, this)) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
}

void CTqPublicPage2::OnInitDialog() {
    m_pList->Fill();
}
