// The annual sheet's window and its dialog.
#include "payroll/widgets/GzSignalSheetView.h"

#include "payroll/GzSignalSheetDoc.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

// Lets the user pick a department and some of its employees, then shows the annual sheets one
// person at a time. The dialog loads the departments, and FillEmployees refills m_employees and
// the list when the department changes; CommitData then cuts m_employees down to the selected
// ones, pairing rows and records by index alone. The view keeps no position of its own: the
// document decides whether a step is possible and takes it, and the view reloads its rows
// afterwards.
CGzSignalMenListCtrl::CGzSignalMenListCtrl(QWidget *parent) : CTqListCtrl(parent) {
    setObjectName(QStringLiteral("1029"));
}

// Can only narrow what the base class allows: a listed id is refused outright, the others are
// passed on. 43005, which the month list of the payroll summary refuses, is not listed; opening an
// employee here accepts the dialog.
bool CGzSignalMenListCtrl::IsCommandAllowed(int id) {
    // Employees are chosen here, not changed.
    static const int kOff[] = {43004, 43006, 43007, 57634, 57635, 57637};
    return std::find(std::begin(kOff), std::end(kOff), id) == std::end(kOff) &&
           CTqListCtrl::IsCommandAllowed(id);
}

void CGzSignalMenListCtrl::OnOpenItem() {
    if (auto *dlg = qobject_cast<CTqDlg *>(window()))
        dlg->OnOK();
}

// m_list is a member with the dialog as its parent. It is destroyed before the QWidget base
// deletes the remaining children, so it is not deleted twice.
CGzSignalSheetOpenDlg::CGzSignalSheetOpenDlg(platform::Database *db, QWidget *parent)
    : CTqDlg(IDD, parent), m_pDatabase(db), m_list(this) {
    setWindowTitle(QStringLiteral("打开个人年度工资表"));
    m_bEnterMovesFocus = false;
    m_comboDw = new QComboBox(this);
    m_comboDw->setObjectName(QStringLiteral("1030"));
    auto *label = new QLabel(QStringLiteral("&B.部门："), this);
    label->setBuddy(m_comboDw);
    auto *open = new QPushButton(QStringLiteral("&O.打开"), this);
    open->setObjectName(QStringLiteral("1"));
    open->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_comboDw, 0, 1, 1, 2);
    grid->addWidget(&m_list, 1, 0, 1, 3);
    grid->addWidget(open, 2, 1);
    grid->addWidget(cancel, 2, 2);
    SetOkButton(open);
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // Qt sends activated only for the user's own choice, so setCurrentIndex in OnInitDialog does
    // not run this handler; OnInitDialog calls FillEmployees itself.
    connect(m_comboDw, &QComboBox::activated, this, [this] { OnCloseupDepartment(); });
    resize(320, 360);
}

void CGzSignalSheetOpenDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    QList<CGzDwRecord> departments;
    platform::GuardDbErrors([&] { CGzDwRecord::LoadAll(departments, m_pDatabase); });
    if (departments.isEmpty()) {
        platform::ReportError(QStringLiteral("未定义部门！"));
        OnCancel();
        return;
    }
    // Without a match for the preset code the first department stays chosen.
    int chosen = 0;
    for (int i = 0; i < departments.size(); ++i) {
        m_comboDw->addItem(u'(' + departments[i].m_strCode + u')' + departments[i].m_strName);
        if (departments[i].m_strCode == m_department.m_strCode)
            chosen = i;
    }
    m_comboDw->setCurrentIndex(chosen);
    m_department = departments[chosen];
    m_list.InitList();
    m_list.AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_list.InsertColumns({80}, {QStringLiteral("姓名")});
    FillEmployees();
}

void CGzSignalSheetOpenDlg::OnCloseupDepartment() {
    const QString entry = m_comboDw->currentText();
    if (entry.isEmpty())
        return;
    // For an entry "(01)Office" the closing bracket is at index 3, so mid(1, 2) gives "01". This
    // must follow the form in which OnInitDialog builds the entries.
    const QString code = entry.mid(1, entry.indexOf(u')') - 1);
    CGzDwRecord department;
    platform::GuardDbErrors([&] {
        if (!department.Load(code, m_pDatabase))
            department.Clear();
    });
    if (department.m_strCode != m_department.m_strCode) {
        m_department = department;
        FillEmployees();
    }
}

