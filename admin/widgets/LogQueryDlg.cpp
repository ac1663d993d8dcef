/*
 * Shows the tasks of the operation log that pass a set of filters and lets the user open one or
 * delete some. The filters live in the list's m_query, which the combo boxes only mirror: a
 * handler writes its choice there and then calls Refresh, which runs the query and rebuilds the
 * rows. The date is one string with the year at positions 0 to 3, the month at 4 and 5 and the day
 * at 6 and 7, so each date handler replaces its own slice. A change of year or month also rebuilds
 * the day choices, and a change of module rebuilds the operations. The constructor must set the
 * list's database before OnInitDialog makes the first Refresh.
 */
#include "admin/widgets/LogQueryDlg.h"

#include "admin/widgets/AdminGuard.h"
#include "app/AppContext.h"
#include "app/FrameworkApp.h"
#include "app/TqDataType.h"
#include "frame/widgets/TqhsWinApp.h"
#include "ui/widgets/ListServices.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

// Selects the row with exactly this text (none selected when absent).
void SelectText(QComboBox *combo, const QString &text) {
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The task list

void CLogTaskListCtrl::Refresh() {
    // The selected keys are read before clear() drops the rows, and are applied again once the new
    // rows exist. A key whose task no longer passes the filters has no row to come back to.
    QStringList keys;
    GetSelectedKeys(keys);
    clear();
    QList<CLogTask> tasks;
    AdminGuarded(this, [&] { tasks = m_query.Refresh(*m_pLogDb); });
    // The task number goes into the first column as the row's key. DeleteTasks and CommitData turn
    // that text back into a number, so it must stay a plain integer.
    for (const CLogTask &task : tasks)
        AppendItem({QString::number(task.nTask), LogTaskStartText(task), task.sComputer, task.sUser}, 0);
    SelectItems(keys);
    setFocus();
}

void CLogTaskListCtrl::DeleteTasks() {
    QStringList keys;
    if (GetSelectedKeys(keys) == 0)
        return;
    if (platform::MessageBox(QStringLiteral("确实要清除所选的任务吗？"), QString(),
                             platform::MB_YESNO | platform::MB_ICONQUESTION, this) != platform::IDYES)
        return;
    QList<int> tasks;
    for (const QString &key : keys)
        tasks << key.toInt();
    // The position must be taken before the deletion, because Refresh rebuilds the rows and the
    // old selection is lost.
    const int firstIndex = GetFirstSelectedItem();
    bool bRunning = false;
    QList<int> deleted;
    // The running task's number goes along with the chosen ones. The call returns the numbers it
    // deleted and reports through bRunning, so both branches below can apply to one request.
    AdminGuarded(
        this, [&] { deleted = DeleteLogTasks(*m_pLogDb, tasks, m_nRunningTask, &bRunning, AppLog(this)); });
    if (!deleted.isEmpty()) {
        m_query.m_bEntryFilter = true;
        Refresh();
        clearSelection();
        // Selects the row that moved into the place of the first deleted one, or the last row when
        // the end was cut off. With five rows and rows 3 and 4 deleted, three remain and min(3, 2)
        // selects row 2. An empty list gives index -1, for which topLevelItem returns null, and
        // nothing is selected.
        if (QTreeWidgetItem *item = topLevelItem(std::min(firstIndex, GetItemCount() - 1))) {
            item->setSelected(true);
            setCurrentItem(item);
            scrollToItem(item);
        }
    }
    // Comes after the list was rebuilt, so the running task ends up as the selected row even when
    // other tasks of the same request were deleted.
    if (bRunning) {
        platform::MessageBox(QStringLiteral("不能删除当前任务！"), QString(), platform::MB_OK, this);
        clearSelection();
        SelectItemByText(QString::number(m_nRunningTask), false);
    }
}

// Opening a row takes the same path as the dialog's OK button, so CommitData decides whether the
// selection can be accepted. In a window that is not a CTqDlg the command does nothing.
void CLogTaskListCtrl::OnOpenItem() {
    if (auto *dlg = qobject_cast<CTqDlg *>(window()))
        dlg->OnOK();
}

void CLogTaskListCtrl::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    static const QList<int> unwanted = {ListCmd::New, ListCmd::Modify, ListCmd::Cut, ListCmd::Copy,
                                        ListCmd::Paste};
    // actions() returns a list of its own, so removing actions from the menu does not disturb the
    // loop.
    for (QAction *action : popup->actions())
        if (unwanted.contains(action->data().toInt()))
            popup->removeAction(action);
}

