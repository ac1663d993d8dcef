#include "books/LedgerQueries.h"

#include "app/DateText.h"
#include "app/LineSummary.h"
#include "app/ProcessMemory.h"
#include "books/BookLines.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QHash>

#include <string>
#include <string_view>
#include <unordered_map>

using platform::Database;
using platform::Recordset;
using platform::RowView;
using namespace books;

namespace {

const QString kOpeningCaption = QStringLiteral("期 初 余 额 汇 总");
const QString kMonthCaption = QStringLiteral("  本 月 合 计");
const QString kYearCaption = QStringLiteral("  本 年 累 计");
const QString kMonthCaptionByMonth = QStringLiteral("本 月 合 计");
const QString kYearCaptionByMonth = QStringLiteral("本 年 累 计");

// Sums of lines: turnover of the voucher lines, balance of every line, in cents and units.
struct Figures {
    qint64 dmy = 0, cmy = 0, smy = 0, dnu = 0, cnu = 0, snu = 0, n = 0;

    void AddLine(qint64 f, qint64 cents, qint64 units, bool opening) {
        if (!opening) {
            dmy += f > 0 ? cents : 0;
            cmy += f < 0 ? cents : 0;
            dnu += f > 0 ? units : 0;
            cnu += f < 0 ? units : 0;
        }
        smy += f * cents;
        snu += f * units;
        ++n;
    }
    // One line's parts: its balance and (unless an opening) its turnover, added or taken away.
    void AddLineParts(qint64 f, qint64 cents, qint64 units, bool balance, bool turnover, qint64 sign) {
        if (turnover) {
            dmy += f > 0 ? sign * cents : 0;
            cmy += f < 0 ? sign * cents : 0;
            dnu += f > 0 ? sign * units : 0;
            cnu += f < 0 ? sign * units : 0;
        }
        if (balance) {
            smy += sign * f * cents;
            snu += sign * f * units;
        }
    }
    void Add(const Figures &o) {
        dmy += o.dmy, cmy += o.cmy, smy += o.smy, dnu += o.dnu, cnu += o.cnu, snu += o.snu, n += o.n;
    }
    // A summary row read as Select ...,DMY,CMY,SMY,DNU,CNU,SNU,N from column i on.
    void AddSummary(const RowView &r, int i, bool opening) {
        if (!opening) {
            dmy += r.GetInt(i);
            cmy += r.GetInt(i + 1);
            dnu += r.GetInt(i + 3);
            cnu += r.GetInt(i + 4);
        }
        smy += r.GetInt(i + 2);
        snu += r.GetInt(i + 5);
        n += r.GetInt(i + 6);
    }
};

bool IsOpeningCer(QByteArrayView cer) {
    for (char c : cer)
        if (c != ' ')
            return false;
    return true;
}

// Opening figures of the lines before start or without a voucher number (any month), for the
// lines of where.
Figures OpeningFigures(const QString &table, const Cond &where, bool bUnpostedOrOther, bool bOwnBook,
                       const QString &startMonth, bool bOpeningsOfStartOnly, Database &db) {
    Figures fig;
    Recordset rs(&db);
    if (UseSummary(table, db)) {
        Cond c = where;
        c.And(SummaryFigure("N", bUnpostedOrOther) + QStringLiteral("<>0"));
        if (bOpeningsOfStartOnly)
            c.And(QStringLiteral("(TT<? Or (TT=? And OPN<>0))"), {startMonth, startMonth});
        else
            c.And(QStringLiteral("(TT<? Or OPN<>0)"), {startMonth});
        rs.Scan(QStringLiteral("Select OPN,%1 From [P0$Sum]").arg(SummaryFigures(bUnpostedOrOther)) +
                    c.Where(),
                c.values, [&](const RowView &r) { fig.AddSummary(r, 1, r.GetInt(0) != 0); });
        return fig;
    }
    Cond c = where;
    if (bOpeningsOfStartOnly)
        c.And(QStringLiteral("(%1<? Or (%1=? And (RTrim(CER)='' Or CER Is Null)))").arg(LineMonth()),
              {startMonth, startMonth});
    else
        c.And(QStringLiteral("(%1<? Or RTrim(CER)='' Or CER Is Null)").arg(LineMonth()), {startMonth});
    c.And(PostingCond(table, bUnpostedOrOther, bOwnBook));
    rs.Scan(QStringLiteral("Select F,MY,NU,CER From %1").arg(table) + c.Where(), c.values,
            [&](const RowView &r) {
                fig.AddLine(r.GetInt(0), LineCents(r.GetDouble(1)), LineUnits(r.GetDouble(2)),
                            IsOpeningCer(r.GetUtf8(3)));
            });
    return fig;
}

// Max(RTrim(Mry)) and Max(RTrim(OPNO)) of the opening lines.
void OpeningTexts(const QString &table, const Cond &where, bool bUnpostedOrOther, bool bOwnBook,
                  const QString &startMonth, Database &db, QString &summary, QString &operatorNo) {
    Cond c = where;
    c.And(QStringLiteral("(%1<? Or RTrim(CER)='' Or CER Is Null)").arg(LineMonth()), {startMonth});
    c.And(PostingCond(table, bUnpostedOrOther, bOwnBook));
    Recordset rs(&db);
    summary.clear();
    operatorNo.clear();
    rs.Scan(QStringLiteral("Select MRY,OPNO From %1").arg(table) + c.Where(), c.values,
            [&](const RowView &r) {
                summary = std::max(summary, TrimmedOf(r.GetUtf8(0)));
                operatorNo = std::max(operatorNo, TrimmedOf(r.GetUtf8(1)));
            });
}

QString LineOrder(const QString &table) {
    return table.compare(QLatin1String("P0"), Qt::CaseInsensitive) == 0
               ? QStringLiteral(" Order By T,CER,RN")
               : QStringLiteral(" Order By T,OPNO,RN");
}

struct ByteHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A code's key as codes compare (CodeKey: trailing blanks cut, upper case), in UTF-8.
std::string CodeKeyBytes(std::string_view code) {
    while (!code.empty() && code.back() == ' ')
        code.remove_suffix(1);
    std::string key(code);
    bool ascii = true;
    for (char &c : key) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    if (ascii)
        return key;
    const QByteArray upper = CodeKey(QString::fromUtf8(code.data(), qsizetype(code.size()))).toUtf8();
    return std::string(upper.constData(), size_t(upper.size()));
}

// Figures per code as the file spells it (trailing blanks cut), found by the code's bytes: a
// line costs no text of its own. Rows come in runs of one code (the summary in its order, a
// day's lines by code), so the code of the row before is tried first.
class RawCodeFigures {
public:
    Figures &Of(QByteArrayView kno) {
        qsizetype n = kno.size();
        while (n > 0 && kno[n - 1] == ' ')
            --n;
        const std::string_view key(kno.data(), size_t(n));
        if (m_last && key == m_lastKey)
            return *m_last;
        auto it = m_map.find(key);
        if (it == m_map.end())
            it = m_map.emplace(std::string(key), Figures()).first;
        // The map's nodes stay where they are as it grows.
        m_lastKey = it->first;
        m_last = &it->second;
        return it->second;
    }
    // Each code with its figures, in no particular order.
    template <class Visit> void ForEach(Visit visit) const {
        for (const auto &[code, fig] : m_map)
            visit(std::string_view(code), fig);
    }

private:
    std::unordered_map<std::string, Figures, ByteHash, std::equal_to<>> m_map;
    std::string_view m_lastKey;
    Figures *m_last = nullptr;
};

// The balance table's sums of P0 from the per-month summary. The months before the period count
// in the balance only, the months inside it in full. A month the period cuts takes its summary and
// the lines of the side of the cut that spans fewer days, read from the (TT,T,...) index that
// holds every column they need: those on the far side are taken away again, or those on the near
// side added. Every month's summary rows come from one pass over the summary.
void SumFromSummary(bool bUnpostedOrOther, const Cond &filter, const QString &startDate,
                    const QString &endDate, Database &db, RawCodeFigures &raw) {
    MonthDates dates(db);
    Recordset rs(&db);
    // The months taken from the summary, and those of them that count with their turnover.
    bool fromSummary[13] = {}, turnover[13] = {};
    // Lines of a cut month to add or take away after the summary: month, date condition and
    // date, whether they count in the balance, sign, and whether their turnover goes by their
    // date (a month holding both ends of the period: its lines up to the end, turnover from the
    // start on).
    struct CutLines {
        QString tt, dateCond, date;
        bool balance;
        qint64 sign;
        bool turnoverByDate = false;
        int month = 0;
        double share = 1; // of the month's days, those whose lines are read
    };
    QList<CutLines> cutLines;
    // Which side of a cut to read is chosen by the days on each side: counting the lines of both
    // would read the month's index twice over, and a wrong guess only reads more lines.
    bool turnoverStarted = false;
    for (int m = 1; m <= 12; ++m) {
        const QString first = dates.First(m), last = dates.Last(m);
        const QString tt = QString::asprintf("%02d", m);
        if (first > endDate)
            continue;
        if (last <= endDate && !(first < startDate && last >= startDate)) {
            fromSummary[m] = true;
            // The months before the period count in the balance only; once a month reaches the
            // start, it and every later one count in full.
            turnoverStarted = turnoverStarted || last >= startDate;
            turnover[m] = turnoverStarted;
            continue;
        }
        const bool cutAtStart = first < startDate;
        const bool cutAtEnd = last > endDate;
        const double days = std::max(1, DaysBetween(first, last, false) + 1);
        if (cutAtStart && cutAtEnd) {
            cutLines.append({tt, QStringLiteral("T<=?"), endDate, true, 1, true, m,
                             (DaysBetween(first, endDate, false) + 1) / days});
        } else if (cutAtEnd) {
            // Days up to the end, the end included, against the days after it.
            const int upTo = DaysBetween(first, endDate, false) + 1,
                      after = DaysBetween(endDate, last, false);
            if (upTo <= after) {
                cutLines.append({tt, QStringLiteral("T<=?"), endDate, true, 1, false, m, upTo / days});
            } else {
                fromSummary[m] = turnover[m] = true;
                cutLines.append({tt, QStringLiteral("T>?"), endDate, true, -1, false, m, after / days});
            }
        } else {
            // Cut at the start: the lines before it count in the balance only.
            fromSummary[m] = true;
            // Days from the start on, the start included, against the days before it.
            const int from = DaysBetween(startDate, last, false) + 1,
                      before = DaysBetween(first, startDate, false);
            if (from <= before) {
                cutLines.append({tt, QStringLiteral("T>=?"), startDate, false, 1, false, m, from / days});
            } else {
                turnover[m] = true;
                cutLines.append({tt, QStringLiteral("T<?"), startDate, false, -1, false, m, before / days});
            }
        }
    }
    // The lines of each cut month, counted from the summary in the same pass: the pages of the
    // index a cut reads are held in the database's page cache, whose memory is mapped ahead.
    qint64 monthLines[13] = {};
    int lastMonth = 0;
    for (int m = 1; m <= 12; ++m)
        if (fromSummary[m])
            lastMonth = m;
    for (const CutLines &cl : cutLines)
        lastMonth = std::max(lastMonth, cl.month);
    const bool countLines = !cutLines.isEmpty();
    if (lastMonth > 0) {
        // One pass over the summary in its own order, the months picked by their number: cheaper
        // than the database grouping through the index, which looks up each row again. The
        // database passes on the rows holding lines of the posting condition (up to the last month
        // taken or cut, unless that is the year's last); the months are picked here, where a test
        // of a list of months costs the database a lookup for every row.
        Cond c = filter;
        c.And(SummaryFigure("N", bUnpostedOrOther) + QStringLiteral("<>0"));
        if (lastMonth < 12)
            c.And(QStringLiteral("TT<=?"), {QString::asprintf("%02d", lastMonth)});
        rs.Scan(
            QStringLiteral("Select KNO,TT,OPN,%1 From [P0$Sum]")
                    .arg(SummaryFigures(bUnpostedOrOther).section(QLatin1Char(','), 0, countLines ? 6 : 5)) +
                c.Where(),
            c.values, [&](const RowView &r) {
                const QByteArrayView tt = r.GetUtf8(1);
                const int m = tt.size() == 2 ? (tt[0] - '0') * 10 + (tt[1] - '0') : 0;
                if (m < 1 || m > 12)
                    return;
                if (countLines)
                    monthLines[m] += r.GetInt(9);
                if (!fromSummary[m])
                    return;
                Figures &fig = raw.Of(r.GetUtf8(0));
                if (turnover[m] && r.GetInt(2) == 0) {
                    fig.dmy += r.GetInt(3);
                    fig.cmy += r.GetInt(4);
                    fig.dnu += r.GetInt(6);
                    fig.cnu += r.GetInt(7);
                }
                fig.smy += r.GetInt(5);
                fig.snu += r.GetInt(8);
            });
    }
    const QString linePosting = PostingCond(QStringLiteral("P0"), bUnpostedOrOther, false);
    const QByteArray start = startDate.toUtf8();
    for (const CutLines &cl : cutLines) {
        // About 64 bytes of page cache for each line of the index read.
        MapHeapAhead(std::size_t(double(monthLines[cl.month]) * cl.share * 64));
        Cond lc = filter;
        lc.And(QStringLiteral("TT=? And ") + cl.dateCond, {cl.tt, cl.date});
        lc.And(linePosting);
        // The date is read only where the turnover goes by it.
        rs.Scan(QStringLiteral("Select KNO,CER,F,MY,NU") +
                    (cl.turnoverByDate ? QStringLiteral(",T") : QString()) + QStringLiteral(" From P0") +
                    lc.Where(),
                lc.values, [&](const RowView &r) {
                    // The date compared as the bytes it is stored in, its trailing blanks cut.
                    const auto fromStart = [&start](QByteArrayView t) {
                        while (!t.isEmpty() && t.back() == ' ')
                            t.chop(1);
                        return t >= QByteArrayView(start);
                    };
                    const bool inTurnover =
                        !IsOpeningCer(r.GetUtf8(1)) && (!cl.turnoverByDate || fromStart(r.GetUtf8(5)));
                    raw.Of(r.GetUtf8(0))
                        .AddLineParts(r.GetInt(2), LineCents(r.GetDouble(3)), LineUnits(r.GetDouble(4)),
                                      cl.balance, inTurnover, cl.sign);
                });
    }
}

template <class Row> void SetDate(Row &row, const QString &date) {
    SplitDate(date, row.sYear, row.sMonth, row.sDay);
}

// Closes a month of a line book: the month's totals row when it had more than one line, then,
// from the book's second month on, the year's running totals.
template <class Record>
void WriteMonthAndYearTotals(Record &month, Record &year, const QString &lastDay, int monthLines,
                             bool &firstMonth, QList<Record> &out) {
    month.ClearTexts();
    year.ClearTexts();
    SetDate(month, lastDay);
    SetDate(year, lastDay);
    if (monthLines > 1) {
        month.sSummary = kMonthCaption;
        out << month;
    }
    year.AddTotals(month);
    year.sSummary = kYearCaption;
    if (!firstMonth)
        out << year;
    firstMonth = false;
}

} // namespace

