/*
 * Tests the calendar of business months: thirteen dates, the twelve month starts and the last day
 * of the year, stored as SysCsTab rows with CS=4 and CSN 1 to 13. The year file starts with a
 * default calendar for 2026, which a test may overwrite with SetCalendar before it looks up
 * months, changes a date or runs the repair at login. Stored rows count from 1, but loaded rows
 * and the date lists count from 0, so the start of month 3 is CSN 3 and index 2.
 */
#include "app/BusinessMonths.h"

#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class BusinessMonthsTest : public YearFileFixture {
protected:
    // Sets the calendar to the given 13 dates.
    void SetCalendar(const QStringList &dates) {
        // The old rows must go first, or the new ones would stand beside them under the same CSN.
        Db().Execute("Delete From SysCsTab Where CS=4", platform::dbFailOnError);
        for (int i = 0; i < dates.size(); ++i)
            Db().Execute(QStringLiteral("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(4,?,?,?)"),
                         {i + 1, BusinessMonthLabel(i + 1), dates[i]}, platform::dbFailOnError);
    }
    // Reads through the program's own loader, so the tests compare what its callers would see.
    QStringList Dates() {
        CBusinessMonthArray rows;
        LoadBusinessMonths(rows, &Db());
        QStringList out;
        for (const auto &r : rows)
            out << r.strDate;
        return out;
    }
    static QStringList ShiftedCalendar() {
        // Starts on 26 December of the year before, each month on the 26th.
        QStringList d{"20251226"};
        // Index m holds the start of month m + 1. For m = 1 the sum is 126, padded to 0126, which
        // gives 20260126 as the start of month 2.
        for (int m = 1; m <= 11; ++m)
            d << QStringLiteral("2026%1").arg(m * 100 + 26, 4, 10, QLatin1Char('0'));
        // The last entry is an end day that still belongs to month 12, not the start of a
        // thirteenth month.
        d << "20261225";
        return d;
    }
};

TEST_F(BusinessMonthsTest, DefaultCalendarHasCalendarMonthsAndLabels) {
    CBusinessMonthArray rows;
    ASSERT_EQ(LoadBusinessMonths(rows, &Db()), 13);
    EXPECT_EQ(rows[0].strDate, "20260101");
    EXPECT_EQ(rows[0].strLabel, QString::fromUtf8("一月起始日"));
    EXPECT_EQ(rows[10].strLabel, QString::fromUtf8("十一月起始日"));
    EXPECT_EQ(rows[11].strDate, "20261201");
    EXPECT_EQ(rows[12].strDate, "20261231");
    EXPECT_EQ(rows[12].strLabel, QString::fromUtf8("十二月结束日"));
    EXPECT_TRUE(IsBusinessMonthCalendarValid(Db(), 2026));
}

TEST_F(BusinessMonthsTest, MonthOfDateAndMonthDates) {
    struct Case {
        const char *date;
        // 0 means before the first start and 13 means after the closing day; the closing day
        // itself is still in month 12.
        int month;
    } cases[] = {{"20260315", 3}, {"20251231", 0}, {"20261231", 12}, {"20270101", 13}, {"20260101", 1}};
    for (const Case &c : cases)
        EXPECT_EQ(GetBusinessMonthOfDate(c.date, &Db()), c.month) << c.date;

    // With true the call gives a month's last day, which is not stored but is the day before the
    // next start: month 3 starts on 20260301, so month 2 ends on 20260228. Month 12 takes its end
    // straight from the thirteenth row.
    EXPECT_EQ(FormatBusinessMonthDate(&Db(), 2, true), "20260228");
    EXPECT_EQ(FormatBusinessMonthDate(&Db(), 12, true), "20261231");
    EXPECT_EQ(FormatBusinessMonthDate(&Db(), 0, false), "20260101"); // clamped to 1
    EXPECT_EQ(FormatBusinessMonthDate(&Db(), 99, false), "20261201");

    SetCalendar(ShiftedCalendar());
    // A date of the year before belongs to month 1 here, because this calendar starts on 20251226.
    EXPECT_EQ(GetBusinessMonthOfDate("20251230", &Db()), 1);
    EXPECT_EQ(FormatBusinessMonthDate(&Db(), 1, true), "20260125");

    // Month 2 starting on 1 January ends month 1 on 31 December of the year before.
    QStringList d = ShiftedCalendar();
    d[1] = "20260101";
    SetCalendar(d);
    EXPECT_EQ(FormatBusinessMonthDate(&Db(), 1, true), "20251231");
    // Month 3 starting on 1 March ends month 2 on the last day of February.
    d[2] = "20260301";
    SetCalendar(d);
    EXPECT_EQ(FormatBusinessMonthDate(&Db(), 2, true), "20260228");
}

