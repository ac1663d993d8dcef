/*
 * Connects the menu of the unified accounts to its dialogs and tools. InstallUnifiedCommands()
 * registers the handlers and ties menu items to the operator's rights. A handler checks its right
 * again, opens the central database for the length of the command and then runs a dialog or a tool
 * on it; if the right or the database is missing, it returns without doing anything further.
 * Budget code widths are loaded from the central database when a dialog needs them.
 */
#include "unified/widgets/UnifiedCommands.h"

#include "app/AccountSetBackup.h"
#include "app/FrameworkApp.h"
#include "app/TqMDBBak.h"
#include "frame/widgets/AppCommandHandlers.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FolderDlg.h"
#include "ui/widgets/WaitBox.h"
#include "unified/CodeWidthChange.h"
#include "unified/TgDataType.h"
#include "unified/TgLedgerTools.h"
#include "unified/TgSummaryCheck.h"
#include "unified/Tqsx.h"
#include "unified/widgets/BudgetSubjectDlg.h"
#include "unified/widgets/CodeLengthDlg.h"
#include "unified/widgets/SubjectLinkDlg.h"
#include "unified/widgets/TgCopyLedgerDlg.h"
#include "unified/widgets/TgItemDlg.h"
#include "unified/widgets/TgItemLinkDlg.h"
#include "unified/widgets/TgLinkCheckDlg.h"
#include "unified/widgets/TgSettingDlg.h"
#include "unified/widgets/TgSummaryCheckDlg.h"
#include "unified/widgets/TgSummaryDlg.h"
#include "unified/widgets/TgUnitDlg.h"
#include "unified/widgets/TgUploadDlg.h"

#include <QFileInfo>

// Pairs a menu command with the right that enables it. InstallUnifiedCommands() walks the table,
// so an added row needs the array size raised as well. The rights are plain digits, which is why
// they can be read as Latin-1.
const UnifiedMenuCommand kUnifiedMenuCommands[18] = {
    {43014, "0404"}, {43015, "0405"}, {43905, "0406"}, {43912, "0416"}, {43016, "0407"}, {43017, "0408"},
    {43906, "0409"}, {43911, "0415"}, {43907, "0411"}, {43908, "0412"}, {43910, "0413"}, {43909, "0414"},
    {43902, "0410"}, {43903, "0402"}, {43904, "0403"}, {43913, "0417"}, {43914, "0418"}, {43915, "0419"},
};

namespace {

// Gives null when the module is not among the data types or is of another class, so callers have
// to be ready for that.
CTgDataType *UnifiedModule(CFrameworkApp &app) {
    return dynamic_cast<CTgDataType *>(FindDataType(app.GetDataTypes(), CTgDataType::kModuleNo));
}

// The open login is tested first, so HasRight() is not asked without one. Both the menu state and
// the handlers use this test, which keeps them in agreement.
bool Allowed(CFrameworkApp &app, const QString &right) {
    return app.GetLoginSession().IsOpen() && app.HasRight(right);
}

} // namespace

void OnCodeWidths(CFrameworkApp &app) {
    if (!Allowed(app, QStringLiteral("0416")))
        return;
    // Declared before the dialog and so destroyed after it: the dialog keeps a reference to this
    // database. The other handlers follow the same order for the same reason.
    platform::Database central;
    if (!OpenCentralDatabase(app.GetLoginSession().m_database, central))
        return;
    CCodeLengthDlg dlg(central, UnifiedModule(app));
    platform::RunModalDialog(dlg);
}

