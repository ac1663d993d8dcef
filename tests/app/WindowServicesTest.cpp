// The window services' hooks: the way windows hand logic what it asks them for.
#include "app/WindowServices.h"

#include <gtest/gtest.h>

namespace {

struct SheetDoc;
struct SumDoc;
// Two documents asking the same question keep two hooks.
using SheetAsker = WindowHook<SheetDoc, bool(int &month)>;
using SumAsker = WindowHook<SumDoc, bool(int &month)>;

TEST(WindowServicesTest, HooksOfOneSignatureStayApartAndLiveInTheirTable) {
    CWindowServices windows;
    EXPECT_EQ(windows.GetHook<SheetAsker>(), nullptr);
    EXPECT_EQ(FindWindowHook<SheetAsker>(nullptr), nullptr) << "no services: no hook";
    windows.SetHook<SheetAsker>([](int &month) {
        month = 3;
        return true;
    });
    windows.SetHook<SumAsker>([](int &month) {
        month = 12;
        return false;
    });
    int month = 0;
    ASSERT_NE(FindWindowHook<SheetAsker>(&windows), nullptr);
    EXPECT_TRUE((*windows.GetHook<SheetAsker>())(month));
    EXPECT_EQ(month, 3);
    EXPECT_FALSE((*windows.GetHook<SumAsker>())(month));
    EXPECT_EQ(month, 12);

    // Another program's table knows nothing of these.
    const CWindowServices other;
    EXPECT_EQ(other.GetHook<SheetAsker>(), nullptr);

    // An empty hook removes it; the other stays.
    windows.SetHook<SheetAsker>(nullptr);
    EXPECT_EQ(windows.GetHook<SheetAsker>(), nullptr);
    EXPECT_NE(windows.GetHook<SumAsker>(), nullptr);
}

} // namespace
