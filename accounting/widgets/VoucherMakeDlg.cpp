/*
 * Asks for the date, number and attachment count of an accounting voucher, then builds its lines
 * and saves it. Typed text moves between the edits and the members through DoDataExchange, while
 * m_voucher and m_lines gather what is to be stored. Opening the dialog proposes a number for the
 * given month, and date edits renew that proposal until the operator chooses a number. CommitData
 * then checks the input, fills the voucher head, has BuildLines supply the lines, merges and
 * checks them, and saves. Refusals met on the way go through Refuse, which also takes down the
 * wait box.
 */
#include "accounting/widgets/VoucherMakeDlg.h"

#include "accounting/VoucherClasses.h"
#include "accounting/VoucherMake.h"
#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/WaitBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Empty when no application object is found for the window.
QString VoucherMakeDlgOperatorNo(const QObject *window) {
    CFrameworkApp *app = AppOf(window);
    return app ? app->GetLoginSession().GetOperatorNo() : QString();
}

// The year of the open login session; without one, the greatest PY in SysTab.
int AccountingYear(platform::Database &db, const QObject *window) {
    CFrameworkApp *app = AppOf(window);
    if (app && app->GetLoginSession().IsOpen())
        return app->GetLoginSession().GetYear();
    return QueryIntValue(db, QStringLiteral("Select Max(PY) From SysTab"));
}

} // namespace

CVoucherMakeDlg::CVoucherMakeDlg(platform::Database *db, const QString &month, const QString &caption,
                                 QWidget *parent)
    : CPlacementDlg(IDD, parent), m_strMonthGiven(month), m_strCaption(caption), m_pDb(db) {
    m_voucher.Clear();
    // Set after Clear, so that the month stands whatever Clear resets; OnInitDialog takes both the
    // first number and the month field from it.
    m_voucher.TT = month;
    setWindowTitle(QStringLiteral("生成会计记账凭证"));
    auto *layout = new QVBoxLayout(this);
    m_editExplain = new QPlainTextEdit(this);
    m_editExplain->setReadOnly(true);
    layout->addWidget(m_editExplain);
    auto *grid = new QGridLayout;
    m_editYear = new CFilterEdit(this);
    m_editMonth = new CFilterEdit(this);
    m_editDay = new CFilterEdit(this);
    m_editNumber = new CFilterEdit(this);
    m_editAttachments = new CFilterEdit(this);
    auto *date = new QHBoxLayout;
    date->addWidget(m_editYear);
    date->addWidget(new QLabel(QStringLiteral("年"), this));
    date->addWidget(m_editMonth);
    date->addWidget(new QLabel(QStringLiteral("月"), this));
    date->addWidget(m_editDay);
    date->addWidget(new QLabel(QStringLiteral("日"), this));
    auto *label = new QLabel(QStringLiteral("&1.制作时间："), this);
    label->setBuddy(m_editYear);
    grid->addWidget(label, 0, 0);
    grid->addLayout(date, 0, 1, 1, 2);
    label = new QLabel(QStringLiteral("&2.凭 证 号："), this);
    label->setBuddy(m_editNumber);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_editNumber, 1, 1);
    m_btnMaxNumber = new QPushButton(QStringLiteral("&B.最大号"), this);
    grid->addWidget(m_btnMaxNumber, 1, 2);
    label = new QLabel(QStringLiteral("&3.附 件 数："), this);
    label->setBuddy(m_editAttachments);
    grid->addWidget(label, 2, 0);
    grid->addWidget(m_editAttachments, 2, 1);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    m_btnOk = new QPushButton(QStringLiteral("确认(&S)"), this);
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
    SetOkButton(m_btnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_btnMaxNumber, &QPushButton::clicked, this, [this] { OnMaxNumber(); });
    // The proposed number belongs to the voucher's month: it follows the date until the operator
    // chooses a number, by typing one or with 最大号; from then on the number is his.
    for (CFilterEdit *e : {m_editYear, m_editMonth, m_editDay})
        connect(e, &QLineEdit::textEdited, this, [this] { OnDateEdited(); });
    // textEdited fires on the operator's typing only, not on setText, so a number proposed by the
    // program leaves the flag clear and keeps following the date.
    connect(m_editNumber, &QLineEdit::textEdited, this, [this] { m_bNumberChosen = true; });
}