int BalanceDirection(Amount balance) {
    return balance.Sign();
}

void CBookLineRecord::Clear() {
    ClearTexts();
    nDirection = 0;
    debit = credit = balance = Amount();
}

void CBookLineRecord::ClearTexts() {
    sYear.clear();
    sMonth.clear();
    sDay.clear();
    sVoucherNo.clear();
    sSummary.clear();
    sOperator.clear();
}

void CBookLineRecord::AddTotals(const CBookLineRecord &other) {
    debit += other.debit;
    credit += other.credit;
    balance = other.balance;
    nDirection = BalanceDirection(balance);
}

QString CBookLineRecord::BuildPostingCondition(bool bUnpostedOrOther, bool bOwnBook) const {
    return PostingCond(sKey, bUnpostedOrOther, bOwnBook);
}

QString CBookLineRecord::BuildSubjectListCondition(const QString &subjectList) {
    // The codes written as Like patterns: for a text handed on to other statements.
    const QStringList codes = subjectList.split(QLatin1Char(';'));
    const bool wild = subjectList.contains(QLatin1Char('*')) || subjectList.contains(QLatin1Char('?'));
    const QString column = wild ? QStringLiteral("RTrim(KNO)") : QStringLiteral("KNO");
    QStringList own, descendants;
    for (const QString &code : codes) {
        own << platform::LikePattern(column, code);
        descendants << platform::LikePattern(QStringLiteral("KNO"), code + QStringLiteral("-*"));
    }
    return QLatin1Char('(') + (own + descendants).join(QStringLiteral(" Or ")) + QLatin1Char(')');
}

