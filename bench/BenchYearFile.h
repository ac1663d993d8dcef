// The year file the benchmarks share in shape: subjects 1100..1109 and 5110..5119, each with
// children -01..-99, and posted vouchers of four lines, each debiting two children of one of the
// first ten subjects and crediting two of one of the others, twelve months in turn.
#pragma once

#include "bench/BenchTiming.h"

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <utility>

namespace bench {

// The millions of posted lines of the books' year file: 1, or the count given with --millions.
inline int &BooksMillions() {
    static int millions = 1;
    return millions;
}

// Takes "--millions N" out of the arguments (wherever it stands, so that the positional arguments
// keep their places): the books' year file then holds N million lines. False for a count that is
// not a whole number from 1 to 20.
inline bool TakeBooksMillions(int &argc, char **argv) {
    int kept = 1;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--millions") == 0 && i + 1 < argc) {
            const int n = std::atoi(argv[++i]);
            ok = n >= 1 && n <= 20;
            BooksMillions() = ok ? n : 1;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return ok;
}

// The year file of a million posted lines (or the millions asked for) bench_books keeps in its
// folder for the books' benchmarks (in quick mode one of 10,000 lines, under a name of its own).
inline QString BooksYearFile(const QString &folder) {
    return folder + (Quick() ? QStringLiteral("/books-quick.hsd")
                             : QStringLiteral("/books-%1m.hsd").arg(BooksMillions()));
}

// The vouchers of four lines in it.
inline int BooksYearVouchers() {
    return Size(250000 * BooksMillions(), 2500);
}

// The subjects and their children; a child's name is "明细", followed by its code with
// namedChildren.
inline void AddSubjects(sqlite3 *h, bool namedChildren) {
    sqlite3_stmt *subject = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO SUBT(KNO,NA,CLAS,OP,FZ,DLF,DLW) VALUES(?,?,?,'0','0',0,0)", -1,
                       &subject, nullptr);
    for (int top = 0; top < 20; ++top) {
        const QByteArray code = QByteArray::number(top < 10 ? 1100 + top : 5100 + top);
        for (int c = 0; c <= 99; ++c) {
            const QByteArray k = c == 0 ? code : code + '-' + QByteArray::number(c).rightJustified(2, '0');
            const QByteArray name = c == 0          ? QByteArray("科目")
                                    : namedChildren ? "明细" + k
                                                    : QByteArray("明细");
            sqlite3_bind_text(subject, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(subject, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(subject, 3, c == 0 ? 1 : 2);
            sqlite3_step(subject);
            sqlite3_reset(subject);
        }
    }
    sqlite3_finalize(subject);
}

// The posted lines of vouchers; line(j, r, n) gives the summary and the amount of line r of
// voucher j, the n-th line written.
template <class Line> void AddLines(sqlite3 *h, int vouchers, Line line) {
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                       "VALUES(?,?,?,?,?,?,?,0,'4',?,'102','0','0')",
                       -1, &insert, nullptr);
    int n = 0;
    for (int j = 0; j < vouchers; ++j) {
        const int m = 1 + j % 12;
        const QByteArray tt = QByteArray::number(m).rightJustified(2, '0');
        const QByteArray t = "2026" + tt + QByteArray::number(1 + (j / 12) % 28).rightJustified(2, '0');
        const QByteArray cer = QByteArray::number(1 + j / 12).rightJustified(4, '0');
        for (int r = 0; r < 4; ++r, ++n) {
            const int top = r < 2 ? j % 10 : 10 + (j / 7) % 10;
            const QByteArray kno = QByteArray::number(top < 10 ? 1100 + top : 5100 + top) + '-' +
                                   QByteArray::number(1 + (j / 10 + r) % 99).rightJustified(2, '0');
            const std::pair<QByteArray, double> text = line(j, r, n);
            sqlite3_bind_text(insert, 1, t.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, cer.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, r + 1);
            sqlite3_bind_text(insert, 4, text.first.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, kno.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 6, r < 2 ? 1 : -1);
            sqlite3_bind_double(insert, 7, text.second);
            sqlite3_bind_text(insert, 8, tt.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
}

} // namespace bench
