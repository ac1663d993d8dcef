// The voucher store.
#include "accounting/VoucherRecord.h"

#include "accounting/EntryTypeRecord.h"
#include "accounting/VoucherClasses.h"
#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/DateText.h"
#include "app/ShownRow.h"
#include "app/TqDataType.h"
#include "app/VoucherLineStore.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/db/TableCache.h"
#include "platform/text/GbkText.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <utility>

using platform::Database;

namespace {

// The condition of one voucher; its values are {tt, cer}.
const QString kVoucherWhere = QStringLiteral(" Where TT=? And CER=?");

// Only the end is cut: leading blanks in MK and bz survive this step, while ReadHeaders trims the
// other header texts at both ends.
QString RightTrimmed(QString text) {
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// The headers the condition selects (its values bound), in month and number order.
int ReadHeaders(Database &db, const QString &where, const QVariantList &values, CVoucherArray &out) {
    // The callbacks read columns by position, so the Select list and the indexes 0 to 8 below must
    // change together. Rows are appended to out without clearing it, and Load takes a result of 0
    // to mean that no header matched.
    return int(
        platform::Recordset(&db).Scan(QStringLiteral("Select T,CER,OPP,OPN,PN,LY,MK,TT,bz From CerDir ") +
                                          where + QStringLiteral(" Order By TT,CER"),
                                      values, [&out](const platform::RowView &r) {
                                          const auto text = [&r](int i) { return r.GetTrimmedText(i); };
                                          CVoucherRecord rec;
                                          rec.T = text(0).trimmed();
                                          rec.CER = text(1).trimmed();
                                          rec.OPP = text(2).trimmed();
                                          rec.OPN = text(3).trimmed();
                                          rec.PN = qint32(r.GetInt(4));
                                          rec.LY = text(5).trimmed();
                                          rec.MK = RightTrimmed(text(6));
                                          rec.TT = text(7).trimmed();
                                          rec.bz = RightTrimmed(text(8));
                                          out.append(rec);
                                      }));
}

// The digits of a number of the class: 4 minus the GBK bytes of the letters.
int DigitCount(const QString &letters) {
    // No letters leave four digits (0001), one ASCII letter leaves three (A001). Letters of four
    // bytes or more give 0 or less, which NextNumber and FirstFreeNumber answer with an empty
    // number.
    return 4 - platform::GbkLength(letters);
}

// letters + value zero-padded to n digits; empty when the value does not fit.
QString ComposeNumber(const QString &letters, long long value, int n) {
    if (n <= 0)
        return QString();
    // The limit is 10 to the power n, the first value that needs one digit too many. With letter A
    // and n = 3 it is 1000: 7 becomes A007, 999 becomes A999, and 1000 gives an empty text, as 0
    // does.
    long long limit = 1;
    for (int i = 0; i < n; ++i)
        limit *= 10;
    if (value < 1 || value >= limit)
        return QString();
    return letters + QString::number(value).rightJustified(n, QLatin1Char('0'));
}

// The numbers of a class: its letters and anything after them.
QString NumbersOfClass(const QString &letters) {
    return platform::LikePattern(QStringLiteral("Cer"), letters + QLatin1Char('*'));
}

// A module's table or column name as the statements take it: in brackets, which the statement
// language reads as a name (it reads a double-quoted one as text).
QString BracketName(const QString &name) {
    // A bracket inside the name would end the quoting early and let the rest be read as part of
    // the statement. Names cannot be bound like values, so such a name raises an error before a
    // statement is built from it.
    if (name.isEmpty() || name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']')))
        throw platform::DbError(QStringLiteral("名称“%1”不能用作表名或列名。").arg(name));
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// Tells the modules that keep references to the voucher. "CERDIR_REMOVE" comes when the voucher
// is gone for good (a save that deletes and writes it again sends only "CERDIR_DELETE"), and
// "CERDIR_MOVE" when it takes the month and number value ("month_number").
void SendVoucherEvent(Database &db, const QList<CTqDataType *> &modules, const QString &event,
                      const QString &tt, const QString &cer, const QString &value = QString()) {
    // Each module is asked which of its tables refer to vouchers for this event. It answers with
    // two parallel lists: a table, and a comma-separated text of its month column, its number
    // column and, for the events that set a value, the column to set. An event that matches no
    // branch below leaves sql empty and runs nothing.
    for (CTqDataType *module : modules) {
        QStringList tables, columns;
        module->GetReferencingFields(event, tables, columns);
        // The lists are paired by index; entries of the longer one that have no partner are
        // ignored.
        for (int i = 0; i < tables.size() && i < columns.size(); ++i) {
            const QStringList parts = columns.at(i).split(QLatin1Char(','));
            const QString table = BracketName(tables.at(i));
            const bool setsValue =
                event == QLatin1String("CERDIR_UPDATE_OPNO") || event == QLatin1String("CERDIR_UPDATE_MK");
            // Without both key columns there is no condition to find the voucher's rows by, and
            // without a third column a value has nowhere to go, so the entry is skipped.
            if (parts.size() < 2 || (setsValue && parts.size() < 3))
                continue;
            const QString month = BracketName(parts.at(0).trimmed());
            const QString number = BracketName(parts.at(1).trimmed());
            const QString where = QStringLiteral(" where %1=? And %2=?").arg(month, number);
            // These two fill the placeholders of the where clause. They stay last in the list,
            // because a Set clause stands before the where clause and its values have to be bound
            // first.
            QVariantList values = {tt, cer};
            QString sql;
            if (event == QLatin1String("CERDIR_DELETE") || event == QLatin1String("CERDIR_REMOVE"))
                sql = QStringLiteral("Delete From ") + table + where;
            else if (event == QLatin1String("CERDIR_MOVE")) {
                sql = QStringLiteral("Update %1 Set %2=?,%3=?").arg(table, month, number) + where;
                // The value "05_A012" is cut at its first underscore into month "05" and number
                // "A012". The new pair fills the Set clause, the old pair behind it still finds
                // the rows.
                values =
                    QVariantList{value.section(QLatin1Char('_'), 0, 0), value.section(QLatin1Char('_'), 1)} +
                    values;
            } else if (event == QLatin1String("CERDIR_UPDATE_CER"))
                sql = QStringLiteral("Update %1 Set %2='',%3=''").arg(table, month, number) + where;
            else if (setsValue)
                if (setsValue) {
                    sql =
                        QStringLiteral("Update %1 Set %2=?").arg(table, BracketName(parts.at(2).trimmed())) +
                        where;
                    // The placeholder of the Set clause comes first in the statement, so the value
                    // goes in front of month and number.
                    values.prepend(value);
                }
            if (!sql.isEmpty())
                db.Execute(sql, values, platform::dbFailOnError);
        }
    }
}

// The voucher classes, read again only when CerCls may have changed: an import checks the
// number of every voucher against them.
CVoucherClassArray StoredClasses(Database &db) {
    // One cache for the process, kept on purpose: entries are keyed by the open file and its
    // change stamps (whose opening numbers are the process's), so it answers only what the file
    // holds now and nobody can change what it gives.
    static platform::TableCache<CVoucherClassArray> stored(QStringLiteral("CerCls"), [](Database &d) {
        CVoucherClassArray classes;
        LoadVoucherClasses(classes, d);
        return classes;
    });
    return stored.Get(db);
}

// ASCII letters in lower case: how the file compares codes.
QString AsciiLower(const QString &text) {
    // Only A to Z are changed; Chinese characters and accented letters stay as they are. Both the
    // stored codes and the code looked up must pass through here, or SubjectRows would miss codes
    // that differ only in case.
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

// The subject codes, compared as the file compares them and sorted, read again only when SUBT
// may have changed: a review checks the subject of every line against them.
QStringList StoredSubjectCodes(Database &db) {
    // One cache for the process, kept on purpose: entries are keyed by the open file and its
    // change stamps (whose opening numbers are the process's), so it answers only what the file
    // holds now and nobody can change what it gives.
    static platform::TableCache<QStringList> stored(QStringLiteral("SUBT"), [](Database &d) {
        QStringList codes;
        platform::Recordset rs(&d);
        for (rs.Open(QStringLiteral("Select KNO From Subt Where KNO Is Not Null")); !rs.IsEOF();
             rs.MoveNext())
            codes.append(AsciiLower(rs.GetText(0)));
        // SubjectRows needs this order: it finds its starting point by binary search and stops at
        // the first code without the prefix.
        std::sort(codes.begin(), codes.end());
        return codes;
    });
    return stored.Get(db);
}

// The subject's own row and the rows of its descendants ("<code>-..."): 0 when it is unknown,
// more than 1 when it is not of the lowest level.
int SubjectRows(const QStringList &codes, const QString &code) {
    // With the codes 1001, 1001-01, 1001-02 and 10010, looking up 1001 visits all four, since they
    // share the prefix and stand together in the sorted list. It counts three: 10010 is neither
    // the code itself nor below "1001-". Looking up 1001-01 counts one, which marks a lowest-level
    // subject.
    const QString c = AsciiLower(code);
    const QString below = c + QLatin1Char('-');
    int rows = 0;
    for (auto it = std::lower_bound(codes.begin(), codes.end(), c); it != codes.end() && it->startsWith(c);
         ++it)
        if (*it == c || it->startsWith(below))
            ++rows;
    return rows;
}

// A Count query returns one row even when nothing matches, so there is a value to read without
// testing for the end of the set.
bool VoucherExists(Database &db, const QString &tt, const QString &cer) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select Count(*) From CerDir Where TT=? And CER=?"), {tt, cer});
    return rs.GetLong(0) != 0;
}

// Writes the review state in the places that hold it: mark and reviewer in the header, the mark
// again in the voucher's lines, then both in the modules' tables. It opens no transaction itself;
// Review and CancelReview hold one around it, so that header, lines and modules cannot end up with
// different marks.
void MarkVoucher(Database &db, const QList<CTqDataType *> &modules, const QString &tt, const QString &cer,
                 const QString &mark, const QString &reviewer) {
    db.Execute(QStringLiteral("Update CerDir Set MK=?,OPN=?") + kVoucherWhere, {mark, reviewer, tt, cer},
               platform::dbFailOnError);
    MarkVoucherLineRows(db, tt, cer, mark);
    SendVoucherEvent(db, modules, QStringLiteral("CERDIR_UPDATE_OPNO"), tt, cer, reviewer);
    SendVoucherEvent(db, modules, QStringLiteral("CERDIR_UPDATE_MK"), tt, cer, mark);
}

} // namespace

