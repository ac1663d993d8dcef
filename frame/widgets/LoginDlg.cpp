#include "frame/widgets/LoginDlg.h"

#include "app/DbErrorText.h"
#include "app/LoginSession.h"
#include "app/PathChecker.h"
#include "frame/widgets/LoginCommon.h"
#include "frame/widgets/LoginServices.h"
#include "frame/widgets/OperatorList.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FolderDlg.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/WaitBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTimer>

namespace {

// Visits root and every folder below it once: a folder reached again through a symbolic link
// is passed by, so link loops end, and the system's own trees are never entered.
template <typename Visit> void WalkFolders(const QString &root, Visit visit) {
    QSet<QString> visited;
    std::function<void(const QString &)> walk = [&](const QString &folder) {
        if (EnterFolderOnce(folder, visited).isEmpty())
            return;
        const QDir dir(folder);
        // Sub-folders first, then the folder's own files.
        for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            walk(sub.filePath());
        visit(dir);
    };
    if (!root.isEmpty())
        walk(CleanLoginPath(root));
}

} // namespace

void CLoginSetList::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    const QList<QAction *> actions = popup->actions();
    for (int index : {8, 7, 6, 5, 3, 2, 0})
        if (index < actions.size())
            popup->removeAction(actions[index]);
}

bool CLoginSetList::IsCommandAllowed(int id) {
    if (id == ListCmd::Open) {
        QList<int> rows;
        GetSelectedIndices(rows);
        return rows.size() == 1;
    }
    return true;
}

void CLoginSetList::OnOpenItem() {
    if (auto *dlg = qobject_cast<CTqDlg *>(window()))
        dlg->OnOK();
}

CLoginDlg::CLoginDlg(const QString &operatorNo, const QString &filePath, const QString &root, QWidget *parent)
    : CTqDlg(IDD, parent), m_strOperatorNo(operatorNo), m_strFilePath(filePath),
      m_strExtension(YearFileExtension(parent)) {
    m_login.SetPathAndOperator(filePath, operatorNo);
    m_login.m_strDataRoot = root;
    setWindowTitle(QStringLiteral("打开Norvan数据文件"));
    BuildControls();
}

CLoginDlg::~CLoginDlg() {
    if (m_pTimer)
        m_pTimer->stop();
    // The root field loses its focus while the dialog's children are destroyed and says its
    // editing finished; by then this dialog is gone, so it must no longer be told.
    if (m_editRoot)
        m_editRoot->disconnect(this);
}

