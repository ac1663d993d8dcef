// Entry types: the pattern matcher, the judgement of vouchers, the overlap check and the store's
// refusals, including a stored rule that is neither allowed nor forbidden.
#include "accounting/EntryTypeRecord.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"

namespace {

// Checks how vouchers are judged by the entry types stored in Flxz, first on records built in
// memory and then through the store. The two helpers build vouchers and types from short literals.
// Pattern lists decide which subjects a type covers, MatchVoucherLines holds the two lists of a
// type against the two sides of a voucher, and CheckVoucher turns the outcome into yes or no by
// the type's Use0 and Use1. The store tests cover what may be saved, and that a judgement made
// straight from the year file follows each change of the types.
CVoucherLineArray Lines(std::initializer_list<std::pair<const char *, double>> lines) {
    CVoucherLineArray out;
    for (const auto &[code, amount] : lines) {
        CVoucherLineRecord l;
        l.KNO = QString::fromLatin1(code);
        // The sign of the literal goes into F, and MY stays positive: -60 becomes F -1 with 60.
        l.F = amount < 0 ? -1 : 1;
        l.MY = Amount::FromDouble(amount < 0 ? -amount : amount);
        out << l;
    }
    return out;
}

// Takes Use0 and Use1 unchecked, so that tests can also build rules which Insert refuses.
CEntryTypeRecord Type(const char *kno, const char *j, const char *d, int use0, int use1) {
    CEntryTypeRecord t;
    t.KNO = QString::fromLatin1(kno);
    t.NA = QStringLiteral("类型") + t.KNO;
    t.KNOJ = QString::fromLatin1(j);
    t.KNOD = QString::fromLatin1(d);
    t.Use0 = use0;
    t.Use1 = use1;
    return t;
}

TEST(EntryTypeMatch, PatternsCoverDescendants) {
    struct Case {
        const char *code;
        const char *list;
        bool match;
    };
    // A plain code covers itself and what follows after a hyphen, so 1001 takes 1001-01 but not
    // 10011. A star stands for the rest of the code, a question mark for one character, and a
    // semicolon separates alternatives, one of which is enough. An empty list matches nothing.
    const Case cases[] = {
        {"1001", "1001", true},       {"1001-01", "1001", true},  {"1001-01-02", "1001", true},
        {"10011", "1001", false},     {"10011", "1001*", true},   {"1011", "10?1", true},
        {"2001-01", "1001;2*", true}, {"3001", "1001;2*", false}, {"1001", "", false}};
    for (const Case &c : cases)
        EXPECT_EQ(MatchPatternList(c.code, c.list), c.match) << c.code << " " << c.list;
}

TEST(EntryTypeMatch, MatchVoucherLines) {
    Amount amount;
    // 1001 makes up its whole side, 2001 only 60 of the 100 on the other, so 60 is the amount that
    // surely runs between the two.
    EXPECT_EQ(CEntryTypeRecord::MatchVoucherLines(
                  "1001", "2001", Lines({{"1001", 100}, {"2001", -60}, {"3001", -40}}), amount),
              1);
    EXPECT_EQ(amount, Amount::FromCents(6000));
    // Both sides now hold a foreign subject as well, so how much of 1001 went against 2001 cannot
    // be told. That is result 2, and the amount left over from the call before is set to zero.
    EXPECT_EQ(CEntryTypeRecord::MatchVoucherLines(
                  "1001", "2001", Lines({{"1001", 100}, {"5001", 10}, {"2001", -60}, {"3001", -50}}), amount),
              2);
    EXPECT_TRUE(amount.IsZero());
    EXPECT_EQ(
        CEntryTypeRecord::MatchVoucherLines("1001", "2001", Lines({{"1001", 100}, {"3001", -100}}), amount),
        0);
    // A line of almost no amount takes no part.
    EXPECT_EQ(
        CEntryTypeRecord::MatchVoucherLines("1001", "2001", Lines({{"1001", 1e-6}, {"2001", -5}}), amount),
        0);
}

TEST(EntryTypeMatch, CheckVoucherRules) {
    // The forward voucher uses a child of 1001, so the judgement has to go through the patterns
    // and not compare codes.
    const CVoucherLineArray forward = Lines({{"1001-01", 5}, {"2001", -5}});
    const CVoucherLineArray reverse = Lines({{"2001", 5}, {"1001", -5}});
    struct Case {
        int use0, use1;
        bool forwardOk, reverseOk;
    };
    // Use0 rules the entry as written and Use1 the same entry with its sides swapped. 0 refuses; a
    // Use0 of 1 lets it pass, and so does a Use1 of 1 or 2.
    const Case cases[] = {{0, 2, false, true}, {0, 0, false, false}, {1, 1, true, true}, {1, 0, true, false}};
    for (const Case &c : cases) {
        CEntryTypeRecord checker;
        const CEntryTypeArray types{Type("0001", "1001", "2001", c.use0, c.use1)};
        EXPECT_EQ(checker.CheckVoucher(forward, types), c.forwardOk) << c.use0 << c.use1;
        EXPECT_EQ(checker.CheckVoucher(reverse, types), c.reverseOk) << c.use0 << c.use1;
    }
    CEntryTypeRecord checker;
    const CEntryTypeArray allowed{Type("0001", "1001", "2001", 1, 2)};
    // Result 1 passes under an allowed type, while result 2 below is refused although Use0 is 1,
    // because the entry cannot be told apart from the others in the voucher.
    EXPECT_TRUE(checker.CheckVoucher(Lines({{"1001", 100}, {"2001", -60}, {"3001", -40}}), allowed));
    EXPECT_FALSE(
        checker.CheckVoucher(Lines({{"1001", 100}, {"5001", 10}, {"2001", -60}, {"3001", -50}}), allowed));
    // After a refusal the checker holds the code of the type that caused it.
    EXPECT_EQ(checker.KNO, QStringLiteral("0001"));
    // A stored rule outside 0 and 1 blocks only vouchers that hold its entry.
    const CEntryTypeArray bad{Type("0002", "1001", "2001", 7, 2)};
    EXPECT_TRUE(checker.CheckVoucher(Lines({{"5001", 5}, {"3001", -5}}), bad));
    EXPECT_FALSE(checker.CheckVoucher(forward, bad));
}

TEST(EntryTypeMatch, CheckDisjointIsOneSided) {
    CEntryTypeArray types{Type("0001", "1001", "2001", 1, 2), Type("0002", "1001;1002", "2001", 1, 2)};
    // Start values that are no index, so 0 and 1 below must have been written by the check.
    int x = -1, y = -1;
    // Everything the first type covers is covered by the second one too, and both have the same
    // rules, so the pair is reported by its positions.
    EXPECT_FALSE(CheckDisjoint(types, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    std::swap(types[0], types[1]);
    // With the wider type in front the same pair passes: the check asks whether an earlier type
    // lies within a later one, not the reverse.
    EXPECT_TRUE(CheckDisjoint(types, x, y));
    types[0].Use0 = 0;
    types[0].Use1 = 2;
    std::swap(types[0], types[1]);
    // The order is again the one refused at first, but the types now differ in Use0, 1 against 0,
    // and such an overlap is accepted.
    EXPECT_TRUE(CheckDisjoint(types, x, y));
}

// Gives these tests a year file; the ones above work on records alone and need none.
class EntryTypeStoreTest : public AccountingFixture {};

TEST_F(EntryTypeStoreTest, CodesRulesAndDuplicates) {
    // The highest code plus 1, filled to four digits, and 0001 while there are no types.
    EXPECT_EQ(NextEntryTypeCode(Db()), QStringLiteral("0001"));
    CEntryTypeRecord t = Type("0001", "1001", "2001", 0, 2);
    ASSERT_TRUE(t.Insert(Db()));
    EXPECT_EQ(NextEntryTypeCode(Db()), QStringLiteral("0002"));
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(t.Insert(Db()));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("该顺序码已被使用！")});
    }
    EXPECT_EQ(Count("Flxz"), 1);
    {
        platform::ScriptedMessageBoxes boxes;
        // Use0 of 2 is outside 0 and 1. It is then corrected so that the second try can fail only
        // by its Use1 of 3. Each try gives one message.
        CEntryTypeRecord bad = Type("0005", "1001", "2001", 2, 2);
        EXPECT_FALSE(bad.Insert(Db()));
        bad.Use0 = 1;
        bad.Use1 = 3;
        EXPECT_FALSE(bad.Insert(Db()));
        EXPECT_EQ(boxes.Texts().size(), 2);
    }
    EXPECT_EQ(Count("Flxz"), 1);
    CEntryTypeRecord second = Type("0002", "3001", "4001", 1, 1);
    ASSERT_TRUE(second.Insert(Db()));
    // Update needs the record as it was stored, because KNO, the key of the row, may itself be
    // changed. The refused update leaves the row alone, so the same copy serves for the next one.
    const CEntryTypeRecord stored = second;
    {
        platform::ScriptedMessageBoxes boxes;
        second.KNO = "0001";
        EXPECT_FALSE(second.Update(stored, Db()));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("目标顺序码已存在！")});
    }
    second.KNO = "0003";
    EXPECT_TRUE(second.Update(stored, Db()));
    CEntryTypeRecord loaded;
    ASSERT_TRUE(loaded.Load("0003", Db()));
    EXPECT_EQ(loaded.KNOJ, QStringLiteral("3001"));
    EXPECT_EQ(loaded.Use1, 1);
    // A rule text that is not a number reads as forbidden.
    Exec("Update Flxz Set Use0='x' Where KNO='0003'");
    CEntryTypeArray types;
    LoadEntryTypes(types, Db(), {"KNO=?", {"0003"}});
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types[0].Use0, 0);
    QString refusal;
    // The stored text is still x while the record holds 0, and the delete must take the two as
    // equal.
    EXPECT_TRUE(DeleteEntryType(types[0], Db(), refusal)) << refusal.toStdString();
    EXPECT_EQ(Count("Flxz"), 1);
}

