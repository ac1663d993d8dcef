// The single-entry line store.
#include "app/PxLineStore.h"

#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/Money.h"
#include "app/StorableValues.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"

#include <QRegularExpression>

#include <algorithm>
#include <tuple>
#include <utility>

using platform::Database;

// All eight fields take part, the same eight InKeyOrder sorts by. A new field belongs in both:
// left out here, a change to it goes unnoticed; left out there, equal sets may compare unequal.
bool CPxLineRecord::operator==(const CPxLineRecord &o) const {
    return sDate == o.sDate && sAccount == o.sAccount && sSummary == o.sSummary && sMark == o.sMark &&
           sOperator == o.sOperator && nDirection == o.nDirection && amount == o.amount &&
           quantity == o.quantity;
}

namespace {

// Appends the PX lines the condition selects, in its order.
void ScanPxLines(const QString &condition, const QVariantList &values, CPxLineArray &lines, Database &db) {
    // The condition is joined on as it stands, so it may end in an Order By. The column numbers
    // below follow this select list, where quantity (NU) comes before amount (MY).
    platform::Recordset(&db).Scan(
        QStringLiteral(
            "Select F,NU,MY,RTrim(T),RTrim(KNO),RTrim(MRY),RTrim(CER),RTrim(Opno) From PX Where ") +
            condition,
        values, [&lines](const platform::RowView &row) {
            CPxLineRecord r;
            r.nDirection = qint32(row.GetInt(0));
            r.quantity = Quantity::FromDouble(row.GetDouble(1));
            r.amount = Amount::FromDouble(row.GetDouble(2));
            r.sDate = row.GetTrimmedText(3);
            r.sAccount = row.GetTrimmedText(4);
            r.sSummary = row.GetTrimmedText(5);
            r.sMark = row.GetTrimmedText(6);
            r.sOperator = row.GetTrimmedText(7);
            lines.append(r);
        });
}

// The stored lines a save of operatorNo replaces: his lines of the account-month or of the date.
platform::SqlCondition ReplacedPxLines(const QString &account, const QString &dateOrMonth,
                                       const QString &operatorNo, bool byAccount) {
    // RN>0 spares the opening rows, which are stored with RN 0. The save's reader and its delete
    // both take their condition from here, so the lines compared are exactly the lines deleted.
    if (byAccount)
        return {QStringLiteral("KNO=? And RN>0 And Left(T,6)=? And Opno=?"),
                {account, dateOrMonth, operatorNo}};
    // By date the account plays no part: the operator's lines of that day go for every account.
    return {QStringLiteral("T=? And RN>0 And Opno=?"), {dateOrMonth, operatorNo}};
}

// The lines in one order whatever order they were read in, so that two reads of the same lines
// compare equal.
CPxLineArray InKeyOrder(CPxLineArray lines) {
    // Lines that tie here are equal in every field, so the order std::sort leaves them in cannot
    // affect the comparison.
    std::sort(lines.begin(), lines.end(), [](const CPxLineRecord &a, const CPxLineRecord &b) {
        return std::tie(a.sDate, a.sAccount, a.sSummary, a.sMark, a.sOperator, a.nDirection, a.amount,
                        a.quantity) < std::tie(b.sDate, b.sAccount, b.sSummary, b.sMark, b.sOperator,
                                               b.nDirection, b.amount, b.quantity);
    });
    return lines;
}

// The operator's stored lines a save of his replaces, read as each save reads them again.
CPxLoadedLines::Reader PxOwnLinesReader(const QString &account, const QString &dateOrMonth,
                                        const QString &operatorNo, bool byAccount) {
    // The condition is held by value because the reader runs at a later save, when the arguments
    // it was built from may be gone.
    return [replaced = ReplacedPxLines(account, dateOrMonth, operatorNo, byAccount)](Database &db) {
        CPxOwnLines own;
        ScanPxLines(replaced.text + QStringLiteral(" Order By T,RN"), replaced.values, own.lines, db);
        return own;
    };
}

// What the user is told when the lines changed since the window loaded them.
QString ChangedElsewhereText(const QString &account, const QString &dateOrMonth, bool byAccount) {
    if (byAccount)
        return QStringLiteral("账户%1在%2年%3月的账簿记录已被其他窗口或其他程序修改，未存盘！\n"
                              "本窗口录入的内容仍保留，请重新打开该账户这个月的记录，对照后再录入。")
            .arg(account.trimmed(), dateOrMonth.left(4), dateOrMonth.mid(4, 2));
    return QStringLiteral("%1年%2月%3日的账簿记录已被其他窗口或其他程序修改，未存盘！\n"
                          "本窗口录入的内容仍保留，请重新打开这一天的记录，对照后再录入。")
        .arg(dateOrMonth.left(4), dateOrMonth.mid(4, 2), dateOrMonth.mid(6, 2));
}

// The date and account a line is stored under.
QString RowDate(const CPxLineRecord &line, const QString &dateOrMonth, bool byAccount) {
    // By date, every line takes the window's date and its own sDate is ignored. RowAccount does
    // the same with the account when saving by account. The check and the insert both use these
    // two, so what is checked is what is stored.
    return byAccount ? line.sDate : dateOrMonth;
}
QString RowAccount(const CPxLineRecord &line, const QString &account, bool byAccount) {
    return byAccount ? account : line.sAccount;
}

} // namespace

