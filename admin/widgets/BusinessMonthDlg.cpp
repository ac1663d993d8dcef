/*
 * Shows the business-month calendar as a list of up to 13 rows and changes one date at a time. The
 * list keeps m_rows in step with its items, so one index serves both, and the dialog holds that
 * index in m_nSelected. Selecting a row shows its date locked; BeginEdit unlocks it, typing
 * enables the confirm button, and OnConfirm hands the text to the list's ApplyMonthDate. That
 * checks the date and calls back into the dialog's ChangeBusinessMonth to store it; the new date
 * enters the row after that call succeeds.
 */
#include "admin/widgets/BusinessMonthDlg.h"

#include "app/DbErrorText.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/ListServices.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>

void CBusinessMonthList::Refill() {
    clear();
    LoadBusinessMonths(m_rows, m_pDb);
    // Surplus rows are cut from m_rows too, not just left out of the list: the methods below use a
    // list index directly as an index into m_rows.
    while (m_rows.size() > 13)
        m_rows.removeLast();
    for (const CBusinessMonthRow &row : m_rows)
        AppendItem({row.strLabel, row.strDate}, 0);
}

void CBusinessMonthList::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    // Rows are neither added, opened, deleted, copied nor pasted: the calendar has 13 fixed rows.
    static const QList<int> unwanted = {ListCmd::New,  ListCmd::Open, ListCmd::Delete,
                                        ListCmd::Copy, ListCmd::Cut,  ListCmd::Paste};
    // actions() returns its list by value, so removing an action from the popup does not disturb
    // the loop.
    for (QAction *action : popup->actions())
        if (unwanted.contains(action->data().toInt()))
            popup->removeAction(action);
}

bool CBusinessMonthList::IsCommandAllowed(int id) {
    if (id == ListCmd::Modify) {
        QList<int> rows;
        GetSelectedIndices(rows);
        return rows.size() == 1;
    }
    return true;
}

// The list itself has no edit field; it reaches the one in the dialog through window(). Under any
// other top-level window the cast gives null and the command does nothing.
void CBusinessMonthList::OnModifyItem() {
    if (auto *dlg = qobject_cast<CBusinessMonthDlg *>(window()))
        dlg->BeginEdit();
}

// The index must be valid for m_rows. The check compares the date with the rows as last loaded,
// then the dialog writes it; false leaves the caller's edit field open, whether the date was
// unchanged, refused by the check or refused at the write.
bool CBusinessMonthList::ApplyMonthDate(int index, const QString &date) {
    QString message;
    const BusinessMonthCheck check = CheckBusinessMonthDate(m_rows, index, date, m_nYear, message);
    if (check == BusinessMonthCheck::Unchanged) {
        // Nothing is written; said, so that an earlier "已存盘" line does not stand for it.
        const CBusinessMonthRow &row = m_rows[index];
        const QString label = BusinessMonthLabel(row.nMonth);
        platform::ReportAction(QStringLiteral("未存盘：业务月 ") + (label.isEmpty() ? row.strLabel : label) +
                               u' ' + date + QStringLiteral("（未修改）"));
        return false;
    }
    if (check == BusinessMonthCheck::Refused) {
        platform::MessageBox(message, QString(), platform::MB_OK, this);
        return false;
    }
    auto *dlg = qobject_cast<CBusinessMonthDlg *>(window());
    CBusinessMonthRow &row = m_rows[index];
    // The old date goes along with the new one, so row.strDate must still hold the date as last
    // loaded when this call is made.
    if (dlg && !dlg->ChangeBusinessMonth(row.nMonth, date, row.strDate)) {
        // Refused, by a module or because another copy changed the calendar meanwhile: the list
        // shows the calendar as stored now, and the next check is made against it.
        // The typed date and the selection stay.
        CBusinessMonthArray stored;
        LoadBusinessMonths(stored, m_pDb);
        // Dates are replaced in place instead of by Refill, whose clear() would drop the selection
        // and let OnSelectRow overwrite what was typed.
        for (int i = 0; i < m_rows.size() && i < stored.size(); ++i) {
            m_rows[i].strDate = stored[i].strDate;
            if (QTreeWidgetItem *item = topLevelItem(i))
                item->setText(1, stored[i].strDate);
        }
        return false;
    }
    row.strDate = date;
    if (QTreeWidgetItem *item = topLevelItem(index))
        item->setText(1, date);
    return true;
}

