// The voucher list's logic on real year files: the vouchers each filter combination lets
// through (values bound, so quotes and wildcards in them find nothing), the boxes that clear
// each other, batch review and cancel with mixed refusals, delete with its refusals, and paste
// between two year files (closed months, numbers in use, vouchers without lines, bad dates).
#include "accounting/VoucherList.h"
#include "tests/accounting/VoucherContextFixture.h"

#include "platform/message/MessageService.h"
#include "tests/support/AnotherCopy.h"

#include <sqlite3.h>

#include <tuple>

namespace {

// Each test runs on a year file that the base fixture opens. SetUp adds the chart, the voucher
// classes and three operators, and the helpers write review marks and the closed month straight
// into the tables, so a test can start from a state the commands themselves would refuse to make.
class VoucherListTest : public VoucherContextFixture {
protected:
    // The base SetUp comes first because the calls after it work on its file and its m_app. The
    // operators must be in the file before LoginAs, which opens a session under one of their
    // numbers.
    void SetUp() override {
        VoucherContextFixture::SetUp();
        AddSubjects({{"1001", "现金"}, {"2001", "借款"}, {"5001", "支出"}});
        AddClasses({{"A", "收款"}, {"B", "付款"}});
        // 106 reviews and makes, 107 makes only, 108 may only look.
        File().AddOperator("106", QStringLiteral("复核员"), {"0114", "0116", "0117", "0118"});
        File().AddOperator("107", QStringLiteral("制单员"), {"0114", "0116"});
        File().AddOperator("108", QStringLiteral("查询员"), {"0114"});
        LoginAs("106");
    }
    // Switches the session to another operator by closing it and opening the same year file again,
    // then loading that operator's rights. The ASSERT leaves this helper alone when opening fails:
    // LoadRights is skipped, but the calling test goes on.
    void LoginAs(const QString &opno) {
        CLoginSession &session = m_app->GetLoginSession();
        session.CloseDatabase();
        ASSERT_TRUE(session.Open(File().Path(), opno, false, QStringLiteral("hsd")));
        session.LoadRights();
    }
    // Marks a voucher as reviewed without passing through ReviewVouchers and its rules. The header
    // gets the reviewer and mark 4, and the lines get mark 4 too, since the tests count the mark
    // in both CerDir and P0.
    void SetReviewer(const QString &key, const QString &reviewer) {
        QString tt, cer;
        SplitVoucherKey(key, tt, cer);
        Db().Execute(QStringLiteral("Update CerDir Set OPN=?,MK='4' Where TT=? And CER=?"),
                     {reviewer, tt, cer});
        Db().Execute(QStringLiteral("Update P0 Set MK='4' Where TT=? And CER=?"), {tt, cer});
    }
    // MM holds the last closed month, so the months up to and including mm count as closed. With
    // 3, a review in month 03 can no longer be cancelled while one in 04 can.
    void CloseMonths(int mm) { Exec(QStringLiteral("Update SysTab Set MM=") + QString::number(mm)); }
    // Gives the listed vouchers as month_number keys in the order LoadVoucherList returned them,
    // so comparing the result with an expected list checks the order as well as the content.
    QStringList Keys(const CVoucherListFilter &filter, const QString &opno) {
        CVoucherArray vouchers;
        LoadVoucherList(filter, opno, vouchers, Db());
        QStringList keys;
        for (const CVoucherRecord &v : vouchers)
            keys << VoucherKey(v.TT, v.CER);
        return keys;
    }
    // Returns the stored reviewer, empty when the voucher is unreviewed. EXPECT is used because an
    // ASSERT cannot stand in a function that returns a value; a missing voucher is recorded as a
    // failure and the test continues.
    QString Reviewer(const QString &tt, const QString &cer) {
        CVoucherRecord rec;
        EXPECT_TRUE(CVoucherRecord::Load(tt, cer, rec, Db()));
        return rec.OPN;
    }
    // The five vouchers the filter cases look at; months 01 to 03 closed.
    void SeedFilterVouchers() {
        // The makers alternate so that operator 106, for whom the list is read, has vouchers of
        // their own (both B001) beside those of others. Each line is a subject with a signed
        // amount, positive for debit and negative for credit.
        AddVoucher("01", "A001", {{"1001", 10}, {"2001", -10}}, "102");
        AddVoucher("01", "B001", {{"1001", 10}, {"2001", -10}}, "106");
        AddVoucher("03", "A001", {{"1001", 10}, {"2001", -10}}, "102");
        AddVoucher("04", "A001", {{"1001", 10}, {"2001", -10}}, "107");
        AddVoucher("04", "B001", {{"1001", 10}, {"2001", -10}}, "106");
        // 106 has one review in closed month 03 and one in open month 04, and 102 has reviewed a
        // voucher in 04. That lets the cancel filter fail once for the month and once for the
        // reviewer. Both vouchers of 01 stay unreviewed.
        SetReviewer("03_A001", "106");
        SetReviewer("04_A001", "106");
        SetReviewer("04_B001", "102");
        CloseMonths(3);
    }
};

TEST_F(VoucherListTest, EachFilterCombinationListsItsVouchers) {
    SeedFilterVouchers();
    using F = CVoucherListFilter;
    // One row of the table: set changes a fresh filter, expected holds the keys it must list, and
    // name is printed when they differ.
    struct Case {
        const char *name;
        std::function<void(F &)> set;
        QStringList expected;
    };
    // Month first, then number: this is the order the list is expected to come in, and the
    // expected rows below keep to it.
    const QStringList all = {"01_A001", "01_B001", "03_A001", "04_A001", "04_B001"};
    // For operator 106, the review filter drops 01_B001 as an own voucher and the other three as
    // reviewed, leaving 01_A001 although month 01 is closed. The cancel filter drops 03_A001,
    // because 03 is not after closed month 03, and 04_B001, because 102 reviewed it.
    const Case cases[] = {
        {"none", [](F &) {}, all},
        {"month", [](F &f) { f.m_strMonth = "04"; }, {"04_A001", "04_B001"}},
        {"class", [](F &f) { f.m_strClass = "B"; }, {"01_B001", "04_B001"}},
        {"maker", [](F &f) { f.m_strMaker = "102"; }, {"01_A001", "03_A001"}},
        {"reviewer", [](F &f) { f.m_strReviewer = "106"; }, {"03_A001", "04_A001"}},
        {"may review: other maker, no reviewer", [](F &f) { f.m_bCanReview = true; }, {"01_A001"}},
        {"may cancel: own review after the closed month", [](F &f) { f.m_bCanCancel = true; }, {"04_A001"}},
        {"unreviewed", [](F &f) { f.m_bUnreviewed = true; }, {"01_A001", "01_B001"}},
        {"reviewed", [](F &f) { f.m_bReviewed = true; }, {"03_A001", "04_A001", "04_B001"}},
        {"month, class and reviewed",
         [](F &f) {
             // Conditions narrow each other: month 04 leaves 04_A001 and 04_B001, class A leaves
             // the first, and that one is reviewed.
             f.m_strMonth = "04";
             f.m_strClass = "A";
             f.m_bReviewed = true;
         },
         {"04_A001"}},
        {"maker and unreviewed",
         [](F &f) {
             // 106 made 01_B001 and 04_B001; the second has a reviewer, so one remains.
             f.m_strMaker = "106";
             f.m_bUnreviewed = true;
         },
         {"01_B001"}},
        {"a quote in a value finds nothing", [](F &f) { f.m_strMaker = "1'2"; }, {}},
        {"a wildcard in the class is a letter", [](F &f) { f.m_strClass = "%"; }, {}},
        {"letters in either case", [](F &f) { f.m_strClass = "b"; }, {"01_B001", "04_B001"}},
        {"an injected condition is a value", [](F &f) { f.m_strMonth = "04' Or '1'='1"; }, {}},
    };
    for (const Case &c : cases) {
        // A new filter for each row, so nothing set by an earlier row carries over.
        F filter;
        c.set(filter);
        EXPECT_EQ(Keys(filter, "106"), c.expected) << c.name;
    }
    // The closed month is read afresh: closing month 04 takes 04_A001 off the cancel list.
    F cancel;
    cancel.m_bCanCancel = true;
    // With MM at 4 the condition becomes TT after 04. 04_A001, the one voucher the cancel filter
    // listed before, no longer meets it.
    CloseMonths(4);
    EXPECT_TRUE(Keys(cancel, "106").isEmpty());

    // Every value is bound; the condition text holds none of them.
    F mixed;
    // Sets a month, a class, a maker and the cancel box together, so that the order of the
    // conditions and of their values can be checked in one go.
    mixed.m_strMonth = "04";
    mixed.m_strClass = "A";
    mixed.m_strMaker = "107";
    mixed.m_bCanCancel = true;
    // The closed month is passed in as an argument here, so the expected value is 03 although the
    // file itself now says 4.
    const platform::SqlCondition condition = BuildVoucherListCondition(mixed, "106", "03");
    // The cancel box adds two conditions, the reviewer being the operator and the month being
    // after the closed one. The class is compared in upper case, which is why the filter b found
    // the B vouchers above.
    EXPECT_EQ(condition.text, QStringLiteral("TT=? And UCase(Left(CER,?))=? And OPP=? And OPN=? And TT>?"));
    // Placeholders are filled by position, so the values must follow the text. The class takes two
    // of them, its length 1 for Left and then A, which makes six values for five conditions.
    EXPECT_EQ(condition.values, QVariantList({"04", 1, "A", "107", "106", "03"}));
    // A filter with nothing set gives an empty text, not a condition that is true for all rows.
    EXPECT_TRUE(BuildVoucherListCondition(F(), "106", "03").text.isEmpty());
}

TEST_F(VoucherListTest, BoxesClearTheirOppositesAndRoundTripThroughTheParameters) {
    using F = CVoucherListFilter;
    struct Case {
        // The box that is checked while all four are set; a false in after therefore shows a box
        // that this check cleared.
        F::Box box;
        QList<bool> after; // can review, can cancel, unreviewed, reviewed, all four set before
    };
    // The boxes form two camps: can review goes with unreviewed, can cancel goes with reviewed.
    // Checking either box of a camp clears both boxes of the other and leaves its partner as it
    // was.
    const Case cases[] = {{F::CanReview, {true, false, true, false}},
                          {F::CanCancel, {false, true, false, true}},
                          {F::Unreviewed, {true, false, true, false}},
                          {F::Reviewed, {false, true, false, true}}};
    for (const Case &c : cases) {
        F f;
        // Set directly, not through Check, because Check would never leave opposites on together.
        f.m_bCanReview = f.m_bCanCancel = f.m_bUnreviewed = f.m_bReviewed = true;
        f.Check(c.box, true);
        EXPECT_EQ(QList<bool>({f.m_bCanReview, f.m_bCanCancel, f.m_bUnreviewed, f.m_bReviewed}), c.after)
            << int(c.box);
        f.Check(c.box, false); // unchecking clears only itself
        EXPECT_FALSE(f.IsChecked(c.box));
    }
    // The filter shares this parameter list with other values. Counting from 0, the checks below
    // show the month in slot 0, can review in 3, the class in 5, the maker in 6 and reviewed in
    // 10.
    QStringList params = {"03", "A009",    "20260310", "1", "0", "B", "102",
                          "",   "01_A001", "0",        "0", "x", "1", "1"};
    F f;
    f.Load(params);
    EXPECT_EQ(f.m_strMonth, "03");
    EXPECT_EQ(f.m_strClass, "B");
    EXPECT_EQ(f.m_strMaker, "102");
    EXPECT_TRUE(f.m_bCanReview);
    // Checking reviewed clears the can review box that Load set from slot 3, so Store must write 0
    // there and 1 in slot 10.
    f.Check(F::Reviewed, true);
    f.m_strMonth.clear();
    f.Store(params);
    // Slots that do not belong to the filter, such as A009, the date and the x, must come back
    // unchanged; the cleared month is stored as an empty string.
    EXPECT_EQ(params, QStringList({"", "A009", "20260310", "0", "0", "B", "102", "", "01_A001", "0", "1", "x",
                                   "1", "1"}));
    QStringList shortList;
    // Storing into an empty list must lengthen it to the full count of parameters, not write past
    // its end.
    f.Store(shortList);
    EXPECT_EQ(shortList.size(), VoucherListParam::kCount);
    // A selection is a run of keys with no separator between them; each key here is seven
    // characters long.
    EXPECT_EQ(SplitVoucherSelection("04_A00101_B001"), QStringList({"04_A001", "01_B001"}));
}

TEST_F(VoucherListTest, BatchReviewGoesOnPastEachRefusalAndLogsWhatItDid) {
    // Debits 1001 and credits 2001, the pair the entry rule added below forbids, so its review
    // fails on the rule. The vouchers on 5001 and 2001 do not match that pair and can be reviewed.
    AddVoucher("01", "A001", {{"1001", 10}, {"2001", -10}}, "102");
    AddVoucher("01", "A002", {{"1001", 10}, {"2001", -10}}, "106"); // own voucher
    AddVoucher("01", "A003", {{"1001", 10}, {"2001", -10}}, "102");
    AddVoucher("01", "A004", {{"5001", 20}, {"2001", -20}}, "107");
    AddVoucher("02", "A001", {{"5001", 30}, {"2001", -30}}, "107");
    SetReviewer("01_A003", "107"); // already reviewed
    // Cash against a loan is forbidden.
    Exec("Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0001','现金借款','1001','2001','0','2')");
    // The refused vouchers come first, so the two that succeed show that the run goes on after
    // each refusal.
    const QStringList keys = {"01_A001", "01_A002", "01_A003", "01_A004", "02_A001"};

    // Without the right nothing happens at all.
    LoginAs("107");
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(ReviewVouchers(ReadListedVouchers(keys, Db()), false, Db(), "107",
                                   m_app->GetLoginSession(), Log(), {})
                        .isEmpty());
        // Without the right the command returns silently: it shows no refusal for any voucher, not
        // even for those it would refuse anyway.
        EXPECT_TRUE(boxes.Shown().isEmpty());
    }
    // The one marked header is 01_A003, which the test marked itself.
    EXPECT_EQ(Count("CerDir Where MK='4'"), 1);

