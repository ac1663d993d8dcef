// Where logic writes the operation log: one row per operation, under the current task and the
// operator who did it. Logic that logs is handed a writer; the running program's is the
// application's log (app/OperationLog.h), and a test can hand in one of its own.
#pragma once

#include <QString>

class CLogWriter {
public:
    virtual ~CLogWriter() = default;
    // One row with operation code nOpId; an empty note stands for the operation's name.
    virtual void Write(int nOpId, const QString &note) = 0;
    // One row with code nModule * 100 + nOp.
    void Write(int nModule, int nOp, const QString &note) { Write(nModule * 100 + nOp, note); }
};
