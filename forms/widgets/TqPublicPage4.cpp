// The head/foot field page and its list; see the header.
#include "forms/widgets/TqPublicPage4.h"

#include "forms/widgets/DefinitionRows.h"

#include "forms/FormDefinitionEdits.h"
#include "forms/FormMessages.h"
#include "forms/TqDoc.h"
#include "forms/widgets/HeadNoteDlg.h"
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

CHeadNoteList::CHeadNoteList(CTqDoc *doc, CFormDefinition *def, QWidget *parent)
    : CTqListCtrl(parent), m_pDoc(doc), m_pDef(def) {
    setObjectName(QString::number(IDC_LIST));
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InitList();
    InsertColumns({100, 160, 60, 50, 60, 80, 60},
                  {QStringLiteral("字域提示"), QStringLiteral("显示内容"), QStringLiteral("头或尾"),
                   QStringLiteral("行次"), QStringLiteral("栏位置"), QStringLiteral("编辑框长度"),
                   QStringLiteral("套打吗")});
}

void CHeadNoteList::Fill() {
    clear();
    for (const CFormHeadNote &n : m_pDef->m_headNotes)
        AppendItem({n.sNote, n.sWords, n.bIsTail == 1 ? QStringLiteral("表尾") : QStringLiteral("表头"),
                    QString::number(n.nRow + 1), platform::CFormat("%d％", n.nColPecent % 100),
                    QString::number(n.nColPecent / 100),
                    n.bIsUse ? QStringLiteral("套打") : QStringLiteral("不套打")},
                   0);
}

void CHeadNoteList::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    for (int id : {int(ListCmd::Open), int(ListCmd::Cut)})
        if (QAction *a = FindAction(popup, id))
            popup->removeAction(a);
    auto *defaults = new QAction(QStringLiteral("取默认值(De&f)"), popup);
    defaults->setData(int(ID_DEFAULTS));
    popup->insertAction(popup->actions().value(1), defaults);
}

bool CHeadNoteList::IsCommandAllowed(int id) {
    QList<int> rows;
    GetSelectedIndices(rows);
    switch (id) {
    case ListCmd::Modify:
    case ListCmd::Open:
        return rows.size() == 1;
    case ListCmd::Delete:
        // The document fills its own fields: they stay.
        return rows.size() == 1 && m_pDef->m_headNotes.value(rows.first()).bIsSystem == 0;
    case ListCmd::Cut:
        return false;
    default:
        return true;
    }
}

int CHeadNoteList::GetColumnFormat(int column) {
    return column >= 3 && column <= 5 ? LVCFMT_RIGHT : LVCFMT_LEFT;
}

void CHeadNoteList::GetIconIds(QList<unsigned> &ids) {
    ids = {unsigned(kIcon)};
}

void CHeadNoteList::CopyToClipboard(bool) {
    defrows::CopySelected(*this, m_pDef->m_headNotes, &formedit::BuildHeadNoteClipText, kClipboardFormat);
}

void CHeadNoteList::PasteItems() {
    const int first = defrows::PasteAppended(*this, m_pDef->m_headNotes, &formedit::ParseHeadNoteClipText,
                                             kClipboardFormat, QStringLiteral("表头表尾字域"));
    if (first < 0)
        return;
    Fill();
    SelectListRows(this, first, int(m_pDef->m_headNotes.size()) - 1);
}

void CHeadNoteList::OnNewItem() {
    RunDialog(int(m_pDef->m_headNotes.size()), true);
}

void CHeadNoteList::OnModifyItem() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.size() == 1)
        RunDialog(rows.first(), false);
}

void CHeadNoteList::RunDialog(int index, bool newNote) {
    CHeadNoteDlg dlg(m_pDef, m_pDoc, index, newNote, window());
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    Fill();
    const int row = newNote ? GetItemCount() - 1 : index;
    SelectListRows(this, row, row);
}

void CHeadNoteList::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.size() != 1 || !IsCommandAllowed(ListCmd::Delete))
        return;
    m_pDef->m_headNotes.removeAt(rows.first());
    delete takeTopLevelItem(rows.first());
}

void CHeadNoteList::OnCommand(int id) {
    if (id == ID_DEFAULTS) {
        m_pDef->m_headNotes.clear();
        m_pDoc->BuildDefaultHeadNotes(*m_pDef);
        Fill();
        return;
    }
    CTqListCtrl::OnCommand(id);
}

CTqPublicPage4::CTqPublicPage4(CTqPublicSheet *sheet)
    : CTqPublicPage(sheet, IDD), m_pList(new CHeadNoteList(m_pDoc, m_pDef, this)) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
}

void CTqPublicPage4::OnInitDialog() {
    m_pList->Fill();
}
