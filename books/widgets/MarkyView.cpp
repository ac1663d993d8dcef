// The ledger record search's window; see the header.
#include "books/widgets/MarkyView.h"

#include "app/AppContext.h"
#include "app/BusinessMonths.h"
#include "app/FrameworkApp.h"
#include "books/MarkyDoc.h"
#include "books/widgets/SearchConditionDlg.h"
#include "forms/FormDataType.h"
#include "forms/FormLayout.h"
#include "forms/widgets/FormView.h"
#include "frame/widgets/TqMainFrm.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"

using formregion::kText;

// Shows the lines found by a record search and lets the user open a line's voucher or run the
// search again. The rows, columns and condition text live in the CMarkyDoc, which GetSearchDoc
// fetches anew for each use; the view adds only command states, the head text and one specially
// drawn column. CurrentVoucherKey links the current row to its voucher and decides both whether
// the command is enabled and what it opens. RegisterRecordSearchView must run first, as it ties
// the view and the conditions dialog to the document.
CMarkyView::CMarkyView(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("MarkyView"));
    OnCommand(kCmdOpenVoucher, [this] { OnOpenVoucher(); });
    OnCommand(kCmdRefresh, [this] { OnRefresh(); });
    // The lambda copies id, so each command asks IsCommandEnabled about itself when its state is
    // updated.
    for (int id : {kCmdOpenVoucher, kCmdRefresh, kCmdBack})
        OnUpdateCommand(id, [this, id](platform::CmdUI &ui) { ui.Enable(IsCommandEnabled(id)); });
}

CMarkyView::~CMarkyView() = default;

// Null when the view has no document or one of another class; the callers test for it.
CMarkyDoc *CMarkyView::GetSearchDoc() const {
    return dynamic_cast<CMarkyDoc *>(GetTqDoc());
}

bool CMarkyView::IsCommandEnabled(int id) {
    CMarkyDoc *doc = GetSearchDoc();
    switch (id) {
    case kCmdBack:
        return false;
    case kCmdOpenVoucher:
        // The voucher opens only for an operator who may look at vouchers (凭证查询).
        return doc && doc->IsAccounting() && m_szCurRegion == kText &&
               HasModuleRight(this, 1, QStringLiteral("14")) && !CurrentVoucherKey().isEmpty();
    case kCmdRefresh:
        return doc != nullptr;
    default:
        return CForthView::IsCommandEnabled(id);
    }
}

void CMarkyView::OnContextMenuBuilt(resources::MenuItem &menu) {
    using resources::MenuItem;
    AddContextCommands(menu,
                       {MenuItem::Command(kCmdOpenVoucher, QStringLiteral("查凭证")), MenuItem::Separator()},
                       kCmdRefresh);
}

void CMarkyView::FillHeadNote(CFormHeadNote &note) {
    if (CMarkyDoc *doc = GetSearchDoc(); doc && note.sNote == QStringLiteral("条件"))
        note.sWords = doc->sConditionText;
}

// True means the cell is drawn here, false leaves it to the caller. It applies only to the account
// code column in the text region, and only while the name column is not displayed.
bool CMarkyView::DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) {
    CMarkyDoc *doc = GetSearchDoc();
    if (!doc || region != kText || doc->FindDisplayedColumn(CMarkyDoc::kSubjectName) >= 0 ||
        col != doc->FindDisplayedColumn(CMarkyDoc::kSubjectCode))
        return false;
    // Each row carries extra values behind its displayed columns: with 6 columns the account name
    // is at index 6 and the date, used by CurrentVoucherKey, at index 7.
    const QString name = doc->m_rows.value(row).value(doc->m_nDisplayCols);
    DrawCellText(row, col, dc, name, doc->m_alignments.value(doc->m_dataIndexes.value(col)), kText, 0);
    return true;
}

// Joins the business month, padded to two digits, and the voucher number, so month 3 and "A001"
// give "03_A001". Without the padding the key would start with "3_".
QString CMarkyView::CurrentVoucherKey() const {
    CMarkyDoc *doc = GetSearchDoc();
    if (!doc || !doc->IsAccounting())
        return QString();
    const int col = doc->FindDisplayedColumn(CMarkyDoc::kVoucherNo);
    const QStringList &row = doc->m_rows.value(m_nCurRow);
    // value() gives an empty text for an index out of range, so a hidden voucher column (-1) can
    // be read before it is tested below.
    const QString voucher = row.value(col).trimmed();
    if (col < 0 || voucher.isEmpty())
        return QString();
    const int month = GetBusinessMonthOfDate(row.value(doc->m_nDisplayCols + 1), doc->m_pDatabase);
    return QString::number(month).rightJustified(2, QLatin1Char('0')) + QLatin1Char('_') + voucher;
}

void CMarkyView::OnOpenVoucher() {
    const QString key = CurrentVoucherKey();
    CMarkyDoc *doc = GetSearchDoc();
    if (!doc || key.isEmpty() || !IsCommandEnabled(kCmdOpenVoucher))
        return;
    CFrameworkApp *app = AppOf(this);
    // The form type is looked up by the document's module number; if there is none, or it is not a
    // CFormDataType, nothing opens.
    auto *type = app ? dynamic_cast<CFormDataType *>(FindDataTypeByTab(*app, doc->m_nModuleNo)) : nullptr;
    if (!type)
        return;
    type->OpenFormWithParameters(kVoucherFlag, 0, {key});
    if (CTqMainFrm *frame = GetTqMainFrm())
        frame->Bars().Show(CTqMainFrm::ID_INFO_BOX, false);
}

void CMarkyView::OnRefresh() {
    CMarkyDoc *doc = GetSearchDoc();
    if (!doc)
        return;
    // The rows must be loaded first, since the layout, row count and scroll sizes below are taken
    // from them.
    doc->LoadSearchRows();
    DefineLayout();
    // An empty result still counts as one row, so the current row has a valid place: 0 lines found
    // gives m_nRows 1 and row 0.
    m_nRows = std::max(1, doc->RowCount());
    // A shorter result pulls the current row back to the last one: row 9 with 4 rows left becomes
    // row 3.
    if (m_nCurRow >= m_nRows)
        m_nCurRow = m_nRows - 1;
    InvalidateLayout();
    UpdateScrollSizes(true);
    RefreshCurrentCell();
    EnsureCurrentCellVisible();
    InvalidateAll();
}

void RegisterRecordSearchView(CFrameworkApp &app) {
    RegisterFormView(CMarkyDoc::kAccountingFlag, [] { return new CMarkyView(); });
    RegisterFormView(CMarkyDoc::kSingleEntryFlag, [] { return new CMarkyView(); });
    app.GetWindowServices().SetHook<CMarkyDoc::ConditionAsker>(
        [](CMarkyDoc &doc, CSearchConditions &conditions) {
            CSearchConditionDlg dlg(conditions, doc.IsAccounting(), doc.m_pDatabase);
            if (platform::RunModalDialog(dlg) != platform::IDOK)
                return false;
            // Reached only after OK; on any other ending the hook returns false without this
            // assignment.
            conditions = dlg.m_conditions;
            return true;
        });
}
