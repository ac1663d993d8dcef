// The income and expenditure table over a central account set whose P1 holds the summarised
// rows of two units: rows by row type with their leaf flags, formula columns by selector and
// keys, parents adding up their codes, empty rows removed, indentation, the stored type, the
// key texts and names of the notes, and the conditions' checks.
#include "tests/unified/UnifiedFixture.h"

#include "forms/TqDocTemplate.h"
#include "unified/YsSheet1Doc.h"

namespace {

class YsSheet1DocTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        AddSubjects(*m_central, "Lkx", {"01", "0101", "010101", "010102", "02", "0201", "020101", "03"});
        AddSubjects(*m_central, "Mujie", {"01", "0101", "0102"});
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'财政拨款','0')");
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,2,'基本支出','1')");
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,3,'上年结余','2')");
        // The summary's rows of both units and a last-year balance row of unit 1.
        AddP1(*m_central, 1, "01", 3, "010101", "", -1, 1000);
        AddP1(*m_central, 1, "03", 1, "010101", "0101", -1, 100.10);
        AddP1(*m_central, 1, "03", 2, "010101", "0102", 1, 30.05);
        AddP1(*m_central, 1, "02", 2, "010101", "0102", 1, 0.01); // before the span
        AddP1(*m_central, 2, "04", 1, "010102", "0101", -1, 200.20);
        AddP1(*m_central, 2, "05", 2, "020101", "0101", 1, 50);
        AddP1(*m_central, 2, "06", 2, "020101", "0101", 1, 9); // after the end month
    }

    // A table of the form with these formula columns, opened from unit 1's file (which names
    // the central account set) and loaded.
    std::unique_ptr<CYsSheet1Doc> Table(int type, const QStringList &formulas,
                                        const CTgSheetConditions &conditions) {
        StoreSheetType(*m_central, 0, type, nullptr);
        auto doc = std::make_unique<CYsSheet1Doc>();
        doc->m_nModuleNo = 4;
        doc->m_nFlag = CYsSheet1Doc::kFlag;
        doc->m_pDatabase = m_unit1.get();
        doc->InitParameters();
        doc->LoadFormDefinition();
        doc->m_definition.m_columns.resize(2); // the code and the name
        for (const QString &formula : formulas) {
            CFormColumn column;
            column.Set(100, 1414, 0, 2, QStringLiteral("金额/NUMBER/RIGHT/11/0/") + formula);
            doc->m_definition.m_columns.append(column);
        }
        doc->m_definition.Store();
        doc->LoadFormDefinition();
        doc->TakeConditions(conditions);
        doc->LoadRows();
        return doc;
    }
    static CTgSheetConditions Span(const char *start, const char *end, bool removeEmpty = false) {
        CTgSheetConditions c;
        c.start = QLatin1String(start);
        c.end = QLatin1String(end);
        c.removeEmpty = removeEmpty;
        return c;
    }
    // Each row as "code|name|cells...|leaf".
    static std::string Rows(const CYsSheet1Doc &doc) {
        QStringList out;
        for (const QStringList &row : doc.m_rows)
            out << row.join(u'|');
        return Lines(out);
    }
    static std::string Lines(const QStringList &lines) { return lines.join(u'\n').toStdString(); }
};

TEST_F(YsSheet1DocTest, ItemColumnsSumTheBudgetCodesBelowEachRow) {
    // Income of item 1 (cumulative), expenditure of item 2 in the span, keys without a
    // selector (cumulative of F = 1), and the selector alone (every F = -1 record).
    auto doc = Table(41, {"l;1;", "F;2", "1;2", "l"}, Span("03", "05"));
    EXPECT_EQ(doc->Type(), 41);
    EXPECT_EQ(Rows(*doc), Lines({
                              "01|科目01|300.3|30.05|30.06|1300.3|0",
                              "  0101|  科目0101|300.3|30.05|30.06|1300.3|0",
                              "    010101|    科目010101|100.1|30.05|30.06|1100.1|1",
                              "    010102|    科目010102|200.2|||200.2|1",
                              "02|科目02||50|50||0",
                              "  0201|  科目0201||50|50||0",
                              "    020101|    科目020101||50|50||1",
                              "03|科目03|||||1",
                          }));
    // The parents are no leaves: the totals of the leaves are the table's sums.
    Amount total;
    for (int row = 0; row < doc->RowCount(); ++row)
        if (doc->IsLeafRow(row))
            total += Amount::FromText(doc->m_rows[row][2]);
    EXPECT_EQ(total.Text(), QStringLiteral("300.30"));

    // Without full codes the levels show only their own part; empty rows go.
    CTgSheetConditions short_ = Span("03", "05", true);
    short_.fullLkx = false;
    doc = Table(41, {"l;1;", "F;2"}, short_);
    EXPECT_EQ(Rows(*doc), Lines({
                              "01|科目01|300.3|30.05|0",
                              "  01|  科目0101|300.3|30.05|0",
                              "    01|    科目010101|100.1|30.05|1",
                              "    02|    科目010102|200.2||1",
                              "02|科目02||50|0",
                              "  01|  科目0201||50|0",
                              "    01|    科目020101||50|1",
                          }));
}