void CLoginDlg::BuildControls() {
    auto *grid = new QGridLayout(this);
    m_editRoot = new QLineEdit(this);
    m_btnBrowse = new QPushButton(QStringLiteral("&B.浏览"), this);
    m_comboYear = new QComboBox(this);
    m_list = new CLoginSetList(this);
    m_comboOperator = new QComboBox(this);
    m_editPassword = new CFilterEdit(this);
    m_checkFileDialog = new QCheckBox(QStringLiteral("&G"), this);
    m_btnOk = new QPushButton(QStringLiteral("&O.打开"), this);
    m_btnCancel = new QPushButton(QStringLiteral("&X.取消"), this);
    m_labelClock = new QLabel(this);
    m_btnSearch = new QPushButton(QStringLiteral("&F.搜索"), this);
    m_btnNew = new QPushButton(QStringLiteral("&N.新建"), this);

    grid->addWidget(new QLabel(QStringLiteral("账套组位置:"), this), 0, 0);
    grid->addWidget(m_editRoot, 0, 1, 1, 3);
    grid->addWidget(m_btnBrowse, 0, 4);
    auto *yearLabel = new QLabel(QStringLiteral("&Y.年度:"), this);
    yearLabel->setBuddy(m_comboYear);
    grid->addWidget(yearLabel, 1, 0);
    grid->addWidget(m_comboYear, 1, 1);
    grid->addWidget(m_labelClock, 1, 2, 1, 3);
    grid->addWidget(m_list, 2, 0, 1, 5);
    auto *opLabel = new QLabel(QStringLiteral("&C.操作员:"), this);
    opLabel->setBuddy(m_comboOperator);
    grid->addWidget(opLabel, 3, 0);
    grid->addWidget(m_comboOperator, 3, 1);
    auto *pwLabel = new QLabel(QStringLiteral("&K.口令:"), this);
    pwLabel->setBuddy(m_editPassword);
    grid->addWidget(pwLabel, 3, 2);
    grid->addWidget(m_editPassword, 3, 3, 1, 2);
    auto *nextTime = new QHBoxLayout;
    // The two texts beside the check box read as one phrase, without a gap between them.
    nextTime->setSpacing(0);
    nextTime->addWidget(m_checkFileDialog);
    nextTime->addSpacing(4);
    nextTime->addWidget(new QLabel(QStringLiteral("下次用文件"), this));
    nextTime->addWidget(new QLabel(QStringLiteral("对话框打开"), this));
    nextTime->addStretch();
    grid->addLayout(nextTime, 4, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_btnSearch, m_btnNew, m_btnOk, m_btnCancel})
        buttons->addWidget(b);
    grid->addLayout(buttons, 4, 2, 1, 3);

    m_editPassword->setEchoMode(QLineEdit::Password);
    SetOkButton(m_btnOk);
    m_btnOk->setDefault(true);
    connect(m_btnCancel, &QPushButton::clicked, this, &CLoginDlg::reject);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CLoginDlg::OnBrowse);
    connect(m_btnSearch, &QPushButton::clicked, this, &CLoginDlg::OnSearch);
    connect(m_btnNew, &QPushButton::clicked, this, &CLoginDlg::OnNew);
    connect(m_comboYear, &QComboBox::activated, this, [this](int) { OnYearCloseUp(); });
    connect(m_comboOperator, &QComboBox::activated, this, [this](int) { OnOperatorCloseUp(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CLoginDlg::OnListItemChanged);
    connect(m_editRoot, &QLineEdit::editingFinished, this, [this] { FollowTypedRoot(); });
    resize(620, 420);
}

void CLoginDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    SetUpPasswordEdit(m_editPassword);
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &CLoginDlg::OnTimer);
    m_pTimer->start(1000);
    OnTimer();
    m_strPassword.clear();

    // The remembered file, when it still opens, gives the year to show.
    // Quietly: a remembered file that does not open only shows no year here. Its row, once
    // chosen in the list, says why when its operators cannot be read.
    const auto tryOpen = [this](const QString &opno) {
        try {
            return !m_strFilePath.isEmpty() && m_login.Open(m_strFilePath, opno, false, m_strExtension);
        } catch (const platform::DbError &) {
            return false;
        }
    };
    bool opened = tryOpen(m_strOperatorNo);
    if (!opened && !m_strOperatorNo.isEmpty()) {
        // The remembered operator may have gone from the file; the file still gives its year.
        // The operator list then preselects as for any operator the file lacks.
        const QString remembered = m_strOperatorNo;
        opened = tryOpen(QString());
        m_login.SetPathAndOperator(m_login.GetFilePath(), remembered);
    }
    m_strYear = opened ? QString::number(m_login.GetYear()) : QString();
    m_login.CloseDatabase();
    m_strRoot = m_login.m_strDataRoot;
    m_strFilePath = m_login.GetFilePath();
    m_strOperatorNo = m_login.GetOperatorNo();

    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_list->SetSingleSelection(true);
    m_list->InsertColumns({130, 65, 400},
                          {QStringLiteral("账套名"), QStringLiteral("主管"), QStringLiteral("文件名")});
    m_list->InitList();
    m_list->SetViewType(ViewTypeOfStyle(m_nListStyle));

    EnableLoginServiceButtons(m_btnSearch, m_btnNew);

    DoDataExchange(false);
    CWaitBox wait;
    FillYearCombo();
}

