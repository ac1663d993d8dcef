// The single-entry line store.
#include "books/PxLineStore.h"

#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/Money.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"

#include <QRegularExpression>

using platform::Database;

// Amounts and quantities are compared in their exact types, so floating-point noise does not make
// two lines differ.
bool CPxLineRecord::operator==(const CPxLineRecord &o) const {
    return sDate == o.sDate && sAccount == o.sAccount && sSummary == o.sSummary && sMark == o.sMark &&
           sOperator == o.sOperator && nDirection == o.nDirection &&
           Amount::FromDouble(dAmount) == Amount::FromDouble(o.dAmount) &&
           Quantity::FromDouble(dQuantity) == Quantity::FromDouble(o.dQuantity);
}

// Judged after conversion to exact types, so an amount of 0.001 counts as none. CheckPxLines and
// SavePxLines both skip lines without a value, which is how empty grid rows stay out of the table.
bool CPxLineRecord::HasValue() const {
    return Amount::FromDouble(dAmount) != Amount() || Quantity::FromDouble(dQuantity) != Quantity();
}

void LoadPxLines(const QString &account, const QString &dateOrMonth, CPxLineArray &lines, Database &db,
                 const QString &operatorNo, bool byAccount) {
    // The column order is fixed by the indices that take reads below.
    const QString select =
        QStringLiteral("Select F,NU,MY,RTrim(T),RTrim(KNO),RTrim(MRY),RTrim(CER),RTrim(Opno) From PX");
    const auto take = [&lines](const platform::RowView &row) {
        CPxLineRecord r;
        r.nDirection = qint32(row.GetInt(0));
        r.dQuantity = row.GetDouble(1);
        r.dAmount = row.GetDouble(2);
        r.sDate = row.GetTrimmedText(3);
        r.sAccount = row.GetTrimmedText(4);
        r.sSummary = row.GetTrimmedText(5);
        r.sMark = row.GetTrimmedText(6);
        r.sOperator = row.GetTrimmedText(7);
        lines.append(r);
    };
    // By account, dateOrMonth is a YYYYMM month; otherwise it is a full date. RN>0 leaves out the
    // RN 0 lines, which QueryPxOpeningBalance counts as opening. The lines found are appended to
    // what the array already holds.
    if (byAccount)
        platform::Recordset(&db).Scan(
            select + QStringLiteral(" Where KNO=? And RN>0 And Left(T,6)=? Order By T,RN"),
            {account, dateOrMonth}, take);
    else
        platform::Recordset(&db).Scan(select +
                                          QStringLiteral(" Where RN>0 And T=? And Opno=? Order By RN,KNO"),
                                      {dateOrMonth, operatorNo}, take);
}

namespace {

// The date and account a line is stored under.
QString RowDate(const CPxLineRecord &line, const QString &dateOrMonth, bool byAccount) {
    // The half of the key shared by all lines comes from the arguments and the other half from the
    // line, so the line's own copy of the shared half is ignored.
    return byAccount ? line.sDate : dateOrMonth;
}
QString RowAccount(const CPxLineRecord &line, const QString &account, bool byAccount) {
    return byAccount ? account : line.sAccount;
}

} // namespace

QStringList CheckPxLines(const QString &account, const QString &dateOrMonth, const CPxLineArray &lines,
                         bool byAccount) {
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    QStringList problems;
    for (int i = 0; i < lines.size(); ++i) {
        const CPxLineRecord &line = lines.at(i);
        if (!line.HasValue())
            continue;
        // Counts every line, skipped ones included, so the number matches the position in the
        // array.
        const QString row = QStringLiteral("第%1行：").arg(i + 1);
        // The chain reports at most one problem per line, which lets SavePxLines use the number of
        // problems as the number of faulty lines.
        if (RowAccount(line, account, byAccount).trimmed().isEmpty())
            problems << row + QStringLiteral("没有账户代码");
        else if (!eightDigits.match(RowDate(line, dateOrMonth, byAccount)).hasMatch())
            problems << row + QStringLiteral("日期不正确");
        else if (line.nDirection != 1 && line.nDirection != -1)
            problems << row + QStringLiteral("借贷方向不正确");
    }
    return problems;
}