TEST_F(YsSheet1DocTest, UnitRowsWithColumnsOfWiderCodesAndPairs) {
    // Rows units, columns 项 codes keyed by their 款 code and by a 类 code.
    auto doc = Table(4, {"l;0101;", "L;02;"}, Span("01", "12"));
    EXPECT_EQ(Rows(*doc), Lines({"1|一号单位|1100.1||1", "2|二号单位|200.2|59|1"}));
    // Rows 类款项目节 pairs, columns items: each 项 code with its 目节 codes below it.
    CTgSheetConditions c = Span("03", "05", true);
    c.units = QStringLiteral("1");
    doc = Table(71, {"l;1;", "L;2;"}, c);
    EXPECT_EQ(Rows(*doc), Lines({
                              "01|科目01|100.1|30.06|0",
                              "  0101|  科目0101|100.1|30.06|0",
                              "    010101|    科目010101|100.1|30.06|0",
                              "      01010101|      科目01|100.1|30.06|0",
                              "        0101010101|        科目0101|100.1||1",
                              "        0101010102|        科目0102||30.06|1",
                          }));
    EXPECT_EQ(doc->m_names.value(0), QStringLiteral("一号单位"));
}

TEST_F(YsSheet1DocTest, PairsOfCodesAsColumnsAndAsRows) {
    // Line of unit 1 on the 类 code 03, which has no 款 codes.
    AddP1(*m_central, 1, "04", 3, "03", "0101", 1, 7.5);
    // Rows items, columns pairs keyed at every level; a record without a 目节 code keys as "01-".
    auto doc = Table(
        17, {"l;010101-0101;", "l;0101-01;", "F;01-0102;02-01;", "L;020101-0101;", "l;01-;", "F;03-01;"},
        Span("03", "05"));
    EXPECT_EQ(Rows(*doc), Lines({
                              "1|财政拨款|100.1|300.3|||||1",
                              "2|基本支出|||80.05|50|||1",
                              "3|上年结余|||||1000|7.5|1",
                          }));
    // Rows pairs, columns units: one record feeds its 类款项 rows and the 目 and 节 rows below its
    // 项 code, in two columns where it is listed twice; the 03 line reaches the rows of 03 filled
    // up with 01 and 01; rows without amounts go.
    doc = Table(70, {"L;2;", "l;1;", "F", "F;1;2;"}, Span("01", "12", true));
    EXPECT_EQ(Rows(*doc), Lines({
                              "01|科目01||1100.1|30.06|30.06|0",
                              "  0101|  科目0101||1100.1|30.06|30.06|0",
                              "    010101|    科目010101||1100.1|30.06|30.06|0",
                              "      01010101|      科目01||100.1|30.06|30.06|0",
                              "        0101010101|        科目0101||100.1|||1",
                              "        0101010102|        科目0102|||30.06|30.06|1",
                              "02|科目02|59||59|59|0",
                              "  0201|  科目0201|59||59|59|0",
                              "    020101|    科目020101|59||59|59|0",
                              "      02010101|      科目01|59||59|59|0",
                              "        0201010101|        科目0101|59||59|59|1",
                              "03|科目03|||7.5|7.5|0",
                              "      03010101|      科目01|||7.5|7.5|0",
                              "        0301010101|        科目0101|||7.5|7.5|1",
                          }));
}