// nKind selects both the right and the subjects the dialog shows; the menu passes 0 or 1.
void OnBudgetSubjects(CFrameworkApp &app, int nKind) {
    if (!Allowed(app, BudgetSubjectEditRight(nKind)))
        return;
    platform::Database central;
    if (!OpenCentralDatabase(app.GetLoginSession().m_database, central))
        return;
    // The widths are read from the database each time and not taken from the module, whose copy
    // may be older. The module, if there is one, is brought up to date before the dialog opens.
    const CBudgetCodeWidths widths = CCodeWidthChange(central).LoadWidths();
    if (CTgDataType *module = UnifiedModule(app))
        module->CodeWidths() = widths;
    CBudgetSubjectDlg dlg(&central, 0, nKind, QString(), widths, &app.GetLoginSession(), &app.GetLog());
    platform::RunModalDialog(dlg);
}

namespace {

// Used for the menu state as well as for the check on execution, so the two cannot drift apart. An
// id without a case of its own falls to "0402", the right for the subject links.
QString LinkCommandRight(int id) {
    switch (id) {
    case ID_UNITS:
        return QStringLiteral("0404");
    case ID_ITEMS:
        return QStringLiteral("0405");
    case ID_ITEM_LINKS:
        return QStringLiteral("0406");
    case ID_LINK_CHECK:
        return QStringLiteral("0409");
    default:
        return QStringLiteral("0402");
    }
}

} // namespace

// Serves five menu commands that differ in right and dialog but share the opening of the database.
// A new id needs a case here and in LinkCommandRight(); without them it would open the subject
// link dialog under that dialog's right.
void OnUnifiedLinkCommand(CFrameworkApp &app, int id) {
    if (!Allowed(app, LinkCommandRight(id)))
        return;
    platform::Database central;
    if (!OpenCentralDatabase(app.GetLoginSession().m_database, central))
        return;
    const CLoginSession *login = &app.GetLoginSession();
    CLogWriter *log = &app.GetLog();
    switch (id) {
    case ID_UNITS: {
        // Mode 0 maintains the units; the picking modes 1 and 2 are used by the upload dialogs.
        CTgUnitDlg dlg(&central, 0, login, log);
        platform::RunModalDialog(dlg);
        break;
    }
    case ID_ITEMS: {
        CTgItemDlg dlg(&central, 0, login, log);
        platform::RunModalDialog(dlg);
        break;
    }
    case ID_ITEM_LINKS: {
        CTgItemLinkDlg dlg(&central, 0, CCodeWidthChange(central).LoadWidths(), login, log);
        platform::RunModalDialog(dlg);
        break;
    }
    case ID_LINK_CHECK: {
        CTgLinkCheckDlg dlg(&central, CCodeWidthChange(central).LoadWidths(), log);
        platform::RunModalDialog(dlg);
        break;
    }
    default: {
        CSubjectLinkDlg dlg(&central, log);
        platform::RunModalDialog(dlg);
        break;
    }
    }
}

void OnSummariseUnits(CFrameworkApp &app) {
    if (!Allowed(app, QStringLiteral("0411")))
        return;
    platform::Database central;
    if (!OpenCentralDatabase(app.GetLoginSession().m_database, central))
        return;
    CTgSummaryDlg dlg(central, CCodeWidthChange(central).LoadWidths(), &app.GetLoginSession(), &app.GetLog());
    // Set after construction and before the dialog runs, because its constructor does not take the
    // window services and the member is otherwise null.
    dlg.m_pWindows = &app.GetWindowServices();
    platform::RunModalDialog(dlg);
}

void OnCopyLedger(CFrameworkApp &app) {
    if (!Allowed(app, QStringLiteral("0403")))
        return;
    platform::Database central;
    if (!OpenCentralDatabase(app.GetLoginSession().m_database, central))
        return;
    CTgCopyLedgerDlg dlg(central, &app.GetLog());
    dlg.m_pWindows = &app.GetWindowServices();
    // CanOpen() may refuse, and then no dialog appears. It is asked after m_pWindows is set, so
    // that it already finds the services in place.
    if (dlg.CanOpen())
        platform::RunModalDialog(dlg);
}

