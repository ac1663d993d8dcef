#include "app/BusinessMonths.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DateText.h"
#include "app/LogWriter.h"
#include "app/ModuleBroadcasts.h"
#include "app/SysCsCodes.h"
#include "app/SysCsRecord.h"
#include "app/TextChecks.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/text/CFormat.h"

#include <QDate>
#include <QMap>

using platform::CFormat;

namespace {

constexpr int kCalendarCs = syscs::kBusinessMonths;

bool IsEightDigits(const QString &text) {
    return text.size() == 8 && IsAllDigits(text);
}

// "%4d%2d%2d" of an eight-character date.
void SplitDate(const QString &date, int &y, int &m, int &d) {
    y = date.left(4).trimmed().toInt();
    m = date.mid(4, 2).trimmed().toInt();
    d = date.mid(6, 2).trimmed().toInt();
}

QString JoinDate(int y, int m, int d) {
    return CFormat("%4d%2d%2d", y, m, d).replace(QLatin1Char(' '), QLatin1Char('0'));
}

QString ReadCalendarValue(platform::Database *db, int csn) {
    platform::Recordset rs(db);
    rs.Open(QStringLiteral("Select RTrim(CsVal) From SysCsTab Where CS=4 And Csn=?"), {csn});
    if (rs.IsEOF())
        return QString();
    return rs.GetText(0).trimmed();
}

// The year a row's date may lie in: month 1 may start in the year before, the year may end in
// the year after, the other months start in the file's year.
bool YearFitsRow(int dateYear, int index, int year) {
    if (index == 0)
        return dateYear == year - 1 || dateYear == year;
    if (index == 12)
        return dateYear == year || dateYear == year + 1;
    return dateYear == year;
}

bool IsValidRowDate(const QString &date, int index, int year) {
    if (!IsEightDigits(date))
        return false;
    int y, m, d;
    SplitDate(date, y, m, d);
    return YearFitsRow(y, index, year) && m >= 1 && m <= 12 && d >= 1 && d <= GetDaysInMonth(y, m);
}

// Replaces the calendar by dates (rows 1 to 13 in order), each row with its label.
void WriteCalendar(platform::Database &db, const QStringList &dates) {
    ScopedTransaction trans(&db);
    const CSysCsRecord access(&db);
    access.DeleteGroup(kCalendarCs);
    for (int csn = 1; csn <= 13; ++csn) {
        CSysCsRecord row;
        row.Set(kCalendarCs, csn, BusinessMonthLabel(csn), dates[csn - 1]);
        access.Insert(row, nullptr, platform::dbFailOnError);
    }
    trans.Commit();
}

bool IsCalendarWhole(const CBusinessMonthArray &rows, int year) {
    if (rows.size() != 13)
        return false;
    for (int i = 0; i < 13; ++i) {
        if (rows[i].nMonth != i + 1 || !IsValidRowDate(rows[i].strDate, i, year))
            return false;
        if (i > 0 && rows[i].strDate <= rows[i - 1].strDate)
            return false;
    }
    return true;
}

} // namespace

QString BusinessMonthLabel(int csn) {
    static const char16_t *const months[] = {u"一", u"二", u"三", u"四", u"五",   u"六",
                                             u"七", u"八", u"九", u"十", u"十一", u"十二"};
    if (csn == 13)
        return QStringLiteral("十二月结束日");
    if (csn < 1 || csn > 12)
        return QString();
    return QString::fromUtf16(months[csn - 1]) + QStringLiteral("月起始日");
}

QString DefaultBusinessMonthDate(int year, int csn) {
    if (csn == 13)
        return CFormat("%d1231", year);
    return CFormat("%d01", year * 100 + csn);
}

void CreateDefaultBusinessMonths(platform::Database &db, int year) {
    QStringList dates;
    for (int csn = 1; csn <= 13; ++csn)
        dates << DefaultBusinessMonthDate(year, csn);
    WriteCalendar(db, dates);
}