// Texts are compared with case and blanks counting. LoadVoucherLines does not fill spare, so
// between two lines read from the store that field plays no part.
bool CVoucherLineRecord::operator==(const CVoucherLineRecord &o) const {
    return MRY == o.MRY && KNO == o.KNO && OPNO == o.OPNO && spare == o.spare && F == o.F && MY == o.MY &&
           NU == o.NU;
}

// OPN and MK count here as well, which is why EqualsButReview levels them before it compares.
bool CVoucherRecord::operator==(const CVoucherRecord &o) const {
    return T == o.T && TT == o.TT && CER == o.CER && OPP == o.OPP && OPN == o.OPN && PN == o.PN &&
           LY == o.LY && MK == o.MK && bz == o.bz;
}

bool CVoucherRecord::Load(const QString &tt, const QString &cer, CVoucherRecord &out, Database &db) {
    // Cleared before the search, so that after a false result the caller holds an empty header and
    // not the values of an earlier voucher.
    out.Clear();
    CVoucherArray found;
    if (ReadHeaders(db, QStringLiteral("Where TT=? And CER=?"), {tt, cer}, found) == 0)
        return false;
    out = found.first();
    return true;
}

// The headers found are added behind whatever out already holds; a caller that reuses an array has
// to clear it first.
int LoadVouchers(const platform::SqlCondition &filter, CVoucherArray &out, Database &db) {
    return ReadHeaders(db, platform::WhereClause(filter), filter.values, out);
}