// One handler for both directions: writing needs 0412 and receiving 0413, so an operator may hold
// one without the other. Just the writing dialog is given the window services, which it passes on
// to the summary.
void OnUploadFile(CFrameworkApp &app, bool bWrite) {
    if (!Allowed(app, bWrite ? QStringLiteral("0412") : QStringLiteral("0413")))
        return;
    platform::Database central;
    if (!OpenCentralDatabase(app.GetLoginSession().m_database, central))
        return;
    if (bWrite) {
        CMakeUploadFileDlg dlg(central, CCodeWidthChange(central).LoadWidths(), &app.GetLoginSession(),
                               &app.GetLog());
        dlg.m_pWindows = &app.GetWindowServices();
        platform::RunModalDialog(dlg);
    } else {
        CReceiveUploadFileDlg dlg(central, &app.GetLoginSession(), &app.GetLog());
        platform::RunModalDialog(dlg);
    }
}

void OnEnvironment(CFrameworkApp &app, bool bExport) {
    if (!Allowed(app, bExport ? QStringLiteral("0417") : QStringLiteral("0418")))
        return;
    platform::Database central;
    if (!OpenCentralDatabase(app.GetLoginSession().m_database, central))
        return;
    // The flag becomes the dialog's mode: 0 exports and 1 imports, matching the rights 0417 and
    // 0418 above.
    CTgSettingDlg dlg(central, bExport ? 0 : 1);
    platform::RunModalDialog(dlg);
}

void OnSummaryCheck(CFrameworkApp &app) {
    if (!Allowed(app, QStringLiteral("0414")))
        return;
    platform::Database central;
    if (!OpenCentralDatabase(app.GetLoginSession().m_database, central))
        return;
    CTgSummaryCheckDlg dlg(central, &app.GetLog());
    platform::RunModalDialog(dlg);
}