// The types are read once per open year file, yet every change reaches the judgement: through the
// store, any statement of this connection, a rollback, and another running copy's commit.
TEST_F(EntryTypeStoreTest, CheckVoucherSeesEveryChangeOfTheTypes) {
    const CVoucherLineArray cash = Lines({{"1001", 100}, {"2001", -100}});
    CEntryTypeRecord judge;
    // Judging once with no types makes sure they have been read before the first insert, so an
    // outdated copy would show in the next check.
    EXPECT_TRUE(judge.CheckVoucher(cash, Db()));
    CEntryTypeRecord forbidden = Type("0001", "1001", "2001", 0, 2);
    ASSERT_TRUE(forbidden.Insert(Db()));
    EXPECT_FALSE(judge.CheckVoucher(cash, Db()));
    EXPECT_EQ(judge.KNO, QStringLiteral("0001"));
    forbidden.Use0 = 1;
    ASSERT_TRUE(forbidden.Update(Type("0001", "1001", "2001", 0, 2), Db()));
    EXPECT_TRUE(judge.CheckVoucher(cash, Db()));
    forbidden.Use0 = 0;
    ASSERT_TRUE(forbidden.Update(Type("0001", "1001", "2001", 1, 2), Db()));
    EXPECT_FALSE(judge.CheckVoucher(cash, Db()));
    QString refusal;
    ASSERT_TRUE(DeleteEntryType(forbidden, Db(), refusal)) << refusal.toStdString();
    EXPECT_TRUE(judge.CheckVoucher(cash, Db()));

    // Written past the store, so the store's own functions cannot be what announces this change.
    Exec("Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0002','x','1001','2001','0','2')");
    EXPECT_FALSE(judge.CheckVoucher(cash, Db()));
    {
        ScopedTransaction transaction(&Db());
        // Inside the open transaction its own delete already counts, and no Commit follows.
        Exec("Delete From Flxz");
        EXPECT_TRUE(judge.CheckVoucher(cash, Db()));
    } // rolled back: the type is there again
    EXPECT_FALSE(judge.CheckVoucher(cash, Db()));

    {
        platform::Database other;
        // A second connection to the same file plays the other running copy; its change is stored
        // when the next check runs.
        other.Open(File().Path());
        other.Execute("Update Flxz Set Use0='1'", platform::dbFailOnError);
    }
    EXPECT_TRUE(judge.CheckVoucher(cash, Db()));
    // Types loaded by the caller are judged as given.
    CEntryTypeArray given{Type("0009", "1001", "2001", 0, 0)};
    EXPECT_FALSE(judge.CheckVoucher(cash, given));
    // The list handed in forbids the entry, but it must not replace the types read from the file,
    // under which the voucher still passes.
    EXPECT_TRUE(judge.CheckVoucher(cash, Db()));
}

} // namespace
