// The password dialog's two stages driven with keys: the old password first, then the new one
// twice; only digits and lower-case letters up to ten characters can be typed.
#include "admin/widgets/PasswordDlg.h"
#include "frame/widgets/TqhsWinApp.h"

#include "app/PasswordHash.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/WindowSystem.h"
#include "tests/admin/AdminFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <optional>

namespace {

class PasswordDlgTest : public LoggedInAdminFixture {
protected:
    static void Type(CFilterEdit *edit, const QString &text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    QString Stored() { return Column("SELECT PSD FROM OPR WHERE OPNO='101'").value(0); }
};

TEST_F(PasswordDlgTest, OldPasswordFirstThenTheNewOneTwice) {
    {
        CPasswordDlg dlg(&Session());
        SetWindowApp(&dlg, m_app.get());
        dlg.show();
        EXPECT_EQ(dlg.m_labelFirst->text(), QStringLiteral("输入老口令："));
        EXPECT_FALSE(dlg.m_editSecond->isVisible());
        // No password yet: the empty entry passes stage 0.
        dlg.accept();
        EXPECT_EQ(dlg.m_nStage, 1);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.m_editSecond->isVisible());
        EXPECT_EQ(dlg.m_labelFirst->text(), QStringLiteral("输入口令："));

        Type(dlg.m_editFirst, "s3cret");
        Type(dlg.m_editSecond, "s3cre");
        platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        Type(dlg.m_editSecond, "s3cret");
        dlg.accept();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(boxes.Texts(), (QStringList{QStringLiteral("两次输入不一致！请重新确认。"),
                                              QStringLiteral("您的口令设置成功，请牢记之！")}));
        EXPECT_EQ(boxes.Shown()[1].caption, QStringLiteral("Norvan财务管理"));
        EXPECT_TRUE(IsPasswordHash(Stored()));
    }
    {
        // A wrong old password keeps stage 0.
        CPasswordDlg dlg(&Session());
        SetWindowApp(&dlg, m_app.get());
        dlg.show();
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        Type(dlg.m_editFirst, "wrong");
        dlg.accept();
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("老口令校验不能通过！")});
        EXPECT_EQ(dlg.m_nStage, 0);
        // The current password twice: closes, nothing written or logged.
        Type(dlg.m_editFirst, "s3cret");
        dlg.accept();
        Type(dlg.m_editFirst, "s3cret");
        Type(dlg.m_editSecond, "s3cret");
        const QString before = Stored();
        dlg.accept();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(LogNotes(3).size(), 1);
    }
    {
        // Cleared with two empty entries.
        CPasswordDlg dlg(&Session());
        SetWindowApp(&dlg, m_app.get());
        dlg.show();
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        Type(dlg.m_editFirst, "s3cret");
        dlg.accept();
        dlg.accept();
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("您的口令已被取消!")});
        EXPECT_EQ(Column("SELECT Count(*) FROM OPR WHERE OPNO='101' And PSD Is Null"), QStringList{"1"});
    }
    EXPECT_EQ(LogNotes(3),
              (QStringList{QStringLiteral("操作员(101)设置口令"), QStringLiteral("操作员(101)取消口令")}));
}

// Only digits and lower-case letters, ten at most: a character the field cannot take empties it
// and is said at once, Caps Lock named when it is on and a capital came, so that the field never
// holds a password with characters left out (with Caps Lock on "zk2026" comes as "ZK2026", and
// "2026" would have been stored). Typed again whole, the password is the one typed.
TEST_F(PasswordDlgTest, ACharacterTheFieldCannotTakeEmptiesItAndIsSaid) {
    CPasswordDlg dlg(&Session());
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    dlg.accept(); // no password yet: on to the new one
    ASSERT_EQ(dlg.m_nStage, 1);
    const QString rule = QStringLiteral("：口令只能由数字和小写英文字母组成。此栏已清空，请重新输入！");
    const QString capital = QStringLiteral("“输入口令”不能接受刚才输入的字符（大写锁定键已按下）") + rule;
    const QString other = QStringLiteral("“输入口令”不能接受刚才输入的字符") + rule;
    const QString tooLong =
        QStringLiteral("“输入口令”最多10个字符，刚才输入的字符已超出。此栏已清空，请重新输入！");
    const platform::KeyLocks capsOn{true, false}, capsOff{false, false};
    struct Case {
        const char *typed;
        std::optional<platform::KeyLocks> locks;
        const char *held;
        QStringList said;
    } cases[] = {
        {"zk2026", capsOff, "zk2026", {}},       {"ZK", capsOn, "", {capital, capital}},
        {"2026Z", capsOff, "", {other}},  // a capital typed with Shift
        {"Z", std::nullopt, "", {other}}, // the lock's state unknown: not named
        {"Ab1!c", capsOff, "c", {other, other}}, {"abcdefghijk", capsOff, "", {tooLong}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        platform::ScopedKeyLocks locks(c.locks);
        platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
        Type(dlg.m_editFirst, QString::fromLatin1(c.typed));
        EXPECT_EQ(dlg.m_editFirst->text(), QString::fromLatin1(c.held));
        EXPECT_EQ(boxes.Texts(), c.said);
    }
    Type(dlg.m_editFirst, "zk2026");
    Type(dlg.m_editSecond, "zk2026");
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(Session().VerifyOperatorPassword(QStringLiteral("zk2026")));
}

TEST_F(PasswordDlgTest, EnterInTheLastBoxToFillPressesOk) {
    CPasswordDlg dlg(&Session());
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    // Stage 0: the old password's box is the only one, Enter there is OK.
    dlg.m_editFirst->setFocus();
    QTest::keyClick(dlg.m_editFirst, Qt::Key_Return);
    EXPECT_EQ(dlg.m_nStage, 1);
    // Stage 1: Enter in the first box goes on to the second, Enter there is OK.
    dlg.m_editFirst->setFocus();
    QTest::keyClicks(dlg.m_editFirst, "abc");
    QTest::keyClick(dlg.m_editFirst, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dlg.m_editSecond);
    QTest::keyClicks(dlg.m_editSecond, "abc");
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    QTest::keyClick(dlg.m_editSecond, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("您的口令设置成功，请牢记之！")});
}

TEST_F(PasswordDlgTest, ADatabaseErrorIsShownNotThrown) {
    CPasswordDlg dlg(&Session());
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    dlg.accept();
    Session().m_database.Execute("DROP TABLE OPR", platform::dbFailOnError);
    Type(dlg.m_editFirst, "abc");
    Type(dlg.m_editSecond, "abc");
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    ASSERT_NO_THROW(dlg.accept());
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("出错："))) << boxes.Texts()[0].toStdString();
    EXPECT_EQ(boxes.Shown()[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(Session().GetOperatorPassword().isEmpty());
}

} // namespace
