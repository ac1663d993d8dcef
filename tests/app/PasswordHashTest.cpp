// Stored password values: hashes, plain values of earlier versions and the empty value.
#include "app/PasswordHash.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sodium.h>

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

// A hash written into the file by hand with a huge cost would make each login attempt take
// seconds: its settings are read first and a costly one matches nothing.
TEST(PasswordHashTest, CostlyStoredHashesAreRefusedBeforeAnyWork) {
    const QString ours = HashPassword(QStringLiteral("pw"));
    EXPECT_TRUE(IsPasswordHashCostAcceptable(ours));

    // A genuine hash of the right password, made with more passes than a login affords.
    char costly[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(costly, "pw", 2, 9, crypto_pwhash_MEMLIMIT_INTERACTIVE), 0);
    EXPECT_FALSE(IsPasswordHashCostAcceptable(QString::fromLatin1(costly)));
    EXPECT_FALSE(VerifyPassword(QString::fromLatin1(costly), QStringLiteral("pw")));

    struct Case {
        const char *settings;
        bool acceptable;
    } cases[] = {
        {"m=65536,t=2,p=1", true},    {"m=262144,t=2,p=1", true},  {"m=65536,t=8,p=1", true},
        {"m=1048576,t=2,p=1", false}, {"m=262144,t=8,p=1", false}, {"m=65536,t=2,p=4", false},
        {"m=x,t=2,p=1", false},       {"t=2,m=65536,p=1", false},
    };
    const QStringList parts = ours.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 6);
    for (const Case &c : cases) {
        QStringList crafted = parts;
        crafted[3] = QString::fromLatin1(c.settings);
        const QString stored = crafted.join(QLatin1Char('$'));
        EXPECT_EQ(IsPasswordHashCostAcceptable(stored), c.acceptable) << c.settings;
        if (!c.acceptable) {
            EXPECT_FALSE(VerifyPassword(stored, QStringLiteral("pw"))) << c.settings;
        }
    }
}
