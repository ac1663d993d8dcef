// The rows a query gives, as text a test compares: each row's values trimmed and joined by "|".
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QString>
#include <QStringList>

namespace testsupport {

inline QStringList TrimmedRows(platform::Database &db, const char *sql) {
    QStringList rows;
    platform::Recordset rs(&db);
    for (rs.Open(QString::fromUtf8(sql)); !rs.IsEOF(); rs.MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            values << rs.GetText(i).trimmed();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace testsupport
