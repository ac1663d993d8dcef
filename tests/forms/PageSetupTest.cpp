// The form page setup's lengths and checks, and the card views' print page record with its
// paper text, on a real parameter table.
#include "app/DataAccess.h"
#include "forms/FormPageSettings.h"
#include "forms/ListViewPrintSettings.h"
#include "forms/PageSetupRules.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest.h>

using namespace pagesetup;

namespace {

// Lengths in millimetres as the dialog shows them, in the order of the Field values: width,
// length, row spacing, top, then the other margins. Tests change single entries by their Field
// index.
Texts A4Texts() {
    return {"210.0", "297.0", "2.5", "20.0", "20.0", "20.0", "20.0"};
}

} // namespace

// Starts from valid A4 texts, overwrites the typed fields and expects the first complaint. Field
// -1 with an empty message means that the page passed.
TEST(PageSetupRules, ChecksRefuseInTheirOrderWithTheirFieldAndMessage) {
    const QString width = QStringLiteral("无效的页面宽度，\r\r输入另一个数。");
    const QString noLength = QStringLiteral(
        "所给页面除去页头和页脚长度已没有打印区域，\r\r请重新调整页长、页头和页脚之间的长度。");
    const QString noWidth = QStringLiteral(
        "所给页面除去左右边距外，已没有打印区域，\r\r请重新调整页宽、页左边距和页右边距之间的长度。");
    // The cases fix the limits from both sides. Margins of 80 and 81 leave 210 - 161 = 49 mm
    // across and are refused, while 80 and 80 leave 50 mm and pass. A page that is too narrow
    // inside is reported on Width, one that is too short on Bottom.
    struct Case {
        QList<QPair<Field, QString>> typed;
        int field;
        QString message;
    } cases[] = {
        {{}, -1, {}},
        {{{Width, "9.9"}}, Width, width},
        {{{Width, "1000"}}, Width, width},
        {{{Width, "21a"}}, Width, width},
        {{{Width, ""}}, Width, width},
        {{{Length, "-5"}}, Length, QStringLiteral("无效的页面长度，\r\r输入另一个数。")},
        {{{RowSpacing, "0"}}, RowSpacing, QStringLiteral("打印行间距无效，\r\r输入另一个数。")},
        {{{Top, "297"}}, Top, QStringLiteral("无效的页头长度，\r\r输入另一个数。")},
        {{{Top, "150"}, {Bottom, "140"}}, Bottom, noLength}, // 7 mm remain
        {{{Left, "210.1"}}, Left, QStringLiteral("无效的页左边距，\r\r输入另一个数。")},
        {{{Right, "1e3"}}, Right, QStringLiteral("无效的页右边距，\r\r输入另一个数。")},
        {{{Left, "80"}, {Right, "81"}}, Width, noWidth}, // 49 mm remain
        {{{Left, "80"}, {Right, "80"}}, -1, {}},
    };
    for (const Case &c : cases) {
        // Taken afresh for each case, so an entry typed in one case does not carry over into the
        // next.
        Texts texts = A4Texts();
        for (const auto &t : c.typed)
            texts[t.first] = t.second;
        Values values{};
        const Check check = CheckTexts(texts, values);
        // Converts the texts to numbers in values and names the first field at fault.
        SCOPED_TRACE(c.typed.isEmpty() ? std::string("A4") : c.typed.first().second.toStdString());
        EXPECT_EQ(check.field, c.field);
        EXPECT_EQ(check.message, c.message);
    }
}

