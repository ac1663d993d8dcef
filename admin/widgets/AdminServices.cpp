/*
 * Connects the administration dialogs to the rest of the program. RegisterAdminServices fills the
 * slots the login dialogs call, and InstallAdminCommands binds the menu commands to the On...
 * functions and adds the log viewer's hooks. Those functions check what they need (an open
 * session, operator 101, no open documents), run a modal dialog and act on its outcome: a rebuilt
 * title, or a new login after a restore or an import. The installed handlers keep a reference to
 * the application, so it must outlive them.
 */
#include "admin/widgets/AdminServices.h"

#include "admin/StandardInterface.h"
#include "admin/TqLogDoc.h"
#include "admin/widgets/BackupRestoreDlg.h"
#include "admin/widgets/BusinessMonthDlg.h"
#include "admin/widgets/DataCheckDlg.h"
#include "admin/widgets/LogQueryDlg.h"
#include "admin/widgets/NewAccountSetDlg.h"
#include "admin/widgets/NewYearFileDlg.h"
#include "admin/widgets/OperatorRightsDlg.h"
#include "admin/widgets/PasswordDlg.h"
#include "admin/widgets/YearEndTransferDlg.h"
#include "admin/widgets/YearFileInfoDlg.h"
#include "app/AppCommands.h"
#include "app/FrameworkApp.h"
#include "app/ProductInfo.h"
#include "forms/FormDataType.h"
#include "frame/widgets/AppCommandHandlers.h"
#include "frame/widgets/LoginServices.h"
#include "frame/widgets/TqMainFrm.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FolderDlg.h"
#include "ui/widgets/WaitBox.h"

#include <memory>

namespace {

// The open session is tested first, so the operator number is read only while someone is logged
// in; without a session the answer is false.
bool IsAdministrator(CFrameworkApp &app) {
    return app.GetLoginSession().IsOpen() && app.GetLoginSession().GetOperatorNo() == QLatin1String("101");
}

// Backup, restore and import work on the whole year file: open documents would hold rows of it,
// and would save into the file the restore or import put in its place.
bool NoDocumentOpen(CFrameworkApp &app) {
    if (app.HasOpenDocuments()) {
        platform::Warn(CloseDocumentsFirstText());
        return false;
    }
    return true;
}

} // namespace

void RegisterAdminServices() {
    CLoginServices &services = LoginServices();
    services.searchAccountSets = [](QWidget *parent, QString &filePath, QString &location) {
        // The login dialogs run it without a parent.
        bool chosen = false;
        // A database error inside leaves chosen false, so the caller sees the same result as after
        // a cancelled search.
        platform::GuardDbErrors([&] {
            CNewAccountSetDlg dlg(1, nullptr, AppOf(parent));
            if (platform::RunModalDialog(dlg) != platform::IDOK)
                return;
            filePath = dlg.GetChosenPath();
            location = dlg.GetLocation();
            // OK with an empty path counts as nothing chosen, although filePath and location have
            // been overwritten by then.
            chosen = !filePath.isEmpty();
        });
        return chosen;
    };
    services.newYearFile = [](QWidget *parent, const QString &suggestedFolder, QString &folder,
                              QString &year) {
        platform::GuardDbErrors([&] {
            CNewYearFileDlg dlg(nullptr, suggestedFolder, AppOf(parent));
            platform::RunModalDialog(dlg);
            // The dialog's result code is not looked at, so the caller has to judge by folder and
            // year whether a file was created.
            folder = dlg.GetCreatedFolder();
            year = dlg.GetCreatedYear();
        });
    };
}

void OnNewYearFile(CFrameworkApp &app) {
    CNewYearFileDlg dlg(nullptr, QString(), &app);
    platform::RunModalDialog(dlg);
}

void OnYearFileInfo(CFrameworkApp &app) {
    CYearFileInfoDlg dlg(&app.GetLoginSession());
    SetWindowApp(&dlg, &app);
    platform::RunModalDialog(dlg);
    // The title shows the unit name.
    if (app.GetMainFrame())
        app.GetMainFrame()->RebuildTitle();
}

void OnSetBusinessMonths(CFrameworkApp &app) {
    CBusinessMonthDlg dlg(&app.GetLoginSession().m_database, app.GetLoginSession().GetYear(),
                          app.GetDataTypes(), app.GetLog());
    platform::RunModalDialog(dlg);
}

void OnOperators(CFrameworkApp &app) {
    if (!IsAdministrator(app))
        return;
    COperatorRightsDlg dlg(app);
    platform::RunModalDialog(dlg);
    // The administrator's own name may have changed.
    if (app.GetMainFrame())
        app.GetMainFrame()->RebuildTitle();
}

void OnPassword(CFrameworkApp &app) {
    if (!app.GetLoginSession().IsOpen())
        return;
    CPasswordDlg dlg(&app.GetLoginSession());
    SetWindowApp(&dlg, &app);
    platform::RunModalDialog(dlg);
}

void OnDataBackup(CFrameworkApp &app) {
    if (!app.GetLoginSession().IsOpen() || !NoDocumentOpen(app))
        return;
    CBackupRestoreDlg dlg(CBackupRestoreDlg::Backup, app);
    platform::RunModalDialog(dlg);
}

void OnDataRestore(CFrameworkApp &app) {
    // The administrator test comes first, so another operator is turned away silently and is not
    // told to close documents.
    if (!IsAdministrator(app) || !NoDocumentOpen(app))
        return;
    CBackupRestoreDlg dlg(CBackupRestoreDlg::Restore, app);
    // OK comes only after a successful restore, which takes CBackupRestoreDlg to its step 11, the
    // one step where CommitData returns true. Cancelling earlier keeps the present login.
    if (platform::RunModalDialog(dlg) == platform::IDOK)
        OnRelogin(app);
}

