/*
 * Checks the path from a font description to measured text: a face name resolves to font families,
 * the description becomes a Qt font, and metrics measure strings with it. Fixed metrics give exact
 * widths to compare, while those of a real font vary with what is installed, so they are only
 * compared with each other or with zero.
 */
#include "platform/print/FontDesc.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/TextMetrics.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace platform;

TEST(FontTest, NamedFacesFallBackToInstalledCjkFonts) {
    struct Case {
        const char *face;
        const char *style; // part of the family expected first
    } cases[] = {
        {"宋体", "Serif CJK"}, {"仿宋_GB2312", "Serif CJK"}, {"黑体", "Sans CJK"}, {"楷体_GB2312", "CJK"}};
    for (const Case &c : cases) {
        const QStringList families = FallbackFamilies(QString::fromUtf8(c.face));
        // Stops here on an empty list, because first() below needs an element.
        ASSERT_FALSE(families.isEmpty()) << c.face;
        EXPECT_TRUE(families.first().contains(QLatin1String(c.style)))
            << c.face << " -> " << families.first().toStdString();
    }
}

TEST(FontTest, SpecMapsToQtFont) {
    FontDesc desc;
    desc.faceName = QStringLiteral("黑体");
    desc.height = -22;
    desc.weight = FW_BOLD;
    desc.italic = true;
    desc.underline = true;
    desc.strikeOut = true;
    const QFont font = ToQFont(desc);
    EXPECT_EQ(font.pixelSize(), 22);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic() && font.underline() && font.strikeOut());
    EXPECT_TRUE(QFontInfo(font).family().contains("CJK"));
    desc.height = 16; // a cell height counts as the em too
    EXPECT_EQ(ToQFont(desc).pixelSize(), 16);
}

TEST(FontTest, FixedMetricsCountDoubleWidthCharacters) {
    FixedTextMetrics m(8, 16);
    EXPECT_EQ(m.TextWidth(QStringLiteral("现金A1")), (2 + 2 + 1 + 1) * 8);
    EXPECT_EQ(m.Height(), 16);
    EXPECT_EQ(FixedTextMetrics::ForDesc(FontDesc{}).AverageCharWidth(), 8);

    // Installed fixed metrics reach layout code that asks for metrics.
    ScopedTextMetrics fixed([](const FontDesc &s, QPaintDevice *) {
        return std::make_unique<FixedTextMetrics>(FixedTextMetrics::ForDesc(s));
    });
    FontDesc big;
    big.height = -40;
    // Two double-width characters take four half cells, and a half cell is half the 40 pixel
    // height: 4 * 20 = 80.
    EXPECT_EQ(MetricsFor(big)->TextWidth(QStringLiteral("合计")), 80);
}

TEST(FontTest, RealMetricsGrowWithTheText) {
    FontTextMetrics m(FontDesc{});
    EXPECT_GT(m.TextWidth(QStringLiteral("现金日记账")), m.TextWidth(QStringLiteral("现金")));
    EXPECT_GT(m.Height(), 0);
    EXPECT_GT(m.CapitalHeight(), 0);
}

TEST(PrintUnitsTest, ALineIsOnePixelOffThePrinter) {
    EXPECT_EQ(GetPrintLineWidth(nullptr), 1);
}