void LoadPxLines(const QString &account, const QString &dateOrMonth, CPxLineArray &lines, Database &db,
                 const QString &operatorNo, bool byAccount) {
    // By account, other operators' lines come too, so the array can hold more than a save may
    // replace. PxLoadedLines picks out the operator's own.
    if (byAccount)
        ScanPxLines(QStringLiteral("KNO=? And RN>0 And Left(T,6)=? Order By T,RN"), {account, dateOrMonth},
                    lines, db);
    else
        ScanPxLines(QStringLiteral("RN>0 And T=? And Opno=? Order By RN,KNO"), {dateOrMonth, operatorNo},
                    lines, db);
}

QStringList CheckPxLines(const QString &account, const QString &dateOrMonth, const CPxLineArray &lines,
                         bool byAccount) {
    // Only the form is tested, eight digits, not whether the calendar has such a day.
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    QStringList problems;
    for (int i = 0; i < lines.size(); ++i) {
        const CPxLineRecord &line = lines.at(i);
        // Skipped lines still count in i, so with an empty first line a fault in the second is
        // told as row 2. SavePxLines skips by the same test, so no line is stored unchecked.
        if (!line.HasValue())
            continue;
        const QString row = QStringLiteral("第%1行：").arg(i + 1);
        // The else chain gives at most one problem for each line, the first found. SavePxLines
        // relies on that when it tells the number of problems as the number of bad rows.
        if (RowAccount(line, account, byAccount).trimmed().isEmpty())
            problems << row + QStringLiteral("没有账户代码");
        else if (!eightDigits.match(RowDate(line, dateOrMonth, byAccount)).hasMatch())
            problems << row + QStringLiteral("日期不正确");
        else if (line.nDirection != 1 && line.nDirection != -1)
            problems << row + QStringLiteral("借贷方向不正确");
        else if (const QString why = UnstorableLineValue(line.amount, line.quantity); !why.isEmpty())
            problems << row + why;
    }
    return problems;
}

// Sorted copies are compared, so order is ignored but repeats count: two identical lines do not
// equal one.
bool CPxOwnLines::operator==(const CPxOwnLines &other) const {
    return InKeyOrder(lines) == InKeyOrder(other.lines);
}

CPxLoadedLines PxLoadedLines(const QString &account, const QString &dateOrMonth, const QString &operatorNo,
                             bool byAccount, const CPxLineArray &windowLines) {
    CPxOwnLines own;
    // sOperator was read without trailing blanks, so operatorNo must come without them too, or
    // none of the lines would count as his.
    for (const CPxLineRecord &line : windowLines)
        if (line.sOperator == operatorNo)
            own.lines.append(line);
    // The reader is bound to this key. SavePxLines must be given the same one, or it would compare
    // one set of lines and delete another.
    return CPxLoadedLines(PxOwnLinesReader(account, dateOrMonth, operatorNo, byAccount), std::move(own));
}

