// The payroll summary's window and dialog.
#include "payroll/widgets/SumGzView.h"

#include "payroll/GzMonthRecords.h"
#include "payroll/GzSetupRecords.h"
#include "payroll/GzSumDoc.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// Asks for a month, a pay sheet format and the departments to sum up, and shows the resulting
// summary in a form window. In the dialog the chosen month and format are handed on to the
// department list as they change, while the dialog's own m_strMonth, m_strFormat and m_departments
// serve as presets on opening and take the new choice only when CommitData succeeds. The view
// reads its notes, columns and rows from CSumGzDoc and does without them while there is no such
// document.
CGzMonthListCtrl::CGzMonthListCtrl(QWidget *parent) : CTqListCtrl(parent) {
    setObjectName(QStringLiteral("1027"));
}

// The list is emptied before the database is checked, so without a database it stays empty.
// Database errors are not caught here; OnInitDialog calls this inside GuardDbErrors.
void CGzMonthListCtrl::Reload() {
    clear();
    if (!m_pDatabase)
        return;
    QStringList months;
    CGzMenRecord::LoadMonths(months, m_pDatabase);
    QList<QStringList> rows;
    for (const QString &m : months)
        rows << QStringList{m};
    AppendItems(rows, 0);
}

bool CGzMonthListCtrl::IsCommandAllowed(int id) {
    // New, open, delete, modify, paste, cut and copy have nothing to work on in a list of months.
    static const int kOff[] = {43004, 43005, 43007, 43006, 57637, 57635, 57634};
    return std::find(std::begin(kOff), std::end(kOff), id) == std::end(kOff) &&
           CTqListCtrl::IsCommandAllowed(id);
}

CSumGzDlg::CSumGzDlg(platform::Database *db, QWidget *parent)
    : CTqDlg(IDD, parent), m_pDatabase(db), m_listMonth(this), m_listDw(this) {
    setWindowTitle(QStringLiteral("工资汇总"));
    m_bEnterMovesFocus = false;
    m_listMonth.m_pDatabase = db;
    m_listMonth.SetSingleSelection(true);
    m_listDw.m_pDatabase = db;
    m_listDw.m_bMultiOpen = true;
    m_listDw.setObjectName(QStringLiteral("1034"));
    m_comboFormat = new QComboBox(this);
    m_comboFormat->setObjectName(QStringLiteral("1028"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("月份："), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("工资表格式："), this), 0, 1, 1, 2);
    grid->addWidget(&m_listMonth, 1, 0, 3, 1);
    grid->addWidget(m_comboFormat, 1, 1, 1, 2);
    grid->addWidget(&m_listDw, 2, 1, 1, 2);
    auto *ok = new QPushButton(QStringLiteral("&H.汇总"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    grid->addWidget(ok, 3, 1);
    grid->addWidget(cancel, 3, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    m_listMonth.setMaximumWidth(110);
    SetOkButton(ok);
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_comboFormat, &QComboBox::activated, this, [this] { OnCloseupFormat(); });
    // This also fires when the selection is changed by code, so OnMonthChanged can run while
    // OnInitDialog is still filling the lists.
    connect(&m_listMonth, &QTreeWidget::itemSelectionChanged, this, [this] { OnMonthChanged(); });
    resize(420, 330);
}

void CSumGzDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    platform::GuardDbErrors([&] {
        m_comboFormat->addItems(CGzFmtRecord::ComboEntries(m_pDatabase));
        int format = -1;
        // An empty m_strFormat has to skip the loop, because every text starts with an empty
        // string and the first entry would be taken. With "2" the first entry beginning with "2"
        // is chosen.
        for (int i = 0; i < m_comboFormat->count() && !m_strFormat.isEmpty(); ++i)
            if (m_comboFormat->itemText(i).startsWith(m_strFormat)) {
                format = i;
                break;
            }
        // Adding entries to an empty combo box makes the first one current, so -1 must be set
        // explicitly to show that no format is chosen; CommitData refuses that state.
        m_comboFormat->setCurrentIndex(format);
        m_listMonth.InitList();
        m_listMonth.AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
        m_listMonth.InsertColumns({60}, {QStringLiteral("月份")});
        m_listMonth.Reload();
        m_listMonth.SelectItemByText(m_strMonth, false);
        m_listDw.InitList();
        m_listDw.AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
        m_listDw.InsertColumns({50, 200}, {QStringLiteral("序号"), QStringLiteral("名称")});
        m_listDw.Reload();
        // The rows must be loaded before the preset departments can be selected among them.
        m_listDw.SelectItems(m_departments);
    });
    m_listDw.m_strMonth = m_strMonth;
    // setCurrentIndex does not send activated, so the format is passed to the department list by
    // hand.
    OnCloseupFormat();
}

// Only a single selected month counts; with none selected the department list gets an empty month.
void CSumGzDlg::OnMonthChanged() {
    QStringList months;
    m_listMonth.GetSelectedKeys(months);
    m_listDw.m_strMonth = months.size() == 1 ? months[0] : QString();
}

// The first character of an entry is its format key: "3 Staff" gives "3". CommitData cuts the
// entry in the same way, and the two must agree.
void CSumGzDlg::OnCloseupFormat() {
    const int i = m_comboFormat->currentIndex();
    m_listDw.m_strFormat = i < 0 ? QString() : m_comboFormat->itemText(i).left(1);
}

// The three choices are checked in turn, and the focus goes to the first one missing. The members
// are written only after all checks pass, so a refused OK leaves the presets as they were.
bool CSumGzDlg::CommitData() {
    QStringList months;
    m_listMonth.GetSelectedKeys(months);
    if (months.isEmpty()) {
        platform::ShowMessage(QStringLiteral("请选择要汇总数据的月份！"));
        m_listMonth.setFocus();
        return false;
    }
    if (m_comboFormat->currentIndex() < 0) {
        platform::ShowMessage(QStringLiteral("请选择要汇总数据的表格式！"));
        m_comboFormat->setFocus();
        return false;
    }
    QStringList departments;
    m_listDw.GetSelectedKeys(departments);
    if (departments.isEmpty()) {
        platform::ShowMessage(QStringLiteral("请选择参与数据汇总的部门！"));
        m_listDw.setFocus();
        return false;
    }
    m_strMonth = months[0];
    m_strFormat = m_comboFormat->currentText().left(1);
    m_departments = departments;
    return true;
}

CSumGzView::CSumGzView(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("SumGzView"));
}