// Lines are appended to out in the order of RN, which InsertLines numbers from 1, so a voucher
// comes back in the order in which it was written.
int LoadVoucherLines(const QString &tt, const QString &cer, CVoucherLineArray &out, Database &db) {
    return int(platform::Recordset(&db).Scan(QStringLiteral("Select MRY,KNO,OPNO,F,MY,NU From P0") +
                                                 kVoucherWhere + QStringLiteral(" Order By RN"),
                                             {tt, cer}, [&](const platform::RowView &r) {
                                                 CVoucherLineRecord line;
                                                 line.MRY = r.GetTrimmedText(0);
                                                 line.KNO = r.GetTrimmedText(1);
                                                 line.OPNO = r.GetTrimmedText(2);
                                                 line.F = qint32(r.GetInt(3));
                                                 // The columns arrive as floating-point numbers and
                                                 // become exact types at once. Review adds the
                                                 // amounts up and tests the sum for zero, where
                                                 // remainders of binary fractions would make a
                                                 // balanced voucher look unbalanced.
                                                 line.MY = Amount::FromDouble(r.GetDouble(4));
                                                 line.NU = Quantity::FromDouble(r.GetDouble(5));
                                                 out.append(line);
                                             }));
}

// Fills a proposal for a new voucher and stores nothing. The steps depend on each other: the date
// gives the business month, the month may be moved and then takes the date with it, and the number
// is searched in the final month. The number is not reserved; Insert tests it again when the
// voucher is saved.
void CVoucherRecord::InitNew(Database &db, const QString &date, const QString &operatorNo, int year) {
    Clear();
    // Eight characters are taken as a date without a check of their content; any other length, an
    // empty text included, means today's date placed in the given year.
    if (date.size() == 8) {
        T = date;
    } else {
        T = TodayInYear(year, QDate::currentDate());
    }
    // A date outside the business year is pulled to its nearer end: below month 1 to the first day
    // of month 1, above month 12 to the last day of month 12. T is replaced together with month so
    // that the two keep agreeing.
    int month = GetBusinessMonthOfDate(T, &db);
    if (month < 1) {
        month = 1;
        T = FormatBusinessMonthDate(&db, 1, false);
    } else if (month > 12) {
        month = 12;
        T = FormatBusinessMonthDate(&db, 12, true);
    }
    // A closed month takes no voucher: the first open month's first day is proposed instead.
    const int closed = QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(MM),0) From SysTab"));
    // With month 3 closed, a date in month 2 moves to the first day of month 4, while a date in
    // month 5 stays. Once month 12 is closed there is no open month to move to, so the proposal is
    // left as it is and Insert refuses it.
    if (month <= closed && closed < 12) {
        month = closed + 1;
        T = FormatBusinessMonthDate(&db, month, false);
    }
    TT = QString::number(month).rightJustified(2, QLatin1Char('0'));
    OPP = operatorNo;
    CER = FirstFreeNumber(QString(), TT, db);
}