// The record holds tenths of a millimetre and the page as printed, while the dialog shows
// millimetres and the upright page. 2970 by 2100 is therefore shown as 210.0 by 297.0.
TEST(PageSetupRules, LengthsGoInAsCutTenthsAndLandscapeIsShownAsPortrait) {
    CFormPageSettings landscape;
    // Zero makes it visible whether Apply touches the record: it has to stay 0 when nothing
    // changed and becomes 1 once lengths are changed.
    landscape.PageCopies = 0;
    landscape.PageWidth = 2970;
    landscape.PageLength = 2100;
    landscape.PageRow = 50;
    const Texts shown = ShownTexts(landscape);
    EXPECT_EQ(shown[Width], "210.0");
    EXPECT_EQ(shown[Length], "297.0");
    EXPECT_EQ(shown[RowSpacing], "5.0");

    // OK without changes leaves the record as it was.
    Values values{};
    ASSERT_TRUE(CheckTexts(shown, values).Passed());
    CFormPageSettings copy = landscape;
    // The last argument is true for portrait and false for landscape. The upright 210 by 297 is
    // turned back to 2970 by 2100, which equals the record at the start.
    Apply(copy, values, false);
    EXPECT_EQ(copy, landscape);
    EXPECT_EQ(copy.PageCopies, 0);

    // Typed lengths: hundredths are cut, tenths survive binary rounding.
    Texts typed = A4Texts();
    // 210.07 mm is 2100.7 tenths and is stored as 2100, cut and not rounded.
    typed[Width] = "210.07";
    typed[RowSpacing] = "2.5";
    // 2.3 has no exact binary form. A plain cut after multiplying could lose a tenth, so the
    // result has to be 23 and not 22.
    typed[Top] = "2.3";
    ASSERT_TRUE(CheckTexts(typed, values).Passed());
    Apply(copy, values, true);
    EXPECT_EQ(copy.PageWidth, 2100);
    EXPECT_EQ(copy.PageLength, 2970);
    EXPECT_EQ(copy.PageRow, 25);
    EXPECT_EQ(copy.PageTop, 23);
    EXPECT_EQ(copy.PageCopies, 1);
    // Turned to landscape the record holds the page as printed.
    Apply(copy, values, false);
    // The same values applied as landscape swap width and length. No new check of the texts is
    // needed.
    EXPECT_EQ(copy.PageWidth, 2970);
    EXPECT_EQ(copy.PageLength, 2100);
}

