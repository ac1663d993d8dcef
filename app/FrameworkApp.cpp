#include "app/FrameworkApp.h"

#include "app/AppCommands.h"
#include "app/AppContext.h"

#include "app/BusinessMonths.h"
#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/ModuleBroadcasts.h"
#include "app/PathChecker.h"
#include "app/ProductInfo.h"
#include "app/SysCsCodes.h"
#include "app/SysCsRecord.h"
#include "app/SystemTables.h"
#include "app/TqDataType.h"
#include "app/VersionStamp.h"
#include "app/YearFileOpenWait.h"
#include "platform/db/BusyTimeout.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Registry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr int kLeftDockBar = 0xE81C;

// How often work that goes on without its log looks whether its last document window has closed.
constexpr int kEndWithoutLogCheckMs = 300;

// The value of a SysCsTab row, or nothing when the row does not exist.
bool FindSysCsValue(platform::Database &db, int cs, int csn, QString &value) {
    CSysCsRecord row;
    if (CSysCsRecord(&db).Find(cs, csn, row) <= 0)
        return false;
    value = row.CsVal;
    return true;
}

int TextToIntOrZero(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

void ShowDbError(const platform::DbError &e) {
    platform::ReportError(DbErrorText(e));
}

// session.Open with its database errors shown: a file that fails after its checks is closed
// again and answers false, as one that fails a check does.
bool OpenSession(CLoginSession &session, const QString &file, const QString &opNo, bool bShowErrors,
                 const QString &extension) {
    try {
        const YearFileOpenWaitFactory *wait =
            FindWindowHook<YearFileOpenWaitFactory>(session.m_pWindowServices);
        const std::shared_ptr<void> shown = wait && *wait ? (*wait)() : nullptr;
        return session.Open(file, opNo, bShowErrors, extension);
    } catch (const platform::DbError &e) {
        ShowDbError(e);
        session.CloseDatabase();
        return false;
    }
}

} // namespace

// The descriptor base reaches the application through these.
const CWindowServices *CTqDataType::GetWindowServices() const {
    if (m_pWindowServices)
        return m_pWindowServices;
    return m_pApp ? &m_pApp->GetWindowServices() : nullptr;
}

void AddDataTypeTemplate(CFrameworkApp *pApp, CTqDataType *pDataType, platform::DocTemplate *pTemplate) {
    if (pApp)
        pApp->AddDataTypeTemplate(pDataType, pTemplate);
    else if (pTemplate)
        qWarning("A document template was registered with no application to own it.");
}

CFrameworkApp::CFrameworkApp() {
    m_log.SetModules(&m_dataTypes);
    m_log.SetWindowServices(&m_windowServices);
    m_loginSession.m_pWindowServices = &m_windowServices;
    // A command's write on the year file that finds another program holding it waits through the
    // one visible, cancellable wait before it fails as busy and is offered to run again.
    InstallWriteLockWait(m_loginSession.m_database, &m_windowServices);
}

CFrameworkApp::~CFrameworkApp() = default;

CTqDataType *GetCurrentDataType(const CFrameworkApp &app) {
    if (!app.GetMainFrame())
        return nullptr;
    const int tab = app.GetMainFrame()->GetSelectedTab();
    const QList<CTqDataType *> &types = app.GetDataTypes();
    return tab >= 0 && tab < types.size() ? types[tab] : nullptr;
}

CTqDataType *FindDataTypeByTab(const CFrameworkApp &app, int nModuleNo) {
    return FindDataType(app.GetDataTypes(), nModuleNo);
}

QString GetExeShortPath() {
    const QString base = platform::ProgramBaseName();
    return platform::ProgramFolder() + QLatin1Char('/') + base;
}

void CFrameworkApp::AddDataTypeTemplate(CTqDataType *pDataType, platform::DocTemplate *pTemplate) {
    if (pDataType && !m_dataTypes.contains(pDataType)) {
        pDataType->SetApplication(this);
        m_dataTypes.append(pDataType);
    }
    if (pTemplate)
        AdoptDocTemplate(pTemplate);
}

