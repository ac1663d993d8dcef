// SQL maintenance of the open year data file: the operator's statement runs inside a
// transaction that stays open until the operator decides to keep or drop its effect.
//
// The statement is the operator's own on purpose (this is the tool for repairs the forms do not
// offer), so it is run as typed; what the runner guarantees is that nothing is half applied:
// a failing statement is rolled back at once and the reason is handed back in the system's
// words. A kept change is written to the operation log, as every change to the books is.
#pragma once

#include <QString>

class CLogWriter;

namespace platform {
class Database;
}

class CSqlScriptRunner {
public:
    CSqlScriptRunner(platform::Database *pDb, CLogWriter &log) : m_pDb(pDb), m_log(log) {}
    ~CSqlScriptRunner(); // rolls back what was neither committed nor rolled back
    CSqlScriptRunner(const CSqlScriptRunner &) = delete;
    CSqlScriptRunner &operator=(const CSqlScriptRunner &) = delete;

    // Begins a transaction and runs the whole text as one statement with the fail-on-error
    // option. false: nothing changed (the transaction is rolled back) and *pError holds the
    // reason (DbErrorText; a query is refused with SelectRefusedText). When another running
    // copy holds the file the runner waits at most kBusyWaitMs and IsBusy() answers true.
    // true: the transaction waits for Commit or Rollback.
    bool Run(const QString &sql, QString *pError = nullptr, int *pRowsAffected = nullptr);
    // Commits and writes the statement to the operation log (operation kLogOperation, the
    // statement as its note, cut to the note's length). Throws platform::DbError when the
    // commit fails; the change is then rolled back and nothing is logged. A log that cannot be
    // written is reported and the change stays.
    void Commit();
    void Rollback();
    bool IsPending() const { return m_bPending; }
    bool IsBusy() const { return m_bBusy; }

    // The operation number of a kept SQL maintenance change in the operation log.
    static constexpr int kLogOperation = 24;
    // How long a run waits for another running copy before it reports the file busy.
    static constexpr int kBusyWaitMs = 2000;
    static QString SelectRefusedText();

private:
    platform::Database *m_pDb;
    CLogWriter &m_log;
    QString m_strSql;
    bool m_bPending = false;
    bool m_bBusy = false;
};

// SQL files are GBK text; lines end in CR-LF on disk and in LF in the edit control. false when
// the file cannot be opened.
bool ReadSqlFile(const QString &path, QString &text);
bool WriteSqlFile(const QString &path, const QString &text);