// Checks the lines, then hands loaded.Save the work to do inside the transaction, and turns its
// answer or exception into a result. Each line with a value is stored under operatorNo whatever
// its sOperator says, so lines must leave out other operators' lines: theirs stay in the table and
// would be stored a second time as his.
PxSaveResult SavePxLines(const QString &account, const QString &dateOrMonth, const CPxLineArray &lines,
                         Database &db, const QString &operatorNo, bool byAccount, CPxLoadedLines &loaded,
                         const std::function<QString(Database &)> &checkUnderLock) {
    // Checked before the transaction, so bad input never takes the write lock.
    const QStringList problems = CheckPxLines(account, dateOrMonth, lines, byAccount);
    if (!problems.isEmpty()) {
        platform::ReportError(problems.join(QLatin1Char('\n')) +
                              QStringLiteral("\n一共有 %1 行记录有问题\n存盘失败！").arg(problems.size()));
        return PxSaveResult::Refused;
    }
    const platform::SqlCondition replaced = ReplacedPxLines(account, dateOrMonth, operatorNo, byAccount);
    // The callback can answer only true or false. The text is kept out here so that a refusal can
    // be told from changed lines after Save returns false.
    QString checkRefusal;
    const auto replace = [&] {
        if (checkUnderLock) {
            checkRefusal = checkUnderLock(db);
            if (!checkRefusal.isEmpty())
                return false;
        }
        // The delete must precede the inserts, since the new lines match the same condition and
        // would go with the old ones.
        db.Execute(QStringLiteral("Delete From PX Where ") + replaced.text, replaced.values,
                   platform::dbDenyWrite | platform::dbFailOnError);
        // Numbers start at 1 because RN 0 belongs to opening rows. Lines without a value use none:
        // if the second of three is empty, the others get 1 and 2.
        int n = 1;
        for (const CPxLineRecord &line : lines) {
            if (!line.HasValue())
                continue;
            const QString date = RowDate(line, dateOrMonth, byAccount);
            // TT holds the business month of the line's date as two digits: month 3 is stored as
            // "03".
            const QString month =
                QStringLiteral("%1").arg(GetBusinessMonthOfDate(date, &db), 2, 10, QLatin1Char('0'));
            // QueryPxOpeningBalance counts only lines with MK 4, so a line marked "1", for the
            // other party only, stays out of this book's balance.
            const QString mk = line.sMark == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("4");
            db.Execute(QStringLiteral("Insert Into PX(T,KNO,MRY,CER,F,NU,MY,MK,RN,TT,OPNO,LY,bz) "
                                      "Values(?,?,?,?,?,?,?,?,?,?,?,'0','0')"),
                       {date, RowAccount(line, account, byAccount), line.sSummary, line.sMark,
                        line.nDirection, line.quantity.ToDouble(), line.amount.ToDouble(), mk, n, month,
                        operatorNo},
                       platform::dbDenyWrite | platform::dbFailOnError);
            ++n;
        }
        return true;
    };
    // The transaction takes the write lock first (another copy saving at the same time holds it),
    // so no other window or copy can change the lines between their check and the delete: lines
    // another window or copy stored since this one loaded its own are not its to delete.
    try {
        if (loaded.Save(db, CWriteOutcome(kJournalRows, {account}), replace,
                        ChangedElsewhereText(account, dateOrMonth, byAccount)))
            return PxSaveResult::Saved;
        // A refusal of the check is told once the transaction is rolled back.
        if (!checkRefusal.isEmpty()) {
            platform::ReportError(checkRefusal);
            return PxSaveResult::Refused;
        }
        // No refusal text means the stored lines differ from the loaded ones. The message for that
        // was passed to Save, so none is given here.
        return PxSaveResult::Changed;
    } catch (const platform::DbError &e) {
        // Rolled back, so nothing of the operator's stored lines is lost. Only a file another copy
        // holds means someone is saving; any other failure (a full disk, a file that cannot be
        // written) is told as it is.
        if (!IsDbBusy(e)) {
            platform::ReportError(DbFailureText(QStringLiteral("存盘失败！"), e));
            return PxSaveResult::Failed;
        }
        platform::ReportError(QStringLiteral("有人正在存盘！"));
        return PxSaveResult::Busy;
    }
}

Amount QueryPxOpeningBalance(const QString &account, const QString &month, Database &db) {
    // Each line's cents, then their sum: exact however many lines there are.
    qint64 cents = 0;
    platform::Recordset rs(&db);
    // And binds before Or: earlier months count whole, the month itself only by its RN 0 rows.
    // Months compare rightly as text because YYYYMM has a fixed width. With an opening debit of
    // 100.00 dated 20240101 and a credit of 30.00 on 20240115, month 202401 gives 100.00 and
    // 202402 gives 10000 - 3000 = 7000 cents, 70.00.
    rs.Scan(QStringLiteral("Select Sum(F*Money_Cents(MY)) From PX Where MK='4' And "
                           "KNO=? And (Left(T,6)<? Or Left(T,6)=? And RN=0)"),
            {account, month, month}, [&](const platform::RowView &r) { cents = r.GetInt(0); });
    return Amount::FromCents(cents);
}

int LoadPxOpeningRow(const QString &account, Database &db, Amount &amount, Quantity &quantity) {
    // Opening rows are stored without trailing blanks: four blanks read as an empty number.
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select F,MY,NU From PX Where KNO=? And CER=''"), {account});
    // Without a row, amount and quantity keep what the caller put in them. With one they come
    // unsigned, and the returned direction carries the sign.
    if (rs.IsEOF())
        return 0;
    amount = Amount::FromDouble(rs.GetDouble(1));
    quantity = Quantity::FromDouble(rs.GetDouble(2));
    return rs.GetLong(0);
}

