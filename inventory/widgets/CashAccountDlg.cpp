// The cash-account dialog and its edit dialog; see the header.
#include "inventory/widgets/CashAccountDlg.h"

#include "inventory/widgets/ListDialogParts.h"
#include "platform/db/Database.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListedRecords.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

// Shows the cash accounts of one inventory database in a list, lets an operator with the right
// change them, and in pick mode returns one code to the caller. List rows and m_rows are addressed
// by the same index, so the two must stay in step. Edits go from the list handlers through
// CCashAccountEditDlg::CommitData to CCashAccountRecord, and the CListRereader created here then
// brings the list up to date. CCashAccountDlg prepares the list and its columns before the first
// Reload, and its OK either picks the selected row or opens it for editing.
CCashAccountListCtrl::CCashAccountListCtrl(platform::Database &inv, const CInvOperator &op, bool pick,
                                           QWidget *parent)
    : CTqListCtrl(parent), m_inv(inv), m_op(op), m_bPick(pick) {
    // After every write, done or refused, the accounts it names as stored now, those shown selected
    // kept selected by code and name.
    auto *rereader = new CListRereader(*this, CCashAccountRecord::Rows(), {0, 1}, [this] { Reload(); });
    // Reads just the codes a write named instead of the whole table. PutListedRecords receives
    // m_rows along with the list so that both can take the same change.
    rereader->SetRowsReader([this](const QStringList &codes) {
        QList<CCashAccountRecord> loaded;
        CCashAccountRecord::LoadCodes(DistinctKeys(codes), loaded, m_inv);
        return std::optional(PutListedRecords(*this, m_rows, codes, loaded, [](const CCashAccountRecord &r) {
            return ListRow{QStringList{r.KNo, r.Na}, 0};
        }));
    });
}

// Reads everything again and drops the selection, so callers that need one restore it afterwards.
// Database errors are not caught here; OnInitDialog and OnDeleteItems call it inside
// GuardDbErrors.
void CCashAccountListCtrl::Reload() {
    clear();
    m_rows.clear();
    CCashAccountRecord::LoadAll(m_rows, m_inv);
    QList<QStringList> rows;
    for (const CCashAccountRecord &r : m_rows)
        rows << QStringList{r.KNo, r.Na};
    AppendItems(rows, 0);
}

void CCashAccountListCtrl::CustomizePopup(QMenu *popup) {
    // This list is a copy, so removing actions from the popup does not shift the indexes and i + 1
    // still finds the neighbour the entry had at the start.
    const QList<QAction *> actions = popup->actions();
    for (int i = 0; i < actions.size(); ++i) {
        QAction *action = actions.at(i);
        if (action->isSeparator())
            continue;
        const int id = action->data().toInt();
        if (id == ListCmd::Cut || id == ListCmd::Copy || id == ListCmd::Paste) {
            popup->removeAction(action);
            // The separator after the clipboard entries goes with them.
            if (id == ListCmd::Paste && i + 1 < actions.size() && actions.at(i + 1)->isSeparator())
                popup->removeAction(actions.at(i + 1));
        } else if (id == ListCmd::Open && !m_bPick) {
            popup->removeAction(action);
        }
    }
}

void CCashAccountListCtrl::SelectCode(const QString &code) {
    clearSelection();
    SelectItemByText(code, false);
}

// Adds this list's own refusals first; a command that passes them still needs the base class to
// agree.
bool CCashAccountListCtrl::IsCommandAllowed(int id) {
    switch (id) {
    case ListCmd::Cut:
    case ListCmd::Copy:
    case ListCmd::Paste:
        return false;
    case ListCmd::New:
    case ListCmd::Modify:
    case ListCmd::Delete:
        if (!m_op.HasRight(inv_rights::kCashAccounts))
            return false;
        break;
    case ListCmd::Open:
        if (!m_bPick)
            return false;
        break;
    default:
        break;
    }
    return CTqListCtrl::IsCommandAllowed(id);
}