int CBookLineRecord::LoadDetailRows(bool bUnpostedOrOther, bool bOwnBook, const QString &subjectList,
                                    const QString &startMonth, const QString &endMonth,
                                    QList<CBookLineRecord> &out, Database &db) const {
    const QString table = sKey;
    const Cond subjects = SubjectListCond(subjectList);
    MonthDates dates(db);

    const Figures open = OpeningFigures(table, subjects, bUnpostedOrOther, bOwnBook, startMonth, false, db);
    CBookLineRecord year, month;
    if (open.n > 0) {
        CBookLineRecord row;
        SetDate(row, dates.First(startMonth));
        if (startMonth == QLatin1String("01") && open.n == 1) {
            OpeningTexts(table, subjects, bUnpostedOrOther, bOwnBook, startMonth, db, row.sSummary,
                         row.sOperator);
        } else {
            row.sSummary = kOpeningCaption;
        }
        row.debit = Amount::FromCents(open.dmy);
        row.credit = Amount::FromCents(open.cmy);
        row.balance = Amount::FromCents(open.smy);
        row.nDirection = BalanceDirection(row.balance);
        out << row;
        year = row;
        month.balance = row.balance;
    }
    Amount balance = Amount::FromCents(open.smy);

    QString currentTT;
    int monthLines = 0;
    bool firstMonth = true;
    const auto closeMonth = [&] {
        WriteMonthAndYearTotals(month, year, dates.Last(currentTT), monthLines, firstMonth, out);
        const Amount keep = month.balance;
        month.Clear();
        month.balance = keep;
        monthLines = 0;
    };

    Cond c = subjects;
    c.And(QStringLiteral("RTrim(CER)<>'' And %1>=? And %1<=?").arg(LineMonth()), {startMonth, endMonth});
    c.And(PostingCond(table, bUnpostedOrOther, bOwnBook));
    Recordset rs(&db);
    rs.Scan(QStringLiteral("Select T,CER,MRY,F,MY,TT,OPNO From %1").arg(table) + c.Where() + LineOrder(table),
            c.values, [&](const RowView &r) {
                const QString tt = TrimmedOf(r.GetUtf8(5));
                if (monthLines > 0 && tt != currentTT)
                    closeMonth();
                currentTT = tt;
                CBookLineRecord row;
                SetDate(row, TrimmedOf(r.GetUtf8(0)));
                row.sVoucherNo = TrimmedOf(r.GetUtf8(1)).trimmed();
                row.sSummary = TrimmedOf(r.GetUtf8(2));
                const qint64 f = r.GetInt(3);
                const Amount cents = Amount::FromCents(LineCents(r.GetDouble(4)));
                row.debit = f > 0 ? cents : Amount();
                row.credit = f < 0 ? cents : Amount();
                row.sOperator = TrimmedOf(r.GetUtf8(6));
                balance += row.debit - row.credit;
                row.balance = balance;
                row.nDirection = BalanceDirection(balance);
                month.AddTotals(row);
                out << row;
                ++monthLines;
            });
    if (monthLines > 0)
        closeMonth();
    return int(out.size());
}

