#include "platform/text/CFormat.h"
#include "platform/text/GbkText.h"

#include <clocale>
#include <gtest/gtest.h>

using namespace platform;

TEST(GbkText, CountsAndCutsByBytes)
{
    struct Case {
        QString text;
        int bytes;
        int cut;
        QString left;
        QString right;
    };
    const Case cases[] = {
        {"abc", 3, 2, "ab", "bc"},
        {QString::fromUtf8("期初余额"), 8, 3, QString::fromUtf8("期"), QString::fromUtf8("额")},
        {QString::fromUtf8("a中b"), 4, 2, "a", "b"},
        {QString::fromUtf8("a中b"), 4, 3, QString::fromUtf8("a中"), QString::fromUtf8("中b")},
        {"", 0, 5, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GbkLength(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(GbkLeft(c.text, c.cut), c.left) << c.text.toStdString();
        EXPECT_EQ(GbkRight(c.text, c.cut), c.right) << c.text.toStdString();
    }
}

TEST(GbkText, OffsetsAndMid)
{
    const QString t = QString::fromUtf8("a中文b");
    EXPECT_EQ(GbkOffsetOfIndex(t, 2), 3);
    EXPECT_EQ(GbkIndexOfOffset(t, 2), 1); // second byte of 中
    EXPECT_EQ(GbkIndexOfOffset(t, 5), 3);
    EXPECT_EQ(GbkIndexOfOffset(t, 99), 4);
    EXPECT_EQ(GbkMid(t, 1, 4), QString::fromUtf8("中文"));
    EXPECT_EQ(GbkMid(t, 2, 4), QString::fromUtf8("文b"));
    EXPECT_EQ(FromGbk(ToGbk(t)), t);
    EXPECT_EQ(ToGbk(QString::fromUtf8("中")).size(), 2);
}

TEST(GbkText, StrictEncodingNamesTheFirstCharacterWithoutGbkForm)
{
    struct Case {
        QString text;
        int bad; // -1: encodes
    };
    const Case cases[] = {
        {QString::fromUtf8("凭证\t12.50\r\n"), -1},
        {QString::fromUtf8("a😀b"), 1},     // outside the BMP
        {QString::fromUtf8("中한文"), 1},  // Hangul has no GBK form
        {QString(), -1},
    };
    for (const Case& c : cases) {
        QByteArray bytes("old");
        int bad = -1;
        EXPECT_EQ(ToGbkStrict(c.text, bytes, &bad), c.bad < 0) << c.text.toStdString();
        if (c.bad < 0) {
            EXPECT_EQ(bytes, ToGbk(c.text));
        } else {
            EXPECT_EQ(bad, c.bad);
            EXPECT_TRUE(bytes.isEmpty());
        }
    }
}

// Bytes that form no GBK character are reported at their offset, never dropped: FF FF between
// the two characters of 现金 once read as 金 alone.
TEST(GbkText, StrictDecodingNamesTheFirstBadByte)
{
    const QByteArray cash = ToGbk(QString::fromUtf8("现金"));
    struct Case {
        QByteArray bytes;
        qsizetype bad; // -1: decodes
    };
    const Case cases[] = {
        {cash + "\t12.50\r\n", -1},
        {QByteArray(), -1},
        {cash.left(2) + "\xFF\xFF" + cash.mid(2), 2},
        {cash.left(1) + "\xFF\xFF" + cash.mid(1), 0},
        {"ab" + cash.left(1), 2},            // a lead byte cut off at the end
        {"a\x81\x30\x81\x30" "b", 1},         // GB18030's four bytes are no GBK
        {cash + "\xA1\x0A", 4},             // a lead byte before a line feed
    };
    for (const Case& c : cases) {
        QString out = "old";
        qsizetype bad = -1;
        EXPECT_EQ(FromGbkStrict(c.bytes, out, &bad), c.bad < 0) << c.bytes.toHex().toStdString();
        if (c.bad < 0) {
            EXPECT_EQ(out, FromGbk(c.bytes));
        } else {
            EXPECT_EQ(bad, c.bad) << c.bytes.toHex().toStdString();
            EXPECT_TRUE(out.isEmpty());
        }
    }
}

TEST(CFormat, IgnoresProcessLocale)
{
    const char* old = setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // A locale with a decimal comma, where the machine has one.
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(CFormat("%lf", 1.5), "1.500000");
    EXPECT_EQ(SqlDouble(0.1), "0.1");
    EXPECT_EQ(SqlDouble(1234567.89), "1234567.89");
    EXPECT_EQ(SqlDouble(-2.5e-7).toDouble(), -2.5e-7);
    EXPECT_EQ(CStrToDouble("12.5"), 12.5);
    setlocale(LC_NUMERIC, saved.c_str());
}
