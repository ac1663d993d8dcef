// The summary of one month from 100 sub-ledger unit year files into the central account set's P1.
// Each unit file holds the benchmarks' shared chart and 10,000 posted lines (2,500 vouchers of
// four lines over twelve months); 20 items are linked for every unit, one to each top subject, and
// split by the children's 目 codes, so every line of the month counts. The files are opened
// read-only one after another, as the summary does. Beside the whole run, its parts are timed on
// their own: opening the 100 files, and reading each file's month sums from its lines and from its
// per-month summary; the whole run is timed again on files without the summary's month index,
// which are read from their lines, and must write the same rows. Then the
// other months are summarised too and the income and expenditure table's grouped query is timed
// over the whole year, for every row and column type; last the whole load of the table (the
// conditions, the query, the rows with their amounts and parents, empty rows removed), for every
// type, on a form of eight formula columns: each selector alone and with key lists.
//
// Arguments: the runs of each type's table load (3 unless given), then the types to load (every
// allowed type unless given). Each load prints a digest of the table's texts, so that two builds
// can be shown to fill the same table. With --quick: 5 units of 1,000 lines, one run of each.
// With --summary-only (or TQ_BENCH_SUMMARY_ONLY=1) it stops after the summary of month 6. The
// month's P1 rows are printed as a digest (every column, the amount to its bits), so that two
// builds can be shown to write the same rows.
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "app/ModuleBroadcasts.h"
#include "app/Money.h"
#include "app/ProcessMemory.h"
#include "bench/BenchTiming.h"
#include "bench/BenchYearFile.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "unified/TgDataType.h"
#include "unified/TgLedgerTools.h"
#include "unified/TgSheetQuery.h"
#include "unified/TgSummary.h"
#include "unified/YsSheet1Doc.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace {

int kUnits = 100;

void Run(platform::Database &db, const QString &sql, const QVariantList &values = {}) {
    db.Execute(sql, values, platform::dbFailOnError);
}

// Three keys of a column type digit, at least one of which occurs in the bench file's P1.
QStringList ColumnKeys(int digit) {
    switch (digit) {
    case 0:
        return {"1", "50", "100"};
    case 1:
        return {"1", "15", "5"};
    case 2:
        return {"01", "02", "03"};
    case 3:
        return {"0101", "01", "0102"};
    case 4:
        return {"010101", "0101", "010115"};
    case 5:
    case 6:
        return {"01", "05", "50"};
    default:
        return {"010101-01", "0101-05", "01-10"};
    }
}

// The formula column texts of the bench form: each selector alone, with one, two or three keys,
// and keys without a selector.
QStringList FormulaTexts(int columnDigit) {
    const QStringList k = ColumnKeys(columnDigit);
    return {QStringLiteral("L"),
            QStringLiteral("l;%1;%2;").arg(k[0], k[1]),
            QStringLiteral("F;%1;").arg(k[0]),
            QStringLiteral("f;%1;%2;").arg(k[1], k[2]),
            QStringLiteral("%1;%2").arg(k[0], k[2]),
            QStringLiteral("F"),
            QStringLiteral("l"),
            QStringLiteral("L;%1;%2;%3;").arg(k[0], k[1], k[2])};
}

// The P1 expressions of a type digit, as a plain grouped statement writes them (the bench file's
// code widths: 类 2, 款 2, 项 2, 目 2, 节 2).
QStringList PlainKeyExpressions(int digit) {
    static const char *const expressions[] = {"Dw",   "PNO",          "Left(KNO1,2)", "Left(KNO1,4)",
                                              "KNO1", "Left(KNO2,2)", "KNO2"};
    return digit == 7 ? QStringList{QStringLiteral("KNO1"), QStringLiteral("KNO2")}
                      : QStringList{QLatin1String(expressions[digit])};
}