// Continues after the highest number of the class in the month and leaves gaps alone: after A001,
// A002 and A005 comes A006, where FirstFreeNumber would give A003.
QString CVoucherRecord::NextNumber(const QString &letters, const QString &tt, Database &db) {
    const QString k = GetValidVoucherClass(letters, db);
    const int n = DigitCount(k);
    if (n <= 0)
        return QString();
    const int m = QueryIntValue(db,
                                QStringLiteral("Select iif(Count(*)>0,Max(Val(Right(CER,?))),0) From Cerdir "
                                               "Where TT=? And ") +
                                    NumbersOfClass(k),
                                {n, tt});
    // A month without numbers of the class gives m = 0 and so number 1. After A999 the value 1000
    // no longer fits three digits and the result is empty, which InsertVoucher reports as
    // NumbersExhausted.
    return ComposeNumber(k, (long long)m + 1, n);
}

QString CVoucherRecord::FirstFreeNumber(const QString &letters, const QString &tt, Database &db) {
    const QString k = GetValidVoucherClass(letters, db);
    const int n = DigitCount(k);
    if (n <= 0)
        return QString();
    // c is the number expected next. The rows come in text order, which for zero-padded numbers of
    // one length is also numeric order, so the first row that differs from c shows the lowest free
    // number.
    long long c = 1;
    bool gap = false;
    platform::Recordset(&db).Scan(QStringLiteral("Select Val(Right(CER,?)) From Cerdir Where TT=? And ") +
                                      NumbersOfClass(k) + QStringLiteral(" Order By CER"),
                                  {n, tt}, [&](const platform::RowView &r) {
                                      // For 001, 002, 004 and 005, c reaches 3, the row 004
                                      // differs and gap is set; from then on c stays at 3. Without
                                      // a gap c ends one past the last row, and with no rows it is
                                      // still 1.
                                      if (gap || (long long)r.GetDouble(0) != c)
                                          gap = true;
                                      else
                                          ++c;
                                  });
    return ComposeNumber(k, c, n);
}

// MadeVoucherSaveText takes its texts for the shared reasons from here, so a change of wording
// shows in made vouchers too. None has no text.
QString VoucherRefusalText(VoucherRefusal why) {
    switch (why) {
    case VoucherRefusal::MonthClosed:
        return QStringLiteral("本月已作月结，不能再作凭证！");
    case VoucherRefusal::NumberUsed:
        return QStringLiteral("该凭证号已存在，不能存盘！");
    case VoucherRefusal::NumberInvalid:
        return QStringLiteral("凭证号不符合凭证类别，不能存盘！");
    case VoucherRefusal::NumbersExhausted:
        return QStringLiteral("凭证号已用完，不能生成凭证！");
    case VoucherRefusal::None:
        break;
    }
    return QString();
}

