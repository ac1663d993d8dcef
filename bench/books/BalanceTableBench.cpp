// The balance and turnover table on the books benchmark's year file: the whole table to rows
// for the year at every level, one level below the top and below a parent, a period of whole
// months and a period of days that cuts a month at both ends. Each table is timed as the user
// waits for it: its first open in a fresh process (this program run again for that one load, the
// year file already open, as after the login), and opened again in the same process with nothing
// changed; the fresh process must show the same rows, text for text. Beside them the plain way
// through the same data layer: the chart read record by record (the children of each account,
// account after account) and the lines grouped by subject in the database, each group added into
// every listed account whose code it starts with. Both must give the same opening, debit, credit
// and closing figures to the cent, also after a line was written and the table opened again.
#include "bench/books/BalanceTableBench.h"

#include "accounting/ZwSubt.h"
#include "app/AmountText.h"
#include "app/Money.h"
#include "bench/BenchTiming.h"
#include "books/ZwFaShengEDoc.h"
#include "platform/db/Recordset.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QProcess>
#include <cstdio>
#include <cstring>
#include <ctime>

using platform::Database;

namespace {

struct Figures {
    double debit = 0, credit = 0, balance = 0;
};

struct Plain {
    QStringList codes;
    QList<Figures> sums;
};

// The accounts of the table read from the chart record by record.
void PlainAccounts(Database &db, const QString &code, bool oneLevel, QStringList &codes) {
    CZwSubt record(1);
    record.Text(CZwSubt::KNO) = code;
    QList<CTqData> rows;
    if (oneLevel)
        record.LoadAll(&db, rows, CTqData::DirectChildren);
    else
        record.CollectSubtree(&db, rows);
    for (const CTqData &r : rows)
        codes << static_cast<const CZwSubt &>(r).Text(CZwSubt::KNO).trimmed();
}

Plain PlainTable(Database &db, const QString &code, bool oneLevel, const QString &start, const QString &end) {
    Plain p;
    PlainAccounts(db, code, oneLevel, p.codes);
    p.sums.resize(p.codes.size());
    QString sql = QStringLiteral("Select Sum(MY*iif(F>0 And T>='%1' And Cer<>'',1,0)),"
                                 "Sum(NU*iif(F>0 And T>='%1' And Cer<>'',1,0)),"
                                 "Sum(MY*iif(F<0 And T>='%1' And Cer<>'',1,0)),"
                                 "Sum(NU*iif(F<0 And T>='%1' And Cer<>'',1,0)),"
                                 "Sum(F*MY),Sum(F*NU),KNO From P0 Where T<='%2'")
                      .arg(start, end);
    if (!code.isEmpty())
        sql += QStringLiteral(" And (KNO='%1' Or KNO Like '%1-*')").arg(code);
    sql += QStringLiteral(" And Mk='4' Group By KNO");
    platform::Recordset rs(&db);
    rs.Scan(sql, [&](const platform::RowView &r) {
        const QString kno = QString::fromUtf8(r.GetUtf8(6).data(), r.GetUtf8(6).size()).trimmed();
        for (int i = 0; i < p.codes.size(); ++i) {
            const QString &c = p.codes[i];
            if (kno != c && !kno.startsWith(c + QLatin1Char('-')))
                continue;
            Figures &f = p.sums[i];
            f.debit = RoundDecimal(f.debit, 2) + r.GetDouble(0);
            f.credit = RoundDecimal(f.credit, 2) + r.GetDouble(2);
            f.balance = RoundDecimal(f.balance, 2) + r.GetDouble(4);
        }
    });
    return p;
}

Amount Cents(double v) {
    return Amount::FromDouble(v);
}

// The table's figures against the plain ones; the number of differences.
int Differences(const CZwFaShengEDoc &doc, const Plain &p) {
    if (doc.m_rows.size() != p.codes.size())
        return int(std::max(doc.m_rows.size(), p.codes.size()));
    const int code = doc.FindDisplayedColumn(CZwFaShengEDoc::kCode);
    const int debit = doc.FindDisplayedColumn(CZwFaShengEDoc::kDebitAmount);
    const int credit = doc.FindDisplayedColumn(CZwFaShengEDoc::kCreditAmount);
    const int hidden = doc.m_nDisplayCols;
    int differences = 0;
    for (int i = 0; i < p.codes.size(); ++i) {
        const QStringList &row = doc.m_rows[i];
        const Figures &f = p.sums[i];
        const Amount closing = Cents(f.balance);
        const Amount opening = closing + Cents(f.credit) - Cents(f.debit);
        const bool same = row.value(code) == p.codes[i] &&
                          Amount::FromText(row.value(debit)) == Cents(f.debit) &&
                          Amount::FromText(row.value(credit)) == Cents(f.credit) &&
                          Amount::FromText(row.value(hidden + CZwFaShengEDoc::kHiddenClosing)) == closing &&
                          Amount::FromText(row.value(hidden + CZwFaShengEDoc::kHiddenOpening)) == opening;
        if (!same && ++differences <= 3)
            std::printf("    differs: %s\n", qPrintable(p.codes[i]));
    }
    return differences;
}

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Medians of seven runs: wall time, and processor time (steadier on a busy machine).
double Median7(const std::function<void()> &f, double *cpu = nullptr) {
    std::vector<double> times, cpus;
    for (int run = 0; run < bench::Size(7, 1); ++run) {
        const double c0 = CpuMs();
        times.push_back(bench::OnceMs(f));
        cpus.push_back(CpuMs() - c0);
    }
    if (cpu)
        *cpu = bench::Median(cpus);
    return bench::Median(times);
}

struct Case {
    const char *what, *code, *level, *start, *end;
};
const Case kCases[] = {
    {"every level, months 01-12", "", "0", "20260101", "20261231"},
    {"level 1, months 01-12", "", "1", "20260101", "20261231"},
    {"below 1100, months 01-12", "1100", "1", "20260101", "20261231"},
    {"every level, months 03-06", "", "0", "20260301", "20260630"},
    {"below 1100, months 02-11", "1100", "1", "20260201", "20261130"},
    {"every level, 20260315 to 20260920", "", "0", "20260315", "20260920"},
    {"level 1, 20260210 to 20261118", "", "1", "20260210", "20261118"},
};

// The table of one case, its parameters set and loaded once.
void PrepareTable(CZwFaShengEDoc &doc, Database &db, const Case &c) {
    doc.m_nModuleNo = 1;
    doc.m_nFlag = CZwFaShengEDoc::kAccountingFlag;
    doc.m_pDatabase = &db;
    doc.m_nYear = 2026;
    doc.InitParameters();
    doc.sSubjectCode = QString::fromUtf8(c.code);
    doc.sLevelMode = QString::fromUtf8(c.level);
    doc.bWithTurnover = 1;
    doc.sStartDate = QString::fromUtf8(c.start);
    doc.sEndDate = QString::fromUtf8(c.end);
    doc.LoadRows();
}

// A digest of the table's rows, every text of every row: the first open in a fresh process must
// show what this process shows.
QByteArray RowsDigest(const CZwFaShengEDoc &doc) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QStringList &row : doc.m_rows)
        hash.addData(row.join(u'|').toUtf8() + '\n');
    return hash.result().toHex().left(16);
}

