// Computed columns, column ranges, "@nn" references and the scaling of number columns of a
// grid document, and the document's title.
#include "forms/TqDoc.h"
#include "platform/message/MessageService.h"
#include "tests/forms/ColumnsDoc.h"
#include "ui/CaculateChild.h"

#include <gtest/gtest.h>

TEST(ColumnRangeTest, RangesExpandToSums) {
    struct Case {
        QString formula, expected;
    } cases[] = {
        {"#c2:4*2", "(#c2+#c3+#c4)*2"},
        {"#c5:3", "(#c3)"},
        {"#c2:2", "(#c2)"},
        {"#c1+#c2:3-#c4:5", "#c1+(#c2+#c3)-(#c4+#c5)"},
        {"#c1", "#c1"},
        {"2:#c1*2", "2:#c1*2"}, // a label, not a range: left of ":" is too short
        {"#x2:3", "#x2:3"},     // not a column
        {"#c2:", "#c2:"},       // nothing after the colon
        {"sum(#c1,#c2):3", "sum(#c1,(#c2+#c3)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CTqDoc::ExpandColumnRanges(c.formula), c.expected) << c.formula.toStdString();
    // A range of absurd length is cut instead of building a formula of any size.
    EXPECT_LT(CTqDoc::ExpandColumnRanges("#c1:99999999").size(), 20000);
}

TEST(ColumnFormulaTest, LabelsOrderTheFormulasAndLaterOnesSeeEarlierResults) {
    ColumnsDoc doc({{"数量/NUMBER/RIGHT/10"},
                    {"两倍/NUMBER/RIGHT/02/0/2:#c1*2"},
                    {"加一/NUMBER/RIGHT/02/0/#c1+1"},
                    {"再倍/NUMBER/RIGHT/02/0/5:#c3*2 // 加一的两倍"},
                    {"名称/STRING/LEFT/00"},
                    {"合并/STRING/LEFT/02/0/#c5+\"-\"+str(#c1)"},
                    {"区间/NUMBER/RIGHT/02/0/#c1:3"}});
    doc.AddRow({"1,000", "", "", "", "甲", "", ""});
    doc.AddRow({"", "x", "", "", "", "", ""});
    doc.AddRow({"abc", "", "", "", "乙\"", "", ""});
    doc.ComputeColumnFormulas();
    // Column 3 (no label) first, then column 2 (label 2), then column 4 (label 5) sees column 3's
    // new value. Column 7 (no label) runs before column 2: it adds column 1, column 2 as it was
    // and column 3 as computed.
    EXPECT_EQ(doc.m_rows[0], (QStringList{"1,000", "2000", "1001", "2002", "甲", "甲-1000", "2001"}));
    // "x" in a number column is no number: the range over it fails.
    EXPECT_EQ(doc.m_rows[1], (QStringList{"", "", "1", "2", "", "-", ""}));
    // A cell's text is data: neither a number column's letters nor a quote in a text column is
    // read as formula text; formulas reading them fail and leave their cells empty.
    EXPECT_EQ(doc.m_rows[2], (QStringList{"abc", "", "", "", "乙\"", "", ""}));
}

TEST(ColumnFormulaTest, PreparingGivesOneVariablePerColumnAndRefusesUnclosedQuotes) {
    ColumnsDoc doc({{"名称/STRING/LEFT/00"}, {"金额/NUMBER/RIGHT/12/0/#c2*1"}});
    CCaculateChild evaluator;
    QList<int> positions;
    QStringList formulas;
    EXPECT_FALSE(doc.PrepareColumnFormulas(evaluator, positions, formulas)); // no row yet
    doc.AddRow({"a", "1"});
    ASSERT_TRUE(doc.PrepareColumnFormulas(evaluator, positions, formulas));
    EXPECT_EQ(positions, QList<int>{1});
    ASSERT_EQ(evaluator.m_vars.m_vars.GetSize(), 2);
    EXPECT_EQ(evaluator.m_vars.m_vars[0].m_strVar, QStringLiteral("#c1"));
    EXPECT_EQ(evaluator.m_vars.m_vars[0].m_nType, CCaculate::kText);
    EXPECT_EQ(evaluator.m_vars.m_vars[1].m_nType, CCaculate::kNumber);

    ColumnsDoc bad({{"金额/NUMBER/RIGHT/12/0/#c1+\"a//b"}});
    bad.AddRow({"1"});
    platform::ScriptedMessageBoxes boxes({1});
    CCaculateChild again;
    EXPECT_FALSE(bad.PrepareColumnFormulas(again, positions, formulas));
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(boxes.Texts()[0], QStringLiteral("栏公式：“#c1+\"a//b”出错！"));
    bad.ComputeColumnFormulas();
    EXPECT_EQ(bad.m_rows[0][0], QStringLiteral("1"));
}

TEST(ColumnFormulaTest, AtReferencesStandForAnotherColumnsFormula) {
    ColumnsDoc doc({{"数量/NUMBER/RIGHT/10"},
                    {"单价/NUMBER/RIGHT/02/0/#c1*3"},
                    {"金额/NUMBER/RIGHT/02/0/(@02)+1"},
                    {"备注/0/LEFT/02/0/@02"}});
    EXPECT_EQ(doc.m_formulas[2], QStringLiteral("(#c1*3)+1"));
    EXPECT_EQ(doc.m_formulas[3], QStringLiteral("@02")); // a column of input type "0" takes none
    doc.AddRow({"2", "", "", ""});
    doc.ComputeColumnFormulas();
    EXPECT_EQ(doc.m_rows[0].mid(0, 3), (QStringList{"2", "6", "7"}));
}

TEST(ColumnScaleTest, NumberColumnsAreScaledToTheirDecimals) {
    ColumnsDoc doc(
        {{"千元/NUMBER/RIGHT/10/-3", 0, 4}, {"名称/STRING/LEFT/00/2"}, {"元/NUMBER/RIGHT/10/0", 2, 2}});
    EXPECT_EQ(doc.ScaleNumberColumns(), 3); // no row: nothing to do
    doc.AddRow({"1,234.50", "1234", "1234.5"});
    doc.AddRow({"", "", "0"});
    doc.AddRow({"-2500", "x", "1,234,567.891"});
    EXPECT_EQ(doc.ScaleNumberColumns(), 3);
    EXPECT_EQ(doc.m_rows[0], (QStringList{"1.2345", "1234", "1234.5"}));
    EXPECT_EQ(doc.m_rows[1], (QStringList{"", "", ""}));
    EXPECT_EQ(doc.m_rows[2], (QStringList{"-2.5", "x", "1234567.89"}));
}

TEST(TqDocTitleTest, LongNamesAreCutWithoutSplittingACharacter) {
    const QString a27(27, QLatin1Char('a'));
    struct Case {
        QString name, title;
    } cases[] = {
        {"记账凭证", "记账凭证"},
        {QString(30, QLatin1Char('a')), QString(30, QLatin1Char('a'))},
        {QString(31, QLatin1Char('a')), QString(28, QLatin1Char('a')) + "..."},
        // A double-byte character straddling byte 28 is left out: 27 bytes remain.
        {a27 + "汉字", a27 + "..."},
        {"a" + QString(15, QChar(0x6C49)), "a" + QString(13, QChar(0x6C49)) + "..."},
        {QString(15, QChar(0x6C49)), QString(15, QChar(0x6C49))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CTqDoc::TitleFor(c.name), c.title) << c.name.toStdString();
}
