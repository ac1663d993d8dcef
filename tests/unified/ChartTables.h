// A unit's chart of accounts (SUBT) and book lines (P0) in a test file, with the layout the
// accounting module gives them, for tests that read or extend a unit's chart.
#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <initializer_list>

inline void EnsureChartTables(platform::Database &db) {
    if (!db.HasTable(QStringLiteral("SUBT")))
        db.Execute(
            QStringLiteral("Create Table SUBT (KNO CHAR(25),NA CHAR(30),CLAS LONG,OP CHAR(1),FZ CHAR(1),"
                           "FZN CHAR(10),DL CHAR(1),DLF LONG,DLW LONG,K0 CHAR(1),K1 CHAR(1),DW CHAR(1))"),
            platform::dbFailOnError);
    if (!db.HasTable(QStringLiteral("P0")))
        db.Execute(
            QStringLiteral("Create Table P0 (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,"
                           "MY DOUBLE,NU DOUBLE,MK CHAR(1),TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))"),
            platform::dbFailOnError);
}

// Subjects named "科目<code>".
inline void AddChart(platform::Database &db, std::initializer_list<const char *> codes) {
    EnsureChartTables(db);
    for (const char *code : codes) {
        const QString kno = QLatin1String(code);
        db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS) Values(?,?,?)"),
                   {kno, QStringLiteral("科目") + kno, int(kno.count(u'-')) + 1}, platform::dbFailOnError);
    }
}

inline void AddBookLine(platform::Database &db, const char *kno) {
    EnsureChartTables(db);
    db.Execute(
        QStringLiteral("Insert Into P0(T,CER,RN,KNO,F,MY,MK,TT) Values('20260105','A001',1,?,1,10,'4','01')"),
        {QLatin1String(kno)}, platform::dbFailOnError);
}
