// The system commands of the main menu that belong to no module: which of them the logged-in
// operator may use, and the work of the log-file compaction command. The dialogs these commands
// open live with the windows (frame/widgets/AppCommandHandlers.h).
#pragma once

#include "app/LogCompaction.h"

#include <QList>
#include <QString>
#include <functional>

class CFrameworkApp;
class COperationLog;

enum AppCommandId : int {
    ID_APP_CALCULATOR = 43002,
    ID_CHANGE_FRAME_BACKGROUND = 43022,
    ID_RELOGIN = 43100,
    ID_VIEW_TEMPLATE_BOX = 43101,
    ID_VIEW_INFO_BOX = 43102,
    ID_OPERATORS = 43104,
    ID_CHANGE_PASSWORD = 43105,
    ID_NEW_YEAR_FILE = 43107,
    ID_YEAR_FILE_INFO = 43108,
    ID_YEAR_END_TRANSFER = 43109,
    ID_BUSINESS_MONTHS = 43110,
    ID_COMPACT_DATA_FILE = 43113,
    ID_COMPACT_LOG_FILE = 43114,
    ID_VIEW_LOG = 43115,
    ID_BACKUP = 43117,
    ID_RESTORE = 43118,
    ID_VIEW_MAIN_TOOLBAR = 43120,
    ID_VIEW_MAIN_STATUS_BAR = 43121,
    ID_RENAME_MODULE_TAB = 43122,
    ID_DATA_RELATION_CHECK = 43123,
    ID_SPECIAL_PRINT = 43124,
    ID_SQL_MAINTENANCE = 43130,
    ID_IMPORT_STANDARD = 43131,
    ID_EXPORT_STANDARD = 43132,
};

// What the enable rules look at.
struct CAppCommandState {
    QString strOperatorNo;
    std::function<bool(const QString &code)> hasRight;
    bool bActiveMdiChild = false; // a document is open (CFrameworkApp::HasOpenDocuments)
};

// Whether the system command is enabled; commands without a rule are always enabled.
bool IsAppCommandEnabled(int nCommand, const CAppCommandState &state);
// The commands that have a rule.
QList<int> AppCommandsWithRules();
// The commands of the system menu whose work this version does not include. They keep their
// enable rules; choosing one tells the operator so (AppCommandHandlers) instead of doing nothing.
QList<int> AppCommandsNotAvailable();
// What the operator is told then.
QString FunctionNotAvailableText();
// What a command that replaces or rebuilds the year file says while documents are open.
QString CloseDocumentsFirstText();
// What help says: no help content comes with this version.
QString NoHelpContentText();
// The state of the running application (its login and main frame).
CAppCommandState CurrentAppCommandState(CFrameworkApp &app);

// The compaction of the open log file, in place; the log stays open.
struct CLogCompactionRun {
    QString strPath;
    CLogCompactionResult result;
};
CLogCompactionRun CompactCurrentLog(COperationLog &log);

// Command 43114 with its messages. showWait(true/false) shows and hides the wait box.
void OnCompactLogFile(COperationLog &log, const std::function<void(bool)> &showWait = {});
