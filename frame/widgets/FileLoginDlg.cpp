/*
 * Runs a login in which a year data file is picked first and its operators are read from it
 * afterwards. A path from start-up, the chooser, the search or the new-file dialog goes through
 * OnFileNameChange, which opens it on trial and takes it into m_login only when that works;
 * FillOperators then reads the unit name and the operator list. The path in m_login is the state
 * the rest hangs on: it decides which controls are enabled and what OK opens. CommitData makes the
 * final open and the password and stamp checks.
 */
#include "frame/widgets/FileLoginDlg.h"

#include "frame/widgets/LoginCommon.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/settings/Paths.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CTqzwFileDlg::CTqzwFileDlg(const QString &opno, bool /*bOpen*/, const QString &defExt,
                           const QString &fileName, unsigned /*flags*/, const QString &filter,
                           QWidget *parent)
    : CTqDlg(IDD, parent), m_strOperatorNo(opno), m_strDefExt(defExt) {
    // The file type is the text before the first parenthesis, and the pattern is rebuilt from
    // defExt, not taken from the filter. With defExt "hsd", "数据(*.hsd)|*.hsd||" gives the type
    // "数据", the chooser filter "数据 (*.hsd)" and the title "打开数据". Without a parenthesis, or with
    // one in first place, the chooser filter is the bare "*.hsd".
    const int paren = filter.indexOf(QLatin1Char('('));
    m_strFileType = paren > 0 ? filter.left(paren) : filter;
    const QString pattern = QStringLiteral("*.") + defExt;
    m_strFilter = (paren > 0 ? m_strFileType + QStringLiteral(" (") + pattern + QLatin1Char(')') : pattern);
    setWindowTitle(paren > 0 ? QStringLiteral("打开") + m_strFileType : QStringLiteral("打开"));
    // Only noted here: the file is opened in OnInitDialog, since RunFileDialogLogin sets the data
    // root and window services of m_login after construction.
    m_login.SetPathAndOperator(fileName, opno);

    auto *layout = new QGridLayout(this);
    m_editFileName = new QLineEdit(this);
    m_btnBrowse = new QPushButton(QStringLiteral("浏览..."), this);
    layout->addWidget(new QLabel(QStringLiteral("文件名:"), this), 0, 0);
    layout->addWidget(m_editFileName, 0, 1, 1, 3);
    layout->addWidget(m_btnBrowse, 0, 4);

    auto *panel = new QGroupBox(this);
    auto *grid = new QGridLayout(panel);
    m_labelUnit = new QLabel(panel);
    m_labelYear = new QLabel(panel);
    m_comboOperator = new QComboBox(panel);
    m_editPassword = new CFilterEdit(panel);
    m_labelDate = new QLabel(panel);
    m_btnSearch = new QPushButton(QStringLiteral("搜索"), panel);
    m_btnNew = new QPushButton(QStringLiteral("新建"), panel);
    m_checkLoginDlg = new QCheckBox(QStringLiteral("下次用账套组框打开"), panel);
    grid->addWidget(new QLabel(QStringLiteral("单位名："), panel), 0, 0);
    grid->addWidget(m_labelUnit, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("操作员："), panel), 1, 0);
    grid->addWidget(m_comboOperator, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("年度："), panel), 1, 2);
    grid->addWidget(m_labelYear, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("操作员口令："), panel), 2, 0);
    grid->addWidget(m_editPassword, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("时  间："), panel), 2, 2);
    grid->addWidget(m_labelDate, 2, 3);
    grid->addWidget(m_btnSearch, 3, 0);
    grid->addWidget(m_btnNew, 3, 1);
    grid->addWidget(m_checkLoginDlg, 3, 2, 1, 2);
    layout->addWidget(panel, 1, 0, 1, 5);

    m_btnOk = new QPushButton(QStringLiteral("确定"), this);
    m_btnCancel = new QPushButton(QStringLiteral("放弃"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons, 2, 0, 1, 5);

    m_editPassword->setEchoMode(QLineEdit::Password);
    SetOkButton(m_btnOk);
    m_btnOk->setDefault(true);
    connect(m_btnCancel, &QPushButton::clicked, this, &CTqzwFileDlg::reject);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CTqzwFileDlg::OnBrowse);
    connect(m_btnSearch, &QPushButton::clicked, this, &CTqzwFileDlg::OnSearch);
    connect(m_btnNew, &QPushButton::clicked, this, &CTqzwFileDlg::OnNew);
    // Qt sends activated only for the operator's own choice, so the preselection made by
    // FillOperators does not come through here.
    connect(m_comboOperator, &QComboBox::activated, this, [this](int) { OnOperatorCloseUp(); });
    resize(560, 260);
}

void CTqzwFileDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // Files are chosen, not typed.
    m_editFileName->setReadOnly(true);
    SetUpPasswordEdit(m_editPassword);
    const QDate today = QDate::currentDate();
    m_strDate =
        QStringLiteral("%1 年 %2 月 %3 日")
            .arg(QString::number(today.year()), QString::number(today.month()), QString::number(today.day()));
    EnableLoginServiceButtons(m_btnSearch, m_btnNew);

    // The file given at start is taken as if chosen, when it opens; otherwise nothing is.
    const QString initial = m_login.GetFilePath();
    // The path is taken out of m_login first. Left there, OnFileNameChange would find the same
    // path, skip the trial open and treat a file that may be gone as chosen.
    m_login.SetPathAndOperator(QString(), m_strOperatorNo);
    m_editFileName->clear();
    if (!initial.isEmpty())
        OnFileNameChange(initial);
    UpdateEnabling();
    DoDataExchange(false);
}

// Loading also writes m_strPassword into the field, so a refresh replaces whatever was typed since
// the last save. The operator list takes no part: CommitData reads it directly.
bool CTqzwFileDlg::DoDataExchange(bool save) {
    if (save) {
        m_strPassword = m_editPassword->text();
    } else {
        m_labelDate->setText(m_strDate);
        m_editPassword->setText(m_strPassword);
        m_labelUnit->setText(m_strUnitName);
        m_labelYear->setText(m_strYear);
    }
    return true;
}

void CTqzwFileDlg::UpdateEnabling() {
    const bool hasFile = !m_login.GetFilePath().isEmpty();
    m_comboOperator->setEnabled(hasFile);
    m_btnOk->setEnabled(hasFile);
    m_editPassword->setEnabled(hasFile);
}

void CTqzwFileDlg::OnBrowse() {
    QFileDialog chooser(this, windowTitle(), QFileInfo(m_login.GetFilePath()).path(), m_strFilter);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    if (!m_login.GetFilePath().isEmpty())
        chooser.selectFile(m_login.GetFilePath());
    if (platform::RunModalDialog(chooser) != platform::IDOK || chooser.selectedFiles().isEmpty())
        return;
    OnFileNameChange(chooser.selectedFiles().first());
}

// A path that fails the trial leaves m_login as it was, and the field goes back to the earlier
// file, or to empty when there was none. With an earlier file the last block still runs, so its
// operators are listed anew and a typed password is cleared. Another spelling of the same file
// skips the trial but gets the same refresh.
void CTqzwFileDlg::OnFileNameChange(const QString &path) {
    m_editFileName->setText(path);
    if (CleanLoginPath(path) != CleanLoginPath(m_login.GetFilePath())) {
        CLoginSession probe;
        // Set before the trial, so that it serves the opening and is still there when probe
        // replaces m_login.
        probe.m_pWindowServices = m_login.m_pWindowServices;
        bool ok = false;
        try {
            ok = probe.Open(path, QString(), false, m_strDefExt);
        } catch (const platform::DbError &) {
            ok = false;
        }
        probe.CloseDatabase();
        if (ok) {
            // The probe was never given the data root, so it is carried over by hand. The dialog
            // mode needs no such care, as CommitData sets it at OK.
            const QString root = m_login.m_strDataRoot;
            m_login = probe;
            m_login.m_strDataRoot = root;
        }
        m_editFileName->setText(m_login.GetFilePath());
    }
    UpdateEnabling();
    if (!m_login.GetFilePath().isEmpty()) {
        m_editPassword->setFocus();
        m_strUnitName.clear();
        DoDataExchange(false);
        FillOperators();
    }
}

