// A message shown while "请稍候..." or a progress box is up comes on top: whichever way the
// message is shown, the boxes that stay above every window are hidden first, and the box waits
// for its answer under the arrow, not the wait cursor.
#include "platform/message/MessageService.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/ProgressDlg.h"
#include "ui/widgets/WaitBox.h"

#include <QApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct MessageWay {
    const char *name;
    std::function<void()> show;
};

const MessageWay kMessageWays[] = {
    {"Inform", [] { platform::Inform(QStringLiteral("未生成有效的会计分录行！")); }},
    {"Warn", [] { platform::Warn(QStringLiteral("未选择结转项目！")); }},
    {"ReportError", [] { platform::ReportError(QStringLiteral("分户账：3不存在！")); }},
    {"AskYesNo", [] { platform::AskYesNo(QStringLiteral("继续吗？")); }},
    {"ShowMessage", [] { platform::ShowMessage(QStringLiteral("复制完毕！"), platform::MB_OK); }},
    {"MessageBox",
     [] { platform::MessageBox(QStringLiteral("凭证号已被使用！"), QString(), platform::MB_OK); }},
    {"AfxMessageBox", [] { platform::AfxMessageBox(QStringLiteral("年份不合适！")); }},
};

TEST(WaitBoxMessageTest, AMessageShownDuringAWaitIsNeverUnderTheWaitBox) {
    for (const MessageWay &way : kMessageWays) {
        SCOPED_TRACE(way.name);
        platform::ScriptedMessageBoxes boxes;
        QList<bool> waitShown, progressShown;
        CWaitBox wait;
        CProgressDlg progress;
        ASSERT_TRUE(progress.Create(4));
        progress.ShowStart();
        ASSERT_TRUE(wait.Box()->isVisible());
        ASSERT_TRUE(progress.isVisible());
        boxes.OnShown([&](const platform::ShownMessage &) {
            waitShown << wait.Box()->isVisible();
            progressShown << progress.isVisible();
        });
        way.show();
        EXPECT_EQ(waitShown, QList<bool>{false});
        EXPECT_EQ(progressShown, QList<bool>{false});
        EXPECT_TRUE(platform::VisibleWaitWindows().isEmpty());
    }
}

TEST(WaitBoxMessageTest, WindowsThatAreNoWaitBoxesStayAsTheyWere) {
    platform::ScriptedMessageBoxes boxes;
    QWidget window;
    window.show();
    auto wait = std::make_unique<CWaitBox>();
    platform::Inform(QStringLiteral("结转完毕！"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(wait->Box()->isVisible());
    // The work goes on under its wait cursor after the message; the box goes with the wait.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    wait.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
