// Operation-log viewer figures on a log of 1,000,000 rows (9,001 tasks over 24 months, 20
// operators; task 1 holds 100,000 entries, every other task 100):
//  - the task query filtered by operator and month (and by operator and day): median and worst
//    of 20 runs, the matching-task text recomputed each time;
//  - the 100,000 entries of task 1 loaded into the viewer's document, and a pass that reads
//    every shown cell once;
//  - peak resident memory while the document holds them (the fill's own peak reset first).
// Usage: bench_log_viewer [--quick] [folder]   (a temporary folder by default; --quick: 2,000
// entries in task 1, 200 other tasks)
#include "admin/LogQuery.h"
#include "admin/TqLogDoc.h"
#include "app/DataAccess.h"
#include "app/LogTask.h"
#include "bench/BenchTiming.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using platform::Database;

namespace {

constexpr int kBigTask = 1;
// These two are not constant because main sets them again for the quick mode; that has to happen
// before Fill, which takes its row counts from them.
int kBigRows = 100000;
int kSmallTasks = 9000;
constexpr int kSmallRows = 100;

// The fill and the queries both take the operator's text from here, so that they match exactly:
// Operator(2) and Operator(22) both end in (102).
QString Operator(int i) {
    return QStringLiteral("操作员%1(%2)").arg(QString::number(i % 20), QString::number(101 + i % 20));
}

// Gives a fixed-width text, yyyymmddhhmmss, which sorts in order of time. month counts from 0 for
// January 2025, so 14 is March 2026.
QString Time(int month, int day, int second) {
    const int year = 2025 + month / 12;
    // The clock starts at 08:00:00 and wraps after 57,600 seconds (16 hours), so a long task stays
    // within its day. Second 3,725 gives 80000 + 10000 + 200 + 5 = 90205, padded to 090205.
    const int clock = 80000 + second % 57600 / 3600 * 10000 + second % 3600 / 60 * 100 + second % 60;
    return QString::asprintf("%04d%02d%02d%06d", year, month % 12 + 1, day, clock);
}

// The fill goes straight to SQLite with one prepared statement: a million statements through
// the Jet translation would measure the translator, not the viewer.
void Fill(Database &db) {
    sqlite3 *h = db.Handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *task = nullptr, *row = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO TqTask(nTask,nThreadID,sT1,sT2,sComputer,sUser) VALUES(?,?,?,?,?,?)",
                       -1, &task, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO TqLog(nTask,sOp,sT,nTaskID,sNote) VALUES(?,?,?,?,?)", -1, &row,
                       nullptr);
    // The UTF-8 bytes are gone when the lambda returns, before the statement is stepped, so SQLite
    // must take its own copy.
    const auto text = [](sqlite3_stmt *st, int i, const QString &s) {
        const QByteArray u = s.toUtf8();
        sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    };
    for (int t = 1; t <= kSmallTasks + 1; ++t) {
        // Month, day and operator all follow from t, and the queries in main rely on that. Task 62
        // falls on 20260307 (62 % 24 = 14, 1 + 62 % 28 = 7) with the text of Operator(2), so both
        // queries have a task to find even in the quick mode's 201 tasks.
        const int month = t % 24, day = 1 + t % 28;
        const int rows = t == kBigTask ? kBigRows : kSmallRows;
        const QString op = Operator(t);
        sqlite3_bind_int(task, 1, t);
        sqlite3_bind_int(task, 2, -1000 - t);
        text(task, 3, Time(month, day, 0));
        text(task, 4, Time(month, day, rows));
        text(task, 5, QStringLiteral("PC-%1").arg(t % 7));
        text(task, 6, QStringLiteral("user%1").arg(t % 7));
        sqlite3_step(task);
        sqlite3_reset(task);
        for (int r = 0; r < rows; ++r) {
            sqlite3_bind_int(row, 1, t);
            text(row, 2, op);
            text(row, 3, Time(month, day, r));
            // The first entry of each task gets 1, every later fifth one 400 to 408, and the rest
            // 11 to 29: r = 5 gives 405, r = 7 gives 17.
            const int id = r == 0 ? 1 : (r % 5 == 0 ? 400 + r % 9 : 10 + r % 20);
            sqlite3_bind_int(row, 4, id);
            text(row, 5, QStringLiteral("打开文档：记账凭证 第%1号").arg(r));
            sqlite3_step(row);
            sqlite3_reset(row);
        }
    }
    sqlite3_finalize(task);
    sqlite3_finalize(row);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

// Finds the line that starts with key, colon included, and returns the number after it, in kB.
// Without /proc or the key it returns -1, which the division by 1024 in main turns into 0 MB.
long StatusKb(const char *key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// On Linux, writing 5 here sets the peak (VmHWM) back to the present resident size. If the file
// can't be opened the old peak stays, and the figure printed later includes the fill.
void ResetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Figures {
    double median, worst;
    int tasks;
};

Figures TimeQuery(Database &db, const QString &date, const QString &op) {
    std::vector<double> ms;
    int tasks = 0;
    for (int i = 0; i < bench::Size(20, 2); ++i) {
        // A new query object for each run, filled in before the clock starts, so that nothing kept
        // in it by an earlier run shortens the next.
        CLogTaskQuery q;
        q.m_strDate = date;
        q.m_strOperator = op;
        q.m_strModule = QStringLiteral("0 公共事务");
        q.m_bEntryFilter = true;
        QElapsedTimer timer;
        timer.start();
        tasks = int(q.Refresh(db).size());
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With 20 runs the median is the eleventh smallest, the upper of the two middle times; with
    // the quick mode's two runs it equals the worst.
    return {ms[ms.size() / 2], ms.back(), tasks};
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    kBigRows = bench::Size(100000, 2000);
    kSmallTasks = bench::Size(9000, 200);
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = folder + QStringLiteral("/2026_hsd.qlg");
    QFile::remove(path);
    Database db;
    db.Create(path);
    CLogTask::CreateLogTables(db);
    QElapsedTimer timer;
    timer.start();
    Fill(db);
    std::printf("log of %d rows in %d tasks filled in %.1f s\n", kBigRows + kSmallTasks * kSmallRows,
                kSmallTasks + 1, timer.nsecsElapsed() / 1e9);
    // SQLite's page cache belongs to a connection, so after reopening the queries don't start on
    // pages that the fill left there.
    db.Close();
    db.Open(path);

    // Two blanks stand in place of the day, which keeps the date at eight characters while asking
    // for the whole month.
    const Figures month = TimeQuery(db, QStringLiteral("202603  "), Operator(2));
    std::printf("query by operator and month: median %.1f ms, worst %.1f ms (%d tasks)\n", month.median,
                month.worst, month.tasks);
    const Figures day = TimeQuery(db, QStringLiteral("20260307"), Operator(2));
    std::printf("query by operator and day:   median %.1f ms, worst %.1f ms (%d tasks)\n", day.median,
                day.worst, day.tasks);

    timer.restart();
    // The callback does nothing, so this is the cost of reading alone, to be set against the
    // document's load time below.
    const int read =
        CLogTask::ReadEntries(kBigTask, db, [](const QString &, const QString &, const QString &, int) {});
    std::printf("the task's %d entries read alone in %.1f ms\n", read, timer.nsecsElapsed() / 1e6);
    bench::Check(read == kBigRows, "the task's entries were not all read");
    bench::Check(month.tasks > 0 && day.tasks > 0, "a task query found nothing");

    // Comes after the fill and the queries and before the document is made, so that the later peak
    // covers only the load and the reading pass.
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    CTqLogDoc doc;
    doc.m_nFlag = 990;
    timer.restart();
    // The form definition is loaded before the entries, and its time is part of the load figure.
    doc.LoadFormDefinition();
    const int rows = doc.LoadEntries(kBigTask, db);
    const double loadMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    qint64 chars = 0;
    for (int r = 0; r < doc.RowCount(); ++r)
        for (int c = 0; c < doc.m_nDisplayCols; ++c) {
            QString text, type;
            int s1 = 0, s2 = 0;
            doc.GetCellInfo(r, c, QStringLiteral("TEXT"), text, type, s1, s2);
            // The total is printed, which shows that the pass really got text back from the cells.
            chars += text.size();
        }
    const double passMs = timer.nsecsElapsed() / 1e6;
    std::printf(
        "document: %d entries loaded in %.1f ms; every shown cell read once in %.1f ms (%lld chars)\n", rows,
        loadMs, passMs, static_cast<long long>(chars));
    // Read while doc is still alive, so the resident figure includes its entries.
    std::printf("memory: resident %ld MB before, %ld MB after; peak %ld MB\n", before / 1024,
                StatusKb("VmRSS:") / 1024, StatusKb("VmHWM:") / 1024);
    bench::Check(rows == kBigRows, "the document did not load every entry");
    return bench::ExitCode();
}
