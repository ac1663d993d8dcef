// The reconciliation sheet's conditions dialog; see the header.
#include "books/widgets/ReconcileQueryDlg.h"

#include "app/ProductInfo.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/ConfirmRow.h"
#include "ui/widgets/FilterEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Collects period, account and the other party's balance for a reconciliation and stores them only
// after they pass the check. The constructor builds the widgets, OnInitDialog fills them from
// m_conditions and may lock the years, and CommitData passes the texts to CheckReconcileConditions
// and copies its results back. On a refusal, Edit turns the reported id into the edit that gets
// the focus. The account picker is a static function shared by all instances, so it has to be
// installed before OnBrowse is of use.
CReconcileQueryDlg::AccountPicker &ReconcileQueryDlgPicker() {
    static CReconcileQueryDlg::AccountPicker picker;
    return picker;
}

// The position in this table is also the index into m_edits: start year, month, day, then the same
// for the end, so index 5 is the end day. The constructor names the edits from it and Edit
// searches it.
const int kDateIds[6] = {reconciledlg::kStartYear, reconciledlg::kStartMonth, reconciledlg::kStartDay,
                         reconciledlg::kEndYear,   reconciledlg::kEndMonth,   reconciledlg::kEndDay};

} // namespace

// Replaces the picker for all instances at once, open ones included, because OnBrowse reads it at
// each click.
void CReconcileQueryDlg::SetAccountPicker(AccountPicker picker) {
    ReconcileQueryDlgPicker() = std::move(picker);
}

// Copies the conditions but keeps db only as a pointer, which must stay valid as long as the
// dialog. No values are shown until OnInitDialog.
CReconcileQueryDlg::CReconcileQueryDlg(platform::Database *db, const CReconcileConditions &conditions,
                                       QWidget *parent)
    : CTqDlg(IDD, parent), m_pDb(db), m_conditions(conditions) {
    setWindowTitle(ProductTitle() + QStringLiteral("(余额调节)"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("输入下列条件"), this));
    auto *grid = new QGridLayout;
    const QString units[3] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    for (int row = 0; row < 2; ++row) {
        grid->addWidget(
            new QLabel(row == 0 ? QStringLiteral("起始时间:") : QStringLiteral("终止时间:"), this), row, 0);
        for (int part = 0; part < 3; ++part) {
            auto *edit = new CFilterEdit(this);
            edit->setObjectName(QString::number(kDateIds[row * 3 + part]));
            m_edits[row * 3 + part] = edit;
            grid->addWidget(edit, row, 1 + part * 2);
            grid->addWidget(new QLabel(units[part], this), row, 2 + part * 2);
        }
    }
    m_editCode = new CFilterEdit(this);
    m_editCode->setObjectName(QString::number(reconciledlg::kCode));
    m_btnBrowse = new QPushButton(QStringLiteral("浏览..."), this);
    grid->addWidget(new QLabel(QStringLiteral("账 户 代 码:"), this), 2, 0);
    grid->addWidget(m_editCode, 2, 1, 1, 5);
    grid->addWidget(m_btnBrowse, 2, 6);
    m_editBalance = new CFilterEdit(this);
    m_editBalance->setObjectName(QString::number(reconciledlg::kBalance));
    grid->addWidget(new QLabel(QStringLiteral("对方账户余额:"), this), 3, 0);
    grid->addWidget(m_editBalance, 3, 1, 1, 5);
    layout->addLayout(grid);
    AddConfirmCancelRow(*this, layout, m_btnOk, m_btnCancel);
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

// Gives null for an id that is not one of the eight edits; CommitData then leaves the focus where
// it is.
CFilterEdit *CReconcileQueryDlg::Edit(int id) const {
    for (int i = 0; i < 6; ++i)
        if (kDateIds[i] == id)
            return m_edits[i];
    if (id == reconciledlg::kCode)
        return m_editCode;
    return id == reconciledlg::kBalance ? m_editBalance : nullptr;
}

void CReconcileQueryDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    const int widths[3] = {4, 2, 2};
    for (int i = 0; i < 6; ++i) {
        m_edits[i]->SetPattern(QStringLiteral("STRING DIGIT"));
        m_edits[i]->setMaxLength(widths[i % 3]);
    }
    m_editCode->SetPattern(QStringLiteral("CLASSNOSTRING"));
    m_editCode->setMaxLength(20);
    // The other party's balance is signed like the book's it is compared with: an overdrawn
    // account is negative.
    m_editBalance->SetPattern(QStringLiteral("NUMBER - +"));
    m_editBalance->SaySignRefusals();
    // The limit counts sign and decimal point too: with a sign and two decimals, ten digits remain
    // before the point.
    m_editBalance->setMaxLength(14);
    const CReconcileConditions &c = m_conditions;
    const QString dates[2] = {c.sStartDate, c.sEndDate};
    for (int i = 0; i < 2; ++i) {
        // Takes the YYYYMMDD text apart by position: "20240105" gives "2024", "01" and "05".
        m_edits[i * 3]->setText(dates[i].left(4));
        m_edits[i * 3 + 1]->setText(dates[i].mid(4, 2));
        m_edits[i * 3 + 2]->setText(dates[i].mid(6, 2));
    }
    m_editCode->setText(c.sCode);
    // Removes the grouping commas and outer blanks, so that "1,234.50" stands in the edit as
    // "1234.50", the way it would be typed.
    m_editBalance->setText(c.otherBalance.Format(0, 0, 2).remove(QLatin1Char(',')).trimmed());
    // Both conditions must hold: with nYear 2024, a start date of "20240101" locks the years,
    // while "20230101" leaves them open. The disabled edits keep their text, so CommitData reads
    // the years from them as usual.
    if (m_pDb && BusinessYearIsOneCalendarYear(*m_pDb) && c.sStartDate.left(4).toInt() == c.nYear) {
        m_edits[0]->setEnabled(false);
        m_edits[3]->setEnabled(false);
    }
}

