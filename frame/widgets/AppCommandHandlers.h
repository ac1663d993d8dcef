// The application's own commands of the main menu: About, help, the calculator, New and Open of
// the template box's selection, the operation log, compaction of the log file, SQL maintenance
// and the re-login, with the enable rules of the system menu. The system commands this version
// has no work for tell the operator so. Their database errors end in command dispatch, which
// shows them.
#pragma once

class CFrameworkApp;
class CTqhsWinApp;
namespace platform {
class CommandTarget;
}

// Installs the handlers and update handlers in the application's message map. Handlers that the
// administration installs later for the same commands replace these.
void InstallAppCommands(CTqhsWinApp &app);
// Installs the update handlers of the system menu's enable rules, over app's state, on the
// application's message map.
void InstallAppCommandRules(CTqhsWinApp &app);

// The handlers themselves, for the program and tests.
void OnAppAbout(CFrameworkApp &app);
void OnAppCalculator();
void OnFileNewOrOpen(CFrameworkApp &app, bool bOpen);
void OnViewLog(CFrameworkApp &app);
// A command of the system menu that this version does not include: the operator is told so.
void OnFunctionNotAvailable();
// Help: no help content comes with this version, and the operator is told so.
void OnHelpNotAvailable();
void OnSqlMaintenance(CFrameworkApp &app);
void OnRelogin(CFrameworkApp &app);
