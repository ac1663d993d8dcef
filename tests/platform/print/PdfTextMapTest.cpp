// The character maps of a printed PDF name the everyday characters, not the radicals that
// share their glyphs, and change nothing else in the file.
#include "platform/print/PdfTextMap.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(PdfTextMapTest, RadicalsInTheMapsBecomeTheirIdeographsInTheSameRoom) {
    struct Case {
        char16_t radical, ideograph;
    } cases[] = {
        {u'\u2F2F', u'工'}, {u'\u2F47', u'日'}, {u'\u2FA6', u'金'}, {u'\u2F0A', u'入'},
        {u'\u2EDA', u'页'}, {u'\u2EC5', u'见'}, {u'工', 0},         {u'A', 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UnifiedIdeographOf(c.radical), c.ideograph) << int(c.radical);

    // As the PDF writer lays the map out: single codes, an array of characters, and a run of
    // codes to a run of characters, which is left as it is.
    const QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                           "2 beginbfchar\n<0003> <2F2F>\n<0004> <0031>\nendbfchar\n"
                           "3 beginbfrange\n<0000> <0000> <0000>\n"
                           "<0001> <0005> [<804C> <2F47> <2fa6> <2EDA> <0041>]\n"
                           "<0010> <0019> <2F00>\nendbfrange\nendcmap\n";
    QByteArray pdf = "%PDF-1.4\nstream\n" + map + "endstream\n<2F2F> outside a map\n";
    const QByteArray before = pdf;
    EXPECT_EQ(RestoreMappedCharacters(pdf), 4);
    EXPECT_EQ(pdf.size(), before.size());
    EXPECT_TRUE(pdf.contains("<0003> <5DE5>"));
    EXPECT_TRUE(pdf.contains("[<804C> <65E5> <91D1> <9875> <0041>]"));
    EXPECT_TRUE(pdf.contains("<0010> <0019> <2F00>"));
    EXPECT_TRUE(pdf.endsWith("<2F2F> outside a map\n"));
    // Twice changes nothing more.
    EXPECT_EQ(RestoreMappedCharacters(pdf), 0);
}
