// The year file the payroll benchmarks fill: format 1 with its items, departments 01 to 20 and
// employees spread over them, written straight through SQLite for speed.
#pragma once

#include "app/ModuleBroadcasts.h"
#include "bench/BenchTiming.h"
#include "payroll/GzDataType.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace bench {

// The plain items come first and the formulas build on them, so formulas must be smaller than
// items unless it is 0. The defaults make items 1 to 20 plain and 21 to 60 formulas.
struct PayrollShape {
    int employees = 5000;
    int items = 60;
    int formulas = 40; // the last items carry formulas
    int months = 1;
};

// A year of pay values without formula items: 5,000 employees x 60 items x 12 months, 3.6
// million values (quick mode 100 x 10).
inline PayrollShape YearOfValues() {
    PayrollShape shape;
    shape.employees = Size(5000, 100);
    shape.items = Size(60, 10);
    shape.formulas = 0;
    shape.months = 12;
    return shape;
}

// Takes several statements separated by semicolons and stops at the first that fails. SQLite
// allocates the message, hence sqlite3_free.
inline void Exec(sqlite3 *h, const char *sql) {
    char *err = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Fail("%s: %s", sql, err ? err : "");
        sqlite3_free(err);
    }
}

// The formula of item i (1-based) among n items of which the last f are formulas.
inline QByteArray ItemFormula(int i, int n, int f) {
    const int first = n - f + 1;
    if (i < first)
        return QByteArray();
    // Cycles through the plain items, so base never names a formula. With n = 60 and f = 40, first
    // is 21: item 21 gets base 1, item 40 gets 20 and item 41 gets 1 again.
    const int base = 1 + (i - first) % (first - 1);
    switch (i % 4) {
    case 0:
        return "#c" + QByteArray::number(base) + "*1.5";
    case 1:
        // The item before may itself be a formula, but of the kind above, which reads a plain item
        // only: item 25 is #c5+#c24, and item 24 is #c4*1.5.
        return "#c" + QByteArray::number(base) + "+#c" + QByteArray::number(i - 1);
    case 2:
        return "iif(#c" + QByteArray::number(base) + ">500,#c" + QByteArray::number(base) + "-500,0)";
    default:
        // The range is capped at the last plain item, so it takes in no formula.
        return "#c1:" + QByteArray::number(qMin(5, first - 1));
    }
}

// Creates the year file at path and fills it.
inline void MakePayrollFile(const QString &path, const PayrollShape &shape) {
    CGzDataType gz;
    {
        // The block destroys this Database before the raw handle opens the same path. The tables
        // filled below must exist by its end.
        platform::Database db;
        db.Create(path);
        broadcast::CreateSystemTables(db, {&gz});
        broadcast::InsertDefaultRows(db, 2026, {&gz});
    }
    sqlite3 *h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    Exec(h, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
    Exec(h, "INSERT INTO GzFmt(KNO,Na) VALUES('1','全部')");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO gzCol(FMT,KNO,NA,COPY,bSTR,FLA) VALUES('1',?,?,'1','0',?)", -1, &st,
                       nullptr);
    for (int i = 1; i <= shape.items; ++i) {
        const QByteArray code = QByteArray::number(i).rightJustified(2, '0');
        const QByteArray name = "项目" + code;
        const QByteArray fla = ItemFormula(i, shape.items, shape.formulas);
        // SQLITE_TRANSIENT has SQLite copy the text, since these byte arrays die with each turn of
        // the loop. A plain item's empty formula is bound as empty text, not NULL.
        sqlite3_bind_text(st, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, fla.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    for (int d = 1; d <= 20; ++d) {
        const QByteArray sql = "INSERT INTO gzDw(KNO,NA) VALUES('" +
                               QByteArray::number(d).rightJustified(2, '0') + "','部门" +
                               QByteArray::number(d) + "')";
        Exec(h, sql.constData());
    }
    sqlite3_stmt *men = nullptr, *val = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO GzMen(TT,KNO,DW,Fmt,NA,BANK) VALUES(?,?,?,'1',?,'')", -1, &men,
                       nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO GzVal(TT,KNO,DW,FMT,COL,My,SY) VALUES(?,?,?,'1',?,?,'')", -1, &val,
                       nullptr);
    const int plain = shape.items - shape.formulas;
    for (int m = 1; m <= shape.months; ++m) {
        const QByteArray tt = QByteArray::number(m).rightJustified(2, '0');
        for (int e = 0; e < shape.employees; ++e) {
            const QByteArray kno = QByteArray::number(e + 1).rightJustified(4, '0');
            // Departments go round by employee: 0001 gets 01, 0020 gets 20, 0021 gets 01 again.
            const QByteArray dw = QByteArray::number(1 + e % 20).rightJustified(2, '0');
            const QByteArray na = "员工" + kno;
            sqlite3_bind_text(men, 1, tt.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(men, 2, kno.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(men, 3, dw.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(men, 4, na.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(men);
            sqlite3_reset(men);
            // The sheet benchmark stores the plain items only (the formulas make the rest);
            // the fetch benchmark stores every item of every month.
            const int stored = shape.months > 1 ? shape.items : plain;
            for (int i = 1; i <= stored; ++i) {
                const QByteArray col = QByteArray::number(i).rightJustified(2, '0');
                // Repeatable amounts from 1.00 to 1000.99, never zero. The first employee's item 1
                // in month 1 gives 108 / 100 + 1 = 2.08.
                const double my = double((e * 37 + i * 101 + m * 7) % 100000) / 100.0 + 1;
                sqlite3_bind_text(val, 1, tt.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(val, 2, kno.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(val, 3, dw.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(val, 4, col.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(val, 5, my);
                sqlite3_step(val);
                sqlite3_reset(val);
            }
        }
    }
    // Statements must be finalized before sqlite3_close, which otherwise refuses and leaves the
    // connection open.
    sqlite3_finalize(men);
    sqlite3_finalize(val);
    Exec(h, "COMMIT");
    sqlite3_close(h);
}

} // namespace bench