void CFrameworkApp::AdoptDocTemplate(platform::DocTemplate * /*pTemplate*/) {
    qWarning("A document template needs the window side's document manager; it is not kept.");
}

QString CFrameworkApp::GetProgramKey() const {
    return m_strInternalName.isEmpty() ? QString() : LoginSettingsKey(m_strInternalName, m_strVersion);
}

CTqDataType *CFrameworkApp::AdoptDataType(std::unique_ptr<CTqDataType> pDataType) {
    pDataType->SetProgramKey(GetProgramKey());
    pDataType->SetApplication(this);
    m_ownedDataTypes.push_back(std::move(pDataType));
    return m_ownedDataTypes.back().get();
}

void CFrameworkApp::CreateSystemTables(platform::Database &db) {
    broadcast::CreateSystemTables(db, m_dataTypes);
}

void CFrameworkApp::InsertDefaultRows(platform::Database &db, int nYear) {
    broadcast::InsertDefaultRows(db, nYear, m_dataTypes);
}

void CFrameworkApp::GetRights(QStringList &codes, QStringList &names) {
    broadcast::GetRights(codes, names, m_dataTypes);
}

bool CFrameworkApp::IsValueUnreferenced(platform::Database &db, const QString &key, const QString &value,
                                        const int *pNumber) {
    return broadcast::IsValueUnreferenced(db, key, value, pNumber, m_dataTypes);
}

void CFrameworkApp::UpdateValueReferences(platform::Database &db, const QString &key, const QString &oldValue,
                                          const QString &newValue, const int *pOldNumber,
                                          const int *pNewNumber) {
    broadcast::UpdateValueReferences(db, key, oldValue, newValue, pOldNumber, pNewNumber, m_dataTypes);
}

void CFrameworkApp::GetDefaultPageSettings(int nFlag, const QString &fieldMode,
                                           CFormPageSettings *pSettings) {
    broadcast::GetDefaultPageSettings(nFlag, fieldMode, pSettings, m_dataTypes);
}

void CFrameworkApp::CopySystemTables(platform::Database &source, platform::Database &dest) {
    broadcast::CopySystemTables(source, dest, m_dataTypes);
}

void CFrameworkApp::GetOperationNames(QList<int> &ids, QStringList &names) {
    broadcast::GetOperationNames(ids, names, m_dataTypes);
}

bool CFrameworkApp::AllowSubjectCode(const QString &table, const QString &code) {
    return broadcast::AllowSubjectCode(table, code);
}

bool CFrameworkApp::CanChangeBusinessMonths(int nMonth, const QString &newDate, const QString &oldDate) {
    return broadcast::CanChangeBusinessMonths(nMonth, newDate, oldDate, m_dataTypes);
}

void CFrameworkApp::OnBusinessMonthsChanged(int nMonth, const QString &newDate, const QString &oldDate) {
    broadcast::OnBusinessMonthsChanged(nMonth, newDate, oldDate, m_dataTypes);
}

int CFrameworkApp::EvaluateFetchFunction(CCaculateChild *pEval, const QString &name, const QString &args,
                                         QString &result, int *pType) {
    return broadcast::EvaluateFetchFunction(pEval, name, args, result, pType, m_dataTypes);
}

void CFrameworkApp::CollectPrintFields(int nReserved, int nForm, QList<int> &ids, QStringList &names,
                                       platform::Database &db) {
    broadcast::CollectPrintFields(nReserved, nForm, ids, names, db, m_dataTypes);
}

QString CFrameworkApp::GetExchangeDescription(platform::Database &db) {
    return broadcast::GetExchangeDescription(db, m_dataTypes);
}

QString CFrameworkApp::GetVersionStamp() const {
    return m_strTitle + QStringLiteral("（") + m_strVersion + QStringLiteral("版）");
}

void CFrameworkApp::QuitProgram(int nExitCode) {
    std::exit(nExitCode);
}

