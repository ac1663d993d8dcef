/*
 * Shows operators beside their rights and writes each edit as it is made. The dialog passes the
 * selected operator to the rights list, whose Fill rebuilds the rows of the current tab; a box the
 * user changes goes through ApplyCheck to SetOperatorRight. Row numbers index parallel lists
 * (m_operators on the left, m_shownCodes and m_checked on the right), so rows and lists must be
 * rebuilt together. Listeners for stored changes queue their rereads, which keeps a list from
 * being rebuilt inside the event that reported the change. OnInitDialog must set the database,
 * prefixes and rights before the first Fill.
 */
#include "admin/widgets/OperatorRightsDlg.h"

#include "admin/widgets/AdminGuard.h"
#include "admin/widgets/OperatorEditDlg.h"
#include "app/FrameworkApp.h"
#include "app/ShownRow.h"
#include "app/TqDataType.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListServices.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTabBar>

#include <optional>

// ---------------------------------------------------------------------------------------------
// The rights list

CRightsListCtrl::CRightsListCtrl(QWidget *parent)
    : CTqListCtrl(parent), m_operatorsListener(OperatorRows(),
                                               [this](const QStringList &codes) {
                                                   // An empty code list counts as a change to any
                                                   // operator, so it leads to a reread as well.
                                                   if (codes.isEmpty() || codes.contains(m_strOperator))
                                                       RereadLater();
                                               }),
      m_rightsListener(OperatorRightRows(), [this](const QStringList &codes) {
          if (codes.isEmpty() || codes.contains(m_strOperator))
              RereadLater();
      }) {
    // itemChanged fires for changes made by code as well as for clicks. m_bFilling screens out the
    // former, and the comparison with m_checked drops changes that leave the box in its stored
    // state. When ApplyCheck refuses, the box is put back to the stored state.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (m_bFilling || column != 0)
            return;
        const int row = indexOfTopLevelItem(item);
        if (row < 0 || row >= m_checked.size())
            return;
        const bool checked = item->checkState(0) == Qt::Checked;
        if (checked == m_checked[row])
            return;
        if (!ApplyCheck(row, checked))
            SetRowCheck(row, m_checked[row]);
    });
}

// Sets a box without the itemChanged handler taking it for a click. The earlier flag is restored
// rather than cleared, so a call made during a fill would not end the fill's own protection.
void CRightsListCtrl::SetRowCheck(int row, bool checked) {
    const bool wasFilling = m_bFilling;
    m_bFilling = true;
    SetCheck(row, checked);
    m_bFilling = wasFilling;
}

void CRightsListCtrl::Fill() {
    m_bFilling = true;
    clear();
    m_shownCodes.clear();
    m_checked.clear();
    // No operator chosen: no rights to show, none to grant.
    if (m_strOperator.isEmpty()) {
        m_bFilling = false;
        return;
    }
    const QString prefix = m_prefixes.value(m_nTab);
    QList<CRightRow> rows;
    // If the read fails, rows stays empty and the tab shows no rights instead of those of the
    // previous operator.
    AdminGuarded(this, [&] { rows = BuildRightsTab(m_rights, prefix, m_strOperator, *m_pDb); });
    for (const CRightRow &row : rows) {
        // The row, its code and its state are appended in step, so row n of the list is entry n of
        // m_shownCodes and m_checked.
        AppendItem({row.strName}, 0);
        m_shownCodes << row.strCode;
        m_checked << row.bChecked;
        SetCheck(GetItemCount() - 1, row.bChecked);
    }
    m_bFilling = false;
}

