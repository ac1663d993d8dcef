// The interest table's conditions dialog; see the header.
#include "books/widgets/InterestConditionDlg.h"

#include "app/ProductInfo.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/ConfirmRow.h"
#include "ui/widgets/FilterEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Collects the conditions of an interest calculation in a dialog built in code and stores them
// only once they pass the check. The constructor creates the widgets, OnInitDialog fills them from
// m_conditions, and CommitData sends the texts through CheckInterestConditions before it writes
// m_conditions back. m_nShownUnit says in which unit the rate text is written; OnInitDialog,
// OnUnitChanged and CommitData all depend on it, so text and unit must change together. The
// account picker is one static function shared by all instances and has to be installed before
// OnBrowse can offer a choice.
CInterestConditionDlg::AccountPicker &InterestConditionDlgPicker() {
    static CInterestConditionDlg::AccountPicker picker;
    return picker;
}

} // namespace

// The picker is shared, so a new one also serves dialogs that are already open: OnBrowse reads it
// at each click. Installing an empty function brings back the message that the feature is not
// provided.
void CInterestConditionDlg::SetAccountPicker(AccountPicker picker) {
    InterestConditionDlgPicker() = std::move(picker);
}

// Only builds and connects the widgets; patterns, lengths and values follow in OnInitDialog. The
// conditions are copied, so the caller sees changes only through Conditions(), while db is kept as
// a plain pointer and must outlive the dialog.
CInterestConditionDlg::CInterestConditionDlg(bool accounting, platform::Database *db,
                                             const CInterestConditions &conditions, QWidget *parent)
    : CTqDlg(IDD, parent), m_bAccounting(accounting), m_pDb(db), m_conditions(conditions) {
    setWindowTitle(ProductTitle() + QStringLiteral("(利息计算)"));
    auto *layout = new QVBoxLayout(this);
    auto *dates = new QGridLayout;
    // This order gives m_edits its meaning: the index is row * 3 + part, so the month of the end
    // date is 1 * 3 + 1 = 4. Control, OnInitDialog and CommitData count on the same order.
    const int ids[6] = {interestdlg::kStartYear, interestdlg::kStartMonth, interestdlg::kStartDay,
                        interestdlg::kEndYear,   interestdlg::kEndMonth,   interestdlg::kEndDay};
    const int widths[3] = {4, 2, 2};
    const QString units[3] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    for (int row = 0; row < 2; ++row) {
        dates->addWidget(
            new QLabel(row == 0 ? QStringLiteral("起息时间：") : QStringLiteral("止息时间："), this), row, 0);
        for (int part = 0; part < 3; ++part) {
            auto *edit = new CFilterEdit(this);
            edit->setObjectName(QString::number(ids[row * 3 + part]));
            // Leaves room for two digits more than the text needs, plus 8 pixels: the year gets
            // six digit widths, month and day four.
            edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (widths[part] + 2) +
                                8);
            m_edits[row * 3 + part] = edit;
            dates->addWidget(edit, row, 1 + part * 2);
            dates->addWidget(new QLabel(units[part], this), row, 2 + part * 2);
        }
    }
    // Columns 0 to 6 hold the label and three pairs of edit and unit. The empty column 7 takes the
    // spare width, which keeps the edits together on the left.
    dates->setColumnStretch(7, 1);
    layout->addLayout(dates);

    auto *code = new QHBoxLayout;
    m_editCode = new CFilterEdit(this);
    m_editCode->setObjectName(QString::number(interestdlg::kCode));
    m_btnBrowse = new QPushButton(QStringLiteral("浏览..."), this);
    code->addWidget(new QLabel(QStringLiteral("账户代码："), this));
    code->addWidget(m_editCode);
    code->addWidget(m_btnBrowse);
    layout->addLayout(code);

    auto *rate = new QHBoxLayout;
    m_editRate = new CFilterEdit(this);
    m_editRate->setObjectName(QString::number(interestdlg::kRate));
    m_comboUnit = new QComboBox(this);
    m_comboUnit->setObjectName(QString::number(interestdlg::kUnit));
    // The index of an item is used directly as the unit number by RateText and DailyRateFromUnit,
    // so the items cannot be reordered on their own.
    m_comboUnit->addItems(
        {QStringLiteral("0 日利率"), QStringLiteral("1 月利率"), QStringLiteral("2 年利率")});
    rate->addWidget(new QLabel(QStringLiteral("利    率："), this));
    rate->addWidget(m_editRate);
    rate->addWidget(new QLabel(QStringLiteral("‰"), this));
    rate->addWidget(m_comboUnit);
    layout->addLayout(rate);

    auto *groups = new QHBoxLayout;
    // a and b are references to the member pointers, so each call creates the two buttons and also
    // sets the members.
    const auto pair = [&](const QString &title, QRadioButton *&a, const QString &aText, QRadioButton *&b,
                          const QString &bText) {
        auto *box = new QGroupBox(title, this);
        auto *boxLayout = new QVBoxLayout(box);
        a = new QRadioButton(aText, box);
        b = new QRadioButton(bText, box);
        boxLayout->addWidget(a);
        boxLayout->addWidget(b);
        // A button group is exclusive by default: checking one button clears the other, which is
        // why OnInitDialog checks just one of each pair.
        auto *group = new QButtonGroup(this);
        group->addButton(a);
        group->addButton(b);
        groups->addWidget(box);
    };
    pair(QStringLiteral("计息方法"), m_radioEqual, QStringLiteral("等月法"), m_radioCalendar,
         QStringLiteral("实月法"));
    pair(QStringLiteral("余额方向"), m_radioDebit, QStringLiteral("借"), m_radioCredit, QStringLiteral("贷"));
    pair(QStringLiteral("账户"), m_radioNextLevel, QStringLiteral("下一级"), m_radioAllLevels,
         QStringLiteral("所有下级"));
    layout->addLayout(groups);

    auto *lines = new QHBoxLayout;
    m_checkUnposted = new QCheckBox(QStringLiteral("&P.包含未复核凭证"), this);
    m_checkOwnBook = new QCheckBox(QStringLiteral("本账"), this);
    m_checkOther = new QCheckBox(QStringLiteral("对方账户"), this);
    m_checkDropZero = new QCheckBox(QStringLiteral("去掉利息为零的账户"), this);
    for (QCheckBox *check : {m_checkUnposted, m_checkOwnBook, m_checkOther, m_checkDropZero})
        lines->addWidget(check);
    layout->addLayout(lines);

    AddConfirmCancelRow(*this, layout, m_btnOk, m_btnCancel);
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // activated comes only from the user's choice, not from setCurrentIndex, so filling the dialog
    // in OnInitDialog does not start a conversion.
    connect(m_comboUnit, &QComboBox::activated, this, [this] { OnUnitChanged(); });
}