TEST_F(BusinessMonthsTest, ChecksOfADateChange) {
    CBusinessMonthArray rows;
    LoadBusinessMonths(rows, &Db());
    struct Case {
        // Counts from 0, so 4 is the start of month 5. The refusals for 20260431 still speak of
        // April, because that month comes from the date typed in, not from the row.
        int index;
        const char *date;
        // Starts must rise strictly, so a date equal to a neighbour's is refused as well. Only the
        // ends of the calendar may leave 2026, by one year: the first start may lie in 2025 and
        // the closing day in 2027.
        BusinessMonthCheck expected;
        const char *message;
    } cases[] = {
        {4, "2026043", BusinessMonthCheck::Refused, "设置无效,时期应为8位数字!"},
        {4, "2026a431", BusinessMonthCheck::Refused, "设置无效,时期应为8位数字!"},
        {4, "20260501", BusinessMonthCheck::Unchanged, ""},
        {4, "20260431", BusinessMonthCheck::Refused, "设置无效\n2026年4月份的有效时期范围是1日～30日"},
        {4, "20260400", BusinessMonthCheck::Refused, "设置无效\n2026年4月份的有效时期范围是1日～30日"},
        {0, "20241201", BusinessMonthCheck::Refused, "所设置的年份无效!"},
        {0, "20251201", BusinessMonthCheck::Accepted, ""},
        {5, "20250601", BusinessMonthCheck::Refused, "所设置的年份无效!"},
        {12, "20271231", BusinessMonthCheck::Accepted, ""},
        {12, "20281231", BusinessMonthCheck::Refused, "所设置的年份无效!"},
        {12, "20261201", BusinessMonthCheck::Refused, "设置无效\n12月结束日已小于或等于12月份起始日!"},
        {11, "20261231", BusinessMonthCheck::Refused, "设置无效\n12月份起始日已大于或等于所设置的年终日!"},
        {3, "20260501", BusinessMonthCheck::Refused, "设置无效\n本月份起始日已大于或等于所设置的下月起始!"},
        {3, "20260301", BusinessMonthCheck::Refused, "设置无效\n本月份起始日已小于或等于上月份起始日!"},
        {3, "20260415", BusinessMonthCheck::Accepted, ""},
        {4, "20261301", BusinessMonthCheck::Refused, "设置无效\n2026年没有13月份，月份应为1～12!"},
    };
    for (const Case &c : cases) {
        // Accepted and unchanged dates must leave this text empty.
        QString message;
        EXPECT_EQ(CheckBusinessMonthDate(rows, c.index, c.date, 2026, message), c.expected) << c.date;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.date;
    }
}

TEST_F(BusinessMonthsTest, ChangeWritesTheRow) {
    platform::ScriptedMessageBoxes boxes;
    CRecordedLog log;
    ASSERT_TRUE(ChangeBusinessMonth(Db(), 5, BusinessMonthLabel(5), "20260503", "20260501", {}, log));
    ASSERT_EQ(log.rows.size(), 1);
    EXPECT_EQ(log.rows[0].nOpId, 7);
    EXPECT_EQ(FormatBusinessMonthDate(&Db(), 5, false), "20260503");
    // Moving the start of month 5 to the 3rd also moves the end of month 4 to the 2nd, though only
    // one row was written.
    EXPECT_EQ(FormatBusinessMonthDate(&Db(), 4, true), "20260502");
    EXPECT_EQ(boxes.Shown().size(), 0);
}