    LoginAs("106");
    platform::ScriptedMessageBoxes boxes;
    int steps = 0;
    CVoucherRun run;
    // The step is called once per voucher, whether it is reviewed or refused, so five keys give
    // five steps. Returning true lets the run continue.
    run.SetStep([&steps] {
        ++steps;
        return true;
    });
    const QStringList done = ReviewVouchers(ReadListedVouchers(keys, Db()), false, Db(), "106",
                                            m_app->GetLoginSession(), Log(), {}, &run);
    EXPECT_EQ(steps, 5);
    // The result holds just the vouchers whose review went through, in the order they were given.
    EXPECT_EQ(done, QStringList({"01_A004", "02_A001"}));
    // Each refused voucher gets one box with one reason. 01_A002 also has the forbidden pair of
    // subjects, but it is refused as the operator's own voucher and the rule is not mentioned.
    EXPECT_EQ(
        boxes.Texts(),
        QStringList({QStringLiteral("凭证：01_A001不符合：\n(0001)现金借款\n对分录的限制！\n\t不能复核！"),
                     QStringLiteral("凭证：01_A002\n\t操作员与复核员相同，不能复核！"),
                     QStringLiteral("凭证：01_A003\n\t已经被复核！")}));
    EXPECT_EQ(Reviewer("01", "A001"), QString());
    EXPECT_EQ(Reviewer("01", "A004"), "106");
    EXPECT_EQ(Reviewer("02", "A001"), "106");
    // Both lines of the voucher must carry the mark, not just its header.
    EXPECT_EQ(Count("P0 Where TT='01' And CER='A004' And MK='4'"), 2);
    // One log note covers the whole run and names the reviewed vouchers, leaving out the refused
    // ones.
    EXPECT_EQ(LogNotes(105), QStringList({QStringLiteral("复核：01_A004 02_A001")}));

