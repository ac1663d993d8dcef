/*
 * Edits the header of the open year file together with the operation-log switch. OnInitDialog
 * loads the header into m_loaded and the text members, DoDataExchange moves texts between those
 * members and the edits, and CommitData builds the new header from the members, so the edits must
 * have been read back with DoDataExchange(true) before it. UpdateOkButton instead looks at the
 * live edits, comparing them with m_loaded, and compares the radio button with the state of the
 * log itself. Any step that changes one of these has to call it again.
 */
#include "admin/widgets/YearFileInfoDlg.h"

#include "admin/YearFileInfo.h"
#include "app/DbErrorText.h"
#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/FilterEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Without an application object the answer is false, and OnInitDialog then checks the off button.
bool LogSwitchOn(const QObject *window) {
    CFrameworkApp *app = AppOf(window);
    return app && app->GetLog().IsOn();
}

} // namespace

CYearFileInfoDlg::CYearFileInfoDlg(CLoginSession *pSession, QWidget *parent)
    : CTqDlg(IDD, parent), m_pSession(pSession) {
    setWindowTitle(QStringLiteral("年度文件信息"));
    auto *form = new QFormLayout(this);
    m_labelYear = new QLabel(this);
    m_editUnitName = new CFilterEdit(this);
    m_editSupervisor = new CFilterEdit(this);
    m_editIdentCode = new CFilterEdit(this);
    m_editLegalRep = new CFilterEdit(this);
    m_labelPath = new QLabel(this);
    m_radioLogOn = new QRadioButton(QStringLiteral("开"), this);
    m_radioLogOff = new QRadioButton(QStringLiteral("关"), this);
    form->addRow(QStringLiteral("年度:"), m_labelYear);
    form->addRow(QStringLiteral("单位名称:"), m_editUnitName);
    form->addRow(QStringLiteral("主管:"), m_editSupervisor);
    form->addRow(QStringLiteral("识别码:"), m_editIdentCode);
    form->addRow(QStringLiteral("法人代表:"), m_editLegalRep);
    form->addRow(QStringLiteral("文件:"), m_labelPath);
    auto *log = new QHBoxLayout;
    log->addWidget(m_radioLogOn);
    log->addWidget(m_radioLogOff);
    form->addRow(QStringLiteral("操作日志:"), log);
    m_btnOk = new QPushButton(QStringLiteral("确定"), this);
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    form->addRow(buttons);
    SetOkButton(m_btnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CYearFileInfoDlg::reject);
    for (CFilterEdit *edit : {m_editUnitName, m_editSupervisor, m_editIdentCode, m_editLegalRep})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    // Watching one radio button is enough: both have the same parent and exclude each other, so
    // choosing either one toggles this one.
    connect(m_radioLogOn, &QRadioButton::toggled, this, [this] { UpdateOkButton(); });
}

void CYearFileInfoDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    const struct {
        CFilterEdit *edit;
        int width;
    } edits[] = {{m_editUnitName, 40}, {m_editSupervisor, 8}, {m_editLegalRep, 8}, {m_editIdentCode, 10}};
    // The pattern and limits are in place before DoDataExchange puts the first texts into the
    // edits.
    for (const auto &e : edits) {
        e.edit->SetPattern(QStringLiteral("MDBSTRING"));
        e.edit->setMaxLength(e.width);
    }
    m_strYear = QString::number(m_pSession->GetYear());
    // The header as the file holds it now: what another copy changed since the login is shown,
    // and is what OK compares with.
    m_loaded = CurrentYearFileHeader(*m_pSession);
    // When the read throws, the assignment does not happen, and m_loaded keeps the header set just
    // before.
    try {
        m_loaded = ReadYearFileHeader(*m_pSession);
    } catch (const platform::DbError &) {
        // Not readable now: the login's header is shown, and OK tells what fails.
    }
    m_strSupervisor = m_loaded.supervisor;
    m_strUnitName = m_loaded.unitName;
    m_strIdentCode = m_loaded.identCode;
    m_strFilePath = m_pSession->GetFilePath();
    m_strLegalRep = m_loaded.legalRep;
    // The members must be filled by now, since false copies them into the widgets; called earlier,
    // it would show empty fields.
    DoDataExchange(false);
    (LogSwitchOn(this) ? m_radioLogOn : m_radioLogOff)->setChecked(true);
    // Filling the edits one by one already triggers this through textChanged, with some of them
    // still empty. The last call judges the complete state.
    UpdateOkButton();
}

