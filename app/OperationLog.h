// The operation log of the open year file: one log database per year data file
// ("<year>_<ext>.qlg" in its folder), organised in tasks (one run of the program on one file),
// each collecting the rows of the operations of that run.
//
// It works on the login it is given (the year file and the operator) and on the module list
// that names the operations; it needs no application object, so a test builds one on a year
// file of its own. The work never goes on without its log: a damaged log is kept under another
// name and a fresh one takes its place (the operator is told); when no log can be opened or
// made at all, the operator is told and the caller ends the work.
//
// A row is written after the change it records was committed to the year file, so writing it
// never fails the operation: a log another running copy holds (compacting it, say) is waited
// for through the short, visible and cancellable wait of app/BusyFileWait.h, and a log still held
// after it keeps the row in this object, with its own time and operator, to be written in order
// at the next chance (the next row, the start or end of work, or a try every few seconds). Once
// rows are kept, a further row joins them at once, without a wait of its own. A change of
// operator on the same year file keeps them too. The operator is told in one line that the row
// comes later, and again when it is written; rows that can no longer reach their log (the work
// ends, or moves to another year file's log, with it still held) are counted in a message.
// Nothing is stored anywhere else meanwhile: the year file and the log keep their tables as
// they are.
#pragma once

#include "app/LogTask.h"
#include "app/LogWriter.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class CLoginSession;
class CTqDataType;
class CWindowServices;
class QTimer;

class COperationLog : public CLogWriter {
public:
    explicit COperationLog(CLoginSession &login);
    ~COperationLog() override;
    COperationLog(const COperationLog &) = delete;
    COperationLog &operator=(const COperationLog &) = delete;

    // The log switch (row 0/0 of the parameter database): when off nothing is written.
    bool IsOn() const { return m_bOn; }
    void SetOn(bool bOn) { m_bOn = bOn; }
    // The modules whose operation names a row without a note takes; not owned.
    void SetModules(const QList<CTqDataType *> *pModules) { m_pModules = pModules; }
    // The extension in the log's name; the year file's own extension when empty.
    void SetFileExtension(const QString &extension) { m_strFileExt = extension; }
    // Where the wait for a log another program holds is shown and its clock found; not owned
    // (nullptr: nothing shown, the machine's clock).
    void SetWindowServices(const CWindowServices *pWindows) { m_pWindows = pWindows; }

    platform::Database &GetDatabase() { return m_database; }
    const platform::Database &GetDatabase() const { return m_database; }
    // The task of this run.
    CLogTask &GetTask() { return m_task; }
    const CLogTask &GetTask() const { return m_task; }

    // "<folder>/<year>_<ext>.qlg" of the login's year file.
    QString GetLogFilePath() const;
    // The name of an operation code from the system's and the modules' lists.
    QString GetOperationName(int nOpId) const;

    // Opens the log of the open year file, creating it when missing (complete, under a
    // temporary name first). A damaged log is renamed "<log>.damaged-<time>" and replaced by a
    // fresh one; the operator is told. False, with a message, when no log can be had.
    bool OpenOrCreateLogDatabase();
    // After each login: opens the log of the open year file and starts or continues the task.
    // False (the operator was told) when logging is on and no log could be opened or made.
    bool BeginWork(const QString &previousOperator);
    // Stamps the task's end, writes the end row and closes the log. Rows kept meanwhile go in
    // with them; when the log is still held they get one last short try, and what it cannot
    // take is said with its number. Rows kept while no log is open are said the same way.
    void EndWork(const QString &operatorText);

    using CLogWriter::Write;
    // Never throws: a row the log cannot take now is kept and written later (see above).
    void Write(int nOpId, const QString &note) override;

    // The rows kept because the log was held, oldest first, not yet in the log.
    int KeptRowCount() const { return int(m_kept.size()); }
    // Tries once, without waiting, to write the kept rows; true when none is left.
    bool WriteKeptRows();

    // The texts that tell the operator a row comes later, that the rows kept came, and that
    // count rows of the log at path were never written (why: the cause, on a line of its own).
    static QString LogHeldText();
    static QString KeptRowsWrittenText(int count);
    static QString KeptRowsLostText(const QString &path, int count, const QString &why);

private:
    struct KeptRow {
        int nTask = 0;
        QString op;
        QString time;
        int nOpId = 0;
        QString note;
    };
    // None: one try, no wait. LastTry: one try, waiting a moment for the lock, nothing shown.
    // UpToTheLimit: the visible, cancellable wait.
    enum class Wait { None, LastTry, UpToTheLimit };
    bool HasKeptWork() const { return !m_kept.isEmpty() || !m_opsToRemember.isEmpty(); }
    // Adds a row to the kept ones and writes them all: with the visible wait when nothing was
    // kept before, otherwise with one try at once. True when all are in. tell: a row kept is
    // noted to the operator.
    bool WriteRow(KeptRow row, bool tell = true);
    // Writes the kept rows and operator texts in one transaction (with the task's end stamped
    // when stampEnd); false, all kept, when the log stayed held or could not take them.
    bool FlushKeptRows(Wait wait, bool stampEnd = false);
    // Says how many kept rows can no longer reach their log, and forgets them.
    void GiveUpKeptRows();
    void ScheduleRetry();

    CLoginSession &m_login;
    const CWindowServices *m_pWindows = nullptr;
    QList<KeptRow> m_kept;
    QString m_strKeptLog;        // the log the kept rows belong to
    QStringList m_opsToRemember; // operator texts that began work while the rows were kept
    int m_nToldKept = 0;         // rows the operator was told come later
    QString m_strKeptReason;     // why the last rows were kept, as told
    QString m_strKeptCause;      // the same without the promise, for when they are lost
    QString m_strWorkingOp;      // the operator whose start of work is the last one logged
    bool m_bFlushing = false;
    std::unique_ptr<QTimer> m_retry;
    const QList<CTqDataType *> *m_pModules = nullptr;
    bool m_bOn = false;
    QString m_strFileExt;
    platform::Database m_database;
    CLogTask m_task;
};
