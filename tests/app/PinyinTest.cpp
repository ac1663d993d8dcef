// Pinyin initials of GB2312 text, at the boundaries of the letter table.
#include "app/Pinyin.h"
#include "platform/text/GbkText.h"

#include <gtest/gtest.h>

namespace {

QString FromCodes(std::initializer_list<unsigned short> codes) {
    QByteArray bytes;
    for (unsigned short c : codes) {
        bytes.append(char(c >> 8));
        bytes.append(char(c & 0xFF));
    }
    return platform::FromGbk(bytes);
}

} // namespace

TEST(PinyinTest, InitialLetters) {
    struct Case {
        QString text;
        QString expected;
    } cases[] = {
        {FromCodes({0xD6D0, 0xB9FA}), QStringLiteral("ZG")},                         // 中国
        {FromCodes({0xBBE1, 0xBCC6}) + QStringLiteral("abc"), QStringLiteral("HJ")}, // 会计abc
        {QStringLiteral("abc 123 -_"), QString()},
        {FromCodes({0xB0C5}), QStringLiteral("A")},                        // just before "笆"
        {FromCodes({0xB0CA}), QStringLiteral("B")},                        // "笆" itself
        {FromCodes({0xB0A1, 0xD4D1, 0xD7F9}), QStringLiteral("AZZ")},      // 啊, 匝, after 匝
        {QStringLiteral("＃") + FromCodes({0xC6DA}), QStringLiteral("Q")}, // a symbol before 啊 gives nothing
        {QStringLiteral("工资表"), QStringLiteral("GZB")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetPinyinInitials(c.text), c.expected) << c.text.toStdString();
}
