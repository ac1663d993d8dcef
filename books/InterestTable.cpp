// The interest table's computation, checks and posting; see the header.
#include "books/InterestTable.h"

#include "app/AmountText.h"
#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/DateText.h"
#include "app/PxLineStore.h"
#include "app/VoucherLineStore.h"
#include "books/BookLines.h"
#include "books/LedgerQueries.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QCryptographicHash>

#include <algorithm>
#include <optional>

namespace {

// An empty or unreadable text becomes 0, which CheckDateParts refuses as a year, month or day
// alike, so the callers need no separate check for it.
int InterestTableNumberOf(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Leading digits of a code part as a number, as the chart orders its levels.
long long PartValue(const QString &part) {
    long long v = 0;
    for (QChar ch : part.trimmed()) {
        // "12a" counts as 12 and "a1" as 0. Parts of equal value are told apart by their text in
        // ListInterestAccounts.
        if (!ch.isDigit())
            break;
        v = v * 10 + ch.digitValue();
    }
    return v;
}

// Any line table other than P0 is taken to belong to the XM accounts.
QString AccountTableOf(const QString &lineTable) {
    return lineTable.compare(QLatin1String("P0"), Qt::CaseInsensitive) == 0 ? QStringLiteral("SUBT")
                                                                            : QStringLiteral("XM");
}

// The account and everything below it, by the shared code filter: its text is the same for every
// code, so each statement is written once and every account brings its values.
platform::SqlCondition AccountTree(const QString &code) {
    return platform::CodeAndBelow(QStringLiteral("KNO"), code);
}

// Built once from an empty code, which works only because the filter's text does not depend on the
// code. Each statement that ends in it needs TreeValues of the account as its last values.
const QString kTreeCondition = QStringLiteral(" And ") + AccountTree(QString()).text;

QVariantList TreeValues(const QString &code) {
    return AccountTree(code).values;
}

// Cents × days of the signed amounts the statement gives (T, F, MY) up to end.
std::int64_t LineProducts(platform::Database &db, const QString &sql, const QVariantList &values,
                          const QString &end, bool equalMonths) {
    // Amounts are turned into whole cents before they are multiplied, so the sum is exact integer
    // arithmetic: 200.00 with 10 days left to end adds 20,000 * 10 = 200,000.
    std::int64_t sum = 0;
    platform::Recordset rs(&db);
    rs.Scan(sql, values, [&](const platform::RowView &r) {
        const QString date = books::TrimmedOf(r.GetUtf8(0)).trimmed();
        // A line dated on or after end earns no days; a negative count would turn its sign round.
        const int days = std::max(0, DaysBetween(date, end, equalMonths));
        const Amount amount = Amount::FromDouble(r.GetDouble(2));
        // The direction F carries the sign: a negative F is the credit side and is subtracted.
        sum += (r.GetInt(1) < 0 ? -amount.Cents() : amount.Cents()) * days;
    });
    return sum;
}

// The signed sum in cents of the amounts the statement gives (F, MY).
std::int64_t SignedCents(platform::Database &db, const QString &sql, const QVariantList &values) {
    // The columns are F and MY here, without the date LineProducts takes first, so the two
    // readers' statements cannot be exchanged.
    std::int64_t sum = 0;
    platform::Recordset rs(&db);
    rs.Scan(sql, values, [&](const platform::RowView &r) {
        const Amount amount = Amount::FromDouble(r.GetDouble(1));
        sum += r.GetInt(0) < 0 ? -amount.Cents() : amount.Cents();
    });
    return sum;
}

// Leaves bOk at its default and the dates and rate unset; only message and focus are meaningful in
// a refusal.
CInterestCheck InterestTableRefuse(const QString &message, int focus) {
    CInterestCheck r;
    r.sMessage = message;
    r.nFocus = focus;
    return r;
}

// The year, month and day checks of a date; empty when they pass.
QString CheckDateParts(int year, int month, int day, const QString &which, int yearId, int monthId, int dayId,
                       int &focus) {
    // Year and month are tested before the day because the day's upper limit is worked out from
    // them. focus is written only when a part fails, and the first failing part decides it.
    if (year < 1990 || year > 9999) {
        focus = yearId;
        return which + QStringLiteral("的年度不合理，请重输!");
    }
    if (month < 1 || month > 12) {
        focus = monthId;
        return which + QStringLiteral("的月份不合理，请重输!");
    }
    if (day < 1 || day > GetDaysInMonth(year, month)) {
        focus = dayId;
        return which + QStringLiteral("的日不合理，请重输!");
    }
    return QString();
}

QString DateOf(int year, int month, int day) {
    // Zero-padded parts make the texts compare in date order: 2024, 3, 5 gives "20240305", which
    // sorts before "20241001". This relies on the year having four digits, as CheckDateParts
    // ensures.
    return QString::asprintf("%04d%02d%02d", year, month, day);
}

} // namespace

// ---- rates --------------------------------------------------------------------------------------

double RateInUnit(double dailyRate, int unit) {
    // Months count 30 days and years 360 whatever the calendar says, so a daily 0.3 shows as 9 a
    // month and 108 a year. Any other unit is read as daily; DailyRateFromUnit must keep the same
    // factors, or a rate would change by being shown and read back.
    switch (unit) {
    case kMonthlyRate:
        return dailyRate * 30;
    case kYearlyRate:
        return dailyRate * 360;
    default:
        return dailyRate;
    }
}

double DailyRateFromUnit(double rate, int unit) {
    // Divided rather than multiplied by the rounded reciprocals, so that a monthly 9 or a yearly
    // 108 is exactly the daily 0.3 the operator means.
    switch (unit) {
    case kMonthlyRate:
        return rate / 30;
    case kYearlyRate:
        return rate / 360;
    default:
        return rate;
    }
}

QString RateText(double dailyRate, int unit) {
    // The thousands separators go, so that the text can be read back as a plain number.
    return FormatAmount(RateInUnit(dailyRate, unit), 0, 0, 4).remove(QLatin1Char(','));
}

// ---- the computation ----------------------------------------------------------------------------

void ListInterestAccounts(platform::Database &db, const QString &accountTable, const QString &code,
                          bool allLevels, QStringList &codes, QStringList &names) {
    codes.clear();
    names.clear();
    const QString base = code.trimmed();
    // The level is the number of hyphens plus one: "101-02" is level 2. Without a base it is 0,
    // which makes the level 1 accounts the direct children.
    const int baseLevel = base.isEmpty() ? 0 : int(base.count(QLatin1Char('-'))) + 1;
    struct Account {
        QList<std::pair<long long, QString>> order;
        QString code, name;
    };
    QList<Account> accounts;
    QString sql = QStringLiteral("Select KNO,NA From ") + accountTable;
    QVariantList values;
    if (!base.isEmpty()) {
        const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), base);
        sql += QStringLiteral(" Where ") + below.text;
        values = below.values;
    }
    platform::Recordset rs(&db);
    rs.Scan(sql, values, [&](const platform::RowView &r) {
        Account a;
        a.code = books::TrimmedOf(r.GetUtf8(0)).trimmed();
        const QStringList parts = a.code.split(QLatin1Char('-'));
        const int level = int(parts.size());
        // The base itself is never listed, only what lies below it; without allLevels just the
        // next level down is kept. In a list of all levels a parent's figures therefore include
        // those of its children, which appear as well.
        if (a.code.isEmpty() || level <= baseLevel || (!allLevels && level != baseLevel + 1))
            return;
        a.name = books::TrimmedOf(r.GetUtf8(1)).trimmed();
        // Two blanks for each level below the first show the tree in the name; the code stays
        // unindented because it is used for the queries.
        if (allLevels)
            a.name = QString((level - 1) * 2, QLatin1Char(' ')) + a.name;
        // Each part is kept as number and text, so "101-2" sorts before "101-10", which a plain
        // text comparison would turn round. A parent's list is the beginning of its children's and
        // so sorts ahead of them.
        for (const QString &part : parts)
            a.order.append({PartValue(part), part});
        accounts.append(std::move(a));
    });
    std::sort(accounts.begin(), accounts.end(),
              [](const Account &a, const Account &b) { return a.order < b.order; });
    for (const Account &a : accounts) {
        codes << a.code;
        names << a.name;
    }
}

