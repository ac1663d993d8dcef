// The interest table's window; see the header.
#include "books/widgets/TqxmView3.h"

#include "app/AppContext.h"
#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "books/NoteWords.h"
#include "books/TqxmDoc3.h"
#include "books/widgets/AccountNameCell.h"
#include "books/widgets/InterestConditionDlg.h"
#include "books/widgets/InterestPostingDlg.h"
#include "forms/FormDataType.h"
#include "forms/widgets/FormView.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/WaitBox.h"

#include <QListWidget>

namespace {
// Shows the interest rows of a CTqxmDoc3 and turns menu commands into calls on that document. The
// constructor ties every command id to a handler and to one update routine that asks
// IsCommandEnabled. Option commands change a field of the document's m_conditions and then
// refresh; refreshing, going down a level and going back all end in Reload, which loads, computes,
// scales, lays out and shows the rows in that order. Posting takes its rows from the document and,
// once done, locks itself through m_bPostingAllowed. The registration ties the view to two form
// kinds and installs the asker of the conditions.
const QString kTqxmView3Text = QStringLiteral("TEXT");
} // namespace

CTqxmView3::CTqxmView3(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("TqxmView3"));
    // A pointer to member lets one lambda serve all the yes/no options. The flag is flipped before
    // OnRefresh, so the reload already runs with the new value.
    const auto toggle = [this](bool CInterestConditions::*flag) {
        if (CTqxmDoc3 *doc = GetInterestDoc()) {
            doc->m_conditions.*flag = !(doc->m_conditions.*flag);
            OnRefresh();
        }
    };
    // Sets the flag instead of flipping it: the two level commands are a pair of which one holds.
    // Choosing the one already ticked changes nothing but still reloads.
    const auto levels = [this](bool all) {
        if (CTqxmDoc3 *doc = GetInterestDoc()) {
            doc->m_conditions.bAllLevels = all;
            OnRefresh();
        }
    };
    OnCommand(kCmdBack, [this] { OnBack(); });
    OnCommand(kCmdSubAccounts, [this] { OnSubAccounts(); });
    OnCommand(kCmdOpenBook, [this] { OnOpenBook(); });
    OnCommand(kCmdRefresh, [this] { OnRefresh(); });
    OnCommand(kCmdPost, [this] { OnPostInterest(); });
    OnCommand(kCmdNextLevel, [levels] { levels(false); });
    OnCommand(kCmdAllLevels, [levels] { levels(true); });
    OnCommand(kCmdInclude, [toggle] { toggle(&CInterestConditions::bIncludeFlag); });
    // The module is tested here as well as in IsCommandEnabled, so the flag stays as it is in the
    // accounting module even if the command arrives while disabled.
    OnCommand(kCmdThisAccount, [this, toggle] {
        if (CTqxmDoc3 *doc = GetInterestDoc(); doc && !doc->IsAccounting())
            toggle(&CInterestConditions::bThisAccountFlag);
    });
    OnCommand(kCmdDropZero, [toggle] { toggle(&CInterestConditions::bDropZero); });
    // The ticks are read from the document's conditions at every update, so the menu keeps no
    // state of its own. Each lambda holds its own copy of id.
    for (int id : {kCmdBack, kCmdSubAccounts, kCmdOpenBook, kCmdRefresh, kCmdPost, kCmdNextLevel,
                   kCmdAllLevels, kCmdInclude, kCmdThisAccount, kCmdDropZero})
        OnUpdateCommand(id, [this, id](platform::CmdUI &ui) {
            if (CTqxmDoc3 *doc = GetInterestDoc()) {
                const CInterestConditions &c = doc->m_conditions;
                switch (id) {
                case kCmdNextLevel:
                    // One flag drives two ticks: with bAllLevels false this command gets 1 and
                    // kCmdAllLevels gets 0, with true the reverse.
                    ui.SetCheck(c.bAllLevels ? 0 : 1);
                    break;
                case kCmdAllLevels:
                    ui.SetCheck(c.bAllLevels ? 1 : 0);
                    break;
                case kCmdInclude:
                    ui.SetCheck(c.bIncludeFlag ? 1 : 0);
                    break;
                case kCmdThisAccount:
                    ui.SetCheck(c.bThisAccountFlag ? 1 : 0);
                    break;
                case kCmdDropZero:
                    ui.SetCheck(c.bDropZero ? 1 : 0);
                    break;
                default:
                    break;
                }
            }
            ui.Enable(IsCommandEnabled(id));
        });
}

