// The payroll item of the year-end transfer, run as the transfer runs it: inside a write
// transaction of the new year's file. An employee the new year's first month cannot take is not
// told in a box while that lock is held; the item is refused whole and its reason handed to the
// transfer, which tells it after its commit.
#include "app/YearCarryForward.h"
#include "platform/db/ScopedTransaction.h"
#include "tests/payroll/PayrollFixture.h"

namespace {

class GzYearCarryTest : public PayrollFixture {};

} // namespace

TEST_F(GzYearCarryTest, AnEmployeeTheFirstMonthHoldsRefusesTheItemWithNoBoxUnderTheLock) {
    // Last year paid 0001 and 0002 in December; the new year's January already has 0001 (an
    // earlier carry, or entered by hand) with pay of its own.
    auto last = File().CreateSibling(QStringLiteral("2025.hsd"), 2025, {&m_gz});
    for (const char *sql :
         {"Insert Into GzFmt(KNO,NA) Values('1','干部')",
          "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','01','基本工资','1','0','')",
          "Insert Into GzDw(KNO,NA) Values('01','办公室')",
          "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('12','0001','01','1','张三','')",
          "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('12','0002','01','1','李四','')",
          "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('12','0002','01','1','01',900,'')"})
        last->Execute(QString::fromUtf8(sql), platform::dbFailOnError);
    AddFormat("1", "干部");
    AddDepartment("01", "办公室");
    AddEmployee("01", "0001", "01", "1", "张三");
    AddValue("01", "0001", "01", "1", "01", 1000);

    platform::ScriptedMessageBoxes boxes;
    QString refusal;
    try {
        platform::ScopedTransaction transaction(&Db());
        m_gz.CopyItemFrom(0, 0, *last, Db(), {});
        transaction.Commit();
    } catch (const CCarryForwardRefused &e) {
        refusal = e.Message();
    }
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(refusal, QStringLiteral("本月份张三已使用该代码,修改失败!"));
    // January as it was: no second employee, no pay carried beside the month's own.
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where TT='01'")), 1);
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where TT='01'")), 1);
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzCol")), 0);
    last->Close();
}