// Each account's product sum is its lines in the period, each times the days left to the end date,
// plus the balance brought into the period times all its days. Results are appended to records,
// which is not cleared here, and the return value counts only the rows added by this call.
int ComputeInterest(const CInterestConditions &c, CInterestRecordArray &records, platform::Database &db,
                    const QString &lineTable) {
    QStringList codes, names;
    ListInterestAccounts(db, AccountTableOf(lineTable), c.sCode, c.bAllLevels, codes, names);
    // The table name is one of two fixed names; the filter holds no typed value.
    QString filter = CBookLineRecord(lineTable).BuildPostingCondition(c.bIncludeFlag, c.bThisAccountFlag);
    // The parentheses keep an Or inside the posting condition from reaching past the And that
    // follows it.
    if (!filter.isEmpty())
        filter = QStringLiteral(" And (") + filter + QLatin1Char(')');
    // Both dates are inclusive. Cer<>'' also leaves out rows whose Cer is Null, so opening rows
    // are not counted here and again by openingSql. The ? marks are the start date, the end date,
    // then the tree's values.
    const QString linesSql = QStringLiteral("Select T,F,MY From ") + lineTable +
                             QStringLiteral(" Where Cer<>'' And T>=? And T<=?") + filter + kTreeCondition;
    // T<? with the start date ends exactly where linesSql begins, so a line on the start day is
    // counted once.
    const QString beforeSql = QStringLiteral("Select F,MY From ") + lineTable +
                              QStringLiteral(" Where Cer<>'' And T<?") + filter + kTreeCondition;
    // Opening rows count whatever the line filter says.
    const QString openingSql = QStringLiteral("Select F,MY From ") + lineTable +
                               QStringLiteral(" Where (Cer='' Or Cer Is Null)") + kTreeCondition;
    const int periodDays = std::max(0, DaysBetween(c.sStartDate, c.sEndDate, c.bEqualMonths));
    int appended = 0;
    for (int i = 0; i < codes.size(); ++i) {
        const QVariantList tree = TreeValues(codes[i]);
        // Example for a period of 30 days: a line of 200.00 with 10 days left gives 200,000, and a
        // balance of 1,000.00 brought forward gives 100,000 * 30 = 3,000,000, together 3,200,000
        // cents times days.
        std::int64_t cents = LineProducts(db, linesSql, QVariantList{c.sStartDate, c.sEndDate} + tree,
                                          c.sEndDate, c.bEqualMonths);
        const std::int64_t balance =
            SignedCents(db, beforeSql, QVariantList{c.sStartDate} + tree) + SignedCents(db, openingSql, tree);
        cents += balance * periodDays;
        // Tested on the product sum, not on the interest: an account whose interest rounds to 0.00
        // is still listed when its products are not zero.
        if (cents == 0 && c.bDropZero)
            continue;
        // Sums are debit-positive up to here. For a table of the credit direction the sign is
        // turned, so that a credit balance gives positive interest.
        if (!c.bDebitDirection)
            cents = -cents;
        CInterestRecord record;
        record.sCode = codes[i];
        record.sName = names[i];
        record.productSum = Amount::FromCents(cents);
        // cents / 100 × rate / 1000: the product sum counted in units of 10^-5, times the rate,
        // rounded once to the cent.
        record.interest = ExactDecimal<6>::FromUnits(cents * 10).TimesRate(c.dDailyRate);
        records.append(record);
        ++appended;
    }
    return appended;
}

