// The balance reconciliation sheet's rows and checks; see the header.
#include "books/Reconcile.h"

#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/DateText.h"
#include "books/BookLines.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <optional>

namespace {

int ReconcileNumberOf(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

CReconcileCheck ReconcileRefuse(const QString &message, int focus) {
    CReconcileCheck r;
    r.sMessage = message;
    r.nFocus = focus;
    return r;
}

struct Item {
    QString date, summary;
    Amount amount;
};

// The lines of the account in the range marked mark (not the opening rows), debits first, then
// credits, each by date.
QList<Item> LinesMarked(platform::Database &db, const QString &account, const QString &start,
                        const QString &end, const QString &mark) {
    QList<Item> items;
    platform::Recordset rs(&db);
    rs.Scan(QStringLiteral("Select T,RTrim(MRY),MY From PX Where Trim(KNO)=? And T>=? And T<=? And RN>0 "
                           "And Trim(CER)=? Order By -1*F,T"),
            {account, start, end, mark}, [&](const platform::RowView &r) {
                const QString t = books::TrimmedOf(r.GetUtf8(0));
                Item item;
                item.date = t.left(4) + QLatin1Char('.') + t.mid(4, 2) + QLatin1Char('.') + t.mid(6, 2);
                item.summary = books::TrimmedOf(r.GetUtf8(1));
                item.amount = Amount::FromDouble(r.GetDouble(2));
                items.append(item);
            });
    return items;
}

// One side of the sheet's loop: its items, the count of its debits (after which the credits'
// total is due) and that total.
struct Side {
    QList<Item> items;
    int debits = 0;
    Amount credits;
    int next = 0;
    int state = 0; // 0 the entry was used, move on; 1 keep the entry; 2 the list is exhausted
};

// The half of row c for a side; the side's state changes as the loop rules say.
void FillHalf(Side &side, int c, QString &date, QString &summary, Amount &amount) {
    if (c == side.debits) {
        summary = QStringLiteral("减：未达支出");
        amount = side.credits;
        if (side.state == 0)
            side.state = 1;
    } else if (side.state != 2) {
        const Item &item = side.items[side.next];
        date = item.date;
        summary = item.summary;
        amount = item.amount;
        side.state = 0;
    }
}

// The number of PX lines the statement's tail selects with its values, and the sum of their
// signed (signed true) or plain amounts in exact cents.
int CountAndSum(platform::Database &db, const QString &tail, const QVariantList &values, bool signedSum,
                Amount &sum) {
    int count = 0;
    std::int64_t cents = 0;
    platform::Recordset rs(&db);
    rs.Scan(QStringLiteral("Select F,MY From PX Where ") + tail, values, [&](const platform::RowView &r) {
        const Amount amount = Amount::FromDouble(r.GetDouble(1));
        cents += signedSum && r.GetInt(0) < 0 ? -amount.Cents() : amount.Cents();
        ++count;
    });
    sum = Amount::FromCents(cents);
    return count;
}

// The account's balance in this book at end: every line up to it (openings included) but those
// only the other party recorded.
Amount BookBalance(platform::Database &db, const QString &account, const QString &end) {
    Amount sum;
    CountAndSum(db, QStringLiteral("Trim(KNO)=? And T<=? And Trim(CER)<>'1'"), {account, end}, true, sum);
    return sum;
}

// The account's lines from start to end (openings left out) in one direction (1 debit, -1
// credit) that only one side recorded (mark "1" the other party, "0" this book): their number
// and plain sum.
int OneSidedLines(platform::Database &db, const QString &account, const QString &start, const QString &end,
                  int direction, const QString &mark, Amount &sum) {
    return CountAndSum(db, QStringLiteral("Trim(KNO)=? And T>=? And T<=? And RN>0 And F=? And Trim(CER)=?"),
                       {account, start, end, direction, mark}, false, sum);
}

} // namespace

void BuildReconcileItems(const QString &start, const QString &end, const QString &account,
                         Amount otherBalance, platform::Database &db, CReconcileItemArray &items) {
    items.clear();
    const QString k = account.trimmed();
    // This book's balance: every line up to the end (openings included) but those only the
    // other party recorded.
    const Amount book = BookBalance(db, k, end);
    Amount otherDebits, otherCredits, ownDebits, ownCredits;
    const int nOD = OneSidedLines(db, k, start, end, 1, QStringLiteral("1"), otherDebits);
    OneSidedLines(db, k, start, end, -1, QStringLiteral("1"), otherCredits);
    const int nBD = OneSidedLines(db, k, start, end, 1, QStringLiteral("0"), ownDebits);
    OneSidedLines(db, k, start, end, -1, QStringLiteral("0"), ownCredits);

    CReconcileItemRecord first;
    first.sOwnSummary = QStringLiteral("调节前本账户余额");
    first.ownAmount = book;
    first.sOtherSummary = QStringLiteral("调节前对方账户余额");
    first.otherAmount = otherBalance;
    items.append(first);
    CReconcileItemRecord added;
    added.sOwnSummary = added.sOtherSummary = QStringLiteral("加：未达收入");
    added.ownAmount = otherDebits;
    added.otherAmount = ownDebits;
    items.append(added);

    // This side lists what only the other party recorded (this book lacks it), the other side
    // what only this book recorded.
    Side own{LinesMarked(db, k, start, end, QStringLiteral("1")), nOD, otherCredits};
    Side other{LinesMarked(db, k, start, end, QStringLiteral("0")), nBD, ownCredits};
    for (int c = 0;; ++c) {
        for (Side *side : {&own, &other})
            if (side->next >= side->items.size())
                side->state = 2;
        // Both lists done: one more row while a side's "减" row is still due (a side without
        // credits reaches it only after its last debit), else the end.
        if (own.state == 2 && other.state == 2 && c != own.debits && c != other.debits)
            break;
        CReconcileItemRecord row;
        FillHalf(own, c, row.sOwnDate, row.sOwnSummary, row.ownAmount);
        FillHalf(other, c, row.sOtherDate, row.sOtherSummary, row.otherAmount);
        items.append(row);
        for (Side *side : {&own, &other})
            if (side->state == 0)
                ++side->next;
    }

    CReconcileItemRecord last;
    last.sOwnSummary = QStringLiteral("调节后本账户余额");
    last.ownAmount = book + otherDebits - otherCredits;
    last.sOtherSummary = QStringLiteral("调节后对方账户余额");
    last.otherAmount = ownDebits + otherBalance - ownCredits;
    items.append(last);
}

bool BusinessYearIsOneCalendarYear(platform::Database &db) {
    return FormatBusinessMonthDate(&db, 1, false).left(4) == FormatBusinessMonthDate(&db, 12, true).left(4);
}

CReconcileCheck CheckReconcileConditions(platform::Database &db, const CReconcileInput &in) {
    using namespace reconciledlg;
    const int parts[6] = {ReconcileNumberOf(in.sStartYear), ReconcileNumberOf(in.sStartMonth),
                          ReconcileNumberOf(in.sStartDay),  ReconcileNumberOf(in.sEndYear),
                          ReconcileNumberOf(in.sEndMonth),  ReconcileNumberOf(in.sEndDay)};
    const int ids[6] = {kStartYear, kStartMonth, kStartDay, kEndYear, kEndMonth, kEndDay};
    for (int side = 0; side < 2; ++side) {
        const QString which = side == 0 ? QStringLiteral("起始时间") : QStringLiteral("终止时间");
        const int y = parts[side * 3], m = parts[side * 3 + 1], d = parts[side * 3 + 2];
        if (y < 1990 || y > 9999)
            return ReconcileRefuse(which + QStringLiteral("的年度不合理，请重输!"), ids[side * 3]);
        if (m < 1 || m > 12)
            return ReconcileRefuse(which + QStringLiteral("的月份不合理，请重输!"), ids[side * 3 + 1]);
        if (d < 1 || d > GetDaysInMonth(y, m))
            return ReconcileRefuse(which + QStringLiteral("的日不合理，请重输!"), ids[side * 3 + 2]);
    }
    const QString start = QString::asprintf("%04d%02d%02d", parts[0], parts[1], parts[2]);
    const QString end = QString::asprintf("%04d%02d%02d", parts[3], parts[4], parts[5]);
    if (start < FormatBusinessMonthDate(&db, 1, false))
        return ReconcileRefuse(QStringLiteral("起始时间小于本年度的年初日，请重输!"), kStartYear);
    if (end > FormatBusinessMonthDate(&db, 12, true))
        return ReconcileRefuse(QStringLiteral("终止时间大于本年度的年末日，请重输!"), kEndYear);
    const QString code = in.sCode.trimmed();
    if (code.isEmpty())
        return ReconcileRefuse(QStringLiteral("指定账户不能为空，请重输!"), kCode);
    // The account itself and nothing below it: codes compared as texts, never as patterns.
    const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
    if (QueryCount(db, QStringLiteral("Select Count(*) From XM Where ") + tree.text, tree.values) != 1)
        return ReconcileRefuse(QStringLiteral("指定账户不存在或非明细账户，请重输!"), kCode);
    if (QueryCount(db, QStringLiteral("Select Count(*) From PX Where Trim(KNO)=?"), {code}) == 0)
        return ReconcileRefuse(QStringLiteral("指定账户本年度无任何数据，请重新指定其他账户！"), kCode);
    // The balance's edit lets a lone "." through short of a number: no balance of 0.
    const QString typed = in.sBalance.trimmed();
    const std::optional<Amount> balance = Amount::Parse(typed);
    if (!balance)
        return ReconcileRefuse(QStringLiteral("对方账户余额“") + typed + QStringLiteral("”不是数字，请重输!"), kBalance);
    CReconcileCheck r;
    r.bOk = true;
    r.sStartDate = start;
    r.sEndDate = end;
    r.sCode = code;
    r.balance = *balance;
    return r;
}
