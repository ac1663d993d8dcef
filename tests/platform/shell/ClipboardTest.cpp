#include "platform/shell/Clipboard.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ClipboardTest, PrivateFormatsRoundTripAndStayApart) {
    const QString record = QStringLiteral("复制/home/u/Norvan数据/单位一/2026.hsd\n101\n102\n");
    ASSERT_TRUE(SetClipboardString(0x204, record));
    EXPECT_TRUE(IsClipboardFormatAvailable(0x204));
    EXPECT_FALSE(IsClipboardFormatAvailable(0x209)); // another list kind
    EXPECT_FALSE(GetClipboardString(0x209).has_value());
    EXPECT_EQ(GetClipboardString(0x204).value_or("?"), record);
    // A private record is not plain text.
    EXPECT_FALSE(GetClipboardString(CF_TEXT).has_value());

    // Setting replaces the content: the private record is gone after plain text is put.
    ASSERT_TRUE(SetClipboardString(CF_TEXT, QStringLiteral("现金\t100.00\n")));
    EXPECT_EQ(GetClipboardString(CF_TEXT).value_or("?"), QStringLiteral("现金\t100.00\n"));
    EXPECT_FALSE(IsClipboardFormatAvailable(0x204));

    ASSERT_TRUE(SetClipboardBytes(0x200, QByteArray("\x01\x02", 2)));
    EXPECT_EQ(GetClipboardBytes(0x200).value_or(QByteArray()), QByteArray("\x01\x02", 2));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(0x200));
}
