// A key held past the end of a run, on a real display: the X server repeats a held key as a
// release and a press of the same moment, and Qt marks only some of them as repeats. Return
// answers the run's boxes, is let go and pressed again in mid-run and held past its end: none of
// it reaches the window behind; a fresh press afterwards does.
#include "platform/shell/InputBlock.h"
#include "platform/shell/MessageBox.h"
#include "tests/display/XTestInput.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A window whose default button counts the Returns that reach it, as a list dialog's Return would
// open its rows.
struct CountingWindow {
    QDialog dialog;
    QPushButton *button = new QPushButton(QStringLiteral("打开"), &dialog);
    int returns = 0;

    explicit CountingWindow(const QString &title) {
        dialog.setWindowTitle(title);
        (new QVBoxLayout(&dialog))->addWidget(button);
        button->setDefault(true);
        QObject::connect(button, &QPushButton::clicked, [this] { ++returns; });
        dialog.resize(240, 90);
    }
    bool ShowActive() {
        dialog.show();
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog, 10000);
    }
};

// Counts the Return events the server delivers to the program's windows, before any filter of the
// program looks at them.
class ReturnCounter : public QObject {
public:
    int presses = 0;
    int releases = 0;

    // Installed last, so that it sees each event first.
    void Install() {
        qApp->removeEventFilter(this);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            qobject_cast<QWindow *>(watched) && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
            ++(event->type() == QEvent::KeyPress ? presses : releases);
        return false;
    }
};

TEST(HeldKeyOnDisplay, ReturnPressedAgainInARunAndHeldPastItsEndReachesNothing) {
    CountingWindow behind(QStringLiteral("记账凭证"));
    ASSERT_TRUE(behind.ShowActive());
    XTestInput input;
    ReturnCounter counter;
    constexpr int kBoxes = 6;
    int answered = 0;
    {
        const platform::ScopedInputBlock block;
        for (int i = 0; i < kBoxes; ++i) {
            // Each box of the run takes Return: its press answers it.
            CountingWindow box(QStringLiteral("凭证%1").arg(i + 1));
            if (!box.ShowActive())
                break;
            if (i == 0)
                input.Press(XTestInput::Return);
            if (i == 1) {
                // Let go and pressed again a moment later, then held to the end and past it.
                input.Release(XTestInput::Return);
                input.Press(XTestInput::Return, 150);
            }
            if (!QTest::qWaitFor([&] { return box.returns > 0; }, 10000))
                break;
            ++answered;
        }
    }
    counter.Install();
    // The server goes on repeating the key after the run: release and press pairs.
    const bool repeated = QTest::qWaitFor([&] { return counter.presses >= 12; }, 10000);
    input.Release(XTestInput::Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.releases >= counter.presses; }, 10000));
    EXPECT_EQ(answered, kBoxes);
    EXPECT_TRUE(repeated);
    EXPECT_EQ(behind.returns, 0);
    EXPECT_TRUE(behind.dialog.isVisible());

    // Control: once let go, the key's next press reaches the window.
    input.Press(XTestInput::Return, 200);
    input.Release(XTestInput::Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return behind.returns == 1; }, 10000));
}

// A question answered by Return held down: the box takes the press, and the key's repeats once the
// box is gone reach nothing (a list's Return would open the row now selected); a fresh press does.
TEST(HeldKeyOnDisplay, ReturnHeldThroughAQuestionReachesNothingAfterIt) {
    CountingWindow behind(QStringLiteral("会计科目"));
    ASSERT_TRUE(behind.ShowActive());
    XTestInput input;
    ReturnCounter counter;
    // Return goes down once the question is up, and stays down.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() && QApplication::activeModalWidget()->isActiveWindow()) {
            press.stop();
            input.Press(XTestInput::Return);
        }
    });
    press.start(20);
    const int answer = platform::MessageBox(QStringLiteral("真的要删除吗？"), QString(),
                                            platform::MB_YESNO | platform::MB_ICONQUESTION);
    counter.Install();
    const bool repeated = QTest::qWaitFor([&] { return counter.presses >= 12; }, 10000);
    input.Release(XTestInput::Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.releases >= counter.presses; }, 10000));
    EXPECT_EQ(answer, platform::IDYES);
    EXPECT_TRUE(repeated);
    EXPECT_EQ(behind.returns, 0);

    // Control: once let go, the key's next press reaches the window.
    input.Press(XTestInput::Return, 200);
    input.Release(XTestInput::Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return behind.returns == 1; }, 10000));
}

} // namespace
