// Text items and their line cutting, the list print settings on a real parameter table, and the
// list page layout (rows per page, page numbers, columns fitted to the paper).
#include "forms/ListPrint.h"
#include "platform/db/Recordset.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest.h>

// The width counts bytes, two for a Chinese character. Width 9 therefore holds four of them in 8
// bytes, because a fifth would be cut in half. Zero or a negative width turns cutting off.
TEST(PrintTextItem, LinesAreCutAtTheWidthWithoutSplittingAChineseCharacter) {
    const QString twelve = QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑");
    struct Case {
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {twelve, 10, {"甲乙丙丁戊", "己庚辛壬癸", "子丑"}},
        {twelve, 9, {"甲乙丙丁", "戊己庚辛", "壬癸子丑"}},
        {twelve, 0, {twelve}},
        {twelve, -3, {twelve}},
        {"ab甲cd", 3, {"ab", "甲c", "d"}}, // 3 bytes would split 甲: the line keeps 2
        {"abcdef", 1, {"ab", "cd", "ef"}}, // a width below 2 is 2
        {"a甲乙", 2, {"a", "甲", "乙"}},
        {"", 4, {""}},
        {"短", 4, {"短"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitTextItem(c.text, c.width), c.lines) << c.text.toStdString() << " / " << c.width;
}

TEST(PrintTextItem, StoredFormReadsBackAndStopsAtTheFirstNumberWithoutABlank) {
    CPrintTextItem item;
    item.m_nField = 1003;
    item.m_strName = QStringLiteral("单位名称");
    item.m_nX = 120;
    item.m_nY = 340;
    item.m_nHeight = 20;
    item.m_nWeight = 700;
    item.m_bItalic = 1;
    item.m_nUnderline = 1;
    item.m_nWidth = 24;
    item.m_strFace = QStringLiteral("楷体_GB2312");
    // The sixth number packs two fields, width * 10 + underline: 24 * 10 + 1 = 241. Reading splits
    // it again, so 32 below is width 3 with underline 2, and 5 is width 0 with underline 5.
    EXPECT_EQ(item.StoredValue(), "120 340 20 700 1 241 楷体_GB2312");
    CPrintTextItem back;
    // A leftover value must not show through: field 1003 still prints its name after ReadStored.
    back.m_strValue = "old";
    back.ReadStored(1003, item.m_strName, item.StoredValue());
    EXPECT_EQ(back, item);
    EXPECT_EQ(back.PrintedText(), "单位名称"); // a user field prints its name

    // Numbers read before the stop are kept and the rest take their defaults. In the second row x
    // and y are read despite the double blank, but the height stays 16 and the face 宋体.
    struct Case {
        QString stored;
        int x, y, height, underline, width;
        QString face;
    } cases[] = {
        {"10 20 30 400 0 5 ", 10, 20, 30, 5, 0, "宋体"}, // empty face: trailing blank
        {"10  20 30", 10, 20, 16, 0, 0, "宋体"},         // 30 has no blank after it
        {"", 0, 0, 16, 0, 0, "宋体"},
        {"1 2 3 4 0 32 黑体", 1, 2, 3, 2, 3, "黑体"},
    };
    for (const auto &c : cases) {
        CPrintTextItem i;
        i.ReadStored(5, "x", c.stored);
        EXPECT_EQ(QList<int>({i.m_nX, i.m_nY, i.m_nHeight, i.m_nUnderline, i.m_nWidth}),
                  QList<int>({c.x, c.y, c.height, c.underline, c.width}))
            << c.stored.toStdString();
        EXPECT_EQ(i.m_strFace, c.face);
        // Field 5, unlike 1003, does not fall back on its name, so it prints nothing without a
        // value.
        EXPECT_EQ(i.PrintedText(), "");
    }
}

TEST(ListPageLayout, RowsPerPageAndPageCount) {
    // A4 with defaults: 2970 - 400 - (80 + 80 + 120 + 80) = 2210 → 27 rows of 80.
    EXPECT_EQ(listprint::RowsPerPage(2970, 200, 200, 1, 80, 1, 80, 120, 80), 27);
    // Exactly one row fits, then none.
    EXPECT_EQ(listprint::RowsPerPage(840, 200, 200, 1, 80, 1, 80, 120, 80), 1);
    // 839 - 400 - 360 leaves 79, one short of a row of 80, while 840 leaves exactly 80. Part rows
    // are never counted.
    EXPECT_EQ(listprint::RowsPerPage(839, 200, 200, 1, 80, 1, 80, 120, 80), 0);
    // Pages round up, so 31 items at 10 rows need 4, yet an empty list still has one page.
    struct Case {
        int items, rows, pages;
    } cases[] = {{31, 10, 4}, {30, 10, 3}, {0, 10, 1}, {1, 10, 1}, {10, 10, 1}, {11, 10, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(listprint::PageCount(c.items, c.rows), c.pages) << c.items;
}

TEST(ListPageLayout, PageNumbersInHeadAndFootLines) {
    // A percent sign is dropped even when no 0 or 1 follows: 50% prints 50, and %a prints a.
    struct Case {
        QString line;
        QString printed;
    } cases[] = {
        {"   第 %0/%1 页", "   第 4/4 页"},
        {"%%1", "4"}, // the first % is dropped, the second reads the 1
        {"50%", "50"},
        {"%a%0", "a4"},
        {"无页码", "无页码"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(listprint::ExpandPageNumbers(c.line, 4, 4), c.printed) << c.line.toStdString();
    EXPECT_EQ(listprint::SplitLines("单位：\r\n日期："), (QStringList{"单位：", "日期："}));
    // An empty text gives one empty line, not an empty list.
    EXPECT_EQ(listprint::SplitLines(""), QStringList{""});
}

TEST(ListPageLayout, ColumnsFillTheSpaceBetweenTheMargins) {
    // Each width becomes width * space / sum: 100 * 4000 / 400 = 1000. The division cuts, so three
    // equal columns in 100 get 33 each and 1 stays unused. Widths that sum to zero stay zero
    // instead of dividing by it.
    struct Case {
        QList<int> widths;
        int space;
        QList<int> scaled;
    } cases[] = {
        {{100, 300}, 4000, {1000, 3000}},
        {{50, 50, 100}, 1000, {250, 250, 500}},
        {{1, 1, 1}, 100, {33, 33, 33}},
        {{0, 0}, 1000, {0, 0}},
        {{}, 1000, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(listprint::ScaleColumns(c.widths, c.space), c.scaled);
}

TEST(ListPageLayout, MarginWarningNamesTheLastSideInsideTheBorder) {
    // The margins run left, top, right, bottom. In leftAndRight both 30 and 40 lie inside the
    // border of 50, and the right one, checked later, gives the message.
    const int fine[4] = {200, 200, 200, 200};
    const int leftAndRight[4] = {30, 200, 40, 200};
    const int top[4] = {200, 30, 200, 200};
    EXPECT_EQ(listprint::MarginWarning(fine, 50, 50), "");
    EXPECT_EQ(listprint::MarginWarning(leftAndRight, 50, 50), "右边纸边距太小！");
    EXPECT_EQ(listprint::MarginWarning(top, 50, 50), "上边纸边距太小！");
}

TEST(ListPageLayout, PaperTextChecks) {
    // Two margins of 300 take 600, so a width of 600 just passes and 550 is refused. A width of
    // 400 is stopped earlier as too small.
    const int margins[4] = {300, 300, 300, 300};
    struct Case {
        QString text;
        QString message;
        int control, width, length;
    } cases[] = {
        {"2000x1000 自定义", "", 0, 2000, 1000},
        {"1840 x 2600 16开", "", 0, 1840, 2600},
        {"x 2000", "未录入有效的纸张宽度！", 0, 2100, 2970},
        {"400 x 3000", "纸张太小！", 0, 2100, 2970},
        {"3000", "", 0, 3000, 2970}, // no length: it stays
        {"600 x 3000", "", 0, 600, 3000},
        {"550 x 3000", "纸张宽度无法与纸边距匹配！", 1, 2100, 2970},
        {"2000 x 550", "纸张长度无法与纸边距匹配！", 2, 2100, 2970},
    };
    for (const auto &c : cases) {
        // Width and length go in as the present paper and change only when the text is accepted,
        // so a refused text leaves 2100 and 2970. Control starts at -1 to show that the call sets
        // it in each case: 1 when the width clashes with the margins, 2 when the length does, and
        // 0 otherwise.
        int width = 2100, length = 2970, control = -1;
        EXPECT_EQ(listprint::CheckPaper(c.text, margins, width, length, &control), c.message)
            << c.text.toStdString();
        EXPECT_EQ(control, c.control) << c.text.toStdString();
        EXPECT_EQ(width, c.width) << c.text.toStdString();
        EXPECT_EQ(length, c.length) << c.text.toStdString();
    }
}

namespace {

class ListPrintSettingsTest : public YearFileFixture {
protected:
    // Reads the rows of one key straight from the table, so the tests see what Save wrote without
    // relying on Load. Val turns the stored name into a number, which makes the map sort by value
    // and not as text.
    QMap<int, QString> Stored(int key) {
        QMap<int, QString> rows;
        platform::Recordset rs(&Db());
        rs.Open(QStringLiteral("Select Val(CsNa),RTrim(CsVal) From SysCsTab Where Cs=9002 And CsN=") +
                QString::number(key));
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.insert(int(rs.GetDouble(0)), rs.GetText(1));
        return rows;
    }
};

} // namespace

TEST_F(ListPrintSettingsTest, OnlyTheTextsAndChangedSettingsAreStoredAndReadBack) {
    CListPrintSettings s;
    s.m_nKey = 947;
    s.Save(&Db());
    // With nothing changed, only the three texts under 10 to 12 are written; the empty ones get a
    // row too.
    EXPECT_EQ(Stored(947), (QMap<int, QString>{{10, ""}, {11, ""}, {12, "   第 %0/%1 页"}}));
    CListPrintSettings defaults;
    defaults.m_nKey = 947;
    // A value off its default before Load shows that a setting without a row is reset to the
    // default, here 120, and not left as it was.
    defaults.m_heights[0] = 1;
    defaults.Load(&Db());
    EXPECT_EQ(defaults.RowsToWrite(), CListPrintSettings().RowsToWrite());
    EXPECT_EQ(defaults.m_heights[0], 120);

    // Quotes and percent signs in the texts are stored as typed; landscape A4 stays portrait
    // on file.
    s.m_texts[0] = QStringLiteral("O'Brien 的 %1 清单");
    s.m_texts[1] = QStringLiteral("单位：'财务'\r\n第 %0 页");
    s.m_heights[3] = 100;
    s.m_margins[2] = 150;
    s.m_colors[1] = 0x0000FF;
    s.m_bLandscape = 1;
    s.m_fonts[3].lfWeight = 700;
    s.m_fonts[0].lfFaceName = QStringLiteral("宋体");
    s.Save(&Db());
    const QMap<int, QString> rows = Stored(947);
    // Nine rows: the three texts and the six settings changed above. In the font keys the hundreds
    // are the font counted from 1, so 404 is the weight of m_fonts[3] and 113 the face of
    // m_fonts[0].
    EXPECT_EQ(rows.keys(), (QList<int>{3, 10, 11, 12, 22, 41, 50, 113, 404}));
    EXPECT_EQ(rows.value(10), s.m_texts[0]);
    EXPECT_EQ(rows.value(11), s.m_texts[1]);

    CListPrintSettings back;
    back.m_nKey = 947;
    back.Load(&Db());
    EXPECT_EQ(back.m_nPaperWidth, 2970); // as the paper lies
    EXPECT_EQ(back.m_nPaperLength, 2100);
    // Load turned the paper for landscape, while s still holds its portrait sizes with only the
    // flag set. Without the swap the two lists of rows would differ in the paper size.
    std::swap(back.m_nPaperWidth, back.m_nPaperLength);
    EXPECT_EQ(back.RowsToWrite(), s.RowsToWrite());
    EXPECT_EQ(back.m_fonts[3], s.m_fonts[3]);
    EXPECT_EQ(back.m_texts[1], s.m_texts[1]);
    // Saving under key 947 leaves the neighbouring key without rows.
    EXPECT_TRUE(Stored(948).isEmpty());
}

TEST_F(ListPrintSettingsTest, AFailingSaveKeepsTheRowsThatWereThere) {
    CListPrintSettings s;
    s.m_nKey = 12;
    s.m_texts[0] = QStringLiteral("旧标题");
    s.Save(&Db());
    // A page foot longer than the column holds refuses the third insert: the delete and the
    // first inserts are undone.
    s.m_texts[2] = QString(300, QLatin1Char('x'));
    // The title changes as well, so the old one read back below can only come from the undone
    // delete.
    s.m_texts[0] = QStringLiteral("新标题");
    // The error must reach the caller; Save may not swallow it after undoing its work.
    EXPECT_THROW(s.Save(&Db()), platform::DbError);
    EXPECT_EQ(Stored(12).value(10), "旧标题");
    // All three text rows are back, not just the title.
    EXPECT_EQ(Stored(12).size(), 3);
}
