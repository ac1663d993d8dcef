// The password dialog's two stages driven with keys: the old password first, then the new one
// twice; only digits and lower-case letters up to ten characters can be typed.
#include "admin/widgets/PasswordDlg.h"
#include "frame/widgets/TqhsWinApp.h"

#include "app/PasswordHash.h"
#include "platform/shell/MessageBox.h"
#include "tests/admin/AdminFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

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

        Type(dlg.m_editFirst, "Ab1!c");
        EXPECT_EQ(dlg.m_editFirst->text(), "b1c"); // upper case and punctuation refused
        Type(dlg.m_editFirst, "abcdefghijk");
        EXPECT_EQ(dlg.m_editFirst->text(), "abcdefghij"); // no 11th character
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