// The picker starts from the trimmed code and changes the edit only when it returns true.
// Afterwards the focus is back in the edit, whether a code was picked or not.
void CReconcileQueryDlg::OnBrowse() {
    QString code = m_editCode->text().trimmed();
    if (!ReconcileQueryDlgPicker()) {
        platform::MessageBox(QStringLiteral("本版本未提供此功能！"), QString(), platform::MB_OK, this);
    } else if (ReconcileQueryDlgPicker()(this, m_pDb, code)) {
        m_editCode->setText(code);
    }
    m_editCode->setFocus();
}

// Either all four conditions are replaced or none: each refusal returns before the first
// assignment, so Conditions() never mixes old and new values.
bool CReconcileQueryDlg::CommitData() {
    if (!m_pDb)
        return false;
    // The values are matched to the members by position, so this order must follow the declaration
    // of CReconcileInput. As all eight are texts, the compiler would not notice two of them
    // swapped.
    const CReconcileInput in{m_edits[0]->text(), m_edits[1]->text(),   m_edits[2]->text(),
                             m_edits[3]->text(), m_edits[4]->text(),   m_edits[5]->text(),
                             m_editCode->text(), m_editBalance->text()};
    const CReconcileCheck r = CheckReconcileConditions(*m_pDb, in);
    if (!r.bOk) {
        platform::MessageBox(r.sMessage, QString(), platform::MB_OK | platform::MB_ICONERROR, this);
        if (CFilterEdit *edit = Edit(r.nFocus))
            edit->setFocus();
        return false;
    }
    // All four values come from the check's result instead of the edits, so what is stored is
    // exactly what was accepted. The other members, such as nYear, stay as they came in.
    m_conditions.sStartDate = r.sStartDate;
    m_conditions.sEndDate = r.sEndDate;
    m_conditions.sCode = r.sCode;
    m_conditions.otherBalance = r.balance;
    return true;
}
