// Printing the books of 100 accounts to PDF: a parent and its 99 children on the year file of
// 1,000,000 posted lines that bench_books generates, each account's book loaded, laid out and
// printed through the print loop into a PDF file of its own, as 打印多个账户账页 does for a
// parent; the time runs from the book window's opening on the parent to the last file written. Once for
// January (a month-end print run) and once for the whole year. Medians of three runs, and the processor time
// beside the wall time (steadier on a busy machine). Run with QT_QPA_PLATFORM=offscreen.
//
// Usage: bench_books_print [--quick] folder [keep]   (the folder where bench_books keeps
// books-1m.hsd; with a folder keep, the PDF files of the last run of each are left there to be
// compared; --quick: the books of 10 accounts once, on bench_books --quick's file)
#include "app/ProcessMemory.h"
#include "bench/BenchTiming.h"
#include "bench/BenchYearFile.h"
#include "books/ZwSanLDoc.h"
#include "books/widgets/ZwSanLView.h"
#include "forms/widgets/FormDocument.h"
#include "platform/db/Database.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/Printer.h"
#include "platform/print/PrinterSelection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct BookWindow {
    CFormDocument document;
    CZwSanLView *view = nullptr;
    CZwSanLDoc *book = nullptr;
    BookWindow(platform::Database &db, const QString &start, const QString &end) {
        auto doc = std::make_unique<CZwSanLDoc>();
        doc->m_nModuleNo = 1;
        doc->m_nFlag = CZwSanLDoc::kAccountingFlag;
        doc->m_pDatabase = &db;
        doc->InitParameters();
        doc->m_nYear = 2026;
        doc->sYearText = QStringLiteral("2026");
        doc->sSubjectCode = QStringLiteral("1100");
        doc->sStartMonth = start;
        doc->sEndMonth = end;
        doc->LoadFormDefinition();
        doc->LoadRows();
        book = doc.get();
        document.m_bAutoDelete = false;
        document.SetModel(std::move(doc));
        view = new CZwSanLView();
        document.AddView(view);
        view->resize(1280, 800);
        view->show();
        view->OnInitialUpdate();
        QApplication::processEvents();
    }
    ~BookWindow() { delete view; }
};

// Prints the books of codes into folder; the pages printed.
int PrintBooks(BookWindow &w, const QStringList &codes, const QString &folder) {
    int pages = 0;
    for (const QString &code : codes) {
        w.book->sSubjectCode = code;
        w.view->OnRefresh();
        platform::ScriptedPrintDialogs dialogs;
        dialogs.Ok(0, 0, folder + QLatin1Char('/') + code + QStringLiteral(".pdf"));
        w.view->PrintForm(false, false);
        pages += w.view->GetPageCount(true);
    }
    return pages;
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    KeepFreedMemoryForReuse(); // as the program does
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_books_print folder (run bench_books on it first)\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString kept = bench::BooksYearFile(folder);
    if (!QFile::exists(kept)) {
        std::fprintf(stderr, "%s is missing: run bench_books %s first\n", qPrintable(kept), argv[1]);
        return 2;
    }
    const QString path = folder + QStringLiteral("/print.hsd");
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QFile::copy(kept, path);
    platform::Database db;
    db.Open(path);
    RegisterGridViewResources();
    QStringList codes{QStringLiteral("1100")};
    for (int c = 1; c <= bench::Size(99, 9); ++c)
        codes << QStringLiteral("1100-%1").arg(c, 2, 10, QLatin1Char('0'));
    platform::ScopedPrinters pdf({platform::FindPrinter(platform::PdfPrinterName())});

    for (const auto &[start, end, what] : {std::tuple{"01", "01", "January"}, {"01", "12", "the year"}}) {
        std::vector<double> times, cpu;
        int pages = 0;
        qint64 bytes = 0;
        const int runs = bench::Size(3, 1);
        for (int run = 0; run < runs; ++run) {
            QTemporaryDir out;
            CTqFormView::PrinterSelection().Clear();
            // The book window opened on the parent and then each account printed, as the operator
            // waits for it from the command on.
            times.push_back(bench::OnceMs([&] {
                cpu.push_back(bench::OnceCpuMs([&] {
                    BookWindow w(db, QLatin1String(start), QLatin1String(end));
                    pages = PrintBooks(w, codes, out.path());
                }));
            }));
            bytes = 0;
            const QFileInfoList files = QDir(out.path()).entryInfoList(QDir::Files);
            if (files.size() != codes.size() || pages < codes.size())
                bench::Fail("%lld PDF files of %lld accounts, %d pages", (long long)files.size(),
                            (long long)codes.size(), pages);
            for (const QFileInfo &f : files) {
                bytes += f.size();
                if (f.size() == 0)
                    bench::Fail("%s is empty", qPrintable(f.fileName()));
                if (argc > 2 && run == runs - 1) {
                    const QString kept =
                        QDir(QString::fromLocal8Bit(argv[2])).filePath(QLatin1String(what) + f.fileName());
                    QFile::remove(kept);
                    QFile::copy(f.filePath(), kept);
                }
            }
        }
        std::printf("%lld accounts' books to PDF, %-9s median %6.0f ms, best %6.0f ms (processor %6.0f ms) "
                    "(%d pages, %lld bytes)\n",
                    (long long)codes.size(), what, bench::Median(times),
                    *std::min_element(times.begin(), times.end()), bench::Median(cpu), pages,
                    static_cast<long long>(bytes));
    }
    return bench::ExitCode();
}