CSumGzDoc *CSumGzView::GetSumDoc() const {
    return dynamic_cast<CSumGzDoc *>(GetTqDoc());
}

void CSumGzView::DefineLayout() {
    m_nFormFootLines = 1;
    // Columns count from 0, so 1 is the second one; with a single column shown it would not exist,
    // and m_nCurCol is left alone.
    if (CSumGzDoc *doc = GetSumDoc(); doc && doc->m_nDisplayCols > 1)
        m_nCurCol = 1;
    CForthView::DefineLayout();
}

void CSumGzView::FillHeadNote(CFormHeadNote &note) {
    QString text;
    if (CSumGzDoc *doc = GetSumDoc(); doc && doc->NoteText(note.sNote, text))
        note.sWords = text;
}

// Returning false leaves the cell to the ordinary drawing. The name is read at index
// m_nDisplayCols, just past the shown cells: with 4 columns shown these are 0 to 3 and the name is
// at 4. A missing row or cell gives an empty name.
bool CSumGzView::DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) {
    CSumGzDoc *doc = GetSumDoc();
    if (!doc || region != formregion::kText || col != doc->FindDisplayedColumn(CSumGzDoc::kCodeColumn) ||
        doc->FindDisplayedColumn(CSumGzDoc::kNameColumn) >= 0)
        return false;
    // The row keeps the name after its shown cells while the name column is hidden; a
    // department without a name keeps its code.
    const QString name = doc->m_rows.value(row).value(doc->m_nDisplayCols);
    if (name.isEmpty())
        return false;
    // m_dataIndexes turns the shown column into its data column, whose alignment is used; a column
    // without an entry gives -1 and so the default alignment.
    DrawCellText(row, col, dc, name, doc->m_alignments.value(doc->m_dataIndexes.value(col, -1)),
                 formregion::kText, 0);
    return true;
}