    // Cancel: the review of another operator and a closed month are refused, the rest taken back.
    CloseMonths(1);
    // A second set of scripted boxes, so the cancel messages are collected apart from those of the
    // review.
    platform::ScriptedMessageBoxes cancelBoxes;
    // Both vouchers of month 01 are closed now, yet 01_A003 is refused because 107 reviewed it:
    // the reviewer is checked before the month. 01_A004 is the operator's own review, so there the
    // closed month is the reason.
    EXPECT_EQ(ReviewVouchers(ReadListedVouchers({"01_A004", "01_A003", "02_A001"}, Db()), true, Db(), "106",
                             m_app->GetLoginSession(), Log(), {}),
              QStringList({"02_A001"}));
    EXPECT_EQ(cancelBoxes.Texts(),
              QStringList({QStringLiteral("凭证：01_A004\n\t已被月结，不能取消它的复核！"),
                           QStringLiteral("凭证：01_A003\n\t非您复核的凭证，不能取消它的复核！")}));
    EXPECT_EQ(Reviewer("02", "A001"), QString());
    // Cancelling must set the lines back to mark 0 as well as empty the reviewer in the header.
    EXPECT_EQ(Count("P0 Where TT='02' And CER='A001' And MK='0'"), 2);
    EXPECT_EQ(LogNotes(105).last(), QStringLiteral("取消复核：02_A001"));
}

