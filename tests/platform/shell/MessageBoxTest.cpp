/*
 * Checks message boxes and modal dialogs in two ways. Script objects answer the calls made while
 * they are in scope, in order, and record what was asked, so a script must exist before the call
 * it answers. The boxes from BuildMessageBox are instead really shown, then driven by keys or
 * measured.
 */
#include "platform/shell/MessageBox.h"
#include "platform/shell/MessageBoxWindow.h"
#include "platform/shell/ModalDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBoxTest, ScriptAnswersInOrderAndRecordsWhatWasShown) {
    ScriptedMessageBoxes script({IDNO, IDCANCEL});
    EXPECT_EQ(MessageBox("当前文档已发生了变化，存盘吗？", QString(), MB_YESNOCANCEL | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(MessageBox("拷贝文件失败！", "背景", MB_OKCANCEL | MB_ICONERROR), IDCANCEL);
    // Out of answers: the default button answers and the box is counted.
    EXPECT_EQ(AfxMessageBox("存盘成功！"), IDOK);
    // MB_DEFBUTTON2 makes the second button the default, so with no answer left this gives No
    // rather than Yes.
    EXPECT_EQ(MessageBox("删除吗？", QString(), MB_YESNO | MB_DEFBUTTON2), IDNO);

    ASSERT_EQ(script.Shown().size(), 4);
    EXPECT_EQ(script.Texts().first(), QStringLiteral("当前文档已发生了变化，存盘吗？"));
    // An empty caption is recorded as the default one, not as an empty text.
    EXPECT_EQ(script.Shown()[0].caption, MessageBoxCaption());
    EXPECT_EQ(script.Shown()[1].caption, QStringLiteral("背景"));
    EXPECT_EQ(script.Shown()[1].style & MB_ICONMASK, unsigned(MB_ICONERROR));
    // Four boxes less two scripted answers leaves two; Shown() holds them all the same.
    EXPECT_EQ(script.Unexpected(), 2);
}

// Without a Cancel button the answer falls to No, or to OK where that is the only button.
TEST(MessageBoxTest, EscapeAnswerFollowsTheButtonSet) {
    struct Case {
        unsigned style;
        int escape;
    } cases[] = {{MB_OK, IDOK},
                 {MB_OKCANCEL, IDCANCEL},
                 {MB_YESNO, IDNO},
                 {MB_YESNOCANCEL, IDCANCEL},
                 {MB_OKSTOP, IDCANCEL}};
    for (const Case &c : cases)
        EXPECT_EQ(MessageBoxEscapeAnswer(c.style), c.escape) << c.style;
}

// A refusal within a run offers 停止 beside 确定: Return goes on, Esc and the close button stop.
TEST(MessageBoxTest, ARefusalWithinARunGoesOnAtReturnAndStopsAtEscOrClose) {
    struct Case {
        const char *name;
        std::function<void(QMessageBox &)> answer;
        int expected;
    };
    const Case cases[] = {
        {"Return", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }, IDOK},
        {"Esc", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, IDCANCEL},
        {"close", [](QMessageBox &box) { box.close(); }, IDCANCEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxWindow window =
            BuildMessageBox(QStringLiteral("04月份 A001号凭证不能被106(复核员)操作员删除！"),
                            QStringLiteral("财务"), MB_OKSTOP | MB_ICONWARNING, nullptr);
        QStringList texts;
        for (QAbstractButton *button : window.buttons)
            texts << button->text();
        EXPECT_EQ(texts, QStringList({QStringLiteral("确定"), QStringLiteral("停止(&S)")}));
        // Shown without a modal loop, so the test itself can send the key or the close once the
        // window is exposed.
        window.box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.box.get()));
        c.answer(*window.box);
        // Buttons and answers share their indexes. A clicked button that is not in the list gives
        // -1, and the escape answer of the style counts instead.
        const int index = int(window.buttons.indexOf(window.box->clickedButton()));
        EXPECT_EQ(index >= 0 ? window.answers[index] : MessageBoxEscapeAnswer(MB_OKSTOP), c.expected);
    }
    // IDOK comes back as true and IDCANCEL as false; the recorded style shows that the question
    // was asked with MB_OKSTOP.
    ScriptedMessageBoxes script({IDOK, IDCANCEL});
    EXPECT_TRUE(TellAndGoOn(QStringLiteral("凭证：01_A002\n\t操作员与复核员相同，不能复核！")));
    EXPECT_FALSE(TellAndGoOn(QStringLiteral("凭证：01_A003\n\t已经被复核！")));
    EXPECT_EQ(script.Shown()[0].style & MB_TYPEMASK, unsigned(MB_OKSTOP));
}