int CBookLineRecord::LoadMonthlyRows(bool bUnpostedOrOther, bool bOwnBook, const QString &subjectList,
                                     const QString &startMonth, const QString &endMonth,
                                     QList<CBookLineRecord> &out, Database &db) const {
    const QString table = sKey;
    const Cond subjects = SubjectListCond(subjectList);
    MonthDates dates(db);

    // The opening: lines before the start month and the opening rows of the start month; each
    // later month: its lines (openings count in its balance only).
    Figures open;
    QMap<QString, Figures> months;
    Recordset rs(&db);
    if (UseSummary(table, db)) {
        Cond c = subjects;
        c.And(SummaryFigure("N", bUnpostedOrOther) + QStringLiteral("<>0 And TT<=?"), {endMonth});
        rs.Scan(QStringLiteral("Select TT,OPN,%1 From [P0$Sum]").arg(SummaryFigures(bUnpostedOrOther)) +
                    c.Where(),
                c.values, [&](const RowView &r) {
                    const QString tt = TrimmedOf(r.GetUtf8(0));
                    const bool opening = r.GetInt(1) != 0;
                    if (tt < startMonth || (tt == startMonth && opening))
                        open.AddSummary(r, 2, opening);
                    else
                        months[tt].AddSummary(r, 2, opening);
                });
    } else {
        Cond c = subjects;
        c.And(LineMonth() + QStringLiteral("<=?"), {endMonth});
        c.And(PostingCond(table, bUnpostedOrOther, bOwnBook));
        rs.Scan(QStringLiteral("Select TT,CER,F,MY,NU From %1").arg(table) + c.Where(), c.values,
                [&](const RowView &r) {
                    const QString tt = TrimmedOf(r.GetUtf8(0));
                    const bool opening = IsOpeningCer(r.GetUtf8(1));
                    Figures &fig = (tt < startMonth || (tt == startMonth && opening)) ? open : months[tt];
                    fig.AddLine(r.GetInt(2), LineCents(r.GetDouble(3)), LineUnits(r.GetDouble(4)), opening);
                });
    }

    CBookLineRecord year;
    Amount balance = Amount::FromCents(open.smy);
    if (open.n > 0) {
        CBookLineRecord row;
        SetDate(row, dates.First(startMonth));
        row.sSummary = kOpeningCaption;
        row.debit = Amount::FromCents(open.dmy);
        row.credit = Amount::FromCents(open.cmy);
        row.balance = balance;
        row.nDirection = BalanceDirection(balance);
        out << row;
        year = row;
    }
    bool first = true;
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        const Figures &fig = it.value();
        CBookLineRecord row;
        SetDate(row, dates.Last(it.key()));
        row.sSummary = kMonthCaptionByMonth;
        row.debit = Amount::FromCents(fig.dmy);
        row.credit = Amount::FromCents(fig.cmy);
        balance += Amount::FromCents(fig.smy);
        row.balance = balance;
        row.nDirection = BalanceDirection(balance);
        out << row;
        year.AddTotals(row);
        SetDate(year, dates.Last(it.key()));
        year.sSummary = kYearCaptionByMonth;
        year.sVoucherNo.clear();
        year.sOperator.clear();
        if (!first)
            out << year;
        first = false;
    }
    return int(out.size());
}