TEST_F(VoucherListTest, DeleteAsksThenRefusesEachVoucherItMayNotDelete) {
    // 107 may make vouchers but not review them, which is enough for deleting.
    LoginAs("107");
    AddVoucher("02", "A001", {{"1001", 10}, {"2001", -10}}, "107"); // closed month
    AddVoucher("04", "A001", {{"1001", 10}, {"2001", -10}}, "107");
    AddVoucher("04", "A002", {{"1001", 10}, {"2001", -10}}, "107"); // reviewed
    AddVoucher("04", "A003", {{"1001", 10}, {"2001", -10}}, "102"); // another maker
    SetReviewer("04_A002", "106");
    CloseMonths(3);
    // 05_A009 is stored nowhere. It still counts as one of the 5 in the question, and its refusal
    // comes after the user has agreed.
    const QStringList keys = {"05_A009", "02_A001", "04_A001", "04_A002", "04_A003"};
    {
        // The scripted answer is No: the question must be the one box shown, with no refusals
        // after it.
        platform::ScriptedMessageBoxes no({platform::IDNO});
        EXPECT_TRUE(DeleteVouchers(ReadListedVouchers(keys, Db()), Db(), "107", QStringLiteral("制单员"),
                                   m_app->GetLoginSession(), Log(), {})
                        .isEmpty());
        EXPECT_EQ(no.Texts(), QStringList({QStringLiteral(
                                  "真的要删除这 5 张凭证（05_A009 02_A001 04_A001 04_A002 04_A003）吗？")}));
    }
    // All four stored vouchers are still there after the No.
    EXPECT_EQ(Count("CerDir"), 4);

    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    EXPECT_EQ(DeleteVouchers(ReadListedVouchers(keys, Db()), Db(), "107", QStringLiteral("制单员"),
                             m_app->GetLoginSession(), Log(), {}),
              QStringList({"04_A001"}));
    // The question comes first, then one box per refused voucher in the order of the keys. 04_A001
    // passes between them without a message.
    EXPECT_EQ(
        boxes.Texts(),
        QStringList(
            {QStringLiteral("真的要删除这 5 张凭证（05_A009 02_A001 04_A001 04_A002 04_A003）吗？"),
             QStringLiteral("05月份 A009号凭证不存在！"),
             QStringLiteral("02月份 A001号凭证已被月结，不能删除！"),
             QStringLiteral("04月份 A002号凭证已被复核登账，不能删除！\n\t若真的要删除，请先取消复核。"),
             QStringLiteral("04月份 A003号凭证不能被107(制单员)操作员删除！")}));
    // Header and lines must go together; a line left behind would belong to no header.
    EXPECT_EQ(Count("CerDir Where TT='04' And CER='A001'"), 0);
    EXPECT_EQ(Count("P0 Where TT='04' And CER='A001'"), 0);
    EXPECT_EQ(Count("CerDir"), 3);
    // One note in all: the run that was answered with No has logged nothing.
    EXPECT_EQ(LogNotes(105), QStringList({QStringLiteral("删除凭证：04_A001")}));

    // Without the right to make vouchers nothing is asked or deleted.
    LoginAs("108");
    // No answer is scripted because no question may come up; 04_A003 is still stored, so it is the
    // missing right that stops the command.
    platform::ScriptedMessageBoxes none;
    EXPECT_TRUE(DeleteVouchers(ReadListedVouchers({"04_A003"}, Db()), Db(), "108", QStringLiteral("查询员"),
                               m_app->GetLoginSession(), Log(), {})
                    .isEmpty());
    EXPECT_TRUE(none.Shown().isEmpty());
}

// Another copy deletes the voucher asked about and makes a new one under its number while this
// copy waits for the write lock: the new voucher is not the one the user agreed to delete.
TEST_F(VoucherListTest, DeleteRemovesOnlyTheVoucherItAskedAbout) {
    LoginAs("107");
    AddVoucher("04", "A001", {{"1001", 10}, {"2001", -10}}, "107");
    // The new voucher has the same maker, no reviewer and an open month, so the ordinary delete
    // rules would let it go. Only a comparison with the voucher read earlier can tell that it is
    // another one.
    testsupport::AnotherCopy other(File().Path(), [](platform::Database &db) {
        db.Execute(QStringLiteral("Delete From P0 Where TT='04' And CER='A001'"), platform::dbFailOnError);
        db.Execute(QStringLiteral("Delete From CerDir Where TT='04' And CER='A001'"),
                   platform::dbFailOnError);
        db.Execute(QStringLiteral("Insert Into CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) "
                                  "Values('20260420','A001','107','',0,'0','0','04','0')"),
                   platform::dbFailOnError);
        db.Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                  "Values('20260420','A001',1,'新','1001',1,99,0,'0','04','107','0','0')"),
                   platform::dbFailOnError);
    });
    // Ties the other copy's change to the moment Db() waits for the write lock, which falls after
    // the question has been answered.
    other.WaitOn(Db());
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    // ReadListedVouchers is evaluated before DeleteVouchers starts, so the command holds the old
    // voucher when the other copy replaces it.
    EXPECT_TRUE(DeleteVouchers(ReadListedVouchers({"04_A001"}, Db()), Db(), "107", QStringLiteral("制单员"),
                               m_app->GetLoginSession(), Log(), {})
                    .isEmpty());
    // Proves that the replacement really took place, so the refusal below can be put down to it.
    EXPECT_TRUE(other.Committed());
    EXPECT_EQ(boxes.Texts(),
              QStringList({QStringLiteral("真的要删除凭证04_A001吗？"),
                           QStringLiteral("04月份 A001号凭证已被其他窗口或其他程序修改或删除，未删除！")}));
    // 20260420 is the date the other copy wrote, so the header that survived is the new one;
    // likewise its single line, where the old voucher had two.
    EXPECT_EQ(Column("Select T From CerDir Where TT='04' And CER='A001'"), QStringList{"20260420"});
    EXPECT_EQ(Count("P0 Where TT='04' And CER='A001'"), 1);
    EXPECT_TRUE(LogNotes(105).isEmpty());
}

