/*
 * Turns posted lines into the rows of a book with one amount column per direct child of a parent.
 * LoadMultiColumnRows sums what lies before the start month into an opening row, then hands the
 * query and the row list to the by-voucher or the by-month loader. Both take their starting
 * balance and year totals from the last row of that list, so the opening has to be appended before
 * they run. CollectMultiColumns supplies the codes and the debit count from which the column signs
 * follow. Lines that fall in no column change neither the amounts nor the balance.
 */
#include "books/MultiColumnBooks.h"

#include "app/LineSummary.h"
#include "books/BookLines.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QHash>
#include <QMap>

using platform::Database;
using platform::Recordset;
using platform::RowView;
using namespace books;

namespace {

const QString kOpeningCaption = QStringLiteral("期初余额汇总");
const QString kMonthCaption = QStringLiteral("本 月 合 计");
const QString kYearCaption = QStringLiteral("本 年 累 计");

// Which column a line of a subject counts in: the parent's child that holds it, or an ancestor
// of that child, among the columns.
class ColumnFinder {
public:
    ColumnFinder(const QString &parent, const QStringList &codes) {
        const QString p = CodeKey(parent);
        // Position just after the parent's code and its dash. Parent 501 gives 4, so in 501-02-03
        // the next dash found is the one at 6; without a parent the search starts at 0.
        m_start = p.isEmpty() ? 0 : int(p.size()) + 1;
        for (int i = 0; i < codes.size(); ++i)
            m_index.insert(CodeKey(codes[i]), i);
    }
    // -1 when the line counts in no column.
    int Find(const QString &kno) const {
        const QString key = CodeKey(kno);
        const qsizetype dash = key.indexOf(QLatin1Char('-'), m_start);
        // Cuts a deeper code back to the direct child: 501-02-03 becomes 501-02, while 501-02 has
        // no further dash and stays whole.
        QString child = dash < 0 ? key : key.left(dash);
        // If the child is not among the columns its ancestors are tried, one level shorter each
        // time: 501-02, then 501, then -1 because no dash is left.
        for (;;) {
            const auto it = m_index.constFind(child);
            if (it != m_index.cend())
                return it.value();
            const qsizetype up = child.lastIndexOf(QLatin1Char('-'));
            if (up < 0)
                return -1;
            child.truncate(up);
        }
    }

private:
    int m_start = 0;
    QHash<QString, int> m_index;
};

// The codes below the parent (every code without one).
Cond ParentCond(const QString &parent) {
    Cond c;
    if (!parent.trimmed().isEmpty()) {
        const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), parent.trimmed());
        c.text = below.text;
        c.values = below.values;
    }
    return c;
}

// An empty view counts as blank as well.
bool IsBlank(QByteArrayView v) {
    for (char c : v)
        if (c != ' ')
            return false;
    return true;
}

template <class Row> void SetDate(Row &row, const QString &date) {
    SplitDate(date, row.sYear, row.sMonth, row.sDay);
}

} // namespace

// The year accumulator relies on this mix: after adding a month row it carries that month's date
// and closing balance, and only its caption still has to be set.
void CMultiColumnRowRecord::AddColumns(const CMultiColumnRowRecord &other) {
    sYear = other.sYear;
    sMonth = other.sMonth;
    sDay = other.sDay;
    sVoucherNo = other.sVoucherNo;
    sSummary = other.sSummary;
    balance = other.balance;
    const qsizetype n = std::min(aAmounts.size(), other.aAmounts.size());
    for (qsizetype i = 0; i < n; ++i)
        aAmounts[i] += other.aAmounts[i];
}

void CMultiColumnRowRecord::Clear() {
    sYear.clear();
    sMonth.clear();
    sDay.clear();
    sVoucherNo.clear();
    sSummary.clear();
    balance = Amount();
    ZeroColumns();
}

void CMultiColumnRowRecord::SetColumnCount(int n) {
    // A resize keeps the amounts already there, so Clear must follow to zero them.
    aAmounts.resize(n);
    Clear();
}

void CMultiColumnRowRecord::ZeroColumns() {
    for (Amount &a : aAmounts)
        a = Amount();
}

