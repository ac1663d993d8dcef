// 1,000 gzb and gzz formulas of one report over a year of payroll values: 5,000 employees × 60
// items × 12 months, 3.6 million rows (quick mode 100 × 10 × 12). Each formula is checked
// against one plain SQL sum of the same rows, and both paths are timed; the ratio is printed.
//
// What a user waits for is the first computation of a report on the open year file, so each
// path is timed on a connection of its own opened just before (its statements not yet prepared,
// its page cache empty) and, after that, once more on the same connection (a report computed
// again). The two paths take turns going first, round by round, so that neither always finds
// the file in the system's cache the other left; the medians are printed, with the processor
// time beside the wall time for a machine shared with other work.
//
// Then 50 formulas of other shapes beside their plain sums, in one round.
//
// Usage: bench_payroll_fetch [--quick] [rounds]   (3 rounds; 1 in quick mode)
// TQ_BENCH_DATA=dir keeps the filled year file in dir/payroll-fetch between runs, so that only
// the first run fills it (about 30 s); a kept file is opened as the program opens a year file,
// with the upgrade of its payroll tables.
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "bench/payroll/PayrollBenchFile.h"
#include "platform/db/Recordset.h"
#include "ui/CaculateChild.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

struct Formula {
    QString text;
    QString sql;
    QVariantList values;
};

// The report's formulas: departments by item and month, and employees over every item of a month.
QList<Formula> MakeFormulas(const bench::PayrollShape &shape) {
    QList<Formula> formulas;
    for (int k = 0; k < 1000; ++k) {
        const int item = 1 + k % shape.items, month = 1 + k % 12;
        const QString col = QStringLiteral("%1").arg(item, 2, 10, QLatin1Char('0'));
        const QString tt = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
        if (k % 2 == 0) {
            const QString dw = QStringLiteral("%1").arg(1 + k % 20, 2, 10, QLatin1Char('0'));
            formulas << Formula{
                QStringLiteral("gzb(\"%1\",%2,%3)").arg(dw, QString::number(item), QString::number(month)),
                QStringLiteral("Select Sum(Money_Cents(My)) From GzVal Where DW=? And COL=? And TT=?"),
                {dw, col, tt}};
        } else {
            const QString kno =
                QStringLiteral("%1").arg(1 + (k * 7) % shape.employees, 4, 10, QLatin1Char('0'));
            formulas << Formula{QStringLiteral("gzz(\"%1\",\"1:%2\",%3)")
                                    .arg(kno, QString::number(shape.items), QString::number(month)),
                                QStringLiteral("Select Sum(Money_Cents(My)) From GzVal Where KNO=? And TT=?"),
                                {kno, tt}};
        }
    }
    return formulas;
}

// Formulas of other shapes a report has, fewer of them: a department's year to date, every
// department of a month, the departments beginning with "0" over items that mix ranges with single
// items, an employee's quarter, and two departments over a list of items. Their plain sums read
// through ranges of the index, so that here the plain path is the slower one.
QList<Formula> MakeOtherFormulas(const bench::PayrollShape &shape) {
    QList<Formula> formulas;
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString head = QStringLiteral("Select Sum(Money_Cents(My)) From GzVal Where ");
    for (int k = 0; k < 50; ++k) {
        const int item = 1 + (k * 7) % shape.items, month = 1 + k % 12;
        const QString dw = two(1 + k % 20), col = two(item), tt = two(month);
        switch (k % 5) {
        case 0:
            formulas << Formula{QStringLiteral("gzb(\"%1\",%2,\"1:%3\")")
                                    .arg(dw, QString::number(item), QString::number(month)),
                                head + QStringLiteral("DW=? And COL=? And TT>=? And TT<=?"),
                                {dw, col, QStringLiteral("01"), tt}};
            break;
        case 1:
            formulas << Formula{
                QStringLiteral("gzb(\"\",%1,%2)").arg(QString::number(item), QString::number(month)),
                head + QStringLiteral("COL=? And TT=?"),
                {col, tt}};
            break;
        case 2:
            formulas << Formula{
                QStringLiteral("gzb(\"0\",\"1:5;8\",%1)").arg(month),
                head + QStringLiteral("DW Like '0*' And ((COL>=? And COL<=?) Or COL=?) And TT=?"),
                {QStringLiteral("01"), QStringLiteral("05"), QStringLiteral("08"), tt}};
            break;
        case 3: {
            const QString kno =
                QStringLiteral("%1").arg(1 + (k * 97) % shape.employees, 4, 10, QLatin1Char('0'));
            formulas << Formula{
                QStringLiteral("gzz(\"%1\",\"1:%2\",\"1:3\")").arg(kno, QString::number(shape.items)),
                head + QStringLiteral("KNO=? And TT>=? And TT<=?"),
                {kno, QStringLiteral("01"), QStringLiteral("03")}};
            break;
        }
        default:
            formulas << Formula{QStringLiteral("gzb(\"01;03\",\"1;2;3\",%1)").arg(month),
                                head + QStringLiteral("DW In (?,?) And COL In (?,?,?) And TT=?"),
                                {QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("01"),
                                 QStringLiteral("02"), QStringLiteral("03"), tt}};
        }
    }
    return formulas;
}

