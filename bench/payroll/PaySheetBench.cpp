// The pay sheet of one month: 5,000 employees × 60 items, 40 of them formula columns (quick
// mode 200 × 20 with 10 formulas), in its window as the operator opens it. Times, in wall time
// with the processor time beside it:
//  - the first screen: the sheet window opened on the month (its form, the rows loaded, the window
//    built and its first screen drawn), and the screen after F5 (every formula computed, the
//    rows and the totals line drawn again);
//  - three saves, commit included: right after F5 on a month whose formula items hold nothing yet
//    (every computed value is new: the target is at most 1.25 times plain SQLite's same
//    statements), after every plain value changed and F5 (every computed value changes), and
//    after a few typed cells. Each save runs on copies of the file taken just before it, beside
//    plain SQLite running the same statements on a connection with the layer's settings (read
//    the month's rows, delete what the sheet no longer holds, update what changed, insert what is
//    new, commit), runs alternating; then in the window's own connection. Every copy must hold
//    the same values to the cent, and a second load must show what was saved.
// Usage: bench_payroll_sheet [--quick] [runs]   (5 runs of each save, 1 with --quick)
// Run with QT_QPA_PLATFORM=offscreen.
#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "app/Money.h"
#include "bench/BenchPlainSqlite.h"
#include "bench/payroll/PayrollBenchFile.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/TqFormView.h"
#include "payroll/GzEditDoc.h"
#include "payroll/GzPaySheet.h"
#include "payroll/widgets/GzEditView.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

namespace {

const char *const kMonthRows = "Select rowid,KNO,DW,COL,My,SY From GzVal Where TT='01' And Fmt='1'";

QByteArray Column(sqlite3_stmt *st, int i) {
    return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                      sqlite3_column_bytes(st, i));
}

// Every value of the month in the file at path, in one text, to compare two files.
QString MonthValues(const QString &path) {
    sqlite3 *h = bench::OpenPlain(path);
    if (!h)
        return QString();
    QStringList rows;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "Select KNO,DW,FMT,COL,My,SY From GzVal Where TT='01' Order By KNO,DW,FMT,COL,My,SY",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        rows << QString::fromUtf8(
            Column(st, 0) + '/' + Column(st, 1) + '/' + Column(st, 2) + '/' + Column(st, 3) + '/' +
            QByteArray::number(Amount::FromDouble(sqlite3_column_double(st, 4)).Cents()) + '/' +
            Column(st, 5));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return rows.join(u'\n');
}

// Reads the month's rows once, as the sheet's load has read them before a save: the connection's
// page cache then holds them, for the layer and for plain SQLite alike.
void ReadMonth(sqlite3 *h) {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, kMonthRows, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
}

bool Step(sqlite3 *h, sqlite3_stmt *st) {
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        bench::Fail("plain SQLite: %s", sqlite3_errmsg(h));
    return rc == SQLITE_DONE;
}

// The statements of a save on plain SQLite, worked out before the timer from the values the
// sheet holds (all of them, in the departments of the sheet, whose shown items are 1 to items) and
// the month's stored rows: the rows the sheet no longer holds to delete, the changed ones to
// update, the new ones to insert.
struct Statements {
    struct Row {
        qint64 row = 0; // rowid, for an update or a delete
        QByteArray code, dw, col, text;
        double amount = 0;
    };
    std::vector<Row> inserts, updates, deletes;
};

