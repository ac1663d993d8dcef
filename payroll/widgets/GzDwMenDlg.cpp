/*
 * Shows the departments beside the employees of one month, department and format, and runs the
 * commands on both lists. The values shown are kept as strings in the lists; the dialog sets them
 * in OnCloseupMonth, OnCloseupFormat and FollowDepartment, and GoToEmployee adjusts them after an
 * employee is saved. The employee list is read with these strings, so they have to be set before
 * its Reload. After rows are added, changed or deleted, the list is read again and the selection
 * is restored by code or position.
 */
#include "payroll/widgets/GzDwMenDlg.h"

#include "app/LogWriter.h"
#include "payroll/GzSetupActions.h"
#include "payroll/GzSetupRecords.h"
#include "payroll/GzShownDelete.h"
#include "payroll/widgets/GzDialogParts.h"
#include "payroll/widgets/GzDwEditDlg.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ClipboardText.h"
#include "ui/widgets/ListPopupCommands.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/ProgressDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>

namespace {

// A null log writes nothing, so the dialog works without one.
void LogNote(CLogWriter *log, const QString &note) {
    if (log)
        log->Write(kGzModule, kGzLogDepartmentsEmployees, note);
}

// Turns a combo index into a month: 0 gives “01” and 11 gives “12”. An index of -1, no selection,
// gives “01” too.
QString TwoDigitMonth(int index) {
    return QStringLiteral("%1").arg(index < 0 ? 1 : index + 1, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Departments

CGzDwEditListCtrl::CGzDwEditListCtrl(CGzDwMenDlg *owner) : CGzDwListCtrl(owner), m_owner(owner) {
    setObjectName(QStringLiteral("1001"));
}

void CGzDwEditListCtrl::CustomizePopup(QMenu *popup) {
    listsupport::InsertOwnCommands(popup, {{ID_GZ_CLEAR_MONTH, QStringLiteral("清空所选部门和格式的月数据")}},
                                   ListCmd::Copy, {ListCmd::Paste, ListCmd::Cut, ListCmd::Copy});
}

bool CGzDwEditListCtrl::IsCommandAllowed(int id) {
    QList<int> rows;
    GetSelectedIndices(rows);
    switch (id) {
    case ListCmd::New:
        return GetItemCount() < 100;
    case ListCmd::Open:
        return m_bMultiOpen ? !rows.isEmpty() : rows.size() == 1;
    case ListCmd::Modify:
        return rows.size() == 1;
    case ListCmd::Delete:
    case ID_GZ_CLEAR_MONTH:
        return !rows.isEmpty();
    case ListCmd::Copy:
    case ListCmd::Cut:
    case ListCmd::Paste:
        return false;
    default:
        return true;
    }
}

void CGzDwEditListCtrl::OnCommand(int id) {
    // The guard encloses the whole command, so the handlers called from here, such as ClearMonth,
    // need none of their own.
    platform::GuardDbErrors([&] {
        if (id == ID_GZ_CLEAR_MONTH)
            ClearMonth();
        else
            CGzDwListCtrl::OnCommand(id);
    });
}

// Adds departments one after another until the dialog closes without a save. The edit dialog
// writes each saved department back into record, which serves as the start of the next round. The
// codes are collected and logged in one note, “03;04;” for two.
void CGzDwEditListCtrl::OnNewItem() {
    const int row = GetFirstSelectedItem();
    const int last = GetItemCount() - 1;
    CGzDwRecord record;
    // Starts from the first selected row, else from the last row; with an empty list the record
    // stays empty.
    if (row >= 0 || last >= 0)
        record = {CodeAt(row >= 0 ? row : last), GetItemText(row >= 0 ? row : last, 1)};
    QString note;
    for (;;) {
        CGzDwEditDlg dlg(m_pDatabase, m_owner->m_pLogin, record, true, m_owner);
        if (platform::RunModalDialog(dlg) != platform::IDOK) {
            // After a refused save the stored departments may differ from the rows shown, so the
            // list is read even though the dialog was cancelled.
            if (dlg.m_bRefused)
                Reload();
            break;
        }
        Reload();
        GzSelectKeysOnly(this, {record.m_strCode});
        note += record.m_strCode + u';';
    }
    if (!note.isEmpty())
        LogNote(m_owner->m_pLog, QStringLiteral("新增部门：") + note);
}

void CGzDwEditListCtrl::OnModifyItem() {
    const int row = GetFirstSelectedItem();
    if (row < 0)
        return;
    const CGzDwRecord old{CodeAt(row), GetItemText(row, 1)};
    CGzDwRecord record = old;
    CGzDwEditDlg dlg(m_pDatabase, m_owner->m_pLogin, record, false, m_owner);
    if (platform::RunModalDialog(dlg) != platform::IDOK) {
        // Refused: the list shows the departments as stored, not the row another copy changed.
        if (dlg.m_bRefused) {
            Reload();
            GzSelectKeysOnly(this, {old.m_strCode});
            m_owner->FollowDepartment();
        }
        return;
    }
    if (record.IsSameCodeName(old))
        return;
    LogNote(m_owner->m_pLog, QStringLiteral("修改部门：%1 %2为 %3 %4")
                                 .arg(old.m_strCode, old.m_strName, record.m_strCode, record.m_strName));
    Reload();
    GzSelectKeysOnly(this, {record.m_strCode});
}

void CGzDwEditListCtrl::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    // The departments as the list shows them: one another copy changed meanwhile is left.
    QList<CGzDwRecord> departments;
    for (int row : rows)
        departments << CGzDwRecord{CodeAt(row), GetItemText(row, 1)};
    GzDeleteDepartments(departments, *m_pDatabase, m_owner->m_pLogin, m_owner->m_pLog);
    Reload();
    // Keeps the selection near the deletion. Rows count from 0, so after deleting row 4 of five
    // the last one left, row 3, is taken.
    if (GetItemCount() > 0)
        listsupport::SelectRowOnly(this, std::min(rows.first(), GetItemCount() - 1));
    // Called outside the if, so an empty department list empties the employee list as well.
    m_owner->FollowDepartment();
}

void CGzDwEditListCtrl::ClearMonth() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    const QString question =
        QStringLiteral("数据被清空后，不能恢复！\n\n真的要清空这%1个部门的%2格式%3月份的工资数据吗？")
            .arg(QString::number(rows.size()), m_strFormat, m_strMonth);
    if (!platform::AskYesNo(question))
        return;
    // The departments as the list shows them: one another copy replaced meanwhile keeps its values.
    QList<CGzDwRecord> departments;
    for (int row : rows)
        departments << CGzDwRecord{CodeAt(row), GetItemText(row, 1)};
    GzClearDepartmentMonth(m_strMonth, m_strFormat, departments, *m_pDatabase, m_owner->m_pLogin,
                           m_owner->m_pLog);
}

// ---------------------------------------------------------------------------------------------
// Employees

CGzMenListCtrl::CGzMenListCtrl(CGzDwMenDlg *owner) : CTqListCtrl(owner), m_owner(owner) {
    setObjectName(QStringLiteral("1002"));
    // After every write on the employees: the month's employees of the department shown as stored.
    auto *rereader = new CListRereader(*this, GzEmployeeRows(), {0, 1}, [this] { Reload(); });
    // An employee is read again by code in the month shown, and shown while still under the
    // department and format shown.
    rereader->SetRowsReader(CListRereader::EachRecordReader<CGzMenRecord>(
        *this, m_employees,
        [this](const QString &code) -> std::optional<CGzMenRecord> {
            // An empty m_strFormat stands for no limit on the format, so only the month and the
            // department then decide.
            CGzMenRecord e;
            if (m_strDw.isEmpty() || !e.Load(m_strMonth, code, m_owner->m_pDatabase) ||
                e.m_strDw != m_strDw || (!m_strFormat.isEmpty() && e.m_strFmt != m_strFormat))
                return std::nullopt;
            return e;
        },
        [](const CGzMenRecord &e) {
            return ListRow{{e.m_strCode, e.m_strName, e.m_strBank}, 0};
        }));
}

unsigned CGzMenListCtrl::GetClipboardFormat() {
    return kGzEmployeeClipFormat;
}

QString CGzMenListCtrl::GetDatabasePath() {
    return m_owner->m_pDatabase->GetName();
}

void CGzMenListCtrl::Reload() {
    // The rows and m_employees are emptied and filled together, since deleting and clearing look
    // up the selected codes in m_employees. An empty department leaves both empty.
    clear();
    m_employees.clear();
    if (m_strDw.isEmpty())
        return;
    CGzMenRecord::LoadMonth(m_strMonth, m_strDw, m_strFormat, m_employees, m_owner->m_pDatabase);
    QList<QStringList> rows;
    for (const CGzMenRecord &e : m_employees)
        rows << QStringList{e.m_strCode, e.m_strName, e.m_strBank};
    AppendItems(rows, 0);
}

// The argument is ignored, so cut and copy would give the same text. Only code, name and bank
// account come from the rows; the database path and the month are handed on beside them.
void CGzMenListCtrl::CopyToClipboard(bool) {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    QList<CGzMenRecord> employees;
    for (int row : rows) {
        CGzMenRecord e;
        e.m_strCode = GetItemText(row, 0);
        e.m_strName = GetItemText(row, 1);
        e.m_strBank = GetItemText(row, 2);
        employees << e;
    }
    SetClipboardText(GzEmployeeClipText(GetDatabasePath(), m_strMonth, employees), kGzEmployeeClipFormat,
                     this);
}

int CGzMenListCtrl::GetClipboardItems(QStringList &items, bool &isCut) {
    isCut = false;
    QString text;
    if (!GetClipboardText(text, kGzEmployeeClipFormat, this))
        return 0;
    items = text.split(u'\n');
    // Two lines that both end in a line break split into three entries, the last one empty, and
    // two are kept. An empty text leaves none.
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return int(items.size());
}

void CGzMenListCtrl::CustomizePopup(QMenu *popup) {
    listsupport::InsertOwnCommands(popup, {{ID_GZ_CLEAR_MONTH, QStringLiteral("清空所选员工的月数据")}},
                                   ListCmd::Copy, {ListCmd::Cut});
}

bool CGzMenListCtrl::IsCommandAllowed(int id) {
    QList<int> rows, departments;
    GetSelectedIndices(rows);
    m_owner->m_dwList.GetSelectedIndices(departments);
    switch (id) {
    case ListCmd::New:
        // A new employee needs a department, and m_strDw is set only while exactly one is
        // selected.
        return departments.size() == 1;
    case ListCmd::Paste:
        return !m_strDw.isEmpty() && !m_strFormat.isEmpty();
    case ID_GZ_CLEAR_MONTH:
        return !rows.isEmpty();
    default:
        return IsAllowedWithoutCut(id);
    }
}

void CGzMenListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([&] {
        if (id == ID_GZ_CLEAR_MONTH)
            ClearMonth();
        else
            CTqListCtrl::OnCommand(id);
    });
}

