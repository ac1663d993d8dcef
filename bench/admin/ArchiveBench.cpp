// Database archive figures on a year file of 2,000 subjects and 119,000 posted vouchers
// (476,000 lines; voucher numbers stay within their four characters, which a restore checks):
//  - the backup of the whole file into one archive, with the archive's size;
//  - the restore of that archive: a new file built beside the year file with the accounting
//    tables (and the per-month summary's triggers) and put in its place.
// Usage: bench_archive [--quick] [folder]   (a temporary folder by default; BENCH_VOUCHERS sets the
// count; --quick: 2,000 vouchers)
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "app/ModuleBroadcasts.h"
#include "app/TqMDBBak.h"
#include "bench/BenchTiming.h"
#include "bench/BenchYearFile.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using platform::Database;

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    const int kVouchers = qEnvironmentVariableIntValue("BENCH_VOUCHERS") > 0
                              ? qEnvironmentVariableIntValue("BENCH_VOUCHERS")
                              : bench::Size(119000, 2000);
    QCoreApplication app(argc, argv);
    platform::ScriptedMessageBoxes boxes; // what would be shown is printed at the end
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = folder + QStringLiteral("/2026.hsd");
    QFile::remove(path);
    CZwDataType zw;
    Database db;
    db.Create(path);
    broadcast::CreateSystemTables(db, {&zw});
    broadcast::InsertDefaultRows(db, 2026, {&zw});
    sqlite3 *h = db.Handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    bench::AddSubjects(h, true);
    bench::AddLines(h, kVouchers, [](int j, int r, int) {
        return std::make_pair(QByteArray("摘要") + QByteArray::number(j % 1000),
                              // The two debit lines are matched by the two credit lines: the
                              // vouchers balance, as a restore checks.
                              (r % 2 == 0 ? 1.0 : 0.5) * (100 + j % 9973) + 0.01 * (j % 100));
    });
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    std::printf("year file: %s, %d lines, %.1f MB\n", qPrintable(path),
                QueryIntValue(db, "Select Count(*) From P0"), QFileInfo(path).size() / 1e6);

    const QString archive = path + QStringLiteral(".bak");
    CTqMDBBak writer(&db, CTqMDBBak::kProductNo, 2026, QStringLiteral("单位"), QStringLiteral("管理员(101)"));
    bool ok = false;
    double backupCpuMs = 0;
    const double backupMs =
        bench::OnceMs([&] { backupCpuMs = bench::OnceCpuMs([&] { ok = writer.BackupToFile(archive); }); });
    std::printf("backup: %.0f ms (cpu %.0f ms), archive %.1f MB%s\n", backupMs, backupCpuMs,
                QFileInfo(archive).size() / 1e6, ok ? "" : " FAILED");
    bench::Check(ok, "the backup failed");

    CTqMDBBak reader(&db, CTqMDBBak::kProductNo, 2026, QString(), QString());
    reader.SetSchemaBuilder([&zw](Database &built) { broadcast::CreateSystemTables(built, {&zw}); });
    double restoreCpuMs = 0;
    const int lines = QueryIntValue(db, "Select Count(*) From P0");
    const double restoreMs = bench::OnceMs(
        [&] { restoreCpuMs = bench::OnceCpuMs([&] { ok = reader.RestoreFromFile(archive, 3); }); });
    std::printf("restore (build beside, replace, reopen): %.0f ms (cpu %.0f ms), %d lines%s\n", restoreMs,
                restoreCpuMs, QueryIntValue(db, "Select Count(*) From P0"), ok ? "" : " FAILED");
    bench::Check(ok, "the restore failed");
    bench::Check(QueryIntValue(db, "Select Count(*) From P0") == lines, "the restore lost lines");
    for (const QString &text : boxes.Texts())
        std::printf("message: %s\n", qPrintable(text));
    return bench::ExitCode();
}