void ScanPxOpeningRows(const platform::SqlCondition &accounts, Database &db,
                       const std::function<void(const QString &, Amount, Quantity)> &visit) {
    QString sql = QStringLiteral("Select RTrim(KNO),F*MY,F*NU From PX Where ");
    // A condition with an Or at its top level needs its own brackets: And binds tighter, so CER=''
    // would otherwise limit only the last part.
    if (!accounts.text.isEmpty())
        sql += accounts.text + QStringLiteral(" And ");
    sql += QStringLiteral("CER='' Order By KNO");
    platform::Recordset(&db).Scan(sql, accounts.values, [&](const platform::RowView &row) {
        visit(row.GetTrimmedText(0).trimmed(), Amount::FromDouble(row.GetDouble(1)),
              Quantity::FromDouble(row.GetDouble(2)));
    });
}

int DeletePxOpeningRows(const QString &account, Database &db) {
    // A NULL number does not match CER='', so such rows stay; DeletePxOpeningRowsOfCarry takes
    // them as well.
    return db.Execute(QStringLiteral("Delete From PX Where KNO=? And CER=''"), {account},
                      platform::dbFailOnError);
}

void DeletePxCarriedRows(const QString &summary, Database &db) {
    // The brackets matter: without them, every row with a blank number would go, whatever its
    // summary.
    db.Execute(QStringLiteral("Delete From PX Where (Trim(CER)='' Or CER Is Null) And RTrim(MRY)=?"),
               {summary}, platform::dbFailOnError);
}

void DeletePxOpeningRowsOfCarry(const QString &account, Database &db) {
    // Without the brackets, rows with a NULL number would go from every account.
    db.Execute(QStringLiteral("Delete From PX Where KNO=? And (Trim(CER)='' Or CER Is Null)"), {account},
               platform::dbFailOnError);
}

void InsertPxOpeningRow(const QString &date, const QString &summary, const QString &account, int nDirection,
                        Amount amount, Quantity quantity, const QString &operatorNo, Database &db) {
    CheckStorableLine(QStringLiteral("账户%1的期初余额").arg(account.trimmed()), amount, quantity);
    // The empty CER and RN 0 together make this an opening row: the opening-row functions find it
    // by CER, while loading and saving lines pass it over by RN>0. MK 4 lets the balance count it.
    db.Execute(QStringLiteral("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                              "Values(?,'',0,?,?,?,?,?,'4','01',?,'0','0')"),
               {date, summary, account, nDirection, amount.ToDouble(), quantity.ToDouble(), operatorNo},
               platform::dbFailOnError);
}

void AppendPxLine(const QString &date, const QString &summary, const QString &account, int nDirection,
                  Amount amount, const QString &month, const QString &operatorNo, Database &db) {
    CheckStorableLine(QStringLiteral("账户%1在%2的“%3”").arg(account.trimmed(), date, summary.trimmed()),
                      amount);
    // Max over no rows is NULL, hence the iif. Lines of all operators count: numbers 1, 2 and 5
    // give 6; no line, or just an opening row, gives 1.
    const int rn =
        QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(RN),0) From PX Where KNO=? And T=?"),
                      {account, date}) +
        1;
    // The mark '0' keeps the line from being taken for an opening row, whose CER is blank.
    db.Execute(QStringLiteral("Insert Into PX(T,MRY,CER,KNO,F,MY,NU,MK,RN,TT,OPNO,LY,bz) "
                              "Values(?,?,'0',?,?,?,0,'4',?,?,?,'0','0')"),
               {date, summary, account, nDirection, amount.ToDouble(), rn, month, operatorNo},
               platform::dbFailOnError);
}

void RedatePxOpeningRows(const QString &date, Database &db) {
    db.Execute(QStringLiteral("Update PX Set T=? Where Trim(Cer)='' Or Cer Is Null"), {date},
               platform::dbFailOnError);
}

void MovePxAccountCodes(const QString &newCode, const QString &oldCode, Database &db) {
    const platform::SqlCondition below = platform::CodeAndBelow(QStringLiteral("KNO"), oldCode);
    // Mid counts from 1, so starting one past the old code's length keeps the part below it.
    // Moving 1001 to 1101 turns 100102 into 1101 + 02 = 110102, and 1001 itself, with nothing left
    // over, into 1101. The values must follow the order of the question marks: new code, start,
    // then the condition's.
    db.Execute(QStringLiteral("Update PX Set KNO=?+Mid(KNO,?) Where ") + below.text,
               QVariantList{newCode, int(oldCode.size()) + 1} + below.values, platform::dbFailOnError);
}

int ReplacePxOperator(Database &db, const QVariant &newOperator, const QVariant &oldOperator) {
    // If the new number already has lines, the two sets merge and can no longer be told apart by
    // operator.
    return db.Execute(QStringLiteral("Update PX Set OPNO=? Where OPNO=?"), {newOperator, oldOperator},
                      platform::dbFailOnError);
}