// A record as a line of text, to compare two paths' records.
QString RecordText(const CTgSheetRecord &r) {
    return r.sRowKey + u'|' + r.sMiddleKey + u'|' + r.sColumnKey + u'|' + QString::number(r.nF) + u'|' +
           r.span.Text() + u'|' + r.cumulative.Text();
}

// The cents of an amount as written (its shortest decimal text), rounded half away from zero by
// the digits of that text: worked out apart from the program's rounding.
qint64 WrittenCents(double v) {
    const QString text = QString::number(std::fabs(v), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(u'.');
    const QString whole = dot < 0 ? text : text.left(dot), decimals = dot < 0 ? QString() : text.mid(dot + 1);
    qint64 cents = whole.toLongLong() * 100 + (decimals + QStringLiteral("00")).left(2).toLongLong();
    if (decimals.size() > 2 && decimals.at(2) >= u'5')
        ++cents;
    return v < 0 ? -cents : cents;
}

// The plain grouped statement the table's query stands in for, timed beside it: the sums of each
// group in the database. Its figures are not the ones compared (PlainSheetRecords is).
int PlainGroupedStatement(platform::Database &db, int type, const CTgSheetFilter &filter) {
    const QStringList keys = PlainKeyExpressions(type / 10) + PlainKeyExpressions(type % 10);
    const QString group = keys.join(u',') + QStringLiteral(",F");
    int groups = 0;
    platform::Recordset rs(&db);
    rs.Scan(QStringLiteral("Select Sum(iif(TT>=?,My,0)),Sum(My),") + group +
                QStringLiteral(" From P1 Where TT<=? Group By ") + group + QStringLiteral(" Order By ") +
                group,
            {filter.strStart, filter.strEnd}, [&](const platform::RowView &) { ++groups; });
    return groups;
}

// The peer of the table's query: the rows of P1 up to the end month read by one plain statement
// with their keys as the type groups them, each row's cents worked out apart and added up by
// group here. Sorted, as the query's records are before they are compared.
QStringList PlainSheetRecords(platform::Database &db, int type, const CTgSheetFilter &filter) {
    const QStringList keys = PlainKeyExpressions(type / 10) + PlainKeyExpressions(type % 10);
    const int n = int(keys.size());
    struct Sums {
        CTgSheetRecord r;
        qint64 span = 0, cumulative = 0;
    };
    QMap<QString, Sums> groups;
    platform::Recordset rs(&db);
    rs.Scan(
        QStringLiteral("Select TT,My,F,") + keys.join(u',') + QStringLiteral(" From P1 Where TT<=?"),
        {filter.strEnd}, [&](const platform::RowView &row) {
            const auto text = [&](int i) {
                if (row.IsNull(i))
                    return QString();
                const QByteArrayView t = row.GetUtf8(i);
                return QString::fromUtf8(t.data(), t.size()).trimmed();
            };
            CTgSheetRecord r;
            r.sRowKey = text(3);
            r.sMiddleKey = n == 3 ? text(4) : QString();
            r.sColumnKey = text(n + 2);
            r.nF = int(row.GetInt(2));
            Sums &g =
                groups[r.sRowKey + u'|' + r.sMiddleKey + u'|' + r.sColumnKey + u'|' + QString::number(r.nF)];
            g.r = r;
            const qint64 cents = WrittenCents(row.GetDouble(1));
            g.cumulative += cents;
            if (text(0) >= filter.strStart)
                g.span += cents;
        });
    QStringList out;
    for (Sums &g : groups) {
        g.r.span = Amount::FromCents(g.span);
        g.r.cumulative = Amount::FromCents(g.cumulative);
        out << RecordText(g.r);
    }
    out.sort();
    return out;
}

// The income and expenditure table over the summarised year in db: its grouped query for every
// type, then the whole load of the table for every type (or those the arguments name).
void TimeIncomeTable(platform::Database &db, int argc, char **argv) {
    const int yearRows = QueryIntValue(db, QStringLiteral("Select Count(*) From P1"));
    const int tableRuns = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : bench::Size(3, 1);
    QList<int> tableTypes;
    for (int i = 2; i < argc; ++i)
        tableTypes << QString::fromLocal8Bit(argv[i]).toInt();
    const bool everyType = tableTypes.isEmpty();
    if (everyType)
        tableTypes = AllowedSheetTypes();
    // Each run's wall time and this thread's processor time: on a shared machine the second
    // shows the query's own cost where the first also counts waits for a processor.
    // The plain grouped statement runs once per type beside it, and the ratio of the times says
    // what the query gains; the query's records must be those of P1's rows summed apart, each
    // row's cents taken from its amount as written.
    const auto timeType = [&](int type, int runs, int &records) {
        std::vector<double> wall, cpu;
        CTgSheetFilter filter;
        filter.strStart = QStringLiteral("06");
        QList<CTgSheetRecord> out;
        for (int i = 0; i < runs; ++i) {
            out.clear();
            cpu.push_back(bench::OnceCpuMs([&] {
                wall.push_back(bench::OnceMs([&] {
                    records = QueryIncomeExpenditureSums(out, db, type, CBudgetCodeWidths(), filter);
                }));
            }));
        }
        QStringList plain;
        const double plainMs = bench::OnceMs([&] { PlainGroupedStatement(db, type, filter); });
        plain = PlainSheetRecords(db, type, filter);
        QStringList texts;
        for (const CTgSheetRecord &r : out)
            texts << RecordText(r);
        texts.sort();
        if (texts != plain)
            bench::Fail("type %02d: the query gives %d records, P1's rows summed apart %d, not the same",
                        type, int(texts.size()), int(plain.size()));
        return std::tuple{bench::Median(wall), bench::Median(cpu), plainMs};
    };
    for (int type : everyType ? QList<int>{41, 1, 70} : QList<int>()) {
        int records = 0;
        const auto [wall, cpu, plainMs] = timeType(type, bench::Size(5, 1), records);
        std::printf(
            "table query of type %02d over %d P1 rows of the year: median %.0f ms of 5, processor %.0f ms, "
            "%d groups; the plain grouped statement %.0f ms (%.1fx)\n",
            type, yearRows, wall, cpu, records, plainMs, plainMs / std::max(wall, 0.001));
    }
    // Every row and column type, three runs each.
    std::printf("every type, median of 3 (processor time in brackets), and the plain grouped statement:\n");
    int slowest = 0, listed = 0;
    double slowestMs = 0;
    for (int type : tableTypes) {
        int records = 0;
        const auto [wall, cpu, plainMs] = timeType(type, bench::Size(3, 1), records);
        if (wall > slowestMs) {
            slowestMs = wall;
            slowest = type;
        }
        std::printf("  %02d: %4.0f (%4.0f) ms, plain %4.0f ms%s", type, wall, cpu, plainMs,
                    ++listed % 4 == 0 ? "\n" : "");
    }
    std::printf("\nslowest query of the %d types: %02d, %.0f ms\n", listed, slowest, slowestMs);

    // The whole load of the table, as opening it does, for every type.
    std::printf("the whole table load of every type on a newly opened connection, as each opening of the "
                "table has (conditions, query, rows and amounts, empty rows removed), 8 formula columns, "
                "months 06 to 12, median of %d:\n",
                tableRuns);
    slowestMs = 0;
    slowest = 0;
    for (int type : tableTypes) {
        std::vector<double> wall, cpu;
        int rowCount = 0;
        QByteArray digest;
        for (int i = 0; i < tableRuns; ++i) {
            // Each opening of the table opens the central file on a connection of its own, whose
            // page cache starts empty: so does each run here.
            platform::Database central;
            central.Open(db.GetName());
            CYsSheet1Doc doc;
            doc.m_nModuleNo = 4;
            doc.m_nFlag = CYsSheet1Doc::kFlag;
            doc.m_pDatabase = &central;
            doc.UseCentral(&central);
            doc.InitParameters();
            doc.SetType(type);
            doc.LoadFormDefinition();
            doc.m_definition.m_columns.resize(2); // the code and the name
            for (const QString &formula : FormulaTexts(type % 10)) {
                CFormColumn column;
                column.Set(100, 1414, 0, 2, QStringLiteral("金额/NUMBER/RIGHT/11/0/") + formula);
                doc.m_definition.m_columns.append(column);
            }
            doc.m_definition.Store();
            doc.LoadFormDefinition();
            CTgSheetConditions conditions;
            conditions.start = QStringLiteral("06");
            conditions.end = QStringLiteral("12");
            doc.TakeConditions(conditions);
            cpu.push_back(bench::OnceCpuMs([&] {
                wall.push_back(bench::OnceMs([&] {
                    if (doc.AskConditions(0))
                        doc.LoadRows();
                }));
            }));
            QCryptographicHash hash(QCryptographicHash::Sha1);
            for (const QStringList &row : doc.m_rows)
                hash.addData(row.join(u'|').toUtf8() + '\n');
            rowCount = doc.RowCount();
            const QByteArray runDigest = hash.result().toHex().left(12);
            if (i > 0 && runDigest != digest)
                bench::Fail("type %02d: a load of the table shows other rows (digest %s) than the first (%s)",
                            type, runDigest.constData(), digest.constData());
            digest = runDigest;
        }
        const double w = bench::Median(wall);
        if (w > slowestMs) {
            slowestMs = w;
            slowest = type;
        }
        std::printf("  %02d: %6.0f ms (processor %6.0f ms), %5d rows, digest %s\n", type, w,
                    bench::Median(cpu), rowCount, digest.constData());
        std::fflush(stdout);
    }
    std::printf("slowest table load: type %02d, %.0f ms (target 300 ms)\n", slowest, slowestMs);
}

} // namespace