// What the list keeps of each voucher it read is what a reading of the voucher by its key gives,
// in one month or all or under other filters, for a voucher with a quantity, one reviewed and one
// without lines; and it tells apart vouchers that differ only in a line's amount, side, subject,
// summary or order.
TEST_F(VoucherListTest, TheListKeepsEachVoucherAsItsKeyReadsIt) {
    AddVoucher("04", "A001", {{"1001", 10}, {"2001", -10}}, "107");
    AddVoucher("04", "A002", {{"1001", 10}, {"2001", -10}}, "107");
    AddVoucher("04", "A003", {}, "107");
    // One cent on each side, the smallest amount, to show that reading through the list loses
    // nothing.
    AddVoucher("05", "A001", {{"5001", 0.01}, {"2001", -0.01}}, "107");
    Exec("Update P0 Set NU=2.5 Where TT='05' And CER='A001' And RN=1");
    SetReviewer("04_A002", "106");
    // The whole year, one month, and filters whose lines are read through the headers they pass.
    for (const char *which : {"", "04", "maker", "reviewed", "04 unreviewed"}) {
        SCOPED_TRACE(which);
        CVoucherListFilter filter;
        const QString name = QString::fromLatin1(which);
        // The names drive the filter: both 04 and 04 unreviewed begin with 04 and set the month.
        filter.m_strMonth = name.startsWith(QLatin1String("04")) ? QStringLiteral("04") : QString();
        filter.m_strMaker = name == QLatin1String("maker") ? QStringLiteral("107") : QString();
        // Compared whole, because 04 unreviewed also ends in reviewed and would otherwise set both
        // boxes.
        filter.m_bReviewed = name == QLatin1String("reviewed");
        filter.m_bUnreviewed = name.endsWith(QLatin1String("unreviewed"));
        CListedVouchers listed;
        // The row callback does nothing here; what matters is the last argument, where the scan
        // keeps each voucher it read.
        const int rows = ScanVoucherListRows(
            filter, "106", [](const QStringList &) {}, Db(), &listed);
        // One kept voucher per row, so 04_A003 counts although it has no lines.
        EXPECT_EQ(listed.Size(), rows);
        // The keys come from LoadVoucherList, a separate reading. Read gives an optional, and an
        // empty one equals no voucher, so a key that Read does not find fails here too.
        for (const QString &key : Keys(filter, "106"))
            EXPECT_EQ(CListedVoucher::Read(key, Db()), listed.Find(key)) << qPrintable(key);
        // An unknown key gives a voucher with found false instead of an error.
        EXPECT_FALSE(listed.Find("09_A001").found);
    }
    EXPECT_EQ(CListedVoucher::Read("04_A002", Db())->reviewer, "106");
    EXPECT_FALSE(CListedVoucher::Read("04_A009", Db()));

    const CListedVoucher before = *CListedVoucher::Read("04_A001", Db());
    const char *changes[] = {
        "Update P0 Set MY=10.01 Where TT='04' And CER='A001' And RN=1",
        "Update P0 Set F=-F Where TT='04' And CER='A001'",
        "Update P0 Set KNO='5001' Where TT='04' And CER='A001' And RN=1",
        "Update P0 Set MRY='摘要x' Where TT='04' And CER='A001' And RN=2",
        "Update P0 Set RN=3-RN Where TT='04' And CER='A001'",
        "Update CerDir Set T='20260411' Where TT='04' And CER='A001'",
    };
    for (const char *change : changes) {
        SCOPED_TRACE(change);
        // Each change is made in a transaction and rolled back after the comparison, so the next
        // one starts again from the voucher held in before.
        Db().BeginTrans();
        Exec(QString::fromUtf8(change));
        EXPECT_FALSE(CListedVoucher::Read("04_A001", Db()) == before);
        Db().Rollback();
    }
    // After all the rollbacks the voucher equals its first reading, so the differences seen in the
    // loop came from the changes.
    EXPECT_EQ(CListedVoucher::Read("04_A001", Db()), before);
}

