// The operator's own password: the stored form is a salted hash (never the password), the
// session learns it at once, clearing stores NULL, and the current password changes nothing.
#include "admin/OperatorPassword.h"

#include "app/PasswordHash.h"
#include "tests/admin/AdminFixture.h"

namespace {

class OperatorPasswordTest : public LoggedInAdminFixture {
protected:
    QString StoredPassword(const QString &opno) {
        platform::Recordset rs(&Db());
        rs.Open(QStringLiteral("SELECT PSD, iif(PSD Is Null,1,0) FROM OPR WHERE OPNO='%1'").arg(opno));
        return rs.GetLong(1) ? QStringLiteral("<NULL>") : rs.GetText(0);
    }
    // Sets password, the current one checked as the stored form the session knows.
    PasswordChange Change(const QString &password) {
        return ChangeOperatorPassword(Session(), Session().GetOperatorPassword(), password, Log());
    }
};

TEST_F(OperatorPasswordTest, SetChangeAndClear) {
    EXPECT_TRUE(CheckCurrentPassword(Session(), QString())); // no password yet
    EXPECT_FALSE(CheckCurrentPassword(Session(), "abc"));

    EXPECT_EQ(Change("abc123"), PasswordChange::Set);
    const QString stored = StoredPassword("101");
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains("abc123"));
    EXPECT_EQ(Session().GetOperatorPassword(), stored);
    EXPECT_TRUE(CheckCurrentPassword(Session(), "abc123"));
    EXPECT_FALSE(CheckCurrentPassword(Session(), QString()));

    // The current password again: nothing written, nothing logged.
    EXPECT_EQ(Change("abc123"), PasswordChange::Unchanged);
    EXPECT_EQ(StoredPassword("101"), stored);

    // A fresh salt for each setting.
    EXPECT_EQ(Change("x9"), PasswordChange::Set);
    EXPECT_EQ(Change("abc123"), PasswordChange::Set);
    EXPECT_NE(StoredPassword("101"), stored);

    // A later login checks the new password.
    Login("101");
    EXPECT_FALSE(Session().VerifyOperatorPassword("x9"));
    EXPECT_TRUE(Session().VerifyOperatorPassword("abc123"));

    EXPECT_EQ(Change(QString()), PasswordChange::Cleared);
    EXPECT_EQ(StoredPassword("101"), "<NULL>");
    EXPECT_TRUE(CheckCurrentPassword(Session(), QString()));
    EXPECT_EQ(StoredPassword("102"), QString()); // others untouched

    EXPECT_EQ(LogNotes(3),
              (QStringList{QStringLiteral("操作员(101)设置口令"), QStringLiteral("操作员(101)设置口令"),
                           QStringLiteral("操作员(101)设置口令"), QStringLiteral("操作员(101)取消口令")}));
    for (const QString &note : LogNotes(3))
        EXPECT_FALSE(note.contains("abc123") || note.contains("x9"));
}

TEST_F(OperatorPasswordTest, OnlyDigitsAndLowerCaseUpToTenCharacters) {
    struct Case {
        const char *text;
        bool valid;
    };
    const Case cases[] = {{"", true},     {"0123456789", true}, {"abcdefghij", true}, {"01234567890", false},
                          {"Abc", false}, {"a b", false},       {"a'b", false},       {"a%1", false}};
    for (const Case &c : cases)
        EXPECT_EQ(IsValidPasswordText(QString::fromLatin1(c.text)), c.valid) << c.text;
    EXPECT_EQ(Change("Secret"), PasswordChange::Invalid);
    EXPECT_EQ(StoredPassword("101"), QString());
}

TEST_F(OperatorPasswordTest, AFileThatCannotBeWrittenChangesNothing) {
    Session().m_database.Execute("DROP TABLE OPR", platform::dbFailOnError);
    EXPECT_THROW(Change("abc"), platform::DbError);
    EXPECT_EQ(Session().GetOperatorPassword(), QString());
    EXPECT_TRUE(LogNotes(3).isEmpty());
}

// The current password is checked against the file's, not the one the login read: a password
// set since in another copy is the one to give, and the empty one is no longer accepted.
TEST_F(OperatorPasswordTest, TheCurrentPasswordIsTheOneStoredNow) {
    Db().Execute(QStringLiteral("UPDATE OPR SET PSD=? WHERE OPNO='101'"), {HashPassword("x9")},
                 platform::dbFailOnError);
    EXPECT_FALSE(CheckCurrentPassword(Session(), QString()));
    EXPECT_TRUE(CheckCurrentPassword(Session(), "x9"));
}

} // namespace
