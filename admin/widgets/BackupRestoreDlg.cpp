/*
 * Leads the operator through a backup or a restore with one OK button whose meaning follows
 * m_nStep. CommitData dispatches on it: step 0 unloads the year file, steps 1 and 2 copy the
 * unloaded file, step 10 restores the chosen archive, and step 11 returns true to finish. The step
 * moves on only when its work succeeded, so a failed one can be tried again with the same button.
 * In restore mode OnBrowse must first fill the archive list, which enables that button.
 */
#include "admin/widgets/BackupRestoreDlg.h"

#include "admin/BackupRestore.h"
#include "app/AccountSetBackup.h"
#include "app/FrameworkApp.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/CommonFileBox.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FolderDlg.h"
#include "ui/widgets/WaitBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kIndent = QStringLiteral("    ");

} // namespace

// The first step is the mode times ten: mode 0 starts at step 0 and mode 1 at step 10, which keeps
// the two sequences apart. Texts and enabled states that depend on the mode are set later, in
// OnInitDialog.
CBackupRestoreDlg::CBackupRestoreDlg(int nMode, CFrameworkApp &app, QWidget *parent)
    : CTqDlg(IDD, parent), m_nMode(nMode), m_nStep(nMode * 10), m_app(app) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("操作提示"), this));
    m_editHint = new QPlainTextEdit(this);
    m_editHint->setReadOnly(true);
    m_editHint->setMinimumSize(420, 160);
    layout->addWidget(m_editHint);
    auto *where = new QHBoxLayout;
    where->addWidget(new QLabel(QStringLiteral("备份件："), this));
    m_labelLocation = new QLabel(this);
    where->addWidget(m_labelLocation, 1);
    layout->addLayout(where);
    m_editTarget = new CFilterEdit(this);
    m_comboArchives = new QComboBox(this);
    layout->addWidget(m_editTarget);
    layout->addWidget(m_comboArchives);
    auto *buttons = new QHBoxLayout;
    m_btnOk = new QPushButton(QStringLiteral("&S.确认"), this);
    m_btnCancel = new QPushButton(QStringLiteral("&X.取消"), this);
    m_btnFileBox = new QPushButton(QStringLiteral("&F.文件框"), this);
    m_btnBrowse = new QPushButton(QStringLiteral("&B.浏览"), this);
    for (QPushButton *b : {m_btnOk, m_btnCancel, m_btnFileBox, m_btnBrowse})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    SetOkButton(m_btnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CBackupRestoreDlg::reject);
    // OnBrowse works with the system database, so its errors are caught here before they reach
    // Qt's signal code.
    connect(m_btnBrowse, &QPushButton::clicked, this,
            [this] { platform::GuardDbErrors([this] { OnBrowse(); }); });
    connect(m_btnFileBox, &QPushButton::clicked, this, [this] { OnFileBox(); });
    connect(m_comboArchives, &QComboBox::currentIndexChanged, this, [this] { OnDescribeSelection(); });
}