// The members are filled first and the closing DoDataExchange(false) shows them all at once; a
// value set after it would not appear in the edits.
void CVoucherMakeDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    if (!m_strCaption.isEmpty())
        setWindowTitle(m_strCaption);
    m_editYear->SetPattern(QStringLiteral("STRING DIGIT"));
    m_editYear->setMaxLength(4);
    for (CFilterEdit *e : {m_editMonth, m_editDay}) {
        e->SetPattern(QStringLiteral("STRING DIGIT"));
        e->setMaxLength(2);
    }
    // Letters are let in besides digits because a number can carry the letters of its voucher
    // class, which OnMaxNumber and OnDateEdited look up from it.
    m_editNumber->SetPattern(QStringLiteral("STRING 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    m_editNumber->setMaxLength(4);
    m_editAttachments->SetPattern(QStringLiteral("STRING DIGIT"));
    m_editAttachments->setMaxLength(4);
    m_voucher.CER = CVoucherRecord::NextNumber(QString(), m_voucher.TT, *m_pDb);
    m_strYear = QString::number(AccountingYear(*m_pDb, this));
    m_strMonth = m_voucher.TT;
    DoDataExchange(false);
}

// With save true the edits are read into the members, otherwise the members are shown. The number
// has no member of its own but lives in m_voucher.CER, and the explanation is only ever shown.
bool CVoucherMakeDlg::DoDataExchange(bool save) {
    if (save) {
        m_strYear = m_editYear->text();
        m_strMonth = m_editMonth->text();
        m_strDay = m_editDay->text();
        m_voucher.CER = m_editNumber->text();
        m_strAttachments = m_editAttachments->text();
    } else {
        m_editYear->setText(m_strYear);
        m_editMonth->setText(m_strMonth);
        m_editDay->setText(m_strDay);
        m_editNumber->setText(m_voucher.CER);
        m_editAttachments->setText(m_strAttachments);
        m_editExplain->setPlainText(m_strExplain);
    }
    return true;
}

void CVoucherMakeDlg::OnMaxNumber() {
    // Read first, because the exchange back at the end rewrites every field and would otherwise
    // undo what was typed since the last one.
    DoDataExchange(true);
    // The number belongs to the business month the save stores the voucher in: the month of the
    // typed date (business month 02 may start on 26 January), the month field while the day is
    // not a valid one.
    VoucherMakeField field = VoucherMakeField::None;
    QString message;
    const QString tt = VoucherMakeProposalMonth(m_strYear, m_strMonth, m_strDay, *m_pDb, &field, &message);
    if (tt.isEmpty()) {
        Refuse(message, FieldEdit(field));
        return;
    }
    // The class is taken from the number now in the field, so the new number stays within the
    // class the operator was using.
    const QString letters = FindVoucherClassOfNumber(m_voucher.CER, *m_pDb);
    m_voucher.CER = CVoucherRecord::NextNumber(letters, tt, *m_pDb);
    m_bNumberChosen = true;
    DoDataExchange(false);
    m_editNumber->setFocus();
}

// Works on the edits directly and changes the number field alone; m_voucher.CER keeps its old
// value until the next DoDataExchange(true).
void CVoucherMakeDlg::OnDateEdited() {
    if (m_bNumberChosen)
        return;
    const QString tt =
        VoucherMakeProposalMonth(m_editYear->text(), m_editMonth->text(), m_editDay->text(), *m_pDb);
    // While a date is being typed it is often incomplete, so a date without a month is passed over
    // silently here, where OnMaxNumber reports it.
    if (tt.isEmpty())
        return;
    const QString letters = FindVoucherClassOfNumber(m_editNumber->text(), *m_pDb);
    const QString number = CVoucherRecord::NextNumber(letters, tt, *m_pDb);
    if (!number.isEmpty())
        m_editNumber->setText(number);
}

// Day also serves for every field value not named here, None included, so the result is never a
// null choice.
QWidget *CVoucherMakeDlg::FieldEdit(VoucherMakeField field) const {
    return field == VoucherMakeField::Year          ? m_editYear
           : field == VoucherMakeField::Month       ? m_editMonth
           : field == VoucherMakeField::Attachments ? m_editAttachments
                                                    : m_editDay;
}

// The wait box is hidden first so that it does not stand over the message. m_pWait is set only
// while CommitData is building and saving; a null focus leaves the focus alone.
void CVoucherMakeDlg::Refuse(const QString &text, QWidget *focus) {
    if (m_pWait)
        m_pWait->Hide();
    platform::MessageBox(text, QString(), platform::MB_OK | platform::MB_ICONERROR, this);
    if (focus)
        focus->setFocus();
}

bool CVoucherMakeDlg::CommitData() {
    QString date, message;
    int businessMonth = 0;
    // The check works on the members, not the edits, so the typed text must have been read into
    // them before CommitData runs.
    const VoucherMakeField field = CheckVoucherMakeInput(m_strYear, m_strMonth, m_strDay, m_strAttachments,
                                                         *m_pDb, date, businessMonth, message);
    DoDataExchange(false);
    if (field != VoucherMakeField::None) {
        Refuse(message, FieldEdit(field));
        return false;
    }
    m_voucher.T = date;
    // The business month found by the check replaces the month given at construction and is padded
    // to two digits: 2 becomes "02", 11 stays "11". It can differ from the month typed, as a date
    // late in January may belong to 02.
    m_voucher.TT = QString::number(businessMonth).rightJustified(2, QLatin1Char('0'));
    // An empty attachment field gives 0, since toInt returns 0 for text that is no number.
    m_voucher.PN = m_strAttachments.trimmed().toInt();
    m_voucher.OPP = VoucherMakeDlgOperatorNo(this);
    m_voucher.OPN.clear();
    m_voucher.LY = m_voucher.MK = m_voucher.bz = QStringLiteral("0");

    CWaitBox wait;
    m_pWait = &wait;
    // Declared after wait and therefore run before it is destroyed, on every return below, so
    // m_pWait never points to a box that is gone.
    const auto forget = qScopeGuard([this] { m_pWait = nullptr; });
    // A second attempt after a refusal starts from no lines instead of adding to those of the
    // first.
    m_lines.clear();
    // A false from BuildLines ends the commit without a message from here, whereas
    // MergeAndCheckLines has already shown its own.
    if (!BuildLines() || !MergeAndCheckLines())
        return false;
    QString subjectRefusal;
    const MadeVoucherSave saved = SaveMadeVoucher(
        m_voucher, m_lines, *m_pDb, [this] { OnVoucherSaved(); }, &subjectRefusal);
    if (saved != MadeVoucherSave::Saved) {
        wait.Hide();
        // The focus goes to the field that can cure the refusal: the number when it is used or
        // invalid, the day when the month is closed. Other refusals, a refused subject among them,
        // move no focus.
        const bool number = saved == MadeVoucherSave::NumberUsed || saved == MadeVoucherSave::NumberInvalid;
        Refuse(saved == MadeVoucherSave::SubjectRefused ? subjectRefusal : MadeVoucherSaveText(saved),
               number                                  ? m_editNumber
               : saved == MadeVoucherSave::MonthClosed ? m_editDay
                                                       : nullptr);
        return false;
    }
    wait.Hide();
    platform::ReportAction(QStringLiteral("凭证生成完毕：凭证") + m_voucher.TT + QLatin1Char('_') +
                           m_voucher.CER);
    platform::MessageBox(QStringLiteral("凭证生成完毕！"), QString(),
                         platform::MB_OK | platform::MB_ICONINFORMATION, this);
    return true;
}

// Subjects are checked on the merged and ordered lines, the same ones that are saved. The test for
// no lines also comes after the merge, so it judges what is really left to store.
bool CVoucherMakeDlg::MergeAndCheckLines() {
    MergeVoucherLines(m_lines);
    OrderVoucherLines(m_lines);
    QString message;
    if (!CheckVoucherLineSubjects(m_lines, *m_pDb, message)) {
        Refuse(message, nullptr);
        return false;
    }
    if (m_lines.isEmpty()) {
        Refuse(QStringLiteral("未生成有效的会计分录行！"), m_editYear);
        return false;
    }
    return true;
}
