// The application object: the root of the program. It owns the system parameter database,
// the login context with the open year data file, the operation log and the module list, and
// it runs start-up and exit.
//
// It is logic without windows: start-up talks to the main frame and the login dialogs through
// the two interfaces below, so that the real windows plug in and tests drive start-up with
// scripted ones, and it tells the user things through the message service. The window side
// (frame/widgets/TqhsWinApp.h) joins it to the shell's command route and document manager.
#pragma once

#include "app/LoginSession.h"
#include "app/OperationLog.h"
#include "app/WindowServices.h"
#include "platform/db/Database.h"
#include "platform/settings/FileTypes.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CCaculateChild;
class CFormPageSettings;
class CTqDataType;
class QTimer;
namespace platform {
class DocTemplate;
}

// What start-up needs of the main frame (the template box lives inside it).
class IMainFrame {
public:
    virtual ~IMainFrame() = default;
    // Builds the frame with its bars and the template box (one tab per module of the module
    // list); false ends start-up.
    virtual bool Create() = 0;
    virtual void ShowMaximized() = 0;
    virtual void RebuildTitle() = 0;
    virtual QSize GetClientSize() const = 0;
    virtual int GetTabCount() const = 0;
    // The selected tab of the template box, -1 when none.
    virtual int GetSelectedTab() const = 0;
    // Selects a tab and installs its module's menu.
    virtual void SelectTab(int nTab) = 0;
    // The three remembered sizes of the template box become (cx, cy); docks it on nDockBar.
    virtual void SetTemplateBoxPlacement(int cx, int cy, int nDockBar) = 0;
    virtual void ShowTemplateBox() = 0;
    // A form was opened from the template box: the box makes room for its window.
    virtual void HideTemplateBox() {}
    virtual bool HasActiveMdiChild() const = 0;
};

// What the login dialogs are given.
struct CLoginRequest {
    QString strFile;
    QString strOperatorNo;
    QString strRootDir;
    int nFileDialogMode = 0;
    int nListStyle = 0;
    QString strExtension;      // default extension of year files, "hsd"
    QString strFilter;         // file-dialog filter, "<file type>(*.hsd)|*.hsd||"
    QString strPrevOperatorNo; // operator of the previous login, empty at the first
    QString strPrevOperatorName;
    bool bRelogin = false;
};

// What a login dialog answers on OK. The password is handed over only so that the application
// checks it once more after opening the file; it is never stored.
struct CLoginChoice {
    QString strFile;
    QString strOperatorNo;
    QString strPassword;
    QString strRootDir;
    int nFileDialogMode = 0;
    int nListStyle = 0;
};

class ILoginDialogs {
public:
    virtual ~ILoginDialogs() = default;
    // The file-dialog login; false: cancelled.
    virtual bool RunFileDialogLogin(const CLoginRequest &request, CLoginChoice &choice) = 0;
    // The account-set login dialog; false: cancelled.
    virtual bool RunLoginDialog(const CLoginRequest &request, CLoginChoice &choice) = 0;
};

// The root application: start-up and exit.
class CRootApp {
public:
    CRootApp() = default;
    virtual ~CRootApp() = default;
    CRootApp(const CRootApp &) = delete;
    CRootApp &operator=(const CRootApp &) = delete;
    virtual bool InitInstance() { return true; }
    virtual int ExitInstance() { return 0; }
};

class CFrameworkApp : public CRootApp {
public:
    CFrameworkApp();
    ~CFrameworkApp() override;

    // The windows start-up works with; not owned. Set before InitInstance.
    void SetMainFrame(IMainFrame *pFrame) { m_pMainFrame = pFrame; }
    void SetLoginDialogs(ILoginDialogs *pDialogs) { m_pLoginDialogs = pDialogs; }
    IMainFrame *GetMainFrame() const { return m_pMainFrame; }
    // The windows the program's documents open in, by interface; empty without windows.
    CWindowServices &GetWindowServices() { return m_windowServices; }
    const CWindowServices &GetWindowServices() const { return m_windowServices; }
    // The window-placement store lives with the dialogs above this layer: the program hands in
    // how it loads from and saves to the parameter database (start-up and exit call them).
    using PlacementHook = std::function<void(platform::Database *)>;
    void SetPlacementHooks(PlacementHook load, PlacementHook save) {
        m_loadPlacements = std::move(load);
        m_savePlacements = std::move(save);
    }
    // The command-line arguments after the program name.
    void SetCommandLine(const QStringList &args) { m_commandLine = args; }
    // Brings a year file made by an earlier version up to date where no module owns what
    // changed (the framework's own forms); each runs at every login, after the modules have
    // created or upgraded their tables, and leaves alone what the operator has changed.
    using YearFileUpgrade = std::function<void(platform::Database &yearDb)>;
    void AddYearFileUpgrade(YearFileUpgrade upgrade) { m_yearFileUpgrades.push_back(std::move(upgrade)); }