// Turns the focus id of a failed check into its widget. Ids other than the six date parts, the
// code and the rate give null, which CommitData tests for.
QWidget *CInterestConditionDlg::Control(int id) const {
    const int ids[6] = {interestdlg::kStartYear, interestdlg::kStartMonth, interestdlg::kStartDay,
                        interestdlg::kEndYear,   interestdlg::kEndMonth,   interestdlg::kEndDay};
    for (int i = 0; i < 6; ++i)
        if (ids[i] == id)
            return m_edits[i];
    if (id == interestdlg::kCode)
        return m_editCode;
    if (id == interestdlg::kRate)
        return m_editRate;
    return nullptr;
}

void CInterestConditionDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    const int widths[3] = {4, 2, 2};
    for (int i = 0; i < 6; ++i) {
        m_edits[i]->SetPattern(QStringLiteral("STRING DIGIT"));
        m_edits[i]->setMaxLength(widths[i % 3]);
    }
    m_editCode->SetPattern(QStringLiteral("CLASSNOSTRING"));
    m_editCode->setMaxLength(25);
    m_editRate->SetPattern(QStringLiteral("NUMBER 0123456789."));
    const CInterestConditions &c = m_conditions;
    const QString dates[2] = {c.sStartDate, c.sEndDate};
    for (int i = 0; i < 2; ++i) {
        // Cuts a YYYYMMDD text: "20240315" becomes "2024", "03" and "15". An empty date leaves its
        // three edits empty.
        m_edits[i * 3]->setText(dates[i].left(4));
        m_edits[i * 3 + 1]->setText(dates[i].mid(4, 2));
        m_edits[i * 3 + 2]->setText(dates[i].right(2));
    }
    m_editCode->setText(c.sCode);
    // Keeps the unit within the combo's three items, so a stored 5 is shown as 2. It must be set
    // before the rate text is made from it.
    m_nShownUnit = std::clamp(c.nRateUnit, 0, 2);
    m_comboUnit->setCurrentIndex(m_nShownUnit);
    m_editRate->setText(RateText(c.dDailyRate, m_nShownUnit));
    (c.bEqualMonths ? m_radioEqual : m_radioCalendar)->setChecked(true);
    (c.bDebitDirection ? m_radioDebit : m_radioCredit)->setChecked(true);
    (c.bAllLevels ? m_radioAllLevels : m_radioNextLevel)->setChecked(true);
    // One flag fills both boxes because only one of them is visible: the first in accounting mode,
    // the other in single-entry mode. CommitData reads the flag back from the visible one.
    m_checkUnposted->setChecked(c.bIncludeFlag);
    m_checkOther->setChecked(c.bIncludeFlag);
    m_checkOwnBook->setChecked(c.bThisAccountFlag);
    m_checkDropZero->setChecked(c.bDropZero);
    m_checkUnposted->setVisible(m_bAccounting);
    m_checkUnposted->setEnabled(m_bAccounting);
    for (QCheckBox *check : {m_checkOwnBook, m_checkOther}) {
        check->setVisible(!m_bAccounting);
        check->setEnabled(!m_bAccounting);
    }
}

