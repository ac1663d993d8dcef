/*
 * Connects two menu commands to modal dialogs that work on the login session's database. The
 * update handlers enable each item by the same session-and-right test that the command repeats
 * before it opens its dialog, so a right code changed in one place must change in the other.
 */
#include "accounting/widgets/SetupCommands.h"

#include "accounting/widgets/CurrencyDlg.h"
#include "accounting/widgets/EntryTypeDlg.h"
#include "app/FrameworkApp.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/ModalDialog.h"

void OnCurrencies(CFrameworkApp &app) {
    if (!app.GetLoginSession().IsOpen() || !app.HasRight(QStringLiteral("0002")))
        return;
    CCurrencyDlg dlg(&app.GetLoginSession().m_database, app.GetLoginSession().GetYear());
    // Attached before the modal run starts, so that the dialog has its application from the moment
    // it opens.
    SetWindowApp(&dlg, &app);
    platform::RunModalDialog(dlg);
}

void OnEntryTypes(CFrameworkApp &app) {
    if (!app.GetLoginSession().IsOpen() || !app.HasRight(QStringLiteral("0132")))
        return;
    CEntryTypeDlg dlg(&app.GetLoginSession().m_database, true);
    SetWindowApp(&dlg, &app);
    platform::RunModalDialog(dlg);
}

void InstallAccountingSetupCommands(CTqhsWinApp &app) {
    const auto withRight = [&app](const char *right) {
        // The lambda keeps the bare pointer and the reference to app for later calls: pass a
        // string literal, and app must outlive the handlers.
        return [&app, right](platform::CmdUI &ui) {
            ui.Enable(app.GetLoginSession().IsOpen() && app.HasRight(QString::fromLatin1(right)));
        };
    };
    app.OnCommand(ID_CURRENCIES, [&app] { OnCurrencies(app); });
    app.OnUpdateCommand(ID_CURRENCIES, withRight("0002"));
    app.OnCommand(ID_ENTRY_TYPES, [&app] { OnEntryTypes(app); });
    app.OnUpdateCommand(ID_ENTRY_TYPES, withRight("0132"));
}
