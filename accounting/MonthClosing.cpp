// Month-end closing and the month of the depreciation voucher.
#include "accounting/MonthClosing.h"

#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/Money.h"
#include "app/ProductInfo.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"

#include <QHash>
#include <algorithm>
#include <cmath>

using platform::Database;

namespace {

const QString kRefusalCaption = ProductTitle();
const QString kQuestionCaption = QStringLiteral("黄牌警告：");

int NextMonthNumber(Database &db) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select Max(MM) From SysTab"));
    if (rs.IsEOF() || rs.IsNull(0))
        return 0;
    return rs.GetLong(0) + 1;
}

void Refuse(const QString &text) {
    platform::ShowMessage(text, platform::MB_OK | platform::MB_ICONERROR, kRefusalCaption);
}

bool Ask(const QString &text) {
    return platform::ShowMessage(text,
                                 platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2,
                                 kQuestionCaption) == platform::IDYES;
}

int CountVouchers(Database &db, const QString &month) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select Count(*) From CerDir Where TT=?"), {month});
    return rs.GetLong(0);
}

// The value of a number's leading digits (blanks before them skipped), as Val reads it; 0
// without digits.
long long LeadingValue(const QString &text) {
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    long long value = 0;
    for (; i < text.size() && text.at(i).isDigit() && value < 100000000LL; ++i)
        value = value * 10 + text.at(i).digitValue();
    return value;
}

// The numbers of a class (of the month without classes) are continuous when their count
// equals their highest number: 1 to n without a gap. Class letters are compared exactly.
QString CheckNumbers(Database &db, const QString &month) {
    platform::Recordset classes(&db);
    classes.Open(QStringLiteral("Select CNO From CerCls"));
    const bool hasClasses = !classes.IsEOF();
    const int k = hasClasses ? int(classes.GetText(0).trimmed().size()) : 0;
    classes.Close();

    struct Run {
        long long count = 0;
        long long highest = 0;
    };
    QHash<QString, Run> runs;
    QStringList order;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select CER From CerDir Where TT=?"), {month}); !rs.IsEOF(); rs.MoveNext()) {
        const QString cer = rs.GetText(0);
        const QString prefix = cer.left(k);
        auto it = runs.find(prefix);
        if (it == runs.end()) {
            it = runs.insert(prefix, Run());
            order << prefix;
        }
        ++it->count;
        it->highest = std::max(it->highest, LeadingValue(cer.mid(k)));
    }
    std::sort(order.begin(), order.end());
    for (const QString &prefix : order) {
        const Run &run = runs.value(prefix);
        if (run.count == run.highest)
            continue;
        if (!hasClasses)
            return QStringLiteral("本月凭证号不连续，不能结账!");
        return QStringLiteral("本月“") + prefix + QStringLiteral("”类凭证号不连续，不能结账!");
    }
    return QString();
}

// F×MY of the month's lines, each rounded to the cent as stored, summed exactly.
Amount MonthBalance(Database &db, const QString &month) {
    Amount sum;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select F*MY From P0 Where TT=?"), {month}); !rs.IsEOF(); rs.MoveNext())
        sum += Amount::FromDouble(rs.GetDouble(0));
    return sum;
}

QString MonthText(int month) {
    return QString::number(month).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString NextClosingMonth(Database &db) {
    const int m = NextMonthNumber(db);
    return m >= 1 && m <= 12 ? MonthText(m) : QString();
}

QString NoClosingMonthText(Database &db) {
    return NextMonthNumber(db) > 12 ? QStringLiteral("本年度12月份已月结！")
                                    : QStringLiteral("年度数据文件中的已结账月份有误，不能结账！");
}

QString CheckMonthForClosing(Database &db, const QString &month) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select Count(*) From CerDir Where TT=? And MK<>'4'"), {month});
    if (rs.GetLong(0) > 0)
        return QStringLiteral("本月尚有未复核的凭证，不能结账!");
    rs.Close();
    const QString gap = CheckNumbers(db, month);
    if (!gap.isEmpty())
        return gap;
    if (!MonthBalance(db, month).IsZero())
        return QStringLiteral("本月账务未平衡，不能结账!");
    return QString();
}

ClosingResult CloseMonth(Database &db, const QString &month, CLogWriter &log) {
    // First without the write lock, so that the operator reads the refusal or answers the
    // question while other copies go on working.
    const bool empty = CountVouchers(db, month) == 0;
    if (empty) {
        if (!Ask(QStringLiteral("    本月没有处理任何账务，建议不做月结；若要坚持\r\r") +
                 QStringLiteral(
                     "进行月结，则月结后将永远不能在本月处理任何账务。\r\r您是否坚持现在就做月结？")))
            return ClosingResult::Declined;
    } else {
        const QString refusal = CheckMonthForClosing(db, month);
        if (!refusal.isEmpty()) {
            Refuse(refusal);
            return ClosingResult::Refused;
        }
        if (!Ask(QStringLiteral("结账后，永远不能操纵本月数据。\r\r立即结账吗？")))
            return ClosingResult::Declined;
    }

    // Then again under the write lock together with the change: what was checked cannot change
    // before MM moves, and MM moves only from the month before this one.
    QString refusal;
    {
        ScopedTransaction transaction(&db);
        if (NextClosingMonth(db) != month)
            refusal = month + QStringLiteral("月份已经结账，不能重复结账！");
        else if (!empty || CountVouchers(db, month) != 0)
            refusal = CheckMonthForClosing(db, month);
        if (refusal.isEmpty()) {
            const int moved = db.Execute(QStringLiteral("Update SysTab Set MM=MM+1 Where MM=?"),
                                         {month.toInt() - 1}, platform::dbFailOnError);
            if (moved == 1)
                transaction.Commit();
            else
                refusal = month + QStringLiteral("月份已经结账，不能重复结账！");
        }
    }
    if (!refusal.isEmpty()) {
        Refuse(refusal);
        return ClosingResult::Refused;
    }
    log.Write(1, 4, month + QStringLiteral(" 月份结账"));
    return ClosingResult::Closed;
}

QString DepreciationMonth(Database &db, const QDate &today) {
    const int month = GetBusinessMonthOfDate(today.toString(QStringLiteral("yyyyMMdd")), &db);
    if (month >= 1 && month <= 12)
        return MonthText(month);
    const int next = NextMonthNumber(db);
    return MonthText(std::clamp(next, 1, 12));
}
