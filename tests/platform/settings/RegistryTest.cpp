#include "platform/settings/Registry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

// TearDown runs before the member dir is destroyed, so the registry file is switched away while
// its folder still exists.
class RegistryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override { SetRegistryFile(dir.filePath("registry.ini")); }
    void TearDown() override { SetRegistryFile(QString()); }
};

TEST_F(RegistryTest, ValuesRoundTripUnderWindowsStyleKeys) {
    const QString key = QStringLiteral("Software\\TqFiles\\Tqhs\\A4.2");
    EXPECT_FALSE(RegistryKeyExists(key));
    EXPECT_FALSE(ReadRegistryString(key, "DataDir").has_value());

    ASSERT_TRUE(WriteRegistryString(key, "DataDir", QStringLiteral("/home/u/Norvan数据/单位一")));
    ASSERT_TRUE(WriteRegistryString(key, "Opno", "101"));
    ASSERT_TRUE(WriteRegistryString(key, "tablabel_3", QString()));
    // The same key written with "/" is the same key.
    EXPECT_EQ(ReadRegistryString("Software/TqFiles/Tqhs/A4.2", "Opno").value_or("?"), "101");
    // The "?" fallback makes a missing value fail the comparison with a readable result.
    EXPECT_EQ(ReadRegistryString(key, "DataDir").value_or("?"), QStringLiteral("/home/u/Norvan数据/单位一"));
    // An empty value is still a value.
    EXPECT_EQ(ReadRegistryString(key, "tablabel_3").value_or("?"), QString());
    EXPECT_FALSE(ReadRegistryString(key, "RootDir").has_value());

    RegistryKey k;
    ASSERT_EQ(k.Open(key), REG_OK);
    // A failed query must leave the caller's string as it was, so a default set beforehand
    // survives.
    QString v = "unchanged";
    EXPECT_EQ(k.QueryString("Missing", v), REG_FILE_NOT_FOUND);
    EXPECT_EQ(v, "unchanged");
    EXPECT_EQ(k.DeleteValue("Opno"), REG_OK);
    EXPECT_FALSE(ReadRegistryString(key, "Opno").has_value());
    // Deleting one value keeps the key, which still holds DataDir.
    EXPECT_TRUE(RegistryKeyExists(key));
}

TEST_F(RegistryTest, KeysMustBeCreatedBeforeOpeningWithoutCreate) {
    RegistryKey k;
    EXPECT_EQ(k.Open("Software\\TqFiles\\TqListCtrl\\凭证列表"), REG_FILE_NOT_FOUND);
    EXPECT_FALSE(k.IsOpen());
    ASSERT_EQ(k.Open("Software\\TqFiles\\TqListCtrl\\凭证列表", true), REG_OK);
    // A key just created exists without any values.
    EXPECT_TRUE(k.ValueNames().isEmpty());
    RegistryKey again;
    EXPECT_EQ(again.Open("Software\\TqFiles\\TqListCtrl\\凭证列表"), REG_OK);
    EXPECT_EQ(k.DeleteKey(), REG_OK);
    // The key was deleted through k, yet opening it through the other object fails too.
    EXPECT_EQ(again.Open("Software\\TqFiles\\TqListCtrl\\凭证列表"), REG_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, NumberedValuesListInNumericOrder) {
    RegistryKey k;
    ASSERT_EQ(k.Open("Software\\TqFiles\\TqListCtrl\\Norvan列表框", true), REG_OK);
    // Twelve values are enough to tell the orders apart: sorted as text, 10, 11 and 12 would come
    // before 2.
    for (int i = 1; i <= 12; ++i)
        ASSERT_EQ(k.SetString(QString::number(i), QStringLiteral("查找%1").arg(i)), REG_OK);
    ASSERT_EQ(k.SetString("Name", "x"), REG_OK);
    ASSERT_EQ(k.SetString("a/b", "slash"), REG_OK); // a value name, not a sub-key

    // A fresh key object reads what was stored in the file.
    RegistryKey r;
    ASSERT_EQ(r.Open("Software\\TqFiles\\TqListCtrl\\Norvan列表框"), REG_OK);
    const QStringList names = r.ValueNames();
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QString::number(i);
    // Names that are not numbers follow the numbered ones.
    expected << "a/b"
             << "Name";
    EXPECT_EQ(names, expected);
    QString v;
    EXPECT_EQ(r.QueryString("10", v), REG_OK);
    EXPECT_EQ(v, QStringLiteral("查找10"));
    EXPECT_EQ(r.QueryString("a/b", v), REG_OK);
    EXPECT_EQ(v, "slash");
    // Had "a/b" been split at its slash, a sub-key "a" would be listed here.
    EXPECT_TRUE(r.SubKeyNames().isEmpty());
}