// The first open of case n in a fresh process: this program run again with --first-open; the
// median of its runs in milliseconds, or a negative figure when a run failed or its rows differ
// from expected (the digest of the rows this process shows); in cpu the median of their
// processor times.
double FirstOpenMs(const QString &path, int n, int runs, const QByteArray &expected, double &cpu) {
    std::vector<double> times, cpus;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--first-open"), path, QString::number(n)});
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0)
            return -1;
        const QStringList figures = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '));
        bool ok = false, cpuOk = false;
        const double ms = figures.value(0).toDouble(&ok), cpuMs = figures.value(1).toDouble(&cpuOk);
        if (!ok || !cpuOk)
            return -1;
        if (figures.value(2).trimmed().toUtf8() != expected) {
            std::printf("    the first open shows rows of digest %s, this process %s\n",
                        qPrintable(figures.value(2).trimmed()), expected.constData());
            return -1;
        }
        times.push_back(ms);
        cpus.push_back(cpuMs);
    }
    cpu = bench::Median(cpus);
    return bench::Median(times);
}

// A posted line of 0.01 written to a leaf of 1100 and taken away again, the summary's triggers
// keeping up.
void WriteLine(Database &db, bool add) {
    if (add)
        db.Execute(
            QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                           "Values('20260316','9999',1,'改动','1100-01',1,0.01,0,'4','03','102','0','0')"),
            platform::dbFailOnError);
    else
        db.Execute(QStringLiteral("Delete From P0 Where CER='9999' And MRY='改动'"), platform::dbFailOnError);
}

} // namespace