void OnRefreshSheetStructure(CFrameworkApp &app) {
    if (!Allowed(app, QStringLiteral("0415")))
        return;
    // Asked before the database is opened, so a no leaves everything untouched and no file is held
    // while the question waits.
    if (platform::ShowMessage(
            QStringLiteral(
                "“刷新收支表表结构”就是用统管账中的收支表表结构\n来更新分户账中的收支表表结构，继续吗？"),
            platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    // Created after the question, so that it covers the opening of the database and the refresh
    // without standing over the message box.
    CWaitBox wait;
    platform::Database central;
    if (!OpenCentralDatabase(app.GetLoginSession().m_database, central))
        return;
    RefreshSheetStructure(central);
    // The open account set may be one of the units whose forms were replaced: its template list
    // shows them as they now are.
    if (CTgDataType *module = UnifiedModule(app)) {
        // With a template list present, the list itself is filled again; without one, the module's
        // rows are prepared instead.
        if (ITemplateList *list = module->GetTemplateList())
            list->Fill();
        else
            module->PrepareRows();
    }
}

// Supplies the backup with the means to open the databases and to ask for a folder, and leaves the
// order of work to BackupAllAccountSets().
void OnBackupAllSets(CFrameworkApp &app) {
    if (!Allowed(app, QStringLiteral("0419")))
        return;
    CLoginSession &login = app.GetLoginSession();
    const CBackupAuthor author{CTqMDBBak::kProductNo, login.GetYear(), login.GetUnitName(),
                               login.GetOperatorLabel()};
    // The lambdas below hold login and tools by reference. Both outlive the call at the end of
    // this function, but source must not be kept beyond it.
    const CTgLedgerTools tools = CTgLedgerTools::ForYearFile(login.m_database);
    CAccountSetSource source;
    source.openCentral = [&login](platform::Database &central) {
        return OpenCentralDatabase(login.m_database, central);
    };
    source.openUnit = [&tools](const QString &folder, platform::Database &unit) {
        return tools.OpenSubLedgerDatabase(folder, unit);
    };
    // The suffix is taken from the open year file, without the dot: a file named "a.mdb" gives
    // "mdb".
    BackupAllAccountSets(app.GetSystemDb(), author, QFileInfo(login.m_database.GetName()).suffix(), source,
                         [](QString &folder) {
                             // The folder passed in is where the chooser starts. It is overwritten
                             // only when the operator accepts; false reports a cancelled choice
                             // and leaves it as it was.
                             CFolderDlg dlg(folder);
                             if (platform::RunModalDialog(dlg) != QDialog::Accepted)
                                 return false;
                             folder = dlg.GetFolder();
                             return true;
                         });
}

// Called with the application object, which the handlers keep by reference, so it has to outlive
// them. For an id registered twice the later handler counts, hence the table comes first and the
// real commands after it.
void InstallUnifiedCommands(CTqhsWinApp &app) {
    // Makes an update handler for one right. The right is copied into it, because the parameter is
    // gone once this call returns; the check itself runs at each update, so a new login or changed
    // rights show in the menu.
    const auto withRight = [&app](QString right) {
        return [&app, right](platform::CmdUI &ui) { ui.Enable(Allowed(app, right)); };
    };
    // Every command of the menu by its right; those built below replace the placeholder.
    for (const UnifiedMenuCommand &command : kUnifiedMenuCommands) {
        app.OnCommand(command.id, &OnFunctionNotAvailable);
        app.OnUpdateCommand(command.id, withRight(QLatin1String(command.right)));
    }
    app.OnCommand(ID_CODE_WIDTHS, [&app] { OnCodeWidths(app); });
    app.OnUpdateCommand(ID_CODE_WIDTHS, withRight(QStringLiteral("0416")));
    app.OnCommand(ID_LKX_SUBJECTS, [&app] { OnBudgetSubjects(app, 0); });
    app.OnUpdateCommand(ID_LKX_SUBJECTS, withRight(BudgetSubjectEditRight(0)));
    app.OnCommand(ID_MUJIE_SUBJECTS, [&app] { OnBudgetSubjects(app, 1); });
    app.OnUpdateCommand(ID_MUJIE_SUBJECTS, withRight(BudgetSubjectEditRight(1)));
    // The id is captured by value, since the loop variable changes with each turn and is gone when
    // a command is finally chosen.
    for (int id : {ID_UNITS, ID_ITEMS, ID_ITEM_LINKS, ID_LINK_CHECK, ID_SUBJECT_LINKS}) {
        app.OnCommand(id, [&app, id] { OnUnifiedLinkCommand(app, id); });
        app.OnUpdateCommand(id, withRight(LinkCommandRight(id)));
    }
    // From here on just the command handlers are set. The enabled state rests on the table loop
    // above, so a command added here needs a row in the table for its menu item to follow a right.
    app.OnCommand(ID_SUMMARISE_UNITS, [&app] { OnSummariseUnits(app); });
    app.OnCommand(ID_COPY_LEDGER, [&app] { OnCopyLedger(app); });
    app.OnCommand(ID_MAKE_UPLOAD, [&app] { OnUploadFile(app, true); });
    app.OnCommand(ID_RECEIVE_UPLOAD, [&app] { OnUploadFile(app, false); });
    app.OnCommand(ID_EXPORT_ENVIRONMENT, [&app] { OnEnvironment(app, true); });
    app.OnCommand(ID_SUMMARY_CHECK, [&app] { OnSummaryCheck(app); });
    app.OnCommand(ID_BACKUP_ALL_SETS, [&app] { OnBackupAllSets(app); });
    app.OnCommand(ID_REFRESH_STRUCTURE, [&app] { OnRefreshSheetStructure(app); });
    app.OnCommand(ID_IMPORT_ENVIRONMENT, [&app] { OnEnvironment(app, false); });
    // The row-and-column type belongs to an open income and expenditure table, whose window
    // takes the command before the application does; without one there is nothing to set.
    app.OnCommand(ID_SET_SHEET_TYPE, [] {});
    app.OnUpdateCommand(ID_SET_SHEET_TYPE, [](platform::CmdUI &ui) { ui.Enable(false); });
}