bool RestoreDefaultBusinessMonths(platform::Database &db, int year, const CBusinessMonthArray &asked) {
    const auto same = [](const CBusinessMonthArray &a, const CBusinessMonthArray &b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].nMonth != b[i].nMonth || a[i].strLabel != b[i].strLabel || a[i].strDate != b[i].strDate)
                return false;
        return true;
    };
    // The calendar is read again under the write lock: one another copy set or repaired since the
    // operator was asked was never offered to be replaced.
    const QString what = QStringLiteral("业务月恢复默认值");
    const bool restored = RunCheckedWrite(
        db,
        CWriteOutcome(BusinessMonthRows(), {},
                      QStringLiteral("已存盘：") + what + CFormat("（%d年各月1日起始，12月31日结束）", year)),
        [&]() -> QString {
            CBusinessMonthArray now;
            LoadBusinessMonths(now, &db);
            if (same(now, asked))
                return QString();
            return QStringLiteral("业务月已被其他窗口或其他程序修改，未恢复默认值！请核对。");
        },
        [&] { CreateDefaultBusinessMonths(db, year); });
    if (!restored)
        platform::ReportAction(QStringLiteral("未存盘：") + what);
    return restored;
}

namespace {

// Moves year/month/day to the day before (the 1st of January goes to the 31st of December
// of the year before).
void StepBackOneDay(int &year, int &month, int &day) {
    if (day > 1) {
        --day;
    } else if (month > 1) {
        --month;
        day = GetDaysInMonth(year, month);
    } else {
        --year;
        month = 12;
        day = 31;
    }
}

// The date of business month 1..12 from the calendar row it takes (the next month's row for the
// last day); false, with the outputs 0, for a missing row.
bool MonthDateOfRow(const QString &value, int businessMonth, bool bEnd, int &y, int &m, int &d) {
    y = m = d = 0;
    if (value.isEmpty())
        return false;
    SplitDate(value, y, m, d);
    if (bEnd && businessMonth < 12)
        StepBackOneDay(y, m, d); // the day before the next month's start
    return true;
}

} // namespace

bool GetBusinessMonthDate(int *year, int *month, int *day, platform::Database *db, int businessMonth,
                          bool bEnd) {
    businessMonth = qBound(1, businessMonth, 12);
    const int csn = bEnd ? businessMonth + 1 : businessMonth;
    return MonthDateOfRow(ReadCalendarValue(db, csn), businessMonth, bEnd, *year, *month, *day);
}

BusinessMonthDates ReadBusinessMonthDates(platform::Database &db) {
    // Row n of the calendar is the first day of month n; row 13 the year's last day.
    QString rows[14];
    platform::Recordset rs(&db);
    rs.Scan(QStringLiteral("Select CSN,RTrim(CsVal) From SysCsTab Where CS=4"),
            [&](const platform::RowView &r) {
                const qint64 csn = r.GetInt(0);
                if (csn >= 1 && csn <= 13 && rows[csn].isEmpty())
                    rows[csn] = QString::fromUtf8(r.GetUtf8(1)).trimmed();
            });
    BusinessMonthDates dates;
    int y, m, d;
    for (int month = 1; month <= 12; ++month) {
        MonthDateOfRow(rows[month], month, false, y, m, d);
        dates.first[month] = JoinDate(y, m, d);
        MonthDateOfRow(rows[month + 1], month, true, y, m, d);
        dates.last[month] = JoinDate(y, m, d);
    }
    return dates;
}

QString FormatBusinessMonthDate(platform::Database *db, int businessMonth, bool bEnd) {
    int y, m, d;
    GetBusinessMonthDate(&y, &m, &d, db, businessMonth, bEnd);
    return JoinDate(y, m, d);
}

int GetBusinessMonthOfDate(const QString &date, platform::Database *db) {
    const int n = QueryCount(
        *db, QStringLiteral("Select Count(*) From SysCsTab Where CS=4 And Trim(CsVal)<=?"), {date});
    if (n < 13)
        return n;
    const int atEnd =
        QueryCount(*db, QStringLiteral("Select Count(*) From SysCsTab Where CS=4 And Trim(CsVal)=?"), {date});
    return atEnd == 1 ? 12 : 13;
}

int LoadBusinessMonths(CBusinessMonthArray &rows, platform::Database *db) {
    rows.clear();
    platform::Recordset rs(db);
    rs.Open(QStringLiteral("Select CSN,RTrim(CsNa),RTrim(CsVal) From SysCsTab Where CS=4 Order By CSN"));
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CBusinessMonthRow row;
        row.nMonth = rs.GetLong(0);
        row.strLabel = rs.GetText(1).trimmed();
        row.strDate = rs.GetText(2).trimmed();
        rows.append(row);
    }
    return rows.size();
}

