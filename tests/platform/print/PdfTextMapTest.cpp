// The character maps of a printed PDF name the everyday characters each font draws, not the
// radicals that share their glyphs, and change nothing else in the file.
#include "platform/print/PdfTextMap.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace platform;

TEST(PdfTextMapTest, ARadicalBecomesTheIdeographItsFontDrawsAlike) {
    // ⼾ is drawn like 户 in a simplified Chinese font but like 戸 in a Japanese one; its
    // compatibility decomposition (戶) is right for one of them only.
    if (!QFontDatabase::hasFamily(QStringLiteral("Noto Serif CJK SC")) ||
        !QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP")))
        GTEST_SKIP() << "the Noto CJK fonts are not installed";
    struct Case {
        char16_t radical;
        const char *font;
        char16_t ideograph;
    } cases[] = {
        {u'\u2F3E', "NotoSerifCJKsc-Regular", u'户'},
        {u'\u2F3E', "ABCDEF+NotoSansCJKsc-Regular", u'户'},
        {u'\u2F3E', "NotoSansCJKjp-Regular", u'戸'},
        {u'\u2F3E', "", u'户'},
        {u'\u2F3E', "NoSuchFont-Regular", u'户'},
        {u'\u2F2F', "NotoSerifCJKsc-Regular", u'工'},
        {u'\u2F47', "", u'日'},
        {u'\u2FA6', "NotoSansCJKsc-Regular", u'金'},
        {u'\u2F0A', "", u'入'},
        {u'\u2EDA', "NotoSerifCJKsc-Regular", u'页'},
        {u'\u2EC5', "", u'见'},
        {u'工', "NotoSerifCJKsc-Regular", 0},
        {u'A', "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UnifiedIdeographOf(c.radical, c.font), c.ideograph) << int(c.radical) << " " << c.font;
}

TEST(PdfTextMapTest, EachFontsMapIsReadAgainstThatFontInTheSameRoom) {
    if (!QFontDatabase::hasFamily(QStringLiteral("Noto Serif CJK SC")) ||
        !QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP")))
        GTEST_SKIP() << "the Noto CJK fonts are not installed";
    // As the PDF writer lays a font and its map out: single codes, an array of characters, and a
    // run of codes to a run of characters, which is left as it is.
    const auto font = [](int object, const char *name, int map) {
        return QByteArray::number(object) + " 0 obj\n<< /Type /Font\n/Subtype /Type0\n/BaseFont /" + name +
               "\n/Encoding /Identity-H\n/ToUnicode " + QByteArray::number(map) + " 0 R>>\nendobj\n";
    };
    const auto map = [](int object, const QByteArray &entries) {
        return QByteArray::number(object) + " 0 obj\n<< /Length 99 >>\nstream\n" +
               "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n" + entries +
               "endcmap\nendstream\nendobj\n";
    };
    const QByteArray entries = "2 beginbfchar\n<0003> <2F2F>\n<0004> <0031>\nendbfchar\n"
                               "3 beginbfrange\n<0000> <0000> <0000>\n"
                               "<0001> <0005> [<8D26> <2F3E> <2fa6> <2EDA> <0041>]\n"
                               "<0010> <0019> <2F00>\nendbfrange\n";
    QByteArray pdf = "%PDF-1.4\n" + font(7, "NotoSerifCJKsc-Regular", 15) + map(15, entries) +
                     font(8, "NotoSansCJKjp-Regular", 16) + map(16, entries) + "<2F2F> outside a map\n";
    const QByteArray before = pdf;
    EXPECT_EQ(RestoreMappedCharacters(pdf), 8);
    EXPECT_EQ(pdf.size(), before.size());
    const qsizetype japanese = pdf.indexOf("16 0 obj");
    const QByteArray chinese = pdf.left(japanese), other = pdf.mid(japanese);
    EXPECT_TRUE(chinese.contains("<0003> <5DE5>"));
    EXPECT_TRUE(chinese.contains("[<8D26> <6237> <91D1> <9875> <0041>]")) << chinese.constData();
    EXPECT_TRUE(other.contains("[<8D26> <6238> <91D1> <9875> <0041>]")) << other.constData();
    EXPECT_TRUE(pdf.contains("<0010> <0019> <2F00>"));
    EXPECT_TRUE(pdf.endsWith("<2F2F> outside a map\n"));
    // Twice changes nothing more.
    EXPECT_EQ(RestoreMappedCharacters(pdf), 0);
}