// Open needs exactly one selected row, the same condition CommitData checks. Delete is offered as
// soon as the list has rows, and DeleteTasks returns without asking when none is selected.
bool CLogTaskListCtrl::IsCommandAllowed(int id) {
    QList<int> rows;
    GetSelectedIndices(rows);
    switch (id) {
    case ListCmd::Open:
        return rows.size() == 1;
    case ListCmd::Delete:
        return GetItemCount() > 0;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog

CLogQueryDlg::CLogQueryDlg(CFrameworkApp &app, int nChosenTask, const QStringList &filters, QWidget *parent)
    : CTqDlg(IDD, parent), m_nChosenTask(nChosenTask), m_app(app) {
    SetWindowApp(this, &app);
    auto *grid = new QGridLayout(this);
    const auto combo = [this] {
        auto *c = new QComboBox(this);
        c->setMaxVisibleItems(20);
        return c;
    };
    m_comboYear = combo();
    m_comboMonth = combo();
    m_comboDay = combo();
    m_comboComputer = combo();
    m_comboOperator = combo();
    m_comboModule = combo();
    m_comboOperation = combo();
    m_list = new CLogTaskListCtrl(this);
    grid->addWidget(new QLabel(QStringLiteral("年："), this), 0, 0);
    grid->addWidget(m_comboYear, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("月："), this), 0, 2);
    grid->addWidget(m_comboMonth, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("日："), this), 0, 4);
    grid->addWidget(m_comboDay, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("机器名："), this), 1, 0);
    grid->addWidget(m_comboComputer, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("操作员："), this), 1, 3);
    grid->addWidget(m_comboOperator, 1, 4, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("模块："), this), 2, 0);
    grid->addWidget(m_comboModule, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("操作："), this), 2, 3);
    grid->addWidget(m_comboOperation, 2, 4, 1, 2);
    grid->addWidget(m_list, 3, 0, 1, 6);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("打开(&S)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("关闭(&X)"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 4, 0, 1, 6);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    // activated is emitted for a choice by the user and not for setCurrentIndex, so filling and
    // preselecting the combos in OnInitDialog, FillDays and FillOperations does not run these
    // handlers.
    connect(m_comboYear, &QComboBox::activated, this, &CLogQueryDlg::OnYearChosen);
    connect(m_comboMonth, &QComboBox::activated, this, &CLogQueryDlg::OnMonthChosen);
    connect(m_comboDay, &QComboBox::activated, this, &CLogQueryDlg::OnDayChosen);
    connect(m_comboComputer, &QComboBox::activated, this, &CLogQueryDlg::OnComputerChosen);
    connect(m_comboOperator, &QComboBox::activated, this, &CLogQueryDlg::OnOperatorChosen);
    connect(m_comboModule, &QComboBox::activated, this, &CLogQueryDlg::OnModuleChosen);
    connect(m_comboOperation, &QComboBox::activated, this, &CLogQueryDlg::OnOperationChosen);
    CLogTaskQuery &q = m_list->m_query;
    // value() yields an empty string for a missing position, so a shorter filter list leaves the
    // remaining filters empty.
    q.m_strDate = filters.value(0);
    q.m_strComputer = filters.value(1);
    q.m_strOperator = filters.value(2);
    q.m_strOperation = filters.value(3);
    // Refresh and DeleteTasks dereference this pointer without a check, so it has to be set before
    // either runs.
    m_list->m_pLogDb = &app.GetLog().GetDatabase();
    m_list->m_nRunningTask = app.GetLog().GetTask().nTask;
    setWindowTitle(QStringLiteral("操作日志"));
    resize(600, 460);
}

