// Made vouchers: the date and attachment refusals, the merge and order of the lines (amounts
// and quantities added), the subject check and a save that has no line to write.
#include "accounting/VoucherMake.h"
#include "tests/accounting/AccountingFixture.h"

namespace {

// The empty subclass gives these tests a suite name of their own; Db(), Exec and the other helpers
// come from the fixture.
class VoucherMakeTest : public AccountingFixture {};

// f is 1 for a debit line and -1 for a credit line. The doubles become Amount and Quantity here,
// before a merge or a save sees the line, so 0.005 enters as one cent. The last two fields stay
// empty.
CVoucherLineRecord MadeLine(const char *summary, const char *code, int f, double my, double nu = 0.0) {
    return {QString::fromUtf8(summary),
            QString::fromLatin1(code),
            f,
            Amount::FromDouble(my),
            Quantity::FromDouble(nu),
            {},
            {}};
}

TEST_F(VoucherMakeTest, DateAndAttachmentRefusals) {
    // Business month 1 starts on the 5th of January.
    Exec("Update SysCsTab Set CsVal='20260105' Where CS=4 And CsN=1");
    // businessMonth 0 marks a row whose month is not compared. The rows from "2026","01","03" on
    // show how a date outside the business year picks its field: 3 January lies before the start
    // on the 5th but in a year the business year covers, so the day is wrong, while 2027 and 2025
    // make the year wrong.
    struct Case {
        const char *year, *month, *day, *attachments;
        VoucherMakeField field;
        const char *message;
        int businessMonth;
    } cases[] = {
        {"2026", "3", "9", "2", VoucherMakeField::None, "", 3},
        {"2026", "03", "", "2", VoucherMakeField::Day, "日期不合适！", 0},
        {"2026", "04", "31", "2", VoucherMakeField::Day, "日期不合适！", 0},
        {"2026", "02", "29", "2", VoucherMakeField::Day, "日期不合适！", 0},
        {"2026", "13", "01", "2", VoucherMakeField::Month, "月份不合适！", 0},
        {"2026", "0", "01", "2", VoucherMakeField::Month, "月份不合适！", 0},
        {"1899", "03", "01", "2", VoucherMakeField::Year, "年份不合适！", 0},
        {"", "03", "01", "2", VoucherMakeField::Year, "年份不合适！", 0},
        {"2026", "01", "03", "2", VoucherMakeField::Day, "时间不在本年度内！", 0},
        {"2027", "01", "10", "2", VoucherMakeField::Year, "时间不在本年度内！", 0},
        {"2025", "12", "31", "2", VoucherMakeField::Year, "时间不在本年度内！", 0},
        {"2026", "12", "31", "", VoucherMakeField::Attachments, "未录入附件数！", 12},
    };
    for (const Case &c : cases) {
        QString year = c.year, month = c.month, day = c.day, date, message;
        // No row expects -1, so a month that the call left unwritten would show in the rows that
        // compare it.
        int businessMonth = -1;
        EXPECT_EQ(CheckVoucherMakeInput(year, month, day, c.attachments, Db(), date, businessMonth, message),
                  c.field)
            << c.year << c.month << c.day;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.year << c.month << c.day;
        // One row passes, so a single literal is enough. It also shows month "3" and day "9"
        // padded to two digits in the date.
        if (c.field == VoucherMakeField::None) {
            EXPECT_EQ(date, QStringLiteral("20260309"));
        }
        // The last row is refused for its missing attachments and still expects month 12, so the
        // month has to be filled in on that refusal too.
        if (c.businessMonth) {
            EXPECT_EQ(businessMonth, c.businessMonth);
        }
    }
}

// A year of which no day lies in the file's business year is the field to correct, for the save
// and for the month whose number is proposed, with a day or without; a year that the business
// year reaches into leaves a date outside it to the day.
TEST_F(VoucherMakeTest, AYearOutsideTheFileIsTheFieldToCorrect) {
    // Business month 1 starts on 26 December of the year before.
    Exec("Update SysCsTab Set CsVal='20251226' Where CS=4 And CsN=1");
    // With the start on 26 December 2025, the 28th already belongs to business month 01, while the
    // 20th falls before the start. 2025 is still a year the business year touches, so that refusal
    // goes to the day; 2024 and 2027 are refused as years.
    struct Case {
        const char *year, *month, *day;
        VoucherMakeField field;
        const char *proposed; // the month whose number is proposed
    } cases[] = {
        {"2025", "12", "28", VoucherMakeField::None, "01"}, {"2025", "12", "20", VoucherMakeField::Day, ""},
        {"2024", "05", "10", VoucherMakeField::Year, ""},   {"2024", "05", "", VoucherMakeField::Year, ""},
        {"2027", "01", "", VoucherMakeField::Year, ""},     {"2026", "03", "", VoucherMakeField::Day, "03"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.year) + c.month + c.day);
        QString year = c.year, month = c.month, day = c.day, date, message;
        int businessMonth = 0;
        const VoucherMakeField field =
            CheckVoucherMakeInput(year, month, day, QStringLiteral("1"), Db(), date, businessMonth, message);
        // The save needs a day, so a missing one is reported before the year is judged:
        // "2024","05","" gives Day here but Year from the proposal below.
        EXPECT_EQ(field, c.day[0] ? c.field : VoucherMakeField::Day);
        // No row expects Month, so the call must write the field in each case, None included.
        VoucherMakeField proposalField = VoucherMakeField::Month;
        QString why;
        EXPECT_EQ(VoucherMakeProposalMonth(c.year, c.month, c.day, Db(), &proposalField, &why),
                  QString::fromLatin1(c.proposed));
        const bool proposed = *c.proposed;
        // The proposal can do without a day, so "2026","03","" gives "03" and None although the
        // row's own field is Day. A row without a proposal must name Year or Day as the row does.
        EXPECT_EQ(proposalField, proposed                            ? VoucherMakeField::None
                                 : c.field == VoucherMakeField::Year ? VoucherMakeField::Year
                                                                     : VoucherMakeField::Day);
        EXPECT_EQ(why, proposed ? QString() : QStringLiteral("时间不在本年度内！"));
    }
}