bool CFrameworkApp::OpenSystemDatabase() {
    const QString path = platform::ParameterDatabasePath();
    if (path.isEmpty())
        return false;
    // A file another program holds is waited for briefly and visibly, never by the engine.
    if (QFileInfo::exists(path)) {
        const FileWaitResult waited = RunWhenFileFree(&m_windowServices, path, [&] {
            platform::Database probe;
            probe.SetBusyTimeout(kFileWaitStepMs);
            try {
                probe.Open(path);
            } catch (const platform::DbError &e) {
                if (IsDbBusy(e))
                    throw;
                // Any other failure is the opening's below.
            }
        });
        if (waited == FileWaitResult::InUse)
            platform::ShowMessage(DbBusyText(), platform::MB_OK | platform::MB_ICONWARNING);
        if (waited != FileWaitResult::Done)
            return false;
    }
    // Without it the program cannot start: the operator is told which file and why.
    try {
        if (QFileInfo::exists(path))
            m_systemDatabase.Open(path);
    } catch (const platform::DbError &e) {
        // An unreadable file is left alone; a new one cannot be made over it either.
        platform::ReportError(DbFailureText(QStringLiteral("无法打开系统参数文件“%1”！").arg(path), e));
        return false;
    }
    if (!m_systemDatabase.IsOpen()) {
        if (QFileInfo::exists(path))
            return false;
        try {
            m_systemDatabase.Create(path);
        } catch (const platform::DbError &e) {
            platform::ReportError(DbFailureText(QStringLiteral("无法建立系统参数文件“%1”！").arg(path), e));
            return false;
        }
        for (const QString &sql : ParameterTableStatements())
            m_systemDatabase.Execute(sql, platform::dbFailOnError);
    }
    if (m_loadPlacements)
        m_loadPlacements(&m_systemDatabase);
    QString logSwitch;
    FindSysCsValue(m_systemDatabase, syscs::kLogSwitch, syscs::kLogSwitchRow, logSwitch);
    m_log.SetOn(logSwitch.trimmed() != QLatin1String("0"));
    return true;
}

platform::FileTypeRegistration CFrameworkApp::FileTypeInfo() const {
    platform::FileTypeRegistration info;
    info.dataExtension = m_strFileExt.isEmpty() ? QStringLiteral("hsd") : m_strFileExt;
    info.dataTypeText = m_strFileType;
    info.programPath = QCoreApplication::applicationFilePath();
    info.programTitle = m_strTitle;
    return info;
}

bool CFrameworkApp::InitInstance() {
    try {
        if (!OpenSystemDatabase())
            return false;
    } catch (const platform::DbError &e) {
        ShowDbError(e);
        return false;
    }
    SetProductInfo();
    if (!m_strTitle.isEmpty())
        platform::SetMessageBoxCaption(m_strTitle);
    CreateDataTypes();
    if (!CreateMainFrame())
        return false;
    RegisterFileTypes();

    // Only a new start or one file to open; printing and other shell commands end the program.
    QString file;
    if (m_commandLine.size() > 1)
        return false;
    if (m_commandLine.size() == 1) {
        file = m_commandLine.first();
        if (file.startsWith(QLatin1Char('-')) || (file.startsWith(QLatin1Char('/')) && file.size() == 2))
            return false;
    }
    if (m_pMainFrame)
        m_pMainFrame->ShowMaximized();
    if (!OpenYearFile(file))
        return false;
    RestoreModuleTab();
    return true;
}

void CFrameworkApp::RestoreModuleTab() {
    if (!m_pMainFrame)
        return;
    QString value;
    if (!m_systemDatabase.IsOpen() ||
        !FindSysCsValue(m_systemDatabase, syscs::kTemplateBox, syscs::kTemplateBoxModuleTab, value)) {
        m_pMainFrame->SelectTab(0);
        return;
    }
    int tab = TextToIntOrZero(value);
    if (tab < 0 || tab >= m_pMainFrame->GetTabCount())
        tab = 0;
    m_pMainFrame->SelectTab(0);
    m_pMainFrame->SelectTab(tab);
}

