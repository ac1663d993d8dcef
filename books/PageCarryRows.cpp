// Page carry rows and red rules of the printed account book; see the header.
#include "books/PageCarryRows.h"

#include "app/Money.h"
#include "books/BookLayout.h"
#include "books/BookLines.h"
#include "forms/TqDoc.h"

#include <QStringList>

namespace bookprint {

namespace {

using namespace booklayout;

const QString kCarryOut = QStringLiteral("  过  次  页");
const QString kCarryIn = QStringLiteral("  承  前  页");

// The hidden date follows directly after the displayed cells. A row or cell out of range reads as
// empty.
QString HiddenDate(const CTqDoc &doc, int row) {
    return doc.m_rows.value(row).value(doc.m_nDisplayCols);
}

// Tells voucher lines from opening, total and blank rows by the second hidden cell, so it works
// even when the voucher column is not displayed.
bool HasVoucher(const CTqDoc &doc, int row) {
    return !doc.m_rows.value(row).value(doc.m_nDisplayCols + 1).trimmed().isEmpty();
}

// Captions are written with blanks between their characters; removing them, the full-width U+3000
// included, lets "本 年 累 计" match "本年累计".
QString WithoutBlanks(QString text) {
    text.remove(QLatin1Char(' '))
        .remove(QLatin1Char('\t'))
        .remove(QLatin1Char('\r'))
        .remove(QLatin1Char('\n'));
    text.remove(QChar(0x3000));
    return text;
}

// Drops the thousands separators so carried sums are written like the book's own cells.
QString Plain(const QString &formatted) {
    return QString(formatted).remove(QLatin1Char(','));
}

// The running sums of the lines since the last opening or total row.
struct Sums {
    Quantity debitQty, creditQty;
    Amount debit, credit;
    QList<Amount> multi;
};

struct Positions {
    int voucher, summary, debitQty, debitPrice, debit, creditQty, creditPrice, credit;
    QList<int> multi;
};

Positions FindPositions(const CTqDoc &doc) {
    Positions p{doc.FindDisplayedColumn(kVoucherNo),
                doc.FindDisplayedColumn(kSummary),
                doc.FindDisplayedColumn(kDebitQty),
                doc.FindDisplayedColumn(kDebitPrice),
                doc.FindDisplayedColumn(kDebit),
                doc.FindDisplayedColumn(kCreditQty),
                doc.FindDisplayedColumn(kCreditPrice),
                doc.FindDisplayedColumn(kCredit),
                {}};
    // The remainder by 100 ignores the +100 that marks a displayed column. The index stored is the
    // cell position within a row, not the position in the definition.
    for (int c = 0; c < doc.m_dataIndexes.size(); ++c)
        if (doc.m_definition.m_columns.value(doc.m_dataIndexes[c]).nType % 100 == kMultiColumn)
            p.multi.append(c);
    return p;
}

QStringList CarryRow(const QStringList &from, const Positions &p, const Sums &s, const QString &caption) {
    // Starting from a copy keeps the hidden date and voucher number, so HasVoucher is true for a
    // carry row and RedRuleCount treats it as a line of the same month. Cells not replaced below,
    // such as a balance, keep the previous line's text.
    QStringList row = from;
    auto put = [&row](int col, const QString &text) {
        if (col >= 0 && col < row.size())
            row[col] = text;
    };
    put(p.voucher, QString());
    put(p.summary, caption);
    put(p.debitQty, Plain(s.debitQty.Format(0, 0, 4)));
    put(p.debit, Plain(s.debit.Format(0, 0, 2)));
    put(p.creditQty, Plain(s.creditQty.Format(0, 0, 4)));
    put(p.credit, Plain(s.credit.Format(0, 0, 2)));
    put(p.debitPrice, books::UnitPriceText(s.debit, s.debitQty, 0));
    put(p.creditPrice, books::UnitPriceText(s.credit, s.creditQty, 0));
    for (int i = 0; i < p.multi.size(); ++i)
        put(p.multi[i], Plain(s.multi.value(i).Format(0, 0, 2)));
    return row;
}

// Rows and flags are parallel lists and must grow together. The new row takes the flags of the row
// it pushes down, or all zeros when there are none.
void InsertRow(CTqDoc &doc, int at, const QStringList &row) {
    doc.m_rows.insert(at, row);
    doc.m_rowFlags.insert(at, doc.m_rowFlags.value(at, QString(doc.m_nDisplayCols, QLatin1Char('0'))));
}

} // namespace

QList<int> InsertPageCarryRows(CTqDoc &doc, int rowsPerPage) {
    QList<int> inserted;
    if (rowsPerPage < 2)
        return inserted;
    const Positions p = FindPositions(doc);
    Sums sums;
    sums.multi.resize(p.multi.size());
    const auto cell = [&doc](int row, int col) { return col >= 0 ? doc.m_rows[row].value(col) : QString(); };
    for (int i = 0; i < doc.m_rows.size(); ++i) {
        // An opening, total or blank row starts a new run of sums.
        if (!HasVoucher(doc, i))
            sums = Sums{{}, {}, {}, {}, QList<Amount>(p.multi.size())};
        // With 10 rows per page and lines at 8 and 9, the carry rows go in at 9 and 10, and the
        // line moves to 11 on the next page. The sums do not yet contain that line, since it is
        // added only further down.
        if (i > 0 && i % rowsPerPage == rowsPerPage - 1 && HasVoucher(doc, i)) {
            if (HasVoucher(doc, i - 1)) {
                const QStringList &previous = doc.m_rows[i - 1];
                InsertRow(doc, i, CarryRow(previous, p, sums, kCarryOut));
                // The previous row is read again by index because the first insertion may have
                // moved the list's storage and left the reference invalid.
                InsertRow(doc, i + 1, CarryRow(doc.m_rows[i - 1], p, sums, kCarryIn));
                inserted << i << i + 1;
                i += 2;
            } else {
                // After an opening or total row there is nothing to carry, so one blank row fills
                // the page and the line opens the next one.
                InsertRow(doc, i, QStringList(doc.m_rows[i].size(), QString()));
                inserted << i;
                i += 1;
            }
        }
        // The book's own cells, written from exact values without separators (a read-only book):
        // each reads as the number it shows, an empty one as none.
        if (HasVoucher(doc, i)) {
            sums.debitQty += Quantity::FromText(cell(i, p.debitQty));
            sums.creditQty += Quantity::FromText(cell(i, p.creditQty));
            sums.debit += Amount::FromText(cell(i, p.debit));
            sums.credit += Amount::FromText(cell(i, p.credit));
            for (int m = 0; m < p.multi.size(); ++m)
                sums.multi[m] += Amount::FromText(cell(i, p.multi[m]));
        }
    }
    return inserted;
}

void RemovePageCarryRows(CTqDoc &doc, QList<int> &inserted) {
    // Each later insertion lies further down, so removing from the end keeps the remaining indices
    // valid. The rows must not have been inserted, removed or reordered in between.
    for (int k = int(inserted.size()) - 1; k >= 0; --k) {
        const int row = inserted[k];
        if (row >= 0 && row < doc.m_rows.size()) {
            doc.m_rows.removeAt(row);
            if (row < doc.m_rowFlags.size())
                doc.m_rowFlags.removeAt(row);
        }
    }
    inserted.clear();
}

int RedRuleCount(const CTqDoc &doc, int row) {
    const int count = int(doc.m_rows.size());
    if (row < 0 || row >= count)
        return 0;
    if (!HasVoucher(doc, row)) {
        const int summary = doc.FindDisplayedColumn(kSummary);
        const QString text = WithoutBlanks(summary >= 0 ? doc.m_rows[row].value(summary) : QString());
        // Tested before the general "结" case below, which would match it too and give one rule.
        if (text.startsWith(QStringLiteral("结转下年")))
            return 2;
        if (text.startsWith(QStringLiteral("本年累计")) && row >= count - 2)
            return 2;
        // Month totals get one rule; the opening row and inserted blank rows get none.
        return text.startsWith(QStringLiteral("本")) || text.startsWith(QStringLiteral("结")) ? 1 : 0;
    }
    if (row == count - 1 || !HasVoucher(doc, row + 1))
        return 1;
    // Compares YYYYMM: 20240131 followed by 20240201 gets a rule, two lines within January do not.
    return HiddenDate(doc, row).left(6) == HiddenDate(doc, row + 1).left(6) ? 0 : 1;
}

} // namespace bookprint
