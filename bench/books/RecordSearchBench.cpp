// The ledger record search on a year file made as bench_books makes its own: 2,000 subjects and
// 1,000,000 posted lines (250,000 vouchers of four lines over twelve months), where one line in a
// thousand carries an invoice summary and an amount of its own. Searches over the whole year by
// amount range and by summary text, each timed as the check of the conditions (it stops at the
// first matching line; the count of them all is printed for comparison) and the load of the found
// lines with their account names (and, apart, the search window's rows made of them), beside the plain
// statements that name every value in their text and read each line's account name with a query of its own
// (through the same data layer, in the same run); the two must find the same lines. Medians of seven runs.
// Usage: bench_record_search [--quick] [folder] (--quick: 10,000 lines, one run each). The generated file is
// kept in the folder (a temporary one by default) as record-search-1m.hsd and used again by the next run in
// the same folder.
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "app/ModuleBroadcasts.h"
#include "bench/BenchTiming.h"
#include "bench/BenchYearFile.h"
#include "books/MarkyDoc.h"
#include "books/RecordSearch.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using platform::Database;
using platform::Recordset;

namespace {

// The lines of bench_books; every 1,000th line is an invoice of its own amount.
void Fill(Database &db, int vouchers) {
    sqlite3 *h = db.Handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    bench::AddSubjects(h, true);
    bench::AddLines(h, vouchers, [](int, int r, int n) {
        const bool invoice = n % 1000 == 0;
        return std::pair{invoice ? "发票" + QByteArray::number(n / 1000) : QByteArray("摘要"),
                         invoice ? 3000.0 + (n / 1000) % 500 : (r % 2 ? 79.51 : 120.49)};
    });
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

double Measure(const char *what, const std::function<int()> &f) {
    std::vector<double> times;
    int rows = 0;
    for (int run = 0; run < bench::Size(7, 1); ++run)
        times.push_back(bench::OnceMs([&] { rows = f(); }));
    const double ms = bench::Median(times);
    std::printf("  %-62s %8.2f ms  (%d lines)\n", what, ms, rows);
    return ms;
}

// The plain way: the statement with its values in the text, one name query per line.
int PlainSearch(Database &db, const QString &count, const QString &select, QList<CSearchLineRecord> &out) {
    out.clear();
    if (QueryIntValue(db, count) == 0)
        return 0;
    Amount sum;
    Recordset rs(&db);
    for (rs.Open(select); !rs.IsEOF(); rs.MoveNext()) {
        CSearchLineRecord r;
        const QString t = rs.GetText(0);
        r.sYear = t.left(4);
        r.sMonth = t.mid(4, 2);
        r.sDay = t.right(2);
        r.sVoucherNo = rs.GetText(1).trimmed();
        r.sSubjectCode = rs.GetText(2).trimmed();
        r.sSummary = rs.GetText(3).trimmed();
        r.nDirection = int(rs.GetLong(4));
        r.amount = Amount::FromDouble(rs.GetDouble(5));
        Recordset name(&db);
        name.Open(QStringLiteral("Select Rtrim(NA) From Subt Where KNO='") + r.sSubjectCode +
                  QStringLiteral("'"));
        r.sSubjectName = name.IsEOF() ? QString() : name.GetText(0);
        sum += r.nDirection < 0 ? -r.amount : r.amount;
        out.append(r);
    }
    const int found = int(out.size());
    if (found > 1) {
        CSearchLineRecord total;
        total.sSummary = recordsearch::kTotalCaption;
        total.nDirection = sum.Sign();
        total.amount = sum.Abs();
        out.append(total);
    }
    return found;
}

bool Same(const QList<CSearchLineRecord> &a, const QList<CSearchLineRecord> &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const CSearchLineRecord &x = a[i], &y = b[i];
        if (x.sYear + x.sMonth + x.sDay + x.sVoucherNo + x.sSubjectCode + x.sSubjectName + x.sSummary !=
                y.sYear + y.sMonth + y.sDay + y.sVoucherNo + y.sSubjectCode + y.sSubjectName + y.sSummary ||
            x.nDirection != y.nDirection || x.amount != y.amount)
            return false;
    }
    return true;
}

void Compare(Database &db, const char *what, CSearchConditions c, const QString &plainFilter) {
    std::printf("\n%s:\n", what);
    QList<CSearchLineRecord> ours, plain;
    const CSearchStatement count = recordsearch::BuildCountStatement(c, true);
    const CSearchStatement select = recordsearch::BuildSelectStatement(c, true);
    const double check = Measure("check of the conditions (a matching line exists)", [&] {
        CSearchConditions checked = c;
        return recordsearch::CheckConditions(checked, db, true) ? 0 : 1;
    });
    Measure("  count of the matching lines", [&] { return QueryIntValue(db, count.sql, count.values); });
    const double load = Measure("load (lines, account names, total)", [&] {
        return recordsearch::LoadSearchLines(select, ours, db, QStringLiteral("Subt"));
    });
    std::printf("  %-62s %8.2f ms\n", "check and load", check + load);
    // The search window's document: the same load, then each line's cells.
    CTqDocTemplate form{309, [] { return std::make_unique<CMarkyDoc>(); }, CMarkyDoc::kAccountingFlag, 1};
    CMarkyDoc doc;
    doc.m_nModuleNo = 1;
    doc.m_nFlag = CMarkyDoc::kAccountingFlag;
    doc.m_pDatabase = &db;
    doc.m_pTemplate = &form;
    doc.InitParameters();
    doc.ApplyConditions(c);
    doc.LoadFormDefinition();
    Measure("the window's rows (load and the cells of every line)", [&] {
        doc.LoadRows();
        return int(doc.m_rows.size()) - (doc.m_rows.size() > 1 ? 1 : 0);
    });
    const QString plainCount = QStringLiteral("Select Count(*) From P0 Where ") + plainFilter;
    const QString plainSelect = QStringLiteral("Select T,CER,KNO,MRY,F,MY From P0 Where ") + plainFilter +
                                QStringLiteral(" Order By T,CER");
    Measure("  plain statements, one name query per line",
            [&] { return PlainSearch(db, plainCount, plainSelect, plain); });
    const bool same = Same(ours, plain);
    std::printf("  same lines, names and total: %s\n", same ? "yes" : "NO");
    if (!same)
        bench::Fail("%s: the search and the plain statements found different lines", what);
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = folder + (bench::Quick() ? QStringLiteral("/record-search-quick.hsd")
                                                  : QStringLiteral("/record-search-1m.hsd"));
    const int vouchers = bench::Size(250000, 2500);
    Database db;
    if (QFile::exists(path)) {
        db.Open(path);
        if (QueryIntValue(db, QStringLiteral("Select Count(*) From P0")) == vouchers * 4) {
            std::printf("year file: %s, %d lines, kept from an earlier run\n", qPrintable(path),
                        vouchers * 4);
        } else {
            db.Close();
            QFile::remove(path);
        }
    }
    if (!db.IsOpen()) {
        CZwDataType zw;
        db.Create(path);
        broadcast::CreateSystemTables(db, {&zw});
        broadcast::InsertDefaultRows(db, 2026, {&zw});
        const double fillMs = bench::OnceMs([&] { Fill(db, vouchers); });
        std::printf("year file: %s, %d lines, filled in %.0f ms\n", qPrintable(path), vouchers * 4, fillMs);
    }
    const QString months = QStringLiteral("Val(TT)>=1 And Val(TT)<=12 And MK='4'");
    CSearchConditions c;
    c.sYearText = QStringLiteral("2026");
    c.sAmountFrom = QStringLiteral("3000");
    c.sAmountTo = QStringLiteral("3099.99");
    Compare(db, "amount range 3000 to 3099.99, whole year", c,
            months + QStringLiteral(" And MY-3000.00>=-0.000001 And MY-3099.99<=0.000001"));
    c = CSearchConditions();
    c.sYearText = QStringLiteral("2026");
    c.sSummary = QStringLiteral("发票");
    Compare(db, "summary text 发票, whole year", c, months + QStringLiteral(" And Instr(1,MRY,'发票',0)>0"));
    c.sSummary = QStringLiteral("发票99");
    Compare(db, "summary text 发票99, whole year", c,
            months + QStringLiteral(" And Instr(1,MRY,'发票99',0)>0"));
    c = CSearchConditions();
    c.sYearText = QStringLiteral("2026");
    c.sAmountFrom = QStringLiteral("120");
    c.sAmountTo = QStringLiteral("121");
    c.nSide = kSearchDebit;
    Compare(db, "amount range 120 to 121, debit, whole year (a quarter of all lines)", c,
            months + QStringLiteral(" And F=1 And MY-120.00>=-0.000001 And MY-121.00<=0.000001"));
    return bench::ExitCode();
}
