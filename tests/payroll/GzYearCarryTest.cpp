// The payroll item of the year-end transfer, run by the transfer: inside a write transaction of
// the new year's file. An employee the new year's first month cannot take is left out with his
// pay, and everything else of the item is carried; the transfer names him once it has committed
// the item, never in a box while that lock is held.
#include "admin/YearEndTransfer.h"
#include "tests/payroll/PayrollFixture.h"
#include "tests/support/QueryRows.h"

namespace {

class GzYearCarryTest : public PayrollFixture {};

} // namespace

TEST_F(GzYearCarryTest, AnEmployeeTheFirstMonthHoldsIsNamedAfterTheCommitAndTheRestIsCarried) {
    // Last year paid 0001 and 0002 in December; the new year's January already has 0001 (an
    // earlier carry, or entered by hand) with pay of its own.
    auto last = File().CreateSibling(QStringLiteral("2025.hsd"), 2025, {&m_gz});
    for (const char *sql :
         {"Insert Into GzFmt(KNO,NA) Values('1','干部')",
          "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','01','基本工资','1','0','')",
          "Insert Into GzDw(KNO,NA) Values('01','办公室')", "Insert Into GzDw(KNO,NA) Values('02','车间')",
          "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('12','0001','01','1','张三','')",
          "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('12','0002','02','1','李四','')",
          "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('12','0001','01','1','01',700,'')",
          "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('12','0002','02','1','01',900,'')"})
        last->Execute(QString::fromUtf8(sql), platform::dbFailOnError);
    AddFormat("1", "干部");
    AddDepartment("01", "办公室");
    AddEmployee("01", "0001", "01", "1", "张三");
    AddValue("01", "0001", "01", "1", "01", 1000);

    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_FALSE(Db().InTransaction()); });
    EXPECT_TRUE(RunTransferItems({&m_gz}, CollectTransferItems({&m_gz}), *last, Db()).isEmpty());
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("下列记录未能结转，所在项目的其余数据已结转：\n"
                                                        "工资信息：员工0001 张三未结转到01月：本月份张三已"
                                                        "使用该代码,修改失败!")});
    // The item, the second department, 李四 and his 900.00 are carried; January's own 0001 keeps
    // its 1,000.00 and gets none of last December's 700.00.
    EXPECT_EQ(testsupport::TrimmedRows(Db(), "Select FMT,KNO,NA From GzCol"),
              QStringList{QStringLiteral("1|01|基本工资")});
    EXPECT_EQ(testsupport::TrimmedRows(Db(), "Select KNO From GzDw Order By KNO"), (QStringList{"01", "02"}));
    EXPECT_EQ(testsupport::TrimmedRows(Db(), "Select KNO,DW,NA From GzMen Where TT='01' Order By KNO"),
              (QStringList{QStringLiteral("0001|01|张三"), QStringLiteral("0002|02|李四")}));
    EXPECT_EQ(
        testsupport::TrimmedRows(Db(), "Select KNO,money_cents(My) From GzVal Where TT='01' Order By KNO"),
        (QStringList{"0001|100000", "0002|90000"}));
    last->Close();
}
