/*
 * Fills a dialog with months, pay formats and departments, and lets OK succeed only when the
 * choice leads to at least one employee. OnInitDialog shows the choice the caller put into the
 * dialog's fields; CommitData checks what was picked, may fill an empty month by copying, and
 * writes the fields back on success. The department list carries its own month and format, which
 * the handlers of the two boxes keep in step with what is picked.
 */
#include "payroll/widgets/GzDwMonthDlg.h"

#include "payroll/GzMonthRecords.h"
#include "payroll/GzSetupActions.h"
#include "payroll/GzSetupRecords.h"
#include "payroll/GzShownDelete.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "ui/widgets/ListRereader.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CGzDwListCtrl::CGzDwListCtrl(QWidget *parent) : CTqListCtrl(parent) {
    setObjectName(QStringLiteral("1018"));
    // After every write on the departments, here or in another window, done or refused: the
    // departments as stored, those shown selected kept by code and name.
    auto *rereader = new CListRereader(*this, GzDepartmentRows(), {0, 1}, [this] { Reload(); });
    // Reads a single department by its code; without a database, or when the load fails, there is
    // no row for that code.
    rereader->SetRowsReader(
        CListRereader::EachRowReader(*this, [this](const QString &code) -> std::optional<ListRow> {
            CGzDwRecord d;
            if (!m_pDatabase || !d.Load(code, m_pDatabase))
                return std::nullopt;
            return ListRow{{d.m_strCode, d.m_strName}, 0};
        }));
}

// The list is cleared before the database is checked, so without one it ends up empty instead of
// keeping old rows.
void CGzDwListCtrl::Reload() {
    clear();
    if (!m_pDatabase)
        return;
    QList<CGzDwRecord> departments;
    CGzDwRecord::LoadAll(departments, m_pDatabase);
    QList<QStringList> rows;
    for (const CGzDwRecord &d : departments)
        rows << QStringList{d.m_strCode, d.m_strName};
    AppendItems(rows, 0);
}

QString CGzDwListCtrl::GetDatabasePath() {
    return m_pDatabase ? m_pDatabase->GetName() : QString();
}

// window() is the top-level window around the list; in one that is not a CTqDlg, opening a row
// does nothing.
void CGzDwListCtrl::OnOpenItem() {
    if (auto *dlg = qobject_cast<CTqDlg *>(window()))
        dlg->OnOK();
}

CGzDwMonthDlg::CGzDwMonthDlg(platform::Database *db, QWidget *parent)
    : CTqDlg(IDD, parent), m_pDatabase(db), m_list(this) {
    setWindowTitle(QStringLiteral("选择部门和月份"));
    m_bEnterMovesFocus = false;
    m_list.m_pDatabase = db;
    m_list.m_bMultiOpen = true;
    auto *grid = new QGridLayout(this);
    auto *listLabel = new QLabel(QStringLiteral("&D.部门："), this);
    listLabel->setBuddy(&m_list);
    grid->addWidget(listLabel, 0, 0, 1, 3);
    grid->addWidget(&m_list, 1, 0, 1, 3);
    m_comboFormat = new QComboBox(this);
    m_comboFormat->setObjectName(QStringLiteral("1020"));
    m_comboMonth = new QComboBox(this);
    m_comboMonth->setObjectName(QStringLiteral("1019"));
    auto *formatLabel = new QLabel(QStringLiteral("&F.格式:"), this);
    formatLabel->setBuddy(m_comboFormat);
    auto *monthLabel = new QLabel(QStringLiteral("&M.月份:"), this);
    monthLabel->setBuddy(m_comboMonth);
    m_btnOpen = new QPushButton(QStringLiteral("&O.打开"), this);
    m_btnOpen->setObjectName(QStringLiteral("1"));
    m_btnOpen->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("&X.取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("2"));
    grid->addWidget(formatLabel, 2, 0);
    grid->addWidget(m_comboFormat, 2, 1);
    grid->addWidget(m_btnOpen, 2, 2);
    grid->addWidget(monthLabel, 3, 0);
    grid->addWidget(m_comboMonth, 3, 1);
    grid->addWidget(m_btnCancel, 3, 2);
    SetOkButton(m_btnOpen);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_comboMonth, &QComboBox::activated, this, [this] { OnCloseupMonth(); });
    connect(m_comboFormat, &QComboBox::activated, this, [this] { OnCloseupFormat(); });
    resize(380, 330);
}

void CGzDwMonthDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // Entry i holds month i + 1, which OnCloseupMonth relies on.
    for (int m = 1; m <= 12; ++m)
        m_comboMonth->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    // An empty or unknown month gives index -1: the box shows no month, and CommitData asks for
    // one.
    m_comboMonth->setCurrentIndex(m_comboMonth->findText(m_strMonth));
    platform::GuardDbErrors([&] {
        m_comboFormat->addItems(CGzFmtRecord::ComboEntries(m_pDatabase));
        int format = -1;
        // The first entry that begins with the format code wins. The isEmpty test is needed
        // because every text starts with the empty string, which would pick the first format.
        for (int i = 0; i < m_comboFormat->count() && !m_strFormat.isEmpty(); ++i)
            if (m_comboFormat->itemText(i).startsWith(m_strFormat)) {
                format = i;
                break;
            }
        // Set even when nothing matched: filling an empty combo box selects its first entry, and
        // -1 takes that back.
        m_comboFormat->setCurrentIndex(format);
        m_list.InitList();
        m_list.AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
        m_list.InsertColumns({50, 270}, {QStringLiteral("序号"), QStringLiteral("名称")});
        m_list.Reload();
        // Selecting has to follow Reload, which clears the rows and their selection with them.
        m_list.SelectItems(m_departments);
    });
    // The activated signal reports only the user's own picks, not setCurrentIndex, so the list
    // gets its starting month and format here.
    OnCloseupMonth();
    OnCloseupFormat();
}

void CGzDwMonthDlg::OnCloseupMonth() {
    const int i = m_comboMonth->currentIndex();
    // Index 0 gives "01" and index 11 gives "12"; no selection gives an empty month.
    m_list.m_strMonth = i < 0 ? QString() : QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

void CGzDwMonthDlg::OnCloseupFormat() {
    const int i = m_comboFormat->currentIndex();
    // The format code is the first character of the entry, so an entry beginning with "2" gives
    // "2".
    m_list.m_strFormat = i < 0 ? QString() : m_comboFormat->itemText(i).left(1);
}

// Checks departments, format and month in that order and refuses at the first one missing. The
// result fields are written only just before returning true, so a refused choice leaves them as
// they were.
bool CGzDwMonthDlg::CommitData() {
    QStringList chosen;
    m_list.GetSelectedKeys(chosen);
    if (chosen.isEmpty() || (!m_list.m_bMultiOpen && chosen.size() > 1)) {
        platform::ReportError(chosen.isEmpty() ? QStringLiteral("没有选择部门!")
                                               : QStringLiteral("只能选择一个部门!"));
        m_list.setFocus();
        return false;
    }
    if (m_comboFormat->currentIndex() < 0) {
        platform::ReportError(QStringLiteral("请选择工资表格式!"));
        return false;
    }
    if (m_comboMonth->currentIndex() < 0) {
        platform::ReportError(QStringLiteral("请选择月份!"));
        return false;
    }
    const QString format = m_comboFormat->currentText().left(1);
    const QString month = m_comboMonth->currentText();
    // Department and format are left empty to count by month alone. The copy has to come before
    // the department check below, which then counts the copied employees too.
    if (m_bOfferCopy && CGzMenRecord::CountEmployees(month, QString(), QString(), m_pDatabase) < 1) {
        // The month is the first two characters of the latest key: a key starting with "05" offers
        // month 05. An empty key leaves nothing to copy from, and the check below decides.
        const QString source = CGzMenRecord::GetLatestKey(m_pDatabase).left(2);
        if (!source.isEmpty()) {
            if (!platform::AskYesNo(
                    QStringLiteral("%1月的员工表尚未生成，需要从%2月份复制工资信息吗？").arg(month, source),
                    platform::MB_ICONQUESTION))
                return false;
            GzCopyIntoEmptyMonth(source, month, *m_pDatabase);
        }
    }
    // One department with employees is enough, and the whole selection is kept: with 01 empty and
    // 02 filled, both are returned.
    for (const QString &dw : chosen)
        if (CGzMenRecord::CountEmployees(month, dw, format, m_pDatabase) > 0) {
            m_strMonth = month;
            m_strFormat = format;
            m_departments = chosen;
            return true;
        }
    platform::ReportError(QStringLiteral("被选部门无此格式的工资表！"));
    return false;
}