TEST(MessageBoxTest, ABoxIsWideEnoughForItsWholeTitle) {
    // Short messages under the product's caption and a longer one: the box never narrows below
    // what its title bar needs, so the caption is not cut to "Norv… 管理".
    struct Case {
        const char *text;
        const char *caption;
        unsigned style;
    } cases[] = {{"结转完毕！", "Norvan财务管理", MB_OK | MB_ICONINFORMATION},
                 {"数据恢复成功！", "Norvan财务管理", MB_OK},
                 {"删除吗？", "Norvan财务管理－页面设置", MB_YESNO | MB_ICONQUESTION}};
    for (const Case &c : cases) {
        MessageBoxWindow window =
            BuildMessageBox(QString::fromUtf8(c.text), QString::fromUtf8(c.caption), c.style, nullptr);
        QMessageBox &box = *window.box;
        box.show();
        QApplication::processEvents();
        const int needed = TitleBarWidth(box.windowTitle(), box);
        // The needed width must exceed the bare text, or the next check could pass with no room
        // for the rest of the title bar.
        EXPECT_GT(needed, QFontMetrics(box.font()).horizontalAdvance(box.windowTitle())) << c.caption;
        EXPECT_GE(box.width(), needed) << c.text;
        box.hide();
    }
}

namespace {
// A dialog whose OK refuses an empty name, as data dialogs do.
class NameDialog : public QDialog {
public:
    NameDialog() {
        edit = new QLineEdit(this);
        setWindowTitle("名称");
    }
    // Returning before QDialog::accept() leaves the dialog open and without a result.
    void accept() override {
        if (edit->text().isEmpty()) {
            AfxMessageBox("名称不能为空！");
            return;
        }
        QDialog::accept();
    }
    QLineEdit *edit;
};
} // namespace

TEST(ModalDialogTest, ScriptedRunsUseTheDialogsOwnChecks) {
    // No answers are given: the refusal's box takes its default button, and its text is kept for
    // the check below.
    ScriptedMessageBoxes boxes;
    ScriptedDialogs script;
    // Each run takes one step. The cast holds because the first run is a NameDialog.
    script.Then([](QDialog &d) {
        static_cast<NameDialog &>(d).edit->setText("现金");
        d.accept();
    });
    script.Accept(); // refused: the name is empty
    script.Reject();

    NameDialog filled;
    EXPECT_EQ(RunModalDialog(filled), IDOK);
    EXPECT_EQ(filled.edit->text(), QStringLiteral("现金"));
    NameDialog empty;
    EXPECT_EQ(RunModalDialog(empty), IDCANCEL);
    // The refused accept ends its run as IDCANCEL and counts as left open. It does not use up the
    // Reject, which serves the next dialog; otherwise two runs, not one, would be unexpected.
    EXPECT_EQ(script.LeftOpen(), 1);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("名称不能为空！")});
    NameDialog cancelled;
    EXPECT_EQ(RunModalDialog(cancelled), IDCANCEL);
    NameDialog unscripted;
    EXPECT_EQ(RunModalDialog(unscripted), IDCANCEL);
    EXPECT_EQ(script.Unexpected(), 1);
    // The run without a script is recorded too: three scripted and one not.
    ASSERT_EQ(script.Runs().size(), 4);
    EXPECT_EQ(script.Runs()[0].title, QStringLiteral("名称"));
}