// Takes the flag out of the arguments, wherever it stands; true when it was there.
bool TakeSummaryBenchFlag(int &argc, char **argv, const char *flag) {
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return found;
}

// A digest of the month's P1 rows in key order, every column as stored (the amount by its bits).
QByteArray MonthRowsDigest(platform::Database &db, const QString &month) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    platform::Recordset rs(&db);
    rs.Scan(QStringLiteral("Select Dw,PNO,KNO1,KNO2,F,My From P1 Where TT=? Order By Dw,PNO,KNO1,KNO2,F,My"),
            {month}, [&](const platform::RowView &r) {
                QByteArray line =
                    QByteArray::number(r.GetInt(0)) + ' ' + QByteArray::number(r.GetInt(1)) + ' ';
                line += r.GetUtf8(2);
                line += ' ';
                line += r.GetUtf8(3);
                line += ' ' + QByteArray::number(r.GetInt(4)) + ' ' +
                        QByteArray::number(std::bit_cast<quint64>(r.GetDouble(5)), 16) + '\n';
                hash.addData(line);
            });
    return hash.result().toHex().left(16);
}

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    // As the program does: the memory it frees is kept for its next allocations, so that each
    // unit file's connection and each opening of the table reuse the heap the one before it left.
    KeepFreedMemoryForReuse();
    const bool summaryOnly = TakeSummaryBenchFlag(argc, argv, "--summary-only") ||
                             qEnvironmentVariable("TQ_BENCH_SUMMARY_ONLY") == u"1";
    kUnits = bench::Size(100, 5);
    QCoreApplication app(argc, argv);
    // TQ_BENCH_DATA names a folder that keeps the summarised central file between runs: when it
    // holds one, only the table is timed on it (opened as the program opens it, upgrade included).
    const QString kept = qEnvironmentVariable("TQ_BENCH_DATA");
    const QString keptCentral =
        kept + (bench::Quick() ? QStringLiteral("/central/quick.hsd") : QStringLiteral("/central/2026.hsd"));
    if (!kept.isEmpty() && QFileInfo::exists(keptCentral)) {
        platform::Database db;
        db.Open(keptCentral);
        CTgDataType::CreateOrUpgradeTgSchema(db);
        TimeIncomeTable(db, argc, argv);
        return bench::ExitCode();
    }
    const auto made = std::chrono::steady_clock::now();
    QTemporaryDir tmp;
    CZwDataType zw;
    CTgDataType tg;
    const QString root = tmp.path();

    // One unit file, copied into every unit's folder.
    const QString model = root + QStringLiteral("/model/2026.hsd");
    QDir(root).mkpath(QStringLiteral("model"));
    const double filled = bench::OnceMs([&] {
        platform::Database unit;
        unit.Create(model);
        broadcast::CreateSystemTables(unit, {&zw, &tg});
        broadcast::InsertDefaultRows(unit, 2026, {&zw, &tg});
        sqlite3 *h = unit.Handle();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        bench::AddSubjects(h, false);
        bench::AddLines(h, bench::Size(2500, 250), [](int j, int r, int) {
            return std::pair{QByteArray("摘要"), 100.25 + (j % 50) + r * 0.01};
        });
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        unit.Close();
    });
    const QString central = root + QStringLiteral("/central/2026.hsd");
    QDir(root).mkpath(QStringLiteral("central"));
    platform::Database db;
    db.Create(central);
    broadcast::CreateSystemTables(db, {&tg});
    broadcast::InsertDefaultRows(db, 2026, {&tg});
    db.BeginTrans();
    for (const char *code : {"01", "0101"})
        Run(db, QStringLiteral("Insert Into Lkx(KNO,NA) Values(?,'类款')"), {QLatin1String(code)});
    for (int m = 1; m <= 99; ++m)
        Run(db, QStringLiteral("Insert Into Mujie(KNO,NA) Values(?,'目')"),
            {QString::number(m).rightJustified(2, u'0')});
    for (int item = 1; item <= 20; ++item) {
        const QString lkx = QStringLiteral("0101") + QString::number(item).rightJustified(2, u'0');
        Run(db, QStringLiteral("Insert Into Lkx(KNO,NA) Values(?,'项')"), {lkx});
        // Expenditure on the debited subjects 1100..1109, income on the credited 5110..5119.
        Run(db, QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,?,'项目',?)"),
            {item, item <= 10 ? QStringLiteral("11") : QStringLiteral("01")});
        const QString subject = QString::number(item <= 10 ? 1099 + item : 5099 + item);
        for (int u = 1; u <= kUnits; ++u) {
            Run(db, QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,?,?,?)"),
                {item, QString::number(u), subject});
            Run(db, QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,?,?,?)"),
                {item, QString::number(u), lkx});
        }
    }
    QStringList folders;
    for (int u = 1; u <= kUnits; ++u) {
        const QString folder = root + QStringLiteral("/unit%1").arg(u);
        QDir().mkpath(folder);
        QFile::copy(model, folder + QStringLiteral("/2026.hsd"));
        folders << folder;
        Run(db, QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,?,?,?)"),
            {u, QStringLiteral("单位%1").arg(u), folder});
    }
    db.CommitTrans();
    std::printf("unit file of %d lines made in %.0f ms, copied to %d folders\n", bench::Size(10000, 1000),
                filled, kUnits);

    const CTgLedgerTools tools = CTgLedgerTools::ForYearFile(db);
    // Each file opened read-only, checked and closed as the summary reads it, with nothing else read.
    const double opening = bench::OnceMs([&] {
        for (const QString &folder : folders) {
            platform::Database unit;
            if (tools.ReadUnitFile(nullptr, folder, unit, [](platform::Database &) {}) !=
                CTgLedgerTools::UnitFileState::Read)
                bench::Fail("a unit file could not be read");
        }
    });
    // Each unit's month sums by subject read from its lines, and from its own per-month summary
    // through its index by month: both must give the same groups and sums, and the ratio says
    // which is cheaper for units of this size. The lines' groups also give what the summary must
    // write for each unit: a row for each subject with a sum other than 0, whose signed amounts
    // add up to the unit's sum of the month.
    long groups = 0, summaryGroups = 0;
    qint64 lineCents = 0, summaryCents = 0;
    std::vector<std::pair<int, qint64>> expected(static_cast<size_t>(kUnits)); // rows and cents of each unit
    const auto readUnits = [&](const QString &sql, long &count, qint64 &cents, bool fromLines) {
        return bench::OnceMs([&] {
            for (int u = 0; u < kUnits; ++u) {
                platform::Database unit;
                unit.Open(folders[u] + QStringLiteral("/2026.hsd"), true);
                platform::Recordset rs(&unit);
                for (rs.Open(sql); !rs.IsEOF(); rs.MoveNext()) {
                    ++count;
                    const qint64 sum = qRound64(rs.GetDouble(1));
                    cents += sum;
                    if (fromLines && sum != 0) {
                        ++expected[size_t(u)].first;
                        expected[size_t(u)].second += sum;
                    }
                }
            }
        });
    };
    const double reading = readUnits(QStringLiteral("Select RTrim(KNO),Sum(F*Money_Cents(MY)) From P0 Where "
                                                    "TT='06' And MK='4' Group By RTrim(KNO)"),
                                     groups, lineCents, true);
    const double readingSummary =
        readUnits(QStringLiteral("Select KNO,Sum(PSMY) From [P0$Sum] Where TT='06' And PN<>0 Group By KNO"),
                  summaryGroups, summaryCents, false);
    if (groups != summaryGroups || lineCents != summaryCents)
        bench::Fail("the units' per-month summaries give %ld groups of %lld cents, their lines %ld of %lld",
                    summaryGroups, (long long)summaryCents, groups, (long long)lineCents);
    // The summary runs for an operator with its right.
    db.Execute(QStringLiteral("Insert Into PWR(OPNO,PWR) Values('101','0411')"), platform::dbFailOnError);
    CLoginSession login;
    login.Open(db.GetName(), QStringLiteral("101"), false, QStringLiteral("hsd"));
    login.LoadRights();
    // The first run writes the month's rows into an empty P1, the others replace them.
    const auto summariseJune = [&](std::vector<double> &runs, std::vector<double> &cpu) {
        CTgSummary summary(db, CBudgetCodeWidths(), nullptr);
        summary.m_pLogin = &login;
        summary.m_strMonth = QStringLiteral("06");
        summary.m_strRange = QStringLiteral("4");
        runs.push_back(bench::OnceMs([&] {
            cpu.push_back(bench::OnceCpuMs([&] {
                if (summary.SummariseMonth().size() != kUnits)
                    bench::Fail("not every unit was summarised");
            }));
        }));
    };
    // What the summary wrote for each unit, against the lines' own groups; and all of P1's rows
    // of the month as text, to compare the two ways of reading the units.
    const auto checkRows = [&](const char *how) {
        QStringList all;
        platform::Recordset rs(&db);
        for (rs.Open(QStringLiteral(
                 "Select Dw,PNO,KNO1,KNO2,F,My From P1 Where TT='06' Order By Dw,PNO,KNO1,KNO2"));
             !rs.IsEOF(); rs.MoveNext())
            all << QStringList{rs.GetText(0), rs.GetText(1), rs.GetText(2),
                               rs.GetText(3), rs.GetText(4), rs.GetText(5)}
                       .join(u' ');
        for (int u = 1; u <= kUnits; ++u) {
            int count = 0;
            qint64 cents = 0;
            for (rs.Open(QStringLiteral("Select F,My From P1 Where TT='06' And Dw=?"), {u}); !rs.IsEOF();
                 rs.MoveNext()) {
                ++count;
                cents += rs.GetLong(0) * Amount::FromDouble(rs.GetDouble(1)).Cents();
            }
            if (count != expected[size_t(u - 1)].first || cents != expected[size_t(u - 1)].second)
                bench::Fail("%s: unit %d has %d rows of %lld cents, its lines %d of %lld", how, u, count,
                            (long long)cents, expected[size_t(u - 1)].first,
                            (long long)expected[size_t(u - 1)].second);
        }
        return all;
    };
    std::vector<double> runs, cpu;
    summariseJune(runs, cpu);
    const QByteArray firstDigest = MonthRowsDigest(db, QStringLiteral("06"));
    for (int i = 1; i < bench::Size(3, 1); ++i)
        summariseJune(runs, cpu);
    const QStringList fromSummaries = checkRows("read from the per-month summaries");
    if (MonthRowsDigest(db, QStringLiteral("06")) != firstDigest)
        bench::Fail("a summary run again writes other rows than the first run");
    const int rows = int(fromSummaries.size());
    bench::Check(rows > 0, "the summary wrote no rows");
    // The peer path: unit files without the month index, as older files are, read from their lines.
    const auto setMonthIndex = [&](bool present) {
        for (const QString &folder : folders) {
            platform::Database unit;
            unit.Open(folder + QStringLiteral("/2026.hsd"));
            sqlite3_exec(unit.Handle(),
                         present ? "CREATE INDEX \"P0$SUM$MONTH\" ON \"P0$Sum\"(TT,KNO)"
                                 : "DROP INDEX \"P0$SUM$MONTH\"",
                         nullptr, nullptr, nullptr);
        }
    };
    setMonthIndex(false);
    std::vector<double> lineRuns, lineCpu;
    for (int i = 0; i < bench::Size(3, 1); ++i)
        summariseJune(lineRuns, lineCpu);
    if (checkRows("read from the lines") != fromSummaries ||
        MonthRowsDigest(db, QStringLiteral("06")) != firstDigest)
        bench::Fail(
            "the summary writes other rows from the units' lines than from their per-month summaries");
    setMonthIndex(true);
    std::printf(
        "summary of month 6 from %d unit files: median %.0f ms of %zu (target 500 ms), first run %.0f ms "
        "(processor %.0f ms), processor %.0f ms, %d P1 rows, digest %s\n",
        kUnits, bench::Median(runs), runs.size(), runs.front(), cpu.front(), bench::Median(cpu), rows,
        firstDigest.constData());
    std::printf("  the same from the units' lines (files without the month index): median %.0f ms (%.2fx)\n",
                bench::Median(lineRuns), bench::Median(lineRuns) / bench::Median(runs));
    std::printf("  opening the %d files read-only, checking and closing them, nothing read: %.0f ms\n",
                kUnits, opening);
    std::printf("  opening each and reading the month's sums by subject (%ld groups): from the lines %.0f "
                "ms, from the "
                "units' per-month summaries %.0f ms (%.1fx)\n",
                groups, reading, readingSummary, reading / std::max(readingSummary, 0.001));
    std::printf("  the rest, the charts' linked subjects and writing the rows: %.0f ms\n",
                bench::Median(runs) - readingSummary);
    std::fflush(stdout);
    if (summaryOnly)
        return bench::ExitCode();

    // The income and expenditure table's grouped query over the summarised year.
    for (int m = 1; m <= 12; ++m) {
        if (m == 6)
            continue;
        CTgSummary summary(db, CBudgetCodeWidths(), nullptr);
        summary.m_pLogin = &login;
        summary.m_strMonth = QString::number(m).rightJustified(2, u'0');
        summary.SummariseMonth();
    }
    std::printf("the summarised year made in %.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count());
    if (!kept.isEmpty()) {
        QDir().mkpath(kept + QStringLiteral("/central"));
        db.BackupTo(keptCentral);
    }
    TimeIncomeTable(db, argc, argv);
    return bench::ExitCode();
}
