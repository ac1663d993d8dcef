// The totals line of a grid form: its columns, its rows on the screen and on each printed page,
// computed columns over the totals, and the caption.
#include "forms/FormTotals.h"
#include "tests/forms/ColumnsDoc.h"

#include <gtest/gtest.h>

using namespace forms;

namespace {
// 名称 | 数量 (summed) | 单价 (no total) | 金额 (computed, summed, label 1) | 均价 (computed, shown)
ColumnsDoc SalesDoc() {
    return ColumnsDoc({{"名称/STRING/LEFT/00"},
                       {"数量/NUMBER/RIGHT/10", 0, 2},
                       {"单价/NUMBER/RIGHT/00", 2, 2},
                       {"金额/NUMBER/RIGHT/12/0/1:#c2*#c3", 2, 2},
                       {"均价/NUMBER/RIGHT/22/0/#c4/#c2", 2, 4}});
}
} // namespace

TEST(FormTotalsTest, PageAndCumulativeTotalsOverThreePages) {
    ColumnsDoc doc = SalesDoc();
    // Seven rows, three per page: pages hold rows 0-2, 3-5 and 6.
    const QStringList quantities{"1", "2", "3", "1,000", "20", "30", "4"};
    for (const QString &q : quantities)
        doc.AddRow({"货", q, "2.50", "", ""});
    doc.ComputeColumnFormulas();
    EXPECT_EQ(doc.m_rows[3][3], QStringLiteral("2500")); // the separator is read in formulas too

    struct Case {
        bool printing, pageTotals;
        int firstRow;
        QString quantity, amount, average;
    } cases[] = {
        {false, false, 3, "1060", "2650", "2.5"}, // the screen: every row
        {true, true, 0, "6", "15", "2.5"},
        {true, true, 3, "1050", "2625", "2.5"}, // thousands separators count
        {true, true, 6, "4", "10", "2.5"},
        {true, false, 0, "6", "15", "2.5"},
        {true, false, 3, "1056", "2640", "2.5"}, // cumulative: from the first row
        {true, false, 6, "1060", "2650", "2.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.printing << c.pageTotals << c.firstRow);
        const QStringList texts =
            ComputeTotals(doc, TotalsRowRange(c.printing, c.pageTotals, c.firstRow, 3, doc.RowCount()));
        ASSERT_EQ(texts.size(), 5);
        EXPECT_EQ(texts[1], c.quantity);
        EXPECT_EQ(texts[2], QString()); // not summed: no value
        EXPECT_EQ(texts[3], c.amount);  // summed computed column: its sum
        // A shown computed column: its formula over the totals (it runs before 金额's label 1).
        EXPECT_EQ(texts[4], c.average);
    }
    EXPECT_EQ(TotalsValueText(doc, 1, "1060"), QStringLiteral("1,060"));
    EXPECT_EQ(TotalsValueText(doc, 3, "2650"), QStringLiteral("2,650.00"));
    EXPECT_EQ(TotalsValueText(doc, 3, ""), QString());
}

// The totals count each cell to the millionth, rounded half away from zero, and add exactly:
// no sum drifts, however large or long.
TEST(FormTotalsTest, SumsAreExactToTheMillionth) {
    struct Case {
        QStringList cells;
        QString total;
    } cases[] = {
        {{"9999999999.999999", "0.000001"}, "10000000000"},
        {{"123456789012.345678", "0.000001"}, "123456789012.345679"},
        {{"1234567890.123456", "1234567890.123456", "1234567890.123456"}, "3703703670.370368"},
        {{"0.1", "0.2", "-0.3"}, ""},
        {{"0.0000005", "0.0000005"}, "0.000002"},
        {{"-0.0000005", "0.00000049"}, "-0.000001"},
        {{"1,000,000.0000015", "-1"}, "999999.000002"},
        {{"9,999,999.999999", "x", "1e5", ""}, "9999999.999999"},
    };
    for (const Case &c : cases) {
        ColumnsDoc doc({{"名称/STRING/LEFT/00"}, {"金额/NUMBER/RIGHT/10", 0, 6}});
        for (const QString &cell : c.cells)
            doc.AddRow({"x", cell});
        const QStringList texts = ComputeTotals(doc, TotalsRowRange(false, false, 0, 10, doc.RowCount()));
        EXPECT_EQ(texts.value(1), c.total) << c.cells.join(' ').toStdString();
    }
    // A long column of cents adds up to the cent.
    ColumnsDoc doc({{"名称/STRING/LEFT/00"}, {"金额/NUMBER/RIGHT/10", 2, 2}});
    for (int i = 0; i < 100000; ++i)
        doc.AddRow({"x", "0.01"});
    doc.AddRow({"x", "12345678901.23"});
    const QStringList texts = ComputeTotals(doc, TotalsRowRange(false, false, 0, 10, doc.RowCount()));
    EXPECT_EQ(texts.value(1), "12345679901.23");
    EXPECT_EQ(TotalsValueText(doc, 1, texts.value(1)), "12,345,679,901.23");
    EXPECT_EQ(TotalsValueText(doc, 1, "0.005"), "0.01");
    EXPECT_EQ(TotalsValueText(doc, 1, "-2.675"), "-2.68");
}

TEST(FormTotalsTest, WhichColumnsCount) {
    ColumnsDoc doc = SalesDoc();
    const bool numeric[] = {false, true, true, true, true};
    const bool summed[] = {false, true, false, true, false};
    const bool shown[] = {false, true, false, true, true};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(IsTotalsNumericColumn(doc, c), numeric[c]) << c;
        EXPECT_EQ(IsSummedColumn(doc, c), summed[c]) << c;
        EXPECT_EQ(ShowsTotalsValue(doc, c), shown[c]) << c;
    }
    ColumnsDoc computedText({{"说明/STRING/LEFT/02/0/\"x\""}});
    EXPECT_TRUE(IsTotalsNumericColumn(computedText, 0));
}