void CFrameworkApp::RestoreTemplateBoxPlacement() {
    QString value;
    if (!m_pMainFrame || !m_systemDatabase.IsOpen() ||
        !FindSysCsValue(m_systemDatabase, syscs::kTemplateBox, syscs::kTemplateBoxGeometry, value))
        return;
    int values[3] = {250, 150, kLeftDockBar};
    const QStringList parts = value.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int v = parts[i].toInt(&ok);
        if (!ok)
            break; // the rest keep their defaults, as a scan stops at the first bad field
        values[i] = v;
    }
    int cx = values[0], cy = values[1];
    const QSize client = m_pMainFrame->GetClientSize();
    const int w = client.width(), h = client.height();
    const bool inside = cx >= w / 6 && cx < 5 * w / 6 && cy >= h / 6 && cy < 5 * h / 6;
    if (!inside) {
        cx = 250;
        cy = 150;
    }
    m_pMainFrame->SetTemplateBoxPlacement(cx, cy, values[2] & 0xE81F);
}

bool CFrameworkApp::OpenYearFile(const QString &file) {
    const bool bRelogin = m_loginSession.IsOpen() && m_loginSession.m_database.IsOpen();
    // Checked here, not only by the command's enabling: whoever asks for a re-login, no document
    // may be left holding the database object the re-login reopens on another file.
    if (bRelogin && HasOpenDocuments()) {
        platform::Warn(CloseDocumentsFirstText());
        return false;
    }
    try {
        return OpenYearFileSteps(file);
    } catch (const platform::DbError &e) {
        // A file that fails after its checks must not end the program abnormally: it goes as a
        // file that cannot be opened goes, at start-up and on a re-login alike.
        ShowDbError(e);
        m_loginSession.CloseDatabase();
        if (bRelogin)
            EndLogAndQuit(0);
        return false;
    }
}