// Converts by way of the daily rate: the text is read in the old unit and then written in the new
// one. m_nShownUnit may therefore change only after the reading. A text that is not a number
// counts as 0.
void CInterestConditionDlg::OnUnitChanged() {
    const int unit = m_comboUnit->currentIndex();
    // activated also fires when the same unit is picked again; returning here leaves the typed
    // text untouched.
    if (unit < 0 || unit == m_nShownUnit)
        return;
    const double daily = DailyRateFromUnit(m_editRate->text().trimmed().toDouble(), m_nShownUnit);
    m_nShownUnit = unit;
    m_editRate->setText(RateText(daily, unit));
}

// The picker gets the trimmed code by reference and the edit takes it over only on true. The focus
// returns to the edit in each case, also after the message.
void CInterestConditionDlg::OnBrowse() {
    QString code = m_editCode->text().trimmed();
    if (!InterestConditionDlgPicker()) {
        platform::MessageBox(QStringLiteral("本版本未提供此功能！"), QString(), platform::MB_OK, this);
    } else if (InterestConditionDlgPicker()(this, m_bAccounting, m_pDb, code)) {
        m_editCode->setText(code);
    }
    m_editCode->setFocus();
}

// m_conditions is written only after the check has passed, so a refused OK leaves the earlier
// conditions complete. Without a database nothing can be checked and the commit is refused.
bool CInterestConditionDlg::CommitData() {
    if (!m_pDb)
        return false;
    CInterestConditionInput in;
    in.bAccounting = m_bAccounting;
    in.sStartYear = m_edits[0]->text();
    in.sStartMonth = m_edits[1]->text();
    in.sStartDay = m_edits[2]->text();
    in.sEndYear = m_edits[3]->text();
    in.sEndMonth = m_edits[4]->text();
    in.sEndDay = m_edits[5]->text();
    in.sCode = m_editCode->text();
    in.sRate = m_editRate->text();
    const CInterestCheck r = CheckInterestConditions(*m_pDb, in);
    if (!r.bOk) {
        platform::MessageBox(r.sMessage, QString(), platform::MB_OK | platform::MB_ICONERROR, this);
        if (QWidget *control = Control(r.nFocus))
            control->setFocus();
        return false;
    }
    CInterestConditions &c = m_conditions;
    c.sStartDate = r.sStartDate;
    c.sEndDate = r.sEndDate;
    c.sCode = m_editCode->text().trimmed();
    c.nRateUnit = m_nShownUnit;
    // The checked rate is still in the shown unit, while m_conditions holds it per day. The unit
    // is stored beside it so that the next opening can show the rate in the same unit.
    c.dDailyRate = DailyRateFromUnit(r.dRate, m_nShownUnit);
    c.bEqualMonths = m_radioEqual->isChecked();
    c.bDebitDirection = m_radioDebit->isChecked();
    c.bAllLevels = m_radioAllLevels->isChecked();
    c.bIncludeFlag = m_bAccounting ? m_checkUnposted->isChecked() : m_checkOther->isChecked();
    // In accounting mode this box is hidden, so the flag keeps the value it came in with.
    if (!m_bAccounting)
        c.bThisAccountFlag = m_checkOwnBook->isChecked();
    c.bDropZero = m_checkDropZero->isChecked();
    return true;
}