// Guards the whole dispatch. The handlers that touch the database guard themselves as well, since
// they can be called directly, as CCashAccountDlg::CommitData does with OnModifyItem.
void CCashAccountListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([this, id] { CTqListCtrl::OnCommand(id); });
}

// In pick mode opening a row confirms the dialog through m_onPick; without pick mode or a callback
// it edits the row.
void CCashAccountListCtrl::OnOpenItem() {
    if (GetFirstSelectedItem() < 0)
        return;
    if (m_bPick && m_onPick)
        m_onPick();
    else
        OnModifyItem();
}

void CCashAccountListCtrl::OnNewItem() {
    platform::GuardDbErrors([this] {
        CCashAccountRecord proposal;
        // The name proposed comes from the first selected row, else from the last one: with five
        // rows and no selection ref is 4. An empty list gives -1 and the name is left as the new
        // record has it.
        const int ref = GetFirstSelectedItem() >= 0 ? GetFirstSelectedItem() : int(m_rows.size()) - 1;
        if (ref >= 0)
            proposal.Na = m_rows.value(ref).Na;
        proposal.KNo = CCashAccountRecord::GetNextCode(m_inv);
        CCashAccountEditDlg dlg(m_inv, m_op, proposal, true, window());
        // The list has read each account added, told by its outcome.
        while (platform::RunModalDialog(dlg) == platform::IDOK) {
            SelectCode(dlg.m_record.KNo);
            // The same dialog object runs again, which is how the typed name survives into the
            // next round. The next code is asked for after the insert, so it can take the new
            // account into account. Cancel ends the series.
            dlg.Restart(CCashAccountRecord::GetNextCode(m_inv));
        }
    });
}

void CCashAccountListCtrl::OnModifyItem() {
    platform::GuardDbErrors([this] {
        const int row = GetFirstSelectedItem();
        // The right is checked again because the dialog's OK button reaches this method without
        // passing IsCommandAllowed.
        if (row < 0 || row >= m_rows.size() || !m_op.HasRight(inv_rights::kCashAccounts))
            return;
        CCashAccountEditDlg dlg(m_inv, m_op, m_rows.at(row), false, window());
        // The list has read the account changed, told by its outcome.
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return;
        // The code itself may have been edited, so the row is looked up by the code written, not
        // by the one the dialog started with.
        SelectCode(dlg.m_record.KNo);
    });
}

void CCashAccountListCtrl::OnDeleteItems() {
    platform::GuardDbErrors([this] {
        QStringList keys;
        if (GetSelectedKeys(keys) <= 0)
            return;
        // No question: from the last selected row to the first; an account in use stays, the
        // operator is told which. The delete reports what it did, and the list reads the accounts
        // again (CListRereader); once one was deleted, the row at the first selected index is
        // selected.
        const int first = GetFirstSelectedItem();
        // Selected rows 1, 3 and 4 are thus handed over as 4, 3, 1.
        std::reverse(keys.begin(), keys.end());
        const CInvItemSeries deleted = CCashAccountRecord::DeleteMany(
            InvRowsOfKeys(keys, m_rows, &CCashAccountRecord::KNo), m_op, m_inv);
        for (const QString &refusal : deleted.refusals)
            WarnRefusal(refusal, this);
        WarnRefusal(deleted.StopReport(QStringLiteral("删除")), this);
        // Stopped at a held file: read once it is told, the accounts not deleted selected.
        if (!deleted.notDone.isEmpty() && !deleted.done.isEmpty()) {
            // Reload empties the selection, so it has to come before SelectItems. With four
            // selected and two deleted before the stop, the other two end up selected. If nothing
            // was deleted, neither branch runs.
            Reload();
            SelectItems(deleted.notDone);
        } else if (!deleted.done.isEmpty()) {
            CListRereader::SelectAfterDelete(*this, first);
        }
    });
}

