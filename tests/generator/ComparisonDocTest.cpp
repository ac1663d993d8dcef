// The comparison form's document on a year file and its related file, without windows: the rows'
// texts (amounts without separators, at most two decimals, blank for zero), a subject's relations
// merged under its first row, the relation items of a one-key category, an empty category, and a
// stored layout that hides the difference column.
#include "generator/PzMakerMyDoc.h"
#include "tests/generator/GeneratorFixture.h"

#include <memory>

namespace {

using TL = TestInventoryFile::Line;

class ComparisonDocTest : public GeneratorFixture {
protected:
    void Posted(const QString &t, const QString &kno, int f, double my) {
        Db().Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                    "Values(?,'A001',1,'x',?,?,?,0,'4',?,'102','0','0')"),
                     {t, kno, f, my, t.mid(4, 2)}, platform::dbFailOnError);
    }
    // The form opened for a category and month, as the program opens it without its dialog.
    std::unique_ptr<CPzMakerMyDoc> Open(int category, int month) {
        auto doc = std::make_unique<CPzMakerMyDoc>();
        doc->m_pDatabase = &Db();
        doc->m_nModuleNo = 1;
        doc->m_nFlag = CPzMakerMyDoc::kFlag;
        doc->InitParameters();
        doc->m_choice = {0, category, month};
        EXPECT_TRUE(doc->AskConditions(1));
        doc->LoadFormDefinition();
        doc->LoadRows();
        return doc;
    }
    // The rows, one text each, cells joined by "|" (a failure prints them as lines).
    static std::string Rows(const CPzMakerMyDoc &doc) {
        QStringList out;
        for (const QStringList &row : doc.m_rows)
            out << row.join('|');
        return Lines(out);
    }
    static std::string Lines(const QStringList &rows) { return ("\n" + rows.join('\n')).toStdString(); }
};

TEST_F(ComparisonDocTest, RowsShowTheMergedBalancesAsPlainNumbers) {
    Posted("20260105", "1211", 1, 1234567.80);
    Posted("20260110", "1131", 1, 50.00);
    m_inv->AddBill(0, "000001", "02", "01",
                   {TL{"01", "G1", 100}, TL{"02", "G1", 200}, TL{"03", "G2", 299.995}});
    m_inv->Db().Execute(QStringLiteral("Update P3 Set TT=PTT"), platform::dbFailOnError);
    Relate(0, "1211", "01");
    Relate(0, "1211", "02", "G1");
    Relate(0, "1211", "03");
    Relate(7, "1131", "0102");

    // 1234567.80 - (100 + 200 + 300.00)
    const QStringList merged = {"1211|库存商品|01_全部|1234567.8|100|1233967.8", "||02_G1||200|",
                                "||03_全部||300|"};
    EXPECT_EQ(Rows(*Open(0, 2)), Lines(merged));
    EXPECT_EQ(Rows(*Open(0, 1)),
              Lines({"1211|库存商品|01_全部|1234567.8||1234567.8", "||02_G1|||", "||03_全部|||"}));
    EXPECT_EQ(Rows(*Open(7, 2)), Lines({"1131|应收账款|0102|50||50"}));
    EXPECT_TRUE(Open(3, 2)->m_rows.isEmpty());
    EXPECT_EQ(Open(0, 2)->TimeText(), QStringLiteral("2026年 2月末"));

    // A layout stored without the difference column: the same rows without it.
    Db().Execute(QStringLiteral("Update TqFormFormula Set nType=32 Where nFlag=110 And nType=132"), {},
                 platform::dbFailOnError);
    QStringList shorter;
    for (const QString &row : merged)
        shorter << row.left(row.lastIndexOf('|'));
    EXPECT_EQ(Rows(*Open(0, 2)), Lines(shorter));
}

} // namespace
