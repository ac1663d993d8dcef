// The balance and turnover table on the books benchmark's year file: the whole table to rows
// for the year at every level, one level below the top and below a parent, a period of whole
// months and a period of days that cuts a month at both ends. Each is timed beside the plain
// way through the same data layer: the chart read record by record (the children of each
// account, account after account) and the lines grouped by subject in the database, each group
// added into every listed account whose code it starts with. Both must give the same opening,
// debit, credit and closing figures to the cent.
#include "bench/books/BalanceTableBench.h"

#include "accounting/ZwSubt.h"
#include "app/AmountText.h"
#include "app/Money.h"
#include "bench/BenchTiming.h"
#include "books/ZwFaShengEDoc.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <cstdio>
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
    for (int run = 0; run < 7; ++run) {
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

} // namespace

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
    std::printf("\nbalance and turnover table to rows, beside the chart read record by record and the lines "
                "grouped by subject:\n");
    bool allSame = true;
    for (const Case &c : kCases) {
        CZwFaShengEDoc doc;
        PrepareTable(doc, db, c);
        double tableCpu = 0;
        const double table = Median7([&] { doc.LoadRows(); }, &tableCpu);
        Plain plain;
        const double statements = Median7([&] {
            plain = PlainTable(db, doc.sSubjectCode, doc.sLevelMode != QLatin1String("0"), doc.sStartDate,
                               doc.sEndDate);
        });
        const int differences = Differences(doc, plain);
        allSame = allSame && differences == 0;
        std::printf("  %-36s table %7.2f ms (cpu %6.2f), statements %9.2f ms: %6.0fx, %lld rows, %s\n",
                    c.what, table, tableCpu, statements, statements / table, (long long)doc.m_rows.size(),
                    differences == 0
                        ? "same to the cent"
                        : qPrintable(QString::number(differences) + QStringLiteral(" rows differ")));
    }
    return allSame;
}