int CollectMultiColumns(int nModuleFlag, const QString &parentCode, QStringList &codes, QStringList &names,
                        QList<int> &widths, Database &db) {
    const QString table = nModuleFlag == 1 ? QStringLiteral("SUBT") : QStringLiteral("XM");
    const QString parent = parentCode.trimmed();
    struct Child {
        QString code, name;
        int dlf, dlw;
    };
    QList<Child> children;
    Recordset rs(&db);
    Cond c = ParentCond(parent);
    // With parent 501 the dash search starts at 4: 501-02 has none from there and is a direct
    // child, 501-02-03 has one at 6 and is skipped. Without a parent only codes with no dash at
    // all remain.
    const int start = parent.isEmpty() ? 0 : int(parent.size()) + 1;
    rs.Scan(QStringLiteral("Select KNO,NA,DLF,DLW From %1").arg(table) + c.Where() +
                QStringLiteral(" Order By KNO"),
            c.values, [&](const RowView &r) {
                const QString code = TrimmedOf(r.GetUtf8(0));
                if (code.indexOf(QLatin1Char('-'), start) >= 0)
                    return; // a grandchild
                children << Child{code, TrimmedOf(r.GetUtf8(1)), int(r.GetInt(2)), int(r.GetInt(3))};
            });
    int debit = 0;
    // Two passes over one list put the debit children first and keep the KNO order within each
    // group. The three output lists grow in step, so one index serves code, name and width.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Child &ch : children) {
            if ((pass == 0) != (ch.dlf >= 0))
                continue;
            codes << ch.code;
            names << ch.name;
            // DLF -1 with DLW 6 gives 12; DLF 0 gives 10 whatever DLW holds.
            widths << 2 * (ch.dlf != 0 ? ch.dlw : 5);
            if (pass == 0)
                ++debit;
        }
    }
    return debit;
}

int LoadMultiColumnRows(int nModuleFlag, bool bUnpostedOrOther, bool bOwnBook, const QString &parentCode,
                        const QStringList &columnCodes, int debitColumns, const QString &startMonth,
                        const QString &endMonth, QList<CMultiColumnRowRecord> &out, Database &db,
                        bool bByMonth) {
    CMultiColumnQuery q;
    q.table = nModuleFlag == 1 ? QStringLiteral("P0") : QStringLiteral("PX");
    q.bUnpostedOrOther = bUnpostedOrOther;
    q.bOwnBook = bOwnBook;
    q.parentCode = parentCode.trimmed();
    q.columnCodes = columnCodes;
    // Relies on the debit-first order of the codes: three columns with debitColumns 2 get +1, +1,
    // -1.
    for (int i = 0; i < columnCodes.size(); ++i)
        q.columnSigns << (i < debitColumns ? 1 : -1);
    q.startMonth = startMonth;
    q.endMonth = endMonth;

    // The opening: the lines before the start month and every opening row, by column.
    const ColumnFinder finder(q.parentCode, columnCodes);
    CMultiColumnRowRecord opening;
    opening.SetColumnCount(int(columnCodes.size()));
    bool anyGroup = false;
    const auto addOpening = [&](const QString &kno, qint64 signedCents) {
        // Set before the column is looked up, so earlier lines that belong to no column still
        // produce an opening row, with zero amounts.
        anyGroup = true;
        const int col = finder.Find(kno);
        if (col < 0)
            return;
        const Amount sum = Amount::FromCents(signedCents);
        // The sign turns a credit column's normal side positive, while the balance keeps debit
        // minus credit. A line with F -1 and 100.00 in a credit column adds 100.00 to the column
        // and takes 100.00 from the balance.
        opening.aAmounts[col] += q.columnSigns[col] > 0 ? sum : -sum;
        opening.balance += sum;
    };
    Recordset rs(&db);
    Cond c = ParentCond(q.parentCode);
    if (UseSummary(q.table, db)) {
        // The summary marks opening rows by OPN, the line table by a blank CER; either way they
        // count whatever their month. Months compare as text, which works because they have two
        // digits.
        c.And(SummaryFigure("N", bUnpostedOrOther) + QStringLiteral("<>0 And (TT<? Or OPN<>0)"),
              {startMonth});
        rs.Scan(QStringLiteral("Select KNO,%1 From [P0$Sum]").arg(SummaryFigure("SMY", bUnpostedOrOther)) +
                    c.Where(),
                c.values, [&](const RowView &r) { addOpening(TextOf(r.GetUtf8(0)), r.GetInt(1)); });
    } else {
        c.And(QStringLiteral("(%1<? Or RTrim(CER)='' Or CER Is Null)").arg(LineMonth()), {startMonth});
        c.And(PostingCond(q.table, bUnpostedOrOther, bOwnBook));
        rs.Scan(QStringLiteral("Select KNO,F,MY From %1").arg(q.table) + c.Where(), c.values,
                [&](const RowView &r) {
                    addOpening(TextOf(r.GetUtf8(0)), r.GetInt(1) * LineCents(r.GetDouble(2)));
                });
    }
    if (anyGroup) {
        MonthDates dates(db);
        SetDate(opening, dates.First(startMonth));
        opening.sSummary = kOpeningCaption;
        out << opening;
    }
    if (bByMonth)
        LoadMultiColumnMonthRows(q, out, db);
    else
        LoadMultiColumnVoucherRows(q, out, db);
    return int(out.size());
}