void CTqzwFileDlg::FillOperators() {
    // The year shown is the file's name without its extension, "2024" for "2024.hsd"; it is not
    // read from the file.
    m_strYear = QFileInfo(m_login.GetFilePath()).completeBaseName();
    m_strPassword.clear();
    // The work is done on a copy, so the early return below leaves m_login untouched.
    CLoginSession copy(m_login);
    try {
        // Any operator will do to read the file: the one remembered may not be in it.
        if (!copy.Open(m_login.GetFilePath(), QString(), false, m_strDefExt)) {
            DoDataExchange(false);
            return;
        }
        m_strUnitName = copy.GetUnitName();
        m_comboOperator->clear();
        int remembered = -1;
        platform::Recordset rs(&copy.m_database);
        // VAL sorts by number: 20 comes before 101, where sorting as text would put it after.
        rs.Open(QStringLiteral("SELECT RTRIM(OPNO),RTRIM(NA) FROM OPR ORDER BY VAL(OPNO)"));
        for (; !rs.IsEOF(); rs.MoveNext()) {
            const QString no = rs.GetText(0).trimmed();
            // Operator 20 is listed as " 20  name", and CommitData cuts the first three characters
            // back to "20". The two must change together.
            m_comboOperator->addItem(
                QStringLiteral("%1  %2").arg(no.rightJustified(3), rs.GetText(1).trimmed()));
            if (no == m_strOperatorNo)
                remembered = m_comboOperator->count() - 1;
        }
        rs.Close();
        // Without a match the second entry is taken. With a single entry the index stays -1, which
        // deselects the entry Qt picks by itself when an empty combo box is filled, and OK then
        // reports that no operator is chosen.
        if (remembered < 0 && m_comboOperator->count() >= 2)
            remembered = 1;
        m_comboOperator->setCurrentIndex(remembered);
    } catch (const platform::DbError &) {
        // A list read halfway is emptied, so that OK cannot go on with it.
        m_comboOperator->clear();
    }
    copy.CloseDatabase();
    const QString root = m_login.m_strDataRoot;
    // The copy was opened with no operator, so the number m_login had is put back along with the
    // data root.
    const QString opno = m_login.GetOperatorNo();
    m_login = copy;
    m_login.m_strDataRoot = root;
    m_login.SetPathAndOperator(copy.GetFilePath(), opno);
    DoDataExchange(false);
}

void CTqzwFileDlg::OnOperatorCloseUp() {
    if (m_comboOperator->currentIndex() >= 0)
        m_editPassword->setFocus();
}

void CTqzwFileDlg::OnSearch() {
    QString path, location;
    if (!RunAccountSetSearch(this, path, location))
        return;
    // Finding the file already chosen changes nothing, which keeps the password typed so far. The
    // location is not needed here, as this dialog shows no group of account sets.
    if (CleanLoginPath(path) != CleanLoginPath(m_login.GetFilePath()))
        OnFileNameChange(path);
}

void CTqzwFileDlg::OnNew() {
    const QString suggested =
        m_login.GetFolder().isEmpty() ? platform::DataRoot() + QStringLiteral("/账套1") : m_login.GetFolder();
    QString folder, year;
    if (!RunNewYearFile(this, suggested, folder, year))
        return;
    // Nothing is put between folder and year, so folder has to end with a separator: "账套1/" and
    // "2024" give "账套1/2024.hsd".
    const QString path = folder + year + QLatin1Char('.') + m_strDefExt;
    if (CleanLoginPath(path) != CleanLoginPath(m_login.GetFilePath()))
        OnFileNameChange(path);
}

bool CTqzwFileDlg::CommitData() {
    // The box asks for the other dialog, so ticked means 0 here, while in CLoginDlg a ticked box
    // means 1.
    m_login.m_nFileDialogMode = m_checkLoginDlg->isChecked() ? 0 : 1;
    if (m_comboOperator->currentIndex() < 0) {
        platform::MessageBox(QStringLiteral("没有选择操作员！"), QString(),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        return false;
    }
    // Operator numbers are three characters; the list shows them right-aligned.
    const QString opno = m_comboOperator->currentText().left(3).trimmed();
    if (!OpenForLogin(m_login, m_login.GetFilePath(), opno, m_strDefExt, this))
        return false;
    // m_strPassword must have been filled by DoDataExchange(true) by now. A wrong password and a
    // refused stamp both keep the dialog open, with the database closed again, so OK can be tried
    // once more.
    return CheckPasswordAndStamp(m_login, m_strPassword, m_editPassword, this) == LoginCheck::Accepted;
}
