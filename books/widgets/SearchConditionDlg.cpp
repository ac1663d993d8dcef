// The conditions of the ledger record search; see the header.
#include "books/widgets/SearchConditionDlg.h"

#include "app/ProductInfo.h"
#include "platform/message/MessageService.h"
#include "ui/widgets/FilterEdit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds the search dialog in code and keeps its widgets and m_conditions in step.
// DoDataExchange(true) reads the widgets into m_conditions, DoDataExchange(false) shows
// m_conditions, and both end in UpdateEnabling, so the buttons follow the stored conditions.
// Typing or clicking sets off a read at once. CommitData then checks the stored conditions against
// the database and reports a refusal at its field. The account picker is shared by the dialogs:
// SetSubjectPicker stores it from outside and OnBrowse calls it.
CSearchConditionDlg::SubjectPicker &SearchConditionDlgPicker() {
    static CSearchConditionDlg::SubjectPicker picker;
    return picker;
}

} // namespace

// Replaces the picker for dialogs already open as well as later ones. An empty function is
// allowed: OnBrowse then shows a message instead.
void CSearchConditionDlg::SetSubjectPicker(SubjectPicker picker) {
    SearchConditionDlgPicker() = std::move(picker);
}

// The conditions are copied, so edits reach the caller through m_conditions and not through the
// argument. db is kept as a plain pointer and must stay valid while the dialog is in use.
CSearchConditionDlg::CSearchConditionDlg(const CSearchConditions &conditions, bool accounting,
                                         platform::Database *db, QWidget *parent)
    : CTqDlg(IDD, parent), m_conditions(conditions), m_bAccounting(accounting), m_pDb(db) {
    setWindowTitle(QStringLiteral("模糊账页条件"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_editSummary = new CFilterEdit(this);
    m_editCode = new CFilterEdit(this);
    m_editFrom = new CFilterEdit(this);
    m_editTo = new CFilterEdit(this);
    m_btnBrowse = new QPushButton(QStringLiteral("浏览科目..."), this);
    grid->addWidget(new QLabel(QStringLiteral("摘要："), this), 0, 0);
    grid->addWidget(m_editSummary, 0, 1, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("科目："), this), 1, 0);
    grid->addWidget(m_editCode, 1, 1, 1, 4);
    grid->addWidget(m_btnBrowse, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("金额在"), this), 2, 0);
    grid->addWidget(m_editFrom, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("与"), this), 2, 3);
    grid->addWidget(m_editTo, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("之间"), this), 2, 5);
    layout->addLayout(grid);

    auto *time = new QGroupBox(QStringLiteral("时间范围"), this);
    auto *timeRow = new QHBoxLayout(time);
    m_labelYear = new QLabel(time);
    m_editFirst = new QLineEdit(time);
    m_editLast = new QLineEdit(time);
    for (QLineEdit *e : {m_editFirst, m_editLast}) {
        e->setMaxLength(2);
        // Three digits are measured for a two-character field, which leaves room for the caret and
        // the frame.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    }
    timeRow->addWidget(m_labelYear);
    timeRow->addWidget(new QLabel(QStringLiteral("年"), time));
    timeRow->addWidget(m_editFirst);
    timeRow->addWidget(new QLabel(QStringLiteral("月 至"), time));
    timeRow->addWidget(m_editLast);
    timeRow->addWidget(new QLabel(QStringLiteral("月"), time));
    timeRow->addStretch();
    layout->addWidget(time);

    auto *options = new QHBoxLayout;
    auto *side = new QGroupBox(QStringLiteral("金额方向"), this);
    auto *sideRow = new QHBoxLayout(side);
    m_radioDebit = new QRadioButton(QStringLiteral("借方"), side);
    m_radioCredit = new QRadioButton(QStringLiteral("贷方"), side);
    m_radioEither = new QRadioButton(QStringLiteral("自动"), side);
    for (QRadioButton *r : {m_radioDebit, m_radioCredit, m_radioEither})
        sideRow->addWidget(r);
    auto *order = new QGroupBox(QStringLiteral("排序方式"), this);
    auto *orderRow = new QHBoxLayout(order);
    m_radioByDate = new QRadioButton(QStringLiteral("按日期"), order);
    m_radioByAccount = new QRadioButton(QStringLiteral("按科目"), order);
    orderRow->addWidget(m_radioByDate);
    orderRow->addWidget(m_radioByAccount);
    options->addWidget(side);
    options->addWidget(order);
    layout->addLayout(options);

    auto *buttons = new QHBoxLayout;
    m_btnOpen = new QPushButton(QStringLiteral("打开"), this);
    m_btnClose = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addStretch();
    buttons->addWidget(m_btnOpen);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);
    SetOkButton(m_btnOpen);
    m_btnOpen->setDefault(true);

    // DoDataExchange cuts the stored summary to 40 and the code to 25 characters when it shows
    // them, so these limits must change together with the ones there.
    m_editSummary->SetPattern(QStringLiteral("STRING NOT |[]'\" "), 40);
    m_editCode->SetPattern(QStringLiteral("CLASSNOSTRING"), -1, 25);
    for (CFilterEdit *e : {m_editFrom, m_editTo})
        e->SetPattern(QStringLiteral("STRING 0123456789.-"));

    connect(m_btnClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // The casts give the braced list one element type. The code field is left out because its
    // changes also set the order, through OnCodeChanged.
    for (QLineEdit *e : {static_cast<QLineEdit *>(m_editSummary), static_cast<QLineEdit *>(m_editFrom),
                         static_cast<QLineEdit *>(m_editTo), m_editFirst, m_editLast})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_bShowing)
                DoDataExchange(true);
        });
    connect(m_editCode, &QLineEdit::textChanged, this, [this] {
        if (!m_bShowing)
            OnCodeChanged();
    });
    // Each group's radios exclude one another.
    auto *sides = new QButtonGroup(this);
    for (QRadioButton *r : {m_radioDebit, m_radioCredit, m_radioEither})
        sides->addButton(r);
    auto *orders = new QButtonGroup(this);
    orders->addButton(m_radioByDate);
    orders->addButton(m_radioByAccount);
    // buttonClicked comes from a click and not from setChecked, so showing the conditions does not
    // set off a read here and no m_bShowing test is needed.
    connect(sides, &QButtonGroup::buttonClicked, this, [this] { DoDataExchange(true); });
    connect(orders, &QButtonGroup::buttonClicked, this, [this] { DoDataExchange(true); });
    // Comes last because it writes to the widgets created above.
    DoDataExchange(false);
}

void CSearchConditionDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // Shown a second time because m_conditions is public and can be changed between construction
    // and this call.
    DoDataExchange(false);
    m_editSummary->setFocus();
}

// IDC_YEAR has no case and gives null like an unknown id, so the result must be tested before use.
QWidget *CSearchConditionDlg::Control(int id) const {
    switch (id) {
    case IDC_SUMMARY:
        return m_editSummary;
    case IDC_CODE:
        return m_editCode;
    case IDC_AMOUNT_FROM:
        return m_editFrom;
    case IDC_AMOUNT_TO:
        return m_editTo;
    case IDC_FIRST_MONTH:
        return m_editFirst;
    case IDC_LAST_MONTH:
        return m_editLast;
    case IDC_BROWSE:
        return m_btnBrowse;
    case IDC_OPEN:
        return m_btnOpen;
    case IDC_DEBIT:
        return m_radioDebit;
    case IDC_CREDIT:
        return m_radioCredit;
    case IDC_EITHER:
        return m_radioEither;
    case IDC_BY_DATE:
        return m_radioByDate;
    case IDC_BY_ACCOUNT:
        return m_radioByAccount;
    default:
        return nullptr;
    }
}

// Judges nothing and returns true in both directions; the checks are in CommitData. The year is a
// label, so it is shown but not read back.
bool CSearchConditionDlg::DoDataExchange(bool save) {
    CSearchConditions &c = m_conditions;
    if (save) {
        c.sSummary = m_editSummary->text();
        c.sSubjectCode = m_editCode->text();
        c.sAmountFrom = m_editFrom->text();
        c.sAmountTo = m_editTo->text();
        c.sFirstMonth = m_editFirst->text();
        c.sLastMonth = m_editLast->text();
        c.nSide = m_radioDebit->isChecked()    ? kSearchDebit
                  : m_radioCredit->isChecked() ? kSearchCredit
                                               : kSearchEitherSide;
        c.bByAccount = m_radioByAccount->isChecked();
    } else {
        // Each setText below can emit textChanged. Without this flag, showing a new summary with
        // an amount of 5 would read the still empty amount field back and lose the 5 before its
        // turn came.
        m_bShowing = true;
        // The cut affects the widget first: of a stored summary of 45 characters 40 are shown, and
        // m_conditions keeps the 45 until the next read.
        m_editSummary->setText(c.sSummary.left(40));
        m_editCode->setText(c.sSubjectCode.left(25));
        m_editFrom->setText(c.sAmountFrom);
        m_editTo->setText(c.sAmountTo);
        m_labelYear->setText(c.sYearText);
        m_editFirst->setText(c.sFirstMonth.left(2));
        m_editLast->setText(c.sLastMonth.left(2));
        (c.nSide == kSearchDebit    ? m_radioDebit
         : c.nSide == kSearchCredit ? m_radioCredit
                                    : m_radioEither)
            ->setChecked(true);
        (c.bByAccount ? m_radioByAccount : m_radioByDate)->setChecked(true);
        m_bShowing = false;
    }
    UpdateEnabling();
    return true;
}