TEST(FormTotalsTest, NumberCellsShowWithTheirSeparators) {
    ColumnsDoc doc = SalesDoc();
    struct Case {
        int column;
        QString text, shown;
    } cases[] = {
        {2, "1234.5", "1,234.50"},
        {2, "1,234.5", "1,234.50"},
        {2, " 12 ", "12.00"},
        {2, "", ""},
        {2, "0", ""},
        {2, "abc", ""},
        {1, "1000", "1,000"},
        {1, "-1,000.256", "-1,000.26"},
        {1, ".5", "0.5"},
        {1, "-", ""},
        {1, "1.2.3", ""},
        {1, "1e5", ""},
        {1, "--1", ""},
        {1, "１２", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatNumberCell(doc, c.column, c.text), c.shown) << c.text.toStdString();
}

TEST(FormTotalsTest, CaptionColumnAndSpreading) {
    struct ColumnCase {
        QList<ColumnsDoc::Column> columns;
        QList<int> widths;
        int expected;
    } columnCases[] = {
        {{{"a/STRING"}, {"b/STRING"}, {"n/NUMBER"}}, {4, 6, 8}, 1},
        {{{"a/STRING"}, {"b/STRING"}}, {6, 6}, 0}, // equal widths: the leftmost
        // The first run of non-numeric columns only, even when it lies right of a number.
        {{{"n/NUMBER"}, {"a/STRING"}, {"m/NUMBER"}, {"b/STRING"}}, {9, 5, 9, 12}, 1},
        {{{"n/NUMBER"}, {"k/STRING/LEFT/02/0/1"}}, {9, 9}, -1}, // all numeric
        {{{"a/STRING"}, {"b/STRING"}}, {0, 0}, -1},             // no width
    };
    for (const ColumnCase &c : columnCases) {
        ColumnsDoc doc(c.columns);
        doc.m_displayWidths = c.widths;
        EXPECT_EQ(TotalsCaptionColumn(doc), c.expected);
    }
    struct CaptionCase {
        bool pageOrScreen;
        int width;
        QString caption;
    } captions[] = {
        {true, 6, "合计"},  {true, 7, "合 计"},  {true, 10, "合  计"},
        {false, 4, "累计"}, {false, 9, "累 计"}, {false, 13, "累   计"},
    };
    for (const CaptionCase &c : captions)
        EXPECT_EQ(TotalsCaption(c.pageOrScreen, c.width), c.caption) << c.width;
}

TEST(FormTotalsTest, RowRangesAreCutAtTheLastRow) {
    struct Case {
        bool printing, pageTotals;
        int first, perPage, rows, from, end;
    } cases[] = {
        {false, true, 5, 3, 7, 0, 7}, {true, true, 6, 3, 7, 6, 7}, {true, false, 6, 3, 7, 0, 7},
        {true, true, 0, 50, 7, 0, 7}, {true, true, 9, 3, 7, 9, 9},
    };
    for (const Case &c : cases) {
        const TotalsRange r = TotalsRowRange(c.printing, c.pageTotals, c.first, c.perPage, c.rows);
        EXPECT_EQ(r.first, c.from);
        EXPECT_EQ(r.end, c.end);
    }
}
