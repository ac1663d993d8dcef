// The open dialogs of the single-entry entry windows; see the header.
#include "books/widgets/XmEntryDialogs.h"

#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/ProductInfo.h"
#include "books/TqxmDoc1.h"
#include "books/TqxmDoc2.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ConfirmRow.h"
#include "ui/widgets/FilterEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Asks the operator what to open for entry, either a day or an account with a month, and hands the
// answer back as a parameter list. Each dialog fills its fields from such a list in OnInitDialog,
// checks them in CommitData against the business year read from the database, and uses Refuse to
// point at the faulty field. The hooks installed at the end run the dialogs and rebuild the list
// after OK. The account picker is a replaceable function shared by the whole program.
const QString kCaption = ProductTitle();

XmAccountPicker &XmEntryDialogsPicker() {
    // A local static is built at first use, so the picker can be set at any moment of the
    // start-up. It begins empty, which RunXmAccountPicker tests.
    static XmAccountPicker picker;
    return picker;
}

CFilterEdit *NumberEdit(QWidget *parent, int id, int length) {
    auto *edit = new CFilterEdit(parent);
    // The control number becomes the object name, by which Refuse finds the edit again.
    edit->setObjectName(QString::number(id));
    edit->SetPattern(QStringLiteral("STRING 0123456789"));
    edit->setMaxLength(length);
    // Room for two digits more than allowed, plus 8 pixels: a year of length 4 gets the width of
    // six zeros and 8.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (length + 2) + 8);
    return edit;
}

void Refuse(QWidget *dialog, const CXmDialogProblem &problem, const QList<CFilterEdit *> &edits) {
    // The message comes first because the box takes the focus; the faulty edit gets it once the
    // box is closed.
    platform::MessageBox(problem.message, kCaption, platform::MB_OK | platform::MB_ICONWARNING, dialog);
    // Only the edits passed in are searched. Number 1105 is the year in one dialog and the account
    // code in the other, so each dialog must pass its own edits.
    for (CFilterEdit *edit : edits)
        if (edit && edit->objectName() == QString::number(problem.focusId)) {
            edit->setFocus();
            edit->selectAll();
        }
}

} // namespace

void SetXmAccountPicker(XmAccountPicker picker) {
    XmEntryDialogsPicker() = std::move(picker);
}

bool RunXmAccountPicker(QWidget *parent, platform::Database *db, int mode, QString &code) {
    // Calling an empty std::function would throw, so a picker that was never set is answered with
    // a message and false.
    if (!XmEntryDialogsPicker()) {
        platform::MessageBox(QStringLiteral("本版本未提供此功能！"), QString(), platform::MB_OK, parent);
        return false;
    }
    return XmEntryDialogsPicker()(parent, db, mode, code);
}

// ---- 881 ---------------------------------------------------------------------------------------

CEntryByDateDlg::CEntryByDateDlg(platform::Database *db, const QStringList &parameters, QWidget *parent)
    : CTqDlg(IDD, parent), m_pDb(db), m_parameters(parameters) {
    setWindowTitle(QStringLiteral("按日期录入数据"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("输入下列内容"), this));
    auto *date = new QHBoxLayout;
    date->addWidget(new QLabel(QStringLiteral("日期: "), this));
    m_editYear = NumberEdit(this, 1105, 4);
    m_editMonth = NumberEdit(this, 1197, 2);
    m_editDay = NumberEdit(this, 1198, 2);
    date->addWidget(m_editYear);
    date->addWidget(new QLabel(QStringLiteral("年"), this));
    date->addWidget(m_editMonth);
    date->addWidget(new QLabel(QStringLiteral("月"), this));
    date->addWidget(m_editDay);
    date->addWidget(new QLabel(QStringLiteral("日"), this));
    date->addStretch();
    layout->addLayout(date);
    m_checkReadOnly = new QCheckBox(QStringLiteral("只读打开"), this);
    layout->addWidget(m_checkReadOnly);
    AddConfirmCancelRow(*this, layout, m_btnOk, m_btnCancel, QStringLiteral("&O.打开"));
}

void CEntryByDateDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    if (!m_pDb || QueryIntValue(*m_pDb, QStringLiteral("Select Count(*) From XM")) == 0) {
        platform::MessageBox(QStringLiteral("本年度尚未设置任何账户"), kCaption,
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        // The dialog is still being opened here, so the rejection is queued and runs when the
        // event loop gets its turn.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    // value() gives an empty string beyond the end of the list, so a short or empty list leaves
    // fields blank and the box unticked.
    m_editYear->setText(m_parameters.value(0));
    m_editMonth->setText(m_parameters.value(1));
    m_editDay->setText(m_parameters.value(2));
    m_checkReadOnly->setChecked(m_parameters.value(3) == QLatin1String("1"));
    const CXmYear year = LoadXmYear(*m_pDb);
    // A business year inside one calendar year leaves nothing to choose.
    m_editYear->setEnabled(year.first.left(4) != year.last.left(4));
    m_editMonth->setFocus();
}

bool CEntryByDateDlg::CommitData() {
    if (!m_pDb)
        return false;
    // The year's bounds are read afresh at each OK. The check also writes the finished date to
    // m_strDate.
    const CXmDialogProblem problem =
        CheckEntryDate(m_editYear->text().trimmed(), m_editMonth->text().trimmed(),
                       m_editDay->text().trimmed(), LoadXmYear(*m_pDb), m_strDate);
    if (!problem.IsOk()) {
        Refuse(this, problem, {m_editYear, m_editMonth, m_editDay});
        // False keeps the dialog open for a correction; m_bReadOnly is taken over only once the
        // date has passed.
        return false;
    }
    m_bReadOnly = m_checkReadOnly->isChecked();
    return true;
}

// ---- 880 ---------------------------------------------------------------------------------------

CEntryByAccountDlg::CEntryByAccountDlg(platform::Database *db, const QStringList &parameters,
                                       bool forceReadOnly, QWidget *parent)
    : CTqDlg(IDD, parent), m_pDb(db), m_parameters(parameters), m_bForceReadOnly(forceReadOnly) {
    setWindowTitle(QStringLiteral("按账户录入数据"));
    auto *layout = new QVBoxLayout(this);
    auto *month = new QHBoxLayout;
    month->addWidget(new QLabel(QStringLiteral("指定月份："), this));
    m_editYear = NumberEdit(this, 1194, 4);
    m_editMonth = NumberEdit(this, 1195, 2);
    month->addWidget(m_editYear);
    month->addWidget(new QLabel(QStringLiteral("年"), this));
    month->addWidget(m_editMonth);
    month->addWidget(new QLabel(QStringLiteral("月"), this));
    month->addStretch();
    layout->addLayout(month);
    auto *code = new QHBoxLayout;
    code->addWidget(new QLabel(QStringLiteral("账户代码："), this));
    m_editCode = new CFilterEdit(this);
    m_editCode->setObjectName(QStringLiteral("1105"));
    m_btnBrowse = new QPushButton(QStringLiteral("浏览..."), this);
    code->addWidget(m_editCode);
    code->addWidget(m_btnBrowse);
    layout->addLayout(code);
    m_checkReadOnly = new QCheckBox(QStringLiteral("只读打开"), this);
    layout->addWidget(m_checkReadOnly);
    AddConfirmCancelRow(*this, layout, m_btnOk, m_btnCancel, QStringLiteral("&O.打开"));
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // textChanged also fires when the program sets a text, so a code brought by the picker updates
    // the OK button just as typing does.
    for (CFilterEdit *edit : {m_editYear, m_editMonth, m_editCode})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
}

void CEntryByAccountDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // A code field: digits and the level separator, as every code field takes them.
    m_editCode->SetPattern(QStringLiteral("CLASSNOSTRING"));
    m_editCode->setMaxLength(20);
    m_editYear->setText(m_parameters.value(0));
    m_editMonth->setText(m_parameters.value(1));
    m_editCode->setText(m_parameters.value(2));
    // A forced read-only wins over the parameter. The box is then ticked and locked, and
    // CommitData, which reads the box, returns read-only.
    m_checkReadOnly->setChecked(m_bForceReadOnly || m_parameters.value(3) == QLatin1String("1"));
    m_checkReadOnly->setEnabled(!m_bForceReadOnly);
    // Needed besides the signals: setting an empty text in an empty edit changes nothing and fires
    // no signal, which would leave the button's first state unset.
    UpdateOkButton();
    m_editCode->setFocus();
}

void CEntryByAccountDlg::UpdateOkButton() {
    // Trimmed as in CommitData, so a field holding only blanks counts as empty.
    m_btnOk->setEnabled(!m_editYear->text().trimmed().isEmpty() && !m_editMonth->text().trimmed().isEmpty() &&
                        !m_editCode->text().trimmed().isEmpty());
}

void CEntryByAccountDlg::OnBrowse() {
    QString code = m_editCode->text().trimmed();
    // The code goes in as the starting point and comes back as the choice; mode 1 asks for a
    // lowest-level account. When nothing is picked the field keeps its text.
    if (RunXmAccountPicker(this, m_pDb, 1, code))
        m_editCode->setText(code);
    m_editCode->setFocus();
}

bool CEntryByAccountDlg::CommitData() {
    // The button's state stands for the three filled fields, so a commit that did not come from a
    // click on it stops here as well.
    if (!m_pDb || !m_btnOk->isEnabled())
        return false;
    // The members are filled before the check and may hold refused values for a while; the asker
    // below reads them only after OK.
    m_strYear = m_editYear->text().trimmed();
    m_strMonth = m_editMonth->text().trimmed();
    m_strCode = m_editCode->text().trimmed();
    const CXmDialogProblem problem =
        CheckEntryAccountMonth(m_strYear, m_strMonth, m_strCode, LoadXmYear(*m_pDb), *m_pDb, m_strYearMonth);
    if (!problem.IsOk()) {
        Refuse(this, problem, {m_editYear, m_editMonth, m_editCode});
        return false;
    }
    m_bReadOnly = m_checkReadOnly->isChecked();
    return true;
}

void InstallXmEntryDialogs(CFrameworkApp &app) {
    app.GetWindowServices().SetHook<CTqxmDoc2::DateAsker>([](platform::Database *db,
                                                             QStringList &parameters) {
        CEntryByDateDlg dlg(db, parameters);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return false;
        // A date of 20240315 is cut into 2024, 03 and 15. The order is the one OnInitDialog reads,
        // so the list can serve as the defaults of the next dialog.
        parameters = QStringList{dlg.m_strDate.left(4), dlg.m_strDate.mid(4, 2), dlg.m_strDate.mid(6, 2),
                                 dlg.m_bReadOnly ? QStringLiteral("1") : QStringLiteral("0")};
        return true;
    });
    app.GetWindowServices().SetHook<CTqxmDoc1::AccountAsker>([](platform::Database *db,
                                                                QStringList &parameters, bool forceReadOnly) {
        CEntryByAccountDlg dlg(db, parameters, forceReadOnly);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return false;
        // Year and month go back separately, as the dialog takes them; m_strYearMonth is not
        // passed on. After a cancel the caller's list is unchanged.
        parameters = QStringList{dlg.m_strYear, dlg.m_strMonth, dlg.m_strCode,
                                 dlg.m_bReadOnly ? QStringLiteral("1") : QStringLiteral("0")};
        return true;
    });
}