CTqxmView3::~CTqxmView3() = default;

CTqxmDoc3 *CTqxmView3::GetInterestDoc() const {
    // Null without a document or with one of another class, so callers test the result before they
    // use it.
    return dynamic_cast<CTqxmDoc3 *>(GetTqDoc());
}

QString CTqxmView3::CurrentCode() const {
    CTqxmDoc3 *doc = GetInterestDoc();
    if (!doc)
        return QString();
    // The column is looked up each time because its place depends on the columns displayed;
    // negative means it is not displayed. value() gives an empty row or cell for an index out of
    // range, so a current row outside the list yields an empty code.
    const int col = doc->FindDisplayedColumn(CTqxmDoc3::kCode);
    return col < 0 ? QString() : doc->m_rows.value(m_nCurRow).value(col).trimmed();
}

// ---- layout, texts and drawing ----------------------------------------------------------------

void CTqxmView3::DefineLayout() {
    // Every level at once would add parents and their sub-accounts together: no totals then.
    CTqxmDoc3 *doc = GetInterestDoc();
    // Without a document the condition is false and the foot line stays. The count is set before
    // the base class lays out the form.
    m_nFormFootLines = doc && doc->m_conditions.bAllLevels ? 0 : 1;
    CForthView::DefineLayout();
}

void CTqxmView3::FillHeadNote(CFormHeadNote &note) {
    CTqxmDoc3 *doc = GetInterestDoc();
    if (!doc)
        return;
    QString text;
    // The return value decides, not the text: an empty text reported as found is still taken over.
    if (doc->HeadFootText(note.sNote, text))
        note.sWords = text;
    else
        FillUnfilledNote(note, doc->m_pLogin);
}

bool CTqxmView3::DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) {
    CTqxmDoc3 *doc = GetInterestDoc();
    return doc && DrawNameInCodeCell(*this, *doc, dc, row, col, region, CTqxmDoc3::kCode, CTqxmDoc3::kName,
                                     CTqxmDoc3::kHiddenName);
}

// ---- commands ---------------------------------------------------------------------------------

bool CTqxmView3::IsCommandEnabled(int id) {
    CTqxmDoc3 *doc = GetInterestDoc();
    if (!doc)
        return false;
    // Commands on a row need the current cell in the body and a code column to read the account
    // from.
    const bool body = m_szCurRegion == kTqxmView3Text && doc->FindDisplayedColumn(CTqxmDoc3::kCode) >= 0;
    switch (id) {
    case kCmdBack:
        return body;
    case kCmdSubAccounts:
        // The same document call serves as question and as action: false here, while a menu is
        // being updated, and true in OnSubAccounts, where the level really changes.
        return body && doc->GoToSubAccounts(CurrentCode(), false);
    case kCmdOpenBook:
        // The right is asked for the document's own module, unlike posting, which names module 2.
        // A missing code column is not tested here; OnOpenBook stops on the empty code instead.
        return m_szCurRegion == kTqxmView3Text &&
               HasModuleRight(this, doc->m_nModuleNo, QStringLiteral("01"));
    case kCmdPost:
        // Posting needs all of these at once: the single-entry module, no earlier posting from
        // this window, the code and interest columns both displayed, and the right.
        return !doc->IsAccounting() && m_bPostingAllowed && doc->FindDisplayedColumn(CTqxmDoc3::kCode) >= 0 &&
               doc->FindDisplayedColumn(CTqxmDoc3::kInterest) >= 0 &&
               HasModuleRight(this, 2, QStringLiteral("13"));
    case kCmdThisAccount:
        return !doc->IsAccounting();
    case kCmdRefresh:
    case kCmdInclude:
    case kCmdNextLevel:
    case kCmdAllLevels:
    case kCmdDropZero:
        return true;
    default:
        return CForthView::IsCommandEnabled(id);
    }
}