// Writes one right and brings m_checked into line only after the write is accepted; the box itself
// is left to the caller. The administrator's rights are refused before the database is touched.
bool CRightsListCtrl::ApplyCheck(int row, bool checked) {
    if (m_strOperator == kAdministratorNo || row < 0 || row >= m_shownCodes.size())
        return false;
    bool bDone = false, bChanged = false;
    if (!AdminGuarded(this, [&] {
            // bDone says whether the request was accepted, bChanged whether it altered anything
            // stored. Accepted without a change still counts as success and differs only in the
            // line reported at the end.
            bDone = SetOperatorRight(*m_pDb, m_strOperator, m_strOperatorName, m_shownCodes[row],
                                     GetItemText(row, 0), checked, AppLog(this), &bChanged);
        }))
        return false; // the failure was told
    if (!bDone) {
        // Refused (the operator is no longer the one listed: another copy renumbered or deleted
        // him): the lists show the operators as stored, once this click is done with the row.
        if (auto *owner = qobject_cast<COperatorRightsDlg *>(window()))
            QMetaObject::invokeMethod(owner, &COperatorRightsDlg::ReadStoredOperators, Qt::QueuedConnection);
        return false;
    }
    m_checked[row] = checked;
    // What this window granted or revoked is what the operator list reads below the operator now.
    if (auto *owner = qobject_cast<COperatorRightsDlg *>(window()); owner && owner->m_operatorList) {
        // DeleteOperator later passes this record on as the rights the window knew of, so it has
        // to follow each grant and revoke made here.
        QList<CRowName> &read = owner->m_operatorList->m_rightsRead[m_strOperator];
        const CRowName right(m_shownCodes[row], QString());
        // Removing before adding keeps a right from being listed twice when it is granted while
        // already on record.
        read.removeAll(right);
        if (checked)
            read << right;
    }
    // Every right as stored now, those another program changed meanwhile too.
    RereadLater();
    // A revoke of a right another window or copy took away already removed nothing.
    platform::ReportAction(
        bChanged
            ? QStringLiteral("已存盘：操作员%1的权限“%2”%3")
                  .arg(m_strOperator, GetItemText(row, 0),
                       checked ? QStringLiteral("已授予") : QStringLiteral("已取消"))
            : QStringLiteral("未存盘：操作员%1的权限“%2”（未修改）").arg(m_strOperator, GetItemText(row, 0)));
    return true;
}

void CRightsListCtrl::ToggleSelected() {
    QList<int> rows;
    GetSelectedIndices(rows);
    for (const int row : rows) {
        if (row < 0 || row >= m_checked.size())
            continue;
        // Each row flips its own state, so a mixed selection stays mixed: checked, unchecked
        // becomes unchecked, checked. ApplyCheck only queues its reread, which keeps the row
        // numbers gathered above valid for the whole loop.
        const bool checked = !m_checked[row];
        // The rest would be refused as this one was: the lists read again.
        if (!ApplyCheck(row, checked))
            break;
        // ApplyCheck has recorded the new state but not drawn it, since no click changed this box.
        SetRowCheck(row, checked);
    }
}

void CRightsListCtrl::RereadLater() {
    if (m_bRereadAsked)
        return;
    m_bRereadAsked = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the reread runs, so a request arriving during it queues another one
            // instead of being lost.
            m_bRereadAsked = false;
            Reread();
        },
        Qt::QueuedConnection);
}

