// Text on the clipboard in the program's private formats (list rows copied between year files).
#include "ui/widgets/ClipboardText.h"

#include <gtest/gtest.h>

TEST(ClipboardTextTest, RoundTripInAPrivateFormat) {
    const QString record = QStringLiteral("复制/d/2026.hsd\n1001\n1002\n");
    ASSERT_TRUE(SetClipboardText(record, 0x200));
    QString read;
    EXPECT_TRUE(GetClipboardText(read, 0x200));
    EXPECT_EQ(read, record);
    EXPECT_FALSE(GetClipboardText(read, 0x201));
    EXPECT_TRUE(read.isEmpty());
}
