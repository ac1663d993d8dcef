// The card's scaling: cells in design units fitted into the card on the screen and into the
// page less its margins on the printer.
#include "forms/CardLayout.h"
#include "forms/ListViewPrintSettings.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest.h>

namespace {

// The four numbers are edges in design units, not a position and a size: Cell(300, 40, 500, 80) is
// 200 across and 40 down.
CCardCell Cell(int l, int t, int r, int b, const QString &text = QString()) {
    CCardCell c;
    c.m_nLeft = l;
    c.m_nTop = t;
    c.m_nRight = r;
    c.m_nBottom = b;
    c.m_strText = text;
    return c;
}

// Two rows of cells 100..500 across and 40..120 down, under a title band of 30.
CCardLayout TwoRowCard() {
    CCardLayout card;
    card.m_cells = {Cell(100, 40, 300, 80, "编号"), Cell(300, 40, 500, 80),
                    Cell(100, 80, 500, 120, "名称\\规格")};
    // The band's 30 and the cells' 80 make the 110 units down that the vertical scales are divided
    // by.
    card.m_title.SetAsTitle(30, QStringLiteral("固定资产卡片"));
    return card;
}

} // namespace

// The spacing is 10 on each side. The default card leaves 790 - 20 = 770 for the 400 units across
// and 470 - 20 = 450 for the 110 down; 420 by 130 leaves exactly one pixel a unit, and a 20 by 20
// card is all spacing, so its scales are 0.
TEST(CardLayout, ScreenScalesFitTheCellsIntoTheCardLessItsSpacing) {
    struct Case {
        int width, height;
        double sx, sy;
    } cases[] = {
        {790, 470, 770.0 / 400, 450.0 / 110}, // the default card
        {420, 130, 1.0, 1.0},
        {20, 20, 0.0, 0.0},
    };
    for (const auto &c : cases) {
        CCardLayout card = TwoRowCard();
        card.m_nCardWidth = c.width;
        card.m_nCardHeight = c.height;
        card.ComputeScale();
        // The bounds come from the cells alone, without the title band, and do not depend on the
        // card's size.
        EXPECT_EQ(QList<int>({card.m_nMinLeft, card.m_nMinTop, card.m_nMaxRight, card.m_nMaxBottom}),
                  QList<int>({100, 40, 500, 120}));
        EXPECT_DOUBLE_EQ(card.m_dScaleX, c.sx) << c.width;
        EXPECT_DOUBLE_EQ(card.m_dScaleY, c.sy) << c.height;
    }
}

TEST(CardLayout, CellRectanglesSitUnderTheTitleBandInsideTheSpacing) {
    CCardLayout card = TwoRowCard();
    card.m_nCardWidth = 820;  // 800 across: scale 2
    card.m_nCardHeight = 240; // 220 down: scale 2
    card.ComputeScale();
    // At scale 2 the band runs from 10 to 10 + 30 * 2 = 70. Cell 0 starts under it at 70 and ends
    // at 70 + 40 * 2 = 150, and across it runs from 10 to 10 + 200 * 2 = 410, the edge it shares
    // with cell 1.
    struct Case {
        int index;
        bool titleOnly;
        QRect rect;
    } cases[] = {
        {0, true, QRect(QPoint(10, 10), QPoint(810, 70))},
        {0, false, QRect(QPoint(10, 70), QPoint(410, 150))},
        {1, false, QRect(QPoint(410, 70), QPoint(810, 150))},
        {2, false, QRect(QPoint(10, 150), QPoint(810, 230))},
        {7, false, QRect(QPoint(10, 10), QPoint(810, 70))}, // no such cell: the title band
    };
    for (const auto &c : cases)
        EXPECT_EQ(card.GetCellRect(c.index, c.titleOnly), c.rect) << c.index;
    // A backslash in a cell's text parts its lines; the source literal writes it twice.
    EXPECT_EQ(card.m_cells[2].Lines(), (QStringList{"名称", "规格"}));
    EXPECT_EQ(card.m_title.m_nLeftBorder + card.m_title.m_nTopBorder + card.m_title.m_bPrePrinted, 0);
}