// Fill discards all items, so selection, current row and scroll position are saved first and
// restored afterwards. The rows are matched by code because their numbers may differ after the
// read; a code no longer listed is dropped.
void CRightsListCtrl::Reread() {
    QList<int> rows;
    GetSelectedIndices(rows);
    QSet<QString> selected;
    for (const int row : rows)
        selected.insert(m_shownCodes.value(row));
    // With no current item the index is -1 and value() returns an empty string.
    const QString current = m_shownCodes.value(indexOfTopLevelItem(currentItem()));
    const int scrolled = verticalScrollBar()->value();
    Fill();
    for (int row = 0; row < m_shownCodes.size(); ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        if (selected.contains(m_shownCodes.at(row)))
            item->setSelected(true);
        // NoUpdate moves the current item without disturbing the selection just restored.
        if (m_shownCodes.at(row) == current)
            setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    verticalScrollBar()->setValue(scrolled);
}

void CRightsListCtrl::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    QAction *cut = nullptr;
    for (QAction *action : popup->actions())
        if (action->data().toInt() == ListCmd::Cut)
            cut = action;
    // The toggle takes the place of Cut, so it must be inserted before Cut is removed below. If
    // the menu has no Cut, insertAction gets a null position and appends.
    auto *toggle = new QAction(QStringLiteral("收授操作权"), popup);
    toggle->setData(ID_TOGGLE_RIGHTS);
    popup->insertAction(cut, toggle);
    static const QList<int> unwanted = {ListCmd::Open, ListCmd::New,  ListCmd::Delete, ListCmd::Modify,
                                        ListCmd::Cut,  ListCmd::Copy, ListCmd::Paste};
    bool bSeparatorGone = false;
    // actions() returns a list of its own, so removing from the menu while looping is fine. Only
    // the first separator goes; later ones stay.
    for (QAction *action : popup->actions()) {
        if (action->isSeparator() && !bSeparatorGone) {
            popup->removeAction(action);
            bSeparatorGone = true;
        } else if (unwanted.contains(action->data().toInt())) {
            popup->removeAction(action);
        }
    }
}

bool CRightsListCtrl::IsCommandAllowed(int id) {
    if (id == ID_TOGGLE_RIGHTS) {
        QList<int> rows;
        GetSelectedIndices(rows);
        return !rows.isEmpty();
    }
    return true;
}

void CRightsListCtrl::OnCommand(int id) {
    if (id == ID_TOGGLE_RIGHTS) {
        // Checked again here, so the command does nothing without a selection however it was sent.
        if (IsCommandAllowed(id))
            ToggleSelected();
        return;
    }
    CTqListCtrl::OnCommand(id);
}

// ---------------------------------------------------------------------------------------------
// The operators list

void COperatorListCtrl::Refresh() {
    // Rows are appended in the order of m_operators, so a row number serves as an index into it.
    // Selection is lost with the old items, and callers select again themselves.
    clear();
    m_operators.clear();
    m_rightsRead.clear();
    // The rights below each operator, read with the list: what the operator's delete takes.
    AdminGuarded(this, [&] {
        m_operators = LoadOperatorRows(*m_pDb);
        for (const COperatorRow &row : m_operators)
            m_rightsRead.insert(row.strNo, OperatorRightsBelow(*m_pDb, row.strNo));
    });
    for (const COperatorRow &row : m_operators)
        AppendItem({row.strNo, row.strName}, 0);
}

// Makes the row the only selected one. An index out of range is ignored, so callers may pass -1
// for an empty list.
void COperatorListCtrl::SelectRow(int row) {
    if (row < 0 || row >= GetItemCount())
        return;
    clearSelection();
    QTreeWidgetItem *item = topLevelItem(row);
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
    setFocus();
}

// A code that is not listed leaves the selection as it is.
void COperatorListCtrl::SelectCode(const QString &code) {
    for (int row = 0; row < m_operators.size(); ++row)
        if (m_operators[row].strNo == code) {
            SelectRow(row);
            return;
        }
}

void COperatorListCtrl::NewOperator() {
    const int selected = GetFirstSelectedItem();
    // The name offered first comes from the selected operator, else from the last one listed, else
    // it is empty.
    m_current = selected >= 0 ? m_operators.value(selected)
                              : (m_operators.isEmpty() ? COperatorRow{} : m_operators.last());
    QString name = m_current.strName;
    // Operators are added one after another until the dialog is cancelled or a code can't be
    // proposed. Each round asks for a fresh code, as the last one is now taken, and offers the
    // name just entered.
    for (;;) {
        QString code;
        if (!AdminGuarded(this, [&] { code = ProposeNextOperatorCode(*m_pDb); }))
            return;
        COperatorEditDlg dlg(m_pDb, true, code, name, m_modules, window());
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return;
        Refresh();
        SelectCode(dlg.m_strCode);
        name = dlg.m_strName;
    }
}

