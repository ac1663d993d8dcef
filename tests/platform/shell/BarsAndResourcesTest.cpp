/*
 * Exercises the bars around a frame window and the resource registry that feeds them. One test
 * moves a docking bar between dock bars and toggles it by command, one builds a tool bar and a
 * status bar from registered strings and images, and one drives the lock key panes through key
 * events. The registry is a single shared instance, so the tests that fill it clear it before and
 * after. Lock key states come from scoped overrides instead of the real keyboard.
 */
#include "platform/shell/CommandIds.h"
#include "platform/shell/MdiFrame.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/ShellApp.h"
#include "platform/shell/ShellResources.h"
#include "platform/shell/StatusBar.h"
#include "platform/shell/WindowSystem.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QToolBar>
#include <gtest/gtest.h>
#include <optional>

using namespace platform;

TEST(BarsTest, DockingBarsAreFoundByTheirDockBarNumbers) {
    ShellApp app;
    MdiFrame frame;
    frame.show();
    auto *box = new QDockWidget(QStringLiteral("文档模板目录"), &frame);
    frame.AddDockingBar(box, 43101, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(frame.Bars().DockBarOf(box), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(frame.Bars().Get(43101), box);

    // The box starts on the left and each case names another place than the one before, so every
    // Dock call has to move it; the last case brings it back from floating.
    struct Case {
        int dockBar;
    } cases[] = {{AFX_IDW_DOCKBAR_BOTTOM},
                 {AFX_IDW_DOCKBAR_TOP},
                 {AFX_IDW_DOCKBAR_RIGHT},
                 {AFX_IDW_DOCKBAR_FLOAT},
                 {AFX_IDW_DOCKBAR_LEFT}};
    for (const Case &c : cases) {
        frame.Bars().Dock(box, c.dockBar);
        EXPECT_EQ(frame.Bars().DockBarOf(box), c.dockBar);
    }

    // Hiding and showing by control id, as the bar commands do.
    frame.Bars().AddToggleCommand(frame, 43101, 43101);
    // The fallback 0 differs from the expected 1, as -1 does from 0 below, so a command that
    // reports no check state fails both expectations.
    EXPECT_TRUE(frame.QueryCommandState(43101).Check().value_or(0) == 1);
    EXPECT_TRUE(frame.ExecuteCommand(43101));
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(frame.QueryCommandState(43101).Check().value_or(-1), 0);
}

TEST(ResourcesTest, ToolBarsTakeTheirImagesTipsAndPromptsFromTheRegistry) {
    auto &r = resources::ResourceRegistry::Instance();
    r.Clear();
    resources::RegisterShellResources();
    EXPECT_EQ(resources::LoadString(57345), QStringLiteral("就绪"));
    EXPECT_TRUE(resources::LoadString(99999).isEmpty());

    // 32 by 15 pixels hold two images of 16 by 15, one for each button; the 0 among the tool bar's
    // ids is a separator and uses up no image.
    QImage strip(32, 15, QImage::Format_ARGB32);
    strip.fill(Qt::red);
    r.AddBitmap(128, strip);
    r.AddToolBar(128, {{57600, 0, 43002}, 16, 15});
    // The line break divides the string: the part before it is the prompt for the status bar, the
    // part after it the tool tip.
    r.AddString(43002, QStringLiteral("调用Norvan计算器\n计算器"));
    EXPECT_EQ(r.CommandPrompt(43002), QStringLiteral("调用Norvan计算器"));
    EXPECT_EQ(r.CommandTip(43002), QStringLiteral("计算器"));

    ShellApp app;
    MdiFrame frame;
    QToolBar *bar = frame.CreateToolBar(43120, 128);
    ASSERT_NE(bar, nullptr);
    QList<QAction *> buttons;
    for (QAction *a : bar->actions())
        if (!a->isSeparator())
            buttons << a;
    // Must stop the test on failure, because the next lines index both buttons.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(CommandIdOf(buttons[1]), 43002);
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("计算器"));
    EXPECT_EQ(buttons[1]->statusTip(), QStringLiteral("调用Norvan计算器"));
    EXPECT_FALSE(buttons[0]->icon().isNull());
    EXPECT_EQ(frame.CreateToolBar(43121, 999), nullptr); // no such tool bar

    // A status bar with indicator panes shows their texts and the idle prompt.
    ScopedKeyLocks capsOn(KeyLocks{true, false});
    StatusBar *status =
        frame.CreateStatusBar(ID_VIEW_STATUS_BAR, {ID_SEPARATOR, ID_SEPARATOR, ID_INDICATOR_CAPS});
    EXPECT_EQ(status->PaneCount(), 3);
    EXPECT_EQ(status->PaneText(0), QStringLiteral("就绪"));
    EXPECT_EQ(status->PaneText(2), QStringLiteral("大写"));
    status->SetPaneText(1, QStringLiteral("操作：101,管理员"));
    EXPECT_EQ(status->PaneText(1), QStringLiteral("操作：101,管理员"));
    r.Clear();
}

// The lock keys' panes show their words while the lock is on and nothing while it is off or the
// window system cannot tell: a pane never says a lock is on that may be off. They follow a lock
// key pressed in any of the program's windows.
TEST(BarsTest, LockKeyPanesFollowTheKeys) {
    auto &r = resources::ResourceRegistry::Instance();
    r.Clear();
    resources::RegisterShellResources();
    QWidget window;
    StatusBar status(&window);
    status.SetIndicators({ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM});
    struct Case {
        std::optional<KeyLocks> locks;
        const char *caps;
        const char *num;
    } cases[] = {
        {KeyLocks{true, false}, "大写", ""},
        {KeyLocks{false, true}, "", "数字"},
        {KeyLocks{true, true}, "大写", "数字"},
        {KeyLocks{false, false}, "", ""},
        {std::nullopt, "", ""},
    };
    // The key event goes to the window, not to the status bar, and only prompts a new reading: the
    // expected words follow the scoped locks. In the second case Caps Lock is pressed, yet its
    // pane must become empty.
    for (const Case &c : cases) {
        ScopedKeyLocks locks(c.locks);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
        QApplication::sendEvent(&window, &press);
        EXPECT_EQ(status.PaneText(1), QString::fromUtf8(c.caps));
        EXPECT_EQ(status.PaneText(2), QString::fromUtf8(c.num));
    }
    r.Clear();
}
