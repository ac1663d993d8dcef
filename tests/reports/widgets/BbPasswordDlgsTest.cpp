// The report password dialogs driven by keys and clicks: the check refuses an empty or wrong
// password (case counts), the confirmation enables only what is to be confirmed and names the
// password that does not match, and the setting dialog closes unchanged, confirms only what
// changed and gives back the new passwords.
#include "reports/widgets/BbPasswordDlgs.h"

#include "platform/message/MessageService.h"
#include "ui/widgets/FilterEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void TypeFilter(CFilterEdit *edit, const QString &text) {
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

TEST(BbPasswordDlgsTest, CheckAcceptsOnlyTheExpectedPassword) {
    CPasswordCheckDlg dlg(QStringLiteral("月报"), QStringLiteral("Ab12"));
    dlg.show();
    EXPECT_EQ(dlg.m_prompt->text(), QStringLiteral("“月报”有密码保护"));
    EXPECT_EQ(dlg.m_edit->echoMode(), QLineEdit::Password);
    {
        // Letters and digits, 20 at most: a character past them empties the field and is said.
        platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
        TypeFilter(dlg.m_edit, QStringLiteral("ab-"));
        EXPECT_EQ(dlg.m_edit->text(), QString());
        TypeFilter(dlg.m_edit, QStringLiteral("ab1234567890123456789"));
        EXPECT_EQ(dlg.m_edit->text(), QString());
        TypeFilter(dlg.m_edit, QStringLiteral("ab123456789012345678"));
        EXPECT_EQ(dlg.m_edit->text(), QStringLiteral("ab123456789012345678"));
        EXPECT_EQ(
            boxes.Texts(),
            (QStringList{
                QStringLiteral("“密码(P)”不能接受刚才输入的字符：密码只能由数字和英文字母组成。"
                               "此栏已清空，请重新输入！"),
                QStringLiteral("“密码(P)”最多20个字符，刚才输入的字符已超出。此栏已清空，请重新输入！")}));
    }

    const struct {
        const char *typed;
        const char *message;
    } cases[] = {
        {"", "请输入密码以进行验证。密码应区分大小写字母。"},
        {"ab12", "输入的密码不正确。密码应区分大小写字母。"},
        {"Ab123", "输入的密码不正确。密码应区分大小写字母。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        TypeFilter(dlg.m_edit, QString::fromUtf8(c.typed));
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(dlg.isVisible());
    }
    TypeFilter(dlg.m_edit, QStringLiteral("Ab12"));
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(BbPasswordDlgsTest, ConfirmationNamesWhatDoesNotMatch) {
    CPasswordConfirmDlg dlg(QString(), QStringLiteral("w1"));
    dlg.show();
    EXPECT_FALSE(dlg.m_editRead->isEnabled());
    EXPECT_TRUE(dlg.m_editWrite->isEnabled());
    TypeFilter(dlg.m_editWrite, QStringLiteral("W1"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("确认的修改密码与先前输入的不一致。")});
        EXPECT_TRUE(dlg.isVisible());
    }
    TypeFilter(dlg.m_editWrite, QStringLiteral("w1"));
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(BbPasswordDlgsTest, SettingClosesUnchangedOrConfirmsWhatChanged) {
    struct Case {
        const char *what;
        const char *read, *write; // typed over the former "R1" / "W1"
        QList<int> answers;
        bool confirmed;
        int result;        // -1: still open
        const char *asked; // handed to the confirmation
        const char *newRead, *newWrite;
    };
    const Case cases[] = {
        {"nothing changed", "R1", "W1", {}, true, QDialog::Rejected, "", "R1", "W1"},
        {"both cleared", "", "", {}, true, QDialog::Accepted, "", "", ""},
        {"the modify password changed",
         "R1",
         "W2",
         {platform::IDOK},
         true,
         QDialog::Accepted,
         ",W2",
         "R1",
         "W2"},
        {"a read-only password alone, agreed",
         "R2",
         "",
         {platform::IDYES, platform::IDOK},
         true,
         QDialog::Accepted,
         "R2,",
         "R2",
         "R2"},
        {"a read-only password alone, refused", "R2", "", {platform::IDNO}, true, -1, "", "R2", ""},
        {"the confirmation cancelled", "R3", "W3", {}, false, -1, "R3,W3", "R3", "W3"},
    };
    for (const Case &c : cases)
        for (const bool byEnter : {false, true}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(byEnter ? "Enter in a field" : "clicked");
            CPasswordSetDlg dlg(QStringLiteral("月报.QZV"), QStringLiteral("R1"), QStringLiteral("W1"));
            QString asked;
            dlg.m_confirmFn = [&](const QString &r, const QString &w) {
                asked = r + QLatin1Char(',') + w;
                return c.confirmed;
            };
            dlg.show();
            EXPECT_EQ(dlg.m_editRead->text(), QStringLiteral("R1"));
            TypeFilter(dlg.m_editRead, QString::fromUtf8(c.read));
            TypeFilter(dlg.m_editWrite, QString::fromUtf8(c.write));
            platform::ScriptedMessageBoxes boxes(c.answers);
            // Enter presses 确认, the dialog's default button.
            if (byEnter)
                QTest::keyClick(dlg.m_editWrite, Qt::Key_Return);
            else
                QTest::mouseClick(dlg.m_confirm, Qt::LeftButton);
            EXPECT_EQ(dlg.isVisible(), c.result == -1);
            if (c.result != -1) {
                EXPECT_EQ(dlg.result(), c.result);
            }
            EXPECT_EQ(asked, QString::fromUtf8(c.asked));
            EXPECT_EQ(dlg.m_newRead, QString::fromUtf8(c.newRead));
            EXPECT_EQ(dlg.m_newWrite, QString::fromUtf8(c.newWrite));
        }
}

// A password the report holds that its field would not take typed (a sign, or more than 20
// characters, written by another program) is shown whole, never dropped or cut: 确认 names the
// field, not the password, and nothing is confirmed or changed.
TEST(BbPasswordDlgsTest, AHeldPasswordTheFieldWouldNotTakeTypedIsNeitherDroppedNorCut) {
    const struct {
        const char *write, *message;
    } cases[] = {
        {"W-1", "“修改权限密码”中的内容不符合此栏的输入要求，请先改正此栏！"},
        {"W123456789012345678901",
         "“修改权限密码”中的内容不符合此栏的输入要求（最多20个字符），请先改正此栏！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.write);
        const QString write = QString::fromLatin1(c.write);
        CPasswordSetDlg dlg(QStringLiteral("月报.QZV"), QStringLiteral("R1"), write);
        bool asked = false;
        dlg.m_confirmFn = [&asked](const QString &, const QString &) { return asked = true; };
        dlg.show();
        EXPECT_EQ(dlg.m_editWrite->text(), write);
        TypeFilter(dlg.m_editRead, QStringLiteral("R2"));
        platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
        QTest::mouseClick(dlg.m_confirm, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList(QString::fromUtf8(c.message)));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(asked);
        EXPECT_EQ(dlg.m_newWrite, write);
        EXPECT_EQ(dlg.m_newRead, QStringLiteral("R1"));
    }
}

// The dialogs say what the passwords do: they lock opening and changing the report in this
// program; they do not encrypt it, and its contents can be read without them.
TEST(BbPasswordDlgsTest, TheDialogsSayWhatThePasswordsProtect) {
    const auto shownTexts = [](QWidget &dlg) {
        QStringList texts;
        for (QLabel *label : dlg.findChildren<QLabel *>())
            texts << label->text();
        return texts.join(u'\n');
    };
    CPasswordSetDlg set(QStringLiteral("月报.QZV"), QString(), QString());
    const QString setTexts = shownTexts(set);
    EXPECT_FALSE(setTexts.contains(QStringLiteral("所有权")));
    for (const char *part : {"在本程序中打开", "在本程序中修改", "不给报表加密", "不要密码也能读出"})
        EXPECT_TRUE(setTexts.contains(QString::fromUtf8(part))) << part;

    CPasswordConfirmDlg confirm(QStringLiteral("r1"), QStringLiteral("w1"));
    const QString confirmTexts = shownTexts(confirm);
    EXPECT_FALSE(confirmTexts.contains(QStringLiteral("永远无法打开这个文件")));
    EXPECT_TRUE(confirmTexts.contains(QStringLiteral("在本程序中将无法再打开或修改这张报表")));
}