int BalanceTableFirstOpen(int argc, char **argv) {
    if (argc < 4 || std::strcmp(argv[1], "--first-open") != 0)
        return -1;
    const int n = QByteArray(argv[3]).toInt();
    if (n < 1 || n > int(std::size(kCases)))
        return 2;
    Database db;
    db.Open(QString::fromLocal8Bit(argv[2]));
    CZwFaShengEDoc doc;
    const double cpu0 = CpuMs();
    const double ms = bench::OnceMs([&] { PrepareTable(doc, db, kCases[n - 1]); });
    std::printf("%.3f %.3f %s\n", ms, CpuMs() - cpu0, RowsDigest(doc).constData());
    return doc.m_rows.isEmpty() ? 1 : 0;
}

bool LoadBalanceTableCase(Database &db, int n, int loads) {
    if (n < 1 || n > int(std::size(kCases)))
        return false;
    CZwFaShengEDoc doc;
    PrepareTable(doc, db, kCases[n - 1]);
    for (int i = 1; i < loads; ++i)
        doc.LoadRows();
    std::printf("%s: loaded %d times, %lld rows\n", kCases[n - 1].what, std::max(loads, 1),
                (long long)doc.m_rows.size());
    return true;
}

bool BenchBalanceTable(Database &db) {
    std::printf("\nbalance and turnover table to rows: first open in a fresh process (median of %d), made "
                "anew in this process (as after a change), opened again with nothing changed (median of %d; "
                "processor times in brackets), beside the chart read record by record and the lines grouped "
                "by subject:\n",
                bench::Size(5, 1), bench::Size(7, 1));
    db.Checkpoint(); // what the fresh processes read is in the file itself
    bool allSame = true;
    int n = 0;
    for (const Case &c : kCases) {
        ++n;
        // Made anew in this process, as after a change; then opened again with nothing changed.
        const double anew = bench::OnceMs([&] {
            CZwFaShengEDoc doc;
            PrepareTable(doc, db, c);
        });
        double againCpu = 0;
        const double again = Median7(
            [&] {
                CZwFaShengEDoc doc;
                PrepareTable(doc, db, c);
            },
            &againCpu);
        CZwFaShengEDoc doc;
        PrepareTable(doc, db, c);
        double firstCpu = 0;
        const double first = FirstOpenMs(db.GetName(), n, bench::Size(5, 1), RowsDigest(doc), firstCpu);
        if (first < 0) {
            std::printf("  %s: the first open in a fresh process failed or showed other rows\n", c.what);
            allSame = false;
        }
        Plain plain;
        const double statements = Median7([&] {
            plain = PlainTable(db, doc.sSubjectCode, doc.sLevelMode != QLatin1String("0"), doc.sStartDate,
                               doc.sEndDate);
        });
        int differences = Differences(doc, plain);
        // A line written makes the next open make the table again; and so does taking it away.
        for (const bool add : {true, false}) {
            WriteLine(db, add);
            CZwFaShengEDoc changed;
            PrepareTable(changed, db, c);
            differences +=
                Differences(changed, PlainTable(db, doc.sSubjectCode, doc.sLevelMode != QLatin1String("0"),
                                                doc.sStartDate, doc.sEndDate));
        }
        allSame = allSame && differences == 0;
        std::printf(
            "  %-36s first open %7.2f ms (%6.2f), made anew %7.2f ms, again %6.3f ms (%6.3f), statements "
            "%9.2f ms: %5.0fx and %6.0fx, %lld rows, %s\n",
            c.what, first, firstCpu, anew, again, againCpu, statements, statements / first,
            statements / again, (long long)doc.m_rows.size(),
            differences == 0 ? "same to the cent, also after a change"
                             : qPrintable(QString::number(differences) + QStringLiteral(" rows differ")));
    }
    return allSame;
}
