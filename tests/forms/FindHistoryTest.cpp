// Find requests and the find and replace histories on a real year data file.
#include "app/DataAccess.h"
#include "forms/FindReplace.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest.h>

namespace {
// Reads SysCsTab directly, so that the tests see the stored rows and not just what CFindHistory
// reports. Cs tells the lists apart, and CsN is a text's place in its list, with 0 for the newest.
class FindHistoryTest : public YearFileFixture {
protected:
    int Count(int cs) {
        return QueryCount(Db(), QStringLiteral("Select Count(*) From SysCsTab Where Cs=%1").arg(cs));
    }
};
} // namespace

TEST(FindRequest, MatchesAndReplacesCells) {
    struct Case {
        QString find, replacement;
        bool whole;
        QString cell;
        bool matches;
        QString replaced;
    } cases[] = {
        {"12", "", true, "120", false, "120"},    {"12", "", false, "120", true, "0"},
        {"12", "x", true, "12", true, "x"},       {"1", "2", false, "11", true, "22"},
        {"a", "aa", false, "aba", true, "aabaa"}, // inserted text is not searched again
        {"A", "b", false, "a", false, "a"},       // case counts in cells
        {"", "b", false, "a", false, "a"},
    };
    for (const Case &c : cases) {
        CFindRequest r;
        r.strFind = c.find;
        r.strReplace = c.replacement;
        r.bWholeCell = c.whole;
        QString out;
        EXPECT_EQ(r.Matches(c.cell), c.matches) << c.find.toStdString() << " in " << c.cell.toStdString();
        // ReplaceIn must agree with Matches, and without a match it still fills out with the
        // cell's text: "12" as a whole cell against "120" gives false and "120".
        EXPECT_EQ(r.ReplaceIn(c.cell, out), c.matches);
        EXPECT_EQ(out, c.replaced);
    }
}

TEST_F(FindHistoryTest, NewTextsAgeTheOthersAndTheHistoryKeepsFiftyOne) {
    EXPECT_TRUE(CFindHistory::Add(&Db(), CFindHistory::kCsFind, "alpha"));
    EXPECT_TRUE(CFindHistory::Add(&Db(), CFindHistory::kCsFind, "beta"));
    EXPECT_FALSE(CFindHistory::Add(&Db(), CFindHistory::kCsFind, "ALPHA")); // held already
    // Histories compare without regard to case, unlike cells, and a refused text is not moved to
    // the front: alpha stays behind beta.
    EXPECT_EQ(CFindHistory::Load(&Db(), CFindHistory::kCsFind), (QStringList{"beta", "alpha"}));

    for (int i = 0; i < 50; ++i)
        CFindHistory::Add(&Db(), CFindHistory::kCsFind, QStringLiteral("text %1").arg(i));
    const QStringList texts = CFindHistory::Load(&Db(), CFindHistory::kCsFind);
    ASSERT_EQ(texts.size(), 51); // 52 texts: the oldest went
    EXPECT_EQ(texts.first(), "text 49");
    EXPECT_EQ(texts.last(), "beta");
    // Places count from 0, so 51 texts end at 50.
    EXPECT_EQ(QueryIntValue(Db(), "Select Max(CsN) From SysCsTab Where Cs=1000"), 50);
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From SysCsTab Where Cs=1000 And CsN=0 And CsVal='text 49'"),
              1);
}

TEST_F(FindHistoryTest, EachModeStoresItsOwnHistoriesAndTheOption) {
    EXPECT_FALSE(CFindHistory::LoadWholeCell(&Db()));
    CFindRequest find;
    find.strFind = "12";
    find.bWholeCell = true;
    CFindHistory::Store(&Db(), find);
    EXPECT_EQ(Count(1000), 1);
    EXPECT_EQ(Count(1001) + Count(1002), 0);
    EXPECT_TRUE(CFindHistory::LoadWholeCell(&Db()));

    CFindRequest replace;
    replace.bReplace = true;
    replace.strFind = "1";
    replace.strReplace = "2";
    CFindHistory::Store(&Db(), replace);
    CFindHistory::Store(&Db(), replace);
    // Replace mode leaves the find mode's list alone: 1000 still has its one row for "12". Its own
    // two texts go to 1001 and 1002, and storing the same request twice adds no second row.
    EXPECT_EQ(Count(1000), 1);
    EXPECT_EQ(Count(1001), 1);
    EXPECT_EQ(Count(1002), 1);
    EXPECT_EQ(Count(1003), 1);
    // The replace request left bWholeCell at its default, and that overwrote the true stored by
    // the find request: both modes share the one option row under 1003.
    EXPECT_FALSE(CFindHistory::LoadWholeCell(&Db()));
    EXPECT_EQ(QueryStringValue(Db(), "Select RTrim(CsVal) From SysCsTab Where Cs=1003 And CsN=0"), "0");
}