    // Start-up; false ends the program.
    bool InitInstance() override;
    int ExitInstance() override;

    bool OpenSystemDatabase();
    // Year data files and log files open with this program from the desktop; the window side
    // registers them (a run without windows leaves the desktop alone).
    virtual void RegisterFileTypes() {}
    // The desktop file types of the year data and log files, as RegisterFileTypes writes them.
    platform::FileTypeRegistration FileTypeInfo() const;
    // Logs the operator in and opens a year data file; an empty file on a re-login. A re-login is
    // refused while a document is open (HasOpenDocuments): each document holds the login's one
    // database object, which the re-login closes and opens on the file chosen, so a document kept
    // open would save into a file it was not opened on.
    virtual bool OpenYearFile(const QString &file);
    // Whether a document is open: a document window, or on the window side a document kept
    // without one. Nothing that changes the open year file (a re-login, a restore, an import)
    // runs while one is.
    virtual bool HasOpenDocuments() const { return m_pMainFrame && m_pMainFrame->HasActiveMdiChild(); }
    // Restores the module tab of the last run (row 1201/-2 of the parameter database).
    void RestoreModuleTab();
    // Restores the template box's size and dock bar of the last run (row 1201/-1).
    void RestoreTemplateBoxPlacement();

    virtual void SetProductInfo() {}
    virtual void CreateDataTypes() {}
    virtual bool CreateMainFrame() { return m_pMainFrame && m_pMainFrame->Create(); }

    // Appends the descriptor to the module list (once) and hands its first template (may be
    // none) to the document manager, which owns it (AdoptDocTemplate).
    void AddDataTypeTemplate(CTqDataType *pDataType, platform::DocTemplate *pTemplate);
    // Takes ownership of a document template. Templates are windows: the window side's
    // application keeps them in the shell's document manager; without one a template cannot
    // be kept (it is reported and left alone).
    virtual void AdoptDocTemplate(platform::DocTemplate *pTemplate);
    const QList<CTqDataType *> &GetDataTypes() const { return m_dataTypes; }
    // Takes ownership of a descriptor made by CreateDataTypes; descriptors live as long as the
    // application object.
    CTqDataType *AdoptDataType(std::unique_ptr<CTqDataType> pDataType);

    bool HasRight(const QString &code) const { return m_loginSession.HasRight(code); }

    // Broadcast points: the system's part, then every module of the module list in order.
    virtual void CreateSystemTables(platform::Database &db);
    virtual void InsertDefaultRows(platform::Database &db, int nYear);
    virtual void GetRights(QStringList &codes, QStringList &names);
    virtual bool IsValueUnreferenced(platform::Database &db, const QString &key, const QString &value,
                                     const int *pNumber);
    virtual void UpdateValueReferences(platform::Database &db, const QString &key, const QString &oldValue,
                                       const QString &newValue, const int *pOldNumber, const int *pNewNumber);
    virtual void GetDefaultPageSettings(int nFlag, const QString &fieldMode, CFormPageSettings *pSettings);
    virtual void CopySystemTables(platform::Database &source, platform::Database &dest);
    // The operation names the system itself logs (codes below 100), then the modules' shared ones.
    virtual void GetOperationNames(QList<int> &ids, QStringList &names);
    virtual bool AllowSubjectCode(const QString &table, const QString &code);
    virtual bool CanChangeBusinessMonths(int nMonth, const QString &newDate, const QString &oldDate);
    virtual void OnBusinessMonthsChanged(int nMonth, const QString &newDate, const QString &oldDate);
    virtual int EvaluateFetchFunction(CCaculateChild *pEval, const QString &name, const QString &args,
                                      QString &result, int *pType);
    virtual void CollectPrintFields(int nReserved, int nForm, QList<int> &ids, QStringList &names,
                                    platform::Database &db);
    // Texts of every module appended for the standard-interface description of the year file.
    virtual QString GetExchangeDescription(platform::Database &db);

    // The year data file's path, the program's title and the like.
    QString GetTitle() const { return m_strTitle; }
    QString GetVersionStamp() const;
    // "Software\TqFiles\<internal name>\<version>": where the program keeps its per-user
    // settings; empty before the product information is set.
    QString GetProgramKey() const;

