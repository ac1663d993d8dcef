/*
 * Ties each entry of a table of menu commands and rights to two handlers, one that runs the
 * command and one that enables its menu item. Both use the same test, so what the menu offers and
 * what actually runs follow one rule. A command that passes opens a modal dialog on the session's
 * database.
 */
#include "payroll/widgets/GzCommands.h"

#include "frame/widgets/TqhsWinApp.h"
#include "payroll/widgets/GzCopyMonthDlg.h"
#include "payroll/widgets/GzDwMenDlg.h"
#include "payroll/widgets/GzFmtColDlg.h"
#include "platform/shell/ModalDialog.h"

namespace {

struct GzMenuEntry {
    int id;
    const char *right;
};

constexpr GzMenuEntry kGzMenu[] = {{ID_GZ_FORMATS_ITEMS, "0601"},
                                   {ID_GZ_DEPARTMENTS_EMPLOYEES, "0602"},
                                   {ID_GZ_CODE_LENGTH, "0603"},
                                   {ID_GZ_COPY_MONTH, "0607"}};

// The set-up changes what open pay sheets show, so it waits until no document window is open.
bool Enabled(CTqhsWinApp &app, const char *right) {
    // A missing main frame counts as having no document window open.
    return app.GetLoginSession().IsOpen() && app.HasRight(QLatin1String(right)) &&
           !(app.GetMainFrame() && app.GetMainFrame()->HasActiveMdiChild());
}

void Run(CTqhsWinApp &app, int id) {
    platform::Database *db = &app.GetLoginSession().m_database;
    CLogWriter *log = &app.GetLog();
    const CLoginSession *login = &app.GetLoginSession();
    switch (id) {
    case ID_GZ_FORMATS_ITEMS: {
        CGzFmtColDlg dlg(db, login, log);
        platform::RunModalDialog(dlg);
        break;
    }
    case ID_GZ_DEPARTMENTS_EMPLOYEES: {
        CGzDwMenDlg dlg(db, login, log);
        platform::RunModalDialog(dlg);
        break;
    }
    case ID_GZ_CODE_LENGTH: {
        CGzCodeLenDlg dlg(db, login);
        platform::RunModalDialog(dlg);
        break;
    }
    // Serves ID_GZ_COPY_MONTH. A new table entry without its own case would also open this dialog.
    default: {
        CGzCopyMonthDlg dlg(db, login);
        platform::RunModalDialog(dlg);
        break;
    }
    }
}

} // namespace

void InstallPayrollCommands(CTqhsWinApp &app) {
    for (const GzMenuEntry &entry : kGzMenu) {
        const int id = entry.id;
        const char *right = entry.right;
        // The test is repeated when the command arrives, since the state may have changed after
        // the menu was last updated. The application is captured by reference and must outlive the
        // handlers; id and right are copied because they end with each loop pass.
        app.OnCommand(id, [&app, id, right] {
            if (Enabled(app, right))
                Run(app, id);
        });
        app.OnUpdateCommand(id, [&app, right](platform::CmdUI &ui) { ui.Enable(Enabled(app, right)); });
    }
}
