/*
 * Decides which menu commands are enabled and runs the log compaction command. A command id is
 * looked up in one rule table, and its rule is weighed against a snapshot of operator number,
 * rights and open documents that is taken from the application beforehand. For compaction, one
 * function rebuilds the log and returns path and result, and its caller wraps that in the wait
 * box, the messages and the log entry. Nothing is kept between calls.
 */
#include "app/AppCommands.h"

#include "app/FrameworkApp.h"
#include "app/LogTask.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"

namespace {

// Each value stands for a test in IsAppCommandEnabled. A new value needs its own case there, or it
// falls through to the final return and enables the command for everybody.
enum class Rule {
    Always,
    Administrator,           // operator "101"
    AdministratorNoDocument, // operator "101", and no document window: the year file is replaced
    NoDocument,              // no document window active
    SqlMaintenance,          // "101" or right 0007, and no document window
    Backup,                  // "101" or right 0006, and no document window
    DataRelation,            // right 0003 or 0004
    SpecialPrint,            // right 0005
};

struct CommandRule {
    int nCommand;
    Rule rule;
};

// Rights are tested as they are granted: the administrator's number opens only the commands
// that name it.
constexpr CommandRule kRules[] = {
    {ID_VIEW_LOG, Rule::Administrator},
    {ID_COMPACT_LOG_FILE, Rule::Administrator},
    {ID_SQL_MAINTENANCE, Rule::SqlMaintenance},
    {ID_RELOGIN, Rule::NoDocument},
    {ID_OPERATORS, Rule::Administrator},
    {ID_CHANGE_PASSWORD, Rule::Always},
    {ID_NEW_YEAR_FILE, Rule::Administrator},
    {ID_YEAR_FILE_INFO, Rule::Administrator},
    {ID_YEAR_END_TRANSFER, Rule::Administrator},
    {ID_BUSINESS_MONTHS, Rule::Administrator},
    {ID_COMPACT_DATA_FILE, Rule::AdministratorNoDocument},
    {ID_BACKUP, Rule::Backup},
    {ID_RESTORE, Rule::AdministratorNoDocument},
    {ID_DATA_RELATION_CHECK, Rule::DataRelation},
    {ID_SPECIAL_PRINT, Rule::SpecialPrint},
    {ID_IMPORT_STANDARD, Rule::AdministratorNoDocument},
    {ID_EXPORT_STANDARD, Rule::Administrator},
};

// Linear search in which the first match wins, so a second entry for the same command would have
// no effect. The pointer leads into the constant table and stays valid.
const CommandRule *FindRule(int nCommand) {
    for (const CommandRule &r : kRules)
        if (r.nCommand == nCommand)
            return &r;
    return nullptr;
}

} // namespace

bool IsAppCommandEnabled(int nCommand, const CAppCommandState &state) {
    const CommandRule *pRule = FindRule(nCommand);
    if (!pRule)
        return true;
    const bool bAdmin = state.strOperatorNo == QLatin1String("101");
    // An unset hasRight counts as holding no right. A default state therefore passes only the
    // Always and NoDocument rules.
    const auto has = [&state](const char *code) {
        return state.hasRight && state.hasRight(QString::fromLatin1(code));
    };
    switch (pRule->rule) {
    case Rule::Always:
        return true;
    case Rule::Administrator:
        return bAdmin;
    case Rule::AdministratorNoDocument:
        return bAdmin && !state.bActiveMdiChild;
    case Rule::NoDocument:
        return !state.bActiveMdiChild;
    // The document test applies to both ways in: with right 0007 and no document the result is
    // true, but an open document makes it false even for "101".
    case Rule::SqlMaintenance:
        return (bAdmin || has("0007")) && !state.bActiveMdiChild;
    case Rule::Backup:
        return (bAdmin || has("0006")) && !state.bActiveMdiChild;
    case Rule::DataRelation:
        return has("0003") || has("0004");
    case Rule::SpecialPrint:
        return has("0005");
    }
    return true;
}

QList<int> AppCommandsWithRules() {
    QList<int> ids;
    for (const CommandRule &r : kRules)
        ids << r.nCommand;
    return ids;
}

// IsAppCommandEnabled does not consult this list, so a command named here can still come out
// enabled.
QList<int> AppCommandsNotAvailable() {
    return {ID_YEAR_END_TRANSFER, ID_BACKUP,          ID_RESTORE,        ID_DATA_RELATION_CHECK,
            ID_SPECIAL_PRINT,     ID_IMPORT_STANDARD, ID_EXPORT_STANDARD};
}

QString CloseDocumentsFirstText() {
    return QStringLiteral("请先关闭所有打开的窗口，再进行此项操作！");
}

QString FunctionNotAvailableText() {
    return QStringLiteral("本版本未提供此功能！");
}

QString NoHelpContentText() {
    return QStringLiteral("本版本未提供帮助内容！");
}

CAppCommandState CurrentAppCommandState(CFrameworkApp &app) {
    CAppCommandState state;
    // A session whose file is closed has nobody logged in.
    if (app.GetLoginSession().IsOpen())
        state.strOperatorNo = app.GetLoginSession().GetOperatorNo();
    // Rights are asked of the session at each call, while the operator number and document flag
    // are fixed now. Take a new state after a login change, and don't let one outlive app, which
    // is captured by reference.
    state.hasRight = [&app](const QString &code) { return app.GetLoginSession().HasRight(code); };
    state.bActiveMdiChild = app.HasOpenDocuments();
    return state;
}

CLogCompactionRun CompactCurrentLog(COperationLog &log) {
    CLogCompactionRun run;
    platform::Database &db = log.GetDatabase();
    // The path is set before the early return, so the caller can name the file whether or not the
    // run succeeds.
    run.strPath = db.IsOpen() ? db.GetName() : log.GetLogFilePath();
    if (!db.IsOpen()) {
        run.result.strFailure = QStringLiteral("数据库文件“") + run.strPath + QStringLiteral("” 不存在！");
        return run;
    }
    // The log stays open: it is rebuilt in place, and another running copy logging into it
    // meanwhile waits for the rebuild rather than losing its rows.
    run.result = CompactLogDatabase(db);
    return run;
}

void OnCompactLogFile(COperationLog &log, const std::function<void(bool)> &showWait) {
    if (!log.IsOn()) {
        platform::ReportError(QStringLiteral("日志开关未打开！"));
        return;
    }
    // The callback defaults to an empty function, and calling an empty std::function throws, hence
    // the test before both calls.
    if (showWait)
        showWait(true);
    const CLogCompactionRun run = CompactCurrentLog(log);
    if (showWait)
        showWait(false);
    // Failure is told by a non-empty text. The wait box is already hidden here, so it does not
    // stand beside the message.
    if (!run.result.strFailure.isEmpty()) {
        platform::ShowMessage(run.result.strFailure);
        return;
    }
    // Written after the rebuild, so the entry goes into the compacted log and a failed run leaves
    // none.
    log.Write(9, QString());
    platform::ShowMessage(LogCompactionReport(run.strPath, run.result));
}