namespace {

// The year accumulator starts from the opening row's columns with a zero balance.
CMultiColumnRowRecord StartYear(const QList<CMultiColumnRowRecord> &out, int columns) {
    // Starting from the opening row makes the year totals include the months before the start
    // month. Its balance is dropped because AddColumns overwrites it with the month's.
    CMultiColumnRowRecord year;
    if (!out.isEmpty()) {
        year = out.constLast();
        year.aAmounts.resize(columns);
        year.balance = Amount();
    } else {
        year.SetColumnCount(columns);
    }
    return year;
}

} // namespace

void LoadMultiColumnVoucherRows(const CMultiColumnQuery &q, QList<CMultiColumnRowRecord> &out, Database &db) {
    const int columns = int(q.columnCodes.size());
    const ColumnFinder finder(q.parentCode, q.columnCodes);
    MonthDates dates(db);
    CMultiColumnRowRecord year = StartYear(out, columns);
    CMultiColumnRowRecord month, row;
    month.SetColumnCount(columns);
    row.SetColumnCount(columns);
    Amount balance = out.isEmpty() ? Amount() : out.constLast().balance;

    QString currentTT, rowKey;
    int monthRows = 0;
    bool rowOpen = false;
    // Writes the finished voucher with the balance reached so far, so it must run before the next
    // voucher's first line is added. Only the amounts are zeroed; the texts are set again when the
    // next row opens.
    const auto closeRow = [&] {
        if (!rowOpen)
            return;
        row.balance = balance;
        out << row;
        row.ZeroColumns();
        ++monthRows;
        rowOpen = false;
    };
    // Closes the open voucher first, since that also raises monthRows. A month of one row gets no
    // month total, as it would repeat that row, but still gets its year row. A call before the
    // first line finds no rows and returns.
    const auto closeMonth = [&] {
        closeRow();
        if (monthRows == 0)
            return;
        SetDate(month, dates.Last(currentTT));
        month.sVoucherNo.clear();
        month.sSummary = kMonthCaption;
        month.balance = balance;
        if (monthRows > 1)
            out << month;
        year.AddColumns(month);
        year.sSummary = kYearCaption;
        out << year;
        month.ZeroColumns();
        monthRows = 0;
    };

    Cond c = ParentCond(q.parentCode);
    c.And(QStringLiteral("%1>=? And %1<=? And RTrim(CER)<>''").arg(LineMonth()), {q.startMonth, q.endMonth});
    c.And(PostingCond(q.table, q.bUnpostedOrOther, q.bOwnBook));
    Recordset rs(&db);
    // The grouping only compares each line with the one before it, so it depends on this order;
    // unsorted lines would split a voucher into several rows.
    rs.Scan(QStringLiteral("Select T,TT,CER,MRY,KNO,F,MY From %1").arg(q.table) + c.Where() +
                QStringLiteral(" Order By T,CER"),
            c.values, [&](const RowView &r) {
                const QString tt = TrimmedOf(r.GetUtf8(1));
                const QString t = TrimmedOf(r.GetUtf8(0));
                const QString cer = TrimmedOf(r.GetUtf8(2)).trimmed();
                // Must come before currentTT changes, because closeMonth dates its totals by the
                // month that is ending.
                if (tt != currentTT)
                    closeMonth();
                currentTT = tt;
                // The date is part of the key, so the same voucher number on two days gives two
                // rows.
                const QString key = t + QLatin1Char('\t') + cer;
                if (!rowOpen || key != rowKey) {
                    closeRow();
                    rowKey = key;
                    rowOpen = true;
                    SetDate(row, t);
                    row.sVoucherNo = cer;
                    row.sSummary.clear();
                }
                // Of the summaries in one voucher the greatest in text order is shown, so the
                // result does not depend on line order and an empty summary gives way to a filled
                // one.
                row.sSummary = std::max(row.sSummary, TrimmedOf(r.GetUtf8(3)));
                const int col = finder.Find(TextOf(r.GetUtf8(4)));
                if (col < 0)
                    return;
                const Amount sum = Amount::FromCents(r.GetInt(5) * LineCents(r.GetDouble(6)));
                const Amount value = q.columnSigns[col] > 0 ? sum : -sum;
                row.aAmounts[col] += value;
                month.aAmounts[col] += value;
                balance += sum;
            });
    // No later line closes the last month, so it is closed here; without this its last voucher and
    // its totals would be missing.
    closeMonth();
}

