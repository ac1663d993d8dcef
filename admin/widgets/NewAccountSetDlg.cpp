/*
 * Runs a folder search for account sets inside the dialog and turns the chosen folder and year
 * into the path of a year file. The search runs synchronously within OnSearch, and the scanner's
 * progress callback processes pending events, so clicks and close requests can arrive while
 * OnSearch is still on the stack. m_bSearching marks that time: it turns the search button into a
 * stop button and makes CommitData, OnCancel and closeEvent refuse to finish the dialog.
 * m_strLocation normally holds the text of the location field, but during a search it holds the
 * folder being scanned. Choosing a folder fills the year list through FillYears.
 */
#include "admin/widgets/NewAccountSetDlg.h"

#include "admin/NewYearFile.h"
#include "app/FrameworkApp.h"
#include "app/LogTask.h"
#include "frame/widgets/LoginCommon.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/DbError.h"
#include "platform/settings/Paths.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FolderDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

namespace {

QString SearchButtonText() {
    return QStringLiteral("搜索");
}

QString NothingFoundText() {
    return QStringLiteral("在搜索位置中没有找到年度数据文件。");
}

} // namespace

// The extension is taken from the arguments because the application is attached to this window
// only in the body. m_scanner is built from m_strExtension, which therefore has to stay declared
// before it in the class.
CNewAccountSetDlg::CNewAccountSetDlg(int nOpenMode, QWidget *parent, CFrameworkApp *app)
    : CTqDlg(IDD, parent), m_nOpenMode(nOpenMode),
      m_strExtension(YearFileExtensionOf(app ? app : AppOf(parent))), m_scanner(m_strExtension) {
    SetWindowApp(this, app);
    setWindowTitle(QStringLiteral("建立新账套"));
    auto *grid = new QGridLayout(this);
    m_editLocation = new CFilterEdit(this);
    m_btnBrowse = new QPushButton(QStringLiteral("浏览..."), this);
    m_btnSearch = new QPushButton(SearchButtonText(), this);
    m_listSets = new QListWidget(this);
    m_listYears = new QListWidget(this);
    m_btnOpen = new QPushButton(QStringLiteral("打开"), this);
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_labelPicture = new QLabel(this);
    m_labelPicture->setFixedSize(47, 47);
    auto *locationLabel = new QLabel(QStringLiteral("&N.搜索位置："), this);
    locationLabel->setBuddy(m_editLocation);
    grid->addWidget(locationLabel, 0, 0);
    grid->addWidget(m_editLocation, 0, 1);
    grid->addWidget(m_btnBrowse, 0, 2);
    grid->addWidget(m_btnSearch, 0, 3);
    grid->addWidget(m_listSets, 1, 0, 3, 2);
    grid->addWidget(m_listYears, 1, 2, 1, 2);
    grid->addWidget(m_labelPicture, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOpen);
    buttons->addWidget(m_btnCancel);
    grid->addLayout(buttons, 4, 0, 1, 4);

    SetOkButton(m_btnOpen);
    connect(m_btnCancel, &QPushButton::clicked, this, &CNewAccountSetDlg::reject);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CNewAccountSetDlg::OnBrowse);
    // One button serves both actions. The click that stops a search is delivered by processEvents
    // inside the progress callback.
    connect(m_btnSearch, &QPushButton::clicked, this, [this] { m_bSearching ? OnStop() : OnSearch(); });
    connect(m_listSets, &QListWidget::currentRowChanged, this, [this](int) { FillYears(); });
    // A double click on a year acts like the open button, and CommitData still refuses it in open
    // mode 0.
    connect(m_listYears, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    // Overwrites m_strLocation with the scanned folder so that DrawSearchFrame can show it, which
    // is why OnSearch keeps the typed text aside. The callback returns true each time, and a stop
    // goes through m_scanner.Stop() instead.
    m_scanner.SetProgress([this](const QString &folder) {
        m_strLocation = folder;
        DrawSearchFrame();
        // Keeps the window alive during the search and lets the stop button through.
        QCoreApplication::processEvents();
        return true;
    });
    resize(560, 320);
}

CNewAccountSetDlg::~CNewAccountSetDlg() {
    m_scanner.Stop();
}

void CNewAccountSetDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // Paths here are written with "/", so only the other reserved characters are refused.
    m_editLocation->SetPattern(QStringLiteral("STRING NOT *?><|\""));
    m_editLocation->setMaxLength(260);
    m_btnOpen->setEnabled(m_nOpenMode != 0);
    DoDataExchange(false);
}

bool CNewAccountSetDlg::DoDataExchange(bool save) {
    if (save)
        m_strLocation = m_editLocation->text().trimmed();
    else
        m_editLocation->setText(m_strLocation);
    return true;
}