// ---- the dialogs' checks -------------------------------------------------------------------------

QString InterestTableRefusal(platform::Database &db, bool accounting) {
    const QString accounts = accounting ? QStringLiteral("SUBT") : QStringLiteral("XM");
    const QString lines = accounting ? QStringLiteral("P0") : QStringLiteral("PX");
    // HasTable stands first so that the count is not run on a table the database lacks.
    if (!db.HasTable(accounts) || QueryCount(db, QStringLiteral("Select Count(*) From ") + accounts) == 0)
        return QStringLiteral("本年度未建立账户无需计息！");
    // Only lines with MK='4' count as data here; a table holding nothing but other lines is
    // refused like an empty one.
    if (!db.HasTable(lines) || QueryCount(db, QStringLiteral("Select Count(*) From ") + lines +
                                                  QStringLiteral(" Where MK='4'")) == 0)
        return QStringLiteral("本年度无任何数据，无需计息！");
    return QString();
}

// Checks run in the order start date, end date, their sequence, account, rate, and stop at the
// first problem, whose field is returned as the focus. On success the dates come back as YYYYMMDD,
// ready for the comparisons with T in ComputeInterest.
CInterestCheck CheckInterestConditions(platform::Database &db, const CInterestConditionInput &in) {
    using namespace interestdlg;
    const int sy = InterestTableNumberOf(in.sStartYear), sm = InterestTableNumberOf(in.sStartMonth),
              sd = InterestTableNumberOf(in.sStartDay);
    const int ey = InterestTableNumberOf(in.sEndYear), em = InterestTableNumberOf(in.sEndMonth),
              ed = InterestTableNumberOf(in.sEndDay);
    int focus = 0;
    QString problem =
        CheckDateParts(sy, sm, sd, QStringLiteral("起息日"), kStartYear, kStartMonth, kStartDay, focus);
    if (problem.isEmpty())
        problem = CheckDateParts(ey, em, ed, QStringLiteral("止息日"), kEndYear, kEndMonth, kEndDay, focus);
    if (!problem.isEmpty())
        return InterestTableRefuse(problem, focus);
    const QString start = DateOf(sy, sm, sd), end = DateOf(ey, em, ed);
    // Compared as text, which the fixed width of DateOf allows. Equal dates are refused too.
    if (start >= end)
        return InterestTableRefuse(QStringLiteral("止息日不合理，请重输!"), kEndYear);
    const QString code = in.sCode.trimmed();
    // An empty code passes unchecked and stands for all accounts.
    if (!code.isEmpty()) {
        const QString table = in.bAccounting ? QStringLiteral("SUBT") : QStringLiteral("XM");
        // The count covers the code and everything below it, so a code passes even if only
        // accounts below it are found.
        if (QueryCount(db,
                       QStringLiteral("Select Count(*) From ") + table + QStringLiteral(" Where ") +
                           AccountTree(code).text,
                       TreeValues(code)) < 1)
            return InterestTableRefuse(QStringLiteral("指定账户不存在，请重输!"), kCode);
    }
    bool ok = false;
    // The rate is per thousand and per day and is returned as typed; ComputeInterest does the
    // division by 1000. The lower limit also refuses zero and negative rates.
    const double rate = in.sRate.trimmed().toDouble(&ok);
    if (!ok || rate < 0.000001)
        return InterestTableRefuse(QStringLiteral("日利率是一个千分数，且不得小于或等“0”，请重输!"), kRate);
    CInterestCheck r;
    r.bOk = true;
    r.sStartDate = start;
    r.sEndDate = end;
    r.dRate = rate;
    return r;
}