int CVoucherRecord::ClosedMonth(Database &db) {
    // Max over an empty table would be Null; the iif turns that into 0, which leaves months 1 to
    // 12 open.
    return QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(MM),0) From SysTab"));
}

namespace {

// A month at or before the closed month; a month that is no number counts as closed.
bool MonthIsClosed(const QString &tt, Database &db) {
    // With month 4 closed, "04" is closed and "05" is open. An empty or unreadable month counts as
    // closed, so that the callers refuse to write instead of comparing a meaningless 0.
    bool ok = false;
    const int month = tt.trimmed().toInt(&ok);
    return !ok || month <= CVoucherRecord::ClosedMonth(db);
}

// Returns false so that a check can note its reason and leave in one statement; why may be null
// when the caller does not ask for the reason.
bool Refused(VoucherRefusal *why, VoucherRefusal reason) {
    if (why)
        *why = reason;
    return false;
}

} // namespace

bool CVoucherRecord::Insert(const CVoucherRecord &rec, Database &db, VoucherRefusal *why) {
    if (why)
        *why = VoucherRefusal::None;
    // The write lock is taken before the checks, so that what they read cannot change before
    // the row is written (another running copy waits), a month-end closing included.
    ScopedTransaction transaction(&db);
    // The order of the checks decides which reason the caller hears: a closed month comes before a
    // used number, and a used number before a malformed one. Each refusal returns before the
    // commit.
    if (MonthIsClosed(rec.TT, db))
        return Refused(why, VoucherRefusal::MonthClosed);
    if (VoucherExists(db, rec.TT, rec.CER))
        return Refused(why, VoucherRefusal::NumberUsed);
    const CVoucherClassArray classes = StoredClasses(db);
    int longest = 0;
    bool hasClass = false;
    for (const CVoucherClassRecord &c : classes) {
        longest = std::max(longest, int(c.CNO.size()));
        hasClass = hasClass || (!c.CNO.isEmpty() && rec.CER.startsWith(c.CNO, Qt::CaseInsensitive));
    }
    // When no class with letters is defined, longest is 0 and no prefix is asked for; n below is
    // then 4 and the whole number has to consist of digits.
    if (longest > 0 && !hasClass)
        return Refused(why, VoucherRefusal::NumberInvalid);
    if (rec.CER.size() != 4)
        return Refused(why, VoucherRefusal::NumberInvalid);
    const int n = 4 - longest;
    const QString tail = rec.CER.right(n);
    // The tail is rebuilt from its value and compared, which proves that it holds digits only. For
    // A012 with one class letter the tail is "012", the value 12, and the last three characters of
    // 10012 are "012" again. Adding 10000 supplies the leading zeros; a tail with a letter or
    // blank in it cannot match.
    const long long value = ScanDecimal(tail);
    // Numbers count from 1: A000 is no voucher's number.
    if (value < 1 || QString::number(value + 10000).right(n) != tail)
        return Refused(why, VoucherRefusal::NumberInvalid);
    const int written = db.Execute(
        QStringLiteral("Insert Into CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) Values(?,?,?,?,?,?,?,?,?)"),
        {rec.T, rec.CER, rec.OPP, rec.OPN, int(rec.PN), rec.LY, rec.MK, rec.TT, rec.bz},
        platform::dbDenyWrite);
    if (written != 1)
        return Refused(why, VoucherRefusal::NumberUsed);
    // InsertVoucher holds a transaction of its own around this one and commits it after the lines
    // are written.
    transaction.Commit();
    return true;
}

