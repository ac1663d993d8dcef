// The balance table's query dialog; see the header.
#include "books/widgets/BalanceQueryDlg.h"

#include "books/BalanceQuery.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/FilterEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Asks for the period, the account and the filters of a balance query. The constructor builds the
// controls, OnInitDialog fills them from m_conditions, and CommitData stores the dates and the
// level choice once CheckBalanceQuery accepts the entries. DoDataExchange carries the code and the
// check boxes both ways, but the dates only into the fields. The account picker behind the browse
// button is one static shared by all these dialogs and stays empty until SetAccountPicker installs
// one.
CBalanceQueryDlg::AccountPicker &Picker() {
    static CBalanceQueryDlg::AccountPicker picker;
    return picker;
}

} // namespace

// OnBrowse looks the picker up at each click, so a new one also serves a dialog that is already
// open, and an empty one brings back the message that the function is not provided.
void CBalanceQueryDlg::SetAccountPicker(AccountPicker picker) {
    Picker() = std::move(picker);
}

// Works on its own copy of the conditions, so the caller's object stays as it was and the result
// is read from m_conditions.
CBalanceQueryDlg::CBalanceQueryDlg(const CBalanceConditions &conditions, platform::Database *db,
                                   QWidget *parent)
    : CTqDlg(IDD, parent), m_conditions(conditions), m_pDb(db) {
    setWindowTitle(QStringLiteral("账簿余额发生额查询"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_labelYear = new QLabel(this);
    top->addWidget(new QLabel(QStringLiteral("年度："), this));
    top->addWidget(m_labelYear);
    top->addStretch();
    layout->addLayout(top);

    auto *dates = new QGridLayout;
    const int widths[3] = {4, 2, 2};
    const QString units[3] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    for (int row = 0; row < 2; ++row) {
        auto *label =
            new QLabel(row == 0 ? QStringLiteral("&F.起始时间：") : QStringLiteral("&T.终止时间："), this);
        dates->addWidget(label, row, 0);
        for (int part = 0; part < 3; ++part) {
            auto *edit = new CFilterEdit(this);
            // The six date fields need consecutive ids in the order year, month, day, start before
            // end, because Edit turns an id back into an index. Row 1, part 1 is m_edits[4], the
            // end month.
            edit->setObjectName(QString::number(balancequery::kStartYear + row * 3 + part));
            edit->setMaxLength(widths[part]);
            edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (widths[part] + 2) +
                                8);
            m_edits[row * 3 + part] = edit;
            if (part == 0)
                label->setBuddy(edit);
            // Fields take grid columns 1, 3 and 5 and their units 2, 4 and 6, beside the label in
            // column 0.
            dates->addWidget(edit, row, 1 + part * 2);
            dates->addWidget(new QLabel(units[part], this), row, 2 + part * 2);
        }
    }
    layout->addLayout(dates);

    auto *code = new QHBoxLayout;
    m_editCode = new CFilterEdit(this);
    m_editCode->setObjectName(QString::number(balancequery::kCode));
    m_btnBrowse = new QPushButton(QStringLiteral("浏览..."), this);
    auto *codeLabel = new QLabel(QStringLiteral("&K.科目代码："), this);
    codeLabel->setBuddy(m_editCode);
    code->addWidget(codeLabel);
    code->addWidget(m_editCode);
    code->addWidget(m_btnBrowse);
    layout->addLayout(code);

    auto *groups = new QHBoxLayout;
    auto *level = new QGroupBox(QStringLiteral("账户"), this);
    auto *levelLayout = new QVBoxLayout(level);
    m_radioOneLevel = new QRadioButton(QStringLiteral("下一级"), level);
    m_radioAllLevels = new QRadioButton(QStringLiteral("所有下级"), level);
    levelLayout->addWidget(m_radioOneLevel);
    levelLayout->addWidget(m_radioAllLevels);
    groups->addWidget(level);
    auto *lines = new QGroupBox(QStringLiteral("账簿记录状态"), this);
    auto *linesLayout = new QVBoxLayout(lines);
    m_checkUnposted = new QCheckBox(QStringLiteral("&P.包含未复核凭证"), lines);
    m_checkOwnBook = new QCheckBox(QStringLiteral("本账"), lines);
    m_checkOther = new QCheckBox(QStringLiteral("对方账户"), lines);
    linesLayout->addWidget(m_checkUnposted);
    linesLayout->addWidget(m_checkOwnBook);
    linesLayout->addWidget(m_checkOther);
    groups->addWidget(lines);
    auto *content = new QGroupBox(QStringLiteral("账户经济内容"), this);
    auto *contentLayout = new QVBoxLayout(content);
    m_checkDropZero = new QCheckBox(QStringLiteral("去掉期末余额平的账户"), content);
    m_checkDropNoTurnover = new QCheckBox(QStringLiteral("去掉零发生额的账户"), content);
    contentLayout->addWidget(m_checkDropZero);
    contentLayout->addWidget(m_checkDropNoTurnover);
    groups->addWidget(content);
    layout->addLayout(groups);

    auto *kind = new QHBoxLayout;
    m_radioBalanceOnly = new QRadioButton(QStringLiteral("余额表"), this);
    m_radioWithTurnover = new QRadioButton(QStringLiteral("余额及发生额表"), this);
    kind->addWidget(m_radioBalanceOnly);
    kind->addWidget(m_radioWithTurnover);
    kind->addStretch();
    m_btnOk = new QPushButton(QStringLiteral("&O.打开"), this);
    m_btnCancel = new QPushButton(QStringLiteral("&X.关闭"), this);
    kind->addWidget(m_btnOk);
    kind->addWidget(m_btnCancel);
    layout->addLayout(kind);

    // Each pair is one choice, whatever else the dialog holds.
    for (const auto &[a, b] :
         {std::pair{m_radioOneLevel, m_radioAllLevels}, {m_radioBalanceOnly, m_radioWithTurnover}}) {
        auto *group = new QButtonGroup(this);
        group->addButton(a);
        group->addButton(b);
    }
    SetOkButton(m_btnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CBalanceQueryDlg::reject);
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // The clicked signal comes from the operator and not from setChecked. So when OnInitDialog
    // sets the radio buttons, the rule does not run and cannot overwrite m_conditions with fields
    // that are still unfilled.
    connect(m_radioBalanceOnly, &QRadioButton::clicked, this, [this] { ApplyBalanceOnlyRule(); });
    connect(m_radioWithTurnover, &QRadioButton::clicked, this, [this] { ApplyBalanceOnlyRule(); });
}

// Finds the field for the id that CheckBalanceQuery names in nFocus; any other id gives null, and
// CommitData then leaves the focus alone.
CFilterEdit *CBalanceQueryDlg::Edit(int id) const {
    if (id >= balancequery::kStartYear && id <= balancequery::kEndDay)
        return m_edits[id - balancequery::kStartYear];
    return id == balancequery::kCode ? m_editCode : nullptr;
}

void CBalanceQueryDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_labelYear->setText(QString::number(m_conditions.nYear));
    m_editCode->SetPattern(QStringLiteral("CLASSNOSTRING"));
    m_editCode->setMaxLength(25);
    if (!m_pDb || CountSubjects(*m_pDb, m_conditions.bAccounting) < 1) {
        platform::MessageBox(QStringLiteral("本年度尚未建立会计科目"), QString(),
                             platform::MB_OK | platform::MB_ICONERROR, this);
        // The dialog is still being initialised here, so closing waits for the event loop. The
        // return leaves the remaining controls unfilled.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    const bool accounting = m_conditions.bAccounting;
    m_checkUnposted->setVisible(accounting);
    m_checkUnposted->setEnabled(accounting);
    // The single-entry module offers these two boxes in place of the one for unposted vouchers.
    for (QCheckBox *check : {m_checkOwnBook, m_checkOther}) {
        check->setVisible(!accounting);
        check->setEnabled(!accounting);
    }
    (m_conditions.sLevelMode == QLatin1String("0") ? m_radioAllLevels : m_radioOneLevel)->setChecked(true);
    (m_conditions.bBalanceOnly ? m_radioBalanceOnly : m_radioWithTurnover)->setChecked(true);
    // The controls must be filled before the rule is applied, since ApplyBalanceOnlyRule starts by
    // reading them back into m_conditions.
    DoDataExchange(false);
    ApplyBalanceOnlyRule();
}

// Saving leaves out the dates and the level mode, which CommitData sets itself, so a save in the
// middle of editing never stores an unchecked date.
bool CBalanceQueryDlg::DoDataExchange(bool save) {
    CBalanceConditions &c = m_conditions;
    if (save) {
        c.sSubjectCode = m_editCode->text().trimmed();
        // One flag serves both modules: unposted vouchers included in accounting, the other
        // account's side in single entry. Loading therefore ticks only the box that belongs to the
        // module.
        c.bUnpostedOrOther = c.bAccounting ? m_checkUnposted->isChecked() : m_checkOther->isChecked();
        c.bOwnBook = m_checkOwnBook->isChecked();
        c.bDropZeroBalance = m_checkDropZero->isChecked();
        c.bDropNoTurnover = m_checkDropNoTurnover->isChecked();
        c.bBalanceOnly = m_radioBalanceOnly->isChecked();
        return true;
    }
    const QString dates[2] = {c.sStartDate, c.sEndDate};
    for (int i = 0; i < 2; ++i) {
        // Splits YYYYMMDD by position: "20230405" becomes "2023", "04" and "05". An empty date
        // leaves all three fields empty.
        m_edits[i * 3]->setText(dates[i].left(4));
        m_edits[i * 3 + 1]->setText(dates[i].mid(4, 2));
        m_edits[i * 3 + 2]->setText(dates[i].mid(6));
    }
    m_editCode->setText(c.sSubjectCode);
    m_checkUnposted->setChecked(c.bAccounting && c.bUnpostedOrOther);
    m_checkOther->setChecked(!c.bAccounting && c.bUnpostedOrOther);
    m_checkOwnBook->setChecked(c.bOwnBook);
    m_checkDropZero->setChecked(c.bDropZeroBalance);
    m_checkDropNoTurnover->setChecked(c.bDropNoTurnover);
    return true;
}

// A pure balance table has no use for a start date or the turnover filter, so both are disabled
// for it.
void CBalanceQueryDlg::ApplyBalanceOnlyRule() {
    // Takes over the current ticks first; otherwise the setChecked at the end would put back an
    // older state of the turnover box.
    DoDataExchange(true);
    const bool turnover = m_radioWithTurnover->isChecked();
    for (int i = 0; i < 3; ++i)
        m_edits[i]->setEnabled(turnover);
    m_checkDropNoTurnover->setEnabled(turnover);
    // Cleared as well as disabled, so the filter cannot act unseen. Switching back to the turnover
    // table leaves the box unticked.
    if (!turnover)
        m_conditions.bDropNoTurnover = false;
    m_checkDropNoTurnover->setChecked(m_conditions.bDropNoTurnover);
}

void CBalanceQueryDlg::OnBrowse() {
    QString code = m_editCode->text().trimmed();
    if (!Picker()) {
        platform::MessageBox(QStringLiteral("本版本未提供此功能！"), QString(), platform::MB_OK, this);
    } else if (Picker()(this, m_conditions.bAccounting, m_pDb, code)) {
        m_editCode->setText(code);
    }
    m_editCode->setFocus();
}

// Returns false without a database or when the check fails, and in both cases m_conditions is left
// as it was.
bool CBalanceQueryDlg::CommitData() {
    if (!m_pDb)
        return false;
    CBalanceQueryInput in;
    in.bAccounting = m_conditions.bAccounting;
    in.sStartYear = m_edits[0]->text();
    in.sStartMonth = m_edits[1]->text();
    in.sStartDay = m_edits[2]->text();
    in.sEndYear = m_edits[3]->text();
    in.sEndMonth = m_edits[4]->text();
    in.sEndDay = m_edits[5]->text();
    in.sCode = m_editCode->text();
    in.bBalanceOnly = m_radioBalanceOnly->isChecked();
    const CBalanceQueryResult r = CheckBalanceQuery(*m_pDb, in);
    if (!r.bOk) {
        platform::MessageBox(r.sMessage, QString(), platform::MB_OK | platform::MB_ICONERROR, this);
        // Selecting the whole text lets the operator type straight over the rejected entry.
        if (CFilterEdit *edit = Edit(r.nFocus)) {
            edit->setFocus();
            edit->selectAll();
        }
        return false;
    }
    DoDataExchange(true);
    // The dates come from the check's result and not from the six fields, so what is stored is the
    // form CheckBalanceQuery returned.
    m_conditions.sStartDate = r.sStartDate;
    m_conditions.sEndDate = r.sEndDate;
    // "1" lists one level down and "0" all levels, the same coding OnInitDialog reads, where any
    // text other than "0" selects one level.
    m_conditions.sLevelMode = m_radioOneLevel->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return true;
}
