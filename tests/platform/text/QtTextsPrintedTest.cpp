// A failing comparison of Qt's texts shows them as they read (tests/support/QtPrinters.h), which
// every suite sees without including it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(QtTextsPrintedTest, TextsListsAndBytesPrintAsTheyRead) {
    EXPECT_EQ(testing::PrintToString(QStringLiteral("凭证")), "\"凭证\"");
    EXPECT_EQ(testing::PrintToString(QStringLiteral("第1行\n第2行")), "\"第1行^J第2行\"");
    EXPECT_EQ(testing::PrintToString(QStringList{QStringLiteral("现金"), QString()}), "{ \"现金\", \"\" }");
    EXPECT_EQ(testing::PrintToString(QStringLiteral("现").at(0)), "\"现\"");
    EXPECT_EQ(testing::PrintToString(QByteArray("GB\xD6\xD0\\")), "\"GB\\xD6\\xD0\\x5C\"");
}

} // namespace
