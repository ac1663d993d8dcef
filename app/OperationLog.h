// The operation log of the open year file: one log database per year data file
// ("<year>_<ext>.qlg" in its folder), organised in tasks (one run of the program on one file),
// each collecting the rows of the operations of that run.
//
// It works on the login it is given (the year file and the operator) and on the module list
// that names the operations; it needs no application object, so a test builds one on a year
// file of its own. The work never goes on without its log: a damaged log is kept under another
// name and a fresh one takes its place (the operator is told); when no log can be opened or
// made at all, the operator is told and the caller ends the work.
#pragma once

#include "app/LogTask.h"
#include "app/LogWriter.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>

class CLoginSession;
class CTqDataType;

class COperationLog : public CLogWriter {
public:
    explicit COperationLog(CLoginSession &login) : m_login(login) {}
    COperationLog(const COperationLog &) = delete;
    COperationLog &operator=(const COperationLog &) = delete;

    // The log switch (row 0/0 of the parameter database): when off nothing is written.
    bool IsOn() const { return m_bOn; }
    void SetOn(bool bOn) { m_bOn = bOn; }
    // The modules whose operation names a row without a note takes; not owned.
    void SetModules(const QList<CTqDataType *> *pModules) { m_pModules = pModules; }
    // The extension in the log's name; the year file's own extension when empty.
    void SetFileExtension(const QString &extension) { m_strFileExt = extension; }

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
    // Stamps the task's end, writes the end row and closes the log.
    void EndWork(const QString &operatorText);

    using CLogWriter::Write;
    void Write(int nOpId, const QString &note) override;

private:
    CLoginSession &m_login;
    const QList<CTqDataType *> *m_pModules = nullptr;
    bool m_bOn = false;
    QString m_strFileExt;
    platform::Database m_database;
    CLogTask m_task;
};