// The list reads its vouchers' headers and lines as of one moment: another copy that changes a
// voucher's lines while the list reads the headers leaves the list with the voucher as it was, and
// its delete is refused. The lines of a voucher are those the store finds under its month and
// number (the letters' case aside, blanks counted), in the list as well: lines another SQLite tool
// stored under "A002  " belong to no voucher and stay when A002 goes, those under "a002" go with it.
TEST_F(VoucherListTest, TheListReadsEachVoucherWholeAsOfOneMoment) {
    AddVoucher("04", "A001", {{"1001", 10}, {"2001", -10}}, "107");
    AddVoucher("04", "A002", {{"1001", 20}, {"2001", -20}}, "107");
    // Each pass copies the two lines of A002 under another spelling, with 10 or 20 added to the
    // line number to keep the rows apart. The statements go straight to the SQLite handle, not
    // through Db().Execute.
    for (const auto &[number, rn] : {std::pair("A002  ", 10), std::pair("a002", 20)})
        ASSERT_EQ(sqlite3_exec(Db().Handle(),
                               QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                              "Select T,'%1',RN+%2,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz "
                                              "From P0 Where TT='04' And CER='A002'")
                                   .arg(QLatin1String(number), QString::number(rn))
                                   .toUtf8()
                                   .constData(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    LoginAs("107");
    CListedVouchers read;
    {
        testsupport::AnotherCopy other(File().Path(), [](platform::Database &db) {
            db.Execute(QStringLiteral("Update P0 Set MY=5000 Where TT='04' And CER='A001'"),
                       platform::dbFailOnError);
        });
        // The other copy commits from inside the row callback, while the scan is still running, so
        // a scan that read the lines separately would pick up 5000.
        ScanVoucherListRows(
            CVoucherListFilter(), "107", [&](const QStringList &) { other.CommitNow(); }, Db(), &read);
        ASSERT_TRUE(other.Committed());
    }
    // Nothing has changed A002, so the list and a fresh reading must agree, including on which of
    // the differently spelled lines belong to it.
    EXPECT_EQ(read.Find("04_A002"), CListedVoucher::Read("04_A002", Db()));
    // Two answers, one for each of the two delete commands below.
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDYES});
    // The list holds A001 with 10 on its lines while the file now has 5000. The refusal therefore
    // shows that the scan kept the earlier state; had it kept 5000, the delete would have gone
    // through.
    EXPECT_EQ(DeleteVouchers({read.Find("04_A001")}, Db(), "107", QStringLiteral("制单员"),
                             m_app->GetLoginSession(), Log(), {}),
              QStringList());
    EXPECT_EQ(Count("P0 Where TT='04' And CER='A001' And MY=5000"), 2);
    EXPECT_EQ(DeleteVouchers({read.Find("04_A002")}, Db(), "107", QStringLiteral("制单员"),
                             m_app->GetLoginSession(), Log(), {}),
              QStringList{"04_A002"});
    // Text 0 is the first question and text 1 its refusal; value gives an empty string if the list
    // is too short.
    EXPECT_EQ(boxes.Texts().value(1), "04月份 A001号凭证已被其他窗口或其他程序修改或删除，未删除！");
    // Of the six lines around A002, its own two and the two under a002 are gone; the two left are
    // those with the trailing blanks, as their length of 6 confirms.
    EXPECT_EQ(Count("P0 Where TT='04' And MY<>5000"), 2);
    EXPECT_EQ(Count("P0 Where TT='04' And Len(CER)=6"), 2);
}

