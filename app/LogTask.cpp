/*
 * Keeps an operation log in three SQL tables: tasks, the entries filed under each task's number,
 * and the distinct operator texts. The tables and the index are ensured before rows go in; then
 * FindOrAddTask settles the number of a task, and WriteLogRow files entries under it. Reading goes
 * the other way, from filtered task lists or a search by entry to the entries of one task, whose
 * operation codes are turned into names through the module list. The database is handed to each
 * function that needs it, and nTask is what ties the rows of TqTask and TqLog together.
 */
#include "app/LogTask.h"

#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/ModuleBroadcasts.h"
#include "app/TqDataType.h"
#include "platform/db/Compact.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"
#include "platform/text/GbkText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

using platform::Database;
using platform::DbError;
using platform::Recordset;

namespace {

// Counted in GBK bytes, not characters. With the three dots CutNote adds, a cut note takes at most
// 233 bytes, within the 240 of sNote; raising this limit past 237 would break that.
constexpr int kNoteBytes = 230;

// The log's three tables, in creation order.
struct LogTable {
    // Must be the table name used in create: EnsureLogTables decides by this name whether create
    // still has to run.
    const char *name;
    const char *create;
};
constexpr LogTable kLogTables[] = {
    {"TqTask", "Create Table TqTask(nTask Long,nThreadID Long,\t\tsT1 Char(14),sT2 Char(14),"
               "sComputer Char(240),sUser Char(240))"},
    {"TqLog", "Create Table TqLog(nTask Long,\t\tsOp Char(20),sT Char(14),nTaskID Long,sNote Char(240))"},
    {"TqLogOp", "Create Table TqLogOp(sOp Char(20))"},
};

// The entries of a task, and the tasks having an entry of an operator or operation, are found
// through this index.
constexpr const char *kLogIndex = "Create Index TqLogTask On TqLog(nTask,sOp,nTaskID)";

} // namespace

// Splits the code into module and operation: 305 is operation 5 of module 3, while codes below 100
// have module 0 and are looked up among the broadcasts. An unknown module or operation gives an
// empty string.
QString CLogTask::GetOperationName(int nOpId, const QList<CTqDataType *> &modules) {
    QList<int> ids;
    QStringList names;
    const int nModule = nOpId / 100;
    if (nModule == 0) {
        broadcast::GetOperationNames(ids, names, modules);
    } else {
        const auto found = std::find_if(modules.begin(), modules.end(), [nModule](CTqDataType *pType) {
            return pType->m_nModuleNo == nModule;
        });
        if (found == modules.end())
            return QString();
        (*found)->GetOperationNames(ids, names);
    }
    // ids and names are parallel lists; the bound on names covers a module that supplies fewer
    // names than ids.
    const int index = ids.indexOf(nOpId % 100);
    return index >= 0 && index < names.size() ? names[index] : QString();
}