Statements PlanPlainSave(sqlite3 *h, const QList<CGzValRecord> &values, int items) {
    Statements plan;
    struct Stored {
        qint64 row;
        qint64 cents;
        QByteArray text;
        bool matched = false;
    };
    QHash<QByteArray, Stored> stored;
    stored.reserve(values.size());
    sqlite3_stmt *read = nullptr;
    sqlite3_prepare_v2(h, kMonthRows, -1, &read, nullptr);
    while (sqlite3_step(read) == SQLITE_ROW) {
        const int col = Column(read, 3).toInt();
        if (col < 1 || col > items)
            continue;
        const QByteArray key = Column(read, 1) + '\x1f' + Column(read, 2) + '\x1f' + Column(read, 3);
        const Stored s{sqlite3_column_int64(read, 0),
                       Amount::FromDouble(sqlite3_column_double(read, 4)).Cents(), Column(read, 5)};
        if (stored.contains(key))
            plan.deletes.push_back({s.row, {}, {}, {}, {}, 0});
        else
            stored.insert(key, s);
    }
    sqlite3_finalize(read);
    for (const CGzValRecord &v : values) {
        Statements::Row r{0,
                          v.m_strCode.toUtf8(),
                          v.m_strDw.toUtf8(),
                          QByteArray::number(v.m_nCol).rightJustified(2, '0'),
                          v.m_strText.toUtf8(),
                          v.m_amount.ToDouble()};
        const auto it = stored.find(r.code + '\x1f' + r.dw + '\x1f' + r.col);
        if (it == stored.end()) {
            plan.inserts.push_back(r);
            continue;
        }
        it->matched = true;
        if (it->cents == v.m_amount.Cents() && it->text == r.text)
            continue;
        r.row = it->row;
        plan.updates.push_back(r);
    }
    for (const Stored &s : std::as_const(stored))
        if (!s.matched)
            plan.deletes.push_back({s.row, {}, {}, {}, {}, 0});
    return plan;
}