BusinessMonthCheck CheckBusinessMonthDate(const CBusinessMonthArray &rows, int index, const QString &newDate,
                                          int year, QString &message) {
    message.clear();
    if (index < 0 || index >= rows.size() || index > 12) {
        message = QStringLiteral("设置无效,时期应为8位数字!");
        return BusinessMonthCheck::Refused;
    }
    if (!IsEightDigits(newDate)) {
        message = QStringLiteral("设置无效,时期应为8位数字!");
        return BusinessMonthCheck::Refused;
    }
    if (newDate == rows[index].strDate)
        return BusinessMonthCheck::Unchanged;
    // The year rule and the year-end checks go by the row's number: a calendar kept broken (a row
    // missing) shows its rows at other places than their numbers.
    const int slot = rows[index].nMonth >= 1 && rows[index].nMonth <= 13 ? rows[index].nMonth - 1 : index;
    int y, m, d;
    SplitDate(newDate, y, m, d);
    if (!YearFitsRow(y, slot, year)) {
        message = QStringLiteral("所设置的年份无效!");
        return BusinessMonthCheck::Refused;
    }
    if (m < 1 || m > 12) {
        message = CFormat("设置无效\n%d年没有%d月份，月份应为1～12!", y, m);
        return BusinessMonthCheck::Refused;
    }
    const int days = GetDaysInMonth(y, m);
    if (d < 1 || d > days) {
        message = CFormat("设置无效\n%d年%d月份的有效时期范围是1日～%d日", y, m, days);
        return BusinessMonthCheck::Refused;
    }
    if (slot == 12) {
        if (index > 0 && newDate <= rows[index - 1].strDate) {
            message = QStringLiteral("设置无效\n12月结束日已小于或等于12月份起始日!");
            return BusinessMonthCheck::Refused;
        }
        return BusinessMonthCheck::Accepted;
    }
    if (index + 1 < rows.size() && newDate >= rows[index + 1].strDate) {
        message = slot == 11 ? QStringLiteral("设置无效\n12月份起始日已大于或等于所设置的年终日!")
                             : QStringLiteral("设置无效\n本月份起始日已大于或等于所设置的下月起始!");
        return BusinessMonthCheck::Refused;
    }
    // A start not later than the month before would break the order every date lookup relies on.
    if (index > 0 && newDate <= rows[index - 1].strDate) {
        message = QStringLiteral("设置无效\n本月份起始日已小于或等于上月份起始日!");
        return BusinessMonthCheck::Refused;
    }
    return BusinessMonthCheck::Accepted;
}

bool ChangeBusinessMonth(platform::Database &db, int csn, const QString &label, const QString &newDate,
                         const QString &oldDate, const QList<CTqDataType *> &modules, CLogWriter &log) {
    // Asked first with no lock held, so that a refusal is said at once; asked again under the
    // change's write lock, where a voucher or line another copy dated in the range meanwhile is
    // found and the change writes nothing.
    if (!broadcast::CanChangeBusinessMonths(csn, newDate, oldDate, modules)) {
        platform::ReportAction(QStringLiteral("未存盘：业务月 ") + label + u' ' + newDate);
        return false;
    }
    // The modules' follow-up changes (opening rows moved to a new start) and the calendar row go
    // together or not at all. The row and its neighbours are read again under the write lock: the
    // change was checked against the calendar the window read, and another copy may have moved
    // this row or a neighbour since, so that the new date would break the order every date lookup
    // relies on, or move opening rows from a start that is no longer the old one. The modules are
    // asked again there too: a voucher or line another copy dated in between keeps its month.
    const QString what = QStringLiteral("业务月 ") + label + u' ' + newDate;
    const bool changed = RunCheckedWrite(
        db, CWriteOutcome(BusinessMonthRows(), {QString::number(csn)}, QStringLiteral("已存盘：") + what),
        [&]() -> QString {
            CBusinessMonthArray rows;
            LoadBusinessMonths(rows, &db);
            // The row is found by its number, and its neighbours are the rows beside it, as the
            // window's check took them: a calendar the operator kept broken (a row missing, or
            // one of another number) shows its rows at other places than their numbers.
            int index = -1;
            int held = 0;
            for (int i = 0; i < rows.size(); ++i)
                if (rows[i].nMonth == csn && held++ == 0)
                    index = i;
            if (held > 1)
                return QStringLiteral("业务月参数已被破坏（%1有%2行），未存盘！请恢复默认值后重新设置。")
                    .arg(label, QString::number(held));
            const bool stillAsRead = index >= 0 && rows[index].strDate == oldDate &&
                                     (index == 0 || rows[index - 1].strDate < newDate) &&
                                     (index + 1 >= rows.size() || newDate < rows[index + 1].strDate);
            if (!stillAsRead)
                return QStringLiteral("业务月已被其他窗口或其他程序修改，未存盘！请核对后重新设置%1。")
                    .arg(label);
            return broadcast::BusinessMonthsRefusal(csn, newDate, oldDate, modules);
        },
        [&] {
            broadcast::OnBusinessMonthsChanged(csn, newDate, oldDate, modules);
            CSysCsRecord(&db).SetValue(kCalendarCs, csn, newDate);
        });
    if (!changed) {
        platform::ReportAction(QStringLiteral("未存盘：") + what);
        return false;
    }
    try {
        log.Write(7, QStringLiteral("修改业务月") + label + QStringLiteral("为：") + newDate);
    } catch (const platform::DbError &) {
        // The calendar is changed and committed: the caller must show the new date, so a log
        // that cannot take the row does not turn the change into a failure.
    }
    return true;
}

