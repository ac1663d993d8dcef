// The balance and turnover table's window; see the header.
#include "books/widgets/ZwFaShengEView.h"

#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "books/BalanceQuery.h"
#include "books/NoteWords.h"
#include "books/ZwFaShengEDoc.h"
#include "books/widgets/AccountNameCell.h"
#include "books/widgets/BalanceQueryDlg.h"
#include "forms/FormLayout.h"
#include "forms/FormTotals.h"
#include "forms/widgets/FormView.h"
#include "platform/message/MessageService.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"

#include <QHash>

using formregion::kFormFoot;
using formregion::kText;

// Shows account balances and turnover in a grid and lets commands change which accounts the
// document lists. A command either sets a condition in the document or moves it a level down or
// up. Reload then loads the rows, and ShowAt must follow, because it prepares the new figures and
// brings row count, current cell and scrolling in line with them. IsCommandEnabled serves both the
// menu state and the handlers for moving between levels, so the two cannot disagree. Registration
// at the end ties the view to its two form flags and supplies the dialog that asks for the
// conditions.
CZwFaShengEView::CZwFaShengEView(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("ZwFaShengEView"));
    OnCommand(kCmdBack, [this] { OnBack(); });
    OnCommand(kCmdSubAccounts, [this] { OnSubAccounts(); });
    OnCommand(kCmdRefresh, [this] { OnRefresh(); });
    OnCommand(kCmdOneLevel, [this] { SetLevelMode(QStringLiteral("1")); });
    OnCommand(kCmdAllLevels, [this] { SetLevelMode(QStringLiteral("0")); });
    OnCommand(kCmdUnposted, [this] {
        if (CZwFaShengEDoc *doc = GetTableDoc())
            Toggle(doc->bUnpostedOrOther);
    });
    OnCommand(kCmdOwnBook, [this] {
        // The accounting form has no such option, so the command is ignored there even if it
        // arrives by a way other than the menu.
        if (CZwFaShengEDoc *doc = GetTableDoc(); doc && !doc->IsAccounting())
            Toggle(doc->bOwnBook);
    });
    OnCommand(kCmdDropZeroBalance, [this] {
        if (CZwFaShengEDoc *doc = GetTableDoc())
            Toggle(doc->bDropZeroBalance);
    });
    OnCommand(kCmdDropNoTurnover, [this] {
        if (CZwFaShengEDoc *doc = GetTableDoc())
            Toggle(doc->bDropNoTurnover);
    });
    // Each id gets its own updater. Back, sub-accounts and refresh are missing from the check
    // table, so they receive an enabled state but no check mark.
    for (int id : {kCmdBack, kCmdSubAccounts, kCmdRefresh, kCmdUnposted, kCmdOwnBook, kCmdOneLevel,
                   kCmdAllLevels, kCmdDropZeroBalance, kCmdDropNoTurnover})
        OnUpdateCommand(id, [this, id](platform::CmdUI &ui) {
            if (CZwFaShengEDoc *doc = GetTableDoc()) {
                // Any mode other than "0" counts as one level, so exactly one of the two level
                // commands is checked.
                const QHash<int, bool> checks = {{kCmdOneLevel, doc->sLevelMode != QLatin1String("0")},
                                                 {kCmdAllLevels, doc->sLevelMode == QLatin1String("0")},
                                                 {kCmdUnposted, doc->bUnpostedOrOther != 0},
                                                 {kCmdOwnBook, !doc->IsAccounting() && doc->bOwnBook != 0},
                                                 {kCmdDropZeroBalance, doc->bDropZeroBalance != 0},
                                                 {kCmdDropNoTurnover, doc->bDropNoTurnover != 0}};
                if (checks.contains(id))
                    ui.SetCheck(checks.value(id) ? 1 : 0);
            }
            ui.Enable(IsCommandEnabled(id));
        });
}

CZwFaShengEView::~CZwFaShengEView() = default;

CZwFaShengEDoc *CZwFaShengEView::GetTableDoc() const {
    return dynamic_cast<CZwFaShengEDoc *>(GetTqDoc());
}

// ---- layout, texts and drawing ----------------------------------------------------------------

void CZwFaShengEView::DefineLayout() {
    // Every level at once would count parents and their sub-accounts twice: no totals then.
    CZwFaShengEDoc *doc = GetTableDoc();
    // Set before the base class defines the layout, so that the layout is built with the right
    // number of foot lines. Without a document one line is kept.
    m_nFormFootLines = doc && doc->sLevelMode == QLatin1String("0") ? 0 : 1;
    CForthView::DefineLayout();
}

void CZwFaShengEView::FillHeadNote(CFormHeadNote &note) {
    CZwFaShengEDoc *doc = GetTableDoc();
    if (!doc)
        return;
    QString text;
    // The document is asked first. A note it has no text for falls back to the general filling,
    // which is given the login.
    if (doc->HeadFootText(note.sNote, text))
        note.sWords = text;
    else
        FillUnfilledNote(note, doc->m_pLogin);
}