// The list's delete, review and cancel act on a voucher only while the one stored under its key
// is the voucher the list read. Another copy of the same maker deletes 04 A001 (10.00) and enters
// a corrected A001 of the same date (5,000.00; for the cancel, reviewed by the same reviewer):
// after the list read it and before the command, or while the command waits for its write lock.
// In the control, the other copy commits a change of its own and the command goes through; 04 A002,
// chosen beside it, goes through in every case.
TEST_F(VoucherListTest, TheListActsOnlyOnTheVouchersAsItReadThem) {
    enum class Command { Delete, Review, CancelReview };
    enum class Replaced { Never, AfterTheList, AtTheLockWait };
    struct Case {
        Command command;
        Replaced replaced;
        const char *refusal; // what the user is told beside the question; empty: nothing
    };
    // Three commands, each with the three timings. The refusals differ in their last words, which
    // name what was not done.
    const Case cases[] = {
        {Command::Delete, Replaced::Never, ""},
        {Command::Delete, Replaced::AfterTheList,
         "04月份 A001号凭证已被其他窗口或其他程序修改或删除，未删除！"},
        {Command::Delete, Replaced::AtTheLockWait,
         "04月份 A001号凭证已被其他窗口或其他程序修改或删除，未删除！"},
        {Command::Review, Replaced::Never, ""},
        {Command::Review, Replaced::AfterTheList,
         "04月份 A001号凭证已被其他窗口或其他程序修改或删除，未复核！"},
        {Command::Review, Replaced::AtTheLockWait,
         "04月份 A001号凭证已被其他窗口或其他程序修改或删除，未复核！"},
        {Command::CancelReview, Replaced::Never, ""},
        {Command::CancelReview, Replaced::AfterTheList,
         "04月份 A001号凭证已被其他窗口或其他程序修改或删除，未取消复核！"},
        {Command::CancelReview, Replaced::AtTheLockWait,
         "04月份 A001号凭证已被其他窗口或其他程序修改或删除，未取消复核！"},
    };
    // Puts a balanced voucher of 5000 under A001. With reviewed set it carries reviewer 106 and
    // mark 4, so that a cancel by 106 would pass the ordinary rules and only the comparison with
    // the list can refuse it.
    const auto replace = [](platform::Database &db, bool reviewed) {
        db.Execute(QStringLiteral("Delete From P0 Where TT='04' And CER='A001'"), platform::dbFailOnError);
        db.Execute(QStringLiteral("Delete From CerDir Where TT='04' And CER='A001'"),
                   platform::dbFailOnError);
        const QString mark = reviewed ? QStringLiteral("4") : QStringLiteral("0");
        db.Execute(QStringLiteral("Insert Into CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) "
                                  "Values('20260410','A001','107',?,0,'0',?,'04','0')"),
                   {reviewed ? QStringLiteral("106") : QString(), mark}, platform::dbFailOnError);
        for (const auto &[rn, kno, f] : {std::tuple(1, "1001", 1), std::tuple(2, "2001", -1)})
            db.Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                      "Values('20260410','A001',?,'摘要',?,?,5000,0,?,'04','107','0','0')"),
                       {rn, QString::fromLatin1(kno), f, mark}, platform::dbFailOnError);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.command) << "/" << int(c.replaced));
        // Earlier cases leave vouchers deleted, replaced or reviewed, so each case clears both
        // tables and enters its two vouchers again.
        Exec("Delete From P0");
        Exec("Delete From CerDir");
        AddVoucher("04", "A001", {{"1001", 10}, {"2001", -10}}, "107");
        AddVoucher("04", "A002", {{"1001", 20}, {"2001", -20}}, "107");
        const bool cancel = c.command == Command::CancelReview;
        if (cancel) {
            SetReviewer("04_A001", "106");
            SetReviewer("04_A002", "106");
        }
        // 107 made the vouchers and so deletes them; reviewing needs another operator, because a
        // maker may not review their own.
        LoginAs(c.command == Command::Delete ? "107" : "106");
        CListedVouchers read;
        // The operator given here makes no difference, because an empty filter adds no condition.
        ScanVoucherListRows(
            CVoucherListFilter(), "106", [](const QStringList &) {}, Db(), &read);
        // Taken from the list before any replacement, so the command is handed the vouchers as
        // they were read.
        const QList<CListedVoucher> chosen = {read.Find("04_A001"), read.Find("04_A002")};
        // This replacement goes through Db() itself and is finished before the command begins.
        if (c.replaced == Replaced::AfterTheList)
            replace(Db(), cancel);
        const bool replacedWhileWaiting = c.replaced == Replaced::AtTheLockWait;
        // The other copy writes something in each case. When it is not the one replacing A001 it
        // adds a voucher class, so a refusal cannot come merely from another copy having
        // committed.
        testsupport::AnotherCopy other(File().Path(), [&](platform::Database &db) {
            if (replacedWhileWaiting)
                replace(db, cancel);
            else
                db.Execute(QStringLiteral("Insert Into CERCLS(CNO,NA) Values('C','转账')"),
                           platform::dbFailOnError);
        });
        other.WaitOn(Db());
        // Only the delete asks a question; for review and cancel the answer stays unused.
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        const QStringList done =
            c.command == Command::Delete
                ? DeleteVouchers(chosen, Db(), "107", QStringLiteral("制单员"), m_app->GetLoginSession(),
                                 Log(), {})
                : ReviewVouchers(chosen, cancel, Db(), "106", m_app->GetLoginSession(), Log(), {});
        EXPECT_TRUE(other.Committed());
        QStringList told = boxes.Texts();
        // Taking the question off lets the three commands be compared with the same expected
        // refusal.
        if (c.command == Command::Delete)
            told.removeFirst(); // the question
        const bool refused = *c.refusal != '\0';
        EXPECT_EQ(told, refused ? QStringList{QString::fromUtf8(c.refusal)} : QStringList());
        // The refusal of A001 must not hold back A002, which is done in all cases.
        EXPECT_EQ(done, refused ? QStringList{"04_A002"} : QStringList({"04_A001", "04_A002"}));
        // The voucher stored under A001 now: the corrected one, untouched, or none once deleted.
        const int newLines = Count("P0 Where TT='04' And CER='A001' And MY=5000");
        const int storedA001 = Count("CerDir Where TT='04' And CER='A001'");
        if (refused) {
            // The corrected voucher keeps both its lines and its own review state: reviewer 106 in
            // the cancel case, none in the other two.
            EXPECT_EQ(newLines, 2);
            EXPECT_EQ(Reviewer("04", "A001"), cancel ? QStringLiteral("106") : QString());
        } else if (c.command == Command::Delete) {
            EXPECT_EQ(storedA001, 0);
        } else {
            // Without a replacement the stored voucher is still the one of 10, now with the
            // reviewer set or taken away by the command.
            EXPECT_EQ(newLines, 0);
            EXPECT_EQ(Reviewer("04", "A001"), cancel ? QString() : QStringLiteral("106"));
        }
    }
}