void CNewAccountSetDlg::OnBrowse() {
    // Takes over what was typed so that the folder dialog gets it as its start. Cancelling leaves
    // that text in place.
    DoDataExchange(true);
    CFolderDlg dlg(m_strLocation, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    m_strLocation = platform::FromWindowsPath(dlg.GetFolder());
    DoDataExchange(false);
}

void CNewAccountSetDlg::OnSearch() {
    DoDataExchange(true);
    // Set before the scanner starts, because events handled during the scan depend on it. The
    // location field becomes read-only rather than disabled, as it displays the progress, and the
    // search button stays enabled for stopping.
    m_bSearching = true;
    m_btnSearch->setText(QStringLiteral("停止"));
    m_editLocation->setReadOnly(true);
    m_btnOpen->setEnabled(false);
    m_btnCancel->setEnabled(false);
    m_btnBrowse->setEnabled(false);
    const QString typed = m_strLocation;
    m_listSets->clear();
    m_listYears->clear();
    m_scanner.Clear();

    // An empty location means a search of all places the scanner knows, otherwise just the typed
    // folder is searched.
    if (!typed.isEmpty())
        m_scanner.SearchFolder(platform::FromWindowsPath(typed));
    else
        m_scanner.SearchAll();
    // Runs after a stopped search too, so the folders the scanner has recorded by then can still
    // be chosen.
    for (const QString &folder : m_scanner.Found())
        m_listSets->addItem(folder);

    // Puts the typed text back in place of the last scanned folder while m_bSearching is still
    // set.
    m_strLocation = typed;
    DoDataExchange(false);
    m_bSearching = false;
    m_btnSearch->setText(SearchButtonText());
    m_editLocation->setReadOnly(false);
    m_btnOpen->setEnabled(m_nOpenMode != 0);
    m_btnCancel->setEnabled(true);
    m_btnBrowse->setEnabled(true);
    // The search picture shows a search at work: it goes when the search ends.
    m_labelPicture->clear();
    m_nTick = 0;
    m_nPicture = 0;
    // An empty result is reported for a search that ran to its end, not for one the user stopped.
    if (m_listSets->count() == 0 && !m_scanner.WasStopped()) {
        platform::MessageBox(NothingFoundText(), QString(), platform::MB_OK | platform::MB_ICONINFORMATION,
                             this);
        return;
    }

    // The open account set and its year come preselected.
    CFrameworkApp *app = AppOf(this);
    if (!app || app->GetLoginSession().GetFolder().isEmpty())
        return;
    // Both paths are cleaned before comparing, so /data/a/ and /data//a both match /data/a.
    const QString open = QDir::cleanPath(app->GetLoginSession().GetFolder());
    for (int row = 0; row < m_listSets->count(); ++row) {
        if (QDir::cleanPath(m_listSets->item(row)->text()) != open)
            continue;
        // The row change calls FillYears at once through the connected signal, so the year list is
        // filled before it is searched below. m_bSearching is already false here, so the location
        // field also changes to this folder.
        m_listSets->setCurrentRow(row);
        const QList<QListWidgetItem *> years =
            m_listYears->findItems(QString::number(app->GetLoginSession().GetYear()), Qt::MatchExactly);
        if (!years.isEmpty()) {
            m_listYears->setCurrentItem(years.first());
            try {
                WriteAppLog(this, 4, QStringLiteral("搜索账套"));
            } catch (const platform::DbError &) {
                // The search is done; a log that cannot take its row does not undo it.
            }
        }
        break;
    }
}

void CNewAccountSetDlg::OnStop() {
    m_scanner.Stop();
}

// Also runs when the folder list loses its current row, and then just empties the years. During a
// search the location is left alone because it shows the progress. The last year listed is
// preselected.
void CNewAccountSetDlg::FillYears() {
    QListWidgetItem *item = m_listSets->currentItem();
    m_listYears->clear();
    if (!item)
        return;
    if (!m_bSearching) {
        m_strLocation = item->text();
        DoDataExchange(false);
    }
    for (const QString &year : ListYearFiles(item->text(), m_strExtension))
        m_listYears->addItem(year);
    if (m_listYears->count() > 0)
        m_listYears->setCurrentRow(m_listYears->count() - 1);
}

void CNewAccountSetDlg::DrawSearchFrame() {
    // The picture changes on every fifth call and cycles through three bitmaps: calls 0, 5 and 10
    // use 405, 406 and 407, and call 15 uses 405 again. The tick wraps at 100, a multiple of 5, so
    // the rhythm is kept.
    if (m_nTick % 5 == 0) {
        const QImage picture = resources::ResourceRegistry::Instance().Bitmap(405 + m_nPicture % 3);
        if (!picture.isNull())
            m_labelPicture->setPixmap(QPixmap::fromImage(picture));
        ++m_nPicture;
    }
    m_nTick = (m_nTick + 1) % 100;
    DoDataExchange(false);
}

bool CNewAccountSetDlg::CommitData() {
    if (m_bSearching || m_nOpenMode == 0)
        return false;
    QListWidgetItem *set = m_listSets->currentItem();
    QListWidgetItem *year = m_listYears->currentItem();
    if (!set || !year) {
        // Clears a path left from an earlier choice, so that GetChosenPath cannot return it.
        m_strPath.clear();
        return false;
    }
    m_strPath = YearFilePath(set->text(), year->text(), m_strExtension);
    // GetLocation then returns the folder of the chosen set, even if the user searched from a
    // folder above it.
    m_strLocation = set->text();
    return true;
}

void CNewAccountSetDlg::OnCancel() {
    if (m_bSearching)
        return; // stop the search first
    m_strPath.clear();
    CTqDlg::OnCancel();
}

void CNewAccountSetDlg::closeEvent(QCloseEvent *event) {
    // A close request during a search only stops the scan. The window has to outlive the running
    // OnSearch, so the user closes it again afterwards.
    if (m_bSearching) {
        m_scanner.Stop();
        event->ignore();
        return;
    }
    CTqDlg::closeEvent(event);
}