TEST_F(BusinessMonthsTest, ALogThatRefusesItsRowDoesNotHideTheChange) {
    CRecordedLog log;
    log.bRefuse = true;
    // Starts as false, so the check below passes only if the call returned true despite the
    // refused log row.
    bool changed = false;
    ASSERT_NO_THROW(changed =
                        ChangeBusinessMonth(Db(), 5, BusinessMonthLabel(5), "20260503", "20260501", {}, log));
    EXPECT_TRUE(changed);
    EXPECT_EQ(FormatBusinessMonthDate(&Db(), 5, false), "20260503");
}

TEST_F(BusinessMonthsTest, LoginKeepsAWholeCalendarAndGivesAMissingOneQuietly) {
    platform::ScriptedMessageBoxes boxes;
    // A calendar that begins in the year before is valid, and the repair must not take it for
    // damage.
    SetCalendar(ShiftedCalendar());
    BusinessMonthRepair r = RepairBusinessMonthsAtLogin(Db(), 2026);
    EXPECT_FALSE(r.bRepaired);
    EXPECT_EQ(Dates(), ShiftedCalendar());

    Db().Execute("Delete From SysCsTab Where CS=4", platform::dbFailOnError);
    r = RepairBusinessMonthsAtLogin(Db(), 2026);
    EXPECT_TRUE(r.bRepaired);
    EXPECT_TRUE(r.bWholeCalendar);
    EXPECT_EQ(Dates().value(12), "20261231");
    // A calendar with no rows at all is filled without a box, unlike the damaged ones in the tests
    // below.
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(BusinessMonthsTest, OneBadRowAtLoginKeepsTheOtherMonthsAndTellsTheOperator) {
    QStringList d = ShiftedCalendar();
    // Month 3 damaged (seven characters), month 7 missing altogether.
    d[2] = "2026022";
    SetCalendar(d);
    Db().Execute("Delete From SysCsTab Where CS=4 And CSN=7", platform::dbFailOnError);

    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    const BusinessMonthRepair r = RepairBusinessMonthsAtLogin(Db(), 2026);
    EXPECT_TRUE(r.bRepaired);
    EXPECT_FALSE(r.bWholeCalendar);
    // These are CSN numbers, so 3 and 7 stand for indexes 2 and 6.
    EXPECT_EQ(r.repairedRows, (QList<int>{3, 7}));
    QStringList expected = ShiftedCalendar();
    // A mended row gets its calendar default, not the 26th its neighbours use. 20260301 fits
    // because it lies between the kept starts 20260126 and 20260326.
    expected[2] = "20260301";
    expected[6] = "20260701";
    EXPECT_EQ(Dates(), expected);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].contains(QString::fromUtf8("三月起始日：20260301")));
    EXPECT_TRUE(boxes.Texts()[0].contains(QString::fromUtf8("其余月份保持不变")));
    EXPECT_TRUE(IsBusinessMonthCalendarValid(Db(), 2026));
}

TEST_F(BusinessMonthsTest, ABadRowThatCannotBeMendedInPlaceGivesTheDefaultCalendarWithAMessage) {
    QStringList d = ShiftedCalendar();
    // Month 2 broken, and its default (20260201) would fall after month 3's kept start.
    d[1] = "xx";
    d[2] = "20260126";
    d[0] = "20260110";
    SetCalendar(d);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    const BusinessMonthRepair r = RepairBusinessMonthsAtLogin(Db(), 2026);
    EXPECT_TRUE(r.bWholeCalendar);
    // The first row held a readable 20260110, so this shows that the full reset replaces good rows
    // too.
    EXPECT_EQ(Dates().value(0), "20260101");
    EXPECT_EQ(Dates().value(12), "20261231");
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].contains(QString::fromUtf8("已全部恢复")));
}

} // namespace
