/*
 * Creates year files in a folder and deletes existing ones, staying open so that several can be
 * handled in a row. DoDataExchange moves the folder and year between the fields and m_strFolder
 * and m_strYear, while the year list is read from the folder by FillYearFiles. IsNewYear checks
 * for duplicates against that list rather than the disk, so each change of folder has to refill
 * it. UpdateOkButton applies the same test to the typed text, and CommitData repeats it before
 * creating anything. A successful creation is reported through m_strCreatedFolder and
 * m_strCreatedYear, not by closing the dialog.
 */
#include "admin/widgets/NewYearFileDlg.h"

#include "admin/NewYearFile.h"
#include "app/FrameworkApp.h"
#include "frame/widgets/LoginCommon.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/settings/Paths.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FolderDlg.h"
#include "ui/widgets/WaitBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

CNewYearFileDlg::CNewYearFileDlg(QWidget *parent, const QString &suggestedFolder, CFrameworkApp *pApp)
    : CTqDlg(IDD, parent) {
    // Comes first because the extension and the session folder below are both looked up through
    // the application attached to this window.
    SetWindowApp(this, pApp);
    m_strExtension = YearFileExtension(this);
    setWindowTitle(QStringLiteral("建立新年度数据文件"));
    CFrameworkApp *app = AppOf(this);
    // The folder of the open account set takes precedence. The suggested folder is used without an
    // application or when the session has no folder.
    m_strFolder = app && !app->GetLoginSession().GetFolder().isEmpty() ? app->GetLoginSession().GetFolder()
                                                                       : suggestedFolder;

    auto *grid = new QGridLayout(this);
    m_editFolder = new CFilterEdit(this);
    m_btnBrowse = new QPushButton(QStringLiteral("&B.浏览..."), this);
    m_editYear = new CFilterEdit(this);
    m_listYears = new QListWidget(this);
    m_btnOk = new QPushButton(QStringLiteral("&N.新建"), this);
    m_btnClose = new QPushButton(QStringLiteral("&X.关闭"), this);
    grid->addWidget(new QLabel(QStringLiteral("路径:"), this), 0, 0);
    grid->addWidget(m_editFolder, 0, 1, 1, 2);
    grid->addWidget(m_btnBrowse, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("输入新建年度:"), this), 1, 0);
    grid->addWidget(m_editYear, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("已有年度文件->"), this), 1, 2);
    grid->addWidget(m_listYears, 1, 3, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("按Delete键删除选中的年度文件"), this), 4, 3);
    grid->addWidget(
        new QLabel(QStringLiteral("    注意：当建立了新年\r度文件后，请使用年末转\r账功能转账。\r    "
                                  "删除年度文件之前请\r做好备份。")
                       .replace(QLatin1Char('\r'), QLatin1Char('\n')),
                   this),
        2, 0, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnClose);
    grid->addLayout(buttons, 5, 0, 1, 4);

    SetOkButton(m_btnOk);
    connect(m_btnClose, &QPushButton::clicked, this, &CNewYearFileDlg::reject);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CNewYearFileDlg::OnBrowse);
    // textChanged also fires for setText and clear, so the button follows changes made by the code
    // as well as typing.
    connect(m_editYear, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    // textEdited fires for typing but not for setText, so DoDataExchange can write the folder
    // without wiping the year. Each edit of the folder drops the year and lists the files of the
    // new location.
    connect(m_editFolder, &QLineEdit::textEdited, this, [this] {
        m_strFolder = m_editFolder->text();
        m_strYear.clear();
        m_editYear->clear();
        FillYearFiles();
    });
    // The list itself does not handle the Delete key, so eventFilter picks it up here.
    m_listYears->installEventFilter(this);
    resize(560, 320);
}

void CNewYearFileDlg::ShowWholeFolder() {
    // The field is wide enough for the whole path (up to most of the screen) and shows its
    // beginning when it is longer still.
    const int wanted = m_editFolder->fontMetrics().horizontalAdvance(m_editFolder->text()) + 24;
    const int limit = 900;
    // The field grows but does not shrink again. A text 500 pixels wide asks for 524, and one of
    // 1200 asks for 1224 and gets 900. The window is widened as well when the layout then needs
    // more room.
    if (m_editFolder->width() < wanted) {
        m_editFolder->setMinimumWidth(qMin(wanted, limit));
        resize(qMax(width(), sizeHint().width()), height());
    }
    m_editFolder->setCursorPosition(0);
    m_editFolder->setToolTip(m_editFolder->text());
}

void CNewYearFileDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_editFolder->SetPattern(QStringLiteral("MDBSTRING"));
    m_editFolder->setMaxLength(260);
    m_editYear->SetPattern(QStringLiteral("STRING DIGIT"));
    // Four characters is the exact length IsNewYear demands.
    m_editYear->setMaxLength(4);
    DoDataExchange(false);
    FillYearFiles();
    // The folder is filled in already: what the user types first is the year.
    m_editYear->setFocus();
}

bool CNewYearFileDlg::DoDataExchange(bool save) {
    if (save) {
        // Both values are trimmed when read, so blanks around a pasted path or year do not reach
        // the file functions.
        m_strFolder = m_editFolder->text().trimmed();
        m_strYear = m_editYear->text().trimmed();
    } else {
        m_editFolder->setText(m_strFolder);
        m_editYear->setText(m_strYear);
        ShowWholeFolder();
    }
    return true;
}

void CNewYearFileDlg::FillYearFiles() {
    m_listYears->clear();
    for (const QString &year : ListYearFiles(m_strFolder, m_strExtension))
        m_listYears->addItem(year);
    // The same typed year may be free in one folder and taken in another, so the button is checked
    // again after each refill.
    UpdateOkButton();
}