void CQtyBookLineRecord::Clear() {
    *this = CQtyBookLineRecord();
}

void CQtyBookLineRecord::ClearTexts() {
    sYear.clear();
    sMonth.clear();
    sDay.clear();
    sVoucherNo.clear();
    sSummary.clear();
}

void CQtyBookLineRecord::AddTotals(const CQtyBookLineRecord &other) {
    debitQty += other.debitQty;
    debitAmount += other.debitAmount;
    creditAmount += other.creditAmount;
    creditQty += other.creditQty;
    balanceAmount = other.balanceAmount;
    balanceQty = other.balanceQty;
}

int CQtyBookLineRecord::LoadQuantityRows(bool bUnpostedOrOther, bool bOwnBook, const QString &subjectCode,
                                         const QString &startMonth, const QString &endMonth,
                                         QList<CQtyBookLineRecord> &out, Database &db, const QString &table) {
    const Cond code{QStringLiteral("KNO=?"), {subjectCode.trimmed()}};
    MonthDates dates(db);
    const Figures open = OpeningFigures(table, code, bUnpostedOrOther, bOwnBook, startMonth, false, db);
    CQtyBookLineRecord year, month;
    if (open.n > 0) {
        CQtyBookLineRecord row;
        SetDate(row, dates.First(startMonth));
        QString summary;
        OpeningTexts(table, code, bUnpostedOrOther, bOwnBook, startMonth, db, summary, row.sOperator);
        row.sSummary = startMonth == QLatin1String("01") && open.n == 1 ? summary : kOpeningCaption;
        row.debitQty = Quantity::FromUnits(open.dnu);
        row.debitAmount = Amount::FromCents(open.dmy);
        row.creditQty = Quantity::FromUnits(open.cnu);
        row.creditAmount = Amount::FromCents(open.cmy);
        row.balanceQty = Quantity::FromUnits(open.snu);
        row.balanceAmount = Amount::FromCents(open.smy);
        out << row;
        year = row;
        month.balanceAmount = row.balanceAmount;
        month.balanceQty = row.balanceQty;
    }
    Amount balance = Amount::FromCents(open.smy);
    Quantity balanceQty = Quantity::FromUnits(open.snu);

    QString currentTT;
    int monthLines = 0;
    bool firstMonth = true;
    const auto closeMonth = [&] {
        WriteMonthAndYearTotals(month, year, dates.Last(currentTT), monthLines, firstMonth, out);
        CQtyBookLineRecord next;
        next.sOperator = month.sOperator;
        next.balanceAmount = month.balanceAmount;
        next.balanceQty = month.balanceQty;
        month = next;
        monthLines = 0;
    };

    Cond c = code;
    c.And(QStringLiteral("RTrim(CER)<>'' And %1>=? And %1<=?").arg(LineMonth()), {startMonth, endMonth});
    c.And(PostingCond(table, bUnpostedOrOther, bOwnBook));
    Recordset rs(&db);
    rs.Scan(QStringLiteral("Select T,CER,MRY,TT,OPNO,F,MY,NU From %1").arg(table) + c.Where() +
                QStringLiteral(" Order By T,CER,RN"),
            c.values, [&](const RowView &r) {
                const QString tt = TrimmedOf(r.GetUtf8(3));
                if (monthLines > 0 && tt != currentTT)
                    closeMonth();
                currentTT = tt;
                CQtyBookLineRecord row;
                SetDate(row, TrimmedOf(r.GetUtf8(0)));
                row.sVoucherNo = TrimmedOf(r.GetUtf8(1)).trimmed();
                row.sSummary = TrimmedOf(r.GetUtf8(2));
                row.sOperator = TrimmedOf(r.GetUtf8(4));
                const qint64 f = r.GetInt(5);
                const Amount cents = Amount::FromCents(LineCents(r.GetDouble(6)));
                const Quantity units = Quantity::FromUnits(LineUnits(r.GetDouble(7)));
                if (f > 0) {
                    row.debitAmount = cents;
                    row.debitQty = units;
                } else if (f < 0) {
                    row.creditAmount = cents;
                    row.creditQty = units;
                }
                balance += row.debitAmount - row.creditAmount;
                balanceQty += row.debitQty - row.creditQty;
                row.balanceAmount = balance;
                row.balanceQty = balanceQty;
                month.AddTotals(row);
                out << row;
                ++monthLines;
            });
    if (monthLines > 0)
        closeMonth();
    return int(out.size());
}