bool CLoginDlg::DoDataExchange(bool save) {
    if (save) {
        m_strRoot = m_editRoot->text().trimmed();
        m_strPassword = m_editPassword->text();
    } else {
        m_editRoot->setText(m_strRoot);
        m_editPassword->setText(m_strPassword);
    }
    return true;
}

CTqListCtrl::ViewType CLoginDlg::ViewTypeOfStyle(int style) {
    switch (style & 3) {
    case 1:
        return CTqListCtrl::Report;
    case 2:
        return CTqListCtrl::SmallIcon;
    case 3:
        return CTqListCtrl::ListView;
    default:
        return CTqListCtrl::LargeIcon;
    }
}

int CLoginDlg::StyleOfViewType(CTqListCtrl::ViewType type) {
    switch (type) {
    case CTqListCtrl::Report:
        return 1;
    case CTqListCtrl::SmallIcon:
        return 2;
    case CTqListCtrl::ListView:
        return 3;
    default:
        return 0;
    }
}

QMap<int, QStringList> CLoginDlg::FindYearFiles(const QString &root, const QString &extension) {
    QMap<int, QStringList> files;
    WalkFolders(root, [&](const QDir &dir) {
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files, QDir::Name)) {
            if (file.suffix().compare(extension, Qt::CaseInsensitive) != 0)
                continue;
            const QString name = file.completeBaseName();
            bool ok = false;
            const int year = name.toInt(&ok);
            // Only names that are the plain decimal text of a year count ("02005" does not);
            // other numbers would stretch the year list over centuries.
            if (!ok || QString::number(year) != name || year < 1990 || year > 9999)
                continue;
            files[year] << file.filePath();
        }
    });
    return files;
}

void CLoginDlg::FillYearCombo() {
    m_comboYear->clear();
    m_strListedRoot = m_strRoot;
    // One walk of the tree gives both the range of years and the files of the year shown.
    const QMap<int, QStringList> yearFiles = FindYearFiles(m_strRoot, m_strExtension);
    if (yearFiles.isEmpty()) {
        m_strYear.clear();
    } else {
        const int minYear = yearFiles.firstKey();
        const int maxYear = yearFiles.lastKey();
        if (m_strYear.isEmpty())
            m_strYear = QString::number(QDate::currentDate().year());
        for (int y = minYear; y <= maxYear; ++y)
            m_comboYear->addItem(QString::number(y));
        if (m_strYear > QString::number(maxYear))
            m_strYear = QString::number(maxYear);
        else if (m_strYear < QString::number(minYear))
            m_strYear = QString::number(minYear);
        for (int i = 0; i < m_comboYear->count(); ++i) {
            if (m_comboYear->itemText(i).startsWith(m_strYear)) {
                m_comboYear->setCurrentIndex(i);
                break;
            }
        }
    }
    if (m_strYear.isEmpty())
        m_comboYear->setCurrentIndex(-1);
    DoDataExchange(false);
    FillAccountSetList(yearFiles);
}

