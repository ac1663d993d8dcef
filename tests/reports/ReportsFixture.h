// A year data file with the report module's tables, and small helpers that read rows back as
// texts so that a test compares whole tables at once.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "reports/BbDataType.h"
#include "reports/TqbbData.h"
#include "tests/support/YearFileFixture.h"

#include <QStringList>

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

// Report nNo of db: a 2 x 2 grid whose first cell holds the name, and the sub-tables given
// (each with its number as its first value and "子" + number as its name).
inline void SaveTestReport(platform::Database &db, int nNo, const QString &name,
                           const QStringList &subTables = {}, const QString &writePsd = {}) {
    CTqbbData d;
    d.sNa = name;
    d.sWritePsd = writePsd;
    d.nRowNum = 2;
    d.nColNum = 2;
    d.ResetFormats();
    d.arCellText = QStringList{name, QString(), QString(), QString()};
    ASSERT_TRUE(d.SaveToDatabase(nNo, QString(), false, db));
    for (const QString &sub : subTables) {
        CTqbbData values = d;
        values.arCellText = QStringList{sub, QString(), QString(), QString()};
        values.sTitle = QStringLiteral("子") + sub;
        values.WriteSubValues(nNo, sub, true, db);
    }
}

class ReportsFixture : public YearFileFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_bb}; }
    void Exec(const QString &sql) { Db().Execute(sql, platform::dbFailOnError); }
    QStringList Rows(const QString &sql) { return ::Rows(Db(), sql); }

    CBbDataType m_bb;
};