void CTqxmView3::OnContextMenuBuilt(resources::MenuItem &menu) {
    using resources::MenuItem;
    CTqxmDoc3 *doc = GetInterestDoc();
    if (!doc)
        return;
    const bool accounting = doc->IsAccounting();
    QList<MenuItem> added;
    added << MenuItem::Command(kCmdSubAccounts, QStringLiteral("子目"))
          << MenuItem::Command(kCmdBack, QStringLiteral("后退")) << MenuItem::Separator()
          << MenuItem::Command(kCmdNextLevel, QStringLiteral("下级同级账户"))
          << MenuItem::Command(kCmdAllLevels, QStringLiteral("所有下级账户")) << MenuItem::Separator();
    if (!accounting)
        added << MenuItem::Command(kCmdThisAccount, QStringLiteral("含本账户账簿记录"));
    // One command id carries two wordings, since bIncludeFlag is offered as unchecked vouchers in
    // accounting and as the other account's lines in single entry.
    added << MenuItem::Command(kCmdInclude, accounting ? QStringLiteral("包含未核凭证")
                                                       : QStringLiteral("含对方账户账簿记录"))
          << MenuItem::Command(kCmdDropZero, QStringLiteral("去掉利息为零的账户")) << MenuItem::Separator()
          << MenuItem::Command(kCmdOpenBook, QStringLiteral("查账")) << MenuItem::Separator();
    if (!accounting)
        added << MenuItem::Command(kCmdPost, QStringLiteral("记账")) << MenuItem::Separator();
    AddContextCommands(menu, added, kCmdRefresh);
}

void CTqxmView3::Reload(int row) {
    CTqxmDoc3 *doc = GetInterestDoc();
    if (!doc)
        return;
    {
        // Three reads per account on this thread: the wait box shows that work goes on.
        CWaitBox wait;
        // The inner block ends the wait box as soon as the rows are loaded, before the grid is
        // laid out and shown.
        doc->LoadRows();
    }
    // Number cells as the grid shows them everywhere (the column's decimals and scale).
    doc->ComputeColumnFormulas();
    // Scaling follows the formulas so that computed cells are scaled along with the loaded ones.
    doc->ScaleNumberColumns();
    // The layout is made anew on each reload because bAllLevels, which may just have changed,
    // decides whether there is a foot line.
    DefineLayout();
    ShowRowsAt(doc->RowCount(), row);
}

void CTqxmView3::OnRefresh() {
    // Keeps the row number, not the account: when an option changes which rows are listed, the
    // same number may stand for another account afterwards.
    Reload(m_nCurRow);
}

void CTqxmView3::OnBack() {
    CTqxmDoc3 *doc = GetInterestDoc();
    QString previous;
    // The tests run from left to right, so the document changes its level only when the command is
    // enabled. On success previous holds the code of the account whose sub-accounts were listed.
    if (!doc || !IsCommandEnabled(kCmdBack) || !doc->GoToParentLevel(previous, true))
        return;
    Reload(0);
    // Back on the row of the account that was listed.
    const int col = doc->FindDisplayedColumn(CTqxmDoc3::kCode);
    // With rows 101, 102 and 103 and previous 102, the loop stops at r = 1 and shows that row. If
    // the code is not in the list, the view stays on row 0, where Reload put it.
    for (int r = 0; r < doc->m_rows.size(); ++r)
        if (doc->m_rows[r].value(col).trimmed() == previous) {
            ShowRowsAt(doc->RowCount(), r);
            break;
        }
    ClearViewInfo();
}

void CTqxmView3::OnSubAccounts() {
    CTqxmDoc3 *doc = GetInterestDoc();
    if (!doc || !IsCommandEnabled(kCmdSubAccounts) || !doc->GoToSubAccounts(CurrentCode(), true))
        return;
    // Starts at row 0, since the old row number belongs to the list of the level just left.
    Reload(0);
    ClearViewInfo();
}

