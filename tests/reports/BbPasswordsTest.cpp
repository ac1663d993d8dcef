// The report passwords: what 确认 of the setting dialog does with the typed passwords (kept,
// removed, warned about, confirmed), and the confirmation's checks.
#include "reports/BbPasswords.h"

#include "platform/message/MessageService.h"

#include <gtest/gtest.h>

namespace {

// Compared whole with the recorded box text, so the leading blanks and each \r count as much as
// the words.
const QString kWarning = QStringLiteral("    设置了只读权限密码必须同时设置修改权密码。\r\r"
                                        "若您坚持不设置修改权限密码，则本系统自动为您设\r\r"
                                        "置修改权限密码与只读权限密码一样样。\r\r\r您愿意这样做吗？");
// Expected in the rows that end as Accepted with a password still set. Clearing both passwords is
// accepted without it, and a cancelled confirmation does not reach it.
const QString kReminder = QStringLiteral("请牢记密码。存盘时，系统将提示“其他设置”已改变，\r\r"
                                         "您应确保其他设置被选中并存盘，否则设置无效。");

} // namespace

// Each row passes former and typed passwords to Confirm, with scripted answers standing in for the
// warning box and a lambda for the confirmation dialog. Result, passwords, box texts and focus
// flag are then compared together, so a change in one path shows up even if its result stays the
// same.
TEST(BbPasswordsTest, ConfirmKeepsRemovesWarnsAndConfirms) {
    struct Case {
        const char *what;
        const char *formerRead, *formerWrite, *newRead, *newWrite;
        // Empty in the rows where no warning is expected; the checks after the call use this to
        // tell the warning rows from the others.
        QList<int> answers; // of the warning
        // Has no effect in rows where asked is nullptr, because the lambda that returns it is not
        // called there.
        bool confirmed;     // the confirmation dialog's answer
        CBbPasswords::Result result;
        // An unchanged password is handed over as empty: going from R1/W1 to R1/W2 asks ",W2".
        // When the warning is agreed to, the modify password copied from r1 is not asked for
        // either, hence "r1,".
        const char *asked; // "read,write" handed to the confirmation; nullptr: not asked
        // Confirm takes the typed passwords by reference and may alter them: agreeing to the
        // warning turns r1 and empty into r1 and r1, while refusing leaves the modify password
        // empty.
        const char *finalRead, *finalWrite;
        QStringList messages;
    };
    using R = CBbPasswords::Result;
    const Case cases[] = {
        {"nothing changed", "R1", "W1", "R1", "W1", {}, true, R::Unchanged, nullptr, "R1", "W1", {}},
        {"both cleared", "R1", "W1", "", "", {}, true, R::Accepted, nullptr, "", "", {}},
        {"a read-only password alone, refused",
         "",
         "",
         "r1",
         "",
         {platform::IDNO},
         true,
         R::StayOpen,
         nullptr,
         "r1",
         "",
         {kWarning}},
        {"a read-only password alone, agreed",
         "",
         "",
         "r1",
         "",
         {platform::IDYES},
         true,
         R::Accepted,
         "r1,",
         "r1",
         "r1",
         {kWarning, kReminder}},
        {"a modify password alone", "", "", "", "w1", {}, true, R::Accepted, ",w1", "", "w1", {kReminder}},
        {"the modify password changed",
         "R1",
         "W1",
         "R1",
         "W2",
         {},
         true,
         R::Accepted,
         ",W2",
         "R1",
         "W2",
         {kReminder}},
        {"a letter's case changed",
         "R1",
         "w1",
         "R1",
         "W1",
         {},
         true,
         R::Accepted,
         ",W1",
         "R1",
         "W1",
         {kReminder}},
        {"the confirmation cancelled", "", "", "a", "b", {}, false, R::StayOpen, "a,b", "a", "b", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString read = QString::fromUtf8(c.newRead);
        QString write = QString::fromUtf8(c.newWrite);
        // A list rather than a string, so that a second call of the confirmation would appear as
        // an extra entry and fail the comparison.
        QStringList asked;
        platform::ScriptedMessageBoxes boxes(c.answers);
        bool focusWrite = false;
        const auto result = CBbPasswords::Confirm(
            QString::fromUtf8(c.formerRead), QString::fromUtf8(c.formerWrite), read, write,
            [&](const QString &r, const QString &w) {
                asked << r + QLatin1Char(',') + w;
                return c.confirmed;
            },
            &focusWrite);
        EXPECT_EQ(result, c.result);
        // nullptr demands that no call was made. A call with two empty passwords would record ","
        // and so still be noticed.
        EXPECT_EQ(asked, c.asked ? QStringList{QString::fromUtf8(c.asked)} : QStringList());
        EXPECT_EQ(read, QString::fromUtf8(c.finalRead));
        EXPECT_EQ(write, QString::fromUtf8(c.finalWrite));
        EXPECT_EQ(boxes.Texts(), c.messages);
        // Only the row that answers IDNO expects the flag; a cancelled confirmation also keeps the
        // dialog open but leaves the flag false.
        EXPECT_EQ(focusWrite, c.answers == QList<int>{platform::IDNO});
        // The warning has to be the first box. In the agreed row the reminder follows it, so index
        // 0 still picks the warning, whose second button must be the default.
        if (!c.answers.isEmpty()) {
            EXPECT_EQ(boxes.Shown().value(0).caption, QStringLiteral("黄牌警告："));
            EXPECT_EQ(boxes.Shown().value(0).style & platform::MB_DEFMASK, unsigned(platform::MB_DEFBUTTON2));
        }
    }
}

TEST(BbPasswordsTest, ConfirmationAndInputChecks) {
    struct Case {
        const char *read, *write, *typedRead, *typedWrite;
        const char *message; // nullptr: accepted
        // Compared only for refused rows. If both passwords differ, a single joint message appears
        // and the focus goes to the modify password.
        bool focusWrite;
    };
    // The comparison respects case: "W" typed for "w" is refused, with the message that names the
    // modify password alone.
    const Case cases[] = {
        {"r", "w", "r", "w", nullptr, false},
        {"", "w", "", "w", nullptr, false}, // a disabled edit stays empty and matches
        {"r", "w", "x", "y", "确认的密码与先前输入的不一致。", true},
        {"r", "w", "r", "W", "确认的修改密码与先前输入的不一致。", true},
        {"r", "w", "R", "w", "确认的只读密码与先前输入的不一致。", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typedRead) + "/" + c.typedWrite);
        platform::ScriptedMessageBoxes boxes;
        // Starts as the opposite of the expected value, so a refusal that forgot to set the flag
        // would fail.
        bool focusWrite = !c.focusWrite;
        EXPECT_EQ(CBbPasswords::CheckConfirmation(QString::fromUtf8(c.read), QString::fromUtf8(c.write),
                                                  QString::fromUtf8(c.typedRead),
                                                  QString::fromUtf8(c.typedWrite), focusWrite),
                  c.message == nullptr);
        EXPECT_EQ(boxes.Texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        if (c.message) {
            EXPECT_EQ(focusWrite, c.focusWrite);
        }
    }

    // Empty is valid, and the digit string has 20 characters, the longest length accepted here.
    for (const char *good : {"", "aZ09", "12345678901234567890"})
        EXPECT_TRUE(CBbPasswords::IsValidPassword(QString::fromUtf8(good))) << good;
    // One reason per string: a blank, characters other than ASCII letters and digits, 21
    // characters, and a hyphen.
    for (const char *bad : {"a b", "密码", "123456789012345678901", "a-b"})
        EXPECT_FALSE(CBbPasswords::IsValidPassword(QString::fromUtf8(bad))) << bad;
}
