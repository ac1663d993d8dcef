// The data-access layer against raw SQLite on a year file of a million voucher lines.
//
//  (a) the grouped sum of F*MY by subject over the posted lines (MK='4'), read whole;
//  (b) 100,000 one-value queries (the lines of a subject counted), each with another subject code
//      written into its text.
//  (c) for information: INSERT texts with their values written in, as the modules write lines.
//  (d) one-row lookups of a subject's name by its code, the code a bound value: the fixed cost
//      of one call (for information also with the code written into the text).
// The layer's runs and raw SQLite's alternate (layer, raw, layer, raw ...), so that a change of
// machine load meets both alike, and each figure is the median of its runs. Times are processor
// time of the process: on a machine others load, what the code itself costs. Raw SQLite's connection
// has the settings the layer gives its own (page cache, journal, sync).
// Usage: bench_db [--quick] [rows] [queries] [runs]   (--quick: 10,000 lines, 1,000 queries, 1 run)
#include "bench/BenchPlainSqlite.h"
#include "bench/BenchTiming.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <vector>

using namespace platform;

using bench::Median;

namespace {

int g_runs = 7;

// A text written into a statement as a literal, its quotes doubled. The bench measures statements
// with their values written in against bound ones on purpose, so it writes its own literals; the
// program binds every value and has no use for this.
QString InlineText(const QString &text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double Once(const std::function<void()> &f) {
    const double t0 = CpuSeconds();
    f();
    return CpuSeconds() - t0;
}

// Runs the variants in turn, g_runs rounds, and returns the median time of each.
std::vector<double> Interleaved(const std::vector<std::function<void()>> &variants) {
    std::vector<std::vector<double>> times(variants.size());
    for (int r = 0; r < g_runs; ++r)
        for (size_t i = 0; i < variants.size(); ++i)
            times[i].push_back(Once(variants[i]));
    std::vector<double> out;
    for (const auto &t : times)
        out.push_back(Median(t));
    return out;
}

void Check(int rc, sqlite3 *db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        bench::Fail("sqlite: %s", sqlite3_errmsg(db));
        std::exit(1);
    }
}

QString Code(int i) {
    return QStringLiteral("%1-%2-%3")
        .arg(QString::number(1001 + i % 20), QString::number(i / 20 % 10), QString::number(i / 200));
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : bench::Size(1000000, 10000);
    const int queries = argc > 2 ? std::atoi(argv[2]) : bench::Size(100000, 1000);
    g_runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : bench::Size(7, 1);
    constexpr int kCodes = 2000;
    QTemporaryDir dir;
    const QString path = dir.filePath("2026.hsd");

    Database db;
    db.Create(path);
    db.Execute("CREATE TABLE P0(T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,MY DOUBLE,"
               "MK CHAR(1),TT CHAR(2))",
               dbFailOnError);

    // The raw side's connection has the layer's settings (page cache, journal, sync), so that the
    // ratios compare the code alone.
    sqlite3 *raw = bench::OpenPlain(path);
    if (!raw)
        return bench::ExitCode();
    {
        std::printf("filling P0 with %d lines ...\n", rows);
        std::fflush(stdout);
        Check(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), raw);
        sqlite3_stmt *ins = nullptr;
        Check(sqlite3_prepare_v2(raw, "INSERT INTO P0 VALUES (?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr), raw);
        for (int i = 0; i < rows; ++i) {
            const int month = 1 + i % 12;
            const QByteArray t =
                (QStringLiteral("2026") + QStringLiteral("%1").arg(month, 2, 10, QChar('0')) +
                 QStringLiteral("%1").arg(1 + i % 28, 2, 10, QChar('0')))
                    .toUtf8();
            const QByteArray cer = QStringLiteral("%1").arg(i / 4 % 10000, 4, 10, QChar('0')).toUtf8();
            const QByteArray mry = QStringLiteral("摘要%1").arg(i % 100).toUtf8();
            const QByteArray kno = Code(i % kCodes).toUtf8();
            const QByteArray tt = QStringLiteral("%1").arg(month, 2, 10, QChar('0')).toUtf8();
            sqlite3_bind_text(ins, 1, t.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 2, cer.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 3, 1 + i % 4);
            sqlite3_bind_text(ins, 4, mry.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 5, kno.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 6, i % 2 ? 1 : -1);
            sqlite3_bind_double(ins, 7, (i % 10000) / 100.0);
            sqlite3_bind_text(ins, 8, i % 5 ? "4" : "0", -1, SQLITE_STATIC);
            sqlite3_bind_text(ins, 9, tt.constData(), -1, SQLITE_TRANSIENT);
            Check(sqlite3_step(ins), raw);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        Check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw);
    }
    // The voucher lines' index on subject and date, as the year file has it.
    db.Execute("CREATE INDEX P01 ON P0(KNO,T)", dbFailOnError);

    // (a) grouped sum of the posted lines
    double sumLayer = 0, sumRaw = 0;
    const std::vector<double> a = Interleaved({
        [&] {
            sumLayer = 0;
            Recordset rs(&db);
            rs.Open("SELECT KNO, Sum(F*MY) FROM P0 WHERE MK='4' GROUP BY KNO");
            for (; !rs.IsEOF(); rs.MoveNext()) {
                sumLayer += rs.GetDouble(1);
                (void)rs.GetText(0);
            }
        },
        [&] {
            sumRaw = 0;
            sqlite3_stmt *st = nullptr;
            Check(sqlite3_prepare_v2(raw, "SELECT KNO, SUM(F*MY) FROM P0 WHERE MK='4' GROUP BY KNO", -1, &st,
                                     nullptr),
                  raw);
            while (sqlite3_step(st) == SQLITE_ROW) {
                sumRaw += sqlite3_column_double(st, 1);
                (void)QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            }
            sqlite3_finalize(st);
        },
    });
    const double aLayer = a[0], aRaw = a[1];
    if (std::abs(sumLayer - sumRaw) > 1e-6 * std::abs(sumRaw))
        bench::Fail("results differ: %f %f", sumLayer, sumRaw);

    // (b) one-value queries whose literal changes each time
    std::vector<QString> codes;
    for (int i = 0; i < queries; ++i)
        codes.push_back(Code(int((i * 7919LL) % kCodes)));
    const QString jet = QStringLiteral("SELECT Count(*) FROM P0 WHERE KNO=%1");
    const char *rawSql = "SELECT count(*) FROM P0 WHERE KNO=%1";
    double checkLayer = 0, checkRaw = 0, checkBound = 0;
    const std::vector<double> b = Interleaved({
        [&] {
            checkLayer = 0;
            for (const QString &c : codes) {
                Recordset rs(&db);
                rs.Open(jet.arg(InlineText(c)));
                checkLayer += rs.GetDouble(0);
            }
        },
        [&] {
            checkRaw = 0;
            for (const QString &c : codes) {
                const QByteArray sql = QString::fromLatin1(rawSql).arg(InlineText(c)).toUtf8();
                sqlite3_stmt *st = nullptr;
                Check(sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &st, nullptr), raw);
                if (sqlite3_step(st) == SQLITE_ROW)
                    checkRaw += sqlite3_column_double(st, 0);
                sqlite3_finalize(st);
            }
        },
        [&] {
            checkBound = 0;
            sqlite3_stmt *st = nullptr;
            const QByteArray sql = QString::fromLatin1(rawSql).arg(QStringLiteral("?1")).toUtf8();
            Check(sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr), raw);
            for (const QString &c : codes) {
                const QByteArray u = c.toUtf8();
                sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW)
                    checkBound += sqlite3_column_double(st, 0);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        },
    });
    const double bLayer = b[0], bRawText = b[1], bRawBound = b[2];
    if (std::abs(checkLayer - checkBound) > 1e-6 * std::abs(checkBound) + 1e-6 ||
        std::abs(checkRaw - checkBound) > 1e-6 * std::abs(checkBound) + 1e-6)
        bench::Fail("results differ: %f %f %f", checkLayer, checkRaw, checkBound);