TEST_F(YsSheet1DocTest, TypeIsStoredPerFormAndConditionsAreChecked) {
    EXPECT_EQ(ReadSheetType(m_central.get(), 5), 41);
    StoreSheetType(*m_central, 5, 2, nullptr);
    StoreSheetType(*m_central, 5, 2, nullptr);
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9107 And CsN=5"), 1);
    EXPECT_EQ(Column(*m_central, "Select CsNa From SysCsTab Where Cs=9107"), QStringLiteral("2"));
    EXPECT_EQ(ReadSheetType(m_central.get(), 5), 2);
    EXPECT_EQ(SheetTypeCaption(2), QStringLiteral("核算单位×类"));

    struct Case {
        const char *units, *start, *end, *message;
        int field;
    };
    const Case cases[] = {
        {"1;2", "3", "7", "", -1},
        {"", "05", "04", "起止时间不正确！", -1},
        {"", "0", "04", "起止时间不正确！", -1},
        {"", "01", "13", "起止时间不正确！", -1},
        {"1;;2", "01", "12", "录入代码不合规范，请重输入！", 0},
        {";1", "01", "12", "录入代码不合规范，请重输入！", 0},
        {"1;", "01", "12", "录入代码不合规范，请重输入！", 0},
    };
    for (const Case &k : cases) {
        CTgSheetConditions c;
        c.units = QLatin1String(k.units);
        c.start = QLatin1String(k.start);
        c.end = QLatin1String(k.end);
        int field = 9;
        EXPECT_EQ(CheckSheetConditions(c, &field), QString::fromUtf8(k.message)) << k.units << k.start;
        EXPECT_EQ(field, k.field) << k.units << k.start;
    }
    CTgSheetConditions c;
    c.start = QStringLiteral("3");
    c.end = QStringLiteral("7");
    EXPECT_TRUE(CheckSheetConditions(c).isEmpty());
    EXPECT_EQ(c.start + c.end, QStringLiteral("0307"));
}

// A form stored as an earlier version delivered it (the code and name alone) gets the income and
// expenditure columns with their heads when the year file is opened; a form the operator changed
// keeps what it has, and a second run changes nothing.
TEST_F(YsSheet1DocTest, FormsStillAsDeliveredGetTheAmountColumns) {
    const auto store = [&](int form, const QString &nameHead) {
        CFormDefinition def;
        def.SetKeys(m_unit1.get(), CYsSheet1Doc::kFlag, form);
        def.SetStoredName(QStringLiteral("收支表"));
        def.nTopNum = 2;
        def.m_columns = QList<CFormColumn>(2);
        def.m_columns[0].Set(102, 1010, 0, 0, QStringLiteral("代码/STRING/LEFT"));
        def.m_columns[1].Set(103, 4040, 0, 0, QStringLiteral("名称/MDBSTRING/LEFT"));
        def.m_topWords = QList<CFormTopWord>(2);
        def.m_topWords[0].Set(1, 1, 1, 2, QStringLiteral("代码"));
        def.m_topWords[1].Set(2, 1, 2, 2, nameHead);
        def.Store();
    };
    store(1, QStringLiteral("名称"));
    store(2, QStringLiteral("单位名称"));
    const auto columns = [&](int form) {
        CFormDefinition def;
        def.SetKeys(m_unit1.get(), CYsSheet1Doc::kFlag, form);
        def.LoadAll();
        QStringList out;
        for (const CFormColumn &c : def.m_columns)
            out << c.sFormula;
        for (const CFormTopWord &w : def.m_topWords)
            out << QStringLiteral("%1,%2-%3,%4 %5")
                       .arg(w.nCol1)
                       .arg(w.nRow1)
                       .arg(w.nCol2)
                       .arg(w.nRow2)
                       .arg(w.sWords);
        return out.join(u'|').toStdString();
    };
    const std::string changed = columns(2);
    for (int run = 0; run < 2; ++run) {
        AddAmountColumnsToDeliveredForms(*m_unit1);
        EXPECT_EQ(columns(1), "代码/STRING/LEFT|名称/MDBSTRING/LEFT|收入/NUMBER/RIGHT/11/0/l|"
                              "支出/NUMBER/RIGHT/11/0/L|1,1-1,2 代码|2,1-2,2 名称|3,1-3,2 收入|4,1-4,2 支出");
        EXPECT_EQ(columns(2), changed);
    }
}

} // namespace