// A delta of -1 makes the value larger and 1 makes it smaller, by 0.1 mm, as the last two checks
// show: 210 becomes 210.1 or 209.9.
TEST(PageSetupRules, SpinsStepWithinThePage) {
    const Values a4 = {210, 297, 2.5, 20, 20, 20, 20};
    Values full = a4;
    // Left and right margin together take 210.1 mm of a page 210 mm wide. From here a narrower
    // page or a wider left margin is refused, while a smaller left margin is allowed.
    full[Left] = 105;
    full[Right] = 105.1; // nothing left across
    struct Case {
        Values values;
        Field field;
        int delta;
        // The refusals besides the full page come from the ends of the range: a row spacing or top
        // margin of 0 cannot shrink, and a width of 10000 cannot grow.
        bool allowed;
    } cases[] = {
        {a4, Width, -1, true},
        {a4, Width, 1, true},
        {full, Width, 1, false},
        {full, Left, -1, false},
        {full, Left, 1, true},
        {a4, RowSpacing, -1, true},
        {{210, 297, 0, 20, 20, 20, 20}, RowSpacing, 1, false},
        {{10000, 297, 2.5, 20, 20, 20, 20}, Width, -1, false},
        {{210, 297, 2.5, 0, 20, 20, 20}, Top, 1, false},
        {a4, Bottom, 1, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanStep(c.field, c.delta, c.values), c.allowed) << c.field << " " << c.delta;
    EXPECT_DOUBLE_EQ(Stepped(Width, -1, a4), 210.1);
    EXPECT_DOUBLE_EQ(Stepped(Width, 1, a4), 209.9);
}

TEST(PageSetupRules, RegionListNamesStylesAndColours) {
    CLogFont f;
    f.lfItalic = 1;
    // The style name combines italic with weight. 400 counts as regular and both 600 and 700 as
    // bold, so the limit lies above 400 and not above 600.
    f.lfWeight = 700;
    EXPECT_EQ(FontStyleName(f), "粗斜");
    f.lfWeight = 400;
    EXPECT_EQ(FontStyleName(f), "斜体");
    f.lfItalic = 0;
    EXPECT_EQ(FontStyleName(f), "常规");
    f.lfWeight = 600;
    EXPECT_EQ(FontStyleName(f), "粗体");
    // The colour value holds red in its lowest byte, then green, then blue. 0x808000 therefore has
    // no red, and 0x0000FF is pure red. A value outside the named colours gets the text for a
    // custom colour.
    EXPECT_EQ(ColourName(0x808000), "深青色"); // (0,128,128)
    EXPECT_EQ(ColourName(0x0000FF), "红色");
    EXPECT_EQ(ColourName(0x030201), "自定义色");
}

namespace {
// Reads the stored rows directly, so the tests see which codes were written and not just what Load
// makes of them.
class ListViewPrintSettingsTest : public YearFileFixture {
protected:
    // CsNa holds the code as text. Val makes the order numeric; as text 204 would come before 30.
    // A code stored twice would show up twice in the list.
    QStringList StoredCodes(int key) {
        QStringList codes;
        platform::Recordset rs(&Db());
        for (rs.Open(
                 QStringLiteral("Select Val(CsNa) From SysCsTab Where Cs=9003 And CsN=? Order By Val(CsNa)"),
                 {key});
             !rs.IsEOF(); rs.MoveNext())
            codes << QString::number(rs.GetLong(0));
        return codes;
    }
    // The code goes into the query as text, because CsNa is a text column.
    QString Stored(int key, int code) {
        return QueryStringValue(Db(), QStringLiteral("Select RTrim(CsVal) From SysCsTab Where Cs=9003 And "
                                                     "CsN=%1 And CsNa='%2'")
                                          .arg(QString::number(key), QString::number(code)));
    }
};
} // namespace

TEST_F(ListViewPrintSettingsTest, ANeverSavedRecordIsA4PortraitWithItsFonts) {
    CListViewPrintSettings s;
    // The key chooses the rows in SysCsTab, so it is set before Load or Save.
    s.m_nKey = 7;
    s.Load(&Db());
    EXPECT_EQ(s.m_nWidth, 2100);
    EXPECT_EQ(s.m_nLength, 2970);
    EXPECT_EQ(s.m_bLandscape, 0);
    // Checks the sum of the four margins, 80 mm in all, and not the single values.
    EXPECT_EQ(s.m_nLeft + s.m_nTop + s.m_nRight + s.m_nBottom, 800);
    EXPECT_TRUE(s.m_strTitle.isEmpty());
    EXPECT_EQ(s.m_titleFont.lfFaceName, "黑体");
    EXPECT_EQ(s.m_titleFont.lfHeight, 24);
    EXPECT_EQ(s.m_bodyFont.lfFaceName, "宋体");
    EXPECT_EQ(s.m_bodyFont.lfHeight, 12);
}

TEST_F(ListViewPrintSettingsTest, SavingWritesOnlyChangedCodesBesideTitleAndScreen) {
    CListViewPrintSettings s;
    s.m_nKey = 7;
    s.m_strTitle = QStringLiteral("员工卡片");
    s.m_nScreenWidth = 800;
    s.m_nScreenHeight = 600;
    // Paper, margins and fonts still have their default values and are left out. Title and screen
    // size alone give the codes 10, 60 and 61.
    s.Save(&Db());
    EXPECT_EQ(StoredCodes(7), (QStringList{"10", "60", "61"}));

    // Landscape A3 with a bold body font and a red title; saved again the rows are replaced.
    s.m_nWidth = 2970;
    s.m_nLength = 4200;
    s.m_bLandscape = 1;
    s.m_bodyFont.lfWeight = 700;
    s.m_bodyFont.lfFaceName = QStringLiteral("楷体_GB2312");
    s.m_crTitle = 0x0000FF;
    // Six fields were changed since the first save and six codes are added. The codes written
    // before must not appear a second time.
    s.Save(&Db());
    EXPECT_EQ(StoredCodes(7), (QStringList{"10", "30", "31", "40", "50", "60", "61", "204", "213"}));
    EXPECT_EQ(Stored(7, 30), "2970");
    EXPECT_EQ(Stored(7, 31), "4200");
    EXPECT_EQ(Stored(7, 213), "楷体_GB2312");
    // Rows belong to one key, so the neighbouring key 8 stays empty.
    EXPECT_TRUE(StoredCodes(8).isEmpty());

    // A fresh object starts from the defaults, so whatever matches below came from the table.
    // Width and length are stored upright as 2970 and 4200 and come back swapped because the
    // landscape flag is set.
    CListViewPrintSettings back;
    back.m_nKey = 7;
    back.Load(&Db());
    EXPECT_EQ(back.m_nWidth, 4200); // as printed
    EXPECT_EQ(back.m_nLength, 2970);
    EXPECT_EQ(back.m_strTitle, "员工卡片");
    EXPECT_EQ(back.m_bodyFont, s.m_bodyFont);
    EXPECT_EQ(back.m_crTitle, 0x0000FF);
    EXPECT_EQ(back.m_nScreenHeight, 600);
    // Length and width are passed in swapped order to undo the turn of Load, so the paper is named
    // in its upright form.
    EXPECT_EQ(listpage::PaperComboText(back.m_nLength, back.m_nWidth), "2970 x 4200 A3纸");
}

TEST(ListViewPaper, PaperTextIsReadAsWidthThenLength) {
    struct Case {
        // Leading blanks and text after the numbers are ignored, and a missing second number gives
        // length 0. A width with a leading zero or a sign, or one too large for an int, makes the
        // text invalid.
        QString text;
        bool ok;
        int width, length;
    } cases[] = {
        {"2100 x 2970 A4纸", true, 2100, 2970},
        {"1000x800", true, 1000, 800},
        {"  1480 x 2100", true, 1480, 2100},
        {"1200", true, 1200, 0},
        {"x 600", false, 0, 0},
        {"0800 x 600", false, 0, 0},
        {"+800 x 600", false, 0, 0},
        {"99999999999 x 600", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case &c : cases) {
        int width = -1, length = -1;
        EXPECT_EQ(listpage::ParsePaperText(c.text, width, length), c.ok) << c.text.toStdString();
        // Width and length are compared after success alone; nothing is laid down about their
        // values after a refusal.
        if (c.ok) {
            EXPECT_EQ(width, c.width) << c.text.toStdString();
            EXPECT_EQ(length, c.length) << c.text.toStdString();
        }
    }
    // Starts at 0 so that the -1 for a size missing from the paper list is seen to be written.
    int index = 0;
    EXPECT_EQ(listpage::PaperComboText(1000, 800, &index), "1000 x 800 自定义");
    EXPECT_EQ(index, -1);
    EXPECT_EQ(listpage::PaperComboText(2100, 2970, &index), "2100 x 2970 A4纸");
    EXPECT_EQ(index, 1);
}

// Each case passes the checks before the one it is meant to fail: readable paper text, paper size,
// margins against width, then screen size.
TEST(ListViewPaper, OkChecksInOrder) {
    struct Case {
        QString paper;
        // Margins of 300 and 300 exceed a width of 550 and are refused. With 300 and 250 nothing
        // remains, yet the margin check passes and the screen size is the next to fail.
        int left, right, screen;
        int control;
        QString message;
    } cases[] = {
        {"2100 x 2970", 200, 200, 800, -1, {}},
        {"0800 x 600", 200, 200, 800, listpage::Paper, "未录入有效的纸张宽度！"},
        {"499 x 700", 0, 0, 800, listpage::Paper, "纸张太小！"},
        {"550 x 700", 300, 300, 800, listpage::LeftMargin, "纸张宽度无法与纸边距匹配！"},
        {"550 x 700", 300, 250, 0, listpage::ScreenWidth, "屏幕尺寸太小！"},
    };
    for (const Case &c : cases) {
        int width = 0, length = 0;
        const listpage::Check check =
            listpage::CheckPage(c.paper, c.left, 200, c.right, 200, c.screen, c.screen, width, length);
        EXPECT_EQ(check.control, c.control) << c.paper.toStdString();
        EXPECT_EQ(check.message, c.message) << c.paper.toStdString();
    }
    int width = 0, length = 0;
    // The margins are given as left, top, right, bottom. Top and bottom take 300 + 301 = 601 of a
    // length of 600, and the top margin is reported.
    EXPECT_EQ(listpage::CheckPage("600 x 600", 0, 300, 0, 301, 100, 100, width, length).control,
              listpage::TopMargin);
}