void CGzMenListCtrl::OnOpenItem() {
    // Opening an employee takes the dialog's OK way, where CommitData runs Modify on the list that
    // has the focus.
    m_owner->OnOK();
}

void CGzMenListCtrl::OnNewItem() {
    if (m_strDw.isEmpty())
        return;
    platform::Database *db = m_owner->m_pDatabase;
    CGzMenRecord start;
    const int row = GetFirstSelectedItem() >= 0 ? GetFirstSelectedItem() : GetItemCount() - 1;
    // The model for the new employee is loaded whole by its code, as the rows hold only three of
    // its values. When there is no row or the load fails, the start is emptied and takes the
    // department and format shown.
    if (row < 0 || !start.Load(m_strMonth, GetItemText(row, 0), db)) {
        start.Clear();
        start.m_strDw = m_strDw;
        start.m_strFmt = m_strFormat;
    }
    start.m_strMonth = m_strMonth;
    const int length = CGzMenRecord::GetCodeLength(db);
    QString note;
    CGzMenRecord record = start;
    // Each saved employee becomes the start of the next one, so department and format carry over.
    // GoToEmployee runs before record is replaced, because it compares the start with what was
    // written.
    for (;;) {
        CGzMenEditDlg dlg(db, m_owner->m_pLogin, record, length, m_owner);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            break;
        GoToEmployee(record, dlg.m_record);
        record = dlg.m_record;
        note += record.m_strCode + u';';
    }
    if (!note.isEmpty())
        LogNote(m_owner->m_pLog, QStringLiteral("新增") + m_strMonth + QStringLiteral("月份员工：") + note);
}

