// A log writer for tests of logic that logs: it keeps the rows it is given, or refuses them
// the way a log database that cannot take a row does.
#pragma once

#include "app/LogWriter.h"
#include "platform/db/DbError.h"

#include <QList>
#include <QString>

class CRecordedLog : public CLogWriter {
public:
    struct Row {
        int nOpId;
        QString note;
        bool operator==(const Row &) const = default;
    };
    using CLogWriter::Write;
    void Write(int nOpId, const QString &note) override {
        if (bRefuse)
            throw platform::DbError(QStringLiteral("no such table: TqLog"));
        rows.append({nOpId, note});
    }

    QList<Row> rows;
    bool bRefuse = false;
};
