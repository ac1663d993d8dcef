/*
 * Shows the width of each budget code level in a list and lets one level be changed at a time. The
 * list's modify command and the dialog's OK button both lead to ModifyLevel, which runs the edit
 * dialog; its CommitData makes the change through CCodeWidthChange, and Fill then reads the widths
 * back. A row's index in the list is the level number throughout, so Fill has to append the levels
 * in ascending order. Both dialogs work on the same central database, held by reference, which
 * must outlive them.
 */
#include "unified/widgets/CodeLengthDlg.h"

#include "app/GeneralTools.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "unified/CodeWidthChange.h"
#include "unified/TgDataType.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// CustomizePopup and IsCommandAllowed share this list, so a command added here leaves the popup
// menu and is also refused when it arrives by another way.
const QList<int> kWithheld = {ListCmd::New,  ListCmd::Delete, ListCmd::Cut,
                              ListCmd::Copy, ListCmd::Paste,  57642};

} // namespace

CCodeLengthList::CCodeLengthList(CCodeLengthDlg *owner) : CTqListCtrl(owner), m_owner(owner) {
    setObjectName(QStringLiteral("1000"));
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InsertColumns({100, 100}, {QStringLiteral("类别"), QStringLiteral("代码长度")});
}

void CCodeLengthList::CustomizePopup(QMenu *popup) {
    // actions() returns its list by value, so removing an action does not disturb the loop.
    for (QAction *action : popup->actions())
        if (!action->isSeparator() && kWithheld.contains(action->data().toInt()))
            popup->removeAction(action);
}

bool CCodeLengthList::IsCommandAllowed(int id) {
    if (kWithheld.contains(id))
        return false;
    // Open ends in OnModifyItem too, and ModifyLevel handles one level, so none or several
    // selected rows refuse both commands. The answer is given here without asking the base class.
    if (id == ListCmd::Modify || id == ListCmd::Open) {
        QList<int> rows;
        GetSelectedIndices(rows);
        return rows.size() == 1;
    }
    return CTqListCtrl::IsCommandAllowed(id);
}

QString CCodeLengthList::GetDatabasePath() {
    return m_owner->m_central.GetName();
}

void CCodeLengthList::OnModifyItem() {
    m_owner->ModifyLevel();
}

// ModifyLevel has no guard of its own; a database error raised below a list command is caught
// here, as OnOK does for the button.
void CCodeLengthList::OnCommand(int id) {
    platform::GuardDbErrors([&] { CTqListCtrl::OnCommand(id); });
}

// m_list is both a member and a child widget. It is destroyed with the members, before the QWidget
// base deletes the remaining children, so it is not deleted twice.
CCodeLengthDlg::CCodeLengthDlg(platform::Database &centralDb, CTgDataType *pModule, QWidget *parent)
    : CTqDlg(IDD, parent), m_central(centralDb), m_pModule(pModule), m_list(this) {
    setWindowTitle(QStringLiteral("预算科目代码长度"));
    // After every change of a code length, here or in another window, done or refused: the
    // lengths as stored, the level shown selected kept.
    new CListRereader(m_list, kBudgetCodeWidthRows, {0}, [this] { Fill(); });
    auto *box = new QHBoxLayout(this);
    box->addWidget(&m_list, 1);
    auto *buttons = new QVBoxLayout;
    m_btnModify = new QPushButton(QStringLiteral("&M.修改"), this);
    m_btnModify->setObjectName(QStringLiteral("1"));
    m_btnClose = new QPushButton(QStringLiteral("&X.关闭"), this);
    m_btnClose->setObjectName(QStringLiteral("2"));
    buttons->addWidget(m_btnModify);
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    box->addLayout(buttons);
    SetOkButton(m_btnModify);
    connect(m_btnClose, &QPushButton::clicked, this, [this] { OnCancel(); });
    resize(320, 220);
}

void CCodeLengthDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_list.InitList();
    // A failed read still lets the dialog open, with an empty list; the row count is therefore
    // tested before the first row is selected.
    platform::GuardDbErrors([this] { Fill(); });
    if (m_list.GetItemCount() > 0)
        listsupport::SelectRowOnly(&m_list, 0);
    m_list.setFocus();
}

void CCodeLengthDlg::OnOK() {
    platform::GuardDbErrors([this] { ModifyLevel(); });
}