int CBookLineRecord::LoadSubjectSums(bool bUnpostedOrOther, bool bOwnBook, bool bDropZeroBalance,
                                     bool bDropNoTurnover, const QString &subjectCodeFilter,
                                     const QString &startDate, const QString &endDate, const QString &table,
                                     Database &db, int &outputKind, QList<CBookSubject> &subjects,
                                     QList<CSubjectSums> &sums) const {
    // Sums per code of the lines, then each code's sums added into the subject itself and every
    // ancestor that is in the list.
    RawCodeFigures raw;
    Cond filter;
    if (!subjectCodeFilter.trimmed().isEmpty())
        filter = SubjectTreeCond(subjectCodeFilter.trimmed());
    Recordset rs(&db);
    if (table.compare(QLatin1String("P0"), Qt::CaseInsensitive) == 0 &&
        sKey.compare(QLatin1String("P0"), Qt::CaseInsensitive) == 0 && UseSummary(table, db)) {
        SumFromSummary(bUnpostedOrOther, filter, startDate, endDate, db, raw);
    } else {
        Cond lc = filter;
        lc.And(QStringLiteral("T<=?"), {endDate});
        lc.And(PostingCond(sKey, bUnpostedOrOther, bOwnBook));
        rs.Scan(QStringLiteral("Select KNO,T,CER,F,MY,NU From %1").arg(table) + lc.Where(), lc.values,
                [&](const RowView &r) {
                    const QString t = TrimmedOf(r.GetUtf8(1));
                    if (t > endDate)
                        return;
                    const bool turnover = t >= startDate && !IsOpeningCer(r.GetUtf8(2));
                    // Outside the turnover dates a line counts in the balance only, as an opening
                    // does.
                    raw.Of(r.GetUtf8(0))
                        .AddLine(r.GetInt(3), LineCents(r.GetDouble(4)), LineUnits(r.GetDouble(5)),
                                 !turnover);
                });
    }

    sums.clear();
    sums.resize(subjects.size());
    // The listed subjects by their keys' bytes; each code's figures go to the subject of its own
    // key and to those of its ancestors' keys, the key cut at each dash from the end.
    std::unordered_map<std::string, int, ByteHash, std::equal_to<>> index;
    index.reserve(size_t(subjects.size()));
    QList<bool> withQuantity(subjects.size());
    for (int i = 0; i < subjects.size(); ++i) {
        const QByteArray code = subjects[i].sCode.toUtf8();
        index[CodeKeyBytes(std::string_view(code.constData(), size_t(code.size())))] = i;
        withQuantity[i] = subjects[i].sKind.trimmed().toInt() != 0;
    }
    raw.ForEach([&](std::string_view rawCode, const Figures &fig) {
        const std::string key = CodeKeyBytes(rawCode);
        std::string_view code = key;
        for (;;) {
            const auto found = index.find(code);
            if (found != index.end()) {
                const int i = found->second;
                CSubjectSums &s = sums[i];
                s.debitAmount += Amount::FromCents(fig.dmy);
                s.creditAmount += Amount::FromCents(fig.cmy);
                s.balanceAmount += Amount::FromCents(fig.smy);
                if (withQuantity[i]) {
                    s.debitQty += Quantity::FromUnits(fig.dnu);
                    s.creditQty += Quantity::FromUnits(fig.cnu);
                    s.balanceQty += Quantity::FromUnits(fig.snu);
                }
            }
            const size_t dash = code.rfind('-');
            if (dash == std::string_view::npos)
                break;
            code = code.substr(0, dash);
        }
    });

    outputKind = 0;
    for (int i = int(subjects.size()) - 1; i >= 0; --i) {
        const CSubjectSums &s = sums[i];
        const bool drop = (bDropZeroBalance && s.balanceAmount.IsZero() && s.balanceQty.IsZero()) ||
                          (bDropNoTurnover && s.debitAmount.IsZero() && s.debitQty.IsZero() &&
                           s.creditAmount.IsZero() && s.creditQty.IsZero());
        if (drop) {
            subjects.removeAt(i);
            sums.removeAt(i);
        }
    }
    for (const CBookSubject &s : subjects) {
        const int kind = s.sKind.trimmed().toInt();
        if (kind == 1)
            outputKind |= 1;
        else if (kind == 2)
            outputKind |= 2;
    }
    return int(subjects.size());
}