bool CZwFaShengEView::DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) {
    CZwFaShengEDoc *doc = GetTableDoc();
    return doc && DrawNameInCodeCell(*this, *doc, dc, row, col, region, CZwFaShengEDoc::kCode,
                                     CZwFaShengEDoc::kName, CZwFaShengEDoc::kHiddenName);
}

void CZwFaShengEView::DrawTotalsRow(CGridDC &dc) {
    CZwFaShengEDoc *doc = GetTableDoc();
    if (!doc)
        return;
    // The caption below computes its range from the same arguments, so the figures and the words
    // beside them describe the same rows.
    const forms::TotalsRange range =
        forms::TotalsRowRange(dc.printing, doc->m_formItem.bPageTotals != 0, GetFirstVisibleRow(&dc),
                              GetRowsPerPage(true), doc->RowCount());
    const QStringList texts = doc->TotalsTexts(range.first, range.end);
    // Texts are indexed by displayed column, and the second bound keeps the loop inside the grid
    // when there are more texts than columns.
    for (int c = 0; c < texts.size() && c < m_nCols; ++c) {
        const int code = doc->m_definition.m_columns.value(doc->m_dataIndexes.value(c)).nType % 100;
        // A direction is a word and is drawn centred as it comes. Other columns are drawn
        // right-aligned, and just where the document shows a total for them.
        if (code == CZwFaShengEDoc::kOpeningDirection || code == CZwFaShengEDoc::kClosingDirection)
            DrawCellText(0, c, dc, texts[c], QStringLiteral("MID"), kFormFoot, 0);
        else if (forms::ShowsTotalsValue(*doc, c))
            DrawCellText(0, c, dc, forms::TotalsValueText(*doc, c, texts[c]), QStringLiteral("RIGHT"),
                         kFormFoot, 0);
    }
}

void CZwFaShengEView::DrawTotalsCaption(CGridDC &dc) {
    CZwFaShengEDoc *doc = GetTableDoc();
    if (!doc)
        return;
    const int col = forms::TotalsCaptionColumn(*doc);
    if (col < 0)
        return;
    const bool pageTotals = doc->m_formItem.bPageTotals != 0;
    const forms::TotalsRange range = forms::TotalsRowRange(dc.printing, pageTotals, GetFirstVisibleRow(&dc),
                                                           GetRowsPerPage(true), doc->RowCount());
    // Printing without page totals, a range of rows 0 to 20 out of 30 is not whole, so the caption
    // is asked for with false. A range reaching row 30 from row 0 passes true, as the screen does
    // whatever its range.
    const bool whole = range.first == 0 && range.end >= doc->RowCount();
    DrawCellText(0, col, dc,
                 forms::TotalsCaption(!dc.printing || pageTotals || whole, doc->m_displayWidths.value(col)),
                 QStringLiteral("MID"), kFormFoot, 0);
}

// ---- commands ---------------------------------------------------------------------------------

bool CZwFaShengEView::IsCommandEnabled(int id) {
    CZwFaShengEDoc *doc = GetTableDoc();
    if (!doc)
        return false;
    // Moving between levels starts from the current row's account code, so the current cell must
    // be in the table body and the code column must be displayed.
    const bool body = m_szCurRegion == kText && doc->FindDisplayedColumn(CZwFaShengEDoc::kCode) >= 0;
    switch (id) {
    case kCmdBack: {
        QString previous;
        // With false the document is asked whether the step is possible; OnBack passes true to
        // take it. The account returned here is not needed.
        return body && doc->GoToParentLevel(previous, false);
    }
    case kCmdSubAccounts: {
        const int code = doc->FindDisplayedColumn(CZwFaShengEDoc::kCode);
        // A current row beyond the list yields an empty row and so an empty code, which is left to
        // the document to judge.
        return body && doc->GoToSubAccounts(doc->m_rows.value(m_nCurRow).value(code), false);
    }
    case kCmdOwnBook:
        return !doc->IsAccounting();
    case kCmdRefresh:
    case kCmdUnposted:
    case kCmdOneLevel:
    case kCmdAllLevels:
    case kCmdDropZeroBalance:
    case kCmdDropNoTurnover:
        return true;
    default:
        return CForthView::IsCommandEnabled(id);
    }
}

void CZwFaShengEView::OnContextMenuBuilt(resources::MenuItem &menu) {
    using resources::MenuItem;
    CZwFaShengEDoc *doc = GetTableDoc();
    if (!doc)
        return;
    QList<MenuItem> added;
    added << MenuItem::Command(kCmdSubAccounts, QStringLiteral("子目余额"))
          << MenuItem::Command(kCmdBack, QStringLiteral("后退")) << MenuItem::Separator()
          << MenuItem::Command(kCmdOneLevel, QStringLiteral("下级同级账户"))
          << MenuItem::Command(kCmdAllLevels, QStringLiteral("所有下级账户")) << MenuItem::Separator();
    if (!doc->IsAccounting())
        added << MenuItem::Command(kCmdOwnBook, QStringLiteral("含本账户账簿记录"));
    // One command and one flag serve both kinds of book; the caption tells which meaning applies.
    added << MenuItem::Command(kCmdUnposted, doc->IsAccounting() ? QStringLiteral("包含未核凭证")
                                                                 : QStringLiteral("含对方账户账簿记录"))
          << MenuItem::Command(kCmdDropZeroBalance, QStringLiteral("去掉余额平的账户"))
          << MenuItem::Command(kCmdDropNoTurnover, QStringLiteral("去掉零发生额的账户"))
          << MenuItem::Separator();
    AddContextCommands(menu, added, kCmdRefresh);
}

