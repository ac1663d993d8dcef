// 1,000 fetch formulas (balances and turnovers of different subjects and months) on a year file
// of a million posted lines, the one bench_books keeps (its path as the first argument), or one
// filled here in the same shape when none is given. Beside them the same 1,000 figures summed by
// one plain aggregate statement over the lines each (the subject and month conditions built as
// the formulas build them), with a count of figures that differ.
// Usage: bench_fetch_functions [--quick] [year file]   (--quick: 100 formulas on 10,000 lines)
#include "accounting/ZwDataType.h"
#include "app/AmountText.h"
#include "app/DataAccess.h"
#include "app/ModuleBroadcasts.h"
#include "bench/BenchTiming.h"
#include "bench/BenchYearFile.h"
#include "platform/db/Database.h"
#include "ui/CaculateChild.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// The lines of the shared year file's shape, the subjects left out.
void Fill(platform::Database &db, int vouchers) {
    sqlite3 *h = db.Handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    bench::AddLines(h, vouchers, [](int j, int, int) {
        return std::pair{QByteArray("摘要"), 100.25 + (j % 50)};
    });
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    CZwDataType zw;
    platform::Database db;
    if (argc > 1) {
        db.Open(QString::fromLocal8Bit(argv[1]));
    } else {
        db.Create(tmp.path() + QStringLiteral("/2026.hsd"));
        broadcast::CreateSystemTables(db, {&zw});
        broadcast::InsertDefaultRows(db, 2026, {&zw});
        std::printf("filled in %.0f ms\n", bench::OnceMs([&] { Fill(db, bench::Size(250000, 2500)); }));
    }
    QList<CTqDataType *> modules{&zw};
    CCaculateChild eval;
    eval.SetYearDatabase(&db);
    eval.SetContext(nullptr, &modules);
    eval.m_vars.m_vars.Add(CVarItem("#z", "zw()", 5, "file"));
    eval.m_vars.m_vars.Add(CVarItem("#y", "6", 4, "month"));

    // Balances, turnovers and nets of parents and children over single months and ranges.
    static const char *const codes[] = {"yjm", "ydm", "yjc", "fj", "fd", "nj"};
    QStringList formulas;
    struct Direct {
        QString code, subject, months;
    };
    std::vector<Direct> direct;
    const int count = bench::Size(1000, 100);
    for (int i = 0; i < count; ++i) {
        const int top = i % 20;
        const QString parent = QString::number(top < 10 ? 1100 + top : 5100 + top);
        const QString subject =
            i % 3 ? parent + u'-' + QString::number(1 + i % 99).rightJustified(2, u'0') : parent;
        const QString code = QLatin1String(codes[i % 6]);
        const int month = 1 + i % 12;
        const QString months =
            code.startsWith(u'y') || i % 2 ? QString::number(month) : QStringLiteral("1:%1").arg(month);
        formulas << QStringLiteral("%1(%2,%3)").arg(code, subject, months);
        Direct d;
        d.code = code;
        d.subject = subject;
        d.months = months;
        direct.push_back(d);
    }
    int failures = 0;
    QStringList results;
    const auto run = [&] {
        results.clear();
        for (const QString &f : formulas) {
            QString result;
            int type = 0;
            if (!eval.Evaluate(result, &type, f))
                ++failures;
            results << result;
        }
    };
    // One aggregate statement over P0 per figure: Σ F×MY (or Σ MY of one side for fj, fd) of the
    // posted lines of the subject and its descendants in the months.
    QStringList directResults;
    int directFailures = 0;
    const auto runDirect = [&] {
        directResults.clear();
        for (const Direct &d : direct) {
            QString subjects = d.subject, monthCondition = d.months;
            QVariantList values;
            const int mode = d.code.startsWith(u'y') ? (d.code.endsWith(u'c') ? 1 : 2) : 0;
            if (!eval.BuildCodeFilter(subjects, values, QStringLiteral("KNO"), QStringLiteral("-")) ||
                !eval.BuildMonthFilter(monthCondition, values, mode, QStringLiteral("TT"),
                                       QStringLiteral("CER"))) {
                ++directFailures;
                directResults << QString();
                continue;
            }
            const bool side = d.code == u"fj" || d.code == u"fd";
            const QString sql =
                side ? QStringLiteral(
                           "Select iif(Count(*)>0,Sum(My),0) From P0 Where Mk = '4' And %1 And %2 And f=%3")
                           .arg(subjects, monthCondition,
                                d.code == u"fj" ? QStringLiteral("1") : QStringLiteral("-1"))
                     : QStringLiteral(
                           "Select iif(Count(*)>0,Sum(f*My),0) From P0 Where Mk = '4' And %1 And %2")
                           .arg(subjects, monthCondition);
            double value = QueryDoubleValue(db, sql, values);
            if (!d.code.startsWith(u'f') && d.code.at(1) == u'd')
                value = -value;
            directResults << FormatAmount(value, 0, 0, 6).remove(u',');
        }
    };
    std::vector<double> times;
    for (int round = 0; round < bench::Size(3, 1); ++round)
        times.push_back(bench::OnceMs(run));
    std::printf("%d fetch formulas: median %.0f ms of %zu runs (%d failures)\n", count, bench::Median(times),
                times.size(), failures);
    // Once: each statement reads the lines of its subjects and months, minutes in all.
    const double directMs = bench::OnceMs(runDirect);
    int differ = 0;
    for (qsizetype i = 0; i < results.size() && i < directResults.size(); ++i)
        if (results[i] != directResults[i] && !(results[i].isEmpty() && directResults[i] == u"0"))
            ++differ;
    std::printf("the same %d figures by one statement over the lines each: %.0f ms, one run "
                "(%d failures, %d figures differ; formulas %.1fx faster)\n",
                count, directMs, directFailures, differ, directMs / bench::Median(times));
    bench::Check(failures == 0 && directFailures == 0, "a fetch formula or its statement failed");
    bench::Check(differ == 0, "fetch formulas differ from their statements");
    return bench::ExitCode();
}
