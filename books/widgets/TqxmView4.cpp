// The balance reconciliation sheet's window; see the header.
#include "books/widgets/TqxmView4.h"

#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "books/NoteWords.h"
#include "books/TqxmDoc4.h"
#include "books/widgets/ReconcileQueryDlg.h"
#include "forms/widgets/FormView.h"
#include "platform/message/MessageService.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/WaitBox.h"

// Shows the rows of a CTqxmDoc4 and recomputes them on request. The single command bound here,
// refresh, leads to OnRefresh, which loads, computes and scales in the document before the view
// lays out and shows the result. The registration ties the view to its form kind and installs the
// asker that fills the sheet's conditions.
CTqxmView4::CTqxmView4(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("TqxmView4"));
    OnCommand(kCmdRefresh, [this] { OnRefresh(); });
    OnUpdateCommand(kCmdRefresh, [this](platform::CmdUI &ui) { ui.Enable(IsCommandEnabled(kCmdRefresh)); });
}

CTqxmView4::~CTqxmView4() = default;

CTqxmDoc4 *CTqxmView4::GetSheetDoc() const {
    return dynamic_cast<CTqxmDoc4 *>(GetTqDoc());
}

void CTqxmView4::DefineLayout() {
    // Set before the base class lays out the form, so that it reserves no foot line.
    m_nFormFootLines = 0;
    CForthView::DefineLayout();
}

bool CTqxmView4::IsCommandEnabled(int id) {
    // Answered before the base class is asked, so the command stays off whatever the base would
    // say.
    if (id == kCmdSubAccounts)
        return false;
    if (id == kCmdRefresh)
        return GetSheetDoc() != nullptr;
    return CForthView::IsCommandEnabled(id);
}

void CTqxmView4::OnContextMenuBuilt(resources::MenuItem &menu) {
    AddContextCommands(menu, {}, kCmdRefresh);
}

void CTqxmView4::FillHeadNote(CFormHeadNote &note) {
    CTqxmDoc4 *doc = GetSheetDoc();
    if (!doc)
        return;
    QString text;
    if (doc->HeadFootText(note.sNote, text))
        note.sWords = text;
    else
        FillUnfilledNote(note, doc->m_pLogin);
}

void CTqxmView4::OnRefresh() {
    CTqxmDoc4 *doc = GetSheetDoc();
    if (!doc)
        return;
    {
        // The sums are read on this thread: the wait box shows that work goes on.
        CWaitBox wait;
        doc->LoadRows();
    }
    // Number cells as the grid shows them everywhere (the column's decimals and scale).
    doc->ComputeColumnFormulas();
    // Comes after the formulas, so that computed cells are scaled too.
    doc->ScaleNumberColumns();
    DefineLayout();
    ShowRowsAt(doc->RowCount(), m_nCurRow);
}

void RegisterReconcileSheetView(CFrameworkApp &app) {
    RegisterFormView(CTqxmDoc4::kSingleEntryFlag, [] { return new CTqxmView4(); });
    app.GetWindowServices().SetHook<CTqxmDoc4::ConditionAsker>([](platform::Database *db,
                                                                  CReconcileConditions &c) {
        // The order matters: the count is run only when there is a database and the table XM
        // exists in it, since a query on a missing table would fail.
        if (!db || !db->HasTable(QStringLiteral("XM")) ||
            QueryCount(*db, QStringLiteral("Select Count(*) From XM")) == 0) {
            platform::ShowMessage(QStringLiteral("本年度尚未设置账户"),
                                  platform::MB_OK | platform::MB_ICONWARNING);
            return false;
        }
        CReconcileQueryDlg dlg(db, c);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return false;
        // Copied only after OK, so cancelling leaves the caller's conditions untouched.
        c = dlg.Conditions();
        return true;
    });
}