void COperatorListCtrl::ModifyOperator() {
    if (!IsCommandAllowed(ListCmd::Modify))
        return;
    const int selected = GetFirstSelectedItem();
    if (selected < 0 || selected >= m_operators.size())
        return;
    m_current = m_operators[selected];
    COperatorEditDlg dlg(m_pDb, false, m_current.strNo, m_current.strName, m_modules, window());
    if (platform::RunModalDialog(dlg) != platform::IDOK) {
        // A refused OK met the operator changed by another copy: the lists show what is stored.
        if (dlg.m_bRefused)
            if (auto *owner = qobject_cast<COperatorRightsDlg *>(window()))
                owner->ReadStoredOperators();
        return;
    }
    // An OK that changed nothing needs no reread. The dialog has trimmed the name by now, so added
    // outer spaces alone don't count as a change.
    if (dlg.m_strCode == m_current.strNo && dlg.m_strName == m_current.strName)
        return;
    // When the operator changed is the one signed in, the session has to take over the new name
    // too.
    if (m_pSession && m_current.strNo == m_pSession->GetOperatorNo())
        m_pSession->SetOperatorName(dlg.m_strName);
    // The list is read before the code is looked up, since a changed code exists only in the new
    // rows. The final call is forced because a mere rename keeps the code, and OnOperatorChanged
    // would otherwise return early and leave the old name in the label and in m_strOperatorName.
    Refresh();
    SelectCode(dlg.m_strCode);
    if (auto *owner = qobject_cast<COperatorRightsDlg *>(window()))
        owner->OnOperatorChanged(true);
}

void COperatorListCtrl::DeleteOperator() {
    const int selected = GetFirstSelectedItem();
    // This refuses a missing selection (-1), the first row, and the administrator at whatever row
    // he stands.
    if (selected <= 0 || selected >= m_operators.size() || m_operators[selected].strNo == kAdministratorNo)
        return;
    const COperatorRow row = m_operators[selected];
    OperatorDeleteResult result = OperatorDeleteResult::NotAllowed;
    if (!AdminGuarded(this, [&] {
            // The name and rights go along as this window read them, so the delete can answer
            // Changed when the stored operator no longer matches.
            result = ::DeleteOperator(*m_pDb, row.strNo, row.strName, m_rightsRead.value(row.strNo),
                                      m_modules, AppLog(this));
        }))
        return;
    if (result == OperatorDeleteResult::InUse) {
        platform::MessageBox(OperatorInUseMessage(), QString(), platform::MB_OK | platform::MB_ICONERROR,
                             this);
        return;
    }
    if (result == OperatorDeleteResult::Changed || result == OperatorDeleteResult::Gone) {
        // Another window or copy changed or deleted the operator listed: told with the lock given
        // back (the refusal's line is left by the delete), and the lists show the operators as
        // stored now, the operator selected only if it is still stored as shown.
        if (result == OperatorDeleteResult::Changed)
            platform::MessageBox(ChangedElsewhere(QStringLiteral("操作员") + row.strNo, ShownRowAct::Delete),
                                 QString(), platform::MB_OK | platform::MB_ICONERROR, this);
        if (auto *owner = qobject_cast<COperatorRightsDlg *>(window()))
            owner->ReadStoredOperators();
        return;
    }
    if (result != OperatorDeleteResult::Deleted)
        return;
    Refresh();
    // Selects the operator that moved up into the gap, or the new last one. With rows 0 to 4,
    // deleting row 2 selects the new row 2, while deleting row 4 gives min(4, 3) = 3. An emptied
    // list gives -1, which SelectRow ignores.
    SelectRow(std::min(selected, GetItemCount() - 1));
}

void COperatorListCtrl::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    static const QList<int> unwanted = {ListCmd::Cut, ListCmd::Copy, ListCmd::Paste};
    for (QAction *action : popup->actions())
        if (unwanted.contains(action->data().toInt()))
            popup->removeAction(action);
}