void CZwFaShengEView::ShowAt(int row) {
    CZwFaShengEDoc *doc = GetTableDoc();
    if (!doc)
        return;
    // An empty result still gets a row, so that the current cell has somewhere to stand.
    if (doc->RowCount() == 0)
        doc->AddBlankRow();
    // Formulas are computed before the number columns are scaled, so they start from the figures
    // as loaded. Swapping the two would feed them scaled ones.
    doc->ComputeColumnFormulas();
    doc->ScaleNumberColumns();
    ForgetTotals();
    m_nRows = std::max(1, doc->RowCount());
    // The new table may be shorter than the old one: row 12 of a table now 5 rows long becomes row
    // 4. The minimum of one row above keeps the upper bound from falling below zero.
    m_nCurRow = std::clamp(row, 0, m_nRows - 1);
    m_nCurCol = 0;
    m_szCurRegion = kText;
    InvalidateLayout();
    UpdateScrollSizes(true);
    EnsureCurrentCellVisible();
    RefreshCurrentCell();
    InvalidateAll();
}

void CZwFaShengEView::Reload(bool alwaysLayout) {
    CZwFaShengEDoc *doc = GetTableDoc();
    if (!doc)
        return;
    const int form = doc->FormNumber();
    doc->LoadRows();
    // Loading can change the form number, so it is compared with the number from before the load.
    // OnRefresh forces the layout because the level mode decides the number of foot lines even
    // when the form stays the same.
    if (alwaysLayout || form != doc->FormNumber())
        DefineLayout();
}

void CZwFaShengEView::OnRefresh() {
    if (!GetTableDoc())
        return;
    const int row = m_nCurRow;
    Reload(true);
    ShowAt(row);
}

void CZwFaShengEView::OnBack() {
    CZwFaShengEDoc *doc = GetTableDoc();
    QString previous;
    // The last call really moves the document up and fills previous with the account to look for
    // after loading.
    if (!doc || !IsCommandEnabled(kCmdBack) || !doc->GoToParentLevel(previous, true))
        return;
    Reload(false);
    // Back on the row of the account that was opened.
    const int code = doc->FindDisplayedColumn(CZwFaShengEDoc::kCode);
    // Row 0 is the fallback when the account is no longer listed, for instance because a drop
    // option removed it.
    int row = 0;
    for (int r = 0; r < doc->m_rows.size(); ++r)
        if (doc->m_rows[r].value(code) == previous) {
            row = r;
            break;
        }
    ShowAt(row);
}

void CZwFaShengEView::OnSubAccounts() {
    CZwFaShengEDoc *doc = GetTableDoc();
    if (!doc || !IsCommandEnabled(kCmdSubAccounts))
        return;
    const int code = doc->FindDisplayedColumn(CZwFaShengEDoc::kCode);
    // If the document refuses the step, neither rows nor current cell are touched.
    if (!doc->GoToSubAccounts(doc->m_rows.value(m_nCurRow).value(code), true))
        return;
    Reload(false);
    ShowAt(0);
}

void CZwFaShengEView::SetLevelMode(const QString &mode) {
    if (CZwFaShengEDoc *doc = GetTableDoc()) {
        doc->sLevelMode = mode;
        OnRefresh();
    }
}

void CZwFaShengEView::Toggle(int &flag) {
    // The reference is to a field of the open document, so the reload right after already loads
    // with the new value. Any non-zero value becomes 0.
    flag = flag ? 0 : 1;
    OnRefresh();
}

// ---- registration -----------------------------------------------------------------------------

void RegisterBalanceTableView(CFrameworkApp &app) {
    RegisterFormView(CZwFaShengEDoc::kAccountingFlag, [] { return new CZwFaShengEView(); });
    RegisterFormView(CZwFaShengEDoc::kSingleEntryFlag, [] { return new CZwFaShengEView(); });
    app.GetWindowServices().SetHook<CZwFaShengEDoc::ConditionAsker>(
        [](platform::Database *db, CBalanceConditions &c) {
            // The null test comes first because the count dereferences the database.
            if (!db || CountSubjects(*db, c.bAccounting) < 1) {
                platform::ReportError(QStringLiteral("本年度尚未建立会计科目"));
                return false;
            }
            CBalanceQueryDlg dlg(c, db);
            if (platform::RunModalDialog(dlg) != platform::IDOK)
                return false;
            // The caller's conditions are assigned after OK; a cancelled dialog returns false
            // before this line.
            c = dlg.Conditions();
            return true;
        });
}