void CVoucherRecord::InsertLines(const CVoucherRecord &rec, const CVoucherLineArray &lines, Database &db) {
    // Zero lines are dropped first, because the row store wants the final count and RN must run
    // without gaps: of three lines with the second one zero, the others get RN 1 and 2. The
    // pointers refer into lines, which outlives the call. If all lines are zero nothing is written
    // and no error is raised; SaveMadeVoucher counts the stored rows for that reason.
    QList<const CVoucherLineRecord *> kept;
    kept.reserve(lines.size());
    for (const CVoucherLineRecord &line : lines)
        if (!line.IsZero())
            kept.append(&line);
    InsertVoucherLineRows(db, kept.size(), [&](qsizetype i, CVoucherLineRow &row) {
        const CVoucherLineRecord &line = *kept.at(i);
        // The voucher's own values are set on the first call only. This relies on
        // InsertVoucherLineRows starting at 0 and handing in the same row again for the later
        // lines.
        if (i == 0) {
            row.T = rec.T;
            row.TT = rec.TT;
            row.CER = rec.CER;
            row.MK = rec.MK;
            // The operator stored with each line is the header's OPP; the OPNO of the line passed
            // in is not used.
            row.OPNO = rec.OPP;
            row.LY = rec.LY;
            row.bz = rec.bz;
        }
        row.RN = qint32(i + 1);
        row.MRY = line.MRY;
        row.KNO = line.KNO;
        row.F = line.F;
        row.MY = line.MY;
        row.NU = line.NU;
    });
}

bool CVoucherRecord::InsertVoucher(CVoucherRecord &rec, const CVoucherLineArray &lines, Database &db,
                                   bool bTakeNumber, VoucherRefusal *why) {
    if (why)
        *why = VoucherRefusal::None;
    ScopedTransaction transaction(&db);
    // Insert tests the month again, but only after a number is taken. Testing it here lets a
    // closed month be reported as closed even when its numbers have run out as well.
    if (MonthIsClosed(rec.TT, db))
        return Refused(why, VoucherRefusal::MonthClosed);
    // The number is chosen inside the transaction that also stores it, so two copies cannot settle
    // on the same one. If rec.CER is A003 and the month's highest is A007, rec leaves with A008;
    // the caller reads the final number from there.
    if (bTakeNumber) {
        const QString number = NextNumber(FindVoucherClassOfNumber(rec.CER, db), rec.TT, db);
        if (number.isEmpty())
            return Refused(why, VoucherRefusal::NumbersExhausted);
        rec.CER = number;
    }
    if (!Insert(rec, db, why))
        return false;
    InsertLines(rec, lines, db);
    // Committed only after the lines, so that a failure while writing them does not leave a header
    // without its lines.
    transaction.Commit();
    return true;
}

bool CVoucherRecord::Delete(const QString &tt, const QString &cer, Database &db, bool bClearReferences,
                            const QString &operatorNo, const QList<CTqDataType *> &modules) {
    ScopedTransaction transaction(&db);
    if (MonthIsClosed(tt, db))
        return false;
    CVoucherRecord header;
    // A missing header is no refusal: lines and references still stored under this month and
    // number are removed all the same. An existing one may be deleted only by the operator who
    // made it and only while it has no reviewer.
    if (Load(tt, cer, header, db)) {
        if (header.OPP != operatorNo || !header.OPN.isEmpty())
            return false;
        db.Execute(QStringLiteral("Delete From CerDir") + kVoucherWhere +
                       QStringLiteral(" And (OPN='' Or OPN Is Null) And OPP=?"),
                   {tt, cer, operatorNo}, platform::dbFailOnError);
    }
    DeleteVoucherLineRows(db, {QStringLiteral("TT=? And CER=?"), {tt, cer}});
    SendVoucherEvent(db, modules, QStringLiteral("CERDIR_DELETE"), tt, cer);
    // False is for a save that deletes the voucher and writes it again under the same number,
    // whose references must survive. When true, rows named for CERDIR_UPDATE_CER stay and lose
    // their month and number, while rows named for CERDIR_REMOVE are deleted.
    if (bClearReferences) {
        SendVoucherEvent(db, modules, QStringLiteral("CERDIR_UPDATE_CER"), tt, cer);
        SendVoucherEvent(db, modules, QStringLiteral("CERDIR_REMOVE"), tt, cer);
    }
    transaction.Commit();
    return true;
}

void CVoucherRecord::MoveReferences(const QString &oldTT, const QString &oldCer, const QString &newTT,
                                    const QString &newCer, Database &db,
                                    const QList<CTqDataType *> &modules) {
    // Only the modules' tables are touched here, neither CerDir nor the lines. No transaction is
    // opened, so a caller that needs the move to stand or fall with its own writes has to hold
    // one.
    if (oldTT == newTT && oldCer == newCer)
        return;
    SendVoucherEvent(db, modules, QStringLiteral("CERDIR_MOVE"), oldTT, oldCer,
                     newTT + QLatin1Char('_') + newCer);
}

