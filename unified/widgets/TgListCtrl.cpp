/*
 * Holds what the numbered lists share: which commands the rights and the selection permit, how a
 * number leads to a selected row and back, and the button rows of the dialogs around them. A
 * derived list supplies Fill and IsOpenAllowed. Numbers are read from the displayed first column,
 * while SelectedListedRows takes m_rows by row index, so the displayed rows and m_rows must keep
 * the same order.
 */
#include "unified/widgets/TgListCtrl.h"

#include "platform/db/Database.h"
#include "ui/widgets/ListPopupCommands.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/PlacementDlg.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

CTgListCtrl::CTgListCtrl(CPlacementDlg *owner, platform::Database *db, int mode, bool bRight,
                         bool bBalanceRight)
    : CTqListCtrl(owner), m_pDb(db), m_nMode(mode), m_bRight(bRight), m_bBalanceRight(bBalanceRight),
      m_owner(owner) {
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
}

// Each answer joins the operator's right with the number of selected rows. With two rows selected
// and m_bRight set, Delete is allowed but Modify is not. Ids not listed here are allowed, so a new
// command that changes data needs its own case.
bool CTgListCtrl::IsCommandAllowed(int id) {
    const int selected = int(listsupport::SelectedRows(this).size());
    switch (id) {
    case ListCmd::New:
        return m_bRight;
    case ListCmd::Open:
        return IsOpenAllowed(selected);
    case ListCmd::Modify:
        return m_bRight && selected == 1;
    case ListCmd::Delete:
    case ID_CLEAR:
        return m_bRight && selected >= 1;
    case ID_BALANCES:
        return m_bBalanceRight && selected >= 1;
    case ListCmd::Copy:
    case ListCmd::Cut:
    case ListCmd::Paste:
        return false;
    default:
        return true;
    }
}

QString CTgListCtrl::GetDatabasePath() {
    return m_pDb ? m_pDb->GetName() : QString();
}

void CTgListCtrl::SelectNumber(int number) {
    if (GetItemCount() == 0)
        return;
    // Starting at 0 gives the first row when nothing matches. The loop runs to the end, so among
    // equal numbers the last one wins: looking for 5 in 3, 5, 5 selects row 2.
    int row = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        if (NumberAt(i) == number)
            row = i;
    ShowRow(row);
}

void CTgListCtrl::ShowRow(int row) {
    listsupport::SelectRowOnly(this, row);
    scrollToItem(topLevelItem(row));
}

QList<int> CTgListCtrl::SelectedNumbers() const {
    QList<int> numbers;
    for (int row : listsupport::SelectedRows(this))
        numbers << NumberAt(row);
    return numbers;
}

QList<CSysCsRecord> CTgListCtrl::SelectedListedRows() const {
    QList<CSysCsRecord> rows;
    // A displayed row beyond the end of m_rows has no record behind it and is left out, so the
    // result can be shorter than the selection.
    for (int row : listsupport::SelectedRows(this))
        if (row < m_rows.size())
            rows << m_rows[row];
    return rows;
}

namespace tglist {

QPushButton *AddOpenCloseButtons(CPlacementDlg *dlg, QBoxLayout *box) {
    auto *buttons = new QHBoxLayout;
    auto *open = new QPushButton(QStringLiteral("&S.打开"), dlg);
    open->setObjectName(QStringLiteral("1"));
    auto *close = new QPushButton(QStringLiteral("&X.关闭"), dlg);
    close->setObjectName(QStringLiteral("2"));
    buttons->addStretch(1);
    buttons->addWidget(open);
    buttons->addWidget(close);
    box->addLayout(buttons);
    dlg->SetOkButton(open);
    // Closing goes through the dialog's OnCancel, so a dialog that overrides it keeps control of
    // how it closes.
    QObject::connect(close, &QPushButton::clicked, dlg, [dlg] { dlg->OnCancel(); });
    return open;
}

void AddConfirmCancelButtons(CPlacementDlg *dlg, QFormLayout *form) {
    auto *buttons = new QDialogButtonBox(dlg);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    dlg->SetOkButton(ok);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, [dlg] { dlg->OnCancel(); });
}

// Works because controls carry their id as object name: id 1152 finds the widget named "1152".
void FocusField(QWidget *dlg, int id) {
    if (QWidget *field = dlg->findChild<QWidget *>(QString::number(id)))
        field->setFocus();
}

} // namespace tglist