void CTqxmView3::OnOpenBook() {
    CTqxmDoc3 *doc = GetInterestDoc();
    const QString code = CurrentCode();
    if (!doc || code.isEmpty() || !IsCommandEnabled(kCmdOpenBook))
        return;
    CFrameworkApp *app = AppOf(this);
    // No application, no data type for the module and a type of another class all end as null and
    // get the same message.
    auto *type = app ? dynamic_cast<CFormDataType *>(FindDataTypeByTab(*app, doc->m_nModuleNo)) : nullptr;
    if (!type) {
        platform::ShowMessage(QStringLiteral("本版本未提供此功能！"), platform::MB_OK);
        return;
    }
    // The form kind is 102 in accounting and 122 in single entry; the row's account code goes
    // along as the last parameter.
    type->OpenFormWithParameters(doc->IsAccounting() ? kAccountingBookFlag : kSingleEntryBookFlag, 0,
                                 {QStringLiteral("01"), QStringLiteral("12"), code});
}

void CTqxmView3::OnPostInterest() {
    CTqxmDoc3 *doc = GetInterestDoc();
    // ComputedFrom is dereferenced when posting, so it is tested here, before the operator is
    // asked anything.
    if (!doc || !doc->m_pDatabase || !doc->ComputedFrom() || !IsCommandEnabled(kCmdPost))
        return;
    CInterestPostingDlg dlg(doc->m_pDatabase, doc->m_conditions.sEndDate, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    QString date, summary;
    dlg.GetResults(date, summary);
    QStringList codes, interests;
    doc->PostingRows(codes, interests);
    // Without an open login the posting carries an empty operator number.
    const QString operatorNo =
        doc->m_pLogin && doc->m_pLogin->IsOpen() ? doc->m_pLogin->GetOperatorNo() : QString();
    // A failure rolls the whole posting back and reaches the command's error boundary; the
    // window may post again then. Refused because the books changed since the table was computed
    // (the refusal is told), it may post once the table is computed again (刷新).
    const int posted = PostInterestLines(*doc->m_pDatabase, date, summary, codes, interests, doc->LineTable(),
                                         doc->m_conditions.bDebitDirection, operatorNo, *doc->ComputedFrom());
    // Negative means refused, and m_bPostingAllowed keeps its 1. Zero or more counts as done, so
    // even a posting of 0 lines locks the window.
    if (posted < 0)
        return;
    // Reached only after a posting that neither failed nor was refused; from here on
    // IsCommandEnabled turns the command off.
    m_bPostingAllowed = 0;
    platform::ReportAction(QStringLiteral("记账完毕：%1笔利息记入%2").arg(QString::number(posted), date));
    platform::ShowMessage(QStringLiteral("记账完毕！"), platform::MB_OK);
}

// ---- registration -----------------------------------------------------------------------------

void RegisterInterestTableView(CFrameworkApp &app) {
    // Both form kinds use the same view class; the document's IsAccounting tells them apart at run
    // time.
    RegisterFormView(CTqxmDoc3::kAccountingFlag, [] { return new CTqxmView3(); });
    RegisterFormView(CTqxmDoc3::kSingleEntryFlag, [] { return new CTqxmView3(); });
    app.GetWindowServices().SetHook<CTqxmDoc3::ConditionAsker>([](CTqxmDoc3 &doc, CInterestConditions &c) {
        // A non-empty text refuses the table before the dialog opens. Without a database the text
        // is fixed, because there is nothing to examine.
        const QString refusal = doc.m_pDatabase ? InterestTableRefusal(*doc.m_pDatabase, doc.IsAccounting())
                                                : QStringLiteral("本年度未建立账户无需计息！");
        if (!refusal.isEmpty()) {
            platform::ReportError(refusal);
            return false;
        }
        CInterestConditionDlg dlg(doc.IsAccounting(), doc.m_pDatabase, c);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return false;
        // The caller's conditions are replaced only after OK; a cancelled dialog leaves them as
        // they were.
        c = dlg.Conditions();
        return true;
    });
}