CBusinessMonthDlg::CBusinessMonthDlg(platform::Database *pDb, int nYear, const QList<CTqDataType *> &modules,
                                     CLogWriter &log, QWidget *parent)
    : CTqDlg(IDD, parent), m_pDb(pDb), m_modules(modules), m_log(log), m_nYear(nYear) {
    auto *grid = new QGridLayout(this);
    m_list = new CBusinessMonthList(this);
    m_labelMonth = new QLabel(this);
    m_editDate = new QLineEdit(this);
    m_btnConfirm = new QPushButton(QStringLiteral("&S.确认"), this);
    grid->addWidget(m_list, 0, 0, 1, 3);
    grid->addWidget(m_labelMonth, 1, 0);
    grid->addWidget(m_editDate, 1, 1);
    grid->addWidget(m_btnConfirm, 1, 2);
    m_editDate->setMaxLength(8);
    // Limits typing to digits but lets a shorter text through, even an empty one; judging the date
    // is left to CheckBusinessMonthDate.
    m_editDate->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), this));
    // Enter in the date edit confirms instead of moving on.
    connect(m_editDate, &QLineEdit::returnPressed, this, [this] {
        if (m_btnConfirm->isEnabled())
            OnConfirm();
    });
    connect(m_btnConfirm, &QPushButton::clicked, this, &CBusinessMonthDlg::OnConfirm);
    // textEdited fires for the user's typing but not for setText, so showing another row's date in
    // OnSelectRow does not enable the button.
    connect(m_editDate, &QLineEdit::textEdited, this, [this] { m_btnConfirm->setEnabled(true); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CBusinessMonthDlg::OnSelectRow);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { BeginEdit(); });
    resize(320, 420);
}

void CBusinessMonthDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    setWindowTitle(QStringLiteral("设置") + m_strTitleWord + QStringLiteral("月"));
    m_nSelected = -1;
    m_editDate->setEnabled(false);
    m_btnConfirm->setEnabled(false);
    // Refill loads through m_pDb, and ApplyMonthDate checks against m_nYear, so both are set
    // before the list is first filled.
    m_list->m_nYear = m_nYear;
    m_list->m_pDb = m_pDb;
    m_list->SetSingleSelection(true);
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_FULLROWSELECT | CTqListCtrl::LVS_EX_GRIDLINES);
    m_list->InsertColumns({150, 100}, {QStringLiteral("业务月"), QStringLiteral(" 年 月日")});
    m_list->InitList();
    try {
        m_list->Refill();
        const int rows = m_list->GetItemCount();
        if (rows != 13) {
            // Refill caps the list at 13, so another count means too few rows. An empty calendar
            // is filled with defaults without asking; with 1 to 12 rows the user decides, and
            // after a no the short list stays as it is.
            bool restore = rows == 0;
            if (rows >= 1 && rows <= 12)
                restore =
                    platform::MessageBox(QStringLiteral("警告：\n\n\t月份参数已被破坏，是否恢复默认值?"),
                                         QString(), platform::MB_YESNO, this) == platform::IDYES;
            if (restore) {
                // m_rows is the calendar as asked about (none, or the rows shown in the question).
                RestoreDefaultBusinessMonths(*m_pDb, m_nYear, m_list->m_rows);
                m_list->Refill();
            }
        }
    } catch (const platform::DbError &e) {
        // The dialog starts while it is being shown: the error is told here and the dialog
        // closes, rather than the exception running through the window system.
        platform::MessageBox(DbErrorText(e), QString(), platform::MB_OK | platform::MB_ICONERROR, this);
        // Queued, so that the dialog closes once control is back in the event loop, after this
        // start-up code has returned.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    if (m_list->GetItemCount() > 0) {
        QTreeWidgetItem *first = m_list->topLevelItem(0);
        m_list->scrollToItem(first);
        // Selecting the first row runs OnSelectRow through the signal, which fills the label and
        // the date field.
        m_list->setCurrentItem(first);
        first->setSelected(true);
        m_list->setFocus();
    }
}

// A change of selection drops a date typed but not confirmed: the field is reloaded from m_rows,
// or emptied without a valid row, and locked until the next BeginEdit.
void CBusinessMonthDlg::OnSelectRow() {
    m_nSelected = m_list->GetFirstSelectedItem();
    if (m_nSelected >= 0 && m_nSelected < m_list->m_rows.size()) {
        m_labelMonth->setText(m_list->m_rows[m_nSelected].strLabel);
        m_editDate->setText(m_list->m_rows[m_nSelected].strDate);
    } else {
        m_labelMonth->clear();
        m_editDate->clear();
    }
    m_editDate->setEnabled(false);
    m_btnConfirm->setEnabled(false);
}

void CBusinessMonthDlg::BeginEdit() {
    if (m_nSelected < 0)
        return;
    m_editDate->setEnabled(true);
    m_editDate->setFocus();
    // In an eight-digit date such as 20240125 this selects "25", so typing replaces the day and
    // keeps year and month. The confirm button stays disabled until something is typed.
    m_editDate->setSelection(6, 2); // the day
}

void CBusinessMonthDlg::OnConfirm() {
    if (m_nSelected < 0)
        return;
    try {
        // After false the field and the button stay enabled, so the date can be corrected and
        // confirmed again.
        if (!m_list->ApplyMonthDate(m_nSelected, m_editDate->text()))
            return;
    } catch (const platform::DbError &e) {
        platform::MessageBox(DbErrorText(e), QString(), platform::MB_OK | platform::MB_ICONERROR, this);
        return;
    }
    m_editDate->setEnabled(false);
    m_btnConfirm->setEnabled(false);
}

bool CBusinessMonthDlg::ChangeBusinessMonth(int csn, const QString &newDate, const QString &oldDate) {
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // global function.
    return ::ChangeBusinessMonth(*m_pDb, csn, BusinessMonthLabel(csn), newDate, oldDate, m_modules, m_log);
}