CCashAccountEditDlg::CCashAccountEditDlg(platform::Database &inv, const CInvOperator &op,
                                         const CCashAccountRecord &record, bool isNew, QWidget *parent)
    : CTqDlg(937, parent), m_record(record), m_inv(inv), m_op(op), m_strOldCode(record.KNo), m_bNew(isNew) {
    setWindowTitle(isNew ? QStringLiteral("新增...") : QStringLiteral("修改..."));
    m_code = new QLineEdit(record.KNo, this);
    m_code->setMaxLength(4);
    auto *name = new CFilterEdit(this);
    name->SetPattern(QStringLiteral("STRING NOT |[]'"));
    name->setMaxLength(50);
    name->setText(record.Na);
    m_name = name;
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("账户代码"), m_code);
    form->addRow(QStringLiteral("账户名称"), m_name);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetOkButton(buttons->button(QDialogButtonBox::Ok));
    connect(buttons, &QDialogButtonBox::rejected, this, &CCashAccountEditDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Leaves the name field untouched. m_record still holds the account just added, but CommitData
// overwrites its code and name from the fields.
void CCashAccountEditDlg::Restart(const QString &code) {
    m_code->setText(code);
    m_strOldCode = code;
    m_code->setFocus();
}

bool CCashAccountEditDlg::CommitData() {
    // Works on a copy, so a refused write leaves m_record as the record an Update compares or
    // replaces on the next try.
    CCashAccountRecord r = m_record;
    r.KNo = m_code->text();
    r.Na = m_name->text();
    QString reason;
    const bool ok = m_bNew ? CCashAccountRecord::Insert(r, m_op, reason, m_inv)
                           : CCashAccountRecord::Update(m_record, r, m_op, reason, m_inv);
    if (!ok) {
        // The focus follows the wording of the refusal: a reason containing 名称 leads to the name
        // field, any other to the code field. Rewording those messages can change where the cursor
        // lands.
        WarnRefusal(reason, this);
        (reason.contains(QStringLiteral("名称")) ? m_name : m_code)->setFocus();
        return false;
    }
    // The list selects its row by m_record.KNo, so the code is normalised before it is kept.
    CCashAccountRecord::NormaliseCode(r.KNo);
    m_code->setText(r.KNo);
    m_record = r;
    return true;
}

CCashAccountDlg::CCashAccountDlg(platform::Database &inv, const CInvOperator &op, const QString &code,
                                 bool pick, QWidget *parent)
    : CTqDlg(936, parent), m_strCode(code), m_bPick(pick) {
    setWindowTitle(QStringLiteral("结算账户"));
    m_list = new CCashAccountListCtrl(inv, op, pick, this);
    m_list->m_onPick = [this] { OnOK(); };
    LayOutListDialog(this, m_list, 460, 360);
}

void CCashAccountDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // The settings of the inventory file, as every dialog on it reads them; the year is the
    // file's title.
    platform::GuardDbErrors([this] {
        // A title such as "2024" gives 2024; one that is not a number gives 0. This step has its
        // own guard, so a database error here does not keep the list from being set up below.
        m_settings.LoadAndValidate(m_list->m_inv,
                                   QFileInfo(m_list->m_inv.GetName()).completeBaseName().toInt());
    });
    m_list->InitList();
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_list->InsertColumns({100, 300}, {QStringLiteral("账户代码"), QStringLiteral("账户名称")});
    platform::GuardDbErrors([this] { m_list->Reload(); });
    // The index found in m_rows is used directly as a list row, which relies on Reload filling
    // both in the same order. In an empty list row 0 fails the test below and nothing is selected.
    const int row = m_strCode.isEmpty() ? 0 : CCashAccountRecord::FindIndex(m_strCode, m_list->m_rows);
    if (row < m_list->GetItemCount())
        m_list->SelectItemByText(m_list->GetItemText(row, 0), false);
}

bool CCashAccountDlg::CommitData() {
    const int row = m_list->GetFirstSelectedItem();
    if (row < 0)
        return false;
    // Outside pick mode OK means editing the selected account; returning false reports that there
    // is nothing to commit, even when the edit succeeded.
    if (!m_bPick) {
        m_list->OnModifyItem();
        return false;
    }
    m_strCode = m_list->m_rows.value(row).KNo;
    return true;
}
