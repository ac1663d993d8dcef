/*
 * Runs two numbered timers into one list of ticks, where each handler's value tells which one ran:
 * 200 for the first handler of id 2, -2 for its replacement.
 */
#include "platform/shell/UiTimers.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

TEST(UiTimersTest, NumberedTimersTickUntilKilledAndRestartWithNewHandlers) {
    QObject owner;
    auto *timers = new UiTimers(&owner);
    QList<int> ticks;
    timers->SetTimer(1, 10, [&](int id) { ticks << id; });
    timers->SetTimer(2, 10, [&](int id) { ticks << id * 100; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.contains(1) && ticks.contains(200); }, 2000));

    // Setting id 2 again replaces its handler: the old one never runs again.
    timers->SetTimer(2, 10, [&](int id) { ticks << -id; });
    // Drops earlier ticks, so a 200 found later could only come from the replaced handler.
    ticks.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.contains(-2); }, 2000));
    EXPECT_FALSE(ticks.contains(200));

    EXPECT_TRUE(timers->KillTimer(1));
    EXPECT_FALSE(timers->KillTimer(1));
    EXPECT_FALSE(timers->IsActive(1));
    ticks.clear();
    // Five periods of 10 ms.
    QTest::qWait(50);
    EXPECT_FALSE(ticks.contains(1));
    timers->KillAll();
    EXPECT_FALSE(timers->IsActive(2));
}
