// A year data file with the report module's tables, and small helpers that read rows back as
// texts so that a test compares whole tables at once.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "reports/BbDataType.h"
#include "tests/support/YearFileFixture.h"

#include <QStringList>
#include <ostream>

// Texts in failure messages as they read, control characters as ^A, ^O ...
inline void PrintTo(const QString &text, std::ostream *os) {
    QString shown;
    for (QChar c : text)
        shown += c.unicode() < 32 ? QStringLiteral("^") + QChar(c.unicode() + 64) : QString(c);
    *os << '"' << shown.toStdString() << '"';
}

// The rows of a query, each as its values joined by "|".
inline QStringList Rows(platform::Database &db, const QString &sql) {
    QStringList rows;
    platform::Recordset rs(&db);
    for (rs.Open(sql); !rs.IsEOF(); rs.MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            values << rs.GetText(i);
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

class ReportsFixture : public YearFileFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_bb}; }
    void Exec(const QString &sql) { Db().Execute(sql, platform::dbFailOnError); }
    QStringList Rows(const QString &sql) { return ::Rows(Db(), sql); }

    CBbDataType m_bb;
};
