// The book comparison over 2,000 relations (every subject of the shared year file's shape, parents
// and children, each related to a customer of its own) on a year of a million posted lines: median of 5,
// target 1 s. The parents' balances are checked against a sum over their children's lines.
// Usage: bench_book_comparison [--quick]   (--quick: 10,000 lines)
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "app/ModuleBroadcasts.h"
#include "bench/BenchTiming.h"
#include "bench/BenchYearFile.h"
#include "generator/BookComparison.h"
#include "generator/PzMakerSettings.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "tests/support/InventoryFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

// The fill, the relations and the related file are made once; the timer then covers only the
// loading of the comparison, and the last run's rows are checked outside it.
int main(int argc, char *argv[]) {
    bench::TakeQuick(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    platform::ScriptedMessageBoxes quiet;
    auto inv = std::make_unique<TestInventoryFile>(tmp.path(), 2026);
    // Sheet i belongs to customer C0 to C19 and pays 10.5 + i, so 10.50 up to 29.50. The relations
    // below name customers the same way, so only the first 20 can meet a settlement.
    for (int i = 0; i < 20; ++i)
        inv->AddSettlement(1, QString::number(i + 1).rightJustified(6, u'0'), "03", "C" + QString::number(i),
                           {{"1", 10.5 + i, ""}});
    inv->Db().Execute(QStringLiteral("Update MoneySheet Set JTT='03'"), platform::dbFailOnError);
    // The inventory file's object is destroyed here, before the settings open the related file
    // further down.
    inv.reset();

    CZwDataType zw;
    platform::Database year;
    year.Create(tmp.path() + QStringLiteral("/2026.hsd"));
    broadcast::CreateSystemTables(year, {&zw});
    broadcast::InsertDefaultRows(year, 2026, {&zw});
    const int vouchers = bench::BooksYearVouchers();
    std::printf("filled %d lines in %.0f ms\n", vouchers * 4, bench::OnceMs([&] {
                    sqlite3 *h = year.Handle();
                    // One transaction round the whole fill; without it SQLite would commit each
                    // insert by itself.
                    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
                    bench::AddSubjects(h, false);
                    bench::AddLines(h, vouchers, [](int j, int, int) {
                        // Amounts in quarters are exact in binary, so turning them into cents
                        // loses nothing.
                        return std::pair{QByteArray("摘要"), 100.25 + (j % 50)};
                    });
                    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
                }));
    CPzMakerSettings settings;
    settings.Load(year);
    settings.SetOperatorRights(QStringLiteral("0127 "));
    {
        platform::ScopedTransaction t(&year);
        // The codes are read to the end and the recordset is gone before the first relation is
        // inserted. Their order fixes the pairing: the code at index i gets customer "C" + i.
        const QStringList codes = [&] {
            QStringList out;
            platform::Recordset rs(&year);
            rs.Open(QStringLiteral("Select KNO From SUBT Order By KNO"));
            for (; !rs.IsEOF(); rs.MoveNext())
                out << rs.GetValue(0).toString();
            return out;
        }();
        // The 0 and 7 must be those given to LoadBookComparison below, or it would look for other
        // relations.
        for (int i = 0; i < codes.size(); ++i)
            settings.InsertDataRelation(0, 7, {codes.at(i), "C" + QString::number(i)});
        t.Commit();
    }
    platform::Database related;
    if (!bench::Check(settings.OpenRelatedDataFile(0, related), "the related file did not open"))
        return bench::ExitCode();
    std::vector<double> times;
    QList<CBookComparisonRow> rows;
    for (int run = 0; run < (bench::Quick() ? 1 : 5); ++run)
        times.push_back(bench::OnceMs([&] { rows = LoadBookComparison(settings, related, 0, 7, 6); }));
    // Needed besides the loop below, which would pass on an empty list. A wrong count does not
    // stop the run.
    if (!bench::Check(rows.size() == 2000, "not one row per relation"))
        std::printf("%lld rows\n", static_cast<long long>(rows.size()));
    // A parent's balance is the sum of its children's posted lines up to the month.
    for (const CBookComparisonRow &row : rows) {
        // A code with a hyphen is a child; only parents are summed.
        if (row.code.contains(u'-'))
            continue;
        const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), row.code);
        // Summed in whole cents, so the comparison is exact. TT is compared as two-digit text:
        // '10' sorts after '06' and stays out.
        const Amount direct = Amount::FromCents(
            QueryStringValue(year,
                             QStringLiteral("Select Sum(money_cents(F*MY)) From P0 Where ") + below.text +
                                 QStringLiteral(" And TT<='06' And MK='4'"),
                             below.values)
                .toLongLong());
        bench::Check(row.book == direct, "a parent's balance differs from its children's lines");
    }
    // The target is only printed; a slower median fails nothing here.
    std::printf("comparison of %lld relations over %d lines: %.1f ms (target 1000 ms)\n",
                static_cast<long long>(rows.size()), vouchers * 4, bench::Median(times));
    return bench::ExitCode();
}