CInterestCheck CheckInterestPosting(platform::Database &db, const QString &year, const QString &month,
                                    const QString &day, const QString &summary) {
    using namespace interestpost;
    const int y = InterestTableNumberOf(year), m = InterestTableNumberOf(month),
              d = InterestTableNumberOf(day);
    int focus = 0;
    const QString problem = CheckDateParts(y, m, d, QStringLiteral("记账日期"), kYear, kMonth, kDay, focus);
    if (!problem.isEmpty())
        return InterestTableRefuse(problem, focus);
    const QString date = DateOf(y, m, d);
    // The allowed range runs from the first day of business month 1 to the last day of business
    // month 12, as the calendar in the database gives them, which need not be January 1 and
    // December 31.
    if (date < FormatBusinessMonthDate(&db, 1, false) || date > FormatBusinessMonthDate(&db, 12, true))
        return InterestTableRefuse(QStringLiteral("记账日期已不在当前注册年度内，请重输!"), kYear);
    if (summary.trimmed().isEmpty())
        return InterestTableRefuse(QStringLiteral("摘要不能为空，请重输!"), kSummary);
    CInterestCheck r;
    r.bOk = true;
    // There is a single posting date, so both date fields carry it.
    r.sStartDate = r.sEndDate = date;
    return r;
}