// The paragraphs are joined with nothing between them, so a text that needs a line break has to
// bring its own.
void CBackupRestoreDlg::SetHint(const QStringList &paragraphs) {
    m_editHint->setPlainText(
        paragraphs.join(QString()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CBackupRestoreDlg::SetLocation(const QString &folder) {
    m_strLocation = WithTrailingSlash(folder);
    m_labelLocation->setText(QDir::toNativeSeparators(m_strLocation));
    // Folder and name are joined as they are, which is why the folder needs its closing slash:
    // D:/bak/ and x.dat give D:/bak/x.dat. Anything typed into the target field is replaced.
    m_editTarget->setText(m_strLocation + m_strBackupName);
}

void CBackupRestoreDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    CLoginSession &login = m_app.GetLoginSession();
    m_editTarget->SetPattern(QStringLiteral("STRING NOT :*?\"<>|"));
    m_editTarget->setMaxLength(260);
    // Must be set before SetLocation is called, which appends this name to the folder.
    m_strBackupName =
        DefaultBackupName(login.GetUnitName(), QDate::currentDate(), login.GetYear(), m_app.GetFileExt());
    if (m_nMode == Backup) {
        setWindowTitle(QStringLiteral("数据备份"));
        m_comboArchives->hide();
        m_comboArchives->setEnabled(false);
        // Browsing and the target field stay off until Unload has produced a file to copy.
        m_btnBrowse->setEnabled(false);
        m_editTarget->setEnabled(false);
        m_btnOk->setText(QStringLiteral("&S.卸出数据"));
        m_strUnloadFile = UnloadFilePath(login.m_database.GetName());
        m_strLocation = WithTrailingSlash(QFileInfo(m_strUnloadFile).absolutePath());
        m_labelLocation->setText(QDir::toNativeSeparators(m_strLocation));
        m_editTarget->setText(m_strUnloadFile);
        SetHint(
            {kIndent + QStringLiteral("备份数据前应当先从数据库中卸出数据，请按“卸出数据”按扭卸出数据。")});
    } else {
        setWindowTitle(QStringLiteral("数据恢复"));
        m_editTarget->hide();
        m_editTarget->setEnabled(false);
        m_btnOk->setEnabled(false);
        m_btnOk->setText(QStringLiteral("&S.拷贝"));
        m_strLocation = LastBackupFolder(m_app.GetSystemDb());
        m_labelLocation->setText(QDir::toNativeSeparators(m_strLocation));
        SetHint({kIndent +
                 QStringLiteral("恢复数据前应当先从存储介质中选择备份文件，请按“浏览”按扭选择备份文件所处的位"
                                "置（即所处的文件夹）。")});
        // Nothing is searched before the operator names the folder with 浏览: a folder searched
        // unasked (the home folder at first, hidden folders and all) could take long and offer
        // backups from places the operator never meant.
    }
}

bool CBackupRestoreDlg::ListArchives() {
    QStringList archives;
    // A location that is not an existing folder gives an empty list, and so the same result as a
    // folder without archives.
    if (QFileInfo(m_strLocation).isDir()) {
        CWaitBox wait;
        archives = FindUsableArchives(m_strLocation, m_app.GetFileExt(), m_app.GetProductNo(),
                                      m_app.GetLoginSession().GetYear());
    }
    m_comboArchives->clear();
    for (const QString &path : archives)
        m_comboArchives->addItem(QDir::toNativeSeparators(path), path);
    m_btnOk->setEnabled(!archives.isEmpty());
    if (archives.isEmpty())
        return false;
    m_comboArchives->setCurrentIndex(0);
    m_btnOk->setText(QStringLiteral("&S.恢复数据"));
    // setCurrentIndex sends no signal when index 0 is already current, as it is after an empty
    // combo box is filled, so the description is requested directly.
    OnDescribeSelection();
    return true;
}

bool CBackupRestoreDlg::CommitData() {
    switch (m_nStep) {
    case 0:
        Unload();
        return false;
    case 1:
    case 2:
        Copy();
        return false;
    case 10:
        RestoreSelected();
        return false;
    case 11:
        return true;
    default:
        return false;
    }
}

bool CBackupRestoreDlg::Unload() {
    CLoginSession &login = m_app.GetLoginSession();
    {
        CWaitBox wait;
        if (!UnloadYearFile(login, m_app.GetProductNo(), m_strUnloadFile))
            return false;
    }
    m_btnBrowse->setEnabled(true);
    m_editTarget->setEnabled(true);
    m_btnOk->setText(QStringLiteral("&S.拷贝"));
    SetHint({kIndent + QStringLiteral("已成功地卸出数据！\r\n"),
             ArchiveLengthLine(QFileInfo(m_strUnloadFile).size()),
             kIndent + QStringLiteral(
                           "准备好备份介质，若需要拷贝到其它位置，请按“浏览”按扭找出您的备份文件存放位置。"),
             QStringLiteral("然后请按“拷贝”按扭拷贝备份文件。\r\n"),
             kIndent + QStringLiteral("此时您也可以使用其它备份工具将文件“%1”拷贝到您的介质上")
                           .arg(QDir::toNativeSeparators(m_strUnloadFile)),
             QStringLiteral("(如光盘刻录程序)，若这样，现在您即可退出！")});
    // From here the target is the last used backup folder plus the default name, no longer the
    // unloaded file itself, which remains the source in m_strUnloadFile.
    SetLocation(LastBackupFolder(m_app.GetSystemDb()));
    m_nStep = 1;
    return true;
}

bool CBackupRestoreDlg::Copy() {
    if (!QFileInfo(m_strLocation).isDir()) {
        platform::Warn(QStringLiteral("“%1”不存在！").arg(m_strLocation));
        return false;
    }
    const QString target = m_editTarget->text().trimmed();
    if (target.isEmpty())
        return false;
    bool ok;
    {
        CWaitBox wait;
        ok = CopyBackupFile(m_strUnloadFile, target, m_app.GetLog());
    }
    if (!ok)
        return false;
    SetHint({kIndent +
             QStringLiteral("备份成功，若还想拷贝一个备件，请更换存储介质(或位置)后，再按“拷贝”按扭拷贝！")});
    // Step 2 leads to Copy again, so the same unloaded file can be copied to several places.
    m_nStep = 2;
    return true;
}

void CBackupRestoreDlg::OnBrowse() {
    CFolderDlg folder(m_strLocation, this);
    if (platform::RunModalDialog(folder) != platform::IDOK)
        return;
    SetLocation(folder.GetFolder());
    // Stored before the search, so the folder is proposed next time even if it holds no usable
    // archive.
    RememberBackupFolder(m_app.GetSystemDb(), m_strLocation);
    if (m_nStep != 10)
        return;
    if (ListArchives()) {
        m_btnBrowse->setEnabled(false);
        return;
    }
    // A folder without a backup of this year is said as such: the operator names another.
    platform::Warn(QStringLiteral("文件夹“%1”及其下级文件夹中没有%2年度的可用备份件！")
                       .arg(QDir::toNativeSeparators(QDir::cleanPath(m_strLocation)),
                            QString::number(m_app.GetLoginSession().GetYear())));
}

void CBackupRestoreDlg::OnDescribeSelection() {
    // The combo box also signals while it is being cleared or filled, and an empty list has index
    // -1; without the count test that would bring up the warning below. After the restore (step
    // 11) the hint is left alone.
    if (m_nMode != Restore || m_comboArchives->count() == 0 || m_nStep != 10)
        return;
    if (m_comboArchives->currentIndex() < 0) {
        platform::Warn(QStringLiteral("未选择源文件！"));
        return;
    }
    const QString text = DescribeArchive(m_comboArchives->currentData().toString(), m_app.GetProductNo(),
                                         m_app.GetLoginSession().GetYear());
    if (text.isEmpty())
        platform::Warn(QStringLiteral("所选择源文件，不是可用备份件！"));
    else
        SetHint({text});
}

bool CBackupRestoreDlg::RestoreSelected() {
    if (m_comboArchives->count() == 0)
        return false;
    if (m_comboArchives->currentIndex() < 0) {
        platform::Warn(QStringLiteral("未选择源文件！"));
        return false;
    }
    std::unique_ptr<CWaitBox> wait;
    CFrameworkApp &app = m_app;
    // RestoreYearFile is handed two callbacks: one creates the system tables in the database it
    // passes, the other puts up and removes the wait box, which also goes when wait leaves scope.
    const RestoreResult result = RestoreYearFile(
        app.GetLoginSession(), app.GetProductNo(), m_comboArchives->currentData().toString(),
        [&app](platform::Database &db) { app.CreateSystemTables(db); }, app.GetLog(),
        [&wait](bool show) {
            if (show)
                wait = std::make_unique<CWaitBox>();
            else
                wait.reset();
        });
    if (result != RestoreResult::Restored)
        return false;
    m_nStep = 11;
    // With the file restored, cancelling is no longer offered; the OK button, now labelled for a
    // new login, leads on, and OnDataRestore starts that login on IDOK.
    m_btnCancel->setEnabled(false);
    m_comboArchives->setEnabled(false);
    m_btnOk->setText(QStringLiteral("&S.重新注册"));
    return true;
}

void CBackupRestoreDlg::OnFileBox() {
    CCommonFileBox box(this);
    // The box opens at the present location, and nothing is read back from it afterwards, so the
    // dialog's own location and target stay as they were.
    box.setDirectory(m_strLocation);
    platform::RunModalDialog(box);
}