PxSaveResult SavePxLines(const QString &account, const QString &dateOrMonth, const CPxLineArray &lines,
                         Database &db, const QString &operatorNo, bool byAccount) {
    // Checked before the database is touched, so a refused save leaves the stored lines as they
    // were.
    const QStringList problems = CheckPxLines(account, dateOrMonth, lines, byAccount);
    if (!problems.isEmpty()) {
        platform::ReportError(problems.join(QLatin1Char('\n')) +
                              QStringLiteral("\n一共有 %1 行记录有问题\n存盘失败！").arg(problems.size()));
        return PxSaveResult::Refused;
    }
    // The delete takes the write lock: another copy saving at the same time holds it.
    const bool owner = !db.InTransaction();
    try {
        if (owner)
            db.BeginTrans();
        // Saving replaces the operator's lines as a whole: the delete removes that operator's
        // lines for the account and month, or for the date, and the inserts write them anew. RN 0
        // lines stay.
        if (byAccount)
            db.Execute(QStringLiteral("Delete From PX Where KNO=? And RN>0 And Left(T,6)=? And Opno=?"),
                       {account, dateOrMonth, operatorNo}, platform::dbDenyWrite | platform::dbFailOnError);
        else
            db.Execute(QStringLiteral("Delete From PX Where T=? And RN>0 And Opno=?"),
                       {dateOrMonth, operatorNo}, platform::dbDenyWrite | platform::dbFailOnError);
    } catch (const platform::DbError &e) {
        if (owner)
            db.Rollback();
        // Only a file another copy holds means someone is saving; any other failure (a full
        // disk, a file that cannot be written) is told as it is.
        if (!IsDbBusy(e)) {
            platform::ReportError(DbFailureText(QStringLiteral("存盘失败！"), e));
            return PxSaveResult::Failed;
        }
        platform::ReportError(QStringLiteral("有人正在存盘！"));
        return PxSaveResult::Busy;
    }
    try {
        // Numbers only the lines actually stored, and starts at 1 so that the next load and
        // delete, which ask for RN>0, find them.
        int n = 1;
        for (const CPxLineRecord &line : lines) {
            if (!line.HasValue())
                continue;
            const QString date = RowDate(line, dateOrMonth, byAccount);
            // Worked out per line, because by account each line has its own date. Padded to two
            // digits: month 3 is stored as 03.
            const QString month =
                QStringLiteral("%1").arg(GetBusinessMonthOfDate(date, &db), 2, 10, QLatin1Char('0'));
            // QueryPxOpeningBalance sums only MK 4, so a line with mark 1 is stored but stays out
            // of the opening balance.
            const QString mk = line.sMark == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("4");
            db.Execute(QStringLiteral("Insert Into PX(T,KNO,MRY,CER,F,NU,MY,MK,RN,TT,OPNO,LY,bz) "
                                      "Values(?,?,?,?,?,?,?,?,?,?,?,'0','0')"),
                       {date, RowAccount(line, account, byAccount), line.sSummary, line.sMark,
                        line.nDirection, Quantity::FromDouble(line.dQuantity).ToDouble(),
                        Amount::FromDouble(line.dAmount).ToDouble(), mk, n, month, operatorNo},
                       platform::dbDenyWrite | platform::dbFailOnError);
            ++n;
        }
        if (owner)
            db.CommitTrans();
    } catch (const platform::DbError &e) {
        // Nothing of the operator's stored lines may be lost: the delete goes back too.
        if (owner)
            db.Rollback();
        platform::ReportError(DbFailureText(QStringLiteral("存盘失败！"), e));
        return PxSaveResult::Failed;
    }
    return PxSaveResult::Saved;
}

double QueryPxOpeningBalance(const QString &account, const QString &month, Database &db) {
    // Each line's cents, then their sum: exact however many lines there are.
    qint64 cents = 0;
    platform::Recordset rs(&db);
    // And binds tighter than Or, so RN=0 applies only to the month itself. For 202403 a line of
    // 20240215 counts, one of 20240310 counts only with RN 0. F carries the sign, so the result is
    // debit minus credit.
    rs.Scan(QStringLiteral("Select Sum(F*Money_Cents(MY)) From PX Where MK='4' And "
                           "KNO=? And (Left(T,6)<? Or Left(T,6)=? And RN=0)"),
            {account, month, month}, [&](const platform::RowView &r) { cents = r.GetInt(0); });
    return Amount::FromCents(cents).ToDouble();
}