void CGzMenListCtrl::OnModifyItem() {
    const int row = GetFirstSelectedItem();
    platform::Database *db = m_owner->m_pDatabase;
    if (row < 0)
        return;
    // What the dialog shows is what its OK may replace.
    const CLoadedRows<CGzMenRecord> loaded = CGzMenRecord::LoadStored(m_strMonth, GetItemText(row, 0), db);
    const CGzMenRecord old = loaded.Get();
    if (old.m_strCode.isEmpty())
        return;
    CGzMenEditDlg dlg(db, m_owner->m_pLogin, loaded, CGzMenRecord::GetCodeLength(db), m_owner);
    // Cancel and an OK that changed nothing both end here, without a log line or a new read.
    if (platform::RunModalDialog(dlg) != platform::IDOK || dlg.m_record == old)
        return;
    const CGzMenRecord &now = dlg.m_record;
    LogNote(m_owner->m_pLog, QStringLiteral("修改%1月份员工：%2 %3 %4为 %5 %6 %7")
                                 .arg(m_strMonth, old.m_strCode, old.m_strName, old.m_strBank, now.m_strCode,
                                      now.m_strName, now.m_strBank));
    GoToEmployee(old, now);
}

// Moves the dialog to where the employee was stored, which may be another department or format
// than the one shown. The format comes first, since reading the employees uses it. For an employee
// saved in department 05 with format 2, while 03 and 1 are shown, it sets format 2 in both lists,
// then selects 05, and selects the employee's row last.
void CGzMenListCtrl::GoToEmployee(const CGzMenRecord &start, const CGzMenRecord &written) {
    CGzDwMenDlg *dlg = m_owner;
    if (written.m_strFmt != start.m_strFmt || written.m_strFmt != m_strFormat) {
        dlg->m_comboFormat->setCurrentIndex(GzEntryStartingWith(dlg->m_comboFormat, written.m_strFmt));
        // Setting the combo index in code does not emit activated, so OnCloseupFormat does not run
        // and both lists get the format here.
        m_strFormat = written.m_strFmt;
        dlg->m_dwList.m_strFormat = written.m_strFmt;
    }
    if (written.m_strDw != m_strDw) {
        GzSelectKeysOnly(&dlg->m_dwList, {written.m_strDw}); // the employee list follows
        dlg->FollowDepartment();
    } else {
        Reload();
    }
    GzSelectKeysOnly(this, {written.m_strCode});
}