namespace {

// "凭证：<month>_<number>" and a tab, the start of every review message.
QString ReviewMessagePrefix(const QString &tt, const QString &cer) {
    return QStringLiteral("凭证：") + tt + QLatin1Char('_') + cer + QStringLiteral("\n\t");
}

} // namespace

// The voucher's header for a review or its cancel; a missing voucher is said in message.
bool CVoucherRecord::LoadForReview(QString &message, const QString &prefix, const QString &tt,
                                   const QString &cer, CVoucherRecord &header, Database &db) {
    if (Load(tt, cer, header, db))
        return true;
    message = prefix + QStringLiteral("不存在！");
    return false;
}

bool CVoucherRecord::Review(QString &message, const QString &tt, const QString &cer, Database &db,
                            const QString &operatorNo, const QList<CTqDataType *> &modules) {
    message.clear();
    const QString p = ReviewMessagePrefix(tt, cer);
    // All checks and the marking share one transaction, so the voucher that was checked is the one
    // that is marked. The first check that fails sets message and returns before the commit;
    // nothing is written until MarkVoucher.
    ScopedTransaction transaction(&db);
    CVoucherRecord header;
    if (!LoadForReview(message, p, tt, cer, header, db))
        return false;
    if (MonthIsClosed(header.TT, db)) {
        message = p + QStringLiteral("已被月结，不能复核！");
        return false;
    }
    if (header.OPP == operatorNo) {
        message = p + QStringLiteral("操作员与复核员相同，不能复核！");
        return false;
    }
    if (!header.OPN.isEmpty()) {
        message = p + QStringLiteral("已经被复核！");
        return false;
    }
    CVoucherLineArray lines;
    if (LoadVoucherLines(tt, cer, lines, db) == 0) {
        message = p + QStringLiteral("为空凭证，不能复核！");
        return false;
    }
    Amount balance;
    bool debit = false, credit = false;
    const QStringList subjects = StoredSubjectCodes(db);
    for (const CVoucherLineRecord &line : lines) {
        if (line.MRY.trimmed().isEmpty()) {
            message = p + QStringLiteral("有空摘要的分录行，不能复核！");
            return false;
        }
        const QString k = line.KNO.trimmed();
        const int rows = SubjectRows(subjects, k);
        // An empty code is tested by itself, because it is a prefix of every stored code and its
        // count says nothing about a subject.
        if (rows == 0 || k.isEmpty()) {
            message = p + QStringLiteral("科目：") + k + QStringLiteral("不存在，不能复核！");
            return false;
        }
        if (rows > 1) {
            message = p + QStringLiteral("科目：") + k + QStringLiteral("非最低级，不能复核！");
            return false;
        }
        // The signed amount carries the line's side, so a debit of 100.00 against credits of 60.00
        // and 40.00 adds up to zero.
        balance += line.SignedMY();
        if (line.F > 0)
            debit = true;
        else
            credit = true;
    }
    if (!balance.IsZero()) {
        message = p + QStringLiteral("借贷不平，不能复核！");
        return false;
    }
    // A zero balance alone does not prove two sides: two debit lines of 50.00 and -50.00 balance
    // as well. Hence the separate flags for debit and credit.
    if (!debit) {
        message = p + QStringLiteral("此凭证没有借方分录，不能复核！");
        return false;
    }
    if (!credit) {
        message = p + QStringLiteral("此凭证没有贷方分录，不能复核！");
        return false;
    }
    CEntryTypeRecord violated;
    if (!violated.CheckVoucher(lines, db)) {
        // The four texts are passed in one arg call, which replaces them in a single pass; a
        // percent sign with a digit inside a name is then not taken for another placeholder.
        message = QStringLiteral("凭证：%1_%2不符合：\n(%3)%4\n对分录的限制！\n\t不能复核！")
                      .arg(tt, cer, violated.KNO, violated.NA);
        return false;
    }
    MarkVoucher(db, modules, tt, cer, QStringLiteral("4"), operatorNo);
    transaction.Commit();
    return true;
}