TEST_F(VoucherMakeTest, LinesOfOneSubjectAndDirectionAreMergedWithTheirQuantities) {
    // The three 5001 debits add up to 100 + 50 + 0.25 = 150.25 and 2 + 1.5 + 0 = 3.5. They take
    // the place and the summary of the first of them. The 5001 credit has the other direction, so
    // it stays a line of its own and is not set off against the debits.
    CVoucherLineArray lines = {
        MadeLine("折旧甲", "5001", 1, 100, 2),  MadeLine("折旧", "1601", -1, 100, 0),
        MadeLine("折旧乙", "5001", 1, 50, 1.5), MadeLine("冲回", "5001", -1, 20, 3),
        MadeLine("折旧丙", "5001", 1, 0.25, 0), MadeLine("折旧", "1601", -1, 50.25, 0)};
    MergeVoucherLines(lines);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], MadeLine("折旧甲", "5001", 1, 150.25, 3.5));
    EXPECT_EQ(lines[1], MadeLine("折旧", "1601", -1, 150.25, 0));
    EXPECT_EQ(lines[2], MadeLine("冲回", "5001", -1, 20, 3));
    // Each part counts as it is stored, so the merged line books what its parts would have.
    struct Case {
        // The totals are compared as whole cents and ten-thousandths. In the first row each 0.005
        // is one cent, which gives 2, while adding the doubles first would give 0.01 and so 1.
        // Likewise 1.00005 and 2.00005 count as 10001 and 20001, together 30002.
        double a, b;
        std::int64_t cents;
        double qa, qb;
        std::int64_t tenThousandths;
    } cases[] = {
        {0.005, 0.005, 2, 0.00005, 0.00005, 2},
        {0.1, 0.2, 30, 0.1, 0.2, 3000},
        {-0.005, -0.005, -2, 0, 0, 0},
        {1234567890123.45, 0.01, 123456789012346, 1.00005, 2.00005, 30002},
    };
    for (const Case &c : cases) {
        CVoucherLineArray two = {MadeLine("a", "5001", 1, c.a, c.qa), MadeLine("b", "5001", 1, c.b, c.qb)};
        MergeVoucherLines(two);
        ASSERT_EQ(two.size(), 1);
        EXPECT_EQ(two[0].MY.Cents(), c.cents) << c.a << " " << c.b;
        EXPECT_EQ(two[0].NU.Units(), c.tenThousandths) << c.qa << " " << c.qb;
    }
    // Codes are compared exactly.
    CVoucherLineArray padded = {MadeLine("a", "5001", 1, 1), MadeLine("b", "5001 ", 1, 1)};
    // The second code ends in a blank, which is enough to keep the two lines apart.
    MergeVoucherLines(padded);
    EXPECT_EQ(padded.size(), 2);
}

// The order within a side must survive: 1, 3 and 4 are all credits, and a sort that is not stable
// could swap them.
TEST_F(VoucherMakeTest, DebitLinesComeFirstInTheirOrder) {
    CVoucherLineArray lines = {MadeLine("1", "1", -1, 1), MadeLine("2", "2", 1, 1), MadeLine("3", "3", -1, 1),
                               MadeLine("4", "4", -1, 1), MadeLine("5", "5", 1, 1)};
    OrderVoucherLines(lines);
    QStringList order;
    for (const CVoucherLineRecord &l : lines)
        order << l.MRY;
    EXPECT_EQ(order, QStringList({"2", "5", "1", "3", "4"}));
}