// Looks at m_conditions and not at the widgets, so it has to run after an exchange.
void CSearchConditionDlg::UpdateEnabling() {
    const CSearchConditions &c = m_conditions;
    m_btnOpen->setEnabled(c.HasSearchText());
    const bool code = !c.sSubjectCode.isEmpty();
    m_radioByDate->setEnabled(code);
    m_radioByAccount->setEnabled(code);
}

// The read must come first, or the final write would put the old code back over the typed one.
// Typing "1" into an empty field stores "1" and selects the order by account; clearing the field
// goes back to the order by date. A change of the code therefore overrides an order chosen by
// hand.
void CSearchConditionDlg::OnCodeChanged() {
    DoDataExchange(true);
    m_conditions.bByAccount = !m_conditions.sSubjectCode.isEmpty();
    DoDataExchange(false);
}

bool CSearchConditionDlg::CommitData() {
    // These two cases return false without a message.
    if (!m_pDb || !m_conditions.HasSearchText())
        return false;
    const std::optional<CSearchRefusal> refusal =
        recordsearch::CheckConditions(m_conditions, *m_pDb, m_bAccounting);
    // The summary comes back without its blanks, refused or not.
    DoDataExchange(false);
    if (refusal) {
        // The message comes before the focus change, so the caret ends up in the refused field.
        platform::ShowMessage(refusal->text, platform::MB_OK | platform::MB_ICONWARNING, ProductTitle());
        if (QWidget *w = Control(refusal->control))
            w->setFocus();
        return false;
    }
    return true;
}

void CSearchConditionDlg::OnBrowse() {
    QString code = m_editCode->text().trimmed();
    // An empty std::function tests false here; calling it would throw.
    if (!SearchConditionDlgPicker())
        platform::ShowMessage(QStringLiteral("本版本未提供此功能！"));
    else if (SearchConditionDlgPicker()(this, m_pDb, m_bAccounting ? 1 : 0, code)) {
        m_editCode->setText(code);
        // Called directly because setText emits nothing when the picked code equals the text
        // already there, and the order by account must be set in that case too.
        OnCodeChanged();
    }
    m_editCode->setFocus();
}
