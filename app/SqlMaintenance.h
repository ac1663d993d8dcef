// SQL maintenance of the open year data file: the operator's statement runs inside a
// transaction that stays open until the operator decides to keep or drop its effect.
//
// The statement is the operator's own on purpose (this is the tool for repairs the forms do not
// offer), so it is run as typed; what the runner guarantees is that nothing is half applied:
// a failing statement is rolled back at once and its database message is handed back.
#pragma once

#include <QString>

namespace platform {
class Database;
}

class CSqlScriptRunner {
public:
    explicit CSqlScriptRunner(platform::Database *pDb) : m_pDb(pDb) {}
    ~CSqlScriptRunner(); // rolls back what was neither committed nor rolled back
    CSqlScriptRunner(const CSqlScriptRunner &) = delete;
    CSqlScriptRunner &operator=(const CSqlScriptRunner &) = delete;

    // Begins a transaction and runs the whole text as one statement with the fail-on-error
    // option. false: nothing changed (the transaction is rolled back) and *pError holds the
    // database's message. true: the transaction waits for Commit or Rollback.
    bool Run(const QString &sql, QString *pError = nullptr, int *pRowsAffected = nullptr);
    // Throws platform::DbError when the commit fails; the change is then rolled back.
    void Commit();
    void Rollback();
    bool IsPending() const { return m_bPending; }

private:
    platform::Database *m_pDb;
    bool m_bPending = false;
};

// SQL files are GBK text; lines end in CR-LF on disk and in LF in the edit control. false when
// the file cannot be opened.
bool ReadSqlFile(const QString &path, QString &text);
bool WriteSqlFile(const QString &path, const QString &text);