void CGzMenListCtrl::OnDeleteItems() {
    QStringList codes;
    GetSelectedKeys(codes);
    if (codes.isEmpty())
        return;
    const QString last = codes.last();
    // The employees as the list shows them: one another copy changed meanwhile is left.
    QList<CGzMenRecord> employees;
    for (const CGzMenRecord &e : std::as_const(m_employees))
        if (codes.contains(e.m_strCode))
            employees << e;
    const QStringList deleted =
        GzDeleteEmployees(employees, *m_owner->m_pDatabase, m_owner->m_pLogin, m_owner->m_pLog);
    if (deleted.isEmpty())
        return;
    Reload();
    if (deleted.size() == codes.size()) {
        clearSelection();
        SelectItemByText(last, true);
    } else {
        // The employees not deleted stay selected: of 0001, 0002 and 0003 with 0002 refused, only
        // 0002 is selected afterwards.
        QStringList refused = codes;
        for (const QString &code : deleted)
            refused.removeOne(code);
        GzSelectKeysOnly(this, refused);
    }
}

void CGzMenListCtrl::PasteItems() {
    QStringList lines;
    bool isCut = false;
    if (GetClipboardItems(lines, isCut) < 2 || m_strDw.isEmpty())
        return;
    // Into the department and format as their lists show them, code and name.
    const CGzShownPlace place = m_owner->ShownPlace();
    CProgressDlg progress;
    // Two lines stand before the employees and three lines make one: 8 lines give (8 - 2) / 3 = 2
    // steps. At least one step is kept, so that the range is not zero.
    progress.Create(std::max<int>(1, int(lines.size() - 2) / 3), this);
    progress.ShowStart();
    const QStringList inserted =
        GzPasteEmployees(lines, m_strMonth, place, *m_owner->m_pDatabase, m_owner->m_pLogin, m_owner->m_pLog,
                         [&] { progress.StepIt(); });
    progress.Hide();
    QStringList asked; // each employee on the clipboard is a code, a name and a bank line
    // With 8 lines the codes are at 2 and 5; the check on i + 2 leaves out an employee whose three
    // lines are not complete.
    for (qsizetype i = 2; i + 2 < lines.size(); i += 3)
        asked << lines.at(i);
    GzReportPaste(QStringLiteral("员工"), QStringLiteral(" 到部门 ") + m_strDw, asked, inserted);
    Reload();
    if (!inserted.isEmpty())
        GzSelectKeysOnly(this, inserted);
}

