// Headless runs (tests, CI): a window nobody scripted must answer at once, never wait, and say
// that it was not scripted so that the test can be mended.
#include "platform/shell/Headless.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"

#include <QDialog>
#include <QPoint>
#include <QStringList>
#include <gtest/gtest.h>

using namespace platform;

namespace {
QStringList g_warnings;

void Collect(QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type == QtWarningMsg)
        g_warnings << text;
}

// Collects the warnings of its lifetime.
struct WarningTrap {
    WarningTrap() : previous(qInstallMessageHandler(&Collect)) { g_warnings.clear(); }
    ~WarningTrap() { qInstallMessageHandler(previous); }
    int Count(const char *start) const {
        int n = 0;
        for (const QString &w : g_warnings)
            n += w.startsWith(QLatin1String(start));
        return n;
    }
    QtMessageHandler previous;
};
} // namespace

TEST(HeadlessTest, UnscriptedWindowsAnswerAsEscapeAndAreReported) {
    ASSERT_TRUE(IsHeadless()); // the suite runs offscreen
    WarningTrap trap;

    EXPECT_EQ(MessageBox("当前文档已发生了变化，存盘吗？", QString(), MB_YESNOCANCEL | MB_ICONQUESTION),
              IDCANCEL);
    EXPECT_EQ(MessageBox("删除吗？", QString(), MB_YESNO), IDNO);
    QDialog dialog;
    dialog.setWindowTitle("名称");
    EXPECT_EQ(RunModalDialog(dialog), IDCANCEL);
    EXPECT_FALSE(dialog.isVisible());
    // A popup menu nobody scripted is dismissed and sends no command.
    const resources::MenuItem popup =
        resources::MenuItem::Popup("右键", {resources::MenuItem::Command(43004, "新增")});
    EXPECT_EQ(TrackPopupMenu(popup, QPoint(10, 10), nullptr), 0);

    EXPECT_EQ(trap.Count("Unscripted message box"), 2);
    EXPECT_EQ(trap.Count("Unscripted modal dialog"), 1);
    EXPECT_EQ(trap.Count("Unscripted popup menu"), 1);
}
