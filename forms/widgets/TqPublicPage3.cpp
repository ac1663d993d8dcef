// The header-block page and its list; see the header.
#include "forms/widgets/TqPublicPage3.h"

#include "forms/FormDefinitionEdits.h"
#include "forms/FormMessages.h"
#include "forms/TqDoc.h"
#include "forms/widgets/TopWordDlg.h"
#include "platform/shell/ModalDialog.h"
#include "platform/text/CFormat.h"
#include "ui/widgets/ListServices.h"

#include <QVBoxLayout>

// The clipboard format keeps header blocks apart from the head and foot fields, which the next
// page copies under its own number.
CTopWordList::CTopWordList(CTqDoc *doc, CFormDefinition *def, QWidget *parent)
    : CDefinitionRowList(doc, def, IDC_LIST, kIcon, parent) {
    InitList();
    InsertColumns({200, 120, 120},
                  {QStringLiteral("栏名"), QStringLiteral("左上角(栏,行)"), QStringLiteral("右下角(栏,行)")});
}

// Rows follow the order of m_topWords, so RemoveRow can use a row number as an index. Corners are
// written column first: a block from column 2 to column 4 in row 1 reads (2,1) and (4,1).
void CTopWordList::Fill() {
    clear();
    for (const CFormTopWord &w : m_pDef->m_topWords)
        AppendItem({w.sWords, platform::CFormat("(%d,%d)", w.nCol1, w.nRow1),
                    platform::CFormat("(%d,%d)", w.nCol2, w.nRow2)},
                   0);
}

int CTopWordList::GetColumnFormat(int column) {
    return column == 0 ? LVCFMT_LEFT : LVCFMT_CENTER;
}

// The cut argument is ignored; the rows are copied and stay in the list.
void CTopWordList::CopyToClipboard(bool) {
    defrows::CopySelected(*this, m_pDef->m_topWords, &formedit::BuildTopWordClipText, kClipboardFormat);
}

// Pasted blocks go behind the existing ones. A negative result means there is no first new row to
// show, so the list is left as it is.
void CTopWordList::PasteItems() {
    const int first = defrows::PasteAppended(*this, m_pDef->m_topWords, &formedit::ParseTopWordClipText,
                                             kClipboardFormat, QStringLiteral("栏头单元块"));
    if (first >= 0)
        ShowAppended(first);
}

void CTopWordList::OnNewItem() {
    // A new block starts on the first free header cell; with none there is nothing to add.
    int column = 0, row = 0;
    // The cell found is not passed on; the call serves here to learn whether one exists.
    if (!formedit::FindFreeHeaderCell(*m_pDef, column, row)) {
        forms::Message(QStringLiteral("栏头单元块已被定义完毕！"), forms::kIconInformation);
        return;
    }
    // RowCount is one past the last row, so the new block gets the index it will have when
    // appended.
    RunDialog(RowCount(), true);
}

int CTopWordList::RowCount() const {
    return int(m_pDef->m_topWords.size());
}

void CTopWordList::RemoveRow(int row) {
    m_pDef->m_topWords.removeAt(row);
}

// True only when the dialog ends with OK; it is given the working copy itself, not a separate
// block.
bool CTopWordList::ExecRowDialog(int index, bool newRow) {
    CTopWordDlg dlg(m_pDef, index, newRow, window());
    return platform::RunModalDialog(dlg) == platform::IDOK;
}

void CTopWordList::OnCommand(int id) {
    if (id == ID_DEFAULTS) {
        m_pDoc->BuildDefaultHeaderBlocks(*m_pDef);
        // The list holds its own texts of the blocks, so it must be refilled once the definition
        // has changed.
        Fill();
        return;
    }
    CDefinitionRowList::OnCommand(id);
}

CTqPublicPage3::CTqPublicPage3(CTqPublicSheet *sheet)
    : CTqPublicPage(sheet, IDD), m_pList(new CTopWordList(m_pDoc, m_pDef, this)) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
}

// Filled once, when the page is first shown; later changes refill the list themselves.
void CTqPublicPage3::OnInitDialog() {
    m_pList->Fill();
}
