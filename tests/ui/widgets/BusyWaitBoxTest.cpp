// The wait box of a file another program holds: 取消, Esc and the window's close button each stop
// the wait at its next try (Esc and the close button once only hid the box while the wait went on
// unseen to its end); left alone, the box waits on.
#include "ui/widgets/BusyWaitBox.h"

#include "platform/db/DbError.h"
#include "tests/support/SteppedWaitClock.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct BusyWaitStop {
    const char *name;
    std::function<void(CBusyWaitBox &)> act;
    FileWaitResult result;
    int tries; // the file tried, the first time before the box shows
};

TEST(BusyWaitBoxTest, CancelEscAndTheCloseButtonStopTheWait) {
    const BusyWaitStop stops[] = {
        {"取消",
         [](CBusyWaitBox &box) {
             QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("2")), Qt::LeftButton);
         },
         FileWaitResult::Cancelled, 2},
        {"Esc", [](CBusyWaitBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, FileWaitResult::Cancelled,
         2},
        // What the window manager sends for the title bar's close button.
        {"close button", [](CBusyWaitBox &box) { box.close(); }, FileWaitResult::Cancelled, 2},
        {"nothing", [](CBusyWaitBox &) {}, FileWaitResult::InUse, 6},
    };
    for (const BusyWaitStop &stop : stops) {
        SCOPED_TRACE(stop.name);
        CWindowServices windows;
        testsupport::ScopedSteppedWaitClock clock(windows);
        CBusyWaitBox *shown = nullptr;
        windows.SetHook<BusyWaitViewFactory>([&] {
            auto box = std::make_unique<CBusyWaitBox>();
            shown = box.get();
            return box;
        });
        int tries = 0;
        bool visibleAtTry = false;
        const FileWaitResult result = RunWhenFileFree(&windows, QStringLiteral("/data/2026.CHD"), [&] {
            // From the second try on the box is up: the operator answers it once.
            if (++tries == 2) {
                visibleAtTry = shown && shown->isVisible();
                if (shown)
                    stop.act(*shown);
            }
            throw platform::DbError(QStringLiteral("database is locked"), QString(), 5);
        });
        EXPECT_TRUE(visibleAtTry);
        EXPECT_EQ(result, stop.result);
        EXPECT_EQ(tries, stop.tries);
    }
}

} // namespace