bool CYearFileInfoDlg::DoDataExchange(bool save) {
    if (save) {
        m_strUnitName = m_editUnitName->text().trimmed();
        m_strSupervisor = m_editSupervisor->text().trimmed();
        m_strIdentCode = m_editIdentCode->text().trimmed();
        m_strLegalRep = m_editLegalRep->text().trimmed();
    } else {
        m_labelYear->setText(m_strYear);
        m_editUnitName->setText(m_strUnitName);
        m_editSupervisor->setText(m_strSupervisor);
        m_editIdentCode->setText(m_strIdentCode);
        m_editLegalRep->setText(m_strLegalRep);
        m_labelPath->setText(m_strFilePath);
    }
    return true;
}

void CYearFileInfoDlg::UpdateOkButton() {
    // The header is filled by position: unit name, supervisor, identification code, legal
    // representative. CommitData uses the same order, and a swap in one of them would compare or
    // store fields under the wrong name. Trimming as in DoDataExchange means that "ABC " typed
    // over a loaded "ABC" is no change.
    const YearFileHeader typed{m_editUnitName->text().trimmed(), m_editSupervisor->text().trimmed(),
                               m_editIdentCode->text().trimmed(), m_editLegalRep->text().trimmed()};
    const bool changed = typed != m_loaded || m_radioLogOn->isChecked() != LogSwitchOn(this);
    // The identification code and the legal representative may be left empty.
    m_btnOk->setEnabled(changed && !typed.unitName.isEmpty() && !typed.supervisor.isEmpty());
}

bool CYearFileInfoDlg::CommitData() {
    // Repeats the rule of the OK button for the texts about to be saved, and refuses without a
    // message.
    if (m_strUnitName.isEmpty() || m_strSupervisor.isEmpty())
        return false;
    const YearFileHeader header{m_strUnitName, m_strSupervisor, m_strIdentCode, m_strLegalRep};
    // A database error ends the save with a message; the dialog stays open to try again.
    try {
        CFrameworkApp *app = AppOf(this);
        // Worked out before anything is saved, because it also decides whether a header that was
        // not written is reported as unmodified. It is false without an application, which guards
        // the use of *app further down.
        const bool logSwitched = app && m_radioLogOn->isChecked() != app->GetLog().IsOn();
        if (app && SaveYearFileHeader(*m_pSession, m_loaded, header, app->GetLog())) {
            // Moves the baseline to what was just stored. Should the log switch below throw, the
            // dialog stays open and the saved header no longer counts as a change.
            m_loaded = CurrentYearFileHeader(*m_pSession);
            platform::ReportAction(QStringLiteral("已存盘：年度文件信息（") + m_loaded.unitName +
                                   QStringLiteral("）"));
        } else if (!logSwitched) {
            platform::ReportAction(QStringLiteral("未存盘：年度文件信息（未修改）"));
        }
        // A log switched on that could not be opened has said so instead.
        if (logSwitched && SetOperationLogSwitch(*app, m_radioLogOn->isChecked()))
            platform::ReportAction(m_radioLogOn->isChecked() ? QStringLiteral("已存盘：操作日志开启")
                                                             : QStringLiteral("已存盘：操作日志关闭"));
    } catch (const platform::DbError &e) {
        platform::MessageBox(DbErrorText(e), QString(), platform::MB_OK | platform::MB_ICONERROR, this);
        // The header may have been stored before the error, so the button is judged again against
        // the current m_loaded.
        UpdateOkButton();
        return false;
    }
    return true;
}