// The wall and processor milliseconds of one pass.
struct PassTime {
    double wall = 0;
    double cpu = 0;
};

// The two passes of a path on its new connection, and the first formula or sum alone (the
// statements it prepares and the pages it reads first).
struct PathTimes {
    PassTime first, again;
    double firstOneMs = -1;
};

// Milliseconds since t0.
double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

PassTime TimePass(const std::function<void()> &f) {
    timespec c0{}, c1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
    PassTime t;
    t.wall = bench::OnceMs(f);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
    t.cpu = (c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) / 1e6;
    return t;
}

// The report computed through the formulas on a new connection with a new evaluator: first
// pass and second pass.
PathTimes FormulaPasses(const QString &path, const QList<Formula> &formulas, QStringList &results) {
    platform::Database db;
    db.Open(path);
    CZwDataType zw;
    CGzDataType gz;
    QList<CTqDataType *> modules{&zw, &gz};
    // Pay is read for an operator with the right to query pay sheets: 102 holds every right.
    CLoginSession login;
    bench::Check(login.Open(path, QStringLiteral("102"), false, QStringLiteral("hsd")) && login.LoadRights(),
                 "logged in");
    CCaculateChild eval;
    eval.SetYearDatabase(&db);
    eval.SetContext(&login, &modules);
    eval.m_vars.m_vars.Add(CVarItem("#z", "zw()", 5, "file"));
    eval.m_vars.m_vars.Add(CVarItem("#y", "3", 4, "month"));
    PathTimes times;
    const auto pass = [&] {
        results.clear();
        for (const Formula &f : formulas) {
            const auto t0 = std::chrono::steady_clock::now();
            QString result;
            int type = 0;
            eval.m_nError = 0;
            if (!eval.Evaluate(result, &type, f.text))
                bench::Fail("%s failed with %d", qPrintable(f.text), eval.m_nError);
            results << result;
            if (times.firstOneMs < 0)
                times.firstOneMs = MsSince(t0);
        }
    };
    times.first = TimePass(pass);
    const QStringList firstResults = results;
    times.again = TimePass(pass);
    if (results != firstResults)
        bench::Fail("the formulas gave other figures the second time");
    return times;
}

// The same figures through one plain SQL sum each, on a new connection.
PathTimes SqlPasses(const QString &path, const QList<Formula> &formulas, QStringList &results) {
    platform::Database db;
    db.Open(path);
    PathTimes times;
    const auto pass = [&] {
        results.clear();
        for (const Formula &f : formulas) {
            const auto t0 = std::chrono::steady_clock::now();
            const double cents = QueryDoubleValue(db, f.sql, f.values);
            const QString text = CCaculate::CanonicalNumberText(double(qRound64(cents)) / 100);
            results << (text.isEmpty() ? QStringLiteral("0") : text);
            if (times.firstOneMs < 0)
                times.firstOneMs = MsSince(t0);
        }
    };
    times.first = TimePass(pass);
    times.again = TimePass(pass);
    return times;
}

// The year file to time on: the kept one when TQ_BENCH_DATA names a folder that holds it
// complete, else one filled now (and kept there when a folder is named).
QString YearFile(const QTemporaryDir &tmp, const bench::PayrollShape &shape, double *fillMs) {
    *fillMs = 0;
    const QString kept = qEnvironmentVariable("TQ_BENCH_DATA");
    // A year file is named for its year, or no login takes it: the quick one lies in a folder of
    // its own.
    const QString folder = (kept.isEmpty() ? tmp.path() : kept + QStringLiteral("/payroll-fetch")) +
                           (bench::Quick() ? QStringLiteral("/quick") : QString());
    const QString path = folder + QStringLiteral("/2026.hsd");
    const qint64 rows = qint64(shape.employees) * shape.items * shape.months;
    if (!kept.isEmpty() && QFileInfo::exists(path)) {
        platform::Database db;
        db.Open(path);
        CGzDataType::CreateOrUpgradeGzSchema(db);
        if (QueryIntValue(db, QStringLiteral("Select Count(*) From GzVal")) == rows)
            return path;
        db.Close();
        QFile::remove(path); // another shape, or a fill cut short
    }
    QDir().mkpath(folder);
    // Filled under another name and renamed when complete, so that a run cut short leaves no
    // half-filled file to be taken for a kept one.
    const QString filling = path + QStringLiteral(".filling");
    QFile::remove(filling);
    *fillMs = bench::OnceMs([&] { bench::MakePayrollFile(filling, shape); });
    if (!QFile::rename(filling, path))
        bench::Fail("could not keep the year file as %s", qPrintable(path));
    return path;
}

double Ratio(double a, double b) {
    return b > 0 ? a / b : 0.0;
}