TEST_F(VoucherMakeTest, SubjectsMustExistAndBeOfTheLowestLevel) {
    // The child 1601-1 makes 1601 a parent, so a line on 1601 is refused while 5001 and 1601-1 can
    // be booked on.
    AddSubjects({{"5001", "费用"}, {"1601", "折旧"}, {"1601-1", "房屋"}});
    QString message;
    EXPECT_TRUE(CheckVoucherLineSubjects({MadeLine("x", "5001", 1, 1), MadeLine("x", "1601-1", -1, 1)}, Db(),
                                         message));
    EXPECT_FALSE(
        CheckVoucherLineSubjects({MadeLine("x", "5001", 1, 1), MadeLine("x", "1601", -1, 1)}, Db(), message));
    EXPECT_EQ(message, QStringLiteral("会计科目(1601)非最低级！"));
    EXPECT_FALSE(CheckVoucherLineSubjects({MadeLine("x", "9999", 1, 1)}, Db(), message));
    EXPECT_EQ(message, QStringLiteral("会计科目(9999)不存在！"));
}

TEST_F(VoucherMakeTest, ASaveWithoutAnyLineWritesNothing) {
    AddSubjects({{"5001", "费用"}, {"1601", "折旧"}});
    CVoucherRecord rec;
    rec.T = "20260310";
    rec.TT = "03";
    rec.CER = "0001";
    rec.OPP = "102";
    // A line with neither amount nor quantity is not stored. Both lines drop out here, and a
    // header must not be left behind without lines.
    EXPECT_EQ(SaveMadeVoucher(rec, {MadeLine("x", "5001", 1, 0), MadeLine("x", "1601", -1, 0)}, Db()),
              MadeVoucherSave::NoLines);
    EXPECT_EQ(Count("CerDir"), 0);
    bool followed = false;
    // Number 0001 is still free because the refused save wrote nothing. The function passed last
    // must have run by the time Saved is returned.
    EXPECT_EQ(SaveMadeVoucher(rec, {MadeLine("x", "5001", 1, 3), MadeLine("x", "1601", -1, 3)}, Db(),
                              [&] { followed = true; }),
              MadeVoucherSave::Saved);
    EXPECT_TRUE(followed);
    // The record still carries 0001, which is now taken, so the line is not added and P0 keeps the
    // two lines of the first save.
    EXPECT_EQ(SaveMadeVoucher(rec, {MadeLine("x", "5001", 1, 3)}, Db()), MadeVoucherSave::NumberUsed);
    EXPECT_EQ(Count("P0"), 2);
}

TEST_F(VoucherMakeTest, ARefusedSaveSaysTheStoresOwnReason) {
    AddSubjects({{"5001", "费用"}, {"1601", "折旧"}});
    // Once a class exists, a number is the class letter and three digits, which is why this test
    // uses A001 and not 0001.
    AddClasses({{"A", "记账"}});
    CVoucherRecord rec;
    rec.T = "20260310";
    rec.TT = "03";
    rec.CER = "A001";
    const CVoucherLineArray lines = {MadeLine("x", "5001", 1, 3), MadeLine("x", "1601", -1, 3)};
    ASSERT_EQ(SaveMadeVoucher(rec, lines, Db()), MadeVoucherSave::Saved);
    // A000 has the right form but numbers start at 001, B001 names a class that does not exist,
    // and A01 is a digit short. These three share one result, apart from that of a number already
    // taken.
    struct Case {
        QString number;
        MadeVoucherSave result;
        QString text;
    } cases[] = {
        {"A001", MadeVoucherSave::NumberUsed, "该凭证号已存在，不能存盘！"},
        {"A000", MadeVoucherSave::NumberInvalid, "凭证号不符合凭证类别，不能存盘！"},
        {"B001", MadeVoucherSave::NumberInvalid, "凭证号不符合凭证类别，不能存盘！"},
        {"A01", MadeVoucherSave::NumberInvalid, "凭证号不符合凭证类别，不能存盘！"},
    };
    for (const Case &c : cases) {
        rec.CER = c.number;
        const MadeVoucherSave result = SaveMadeVoucher(rec, lines, Db());
        EXPECT_EQ(result, c.result) << c.number.toStdString();
        EXPECT_EQ(MadeVoucherSaveText(result), c.text) << c.number.toStdString();
    }
    // The four refusals must leave the first save as it was: one header and two lines.
    EXPECT_EQ(Count("CerDir"), 1);
    EXPECT_EQ(Count("P0"), 2);
}

} // namespace