bool CFrameworkApp::OpenYearFileSteps(const QString &fileArg) {
    CLoginSession &session = m_loginSession;
    const QString prevOpNo = session.GetOperatorNo();
    const QString prevOpName = session.GetOperatorName();
    const QString prevLabel =
        session.IsOpen() ? session.GetOperatorLabel() : QStringLiteral("()"); // nobody logged in yet
    QString file;
    QString opNo;
    QString rootDir = GetDefaultDataRoot();
    int fileDialogMode = 1;
    int listStyle = 0;

    const bool bRelogin = session.IsOpen() && session.m_database.IsOpen();
    if (bRelogin) {
        file = session.GetFilePath();
        opNo = session.GetOperatorNo();
        rootDir = session.m_strDataRoot;
        fileDialogMode = session.m_nFileDialogMode;
        listStyle = session.m_nListStyle;
    } else if (!fileArg.isEmpty()) {
        file = fileArg;
        if (!OpenSession(session, file, QString(), true, m_strFileExt))
            return false;
        file = session.GetFilePath();
        opNo = session.GetOperatorNo();
    } else {
        bool ok = ReadLoginSettings(file, opNo, m_strInternalName, m_strVersion, rootDir, fileDialogMode,
                                    listStyle);
        if (ok) {
            // A remembered file that is gone is forgotten quietly; one that is there but
            // damaged or locked says why, and the operator chooses another. Only the file is
            // checked here: nobody logs in yet, and an operator who has left the file since
            // merely is not preselected by the dialog.
            const bool bExists = QFileInfo::exists(platform::FromWindowsPath(file));
            ok = OpenSession(session, file, QString(), bExists, m_strFileExt);
        }
        if (!ok) {
            file.clear();
            opNo.clear();
            fileDialogMode = 0;
            listStyle = 0;
        }
    }
    session.CloseDatabase();
    // What a cancelled re-login goes back to, whatever was tried in between.
    const QString reloginFile = file;
    const QString reloginOpNo = opNo;

    // Brings the freshly opened file up to date: calendar, version stamp, every module's tables,
    // the year-file upgrades. Each step writes only what is missing or wrong. The first try's
    // transactions take the write lock only at their first write, so an up-to-date file is merely
    // read, also while another program writes it. A write that finds the file held fails at once
    // there (a lock taken after reading cannot be waited for): the steps then run again, from a
    // fresh transaction each, within the one visible, cancellable wait, now taking the write lock
    // as each transaction begins, so that they wait for it rather than fail on it. What the steps
    // tell the operator they tell after their commit, so a step run again tells nothing twice. A
    // file still held when the wait ends is in use: the operator is told so and chooses again.
    const auto prepareYearFile = [&] {
        platform::Database &db = session.m_database;
        // The wait here is the one for the whole preparation, not one for each write.
        platform::ScopedWriteLockWait oneWait(db, {});
        ScopedShortBusyTimeout shortWait(db);
        bool firstTry = true;
        const FileWaitResult waited = RunWhenFileFree(&m_windowServices, session.GetFilePath(), [&] {
            std::optional<platform::ScopedDeferredTransactions> deferred;
            if (firstTry)
                deferred.emplace(db);
            firstTry = false;
            CheckBusinessMonths();
            WriteVersionStamp();
            for (CTqDataType *pType : m_dataTypes)
                pType->CreateOrUpgradeSchema(db);
            for (const YearFileUpgrade &upgrade : m_yearFileUpgrades)
                upgrade(db);
        });
        if (waited == FileWaitResult::InUse)
            platform::ShowMessage(DbBusyText(), platform::MB_OK | platform::MB_ICONWARNING);
        return waited == FileWaitResult::Done;
    };

    // The login dialog, again after a file that fails to open, until a login succeeds or the
    // operator cancels.
    for (;;) {
        CLoginRequest request;
        request.strFile = file;
        request.strOperatorNo = opNo;
        request.strRootDir = rootDir;
        request.nFileDialogMode = fileDialogMode;
        request.nListStyle = listStyle;
        request.strExtension = m_strFileExt;
        request.strFilter = QStringLiteral("%1(*.%2)|*.%2||").arg(m_strFileType, m_strFileExt);
        request.strPrevOperatorNo = prevOpNo;
        request.strPrevOperatorName = prevOpName;
        request.bRelogin = bRelogin;

        CLoginChoice choice;
        bool bOk = false;
        if (m_pLoginDialogs)
            bOk = fileDialogMode != 0 ? m_pLoginDialogs->RunFileDialogLogin(request, choice)
                                      : m_pLoginDialogs->RunLoginDialog(request, choice);
        if (!bOk) {
            if (!bRelogin)
                return false;
            // Cancelled re-login: the previous file and operator are opened again; nobody new
            // logs in, so no password is asked.
            if (!OpenSession(session, reloginFile, reloginOpNo, true, m_strFileExt) || !prepareYearFile()) {
                session.CloseDatabase();
                EndLogAndQuit(0);
                return false;
            }
            file = session.GetFilePath();
            opNo = reloginOpNo;
            break;
        }

        file = choice.strFile;
        opNo = choice.strOperatorNo;
        rootDir = choice.strRootDir.isEmpty() ? rootDir : choice.strRootDir;
        fileDialogMode = choice.nFileDialogMode;
        listStyle = choice.nListStyle;

        bool bOpened = false;
        // A login names its operator: an empty number would let the file pick one.
        if (opNo.trimmed().isEmpty())
            platform::ShowMessage(LoginErrorText(-12, 0, m_strFileExt), platform::MB_OK);
        else
            bOpened = OpenSession(session, file, opNo, true, m_strFileExt);
        // The password is checked here for every login, whatever the dialog decided.
        if (bOpened && !session.VerifyOperatorPassword(choice.strPassword)) {
            platform::Warn(QStringLiteral("操作员口令不正确！"));
            session.CloseDatabase();
            bOpened = false;
        }
        if (bOpened && !prepareYearFile()) {
            session.CloseDatabase();
            bOpened = false;
        }
        if (bOpened) {
            file = session.GetFilePath();
            break;
        }
        // The operator chooses again (or cancels) rather than the program ending.
    }

    session.m_strDataRoot = rootDir;
    session.m_nFileDialogMode = fileDialogMode;
    session.m_nListStyle = listStyle;
    session.LoadRights();
    WriteLoginSettings(file, session.GetOperatorNo(), m_strInternalName, m_strVersion, rootDir,
                       fileDialogMode, listStyle);

    // No work without the operation log (the operator was told why). A re-login runs only with
    // no document open, so nothing is left unsaved.
    m_log.SetFileExtension(m_strFileExt);
    if (!m_log.BeginWork(prevLabel)) {
        EndLogAndQuit(1);
        return false;
    }
    if (m_pMainFrame)
        m_pMainFrame->RebuildTitle();

    RestoreTemplateBoxPlacement();
    for (CTqDataType *pType : m_dataTypes) {
        pType->RestoreListStyle();
        pType->FillTemplateList();
    }
    if (m_pMainFrame)
        m_pMainFrame->ShowTemplateBox();
    return true;
}