void CGzMenListCtrl::ClearMonth() {
    QStringList codes;
    GetSelectedKeys(codes);
    if (codes.isEmpty())
        return;
    const QString question =
        QStringLiteral("数据被清空后，不能恢复！\n\n真的要清空这%1个员工的%2格式%3月份的工资数据吗？")
            .arg(QString::number(codes.size()), m_strFormat, m_strMonth);
    if (!platform::AskYesNo(question))
        return;
    // The employees as the list shows them: one another copy replaced meanwhile keeps its values.
    QList<CGzMenRecord> employees;
    for (const CGzMenRecord &e : std::as_const(m_employees))
        if (codes.contains(e.m_strCode))
            employees << e;
    GzClearEmployeeMonth(m_strFormat, employees, *m_owner->m_pDatabase, m_owner->m_pLogin, m_owner->m_pLog);
}

// ---------------------------------------------------------------------------------------------
// The dialog

CGzDwMenDlg::CGzDwMenDlg(platform::Database *db, const CLoginSession *login, CLogWriter *log, QWidget *parent)
    : CTqDlg(IDD, parent), m_pDatabase(db), m_pLogin(login), m_pLog(log), m_menList(this), m_dwList(this) {
    setWindowTitle(QStringLiteral("工资部门员工表"));
    m_bEnterMovesFocus = false;
    m_dwList.m_pDatabase = db;
    auto *grid = new QGridLayout(this);
    auto *dwLabel = new QLabel(QStringLiteral("&1.部门："), this);
    dwLabel->setBuddy(&m_dwList);
    auto *menLabel = new QLabel(QStringLiteral("&2.员工："), this);
    menLabel->setBuddy(&m_menList);
    m_comboMonth = new QComboBox(this);
    m_comboMonth->setObjectName(QStringLiteral("1003"));
    m_comboFormat = new QComboBox(this);
    m_comboFormat->setObjectName(QStringLiteral("1004"));
    auto *monthLabel = new QLabel(QStringLiteral("&3.月份："), this);
    monthLabel->setBuddy(m_comboMonth);
    auto *formatLabel = new QLabel(QStringLiteral("&4.格式："), this);
    formatLabel->setBuddy(m_comboFormat);
    grid->addWidget(dwLabel, 0, 0, 1, 2);
    grid->addWidget(menLabel, 0, 2);
    grid->addWidget(&m_dwList, 1, 0, 1, 2);
    grid->addWidget(&m_menList, 1, 2, 3, 1);
    grid->addWidget(monthLabel, 2, 0);
    grid->addWidget(m_comboMonth, 2, 1);
    grid->addWidget(formatLabel, 3, 0);
    grid->addWidget(m_comboFormat, 3, 1);
    grid->setColumnStretch(2, 1);
    // activated is emitted only when the operator picks an entry, not by setCurrentIndex; code
    // that sets an index has to update the lists itself.
    connect(m_comboMonth, &QComboBox::activated, this, [this] { OnCloseupMonth(); });
    connect(m_comboFormat, &QComboBox::activated, this, [this] { OnCloseupFormat(); });
    connect(&m_dwList, &QTreeWidget::itemSelectionChanged, this, [this] { FollowDepartment(); });
    resize(600, 420);
}

CGzDwMenDlg::~CGzDwMenDlg() {
    // The lists are members and outlive this body. A selection signal sent while they are torn
    // down would run FollowDepartment on a dialog already half destroyed.
    m_dwList.blockSignals(true);
    m_menList.blockSignals(true);
}

void CGzDwMenDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    QString remembered;
    platform::GuardDbErrors([&] {
        for (int m = 1; m <= 12; ++m)
            m_comboMonth->addItem(TwoDigitMonth(m - 1));
        m_comboFormat->addItems(CGzFmtRecord::ComboEntries(m_pDatabase));
        // Start at the latest data: its month, its lowest department and that one's format.
        const QString key = CGzMenRecord::GetLatestKey(m_pDatabase);
        // A key holds month, department and format in a row: “03051” gives index 2 for month 03,
        // department 05 and format 1. A key of another length, such as an empty one, falls back to
        // the first month and the first format, if there is one.
        if (key.size() == 5) {
            m_comboMonth->setCurrentIndex(key.left(2).toInt() - 1);
            m_comboFormat->setCurrentIndex(GzEntryStartingWith(m_comboFormat, key.mid(4, 1)));
            remembered = key.mid(2, 2);
        } else {
            m_comboMonth->setCurrentIndex(0);
            m_comboFormat->setCurrentIndex(m_comboFormat->count() > 0 ? 0 : -1);
        }
    });
    // Setting the indexes above did not emit activated, so both handlers are called here to give
    // the lists their month and format before the departments and employees are read.
    OnCloseupMonth();
    OnCloseupFormat();
    m_dwList.InitList();
    m_dwList.AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_dwList.InsertColumns({50, 150}, {QStringLiteral("序号"), QStringLiteral("名称")});
    m_menList.InitList();
    m_menList.AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_menList.InsertColumns({80, 90, 120},
                            {QStringLiteral("代码"), QStringLiteral("姓名"), QStringLiteral("银行账号")});
    platform::GuardDbErrors([&] {
        m_dwList.Reload();
        if (!remembered.isEmpty())
            m_dwList.SelectItemByText(remembered, false);
        else if (m_dwList.GetItemCount() > 0)
            listsupport::SelectRowOnly(&m_dwList, 0);
        // Called directly, so the employees are read even if the selection above sent no signal.
        FollowDepartment();
    });
    m_dwList.setFocus();
}

void CGzDwMenDlg::OnCloseupMonth() {
    const QString month = TwoDigitMonth(m_comboMonth->currentIndex());
    if (month == m_menList.m_strMonth)
        return;
    // The department list needs the month too, for its own ClearMonth.
    m_menList.m_strMonth = m_dwList.m_strMonth = month;
    if (!m_menList.m_strFormat.isEmpty() && !m_menList.m_strDw.isEmpty())
        platform::GuardDbErrors([this] { m_menList.Reload(); });
}

void CGzDwMenDlg::OnCloseupFormat() {
    const int i = m_comboFormat->currentIndex();
    // The entry starts with the one-character code: “1 干部” gives “1”. No selection gives an empty
    // format.
    const QString format = i < 0 ? QString() : m_comboFormat->itemText(i).left(1);
    if (format == m_menList.m_strFormat)
        return;
    m_menList.m_strFormat = m_dwList.m_strFormat = format;
    if (!format.isEmpty() && !m_menList.m_strMonth.isEmpty() && !m_menList.m_strDw.isEmpty())
        platform::GuardDbErrors([this] { m_menList.Reload(); });
}

CGzShownPlace CGzDwMenDlg::ShownPlace() const {
    CGzShownPlace place;
    const int row = m_dwList.GetFirstSelectedItem();
    // The name is given only when the first selected row is the department whose employees are
    // shown. Otherwise the code goes alone, as a name from another row would not belong to it.
    if (row >= 0 && m_dwList.GetItemText(row, 0) == m_menList.m_strDw)
        place.dw = {m_dwList.GetItemText(row, 0), m_dwList.GetItemText(row, 1)};
    else
        place.dw.m_strCode = m_menList.m_strDw;
    // The combo shows a format as its code, a blank and its name.
    const int i = m_comboFormat->currentIndex();
    if (i >= 0)
        place.fmt = {m_comboFormat->itemText(i).left(1), m_comboFormat->itemText(i).mid(2)};
    return place;
}

void CGzDwMenDlg::FollowDepartment() {
    QStringList codes;
    m_dwList.GetSelectedKeys(codes);
    // With none or several departments selected the code is empty, and Reload then leaves the
    // employee list empty.
    m_menList.m_strDw = codes.size() == 1 ? codes.first() : QString();
    platform::GuardDbErrors([this] { m_menList.Reload(); });
}

bool CGzDwMenDlg::CommitData() {
    // OK works on the list that has the focus; with the focus on a combo box no command runs.
    CTqListCtrl *list = m_menList.hasFocus()  ? static_cast<CTqListCtrl *>(&m_menList)
                        : m_dwList.hasFocus() ? static_cast<CTqListCtrl *>(&m_dwList)
                                              : nullptr;
    if (list && list->IsCommandEnabled(ListCmd::Modify))
        list->OnCommand(ListCmd::Modify);
    // Refused in each case, so OK does not end the dialog.
    return false;
}