// Compares the years as text, which gives the numeric order because the length is fixed at four
// and the field is set to digits: 1989 fails and 2024 passes. A year already in the list fails
// too.
bool CNewYearFileDlg::IsNewYear(const QString &year) const {
    return year.size() == 4 && year >= QLatin1String("1990") &&
           m_listYears->findItems(year, Qt::MatchExactly).isEmpty();
}

void CNewYearFileDlg::UpdateOkButton() {
    const QString year = m_editYear->text().trimmed();
    const bool enabled = IsNewYear(year);
    m_btnOk->setEnabled(enabled);
    // A greyed 新建 says why on the pointer and in a status bar.
    QString why;
    // A year that passes the length and range test can only have failed as a duplicate, so the
    // first text is right for it. An input such as 199 gets the second.
    if (!enabled)
        why = year.size() == 4 && year >= QLatin1String("1990")
                  ? QStringLiteral("此位置已有%1年的数据文件，不能再建").arg(year)
                  : QStringLiteral("请输入1990年以后的四位年度");
    m_btnOk->setToolTip(why);
    m_btnOk->setStatusTip(why);
}

void CNewYearFileDlg::OnBrowse() {
    DoDataExchange(true);
    CFolderDlg dlg(m_strFolder, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    m_strFolder = platform::FromWindowsPath(dlg.GetFolder());
    // The year was meant for the previous folder, so it is dropped before the new folder is shown
    // and listed.
    m_strYear.clear();
    DoDataExchange(false);
    FillYearFiles();
}

bool CNewYearFileDlg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_listYears && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        OnDeleteYearFile();
        // Returning true keeps the key from the list itself. Other events go on to the base class.
        return true;
    }
    return CTqDlg::eventFilter(watched, event);
}

// Deletes the year file of the highlighted row after a confirmation whose default answer is no. A
// current row can be unselected, so both are checked before anything is asked.
void CNewYearFileDlg::OnDeleteYearFile() {
    QListWidgetItem *item = m_listYears->currentItem();
    if (!item || !item->isSelected())
        return;
    DoDataExchange(true);
    const QString folder = PlainFolderPath(m_strFolder);
    const QString year = item->text();
    const QString shown = QStringLiteral("%1/%2.%3").arg(folder, year, m_strExtension);
    if (platform::MessageBox(shown + QStringLiteral("\n真的要删除此年度数据文件吗？"), QString(),
                             platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2,
                             this) != platform::IDYES)
        return;
    QString why;
    const CFrameworkApp *app = AppOf(this);
    // The name of the session's open database is handed to DeleteYearFile along with the path, or
    // an empty string when none is open.
    const QString open = app && app->GetLoginSession().m_database.IsOpen()
                             ? app->GetLoginSession().m_database.GetName()
                             : QString();
    if (DeleteYearFile(YearFilePath(folder, year, m_strExtension), open, why)) {
        // takeItem gives up ownership of the row, so it has to be deleted here. The button is then
        // checked again because the removed year may be the one typed.
        delete m_listYears->takeItem(m_listYears->row(item));
        UpdateOkButton();
    } else {
        platform::MessageBox(QStringLiteral("删除年度数据文件：\n%1\n失败！").arg(shown) +
                                 (why.isEmpty() ? QString() : QLatin1Char('\n') + why),
                             QString(), platform::MB_OK | platform::MB_ICONERROR, this);
    }
}

// Works on m_strFolder and m_strYear, so the fields must have been read with DoDataExchange(true)
// before.
bool CNewYearFileDlg::CommitData() {
    if (!IsNewYear(m_strYear))
        return false;
    if (platform::MessageBox(
            QStringLiteral("真的要在：\n%1\n位置下建立%2年的数据文件吗？").arg(m_strFolder, m_strYear),
            QString(), platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2,
            this) != platform::IDYES)
        return false;
    NewYearFileOutcome out;
    {
        // The inner block ends the wait box before any of the message boxes below appears.
        CWaitBox wait;
        CFrameworkApp *app = AppOf(this);
        // Without an application the file is created with an empty module list and an empty
        // version stamp.
        out = CreateNewYearFile(m_strFolder, m_strYear, m_strExtension,
                                {app ? app->GetDataTypes() : broadcast::ModuleList(),
                                 app ? app->GetVersionStamp() : QString(), AppLog(this)});
    }
    if (out.result != NewYearFileOutcome::Created) {
        const QString shown =
            out.reason.isEmpty() ? out.message : out.message + QLatin1Char('\n') + out.reason;
        platform::MessageBox(shown, QString(), platform::MB_OK | platform::MB_ICONERROR, this);
        // The focus goes to the field to correct: the folder if it was refused, the year for other
        // failures.
        if (out.result == NewYearFileOutcome::InvalidFolder)
            m_editFolder->setFocus();
        else
            m_editYear->setFocus();
        return false;
    }
    // The folder as CreateNewYearFile returned it replaces the typed one, and the field and the
    // list below are filled from it.
    m_strFolder = out.folder;
    m_strCreatedFolder = out.folder;
    m_strCreatedYear = m_strYear;
    platform::MessageBox(out.message, QString(), platform::MB_OK | platform::MB_ICONINFORMATION, this);
    DoDataExchange(false);
    // The new year has to be in the list before it can be looked up and made current. This also
    // greys the create button, as the typed year now exists.
    FillYearFiles();
    const QList<QListWidgetItem *> items = m_listYears->findItems(m_strCreatedYear, Qt::MatchExactly);
    if (!items.isEmpty())
        m_listYears->setCurrentItem(items.first());
    m_editYear->setFocus();
    // With the text selected, typing the next year replaces the one just created.
    m_editYear->selectAll();
    UpdateOkButton();
    // False after a success too, so that the dialog stays open for another year.
    return false;
}