// The medians of the rounds for each path.
struct Medians {
    PathTimes formula, sql;
};

// Times the formulas and their plain sums, each path on a new connection, rounds times, the
// paths taking turns going first; checks every figure of every round against its plain sum.
Medians TimeBothPaths(const QString &path, const QList<Formula> &formulas, int rounds) {
    std::vector<double> formulaFirst, formulaFirstCpu, formulaAgain, formulaOne, sqlFirst, sqlFirstCpu,
        sqlAgain, sqlOne;
    for (int round = 0; round < rounds; ++round) {
        QStringList viaFormula, viaSql;
        PathTimes f, s;
        if (round % 2 == 0) {
            f = FormulaPasses(path, formulas, viaFormula);
            s = SqlPasses(path, formulas, viaSql);
        } else {
            s = SqlPasses(path, formulas, viaSql);
            f = FormulaPasses(path, formulas, viaFormula);
        }
        formulaFirst.push_back(f.first.wall);
        formulaFirstCpu.push_back(f.first.cpu);
        formulaAgain.push_back(f.again.wall);
        formulaOne.push_back(f.firstOneMs);
        sqlFirst.push_back(s.first.wall);
        sqlFirstCpu.push_back(s.first.cpu);
        sqlAgain.push_back(s.again.wall);
        sqlOne.push_back(s.firstOneMs);
        std::printf(
            "  round %d (%s first): formulas %.0f ms (processor %.0f ms, the first %.2f ms), again %.0f "
            "ms; plain sums %.0f ms (processor %.0f ms, the first %.2f ms), again %.0f ms\n",
            round + 1, round % 2 == 0 ? "formulas" : "plain sums", f.first.wall, f.first.cpu, f.firstOneMs,
            f.again.wall, s.first.wall, s.first.cpu, s.firstOneMs, s.again.wall);
        int differ = 0;
        if (viaFormula.size() != formulas.size() || viaSql.size() != formulas.size())
            bench::Fail("%d formulas gave %d figures, the plain sums %d", int(formulas.size()),
                        int(viaFormula.size()), int(viaSql.size()));
        for (int i = 0; i < viaFormula.size(); ++i)
            if (viaFormula[i] != viaSql.value(i) && differ++ < 3)
                bench::Fail("%s gives %s, the plain sum %s", qPrintable(formulas[i].text),
                            qPrintable(viaFormula[i]), qPrintable(viaSql.value(i)));
    }
    Medians m;
    m.formula.first = {bench::Median(formulaFirst), bench::Median(formulaFirstCpu)};
    m.formula.again.wall = bench::Median(formulaAgain);
    m.formula.firstOneMs = bench::Median(formulaOne);
    m.sql.first = {bench::Median(sqlFirst), bench::Median(sqlFirstCpu)};
    m.sql.again.wall = bench::Median(sqlAgain);
    m.sql.firstOneMs = bench::Median(sqlOne);
    return m;
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : bench::Size(3, 1);
    QTemporaryDir tmp;
    const bench::PayrollShape shape = bench::YearOfValues();
    double fillMs = 0;
    const QString path = YearFile(tmp, shape, &fillMs);
    const QList<Formula> formulas = MakeFormulas(shape);

    const QList<Formula> others = MakeOtherFormulas(shape);
    platform::Database db;
    db.Open(path);
    const int values = QueryIntValue(db, QStringLiteral("Select Count(*) From GzVal"));
    db.Close();
    const Medians main = TimeBothPaths(path, formulas, rounds);
    std::printf(
        "payroll fetch: %d values (%s); 1000 gzb/gzz formulas on a new connection %.0f ms "
        "(processor %.0f ms, the first formula %.2f ms), again %.0f ms; plain SQL sums %.0f ms (processor "
        "%.0f ms, the first sum %.2f ms), again %.0f ms; ratio %.2f (again %.2f); medians of %d rounds\n",
        values,
        fillMs > 0 ? qPrintable(QStringLiteral("filled in %1 ms").arg(qRound(fillMs)))
                   : "kept from an earlier run",
        main.formula.first.wall, main.formula.first.cpu, main.formula.firstOneMs, main.formula.again.wall,
        main.sql.first.wall, main.sql.first.cpu, main.sql.firstOneMs, main.sql.again.wall,
        Ratio(main.formula.first.wall, main.sql.first.wall),
        Ratio(main.formula.again.wall, main.sql.again.wall), rounds);
    // One round: the plain sums alone take seconds.
    const Medians other = TimeBothPaths(path, others, 1);
    std::printf("other shapes: %d formulas (year to date, every department, mixed items, quarters) on a new "
                "connection %.0f ms, again %.0f ms; plain SQL sums %.0f ms, again %.0f ms; ratio %.2f\n",
                int(others.size()), other.formula.first.wall, other.formula.again.wall, other.sql.first.wall,
                other.sql.again.wall, Ratio(other.formula.first.wall, other.sql.first.wall));
    return bench::ExitCode();
}
