/*
 * Runs the two ends of an upload: one dialog writes a month of the central account set into a
 * file, the other takes such a file in under a chosen unit. Both collect their choices in fields,
 * do the work in CommitData() and leave reading and writing the file to CTgUploadFile. The writing
 * side may first run CTgSummary for the month and goes on only if that succeeded. The receiving
 * side checks the file when it is chosen and again when it is taken in, and asks before each
 * attempt. In both, a false result keeps the dialog open.
 */
#include "unified/widgets/TgUploadDlg.h"

#include "app/DbErrorText.h"
#include "app/LoginSession.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "platform/shell/FileChooser.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/WaitBox.h"
#include "unified/TgSummary.h"
#include "unified/TgUploadFile.h"
#include "unified/widgets/TgUnitDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The position in this box is handed to CTgUploadFile as the scale itself, so the order of
// ScaleNames() has to agree with the scale constants. Sorting the box or adding an entry in front
// would change the figures.
QComboBox *ScaleCombo(QWidget *parent) {
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("1042"));
    combo->addItems(CTgUploadFile::ScaleNames());
    combo->setCurrentIndex(CTgUploadFile::kUnchanged);
    return combo;
}

// The caption may hold Chinese text and is read as UTF-8; the id is plain digits and becomes the
// object name.
QPushButton *Button(QWidget *parent, const char *text, const char *id) {
    auto *button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(id));
    return button;
}

// Re-enables the button when the work is over, however it ends.
struct EnableAgain {
    QPushButton *button;
    ~EnableAgain() { button->setEnabled(true); }
};

} // namespace

// Builds the fields without reading the database; the saved choice and the proposed path come in
// OnInitDialog(). The months are added in order, so the index in the box is the month less one,
// which CommitData() relies on.
CMakeUploadFileDlg::CMakeUploadFileDlg(platform::Database &centralDb, const CBudgetCodeWidths &widths,
                                       CLoginSession *pLogin, CLogWriter *pLog, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_central(centralDb), m_widths(widths), m_pLogin(pLogin), m_pLog(pLog) {
    setWindowTitle(QStringLiteral("产生收支表上报数据"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("上报文件："), this), 0, 0);
    m_editPath = new QLineEdit(this);
    m_editPath->setObjectName(QStringLiteral("1040"));
    grid->addWidget(m_editPath, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("汇总单位："), this), 1, 0);
    m_editUnits = new QLineEdit(this);
    m_editUnits->setObjectName(QStringLiteral("1036"));
    m_editUnits->setReadOnly(true);
    grid->addWidget(m_editUnits, 1, 1);
    m_btnUnits = Button(this, "浏览...", "1038");
    grid->addWidget(m_btnUnits, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("月份："), this), 2, 0);
    m_comboMonth = new QComboBox(this);
    m_comboMonth->setObjectName(QStringLiteral("1043"));
    // Padding to three characters lines up the sign after the number: "1" gets two spaces and "12"
    // one.
    for (int month = 1; month <= 12; ++month)
        m_comboMonth->addItem(QString::number(month).leftJustified(3) + QStringLiteral("月"));
    grid->addWidget(m_comboMonth, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("数值放缩因子："), this), 3, 0);
    m_comboScale = ScaleCombo(this);
    grid->addWidget(m_comboScale, 3, 1, 1, 2);
    m_checkSummary = new QCheckBox(QStringLiteral("在生成上报文件前执行一次从分户账中拷贝数据"), this);
    m_checkSummary->setObjectName(QStringLiteral("1003"));
    grid->addWidget(m_checkSummary, 4, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    m_btnWrite = Button(this, "&S.拷贝", "1");
    auto *close = Button(this, "&X.关闭", "2");
    buttons->addStretch(1);
    buttons->addWidget(m_btnWrite);
    buttons->addWidget(close);
    grid->addLayout(buttons, 5, 0, 1, 3);
    SetOkButton(m_btnWrite);
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    // Mode 2 lets several units be picked, and their joined numbers go into the read-only field
    // unchanged. A picker closed without a pick leaves the earlier choice standing.
    connect(m_btnUnits, &QPushButton::clicked, this, [this] {
        CTgUnitDlg units(&m_central, 2, m_pLogin, m_pLog, this);
        if (platform::RunModalDialog(units) == QDialog::Accepted)
            m_editUnits->setText(units.m_strResult);
    });
}