    // (c) for information: voucher lines written one INSERT text each, in one transaction
    const int inserts = std::min(queries, 20000);
    const auto insertText = [](int i) {
        return QStringLiteral("INSERT INTO P0(T,CER,RN,MRY,KNO,F,MY,MK,TT) "
                              "VALUES('20261231','9%1',%2,%3,%4,1,%5,'0','12')")
            .arg(QStringLiteral("%1").arg(i % 1000, 3, 10, QChar('0')), QString::number(i),
                 InlineText(QStringLiteral("摘要%1").arg(i)), InlineText(Code(i % kCodes)),
                 SqlNumber(i * 1.25));
    };
    const std::vector<double> c = Interleaved({
        [&] {
            db.BeginTrans();
            for (int i = 0; i < inserts; ++i)
                db.Execute(insertText(i), dbFailOnError);
            db.Rollback();
        },
        [&] {
            Check(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), raw);
            for (int i = 0; i < inserts; ++i)
                Check(sqlite3_exec(raw, insertText(i).toUtf8().constData(), nullptr, nullptr, nullptr), raw);
            Check(sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr), raw);
        },
    });
    const double cLayer = c[0], cRaw = c[1];

    // (d) one-row lookups: a subject's name by its code, from a chart of kCodes subjects
    db.Execute("CREATE TABLE SUBT(KNO CHAR(25),NA CHAR(30),CLAS LONG)", dbFailOnError);
    db.BeginTrans();
    for (int i = 0; i < kCodes; ++i)
        db.Execute(
            QStringLiteral("INSERT INTO SUBT(KNO,NA,CLAS) VALUES(%1,%2,%3)")
                .arg(InlineText(Code(i)), InlineText(QStringLiteral("科目%1").arg(i)), SqlNumber(1 + i % 3)),
            dbFailOnError);
    db.CommitTrans();
    db.Execute("CREATE INDEX SUBT ON SUBT(KNO)", dbFailOnError);
    size_t lenLayer = 0, lenRaw = 0, lenText = 0;
    const std::vector<double> d = Interleaved({
        [&] {
            lenLayer = 0;
            for (const QString &code : codes) {
                Recordset rs(&db);
                rs.Open(QStringLiteral("SELECT NA FROM SUBT WHERE KNO=?"), {code});
                lenLayer += size_t(rs.GetText(0).size());
            }
        },
        [&] {
            lenRaw = 0;
            sqlite3_stmt *st = nullptr;
            Check(sqlite3_prepare_v2(raw, "SELECT NA FROM SUBT WHERE KNO=?1", -1, &st, nullptr), raw);
            for (const QString &code : codes) {
                const QByteArray u = code.toUtf8();
                sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW)
                    lenRaw += size_t(
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).size());
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        },
        [&] {
            lenText = 0;
            for (const QString &code : codes) {
                Recordset rs(&db);
                rs.Open(QStringLiteral("SELECT NA FROM SUBT WHERE KNO=%1").arg(InlineText(code)));
                lenText += size_t(rs.GetText(0).size());
            }
        },
    });
    if (lenLayer != lenRaw || lenText != lenRaw)
        bench::Fail("results differ: %zu %zu %zu", lenLayer, lenRaw, lenText);

    std::printf("(a) grouped sum over %d lines: layer %.3f s, raw %.3f s, ratio %.3f (target <= 1.1)\n", rows,
                aLayer, aRaw, aLayer / aRaw);
    std::printf(
        "(b) %d one-value queries: layer %.3f s, raw with the literal in the text %.3f s, raw with a bound "
        "parameter %.3f s\n",
        queries, bLayer, bRawText, bRawBound);
    std::printf("(b) ratio against the bound parameter %.3f, against the literal text %.3f (target <= 1.5)\n",
                bLayer / bRawBound, bLayer / bRawText);
    std::printf("(c) %d INSERT texts in one transaction: layer %.3f s, raw sqlite3_exec %.3f s, ratio %.3f "
                "(for information)\n",
                inserts, cLayer, cRaw, cLayer / cRaw);
    std::printf("(d) %d one-row lookups: layer %.3f s (%.2f us a call), raw with a bound parameter %.3f s, "
                "ratio %.3f (target <= 1.5)\n",
                queries, d[0], 1e6 * d[0] / queries, d[1], d[0] / d[1]);
    std::printf("(d) the code written into the text instead: layer %.3f s, ratio %.3f (for information)\n",
                d[2], d[2] / d[1]);
    std::printf("processor time, medians of %d interleaved runs each\n", g_runs);
    sqlite3_close_v2(raw);
    return bench::ExitCode();
}