// Returns the filters in the order the constructor takes them, so the result can be handed to a
// later dialog. The module is left out because OnInitDialog derives it from the operation number.
QStringList CLogQueryDlg::GetFilters() const {
    const CLogTaskQuery &q = m_list->m_query;
    return {q.m_strDate, q.m_strComputer, q.m_strOperator, q.m_strOperation};
}

void CLogQueryDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    CLogTaskQuery &q = m_list->m_query;
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_list->InsertColumns({50, 170, 160, 150}, {QStringLiteral("任务号"), QStringLiteral("开始时间"),
                                                QStringLiteral("机器名"), QStringLiteral("用户名")});
    m_list->InitList();

    // An operation number holds its module in the hundreds: an operation text starting with 305
    // gives 305 / 100 = 3, so module 3 is preselected.
    const int nModule = LeadingNumber(q.m_strOperation) / 100;
    q.m_strModule = QString::number(nModule);
    q.m_bEntryFilter = true;
    m_list->Refresh();
    // The task handed in becomes the selection, replacing whatever Refresh left selected.
    m_list->clearSelection();
    m_list->SelectItemByText(QString::number(m_nChosenTask), false);

    m_comboYear->addItems(LogYearChoices(QDate::currentDate().year()));
    SelectText(m_comboYear, q.m_strDate.left(4));
    m_comboMonth->addItems(LogMonthChoices());
    SelectText(m_comboMonth, q.m_strDate.mid(4, 2));
    // Reads the year and month from m_strDate rather than from the combos.
    FillDays();

    QStringList computers, operators;
    AdminGuarded(this, [&] {
        CLogTask::LoadComputers(computers, m_app.GetLog().GetDatabase());
        CLogTask::LoadOperatorTexts(operators, m_app.GetLog().GetDatabase());
    });
    // The blank first entry lets the user empty this filter again. The operator combo gets one for
    // the same reason.
    m_comboComputer->addItem(QString());
    m_comboComputer->addItems(computers);
    SelectText(m_comboComputer, q.m_strComputer);
    m_comboOperator->addItem(QString());
    m_comboOperator->addItems(operators);
    SelectText(m_comboOperator, q.m_strOperator);

    m_comboModule->addItem(QStringLiteral("0 公共事务"));
    for (CTqDataType *module : m_app.GetDataTypes())
        m_comboModule->addItem(QString::number(module->GetModuleNo()) + QLatin1Char(' ') +
                               module->GetTabLabel());
    for (int i = 0; i < m_comboModule->count(); ++i)
        if (LeadingNumber(m_comboModule->itemText(i)) == nModule) {
            m_comboModule->setCurrentIndex(i);
            // Until here m_strModule held just the number. It takes the full entry text because
            // OnModuleChosen compares texts, and picking the same module again would otherwise
            // count as a change.
            q.m_strModule = m_comboModule->itemText(i);
            break;
        }
    FillOperations();
}

// Rebuilds the day choices for the year and month in m_strDate, so callers must store those first.
// DropDayBeyondMonth may rewrite the date, for example when a day 31 meets a shorter month, so the
// day to select is read after that call and the list is refreshed after this method.
void CLogQueryDlg::FillDays() {
    CLogTaskQuery &q = m_list->m_query;
    m_comboDay->clear();
    m_comboDay->addItems(LogDayChoices(q.m_strDate.left(4).toInt(), q.m_strDate.mid(4, 2).toInt()));
    q.m_strDate = DropDayBeyondMonth(q.m_strDate);
    SelectText(m_comboDay, q.m_strDate.mid(6, 2).trimmed());
}