// Proposes the current month and a file in the home folder named after unit and month, such as
// "A_5月.szh" for unit A in May. The month is not padded here, unlike the two-digit form
// CommitData() passes on. Without a login the unit part is empty.
void CMakeUploadFileDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    const int month = QDate::currentDate().month();
    m_comboMonth->setCurrentIndex(month - 1);
    const QString unitName = m_pLogin ? m_pLogin->GetUnitName(false) : QString();
    m_editPath->setText(QDir::homePath() + u'/' + unitName + u'_' + QString::number(month) +
                        QStringLiteral("月.szh"));
    // Brings back the choice that CommitData() stored under the same two keys, 9106 and 2; a value
    // other than "1" leaves the box unchecked.
    m_checkSummary->setChecked(CSysCsRecord(&m_central).GetValue(9106, 2) == u"1");
}

// Fills in what the summary dialog would otherwise supply, before SummariseMonth() uses it. tt is
// the two-digit month, and range "4" limits the summary to reviewed and posted vouchers.
bool CMakeUploadFileDlg::RunSummaryBeforeUpload(const QString &tt) {
    CTgSummary summary(m_central, m_widths, m_pLog);
    summary.m_strMonth = tt;
    summary.m_strRange = QStringLiteral("4");
    summary.m_pLogin = m_pLogin;
    summary.m_pWindows = m_pWindows;
    // 0412 is the right OnUploadFile() asks for before it opens this dialog, whereas the separate
    // summary command asks for 0411. Passing it here lets an operator who may write the file run
    // this step without the other right.
    summary.m_strRight = QStringLiteral("0412"); // the summary is the first step of the upload file
    summary.SummariseMonth();
    return summary.Succeeded();
}