// Landscape swaps the two resolutions: at 300 by 600 the scale across takes 600 and the one down
// takes 300. The font follows the resolution down the page divided by 100, hence 6 in portrait and
// 3 in landscape.
TEST(CardLayout, PrinterScalesUseThePageLessMarginsAndTheResolution) {
    struct Case {
        int landscape, dpiX, dpiY;
        double dotsX, dotsY, fontScale;
    } cases[] = {
        {0, 600, 600, 600 * 0.003937824, 600 * 0.003937824, 6.0},
        {0, 300, 600, 300 * 0.003937824, 600 * 0.003937824, 6.0},
        {1, 300, 600, 600 * 0.003937824, 300 * 0.003937824, 3.0},
    };
    for (const auto &c : cases) {
        CCardLayout card = TwoRowCard();
        // Only the flag changes here, not the page's size, so the same 1700 and 2570 are expected
        // in landscape too.
        card.m_bLandscape = c.landscape;
        card.ComputeScale();
        card.ComputePrintScales(c.dpiX, c.dpiY);
        // A4 less 200 on each side: 1700 across for 400 units, 2570 down for 110.
        EXPECT_DOUBLE_EQ(card.m_dPrintScaleX, 1700.0 / 400 * c.dotsX);
        EXPECT_DOUBLE_EQ(card.m_dPrintScaleY, 2570.0 / 110 * c.dotsY);
        EXPECT_DOUBLE_EQ(card.m_dFontScale, c.fontScale);
    }
    // Without cells there are 0 units across, and the scale must come out as 0 instead of 1700
    // divided by nothing.
    CCardLayout empty;
    empty.ComputeScale();
    empty.ComputePrintScales(600, 600);
    EXPECT_EQ(empty.m_dPrintScaleX, 0.0); // no cells: nothing across
}

TEST(CardLayout, MarginWarningListsEverySideInsideTheBorder) {
    CCardLayout card;
    EXPECT_EQ(card.MarginWarning(60, 60), "");
    card.m_margins[0] = 50;
    // 50 is below 60 but not below 40, so the left side must be measured against the first
    // argument.
    EXPECT_EQ(card.MarginWarning(60, 40), "左边纸边距太小！");
    card.m_margins[3] = 30;
    card.m_margins[2] = 10;
    // The sides are named in a fixed order, although margin 3 was set before margin 2.
    EXPECT_EQ(card.MarginWarning(60, 40), "左右下边纸边距太小！");
}

TEST(CardLayout, ATitleMadeAgainFromItsOwnTextKeepsIt) {
    CCardCell title;
    title.SetAsTitle(30, QStringLiteral("固定资产卡片"));
    // The argument is the very text that SetAsTitle replaces. If it were passed by reference and
    // the cell cleared first, the caption would be lost.
    title.SetAsTitle(40, title.m_strText);
    EXPECT_EQ(title.m_strText, "固定资产卡片");
    EXPECT_EQ(title.m_nBottom - title.m_nTop, 40);
    EXPECT_EQ(title.m_nLeftBorder + title.m_nTopBorder + title.m_bPrePrinted, 0);
}

class CardPageSettingsTest : public YearFileFixture {};

TEST_F(CardPageSettingsTest, TheStoredSetupReplacesTheCaptionSizeAndPaper) {
    CCardLayout card = TwoRowCard();
    // Nothing stored: the caption, the default card and A4 portrait.
    card.LoadPageSettings(&Db(), 9500, 30, QStringLiteral("资产卡片"));
    EXPECT_EQ(card.m_nKey, 9500);
    EXPECT_EQ(card.m_title.m_strText, "资产卡片");
    EXPECT_EQ(card.TitleHeight(), 30);
    EXPECT_EQ(QSize(card.m_nCardWidth, card.m_nCardHeight), QSize(790, 470));

    CListViewPrintSettings s;
    s.m_nKey = 9500;
    s.m_strTitle = QStringLiteral("办公设备卡片");
    s.m_nScreenWidth = 600;
    s.m_nScreenHeight = 400;
    s.m_nLeft = 150;
    s.m_bLandscape = 1;
    s.m_crBody = 0xFF;
    s.Save(&Db());
    // The caption passed is the same as before and differs from the stored title, so the check
    // below shows that the stored one wins.
    card.LoadPageSettings(&Db(), 9500, 30, QStringLiteral("资产卡片"));
    EXPECT_EQ(card.m_title.m_strText, "办公设备卡片");
    EXPECT_EQ(QSize(card.m_nCardWidth, card.m_nCardHeight), QSize(600, 400));
    EXPECT_EQ(card.m_margins[0], 150);
    EXPECT_EQ(card.m_crCell, 0xFF);
    EXPECT_EQ(card.m_bLandscape, 1);
    // The paper as it lies: landscape A4.
    EXPECT_EQ(QSize(card.m_nPageWidth, card.m_nPageLength), QSize(2970, 2100));
}