// ---- posting ------------------------------------------------------------------------------------

CInterestBasis ReadInterestBasis(platform::Database &db, const QString &lineTable, const QString &code) {
    // Reads the lines in account order and makes one SHA-1 digest per account, keyed by the
    // trimmed code. Two readings can then be compared without keeping the lines themselves. An
    // account without lines has no entry, and an empty code takes in the whole table.
    CInterestBasis basis;
    // The table name is one of two fixed names. Ordered by every column the digest takes, so that
    // the same lines give the same digest however they were written.
    QString sql = QStringLiteral("Select KNO,T,CER,F,MY,MK From ") + lineTable;
    QVariantList values;
    if (!code.trimmed().isEmpty()) {
        const platform::SqlCondition tree = AccountTree(code.trimmed());
        sql += QStringLiteral(" Where ") + tree.text;
        values = tree.values;
    }
    sql += QStringLiteral(" Order By KNO,T,CER,F,MY,MK");
    QString account;
    // Empty until the first row arrives, so that finishAccount does nothing at the first change of
    // account or for a table without rows.
    std::optional<QCryptographicHash> digest;
    const auto finishAccount = [&] {
        if (!digest)
            return;
        // A code stored with and without trailing blanks is one account: its digests chain.
        QByteArray &kept = basis[account];
        kept = kept.isEmpty() ? digest->result()
                              : QCryptographicHash::hash(kept + digest->result(), QCryptographicHash::Sha1);
    };
    platform::Recordset rs(&db);
    rs.Scan(sql, values, [&](const platform::RowView &r) {
        const QString kno = r.GetTrimmedText(0).trimmed();
        // Trimmed codes are compared: neighbouring rows that differ only in blanks stay in one
        // digest, while a return to an account already finished starts a new one, which
        // finishAccount chains to the kept one.
        if (!digest || kno != account) {
            finishAccount();
            account = kno;
            digest.emplace(QCryptographicHash::Sha1);
        }
        // T, CER and MK. The mark after each text keeps the field borders in the digest; without
        // it "1" then "23" would hash like "12" then "3". The code is left out because it is the
        // key.
        for (int i : {1, 2, 5}) {
            digest->addData(r.GetUtf8(i));
            digest->addData(QByteArrayView("|", 1));
        }
        digest->addData(QByteArray::number(r.GetInt(3)) + '|');
        // 17 significant digits identify a double exactly, so any change of the stored amount
        // changes the digest, even one too small to show in cents.
        digest->addData(QByteArray::number(r.GetDouble(4), 'g', 17) + '\n');
    });
    // No further row follows the last account to close it, so it is finished here.
    finishAccount();
    return basis;
}

CLoadedRows<CInterestBasis>::Reader InterestBasisReader(const QString &lineTable, const QString &code) {
    // The table name and code are copied into the function, so it can be run after the caller's
    // strings are gone and reads the same selection each time.
    return [lineTable, code](platform::Database &db) { return ReadInterestBasis(db, lineTable, code); };
}