bool CVoucherRecord::CancelReview(QString &message, const QString &tt, const QString &cer, Database &db,
                                  const QString &operatorNo, const QList<CTqDataType *> &modules) {
    message.clear();
    const QString p = ReviewMessagePrefix(tt, cer);
    ScopedTransaction transaction(&db);
    CVoucherRecord header;
    if (!LoadForReview(message, p, tt, cer, header, db))
        return false;
    // Tested before the reviewer is compared; otherwise a voucher nobody has reviewed would be
    // reported as reviewed by someone else.
    if (header.OPN.isEmpty()) {
        message = p + QStringLiteral("没有被复核！不必取消它的复核！");
        return false;
    }
    if (header.OPN != operatorNo) {
        message = p + QStringLiteral("非您复核的凭证，不能取消它的复核！");
        return false;
    }
    if (MonthIsClosed(header.TT, db)) {
        message = p + QStringLiteral("已被月结，不能取消它的复核！");
        return false;
    }
    // Emptying the reviewer also makes the voucher deletable again for its maker, since Delete
    // refuses while OPN is filled.
    MarkVoucher(db, modules, tt, cer, QStringLiteral("0"), QString());
    transaction.Commit();
    return true;
}

bool CStoredVoucher::EqualsButReview(const CStoredVoucher &other) const {
    // The copy takes over this voucher's reviewer and mark, so those two can no longer differ. A
    // voucher reviewed elsewhere since it was shown still counts as equal; one with a changed
    // amount or summary does not.
    CStoredVoucher marksAside = other;
    marksAside.header.OPN = header.OPN;
    marksAside.header.MK = header.MK;
    return marksAside == *this;
}

CStoredVoucher CStoredVoucher::Read(const QString &tt, const QString &cer, Database &db) {
    CStoredVoucher stored;
    // Without a header the result is a fresh object and the lines are not read, so callers can
    // rely on found before they use the rest.
    if (!CVoucherRecord::Load(tt, cer, stored.header, db))
        return CStoredVoucher();
    stored.found = true;
    LoadVoucherLines(tt, cer, stored.lines, db);
    return stored;
}

namespace {

// Marks the voucher (mark: the review or its cancel, which says why it declined in message) only
// while it is stored as shown, its review marks aside; done, shown is the voucher as then stored.
template <class Mark>
bool MarkAsShown(QString &message, const QString &tt, const QString &cer, CStoredVoucher &shown, Database &db,
                 const QString &notDone, Mark &&mark) {
    message.clear();
    const CShownRow<CStoredVoucher> asShown(
        shown,
        [&tt, &cer](Database &db) -> std::optional<CStoredVoucher> {
            CStoredVoucher stored = CStoredVoucher::Read(tt, cer, db);
            return stored.found ? std::optional(std::move(stored)) : std::nullopt;
        },
        [](const CStoredVoucher &stored, const CStoredVoucher &seen) {
            return stored.EqualsButReview(seen);
        });
    // Declared outside the block so that shown is replaced only after the transaction has ended.
    // If the voucher has changed, the mark is declined or a database error is raised, the caller
    // keeps what it showed before.
    CStoredVoucher after;
    {
        ScopedTransaction transaction(&db);
        // The comparison runs in the same transaction as the mark; done earlier, another copy
        // could change the voucher between the two.
        if (!asShown.StillShown(db)) {
            message = ChangedElsewhere(QStringLiteral("凭证%1_%2").arg(tt, cer),
                                       notDone + QStringLiteral("请重新打开该凭证。"));
            return false;
        }
        if (!mark())
            return false;
        // Read before the commit, while other copies still cannot write, so that it shows the
        // state this call produced and not a later change.
        after = CStoredVoucher::Read(tt, cer, db);
        transaction.Commit();
    }
    shown = std::move(after);
    return true;
}

} // namespace

bool CVoucherRecord::Review(QString &message, const QString &tt, const QString &cer, CStoredVoucher &shown,
                            Database &db, const QString &operatorNo, const QList<CTqDataType *> &modules) {
    // The inner call passes no shown voucher and therefore reaches the other overload, which does
    // the checks and the marking. Its refusal text lands in the same message.
    return MarkAsShown(message, tt, cer, shown, db, QStringLiteral("未复核！"),
                       [&] { return Review(message, tt, cer, db, operatorNo, modules); });
}

bool CVoucherRecord::CancelReview(QString &message, const QString &tt, const QString &cer,
                                  CStoredVoucher &shown, Database &db, const QString &operatorNo,
                                  const QList<CTqDataType *> &modules) {
    return MarkAsShown(message, tt, cer, shown, db, QStringLiteral("未取消复核！"),
                       [&] { return CancelReview(message, tt, cer, db, operatorNo, modules); });
}
