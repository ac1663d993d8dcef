// Stored password values: hashes, plain values of earlier versions and the empty value.
#include "app/PasswordHash.h"

#include <gtest/gtest.h>

TEST(PasswordHashTest, HashesAreSaltedSelfDescribingAndVerified) {
    const QString a = HashPassword(QStringLiteral("secret9"));
    const QString b = HashPassword(QStringLiteral("secret9"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_NE(a, b);          // salted
    EXPECT_LE(a.size(), 128); // fits OPR.PSD
    EXPECT_FALSE(a.contains(QStringLiteral("secret9")));
    EXPECT_TRUE(IsPasswordHash(a));
    EXPECT_TRUE(VerifyPassword(a, QStringLiteral("secret9")));
    EXPECT_TRUE(VerifyPassword(b, QStringLiteral("secret9")));
    EXPECT_FALSE(VerifyPassword(a, QStringLiteral("secret8")));
    EXPECT_FALSE(VerifyPassword(a, QString()));
    EXPECT_FALSE(PasswordNeedsRehash(a));
    EXPECT_TRUE(HashPassword(QString()).isEmpty());
}

TEST(PasswordHashTest, PlainAndEmptyStoredValues) {
    struct Case {
        QString stored;
        QString entered;
        bool ok;
    } cases[] = {
        {QStringLiteral("abc1"), QStringLiteral("abc1"), true},
        {QStringLiteral("abc1"), QStringLiteral("abc"), false},
        {QStringLiteral("abc1"), QStringLiteral("abc12"), false},
        {QStringLiteral("abc1"), QString(), false},
        {QString(), QString(), true},
        {QString(), QStringLiteral("x"), false},
        {QStringLiteral("$argon2id$broken"), QStringLiteral("$argon2id$broken"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VerifyPassword(c.stored, c.entered), c.ok)
            << c.stored.toStdString() << "/" << c.entered.toStdString();
    EXPECT_TRUE(PasswordNeedsRehash(QStringLiteral("abc1")));
    EXPECT_FALSE(PasswordNeedsRehash(QString()));
}