void LoadMultiColumnMonthRows(const CMultiColumnQuery &q, QList<CMultiColumnRowRecord> &out, Database &db) {
    const int columns = int(q.columnCodes.size());
    const ColumnFinder finder(q.parentCode, q.columnCodes);
    MonthDates dates(db);
    CMultiColumnRowRecord year = StartYear(out, columns);
    Amount balance = out.isEmpty() ? Amount() : out.constLast().balance;

    // The map iterates in key order, which puts the two-digit months in sequence although neither
    // query sorts.
    QMap<QString, CMultiColumnRowRecord> months;
    // Each month's debit minus credit, kept apart because the columns hold amounts with their
    // signs already applied and cannot simply be summed into a balance.
    QMap<QString, Amount> moved;
    const auto add = [&](const QString &tt, const QString &kno, qint64 signedCents) {
        auto it = months.find(tt);
        // The month is created before the column lookup, so a month whose lines all miss the
        // columns still gets its rows.
        if (it == months.end()) {
            it = months.insert(tt, CMultiColumnRowRecord());
            it->SetColumnCount(columns);
        }
        const int col = finder.Find(kno);
        if (col < 0)
            return;
        const Amount sum = Amount::FromCents(signedCents);
        it->aAmounts[col] += q.columnSigns[col] > 0 ? sum : -sum;
        moved[tt] += sum;
    };
    Recordset rs(&db);
    Cond c = ParentCond(q.parentCode);
    if (UseSummary(q.table, db)) {
        c.And(SummaryFigure("N", q.bUnpostedOrOther) + QStringLiteral("<>0 And OPN=0 And TT>=? And TT<=?"),
              {q.startMonth, q.endMonth});
        rs.Scan(
            QStringLiteral("Select TT,KNO,%1 From [P0$Sum]").arg(SummaryFigure("SMY", q.bUnpostedOrOther)) +
                c.Where(),
            c.values,
            [&](const RowView &r) { add(TrimmedOf(r.GetUtf8(0)), TextOf(r.GetUtf8(1)), r.GetInt(2)); });
    } else {
        c.And(QStringLiteral("%1>=? And %1<=? And RTrim(CER)<>''").arg(LineMonth()),
              {q.startMonth, q.endMonth});
        c.And(PostingCond(q.table, q.bUnpostedOrOther, q.bOwnBook));
        rs.Scan(QStringLiteral("Select TT,KNO,F,MY,CER From %1").arg(q.table) + c.Where(), c.values,
                [&](const RowView &r) {
                    if (IsBlank(r.GetUtf8(4)))
                        return;
                    add(TrimmedOf(r.GetUtf8(0)), TextOf(r.GetUtf8(1)),
                        r.GetInt(2) * LineCents(r.GetDouble(3)));
                });
    }
    for (auto it = months.begin(); it != months.end(); ++it) {
        CMultiColumnRowRecord &row = it.value();
        // Gives zero for a month without column amounts, and the balance carries on. An opening of
        // 100.00 with movements of 30.00 and -50.00 gives 130.00, then 80.00.
        balance += moved.value(it.key());
        SetDate(row, dates.Last(it.key()));
        row.sSummary = kMonthCaption;
        row.balance = balance;
        out << row;
        year.AddColumns(row);
        year.sSummary = kYearCaption;
        out << year;
    }
}