// Both lists are emptied first and the rows are then built from m_employees, so that row i stands
// for m_employees[i], as CommitData needs. Employees of the same name give equal rows that only
// the index tells apart.
void CGzSignalSheetOpenDlg::FillEmployees() {
    m_employees.clear();
    m_list.clear();
    if (m_department.m_strCode.isEmpty())
        return;
    platform::GuardDbErrors(
        [&] { CGzMenRecord().LoadDepartmentHistory(m_department.m_strCode, m_employees, m_pDatabase); });
    QList<QStringList> rows;
    for (const CGzMenRecord &e : m_employees)
        rows << QStringList{e.m_strName};
    m_list.AppendItems(rows, 0);
}

bool CGzSignalSheetOpenDlg::CommitData() {
    QList<CGzMenRecord> chosen;
    for (int i = 0; i < m_list.topLevelItemCount() && i < m_employees.size(); ++i)
        if (m_list.topLevelItem(i)->isSelected())
            chosen << m_employees[i];
    // Refused before m_employees is replaced, so the full list still matches the rows for another
    // try.
    if (chosen.isEmpty()) {
        platform::ReportError(QStringLiteral("未选择员工！"));
        m_list.setFocus();
        return false;
    }
    m_employees = chosen;
    return true;
}

CGzSignalSheetView::CGzSignalSheetView(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("GzSignalSheetView"));
    OnCommand(kCmdPrevious, [this] { Step(false); });
    OnCommand(kCmdNext, [this] { Step(true); });
    OnUpdateCommand(kCmdPrevious, [this](platform::CmdUI &ui) { ui.Enable(IsCommandEnabled(kCmdPrevious)); });
    OnUpdateCommand(kCmdNext, [this](platform::CmdUI &ui) { ui.Enable(IsCommandEnabled(kCmdNext)); });
}

CGzSignalSheetDoc *CGzSignalSheetView::GetSignalDoc() const {
    return dynamic_cast<CGzSignalSheetDoc *>(GetTqDoc());
}

void CGzSignalSheetView::DefineLayout() {
    m_nFormFootLines = 1;
    CForthView::DefineLayout();
}

void CGzSignalSheetView::FillHeadNote(CFormHeadNote &note) {
    QString text;
    if (CGzSignalSheetDoc *doc = GetSignalDoc(); doc && doc->NoteText(note.sNote, text))
        note.sWords = text;
}

// Each insert goes to the front, so the calls run backwards: the menu begins with previous, next
// and the separator, followed by the items already there.
void CGzSignalSheetView::OnContextMenuBuilt(resources::MenuItem &menu) {
    QList<resources::MenuItem> &items = menu.children;
    items.insert(0, resources::MenuItem::Separator());
    items.insert(0, resources::MenuItem::Command(kCmdNext, QStringLiteral("下一人\tCtrl+PaDn")));
    items.insert(0, resources::MenuItem::Command(kCmdPrevious, QStringLiteral("上一人\tCtrl+PaUp")));
}

bool CGzSignalSheetView::IsCommandEnabled(int id) {
    if (id == kCmdPrevious || id == kCmdNext) {
        CGzSignalSheetDoc *doc = GetSignalDoc();
        return doc && doc->CanStep(id == kCmdNext);
    }
    return CForthView::IsCommandEnabled(id);
}

void CGzSignalSheetView::Step(bool next) {
    CGzSignalSheetDoc *doc = GetSignalDoc();
    if (!doc || !doc->Step(next))
        return;
    platform::GuardDbErrors([&] { ReloadRows(); });
}

// The modifiers must be Ctrl exactly, so Ctrl+Shift+PageDown goes to the base class. The two keys
// end here even when there is nobody to step to.
void CGzSignalSheetView::keyPressEvent(QKeyEvent *event) {
    if (event->modifiers() == Qt::ControlModifier &&
        (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        Step(event->key() == Qt::Key_PageDown);
        return;
    }
    CForthView::keyPressEvent(event);
}
