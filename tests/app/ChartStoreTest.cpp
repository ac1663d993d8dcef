// The chart store's statements on a year file: a subject written with the chart's defaults and
// its level from its code, and the changes that must stay with the subjects they select (a
// pasted subtree's marks, a renumbered currency, currencies the file no longer holds).
#include "app/ChartStore.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "tests/support/YearFileFixture.h"

namespace {

class ChartStoreTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        for (const char *sql :
             {"Create Table SUBT (KNO CHAR(25),NA CHAR(30),CLAS LONG,OP CHAR(1),FZ CHAR(1),FZN CHAR(10),"
              "DL CHAR(1),DLF LONG,DLW LONG,K0 CHAR(1),K1 CHAR(1),DW CHAR(1))",
              "Create Table WBT (WNO CHAR(4),NA CHAR(10),HO CHAR(25))",
              "Insert Into WBT(WNO,NA,HO) Values('0001','美元','')"})
            Db().Execute(QLatin1String(sql), platform::dbFailOnError);
    }
    // Every subject as "KNO|NA|CLAS|OP|FZ|FZN|DL|DLF|DLW|K0|K1|DW", in code order.
    QStringList Chart() {
        QStringList rows;
        platform::Recordset(&Db()).Scan(
            QStringLiteral("Select KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW From SUBT Order By KNO"),
            [&rows](const platform::RowView &r) {
                QStringList row;
                for (int i = 0; i < 12; ++i)
                    row << r.GetTrimmedText(i);
                rows << row.join(QLatin1Char('|'));
            });
        return rows;
    }
};

} // namespace

TEST_F(ChartStoreTest, EachChangeReachesExactlyTheSubjectsItSelects) {
    InsertChartSubject(Db(), QStringLiteral("1002"), QStringLiteral("银行存款"));
    InsertChartSubject(Db(), QStringLiteral("1002-1"), QStringLiteral("美元户"), QStringLiteral("2"),
                       QStringLiteral("0001"));
    InsertChartSubject(Db(), QStringLiteral("1002-2"), QStringLiteral("欧元户"), QStringLiteral("2"),
                       QStringLiteral("0009"));
    InsertChartSubject(Db(), QStringLiteral("10021"), QStringLiteral("邻码"), QStringLiteral("1"),
                       QStringLiteral("吨"));
    EXPECT_EQ(Chart(), (QStringList{"1002|银行存款|1|0|0||0|0|0|||", "1002-1|美元户|2|0|2|0001|0|0|0|||",
                                    "1002-2|欧元户|2|0|2|0009|0|0|0|||", "10021|邻码|1|0|1|吨|0|0|0|||"}));

    Db().Execute(QStringLiteral("Update SUBT Set K0='1',K1='1',DW='1'"), platform::dbFailOnError);
    for (const char *code : {"1002-1", "10021"})
        SetChartGeneratorMark(Db(), QString::fromLatin1(code), u'1');
    // A subtree's marks go back; the neighbour whose code only starts alike keeps its own.
    ResetChartSubjectMarks(Db(), platform::CodeAndBelow(QStringLiteral("KNO"), QStringLiteral("1002")));
    MoveChartCurrency(Db(), QStringLiteral("0002"), QStringLiteral("0001"));
    Db().Execute(QStringLiteral("Update WBT Set WNO='0002'"), platform::dbFailOnError);
    ClearChartMissingCurrencies(Db());
    EXPECT_EQ(Chart(), (QStringList{"1002|银行存款|1|0|0||0|0|0|||", "1002-1|美元户|2|0|2|0002|0|0|0|||",
                                    "1002-2|欧元户|2|0|0||0|0|0|||", "10021|邻码|1|1|1|吨|0|0|0|1|1|1"}));
}

// The subject record's statements: its values land in their columns, a change reaches the rows
// its condition selects alone, and an empty condition deletes nothing.
TEST_F(ChartStoreTest, TheSubjectRecordsStatementsWriteTheRowsTheirConditionSelects) {
    InsertChartRecord(Db(), {1, 0, 0, "1002", "银行存款", "0", "0", "", "1", "", "", ""},
                      platform::dbFailOnError);
    InsertChartRecord(Db(), {2, -1, 12, "1002-1", "美元户", "1", "2", "0001", "1", "1", "", "1"},
                      platform::dbFailOnError);
    InsertChartRecord(Db(), {1, 0, 0, "10021", "邻码", "0", "0", "", "0", "", "", ""},
                      platform::dbFailOnError);
    EXPECT_EQ(Chart(), (QStringList{"1002|银行存款|1|0|0||1|0|0|||", "1002-1|美元户|2|1|2|0001|1|-1|12|1||1",
                                    "10021|邻码|1|0|0||0|0|0|||"}));

    UpdateChartRecords(Db(), {QStringLiteral("Set NA=?"), {QStringLiteral("存款")}},
                       platform::CodeAndBelow(QStringLiteral("KNO"), QStringLiteral("1002")));
    EXPECT_EQ(DeleteChartRecords(Db(), {}, platform::dbFailOnError), -1);
    EXPECT_EQ(DeleteChartRecords(Db(), {QStringLiteral("KNO=?"), {QStringLiteral("1002-1")}},
                                 platform::dbFailOnError),
              1);
    EXPECT_EQ(Chart(), (QStringList{"1002|存款|1|0|0||1|0|0|||", "10021|邻码|1|0|0||0|0|0|||"}));
}