// The save's statements on plain SQLite, in one transaction: the month's rows read as the save
// reads them, then the deletes, updates and inserts of the plan, one row a statement prepared
// once with its values bound.
void PlainSave(sqlite3 *h, const Statements &plan) {
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *read = nullptr, *del = nullptr, *update = nullptr, *insert = nullptr;
    sqlite3_prepare_v2(h, kMonthRows, -1, &read, nullptr);
    qint64 seen = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
        seen += sqlite3_column_int64(read, 0) + sqlite3_column_bytes(read, 1) +
                sqlite3_column_bytes(read, 2) + sqlite3_column_bytes(read, 3) + sqlite3_column_bytes(read, 5);
        seen += sqlite3_column_double(read, 4) > 0 ? 1 : 0;
    }
    sqlite3_finalize(read);
    sqlite3_prepare_v2(h, "Delete From GzVal Where rowid=?", -1, &del, nullptr);
    sqlite3_prepare_v2(h, "Update GzVal Set My=?,SY=? Where rowid=?", -1, &update, nullptr);
    sqlite3_prepare_v2(h, "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('01',?,?,'1',?,?,?)", -1,
                       &insert, nullptr);
    bool ok = seen >= 0;
    for (const Statements::Row &r : plan.deletes) {
        sqlite3_bind_int64(del, 1, r.row);
        ok = ok && Step(h, del);
    }
    for (const Statements::Row &r : plan.updates) {
        sqlite3_bind_double(update, 1, r.amount);
        sqlite3_bind_text(update, 2, r.text.constData(), int(r.text.size()), SQLITE_STATIC);
        sqlite3_bind_int64(update, 3, r.row);
        ok = ok && Step(h, update);
    }
    for (const Statements::Row &r : plan.inserts) {
        sqlite3_bind_text(insert, 1, r.code.constData(), int(r.code.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, r.dw.constData(), int(r.dw.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, r.col.constData(), int(r.col.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert, 4, r.amount);
        sqlite3_bind_text(insert, 5, r.text.constData(), int(r.text.size()), SQLITE_STATIC);
        ok = ok && Step(h, insert);
    }
    sqlite3_finalize(del);
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    if (!ok || sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        bench::Fail("plain SQLite's save: %s", sqlite3_errmsg(h));
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// A copy of the closed file at from, on the disk before it is timed: the save's commit then syncs
// its own writes, not those of the copy.
void CopyFile(const QString &from, const QString &to) {
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(to + QLatin1String(suffix));
    QFile::copy(from, to);
    QFile copy(to);
    if (copy.open(QIODevice::ReadWrite))
        ::fsync(copy.handle());
}

struct Figure {
    std::vector<double> wall, cpu;
    void Add(const std::function<void()> &f) {
        double c = 0;
        wall.push_back(bench::OnceMs([&] { c = bench::OnceCpuMs(f); }));
        cpu.push_back(c);
    }
    double Wall() const { return bench::Median(wall); }
    double Cpu() const { return bench::Median(cpu); }
};

// The sheet window of month 01, format 1, the departments.
struct SheetWindow {
    CFormDocument document;
    CGzEditDoc *doc = nullptr;
    CGzEditView *view = nullptr;
    SheetWindow(platform::Database &db, CLoginSession &login, const QStringList &departments) {
        auto d = std::make_unique<CGzEditDoc>();
        d->m_pDatabase = &db;
        d->m_pLogin = &login;
        d->m_nFlag = CGzEditDoc::kEditKinds[0];
        d->InitParameters();
        bench::Check(d->TakeParameters(QStringList{QStringLiteral("01"), QStringLiteral("1")} + departments),
                     "the sheet took its month");
        d->LoadFormDefinition();
        d->LoadRows();
        doc = d.get();
        document.m_bAutoDelete = false;
        document.SetModel(std::move(d));
        view = new CGzEditView();
        document.AddView(view);
        view->resize(1280, 800);
        view->show();
        view->OnInitialUpdate();
        view->RenderToImage();
    }
    ~SheetWindow() { delete view; }
};

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QApplication app(argc, argv);
    RegisterGridViewResources();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : bench::Size(5, 1);
    QTemporaryDir dir;
    bench::PayrollShape shape;
    shape.employees = bench::Size(5000, 200);
    shape.items = bench::Size(60, 20);
    shape.formulas = bench::Size(40, 10);
    const QString path = dir.filePath(QStringLiteral("2026.hsd"));
    bench::MakePayrollFile(path, shape);
    platform::Database db;
    db.Open(path);
    QStringList departments;
    for (int d = 1; d <= 20; ++d)
        departments << QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));

    // The first screen: the window opened on the month, on a connection just opened.
    Figure open;
    std::unique_ptr<SheetWindow> window;
    // Saving needs the right to edit pay sheets: operator 102 holds every payroll right.
    CLoginSession login;
    bench::Check(login.Open(path, QStringLiteral("102"), false, QStringLiteral("hsd")) && login.LoadRights(),
                 "logged in");
    open.Add([&] { window = std::make_unique<SheetWindow>(db, login, departments); });
    CGzEditDoc &doc = *window->doc;
    CGzPaySheet &sheet = doc.Sheet();
    bench::Check(sheet.Rows().size() == shape.employees, "the sheet shows every employee");
    // The parts, for information: the rows loaded again, the formulas, the totals line.
    CGzPaySheet parts(&db, 2026, QStringLiteral("01"), QStringLiteral("1"), departments);
    parts.SetColumns(sheet.Columns());
    const double loadMs = bench::OnceMs([&] { parts.LoadRows(); });
    const double computeMs =
        bench::OnceMs([&] { bench::Check(parts.ComputeFormulaColumns(), "formula columns computed"); });
    int heads = 0;
    QStringList partsTotals;
    const double totalsMs =
        bench::OnceMs([&] { partsTotals = parts.Totals(0, int(parts.Rows().size()) - 1, &heads); });
    bench::Check(heads == shape.employees, "every employee counted");
    // F5 in the window: every formula computed and the screen drawn again.
    Figure f5;
    f5.Add([&] {
        bench::Check(doc.ComputeFormulaColumns(), "formula columns computed");
        window->view->RenderToImage();
    });
    const QStringList firstTotals = sheet.Totals(0, int(sheet.Rows().size()) - 1, &heads);
    bench::Check(sheet.Rows() == parts.Rows() && firstTotals == partsTotals,
                 "the window computes what the sheet alone computes");
    std::printf("pay sheet %d employees x %d items (%d formulas):\n", shape.employees, shape.items,
                shape.formulas);
    std::printf("  first screen (window opened: form, rows, first drawing) %.0f ms (processor %.0f ms)\n",
                open.Wall(), open.Cpu());
    std::printf("  F5 and the screen drawn again %.0f ms (processor %.0f ms)\n", f5.Wall(), f5.Cpu());
    std::printf("  parts: rows loaded %.0f ms, formulas computed %.0f ms, totals line %.1f ms\n", loadMs,
                computeMs, totalsMs);
    const QList<CGzSheetColumn> columns = sheet.Columns();
    const QList<QStringList> first = sheet.Rows();

    // Each save on copies of the file as it is before it, beside plain SQLite, then in the window.
    int round = 0;
    const auto timeSave = [&](const char *what, bool target) {
        ++round;
        const QString before = dir.filePath(QStringLiteral("before%1.hsd").arg(round));
        const QString layerPath = dir.filePath(QStringLiteral("layer.hsd"));
        const QString plainPath = dir.filePath(QStringLiteral("plain.hsd"));
        db.BackupTo(before);
        QList<CGzValRecord> values;
        sheet.CollectValues(values);
        Figure layer, plain;
        Statements statements;
        QString layerValues, plainValues;
        for (int run = 0; run < runs; ++run) {
            const auto layerRun = [&] {
                CopyFile(before, layerPath);
                platform::Database copy;
                copy.Open(layerPath);
                ReadMonth(copy.Handle());
                CGzPaySheet s(&copy, 2026, QStringLiteral("01"), QStringLiteral("1"), departments);
                s.SetContext(&login, nullptr);
                s.SetColumns(columns);
                // Loaded from the copy, as the window loaded the file: a sheet replaces only what
                // it loaded. Then it holds the window's rows.
                s.LoadRows();
                QList<QStringList> rows = sheet.Rows();
                s.AttachRows(&rows);
                layer.Add([&] { bench::Check(s.Save(false), "sheet saved"); });
            };
            const auto plainRun = [&] {
                CopyFile(before, plainPath);
                sqlite3 *h = bench::OpenPlain(plainPath, true);
                if (!h)
                    return;
                ReadMonth(h);
                statements = PlanPlainSave(h, values, shape.items);
                plain.Add([&] { PlainSave(h, statements); });
                sqlite3_close(h);
            };
            if (run % 2) {
                plainRun();
                layerRun();
            } else {
                layerRun();
                plainRun();
            }
            if (run == 0) {
                layerValues = MonthValues(layerPath);
                plainValues = MonthValues(plainPath);
            }
        }
        Figure own;
        own.Add([&] { bench::Check(sheet.Save(false), "sheet saved"); });
        if (layerValues != plainValues || MonthValues(path) != plainValues)
            bench::Fail("%s: the save stores other values than plain SQLite's statements", what);
        for (const QString &f : {before, layerPath, plainPath})
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(f + QLatin1String(suffix));
        const double ratio = layer.Wall() / std::max(plain.Wall(), 0.001);
        std::printf("save %s (%d values in the month), commit included, median of %d:\n"
                    "  sheet %.0f ms (processor %.0f ms), plain SQLite's same statements %.0f ms (processor "
                    "%.0f ms; %lld inserts, %lld updates, %lld deletes): ratio %.2f%s; in the window's "
                    "connection %.0f ms (processor %.0f ms)\n",
                    what, QueryIntValue(db, QStringLiteral("Select Count(*) From GzVal")), runs, layer.Wall(),
                    layer.Cpu(), plain.Wall(), plain.Cpu(), (long long)statements.inserts.size(),
                    (long long)statements.updates.size(), (long long)statements.deletes.size(), ratio,
                    target ? " (target <= 1.25)" : "", own.Wall(), own.Cpu());
        std::fflush(stdout);
    };
    // Saved right after computing (F5): the rows are not computed a second time.
    timeSave("after F5, every computed value new", true);

    CGzPaySheet again(&db, 2026, QStringLiteral("01"), QStringLiteral("1"), departments);
    again.SetColumns(columns);
    again.LoadRows();
    bench::Check(again.Rows() == first, "the saved rows read back as computed");
    bench::Check(again.Totals(0, int(again.Rows().size()) - 1, &heads) == firstTotals,
                 "the saved totals read back as computed");

    // Every plain value one yuan more, then F5: every computed value changes too.
    const int plainItems = shape.items - shape.formulas;
    for (QStringList &row : sheet.Rows())
        for (int item = 1; item <= plainItems; ++item) {
            QString &cell = row[sheet.Position(item)];
            cell = (Amount::FromText(cell) + Amount::FromCents(100)).Text();
        }
    doc.NoteContentChanged();
    Figure recompute;
    recompute.Add([&] {
        bench::Check(doc.ComputeFormulaColumns(), "formula columns computed");
        window->view->RenderToImage();
    });
    std::printf("F5 after every plain value changed, screen drawn: %.0f ms (processor %.0f ms)\n",
                recompute.Wall(), recompute.Cpu());
    timeSave("after every value changed and F5", false);

    // A few typed cells in a saved sheet, then F5.
    for (int r = 0; r < 10; ++r)
        sheet.Rows()[r * 17 % sheet.Rows().size()][sheet.Position(1)] = QStringLiteral("1234.5");
    bench::Check(doc.ComputeFormulaColumns(), "formula columns computed");
    timeSave("after 10 typed cells and F5", false);
    window.reset();
    return bench::ExitCode();
}