void CLogQueryDlg::FillOperations() {
    CLogTaskQuery &q = m_list->m_query;
    const int nModule = LeadingNumber(q.m_strModule);
    QList<int> ids;
    QStringList names;
    // Module 0 takes its operation names from the application, other numbers from the module found
    // under that tab. When no module is found, both lists stay empty.
    if (nModule == 0) {
        m_app.GetOperationNames(ids, names);
    } else if (CTqDataType *module = FindDataTypeByTab(m_app, nModule)) {
        module->GetOperationNames(ids, names);
    }
    m_comboOperation->clear();
    m_comboOperation->addItems(LogOperationChoices(nModule, ids, names));
    // An operation of another module cannot stay as a filter: with module 4 chosen, 305 gives 3
    // and is cleared. Callers that requery must do so after this step.
    if (!q.m_strOperation.isEmpty() && LeadingNumber(q.m_strOperation) / 100 != nModule)
        q.m_strOperation.clear();
    SelectText(m_comboOperation, q.m_strOperation);
}

void CLogQueryDlg::OnYearChosen() {
    CLogTaskQuery &q = m_list->m_query;
    const QString year = m_comboYear->currentText();
    // activated also fires when the current entry is picked again. The comparison, repeated in the
    // other handlers, then saves a query.
    if (year == q.m_strDate.left(4))
        return;
    // Replaces the first four characters and keeps the rest: 20230415 with 2024 chosen becomes
    // 20240415.
    q.m_strDate = year + q.m_strDate.mid(4);
    FillDays();
    m_list->Refresh();
}

void CLogQueryDlg::OnMonthChosen() {
    CLogTaskQuery &q = m_list->m_query;
    const QString month = m_comboMonth->currentText();
    if (month == q.m_strDate.mid(4, 2))
        return;
    q.m_strDate = q.m_strDate.left(4) + month + q.m_strDate.mid(6, 2);
    FillDays();
    m_list->Refresh();
}

void CLogQueryDlg::OnDayChosen() {
    CLogTaskQuery &q = m_list->m_query;
    const QString day = m_comboDay->currentText();
    if (day == q.m_strDate.mid(6, 2).trimmed())
        return;
    // The day has no dependent choices, so the list can be queried at once without FillDays.
    q.m_strDate = q.m_strDate.left(6) + day;
    m_list->Refresh();
}

void CLogQueryDlg::OnComputerChosen() {
    CLogTaskQuery &q = m_list->m_query;
    if (m_comboComputer->currentText() == q.m_strComputer)
        return;
    q.m_strComputer = m_comboComputer->currentText();
    m_list->Refresh();
}

void CLogQueryDlg::OnOperatorChosen() {
    CLogTaskQuery &q = m_list->m_query;
    if (m_comboOperator->currentText() == q.m_strOperator)
        return;
    q.m_strOperator = m_comboOperator->currentText();
    // Set for a new operator, operation or module and after a deletion, but not by the date and
    // computer handlers.
    q.m_bEntryFilter = true;
    m_list->Refresh();
}

void CLogQueryDlg::OnOperationChosen() {
    CLogTaskQuery &q = m_list->m_query;
    if (m_comboOperation->currentText() == q.m_strOperation)
        return;
    q.m_strOperation = m_comboOperation->currentText();
    q.m_bEntryFilter = true;
    m_list->Refresh();
}

void CLogQueryDlg::OnModuleChosen() {
    CLogTaskQuery &q = m_list->m_query;
    if (m_comboModule->currentText() == q.m_strModule)
        return;
    q.m_strModule = m_comboModule->currentText();
    // Must precede Refresh, since it may clear the operation filter that the query reads.
    FillOperations();
    q.m_bEntryFilter = true;
    m_list->Refresh();
}

// Accepts exactly one selected task. With none or several it returns false and m_nChosenTask keeps
// its earlier value.
bool CLogQueryDlg::CommitData() {
    m_list->setFocus();
    QStringList keys;
    if (m_list->GetSelectedKeys(keys) != 1)
        return false;
    m_nChosenTask = keys.first().toInt();
    return true;
}