void CLoginDlg::FillAccountSetList(const QMap<int, QStringList> &yearFiles) {
    const QSignalBlocker block(m_list);
    m_list->clear();
    if (m_comboYear->currentIndex() < 0) {
        FillOperatorCombo();
        return;
    }
    m_strYear = m_comboYear->currentText();
    QList<QStringList> rows;
    for (const QString &file : yearFiles.value(m_strYear.toInt())) {
        CLoginSession probe;
        probe.m_pWindowServices = m_login.m_pWindowServices;
        try {
            // Any operator will do to read the header: a file without "101" is listed all the
            // same, as only the login at OK names the operator.
            if (!probe.Open(file, QString(), false, m_strExtension))
                continue;
        } catch (const platform::DbError &) {
            continue;
        }
        rows.append({probe.GetUnitName(), probe.GetSupervisor(), probe.GetFilePath()});
        probe.CloseDatabase();
    }
    // The icon views show the first column only: account sets of one unit name (new sets are
    // all "××单位") are told apart by their folder's name.
    QHash<QString, int> names;
    for (const QStringList &row : std::as_const(rows))
        ++names[row[0]];
    for (QStringList &row : rows) {
        if (names.value(row[0]) > 1)
            row[0] += QStringLiteral("（%1）").arg(QFileInfo(row[2]).dir().dirName());
        m_list->AppendItem(row, 0);
        // Whatever the view shows, the pointer on a set names it whole with its person in
        // charge and its file.
        m_list->topLevelItem(m_list->topLevelItemCount() - 1)
            ->setToolTip(0, QStringLiteral("账套名：%1\n主管：%2\n文件名：%3")
                                .arg(row[0], row[1], QDir::toNativeSeparators(row[2])));
    }
    m_list->SetViewType(m_list->GetViewType()); // icons for the new rows
    int select = -1;
    const QString wanted = CleanLoginPath(m_strFilePath);
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (CleanLoginPath(m_list->GetItemText(row, 2)).compare(wanted, Qt::CaseInsensitive) == 0) {
            select = row;
            break;
        }
    }
    if (select < 0 && m_list->GetItemCount() > 0)
        select = 0;
    if (select >= 0) {
        QTreeWidgetItem *item = m_list->topLevelItem(select);
        m_list->setCurrentItem(item);
        item->setSelected(true);
        m_list->scrollToItem(item);
    }
    FillOperatorCombo();
}

QString CLoginDlg::SelectedPath() const {
    const int row = m_list->GetFirstSelectedItem();
    return row < 0 ? QString() : m_list->GetItemText(row, 2);
}

void CLoginDlg::FillOperatorCombo() {
    m_strPassword.clear();
    m_comboOperator->clear();
    DoDataExchange(false);
    const QString path = SelectedPath();
    if (path.isEmpty())
        return;
    CLoginSession probe;
    probe.m_pWindowServices = m_login.m_pWindowServices;
    COperatorArray operators;
    try {
        if (!probe.Open(path, QString(), false, m_strExtension))
            return;
        COperatorRecord::LoadAll(operators, probe.m_database, true);
    } catch (const platform::DbError &e) {
        // The file was chosen: its empty operator list says why.
        platform::ReportError(DbFailureText(LoginErrorText(-13, 0, m_strExtension), e));
        return;
    }
    probe.CloseDatabase();
    for (const COperatorRecord &op : operators)
        m_comboOperator->addItem(op.m_strNo + QLatin1Char(' ') + op.m_strName);

    int select = -1;
    for (int i = 0; i < m_comboOperator->count(); ++i) {
        if (m_comboOperator->itemText(i).startsWith(m_strOperatorNo)) {
            select = i;
            break;
        }
    }
    if (select < 0 && m_comboOperator->count() >= 2)
        select = 1; // the first is normally the administrator
    m_comboOperator->setCurrentIndex(select);
    if (select >= 0)
        m_editPassword->setFocus();
}

void CLoginDlg::OnListItemChanged() {
    FillOperatorCombo();
}

bool CLoginDlg::FollowTypedRoot() {
    const QString typed = m_editRoot->text().trimmed();
    if (CleanLoginPath(typed) == CleanLoginPath(m_strListedRoot))
        return false;
    m_strRoot = typed;
    m_strYear.clear();
    CWaitBox wait;
    FillYearCombo();
    return true;
}

void CLoginDlg::OnYearCloseUp() {
    if (m_comboYear->currentText() != m_strYear) {
        CWaitBox wait;
        FillAccountSetList(FindYearFiles(m_strRoot, m_strExtension));
    }
}

