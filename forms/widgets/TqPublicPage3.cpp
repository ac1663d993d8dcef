// The header-block page and its list; see the header.
#include "forms/widgets/TqPublicPage3.h"

#include "forms/widgets/DefinitionRows.h"

#include "forms/FormDefinitionEdits.h"
#include "forms/FormMessages.h"
#include "forms/TqDoc.h"
#include "forms/widgets/TopWordDlg.h"
#include "platform/shell/ModalDialog.h"
#include "platform/text/CFormat.h"
#include "ui/widgets/ClipboardText.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"

#include <QMenu>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

using defrows::FindAction;
using defrows::SelectListRows;

CTopWordList::CTopWordList(CTqDoc *doc, CFormDefinition *def, QWidget *parent)
    : CTqListCtrl(parent), m_pDoc(doc), m_pDef(def) {
    setObjectName(QString::number(IDC_LIST));
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InitList();
    InsertColumns({200, 120, 120},
                  {QStringLiteral("栏名"), QStringLiteral("左上角(栏,行)"), QStringLiteral("右下角(栏,行)")});
}

void CTopWordList::Fill() {
    clear();
    for (const CFormTopWord &w : m_pDef->m_topWords)
        AppendItem({w.sWords, platform::CFormat("(%d,%d)", w.nCol1, w.nRow1),
                    platform::CFormat("(%d,%d)", w.nCol2, w.nRow2)},
                   0);
}

void CTopWordList::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    for (int id : {int(ListCmd::Open), int(ListCmd::Cut)})
        if (QAction *a = FindAction(popup, id))
            popup->removeAction(a);
    auto *defaults = new QAction(QStringLiteral("取默认值(De&f)"), popup);
    defaults->setData(int(ID_DEFAULTS));
    popup->insertAction(popup->actions().value(1), defaults);
}

bool CTopWordList::IsCommandAllowed(int id) {
    QList<int> rows;
    GetSelectedIndices(rows);
    switch (id) {
    case ListCmd::Modify:
    case ListCmd::Open:
    case ListCmd::Delete:
        return rows.size() == 1;
    case ListCmd::Cut:
        return false;
    default:
        return true;
    }
}

int CTopWordList::GetColumnFormat(int column) {
    return column == 0 ? LVCFMT_LEFT : LVCFMT_CENTER;
}

void CTopWordList::GetIconIds(QList<unsigned> &ids) {
    ids = {unsigned(kIcon)};
}

void CTopWordList::CopyToClipboard(bool) {
    defrows::CopySelected(*this, m_pDef->m_topWords, &formedit::BuildTopWordClipText, kClipboardFormat);
}

void CTopWordList::PasteItems() {
    const int first = defrows::PasteAppended(*this, m_pDef->m_topWords, &formedit::ParseTopWordClipText,
                                             kClipboardFormat, QStringLiteral("栏头单元块"));
    if (first < 0)
        return;
    Fill();
    SelectListRows(this, first, int(m_pDef->m_topWords.size()) - 1);
}

void CTopWordList::OnNewItem() {
    // A new block starts on the first free header cell; with none there is nothing to add.
    int column = 0, row = 0;
    if (!formedit::FindFreeHeaderCell(*m_pDef, column, row)) {
        forms::Message(QStringLiteral("栏头单元块已被定义完毕！"), forms::kIconInformation);
        return;
    }
    RunDialog(int(m_pDef->m_topWords.size()), true);
}

void CTopWordList::OnModifyItem() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.size() == 1)
        RunDialog(rows.first(), false);
}

void CTopWordList::RunDialog(int index, bool newBlock) {
    CTopWordDlg dlg(m_pDef, index, newBlock, window());
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    Fill();
    const int row = newBlock ? GetItemCount() - 1 : index;
    SelectListRows(this, row, row);
}

void CTopWordList::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.size() != 1 || rows.first() >= m_pDef->m_topWords.size())
        return;
    m_pDef->m_topWords.removeAt(rows.first());
    delete takeTopLevelItem(rows.first());
}

void CTopWordList::OnCommand(int id) {
    if (id == ID_DEFAULTS) {
        m_pDoc->BuildDefaultHeaderBlocks(*m_pDef);
        Fill();
        return;
    }
    CTqListCtrl::OnCommand(id);
}

CTqPublicPage3::CTqPublicPage3(CTqPublicSheet *sheet)
    : CTqPublicPage(sheet, IDD), m_pList(new CTopWordList(m_pDoc, m_pDef, this)) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
}

void CTqPublicPage3::OnInitDialog() {
    m_pList->Fill();
}