TEST_F(VoucherListTest, PasteFromAnotherYearFileKeepsNumbersAndRefusesWhatCannotArrive) {
    // The source is a second year file beside the test's own. It is filled through this handle and
    // later reopened by its path.
    std::unique_ptr<platform::Database> source = File().CreateSibling("source.hsd", 2026, {&m_zw});
    enum Lines { None, Balanced, Unbalanced, UnknownSubject };
    // Writes a voucher into the source without any checks, so it can hold what the paste must
    // refuse: an impossible date, a date from another year, no lines, or sides that do not
    // balance.
    const auto addSource = [&](const QString &date, const QString &tt, const QString &cer, Lines withLines) {
        CVoucherRecord rec;
        rec.T = date;
        rec.TT = tt;
        rec.CER = cer;
        rec.OPP = "102";
        rec.PN = 2;
        rec.bz = "3";
        CVoucherLineArray lines;
        if (withLines != None) {
            // Amounts are in cents: 1250 on both sides balances, while 1250 against 1249 leaves
            // the 0.01 named in the refusal. UnknownSubject puts 1009, which the target's chart
            // lacks, on the debit side.
            lines << CVoucherLineRecord{QStringLiteral("收款"),
                                        withLines == UnknownSubject ? "1009" : "1001",
                                        1,
                                        Amount::FromCents(1250),
                                        {},
                                        {},
                                        {}}
                  << CVoucherLineRecord{QStringLiteral("收款"),
                                        "2001",
                                        -1,
                                        Amount::FromCents(withLines == Unbalanced ? 1249 : 1250),
                                        {},
                                        {},
                                        {}};
        }
        source->Execute(
            QStringLiteral("Insert Into CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) Values(?,?,?,'',?,'0','0',?,?)"),
            {rec.T, rec.CER, rec.OPP, rec.PN, rec.TT, rec.bz}, platform::dbFailOnError);
        CVoucherRecord::InsertLines(rec, lines, *source);
    };
    addSource("20260312", "03", "A001", Balanced);       // pasted, arrives unreviewed
    addSource("20260215", "02", "A001", Balanced);       // month closed in the target
    addSource("20260510", "05", "A001", None);           // no lines
    addSource("20260420", "04", "A001", Balanced);       // number in use in the target
    addSource("20250601", "06", "A001", Balanced);       // before the target's year
    addSource("20261345", "07", "A001", Balanced);       // not a date
    addSource("20260910", "09", "A001", Unbalanced);     // could never be reviewed here
    addSource("20261010", "10", "A001", UnknownSubject); // a subject this chart lacks
    // Reviews the source voucher after it has been written, so the checks on the pasted one can
    // show that the review does not travel with it.
    source->Execute("Update CerDir Set OPN='106',MK='4' Where TT='03'");
    source->Execute("Update P0 Set MK='4' Where TT='03'");
    // The path is read while the database is still open; PasteVouchers is given this path, not the
    // handle.
    const QString sourcePath = source->GetName();
    source->Close();

    // Occupies number A001 in month 04, so the source voucher of the same number cannot arrive.
    AddVoucher("04", "A001", {{"1001", 1}, {"2001", -1}}, "102");
    CloseMonths(2);
    LoginAs("107");
    // 08_A001 was never added to the source, which gives the refusal for a voucher that is not
    // there.
    const QStringList keys = {"03_A001", "02_A001", "05_A001", "04_A001", "06_A001",
                              "07_A001", "08_A001", "09_A001", "10_A001"};
    platform::ScriptedMessageBoxes boxes;
    int steps = 0;
    EXPECT_EQ(
        PasteVouchers(keys, sourcePath, Db(), "107", m_app->GetLoginSession(), Log(), [&steps] { ++steps; return true; }),
        QStringList({"03_A001"}));
    // Nine keys, nine steps: refused vouchers count as well.
    EXPECT_EQ(steps, 9);
    // Unlike review and delete, which show a box per refused voucher, paste gathers its refusals
    // into a single box, one line each in the order of the keys.
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(boxes.Texts().first(), QStringLiteral("下列凭证未能粘贴：\n"
                                                    "02_A001：02月份已被月结，不能粘贴\n"
                                                    "05_A001：为空凭证，不能粘贴\n"
                                                    "04_A001：04月份已有A001号凭证\n"
                                                    "06_A001：凭证日期20250601不在本年度的业务月内\n"
                                                    "07_A001：凭证日期20261345无效\n"
                                                    "08_A001：源数据库中没有这张凭证\n"
                                                    "09_A001：借贷不平（相差0.01），不能粘贴\n"
                                                    "10_A001：科目1009不在本账套的会计科目中，不能粘贴"));
    CVoucherRecord pasted;
    ASSERT_TRUE(CVoucherRecord::Load("03", "A001", pasted, Db()));
    // The pasting operator becomes the maker, in the header and on the lines, in place of the
    // source's 102. Date, PN and bz come over unchanged.
    EXPECT_EQ(pasted.OPP, "107");
    EXPECT_EQ(pasted.OPN, QString());
    EXPECT_EQ(pasted.MK, "0");
    EXPECT_EQ(pasted.T, "20260312");
    EXPECT_EQ(pasted.PN, 2);
    EXPECT_EQ(pasted.bz, "3");
    EXPECT_EQ(Count("P0 Where TT='03' And CER='A001' And MK='0' And OPNO='107'"), 2);
    // The voucher the target already had and the pasted one; no refused voucher has left a header
    // behind, not even the one without lines.
    EXPECT_EQ(Count("CerDir"), 2);
    EXPECT_EQ(Count("CerDir Where TT='05'"), 0);
    EXPECT_EQ(LogNotes(105), QStringList({QStringLiteral("粘贴凭证：03_A001")}));

    // Not into the file the vouchers came from, nor from a file that cannot be opened.
    platform::ScriptedMessageBoxes refused;
    // The path is that of the open file itself, so the paste is refused before any voucher is
    // looked at: the one message is about the file, not about the number in use.
    EXPECT_TRUE(
        PasteVouchers({"04_A001"}, File().Path(), Db(), "107", m_app->GetLoginSession(), Log()).isEmpty());
    const QString missing = File().Folder() + "none.hsd";
    EXPECT_TRUE(PasteVouchers({"04_A001"}, missing, Db(), "107", m_app->GetLoginSession(), Log()).isEmpty());
    // arg applies only to the last literal, since a member call binds tighter than +, so the path
    // is put in both by joining and by the placeholder.
    EXPECT_EQ(
        refused.Texts(),
        QStringList({QStringLiteral("不能在本账中粘贴凭证！"),
                     QStringLiteral("打开源数据库：") + missing +
                         QStringLiteral(" 失败！\n数据库操作出错：Could not find file '%1'.").arg(missing)}));
}

} // namespace