void CLoginDlg::OnOperatorCloseUp() {
    m_editPassword->setFocus();
    if (!m_comboOperator->currentText().startsWith(m_strOperatorNo)) {
        m_strPassword.clear();
        m_editPassword->clear();
    }
}

void CLoginDlg::OnBrowse() {
    DoDataExchange(true);
    CFolderDlg dlg(m_strRoot, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    const QString folder = platform::FromWindowsPath(dlg.GetFolder());
    if (CleanLoginPath(folder) == CleanLoginPath(m_strListedRoot))
        return;
    m_strRoot = folder;
    m_strYear.clear();
    DoDataExchange(false);
    CWaitBox wait;
    FillYearCombo();
}

void CLoginDlg::OnSearch() {
    QString path, location;
    if (!RunAccountSetSearch(this, path, location))
        return;
    ShowChosenFile(location, path, QString::number(QDate::currentDate().year()));
}

void CLoginDlg::OnNew() {
    if (!LoginServices().newYearFile)
        return;
    DoDataExchange(true);
    // With no account set yet the new file gets a folder of its own under the data root.
    const QString root = m_strRoot.isEmpty() ? platform::DataRoot() : CleanLoginPath(m_strRoot);
    QString folder, year;
    if (!RunNewYearFile(this, root + QStringLiteral("/账套1"), folder, year))
        return;
    // The group keeps its place: the list goes on showing all its account sets, the new one
    // chosen. A set made outside the group shows from its own parent folder.
    const QString made = CleanLoginPath(folder);
    const QString group = made.compare(root, Qt::CaseInsensitive) == 0 ||
                                  made.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive)
                              ? root
                              : QFileInfo(made).dir().path();
    ShowChosenFile(group, folder + year + QLatin1Char('.') + m_strExtension, year);
}

void CLoginDlg::ShowChosenFile(const QString &root, const QString &filePath, const QString &year) {
    m_strRoot = root;
    m_strFilePath = filePath;
    m_strYear = year;
    // A file found or made anew is first offered to the administrator.
    m_strOperatorNo = QStringLiteral("101");
    DoDataExchange(false);
    CWaitBox wait;
    FillYearCombo();
}

void CLoginDlg::OnTimer() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    m_labelClock->setText(QString::asprintf("%4d年%2d月%2d日  %2d时%2d分%2d秒", d.year(), d.month(), d.day(),
                                            t.hour(), t.minute(), t.second()));
}

bool CLoginDlg::CommitData() {
    // A root typed and confirmed at once shows its account sets first; the next OK opens one.
    if (FollowTypedRoot()) {
        m_list->setFocus();
        return false;
    }
    m_nListStyle = StyleOfViewType(m_list->GetViewType());
    m_login.m_nFileDialogMode = m_checkFileDialog->isChecked() ? 1 : 0;
    m_login.m_strDataRoot = m_strRoot;

    if (m_list->GetFirstSelectedItem() < 0) {
        platform::MessageBox(QStringLiteral("未选择年度文件！"), QString(),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        m_list->setFocus();
        return false;
    }
    m_strFilePath = SelectedPath();
    if (m_comboOperator->currentIndex() < 0) {
        platform::MessageBox(QStringLiteral("未选择操作员！"), QString(),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        m_comboOperator->setFocus();
        return false;
    }
    const QString entry = m_comboOperator->currentText();
    const QString opno = entry.section(QLatin1Char(' '), 0, 0);

    if (!OpenForLogin(m_login, m_strFilePath, opno, m_strExtension, this)) {
        m_list->setFocus();
        return false;
    }
    QDir::setCurrent(m_login.GetFolder());

    // Every login checks the password: changing year files as the same operator is no
    // exception, as the start-up checks it again all the same.
    const LoginCheck check = CheckPasswordAndStamp(m_login, m_strPassword, m_editPassword, this);
    if (check == LoginCheck::StampRefused)
        m_list->setFocus();
    return check == LoginCheck::Accepted;
}