    // Ends the process at once (a failed re-login). Tests override it.
    virtual void QuitProgram(int nExitCode);
    // Before the program ends without its log: open documents are asked to save, then closed.
    // False, with the documents not yet saved or given up left open, when the operator cancelled
    // a question or a save failed. Documents are windows; the window side's application does this.
    virtual bool SaveAndCloseAllDocuments() { return true; }
    // Ends the work when no log can be had: the open documents are offered for saving first,
    // then the year file is closed and the program ends with exit code 1. A cancelled question or
    // a failed save ends nothing: the documents stay open and the work goes on unlogged, the
    // operator told so in one line (WorkWithoutLogText), until no document window is left; the
    // work then ends as above (FinishWorkWithoutLog).
    void EndWorkWithoutLog();
    // Whether the work is to end for want of its log once no document window is left: the log is
    // switched on, none could be opened, and the operator kept documents open.
    bool IsWorkEndingWithoutLog() const;
    // Ends such work once no document window is left; nothing while one is. Work whose log was
    // since switched off, or opened after all (a new login), no longer ends. The program calls
    // this every moment while such work goes on.
    void FinishWorkWithoutLog();
    // The line that says the work goes on unlogged until the documents are closed.
    static QString WorkWithoutLogText();

    // The operation log of the open year file.
    COperationLog &GetLog() { return m_log; }

    // The login with its open year data file and operator, and the system parameter database:
    // the program's entry points and command handlers hand them to the logic they start.
    CLoginSession &GetLoginSession() { return m_loginSession; }
    const CLoginSession &GetLoginSession() const { return m_loginSession; }
    platform::Database &GetSystemDb() { return m_systemDatabase; }

    // Product information.
    int GetProductNo() const { return m_nProductNo; }
    QString GetVersion() const { return m_strVersion; }
    // The extension of year data files ("hsd").
    QString GetFileExt() const { return m_strFileExt; }
    void SetFileExt(const QString &ext) { m_strFileExt = ext; }
    QString GetFileType() const { return m_strFileType; }
    QString GetInternalName() const { return m_strInternalName; }
    QString GetShortCode() const { return m_strShortCode; }
    int GetBackgroundBitmap() const { return m_nBackgroundBitmap; }
    // The unprintable border of the printer last measured, in the printer's units.
    void SetPrinterMargins(int x, int y) {
        m_nPrinterMarginX = x;
        m_nPrinterMarginY = y;
    }

protected:
    // The product sets what it is (SetProductInfo).
    void SetProduct(int nProductNo, const QString &version, const QString &fileExt, const QString &fileType,
                    const QString &internalName, const QString &title, const QString &shortCode) {
        m_nProductNo = nProductNo;
        m_strVersion = version;
        m_strFileExt = fileExt;
        m_strFileType = fileType;
        m_strInternalName = internalName;
        m_strTitle = title;
        m_strShortCode = shortCode;
    }

    QList<CTqDataType *> m_dataTypes;
    std::vector<std::unique_ptr<CTqDataType>> m_ownedDataTypes;
    IMainFrame *m_pMainFrame = nullptr;
    ILoginDialogs *m_pLoginDialogs = nullptr;
    QStringList m_commandLine;
    PlacementHook m_loadPlacements;
    PlacementHook m_savePlacements;
    std::vector<YearFileUpgrade> m_yearFileUpgrades;

private:
    int m_nProductNo = 0;
    QString m_strVersion;
    QString m_strFileExt;
    QString m_strFileType;
    QString m_strInternalName;
    QString m_strTitle;
    QString m_strShortCode;
    int m_nBackgroundBitmap = 0;
    int m_nPrinterMarginX = 0;
    int m_nPrinterMarginY = 0;

    CLoginSession m_loginSession;
    platform::Database m_systemDatabase;
    COperationLog m_log{m_loginSession};
    CWindowServices m_windowServices;
    bool m_bEndingWithoutLog = false;
    std::unique_ptr<QTimer> m_endWithoutLogCheck;

    bool OpenYearFileSteps(const QString &file);
    // The log could not be had and the operator kept documents open: the work goes on unlogged
    // until FinishWorkWithoutLog ends it.
    void GoOnWithoutLog();
    // Ends the log's work (its kept rows written or counted), closes the year file and ends the
    // program: exit code 1 when no log can be had, 0 after a re-login that cannot open a file.
    void EndLogAndQuit(int exitCode);
    void CheckBusinessMonths();
    void WriteVersionStamp();
};

// The product: its information and its five modules.
class CTqhsApp : public CFrameworkApp {
public:
    using DataTypeFactory = std::function<std::unique_ptr<CTqDataType>()>;

    CTqhsApp() = default;
    void SetProductInfo() override;
    // Creates the modules in tab order and initialises each at once.
    void CreateDataTypes() override;

    // The module factories in tab order: accounting, unified management, reports, single-entry
    // books, payroll. The program sets them; the application layer does not know the modules.
    void SetDataTypeFactories(std::vector<DataTypeFactory> factories) { m_factories = std::move(factories); }

private:
    std::vector<DataTypeFactory> m_factories;
};

// The running program's full path (no short names on this system).
QString GetExeShortPath();
