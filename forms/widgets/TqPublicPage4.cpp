// The head/foot field page and its list; see the header.
#include "forms/widgets/TqPublicPage4.h"

#include "forms/FormDefinitionEdits.h"
#include "forms/FormMessages.h"
#include "forms/TqDoc.h"
#include "forms/widgets/HeadNoteDlg.h"
#include "platform/shell/ModalDialog.h"
#include "platform/text/CFormat.h"
#include "ui/widgets/ListServices.h"

#include <QVBoxLayout>

// The base takes the document and the definition and gets this list's own control id and icon.
CHeadNoteList::CHeadNoteList(CTqDoc *doc, CFormDefinition *def, QWidget *parent)
    : CDefinitionRowList(doc, def, IDC_LIST, kIcon, parent) {
    InitList();
    InsertColumns({100, 160, 60, 50, 60, 80, 60},
                  {QStringLiteral("字域提示"), QStringLiteral("显示内容"), QStringLiteral("头或尾"),
                   QStringLiteral("行次"), QStringLiteral("栏位置"), QStringLiteral("编辑框长度"),
                   QStringLiteral("套打吗")});
}

// Rows keep the order of m_headNotes. nRow counts from 0 and is shown from 1. nColPecent packs the
// edit length in the hundreds and the position in per cent below: 1235 is shown as 35％ and length
// 12.
void CHeadNoteList::Fill() {
    clear();
    for (const CFormHeadNote &n : m_pDef->m_headNotes)
        AppendItem({n.sNote, n.sWords, n.bIsTail == 1 ? QStringLiteral("表尾") : QStringLiteral("表头"),
                    QString::number(n.nRow + 1), platform::CFormat("%d％", n.nColPecent % 100),
                    QString::number(n.nColPecent / 100),
                    n.bIsUse ? QStringLiteral("套打") : QStringLiteral("不套打")},
                   0);
}

// Line, position and edit length are numbers and stand to the right; the texts stand to the left.
int CHeadNoteList::GetColumnFormat(int column) {
    return column >= 3 && column <= 5 ? LVCFMT_RIGHT : LVCFMT_LEFT;
}

// Cut is treated as a plain copy, so system fields cannot be lost this way.
void CHeadNoteList::CopyToClipboard(bool) {
    defrows::CopySelected(*this, m_pDef->m_headNotes, &formedit::BuildHeadNoteClipText, kClipboardFormat);
}

// New fields are appended, and shown only when the helper returns the row of the first one.
void CHeadNoteList::PasteItems() {
    const int first = defrows::PasteAppended(*this, m_pDef->m_headNotes, &formedit::ParseHeadNoteClipText,
                                             kClipboardFormat, QStringLiteral("表头表尾字域"));
    if (first >= 0)
        ShowAppended(first);
}

// Unlike a header block, a field needs no free cell, so the dialog opens without a check, at the
// index behind the last row.
void CHeadNoteList::OnNewItem() {
    RunDialog(RowCount(), true);
}

int CHeadNoteList::RowCount() const {
    return int(m_pDef->m_headNotes.size());
}

// The row must not be negative; one past the end is refused before the array is read.
bool CHeadNoteList::CanDeleteRow(int row) const {
    return row < RowCount() && m_pDef->m_headNotes[row].bIsSystem == 0;
}

void CHeadNoteList::RemoveRow(int row) {
    m_pDef->m_headNotes.removeAt(row);
}

// The document goes along as well, which the header-block dialog does without.
bool CHeadNoteList::ExecRowDialog(int index, bool newRow) {
    CHeadNoteDlg dlg(m_pDef, m_pDoc, index, newRow, window());
    return platform::RunModalDialog(dlg) == platform::IDOK;
}

void CHeadNoteList::OnCommand(int id) {
    if (id == ID_DEFAULTS) {
        // The operator's own fields go too: the list is emptied before the document adds its
        // defaults.
        m_pDef->m_headNotes.clear();
        m_pDoc->BuildDefaultHeadNotes(*m_pDef);
        Fill();
        return;
    }
    CDefinitionRowList::OnCommand(id);
}

// m_pDoc and m_pDef are already set by the base when the list is created.
CTqPublicPage4::CTqPublicPage4(CTqPublicSheet *sheet)
    : CTqPublicPage(sheet, IDD), m_pList(new CHeadNoteList(m_pDoc, m_pDef, this)) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
}

void CTqPublicPage4::OnInitDialog() {
    m_pList->Fill();
}
