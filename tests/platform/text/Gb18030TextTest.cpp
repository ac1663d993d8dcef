// GB18030 for the archives: GBK's own bytes for every GBK character, four bytes for the rest,
// and every text read back as it was written.
#include "platform/text/Gb18030Text.h"
#include "platform/text/GbkText.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Gb18030Text, KeepsGbkBytesAndHoldsEveryCharacter) {
    struct Case {
        QString text;
        QByteArray bytes; // empty: only the round trip is checked
    };
    const Case cases[] = {
        {QStringLiteral("abc 123"), "abc 123"},
        {QStringLiteral("管理员(101)"), QByteArray("\xB9\xDC\xC0\xED\xD4\xB1(101)")},
        {QStringLiteral("收到货款"), platform::ToGbk(QStringLiteral("收到货款"))},
        {QStringLiteral("가"), QByteArray("\x82\x37\xCF\x35")},
        {QStringLiteral("✔"), QByteArray()},
        {QString::fromUtf8("付款\xF0\x9F\x98\x80"), QByteArray()}, // an emoji: a surrogate pair
        {QString(), QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QByteArray bytes;
        ASSERT_TRUE(ToGb18030(c.text, bytes));
        if (!c.bytes.isEmpty()) {
            EXPECT_EQ(bytes.toHex().toStdString(), c.bytes.toHex().toStdString());
        }
        EXPECT_EQ(FromGb18030(bytes), c.text);
    }
    // Every two-byte GBK character of the first rows of the table reads back the same.
    for (int lead = 0x81; lead <= 0xFE; lead += 7)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const QByteArray gbk{char(lead), char(trail)};
            const QString text = FromGbk(gbk);
            QByteArray bytes;
            if (text.size() == 1 && text.at(0) != QChar::ReplacementCharacter && ToGbk(text) == gbk) {
                ASSERT_TRUE(ToGb18030(text, bytes));
                EXPECT_EQ(bytes, gbk) << lead << " " << trail;
            }
        }
}

TEST(Gb18030Text, RefusesALoneSurrogate) {
    const QString text = QStringLiteral("ab") + QChar(0xD83D) + QStringLiteral("c");
    QByteArray bytes;
    int bad = -1;
    EXPECT_FALSE(ToGb18030(text, bytes, &bad));
    EXPECT_EQ(bad, 2);
    EXPECT_TRUE(bytes.isEmpty());
}