QString InterestBasisChangedText() {
    return QStringLiteral("利息计算表所依据的账簿记录已被其他窗口或其他程序修改，未记账！"
                          "请刷新利息计算表，重新计算利息后再记账。");
}

// The writing stands in the lambda post, which is handed to computedFrom.Save with the basis the
// interest was computed from. The result is the number of lines posted, or -1 when Save reports
// failure; 0 means that no account needed a line.
int PostInterestLines(platform::Database &db, const QString &date, const QString &summary,
                      const QStringList &codes, const QStringList &interests, const QString &lineTable,
                      bool debitDirection, const QString &operatorNo,
                      CLoadedRows<CInterestBasis> &computedFrom) {
    const int month = GetBusinessMonthOfDate(date, &db);
    // Two digits, as months are stored: month 3 becomes "03".
    const QString tt = QString::number(month).rightJustified(2, QLatin1Char('0'));
    const QString accountTable = AccountTableOf(lineTable);
    const int direction = debitDirection ? 1 : -1;
    int posted = 0;
    const auto post = [&] {
        // codes and interests belong together by position; if one list is shorter, the surplus of
        // the other is ignored.
        for (int i = 0; i < codes.size() && i < interests.size(); ++i) {
            const QString code = codes[i].trimmed();
            if (code.isEmpty())
                continue;
            // Only lowest-level accounts get lines: a parent's balance is its children's.
            const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), code);
            if (QueryCount(db,
                           QStringLiteral("Select Count(*) From ") + accountTable +
                               QStringLiteral(" Where ") + below.text,
                           below.values) > 0)
                continue;
            // The interest table's own texts of exact interests, not typed (the table is read-only):
            // each reads as the number it shows, an empty one as none.
            const Amount interest = Amount::FromText(QString(interests[i]).remove(QLatin1Char(',')));
            // Covers empty cells as well, so neither they nor accounts with interest 0.00 leave a
            // line in the book. A negative interest is posted, with its sign, on the same side as
            // the others.
            if (interest.IsZero())
                continue;
            // The single-entry lines are written by their store.
            if (lineTable.compare(QLatin1String("PX"), Qt::CaseInsensitive) == 0) {
                // This branch takes no line number from here, unlike the P0 branch, which has to
                // work one out.
                AppendPxLine(date, summary, code, direction, interest, tt, operatorNo, db);
            } else {
                // The next number for this subject and date: 1 when there is no line yet, 6 after
                // a highest RN of 5. It is asked for again at each line, so a code that occurs
                // twice in the list does not reuse a number read earlier.
                const int rn =
                    QueryIntValue(
                        db, QStringLiteral("Select iif(Count(*)>0,Max(RN),0) From P0 Where KNO=? And T=?"),
                        {code, date}) +
                    1;
                // Its number "0" is no voucher's: a refusal names the subject, date and summary.
                InsertVoucherLineRows(
                    db, 1,
                    [&](qsizetype, CVoucherLineRow &row) {
                        // The values follow the order of the row's fields, so a field added or
                        // moved in CVoucherLineRow has to be matched here. Interest carries no
                        // quantity, hence the empty Quantity at the end.
                        row = {date,
                               tt,
                               QStringLiteral("0"),
                               QStringLiteral("4"),
                               rn,
                               summary,
                               code,
                               operatorNo,
                               QStringLiteral("0"),
                               QStringLiteral("0"),
                               direction,
                               interest,
                               Quantity()};
                    },
                    [](const CVoucherLineRow &row) {
                        return QStringLiteral("科目%1在%2的“%3”")
                            .arg(row.KNO.trimmed(), row.T, row.MRY.trimmed());
                    });
            }
            ++posted;
        }
    };
    // The interest was worked out from the lines as the table read them: posted over lines changed
    // since (a line added, or this interest posted already by another window or copy), it would be
    // wrong or posted twice.
    return computedFrom.Save(db, CWriteOutcome(kJournalRows, {date}), post, InterestBasisChangedText())
               ? posted
               : -1;
}
