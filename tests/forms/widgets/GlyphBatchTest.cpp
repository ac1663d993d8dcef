// Texts drawn as kept glyphs gathered into one batch land exactly where, and as, the same texts
// drawn one by one do; texts that a single left-to-right line cannot show are left to drawing.
#include "forms/widgets/GlyphBatch.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct Drawn {
    QFont font;
    QColor colour;
    QPoint at;
    QString text;
};

QImage Page() {
    QImage image(420, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

QFont Font(const QString &family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

TEST(GlyphBatchTest, GatheredGlyphsLookLikeTheTextsDrawnOneByOne) {
    // A Chinese face with digits of its own, a Latin face whose Chinese falls back to another
    // face (two runs from one text), colours, sizes, repeats of a kept text and spaces.
    const QFont chinese = Font(QStringLiteral("Noto Sans CJK SC"), 18);
    const QFont latin = Font(QStringLiteral("DejaVu Serif"), 15);
    const QList<Drawn> texts = {
        {chinese, Qt::black, {10, 30}, QStringLiteral("承 前 页")},
        {chinese, Qt::black, {150, 30}, QStringLiteral("2,623.83")},
        {latin, Qt::black, {10, 60}, QStringLiteral("Total 合计 12.50  ")},
        {chinese, Qt::red, {150, 60}, QStringLiteral("-79.51")},
        {Font(QStringLiteral("Noto Sans CJK SC"), 11, true),
         Qt::blue,
         {10, 90},
         QStringLiteral("借方发生额")},
        {chinese, Qt::black, {150, 90}, QStringLiteral("2,623.83")},
        {latin, Qt::red, {10, 130}, QStringLiteral("摘要 4376")},
    };
    QImage expected = Page();
    {
        QPainter p(&expected);
        p.translate(3, 2);
        for (const Drawn &d : texts) {
            p.setFont(d.font);
            p.setPen(d.colour);
            p.drawText(d.at, d.text);
        }
    }
    QImage gathered = Page();
    {
        QPainter p(&gathered);
        p.translate(3, 2);
        QHash<QString, CShapedTexts> kept; // one store per font, as the views keep them
        CGlyphBatch batch;
        for (const Drawn &d : texts) {
            p.setFont(d.font);
            p.setPen(d.colour);
            const CShapedText *glyphs = kept[d.font.key()].Of(d.text, p);
            ASSERT_NE(glyphs, nullptr) << d.text.toStdString();
            batch.Add(p, *glyphs, d.at);
        }
        // Nothing is drawn until the batch is; the pen and transform come back as they were.
        EXPECT_EQ(gathered.pixel(5, 5), QColor(Qt::white).rgb());
        p.setPen(Qt::green);
        batch.Flush(p);
        EXPECT_TRUE(batch.IsEmpty());
        EXPECT_EQ(p.pen().color(), QColor(Qt::green));
        EXPECT_EQ(p.worldTransform(), QTransform::fromTranslate(3, 2));
    }
    EXPECT_NE(expected, Page()); // something was drawn
    EXPECT_EQ(gathered, expected);
}

TEST(GlyphBatchTest, TextsALineCannotShowAreLeftToDrawing) {
    QImage image = Page();
    QPainter p(&image);
    QFont font = Font(QStringLiteral("Noto Sans CJK SC"), 14);
    p.setFont(font);
    CShapedTexts kept;
    for (const QString &text :
         {QStringLiteral("a\tb"), QStringLiteral("上\n下"), QStringLiteral("ab\u2028cd"),
          QStringLiteral("שלום"), QStringLiteral("x\u202Ey")})
        EXPECT_EQ(kept.Of(text, p), nullptr) << text.toStdString();
    EXPECT_NE(kept.Of(QStringLiteral("摘要"), p), nullptr);
    font.setUnderline(true);
    p.setFont(font);
    CShapedTexts underlined;
    EXPECT_EQ(underlined.Of(QStringLiteral("摘要"), p), nullptr);
}

TEST(GlyphBatchTest, TheInkRectangleCoversEveryPaintedPixel) {
    // A text is gathered without its cell's clip only when this rectangle lies inside the cell.
    const QPoint origin(60, 90);
    for (const QString &text : {QStringLiteral("过 次 页"), QStringLiteral("0"), QStringLiteral("jgy|Q"),
                                QStringLiteral("-1,234.56"), QStringLiteral("Total 合计")}) {
        QImage image = Page();
        QPainter p(&image);
        p.setFont(Font(QStringLiteral("DejaVu Serif"), 40));
        p.setPen(Qt::black);
        p.drawText(origin, text);
        CShapedTexts kept;
        const CShapedText *shaped = kept.Of(text, p);
        p.end();
        ASSERT_NE(shaped, nullptr);
        QRect painted;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != QColor(Qt::white).rgb())
                    painted |= QRect(x, y, 1, 1);
        ASSERT_FALSE(painted.isEmpty());
        // Anti-aliasing may touch the pixel next to the ink's edge.
        EXPECT_TRUE(shaped->ink.translated(origin).adjusted(-1, -1, 1, 1).contains(QRectF(painted)))
            << text.toStdString() << ": ink " << shaped->ink.x() << "," << shaped->ink.y() << " "
            << shaped->ink.width() << "x" << shaped->ink.height();
    }
}