void CFrameworkApp::EndWorkWithoutLog() {
    if (!SaveAndCloseAllDocuments()) {
        GoOnWithoutLog();
        return;
    }
    EndLogAndQuit(1);
}

QString CFrameworkApp::WorkWithoutLogText() {
    return QStringLiteral("无法打开操作日志：此后的操作不记日志，"
                          "关闭所有文档窗口（保存或放弃其修改）后本次工作结束。");
}

void CFrameworkApp::GoOnWithoutLog() {
    m_bEndingWithoutLog = true;
    platform::ReportAction(WorkWithoutLogText());
    // Only a program with an event loop looks by itself; otherwise its caller asks.
    if (!QCoreApplication::instance())
        return;
    if (!m_endWithoutLogCheck) {
        m_endWithoutLogCheck = std::make_unique<QTimer>();
        m_endWithoutLogCheck->setInterval(kEndWithoutLogCheckMs);
        m_endWithoutLogCheck->callOnTimeout([this] { FinishWorkWithoutLog(); });
    }
    m_endWithoutLogCheck->start();
}

bool CFrameworkApp::IsWorkEndingWithoutLog() const {
    return m_bEndingWithoutLog && m_log.IsOn() && !m_log.GetDatabase().IsOpen();
}

void CFrameworkApp::FinishWorkWithoutLog() {
    if (IsWorkEndingWithoutLog()) {
        if (m_pMainFrame && m_pMainFrame->HasActiveMdiChild())
            return;
        // Documents without a window of their own go as at any end of work; no second look
        // starts while a question of theirs waits.
        if (m_endWithoutLogCheck)
            m_endWithoutLogCheck->stop();
        if (!SaveAndCloseAllDocuments()) {
            if (m_endWithoutLogCheck)
                m_endWithoutLogCheck->start();
            return;
        }
        EndLogAndQuit(1);
    }
    m_bEndingWithoutLog = false;
    if (m_endWithoutLogCheck)
        m_endWithoutLogCheck->stop();
}

void CFrameworkApp::EndLogAndQuit(int exitCode) {
    // The log is ended as at exit: rows it kept for later are written now or counted as lost,
    // never dropped unsaid.
    m_log.EndWork(QString());
    m_loginSession.CloseDatabase();
    QuitProgram(exitCode);
}

void CFrameworkApp::CheckBusinessMonths() {
    // A file without a calendar gets the default one; a damaged calendar has only its bad rows
    // replaced, and the operator is told which.
    RepairBusinessMonthsAtLogin(m_loginSession.m_database, m_loginSession.GetYear());
}

void CFrameworkApp::WriteVersionStamp() {
    ::WriteVersionStamp(m_loginSession.m_database, GetVersionStamp());
}

int CFrameworkApp::ExitInstance() {
    if (m_savePlacements && m_systemDatabase.IsOpen()) {
        try {
            m_savePlacements(&m_systemDatabase);
        } catch (const platform::DbError &) {
            // Placements are a convenience; exit goes on.
        }
    }
    m_log.EndWork(QString());
    m_loginSession.CloseDatabase();
    m_systemDatabase.Close();
    return 0;
}

void CTqhsApp::SetProductInfo() {
    SetProduct(10, QStringLiteral("A4.2"), QStringLiteral("hsd"),
               QStringLiteral("普通版零户统管财务数据文件"), QStringLiteral("Tqhs"), ProductTitle(),
               QStringLiteral("HS"));
}

void CTqhsApp::CreateDataTypes() {
    for (const DataTypeFactory &make : m_factories) {
        std::unique_ptr<CTqDataType> pType = make();
        if (!pType)
            continue;
        AdoptDataType(std::move(pType))->Initialize();
    }
}