// The widths are loaded before anything is cleared, so a load that throws leaves both the rows and
// the module's widths as they were.
void CCodeLengthDlg::Fill() {
    const CBudgetCodeWidths widths = CCodeWidthChange(m_central).LoadWidths();
    if (m_pModule)
        m_pModule->CodeWidths() = widths;
    m_list.clear();
    for (int level = 0; level < CBudgetCodeWidths::kLevels; ++level)
        m_list.AppendItem({CBudgetCodeWidths::LevelName(level), QString::number(widths.Width(level))});
}

// The level is taken from the selected row's index before Fill clears the list and the selection
// with it.
void CCodeLengthDlg::ModifyLevel() {
    QList<int> rows;
    m_list.GetSelectedIndices(rows);
    if (rows.size() != 1)
        return;
    const int level = rows.first();
    // Reads the widths again before editing, so the row behind the edit dialog shows what is
    // stored now; the selection is then put back by index.
    Fill();
    listsupport::SelectRowOnly(&m_list, level);
    CCodeLengthEditDlg dlg(m_central, level, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    Fill();
    listsupport::SelectRowOnly(&m_list, level);
    m_list.scrollToItem(m_list.topLevelItem(level));
}

CCodeLengthEditDlg::CCodeLengthEditDlg(platform::Database &centralDb, int nLevel, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_central(centralDb), m_nLevel(nLevel) {
    setWindowTitle(QStringLiteral("修改预算科目代码长度"));
    auto *box = new QVBoxLayout(this);
    m_editLabel = new QLineEdit(this);
    m_editLabel->setObjectName(QStringLiteral("1002"));
    m_editLabel->setReadOnly(true);
    box->addWidget(m_editLabel);
    auto *row = new QHBoxLayout;
    m_editWidth = new CFilterEdit(this);
    m_editWidth->setObjectName(QStringLiteral("1001"));
    m_editWidth->SetPattern(QStringLiteral("NUMBER"));
    row->addWidget(m_editWidth, 1);
    row->addWidget(new QLabel(QStringLiteral("位"), this));
    box->addLayout(row);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    box->addWidget(buttons);
    // The confirm button works through SetOkButton; only the cancel side of the button box is
    // connected by hand.
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
}

void CCodeLengthEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    // If the read fails, m_strWidth stays empty and the field opens blank.
    platform::GuardDbErrors(
        [this] { m_strWidth = QString::number(CCodeWidthChange(m_central).LoadWidths().Width(m_nLevel)); });
    m_strLabel = CCodeWidthChange::LevelLabel(m_nLevel);
    // Must follow the loading of both strings, and selectAll must follow this call, since it can
    // only select text already in the field.
    DoDataExchange(false);
    m_editWidth->setFocus();
    m_editWidth->selectAll();
}

// Only the width comes back from the screen; the level label is read-only and is written one way.
bool CCodeLengthEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_strWidth = m_editWidth->text();
    } else {
        m_editLabel->setText(m_strLabel);
        m_editWidth->setText(m_strWidth);
    }
    return true;
}

// Works from m_strWidth and not from the field, so DoDataExchange(true) must have run before.
bool CCodeLengthEditDlg::CommitData() {
    CCodeWidthChange::Result result = CCodeWidthChange::kRefused;
    // A database failure (another program holding a file, say) has been shown: the typed width
    // stays for OK to try again.
    const int width = TextToInt(m_strWidth.trimmed());
    const bool ran =
        platform::GuardDbErrors([&] { result = CCodeWidthChange(m_central).Change(m_nLevel, width); });
    // Every OK says in the status bar and the information box what it stored, or that it stored
    // nothing.
    const QString what =
        CCodeWidthChange::LevelLabel(m_nLevel) + QString::number(width) + QStringLiteral("位");
    if (ran && result == CCodeWidthChange::kDone)
        platform::ReportAction(QStringLiteral("已存盘：") + what);
    else if (ran && result == CCodeWidthChange::kUnchanged)
        platform::ReportAction(QStringLiteral("未存盘：") + what + QStringLiteral("（未修改）"));
    else
        platform::ReportAction(QStringLiteral("未存盘：") + what);
    // Only a failed write or a width out of range keeps the dialog open. With kUnchanged or
    // kRefused the report says that nothing was stored, and the dialog still closes.
    if (!ran || result == CCodeWidthChange::kOutOfRange) {
        m_editWidth->setFocus();
        return false;
    }
    return true;
}