// The order matters: the checkbox is stored first, then the month is summarised, then an existing
// file is dealt with, and the file is written last from the figures the summary left. Each return
// false on the way leaves the dialog open for another try.
bool CMakeUploadFileDlg::CommitData() {
    // Disabled so that a second click cannot start the work again while it is running or a
    // question is on show.
    m_btnWrite->setEnabled(false);
    EnableAgain enable{m_btnWrite};
    CWaitBox wait;
    // A box with no selection has index -1 and counts as January. Otherwise index 4 means month 5,
    // which becomes "05" for the summary and the file.
    const int month = m_comboMonth->currentIndex() < 0 ? 1 : m_comboMonth->currentIndex() + 1;
    const QString tt = QString::number(month).rightJustified(2, u'0');
    {
        // Delete and insert replace the stored choice together, with the commit after both. The
        // block ends the transaction before the summary and the message boxes, so no question
        // waits with it open. The choice stays stored even if a later step is refused.
        platform::ScopedTransaction transaction(&m_central);
        const CSysCsRecord access(&m_central);
        access.Delete(9106, 2);
        CSysCsRecord row;
        row.Set(9106, 2, QString(), m_checkSummary->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        access.Insert(row, nullptr, platform::dbFailOnError);
        transaction.Commit();
    }
    if (m_checkSummary->isChecked()) {
        bool summarised = false;
        try {
            summarised = RunSummaryBeforeUpload(tt);
        } catch (const platform::DbError &e) {
            // A busy file goes on to the command's own retry, which runs the summary again; a
            // failure that ended the summary left the month as it was, which is said with why.
            if (IsDbBusy(e))
                throw;
            // The wait box is taken down first so that it does not stand beside a message that
            // waits for the operator.
            wait.Hide();
            platform::ReportError(CTgSummary::FailureText(tt, e));
            return false;
        }
        if (!summarised)
            return false;
    }
    const QString path = m_editPath->text().trimmed();
    // The summary has already run by now, so answering no here gives up the file but not the
    // summarised month.
    if (QFileInfo::exists(path)) {
        wait.Hide();
        if (platform::ShowMessage(QStringLiteral("文件：“") + path + QStringLiteral("”已存在，覆盖它吗？"),
                                  platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
            return false;
        // The old file has to be gone before Write() is called with this path. If it cannot be
        // removed, the operator is told and nothing is written.
        if (!QFile::remove(path)) {
            platform::ReportError(QStringLiteral("创建数据文件：") + path + QStringLiteral("失败！"));
            return false;
        }
    }
    // Reverses the joining done by the unit picker: "3;7" becomes 3 and 7. Empty parts are
    // skipped, so an empty field yields an empty list and not a unit 0.
    QList<int> units;
    for (const QString &unit : m_editUnits->text().split(u';', Qt::SkipEmptyParts))
        units << unit.trimmed().toInt();
    // No selection has index -1, which is not a scale, so it is replaced by the unchanged one.
    const int scale =
        m_comboScale->currentIndex() < 0 ? CTgUploadFile::kUnchanged : m_comboScale->currentIndex();
    return CTgUploadFile(m_central, m_pLog).Write(path, tt, units, scale);
}

// File and unit fields are read-only, so their contents come from the two browse buttons: a path
// that passed the check and a number from the picker or the file's proposal.
CReceiveUploadFileDlg::CReceiveUploadFileDlg(platform::Database &centralDb, const CLoginSession *pLogin,
                                             CLogWriter *pLog, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_central(centralDb), m_pLogin(pLogin), m_pLog(pLog) {
    setWindowTitle(QStringLiteral("接受收支表上报数据"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("上报表文件："), this), 0, 0);
    m_editPath = new QLineEdit(this);
    m_editPath->setObjectName(QStringLiteral("1040"));
    m_editPath->setReadOnly(true);
    grid->addWidget(m_editPath, 0, 1);
    m_btnFile = Button(this, "浏览...", "1039");
    grid->addWidget(m_btnFile, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("报出表单位："), this), 1, 0);
    m_editUnit = new QLineEdit(this);
    m_editUnit->setObjectName(QStringLiteral("1004"));
    m_editUnit->setReadOnly(true);
    m_labelUnitName = new QLabel(this);
    m_labelUnitName->setObjectName(QStringLiteral("unitName"));
    auto *unitRow = new QHBoxLayout;
    unitRow->addWidget(m_editUnit);
    unitRow->addWidget(m_labelUnitName, 1);
    grid->addLayout(unitRow, 1, 1);
    m_btnUnit = Button(this, "浏览...", "1005");
    grid->addWidget(m_btnUnit, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("数值放缩因子："), this), 2, 0);
    m_comboScale = ScaleCombo(this);
    grid->addWidget(m_comboScale, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    m_btnReceive = Button(this, "&S.拷贝", "1");
    auto *close = Button(this, "&X.关闭", "2");
    buttons->addStretch(1);
    buttons->addWidget(m_btnReceive);
    buttons->addWidget(close);
    grid->addLayout(buttons, 3, 0, 1, 3);
    SetOkButton(m_btnReceive);
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_btnFile, &QPushButton::clicked, this, [this] { OnBrowseFile(); });
    connect(m_btnUnit, &QPushButton::clicked, this, [this] { OnBrowseUnit(); });
}

void CReceiveUploadFileDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
}

// The path is entered as the last step, after the file has been opened and checked. A file that is
// refused therefore leaves the previous path and unit in place.
void CReceiveUploadFileDlg::OnBrowseFile() {
    platform::FileChoice choice;
    choice.title = QStringLiteral("打开");
    choice.filter = QStringLiteral("Norvan收支表上报文件 (*.szh)");
    choice.initialPath = m_editPath->text();
    const QString path = platform::GetOpenFileName(choice, this);
    if (path.isEmpty())
        return;
    platform::Database file;
    try {
        file.Open(path, true);
    } catch (const platform::DbError &e) {
        platform::ShowMessage(
            DbFailureText(QStringLiteral("打开上报表文件：") + path + QStringLiteral("失败！"), e));
        return;
    }
    // Check() also reports the month, which is not needed yet; CommitData() asks for it again when
    // the file is taken in.
    QString month;
    const QString refusal = CTgUploadFile::Check(file, month);
    if (!refusal.isEmpty()) {
        platform::ShowMessage(refusal);
        return;
    }
    // -1 means that no unit could be proposed; the unit already shown then stays, and the operator
    // can choose one with the other button.
    const int unit = CTgUploadFile(m_central, m_pLog).ProposedUnit(file);
    if (unit != -1)
        ShowUnit(unit);
    m_editPath->setText(path);
}

// Mode 1 allows exactly one unit, so the result is a single number that toInt() can read.
void CReceiveUploadFileDlg::OnBrowseUnit() {
    CTgUnitDlg units(&m_central, 1, m_pLogin, m_pLog, this);
    if (platform::RunModalDialog(units) == QDialog::Accepted)
        ShowUnit(units.m_strResult.trimmed().toInt());
    else if (const QString shown = m_editUnit->text().trimmed(); !shown.isEmpty())
        // The picker may have renamed the unit shown, however it was closed: its name as stored now.
        ShowUnit(shown.toInt());
}

// The label is more than decoration: CommitData() hands its text to Receive() as the unit's name.
// Number and name must therefore be set together, and extra text in the label would become part of
// that name.
void CReceiveUploadFileDlg::ShowUnit(int unit) {
    m_editUnit->setText(QString::number(unit));
    m_labelUnitName->setText(CTgUploadFile(m_central, m_pLog).UnitName(unit));
}

// Checks the two fields first, then the file, and asks the operator last, so the question appears
// only for a file that can be opened and passes the check.
bool CReceiveUploadFileDlg::CommitData() {
    const QString path = m_editPath->text();
    if (path.isEmpty()) {
        platform::ShowMessage(QStringLiteral("未录入上报表文件的文件名！"));
        return false;
    }
    if (m_editUnit->text().trimmed().isEmpty()) {
        platform::ShowMessage(QStringLiteral("未录入报出表单位序号！"));
        return false;
    }
    const int unit = m_editUnit->text().trimmed().toInt();
    m_btnReceive->setEnabled(false);
    EnableAgain enable{m_btnReceive};
    // Opened and checked anew, because the file may have been replaced or removed since it was
    // chosen. The opened database stays in use through all turns of the loop below.
    platform::Database file;
    try {
        file.Open(path, true);
    } catch (const platform::DbError &e) {
        platform::ShowMessage(
            DbFailureText(QStringLiteral("打开上报表文件：") + path + QStringLiteral("失败！"), e));
        return false;
    }
    QString tt;
    const QString refusal = CTgUploadFile::Check(file, tt);
    if (!refusal.isEmpty()) {
        platform::ShowMessage(refusal);
        return false;
    }
    CTgUploadFile upload(m_central, m_pLog);
    const int scale =
        m_comboScale->currentIndex() < 0 ? CTgUploadFile::kUnchanged : m_comboScale->currentIndex();
    // Asked with no lock held; the month another copy filled meanwhile is asked about again.
    for (;;) {
        // The month as the question is asked about it; the receipt goes on only while it is so.
        const QString reading = upload.MonthReading(unit, tt);
        // An empty reading stands for a month with no data of this unit; any other means data that
        // would be overwritten, and the question says so.
        const bool existing = !reading.isEmpty();
        const QString question =
            !existing ? QStringLiteral("上报文件中的表是") + tt + QStringLiteral("月份的表，继续吗？")
                      : QStringLiteral("上报文件中的表是") + tt +
                            QStringLiteral("月份的表，但该单位此月份的数据已存在，覆盖吗？");
        if (platform::ShowMessage(question, platform::MB_YESNO) != platform::IDYES)
            return false;
        // Created after the question, so it does not cover it, and destroyed at the end of each
        // turn, so it is gone before the question is put again.
        CWaitBox wait;
        // Stopped at a row's box or refused as changed elsewhere, nothing was received: the dialog
        // stays for another try.
        const int taken = upload.Receive(file, unit, m_labelUnitName->text(), scale, reading);
        // kAskAgain is tested before the sign, since it alone starts another turn with a fresh
        // reading. Of the other results, zero and above close the dialog as done, and a negative
        // one keeps it open.
        if (taken != CTgUploadFile::kAskAgain)
            return taken >= 0;
    }
}
