// The balance table's condition checks; see the header.
#include "books/BalanceQuery.h"

#include "app/BusinessMonths.h"
#include "app/DateText.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

// Text that is not a number comes back as 0, the same as a typed zero. CheckDate refuses 0 as
// year, month or day, so bad input needs no message of its own; " 07 " gives 7.
int NumberOf(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The zero padding makes text order equal date order, which the period comparisons in
// CheckBalanceQuery rely on: 2024, 3, 5 gives "20240305".
QString DateText(int year, int month, int day) {
    return QString::asprintf("%04d%02d%02d", year, month, day);
}

CBalanceQueryResult Refuse(const QString &message, int focus) {
    CBalanceQueryResult r;
    r.sMessage = message;
    r.nFocus = focus;
    return r;
}

// The year, month and day checks of one end of the period; empty when they pass.
QString CheckDate(int year, int month, int day, bool start, int &focus) {
    const QString which = start ? QStringLiteral("起始") : QStringLiteral("终止");
    // The control ids of one end run year, month, day without a gap, so base + 1 is the month and
    // base + 2 the day; renumbering them must keep that.
    const int base = start ? balancequery::kStartYear : balancequery::kEndYear;
    if (year < 1990 || year > 9999) {
        focus = base;
        return which + QStringLiteral("年度不合理，请重输！");
    }
    if (month < 1 || month > 12) {
        focus = base + 1;
        return which + QStringLiteral("月份不合理，请重输！");
    }
    // The month is known to be 1 to 12 here, so the look-up of its length gets a real month.
    if (day < 1 || day > GetDaysInMonth(year, month)) {
        focus = base + 2;
        return which + QStringLiteral("日不合理，请重输！");
    }
    return QString();
}

int CountOf(platform::Database &db, const QString &sql, const QVariantList &values = {}) {
    platform::Recordset rs(&db);
    rs.Open(sql, values);
    return rs.IsEOF() ? 0 : rs.GetText(0).toInt();
}

} // namespace

QString BalanceSubjectTable(bool accounting) {
    return accounting ? QStringLiteral("SUBT") : QStringLiteral("XM");
}

int CountSubjects(platform::Database &db, bool accounting) {
    // A file whose module has not made its chart yet has no accounts.
    if (!db.HasTable(BalanceSubjectTable(accounting)))
        return 0;
    return CountOf(db, QStringLiteral("Select Count(*) From ") + BalanceSubjectTable(accounting));
}

int CountSubjectTree(platform::Database &db, bool accounting, const QString &code) {
    const QString c = code.trimmed();
    if (c.isEmpty())
        return 0;
    // The condition's text and its values belong together: the text goes into the statement, the
    // values are handed to Open.
    const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), c);
    return CountOf(db,
                   QStringLiteral("Select Count(*) From ") + BalanceSubjectTable(accounting) +
                       QStringLiteral(" Where ") + tree.text,
                   tree.values);
}

CBalanceQueryResult CheckBalanceQuery(platform::Database &db, const CBalanceQueryInput &in) {
    const int sy = NumberOf(in.sStartYear), sm = NumberOf(in.sStartMonth), sd = NumberOf(in.sStartDay);
    const int ey = NumberOf(in.sEndYear), em = NumberOf(in.sEndMonth), ed = NumberOf(in.sEndDay);
    int focus = 0;
    QString start;
    // For a balance only, the start fields are neither checked nor used; the end date stands for
    // both ends, so the start > end test below cannot fail.
    if (!in.bBalanceOnly) {
        const QString problem = CheckDate(sy, sm, sd, true, focus);
        if (!problem.isEmpty())
            return Refuse(problem, focus);
        start = DateText(sy, sm, sd);
    }
    const QString problem = CheckDate(ey, em, ed, false, focus);
    if (!problem.isEmpty())
        return Refuse(problem, focus);
    const QString end = DateText(ey, em, ed);
    if (in.bBalanceOnly)
        start = end;

    const QString first = FormatBusinessMonthDate(&db, 1, false);
    const QString last = FormatBusinessMonthDate(&db, 12, true);
    // These are text comparisons and need both limits in the YYYYMMDD form. This test runs before
    // the order test, so a reversed period that also leaves the year is reported as outside the
    // year.
    if (start < first || end > last || start > last || end < first)
        return Refuse(QStringLiteral("输入时间已不在当前会计年度内，请重输！"), balancequery::kStartYear);
    if (start > end)
        return Refuse(QStringLiteral("起始时间大于终止时间，请重输！"), balancequery::kStartYear);

    const QString code = in.sCode.trimmed();
    // The count includes the account itself: 0 means no such account, 1 an account without
    // sub-accounts, and both are refused. An empty code skips the check.
    if (!code.isEmpty() && CountSubjectTree(db, in.bAccounting, code) <= 1)
        return Refuse(QStringLiteral("科目“") + code + QStringLiteral("”不存在或没有子科目，请重输！"),
                      balancequery::kCode);

    CBalanceQueryResult r;
    r.bOk = true;
    r.sStartDate = start;
    r.sEndDate = end;
    return r;
}