namespace {
constexpr platform::RowKind kBusinessMonthRows{u"业务月"};
} // namespace

const platform::RowKind &BusinessMonthRows() {
    return kBusinessMonthRows;
}

bool IsBusinessMonthCalendarValid(platform::Database &db, int year) {
    CBusinessMonthArray rows;
    LoadBusinessMonths(rows, &db);
    return IsCalendarWhole(rows, year);
}

BusinessMonthRepair RepairBusinessMonthsAtLogin(platform::Database &db, int year, bool bShowMessages) {
    BusinessMonthRepair result;
    CBusinessMonthArray rows;
    LoadBusinessMonths(rows, &db);
    if (IsCalendarWhole(rows, year))
        return result;

    // The first row of each month number counts; rows of other numbers are dropped.
    QMap<int, QString> kept;
    for (const CBusinessMonthRow &row : rows)
        if (row.nMonth >= 1 && row.nMonth <= 13 && !kept.contains(row.nMonth))
            kept.insert(row.nMonth, row.strDate);

    QStringList dates;
    int validCount = 0;
    for (int csn = 1; csn <= 13; ++csn) {
        const QString date = kept.value(csn);
        if (IsValidRowDate(date, csn - 1, year)) {
            dates << date;
            ++validCount;
        } else {
            dates << DefaultBusinessMonthDate(year, csn);
            result.repairedRows << csn;
        }
    }
    bool increasing = true;
    for (int i = 1; i < 13; ++i)
        increasing = increasing && dates[i] > dates[i - 1];

    result.bRepaired = true;
    if (rows.isEmpty() || validCount == 0 || !increasing) {
        CreateDefaultBusinessMonths(db, year);
        result.bWholeCalendar = true;
        result.repairedRows.clear();
        for (int csn = 1; csn <= 13; ++csn)
            result.repairedRows << csn;
        // A file without a calendar is simply given one; replacing months that were there is
        // told.
        if (!rows.isEmpty())
            result.message =
                CFormat("业务月参数已被破坏，已全部恢复为%d年的默认值（各月1日起始，12月31日结束）。\n"
                        "请在“设置业务月”中核对。",
                        year);
    } else {
        WriteCalendar(db, dates);
        if (!result.repairedRows.isEmpty()) {
            QString list;
            for (int csn : result.repairedRows)
                list += QStringLiteral("\n    ") + BusinessMonthLabel(csn) + QStringLiteral("：") +
                        dates[csn - 1];
            result.message = QStringLiteral("业务月参数已被破坏，下列日期已恢复为默认值：") + list +
                             QStringLiteral("\n其余月份保持不变。请在“设置业务月”中核对。");
        }
    }
    if (bShowMessages && !result.message.isEmpty())
        platform::Warn(result.message);
    return result;
}