void OnYearEndTransfer(CFrameworkApp &app) {
    if (!IsAdministrator(app))
        return;
    CYearEndTransferDlg::Run(app);
}

void OnExportStandardInterface(CFrameworkApp &app) {
    if (!IsAdministrator(app))
        return;
    // The braces matter: with parentheses, CFolderDlg dlg(QString()) would declare a function and
    // not an object.
    CFolderDlg dlg{QString()};
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    CLoginSession &login = app.GetLoginSession();
    if (ExportStandardInterface(login.m_database, login.GetYear(), dlg.GetFolder(),
                                CExchangeSoftware{ProductTitle(), app.GetVersion()}, app.GetDataTypes())) {
        platform::Inform(QStringLiteral("标准接口数据已导出到：\n%1").arg(dlg.GetFolder()));
        platform::ReportAction(QStringLiteral("导出完毕：") + dlg.GetFolder());
    }
}

void OnImportStandardInterface(CFrameworkApp &app) {
    if (!IsAdministrator(app) || !NoDocumentOpen(app))
        return;
    CFolderDlg dlg{QString()};
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    std::unique_ptr<CWaitBox> wait;
    // Receives the import's step texts. The first non-empty text puts the wait box up, later ones
    // leave it standing and an empty one removes it: "a", "b" and "" show one box that goes at the
    // third call. The text itself is not displayed.
    const auto shown = [&wait](const QString &step) {
        if (step.isEmpty())
            wait.reset();
        else if (!wait)
            wait = std::make_unique<CWaitBox>();
    };
    const ExchangeImportResult result =
        ImportStandardInterface(app.GetLoginSession(), dlg.GetFolder(), app.GetDataTypes(),
                                app.GetVersionStamp(), app.GetLog(), shown);
    // Without this the box would live until the function returns and stand over the login that
    // follows.
    wait.reset();
    if (result == ExchangeImportResult::Imported)
        OnRelogin(app);
}

void InstallAdminCommands(CTqhsWinApp &app) {
    // These replace the entries that told the operator the function was missing; their enable
    // rules stay those of the system menu (app/AppCommands.cpp).
    app.OnCommand(ID_BACKUP, [&app] { OnDataBackup(app); });
    app.OnCommand(ID_RESTORE, [&app] { OnDataRestore(app); });
    app.OnCommand(ID_YEAR_END_TRANSFER, [&app] { OnYearEndTransfer(app); });
    app.OnCommand(ID_DATA_RELATION_CHECK, [&app] {
        if (app.GetLoginSession().IsOpen())
            RunDataCheckDialog(app.GetLoginSession(), app.GetDataTypes());
    });
    app.OnCommand(ID_EXPORT_STANDARD, [&app] { OnExportStandardInterface(app); });
    app.OnCommand(ID_IMPORT_STANDARD, [&app] { OnImportStandardInterface(app); });
    // One rule shared by four commands: each registration takes a copy of the lambda, and all
    // copies ask the same app, so the entries follow a change of operator.
    const auto adminOnly = [&app](platform::CmdUI &ui) { ui.Enable(IsAdministrator(app)); };
    app.OnCommand(ID_NEW_YEAR_FILE, [&app] { OnNewYearFile(app); });
    app.OnUpdateCommand(ID_NEW_YEAR_FILE, adminOnly);
    app.OnCommand(ID_YEAR_FILE_INFO, [&app] { OnYearFileInfo(app); });
    app.OnUpdateCommand(ID_YEAR_FILE_INFO, adminOnly);
    app.OnCommand(ID_BUSINESS_MONTHS, [&app] { OnSetBusinessMonths(app); });
    app.OnUpdateCommand(ID_BUSINESS_MONTHS, adminOnly);
    app.OnCommand(ID_OPERATORS, [&app] { OnOperators(app); });
    app.OnUpdateCommand(ID_OPERATORS, adminOnly);
    app.OnCommand(ID_CHANGE_PASSWORD, [&app] { OnPassword(app); });
    // Enabled even with no session open; OnPassword then returns without showing its dialog.
    app.OnUpdateCommand(ID_CHANGE_PASSWORD, [](platform::CmdUI &ui) { ui.Enable(true); });
    // "查看日志 ..." (43115) opens the log viewer's document; the query dialog picks its task.
    // The viewer only shows: the main window's information box goes, as for the books.
    app.GetWindowServices().SetHook<CFormDataType::LogQueryDocumentFactory>([&app] {
        // The cast gives null when there is no main window or it is of another type; the log
        // document is made all the same.
        if (auto *frame = dynamic_cast<CTqMainFrm *>(app.GetMainFrame()))
            frame->Bars().Show(CTqMainFrm::ID_INFO_BOX, false);
        return std::make_unique<CTqLogDoc>(&app.GetLog());
    });
    // Year files stored their log form before it had headings.
    app.AddYearFileUpgrade([](platform::Database &yearDb) { CTqLogDoc::GiveStoredFormItsHeadings(yearDb); });
    // nTask and filters come in as the present conditions and are assigned here only after OK; on
    // false the caller goes on with what it had.
    app.GetWindowServices().SetHook<CTqLogDoc::ConditionsAsker>([&app](int &nTask, QStringList &filters) {
        CLogQueryDlg dlg(app, nTask, filters);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return false;
        nTask = dlg.m_nChosenTask;
        filters = dlg.GetFilters();
        return true;
    });
}