// Fourteen digits from year to second, the width of the Char(14) time columns. With the largest
// unit first, sorting the text sorts by time, which ReadEntries relies on.
QString CLogTask::NowText() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// Meant for a database without these tables: the create statements run unconditionally, so an
// existing table makes them fail. EnsureLogTables is the one to call when some may exist.
void CLogTask::CreateLogTables(Database &db) {
    // A log gives back the pages of deleted tasks a few at a time (incremental vacuum), so that
    // its compaction never holds it for long; the mode is set while the file is still empty,
    // where the rebuild that sets it costs nothing.
    if (!db.InTransaction() && db.GetTableNames().isEmpty()) {
        // The mode comes first because the rebuild is what puts it into effect. SQLite refuses
        // VACUUM inside a transaction, hence the InTransaction test above.
        db.ExecuteNativeSchema(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
        platform::CompactInPlace(db);
    }
    for (const LogTable &table : kLogTables)
        db.Execute(QLatin1String(table.create), platform::dbFailOnError);
    db.Execute(QLatin1String(kLogIndex), platform::dbFailOnError);
}

// Creates what a log lacks, under the write lock so that two copies starting at once on a new
// log do not both create the tables.
void CLogTask::EnsureLogTables(Database &db) {
    // This first look is made outside the transaction, so opening a complete log does not wait for
    // other writers. The index is not covered here; EnsureLogIndexes adds it.
    bool bComplete = true;
    for (const LogTable &table : kLogTables)
        bComplete = bComplete && db.HasTable(QLatin1String(table.name));
    if (bComplete)
        return;
    ScopedTransaction trans(&db);
    // Each table is asked for again, since another copy may have created it between the first look
    // and the lock.
    for (const LogTable &table : kLogTables)
        if (!db.HasTable(QLatin1String(table.name)))
            db.Execute(QLatin1String(table.create), platform::dbFailOnError);
    trans.Commit();
}

void CLogTask::EnsureLogIndexes(Database &db) {
    if (db.HasIndex(QStringLiteral("TqLog"), QStringLiteral("TqLogTask")))
        return;
    ScopedTransaction trans(&db);
    if (!db.HasIndex(QStringLiteral("TqLog"), QStringLiteral("TqLogTask")))
        db.Execute(QLatin1String(kLogIndex), platform::dbFailOnError);
    trans.Commit();
}

QString CLogTask::CutNote(const QString &note) {
    if (platform::GbkLength(note) <= kNoteBytes)
        return note;
    return platform::GbkLeft(note, kNoteBytes) + QStringLiteral("...");
}

// A closed database is passed over silently, so logging is skipped rather than failing the
// caller's work.
void CLogTask::WriteLogRow(int nTask, const QString &op, const QString &time, int nOpId, const QString &note,
                           Database &db) {
    if (!db.IsOpen())
        return;
    const QString text = CutNote(note);
    db.Execute(QStringLiteral("Insert Into TqLog(nTask,sOp,sT,nTaskID,sNote) Values(?,?,?,?,?)"),
               {nTask, op, time, nOpId, text}, platform::dbFailOnError);
}

// Needs nThreadID and sT1 set, as the pair identifies the task; a second call for the same pair
// finds the stored row and adds none. A stored number of 0 counts as not found.
void CLogTask::FindOrAddTask(Database &db) {
    {
        Recordset rs(&db);
        rs.Open(QStringLiteral("SELECT nTask FROM TqTask Where nThreadID=? And sT1=?"), {nThreadID, sT1});
        if (!rs.IsEOF() && rs.GetLong(0) != 0) {
            nTask = rs.GetLong(0);
            return;
        }
    }
    // The number is read and the row written under one write lock: a second running copy
    // waits for the commit and then reads the larger number. The count after the insert
    // still guards against a copy that writes without that lock.
    for (int attempt = 0; attempt < 20; ++attempt) {
        db.BeginTrans();
        try {
            int n = 1;
            {
                // Max over an empty table yields one row holding NULL, so the first task gets 1.
                // The inner block closes the recordset before the insert.
                Recordset rs(&db);
                rs.Open(QStringLiteral("SELECT Max(nTask) FROM TqTask"));
                if (!rs.IsEOF() && !rs.IsNull(0))
                    n = rs.GetLong(0) + 1;
            }
            db.Execute(QStringLiteral("Insert Into TqTask(nTask,nThreadID,sT1,sT2,sComputer,sUser) "
                                      "Values(?,?,?,?,?,?)"),
                       {n, nThreadID, sT1, sT2, sComputer, sUser}, platform::dbFailOnError);
            // A count of 2 means another row holds the same number: the insert is undone and the
            // next attempt reads Max afresh. nTask is set only after the commit, so a failed
            // attempt leaves it unchanged.
            if (QueryCount(db, QStringLiteral("Select Count(*) From TqTask Where nTask=?"), {n}) == 1) {
                db.CommitTrans();
                nTask = n;
                return;
            }
            db.Rollback();
        } catch (...) {
            // SQLite may already have ended the transaction itself on some errors, and a second
            // rollback would then hide the original one.
            if (db.InTransaction())
                db.Rollback();
            throw;
        }
    }
    throw DbError(QStringLiteral("No free task number in the operation log."));
}

// Looking and inserting share one transaction, which keeps each operator text from being stored
// twice.
void CLogTask::RememberOperator(const QString &op, Database &db) {
    ScopedTransaction trans(&db);
    if (QueryCount(db, QStringLiteral("Select Count(*) From TqLogOp Where sOp=?"), {op}) == 0)
        db.Execute(QStringLiteral("Insert Into TqLogOp(sOp) Values(?)"), {op}, platform::dbFailOnError);
    trans.Commit();
}

// Begins no transaction; the two deletes are one unit only inside one the caller holds. Operator
// texts stay in TqLogOp.
void CLogTask::DeleteTask(int nTask, Database &db) {
    db.Execute(QStringLiteral("Delete From TqTask Where nTask=?"), {nTask}, platform::dbFailOnError);
    db.Execute(QStringLiteral("Delete From TqLog Where nTask=?"), {nTask}, platform::dbFailOnError);
}

namespace {

// ReadTask reads these columns by position, so their order must change in both places; LoadTasks
// appends nTask as column 5.
const QString kTaskColumns =
    QStringLiteral("SELECT RTrim(sT1),RTrim(sT2),RTrim(sComputer),\t\tRTrim(sUser),nThreadID");

void ReadTask(const Recordset &rs, CLogTask &out) {
    out.sT1 = rs.GetText(0);
    out.sT2 = rs.GetText(1);
    out.sComputer = rs.GetText(2);
    out.sUser = rs.GetText(3);
    out.nThreadID = rs.GetLong(4);
}

} // namespace

// Returns false for an unknown number and leaves out untouched.
bool CLogTask::LoadTask(int nTask, CLogTask &out, Database &db) {
    Recordset rs(&db);
    rs.Open(kTaskColumns + QStringLiteral(" From TqTask Where nTask=?"), {nTask});
    if (rs.IsEOF())
        return false;
    ReadTask(rs, out);
    out.nTask = nTask;
    return true;
}

int CLogTask::LoadTasks(const CLogTaskFilter &filter, QList<CLogTask> &out, Database &db) {
    out.clear();
    QStringList where;
    QVariantList values;
    if (!filter.strStart.isEmpty()) {
        where << QStringLiteral("Left(sT1,?)=?");
        // Values are bound in the order of the question marks: length, then text. A start of
        // "202403" compares the first six characters and so selects the tasks of March 2024.
        values << int(filter.strStart.size()) << filter.strStart;
    }
    if (!filter.strComputer.isEmpty()) {
        where << QStringLiteral("sComputer=?");
        values << filter.strComputer;
    }
    QString sql = kTaskColumns + QStringLiteral(",nTask From TqTask");
    if (!where.isEmpty())
        sql += QStringLiteral(" Where ") + where.join(QStringLiteral(" And "));
    sql += QStringLiteral(" Order By nTask");
    Recordset rs(&db);
    for (rs.Open(sql, values); !rs.IsEOF(); rs.MoveNext()) {
        CLogTask task;
        ReadTask(rs, task);
        task.nTask = rs.GetLong(5);
        out.append(task);
    }
    return out.size();
}

int CLogTask::LoadOperatorTexts(QStringList &out, Database &db) {
    out.clear();
    Recordset rs(&db);
    for (rs.Open(QStringLiteral("SELECT RTrim(sOp) From TqLogOp")); !rs.IsEOF(); rs.MoveNext())
        out.append(rs.GetText(0));
    return out.size();
}

int CLogTask::LoadComputers(QStringList &out, Database &db) {
    out.clear();
    Recordset rs(&db);
    for (rs.Open(QStringLiteral("SELECT distinct RTrim(sComputer) From TqTask")); !rs.IsEOF(); rs.MoveNext())
        out.append(rs.GetText(0));
    return out.size();
}

int CLogTask::FindTasksWith(const CLogEntryFilter &filter, QString &out, Database &db) {
    if (filter.IsEmpty()) {
        // An empty filter runs no query: -1 with "all" means no restriction, as distinct from 0,
        // where nothing matched.
        out = QStringLiteral("all");
        return -1;
    }
    QStringList where;
    QVariantList values;
    if (!filter.strOperator.isEmpty()) {
        where << QStringLiteral("sOp=?");
        values << filter.strOperator;
    }
    // The range is half open: 305 to 306 is the single operation 305, and 300 to 400 covers all
    // codes of module 3. An end not above the first adds no condition.
    if (filter.nEndOperation == filter.nFirstOperation + 1) {
        where << QStringLiteral("nTaskID=?");
        values << filter.nFirstOperation;
    } else if (filter.nEndOperation > filter.nFirstOperation) {
        where << QStringLiteral("nTaskID>=? And nTaskID<?");
        values << filter.nFirstOperation << filter.nEndOperation;
    }
    out.clear();
    int count = 0;
    // Each task is asked whether it has a matching entry, through the index on (nTask, sOp,
    // nTaskID): a log of a million rows answers in a few milliseconds, where a pass over the
    // matching entries would write each task once per entry.
    Recordset rs(&db);
    for (rs.Open(QStringLiteral("SELECT nTask From TqTask Where Exists (SELECT nTask From TqLog Where "
                                "TqLog.nTask=TqTask.nTask And ") +
                     where.join(QStringLiteral(" And ")) + QStringLiteral(") Order By nTask"),
                 values);
         !rs.IsEOF(); rs.MoveNext()) {
        // A blank on both sides of each number lets a search for " 3 " find task 3 without hitting
        // 13.
        out += QLatin1Char(' ') + QString::number(rs.GetLong(0)) + QLatin1Char(' ');
        ++count;
    }
    return count;
}

// Entries come by time; within the same second the higher operation code comes first, so 305
// precedes 301.
int CLogTask::ReadEntries(
    int nTask, Database &db,
    const std::function<void(const QString &, const QString &, const QString &, int)> &row) {
    int count = 0;
    Recordset rs(&db);
    for (rs.Open(QStringLiteral("SELECT RTrim(sOp),RTrim(sT),RTrim(sNote),nTaskID From TqLog Where nTask=? "
                                "Order By sT,-1*nTaskID"),
                 {nTask});
         !rs.IsEOF(); rs.MoveNext()) {
        row(rs.GetText(0), rs.GetText(1), rs.GetText(2), rs.GetLong(3));
        ++count;
    }
    return count;
}

int CLogTask::LoadEntries(int nTask, QList<CLogEntry> &out, Database &db,
                          const QList<CTqDataType *> &modules) {
    out.clear();
    // A name is looked up through the module list once per operation code, not once per row.
    QHash<int, QString> opNames;
    ReadEntries(nTask, db, [&](const QString &op, const QString &time, const QString &note, int id) {
        CLogEntry entry;
        entry.nTask = nTask;
        entry.sOp = op;
        entry.sT = time;
        entry.sNote = note;
        entry.nTaskID = id;
        // An empty name is remembered too, so an unknown code is also looked up just once.
        auto name = opNames.constFind(id);
        if (name == opNames.constEnd())
            name = opNames.insert(id, GetOperationName(id, modules));
        entry.strOpName = *name;
        out.append(entry);
    });
    return out.size();
}