bool COperatorListCtrl::IsCommandAllowed(int id) {
    QList<int> rows;
    GetSelectedIndices(rows);
    switch (id) {
    case ListCmd::Open:
    case ListCmd::Modify:
        return rows.size() == 1;
    case ListCmd::Delete:
        // The administrator is recognised by the code shown in column 0, so Delete is never
        // offered for him.
        return rows.size() == 1 && GetItemText(rows.first(), 0) != kAdministratorNo;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog

COperatorRightsDlg::COperatorRightsDlg(CFrameworkApp &app, QWidget *parent)
    : CTqDlg(IDD, parent), m_app(app), m_operatorsListener(OperatorRows(), [this](const QStringList &) {
          // The codes are ignored because the list shows every operator. Several notices arriving
          // before the queued call runs lead to a single read.
          if (m_bReadAsked)
              return;
          m_bReadAsked = true;
          QMetaObject::invokeMethod(
              this,
              [this] {
                  m_bReadAsked = false;
                  ReadStoredOperators();
              },
              Qt::QueuedConnection);
      }) {
    SetWindowApp(this, &app);
    auto *grid = new QGridLayout(this);
    m_operatorList = new COperatorListCtrl(this);
    m_tab = new QTabBar(this);
    m_rightsList = new CRightsListCtrl(this);
    m_label = new QLabel(this);
    m_btnClose = new QPushButton(QStringLiteral("关闭"), this);
    grid->addWidget(m_operatorList, 0, 0, 3, 1);
    grid->addWidget(m_label, 0, 1);
    grid->addWidget(m_tab, 1, 1);
    grid->addWidget(m_rightsList, 2, 1);
    grid->addWidget(m_btnClose, 3, 1, Qt::AlignRight);
    connect(m_btnClose, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_tab, &QTabBar::currentChanged, this, &COperatorRightsDlg::OnTabChanged);
    // The signal calls without the force flag, so a selection change that ends on the operator
    // already shown doesn't refill the rights.
    connect(m_operatorList, &QTreeWidget::itemSelectionChanged, this, [this] { OnOperatorChanged(); });
    setWindowTitle(QStringLiteral("操作员及其操作权限表"));
    resize(560, 420);
}

void COperatorRightsDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    platform::Database *db = &m_app.GetLoginSession().m_database;
    {
        // Adding the first tab makes it current and emits currentChanged, which would run Fill
        // before the rights list has its database.
        const QSignalBlocker block(m_tab);
        m_tab->addTab(QStringLiteral("共享权限"));
        m_rightsList->m_prefixes = {QStringLiteral("00")};
        for (CTqDataType *module : m_app.GetDataTypes()) {
            m_tab->addTab(module->GetTabLabel());
            // Prefixes are appended in the order of the tabs, because Fill looks them up by tab
            // index. Tab 0 has "00"; a module numbered 5 gives "05" and one numbered 12 gives
            // "12".
            m_rightsList->m_prefixes
                << QString::number(module->GetModuleNo()).rightJustified(2, QLatin1Char('0'));
        }
    }
    m_operatorList->m_pDb = db;
    m_operatorList->m_modules = m_app.GetDataTypes();
    m_operatorList->m_pSession = &m_app.GetLoginSession();
    m_operatorList->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_operatorList->InsertColumns({60, 100}, {QStringLiteral("代码"), QStringLiteral("姓  名")});
    m_operatorList->InitList();

    m_rightsList->m_pDb = db;
    m_rightsList->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_CHECKBOXES |
                                   CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_rightsList->InsertColumns({240}, {QStringLiteral("操作权限")});
    m_rightsList->InitList();
    m_rightsList->m_nTab = 0;
    // Only a starting value: the first operator listed replaces it below, and it remains when the
    // list is empty.
    m_rightsList->m_strOperator = kAdministratorNo;
    m_app.GetRights(m_rightsList->m_rights.codes, m_rightsList->m_rights.names);

    {
        // With the signals blocked, selecting the first row doesn't fill the rights; that happens
        // once below, after operator and name are both set.
        const QSignalBlocker block(m_operatorList);
        m_operatorList->Refresh();
        m_operatorList->SelectRow(0);
    }
    if (!m_operatorList->m_operators.isEmpty()) {
        m_rightsList->m_strOperator = m_operatorList->m_operators.first().strNo;
        m_rightsList->m_strOperatorName = m_operatorList->m_operators.first().strName;
    }
    m_rightsList->Fill();
    if (!m_operatorList->m_operators.isEmpty()) {
        const COperatorRow &first = m_operatorList->m_operators.first();
        m_strLabel = first.strNo + QLatin1Char(' ') + first.strName + QStringLiteral("的操作权限：");
        m_label->setText(m_strLabel);
    }
}

void COperatorRightsDlg::OnOK() {
    m_operatorList->ModifyOperator();
}

// Brings the rights list and label into line with the selected operator. With nothing selected,
// both stay as they are; ReadStoredOperators does the clearing.
void COperatorRightsDlg::OnOperatorChanged(bool bForce) {
    const int row = m_operatorList->GetFirstSelectedItem();
    if (row < 0 || row >= m_operatorList->m_operators.size())
        return;
    const COperatorRow &op = m_operatorList->m_operators[row];
    if (!bForce && op.strNo == m_rightsList->m_strOperator)
        return;
    m_rightsList->m_strOperator = op.strNo;
    m_rightsList->m_strOperatorName = op.strName;
    m_rightsList->Fill();
    m_strLabel = QStringLiteral("“") + op.strNo + op.strName + QStringLiteral("”的操作权限：");
    m_label->setText(m_strLabel);
}

void COperatorRightsDlg::ReadStoredOperators() {
    // The operator shown is selected again only while one is stored under the same code and name:
    // one another copy renumbered, renamed or deleted leaves none selected, and no rights shown,
    // never the operator that now stands at its place in the list.
    const int row = m_operatorList->GetFirstSelectedItem();
    // With no row selected, the operator whose rights are shown is looked for instead; when there
    // is none either, nothing is selected again.
    const std::optional<CRowName> shown =
        row >= 0 && row < m_operatorList->m_operators.size()
            ? std::optional<CRowName>(
                  CRowName(m_operatorList->m_operators[row].strNo, m_operatorList->m_operators[row].strName))
            : (m_rightsList->m_strOperator.isEmpty()
                   ? std::nullopt
                   : std::optional<CRowName>(
                         CRowName(m_rightsList->m_strOperator, m_rightsList->m_strOperatorName)));
    {
        // The signals are blocked because emptying the list and selecting again would otherwise
        // reach OnOperatorChanged halfway through. The rights are brought up to date once, below.
        const QSignalBlocker block(m_operatorList);
        m_operatorList->Refresh();
        m_operatorList->clearSelection();
        for (int i = 0; shown && i < m_operatorList->m_operators.size(); ++i)
            if (CRowName(m_operatorList->m_operators[i].strNo, m_operatorList->m_operators[i].strName) ==
                *shown) {
                m_operatorList->SelectRow(i);
                break;
            }
    }
    if (m_operatorList->GetFirstSelectedItem() >= 0) {
        // Forced, since the code is the same as before and the call would otherwise return without
        // reading the rights again.
        OnOperatorChanged(true);
        return;
    }
    // An empty operator makes Fill leave the list empty, so no box remains that could grant a
    // right to someone no longer stored as shown.
    m_rightsList->m_strOperator.clear();
    m_rightsList->m_strOperatorName.clear();
    m_rightsList->Fill();
    m_strLabel.clear();
    m_label->setText(m_strLabel);
}

void COperatorRightsDlg::OnTabChanged(int nTab) {
    // Set before Fill, which takes the prefix from it; the operator shown stays the same across
    // tabs.
    m_rightsList->m_nTab = nTab;
    m_rightsList->Fill();
}
