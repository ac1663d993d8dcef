// The voucher entry commands without a window: which are enabled where, the number proposal of
// F2 and Ctrl+F2 on a real year file (gaps, classes, refusals), the review toggle (rights, the
// maker, a closed month, success both ways) and the step through a browsed selection with the
// printing order built on it.
#include "accounting/VoucherEntryCommands.h"
#include "tests/accounting/VoucherContextFixture.h"

#include <functional>

namespace {

// Each test starts with two subjects, adds the vouchers it needs, and then checks results against
// the database as well as the record in memory. The helpers therefore come in two kinds: those
// that write rows, and `Stored` and `PostedLines`, which read them back. Operator 102 is the
// default maker, so tests that review use operator 103.
class VoucherEntryCommandsTest : public VoucherContextFixture {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived `SetUp`, so the base one runs only because it is
        // called here.
        VoucherContextFixture::SetUp();
        AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
    }
    // The update has no Where clause, so it changes every row of SysTab. The month goes in as a
    // plain number, while `CVoucherEntryState` carries it as two-digit text such as "03".
    void SetClosedMonth(int mm) { Exec(QStringLiteral("Update SysTab Set MM=%1").arg(mm)); }
    // The two lines, 10 and -10, sum to zero, so the voucher passes the balance check of a review.
    // Once it is reviewed, `PostedLines` gives 2 for it.
    void AddBalanced(const QString &tt, const QString &cer, const QString &maker = QStringLiteral("102")) {
        AddVoucher(tt, cer, {{"1001", 10}, {"2001", -10}}, maker);
    }
    // A failed load is reported but doesn't stop the test, because an ASSERT can't be used in a
    // function that returns a value. The caller then goes on with whatever the record holds.
    CVoucherRecord Stored(const QString &tt, const QString &cer) {
        CVoucherRecord rec;
        EXPECT_TRUE(CVoucherRecord::Load(tt, cer, rec, Db()));
        return rec;
    }
    // Counts the voucher's lines with mark '4', which a review sets and a cancelled review takes
    // away again. For a voucher from `AddBalanced` the result is 0 or 2; a 1 would mean that only
    // half of it was marked.
    int PostedLines(const QString &tt, const QString &cer) {
        return Count(QStringLiteral("P0 Where MK='4' And TT=? And CER=?"), {tt, cer});
    }
};

// The state of an editable new voucher of operator 102 with the caret in the grid body and every
// right held.
CVoucherEntryState EditableState() {
    // The fields not set below keep their defaults, and the table relies on them: not read-only,
    // no reviewer, no browse position and no generator key pending.
    CVoucherEntryState s;
    s.bTextRegion = true;
    s.strOPP = QStringLiteral("102");
    s.strTT = QStringLiteral("03");
    s.strLY = QStringLiteral("0");
    // The operator equals the maker in `strOPP`, so the unchanged state can't review its own
    // voucher.
    s.strOperatorNo = QStringLiteral("102");
    // With "00" no month counts as closed, since month "03" lies after it.
    s.strClosedMonth = QStringLiteral("00");
    s.rightsHeld = VoucherEntryRightCodes();
    return s;
}

// Each case takes the state above, applies one change and asks about one command. Enabled and
// disabled cases sit side by side and mostly differ in a single condition, so a failure points to
// the rule that broke.
TEST(VoucherEntryEnabling, Table) {
    using Change = std::function<void(CVoucherEntryState &)>;
    const auto none = [](CVoucherEntryState &) {};
    // Both fields are needed: the caret leaves the body and the note names the number cell. The
    // date cell case shows that leaving the body is not enough.
    const auto onNumber = [](CVoucherEntryState &s) {
        s.bTextRegion = false;
        s.strNote = VoucherNumberNote();
    };
    // The returned lambda keeps only the pointer, which is fine for the string literals passed
    // here. `removeAll` ignores a code that isn't in the list, so a mistyped code would leave
    // every right held, and a case that expects true would still pass.
    const auto without = [](const char *code) {
        return [code](CVoucherEntryState &s) { s.rightsHeld.removeAll(QString::fromLatin1(code)); };
    };
    // Another maker's unreviewed voucher, shown read-only to operator 103.
    const auto othersVoucher = [](CVoucherEntryState &s) {
        s.bReadOnly = true;
        s.strOperatorNo = QStringLiteral("103");
    };
    // A voucher of month 03 that operator 103 reviewed.
    const auto reviewedByMe = [](CVoucherEntryState &s) {
        s.bReadOnly = true;
        s.strOperatorNo = QStringLiteral("103");
        s.strOPN = QStringLiteral("103");
    };
    struct Case {
        const char *name;
        int id;
        Change change;
        bool enabled;
    };
    const Case cases[] = {
        {"first free on the number cell", ID_VOUCHER_FIRST_FREE, onNumber, true},
        {"first free in the body", ID_VOUCHER_FIRST_FREE, none, false},
        {"first free on the date cell", ID_VOUCHER_FIRST_FREE,
         [](CVoucherEntryState &s) {
             s.bTextRegion = false;
             s.strNote = QStringLiteral("制证月");
         },
         false},
        {"highest on a read-only number cell", ID_VOUCHER_HIGHEST_NUMBER,
         [&](CVoucherEntryState &s) {
             // Only `bReadOnly` differs from the enabled case that follows, so the refusal must
             // come from it.
             onNumber(s);
             s.bReadOnly = true;
         },
         false},
        {"highest on the number cell", ID_VOUCHER_HIGHEST_NUMBER, onNumber, true},
        {"F2 always", ID_VOUCHER_NUMBER_F2, othersVoucher, true},
        {"subjects always", ID_VOUCHER_SUBJECTS, othersVoucher, true},
        {"template with 0121 only", ID_VOUCHER_TEMPLATE, without("0122"), true},
        {"template with 0122 only", ID_VOUCHER_TEMPLATE, without("0121"), true},
        {"template without both", ID_VOUCHER_TEMPLATE,
         [&](CVoucherEntryState &s) {
             // Either right is enough for the template command, as the two cases before show, so
             // both have to go before it is disabled.
             without("0121")(s);
             without("0122")(s);
         },
         false},
        {"generator in the body", ID_VOUCHER_GENERATOR, none, true},
        {"generator with a key pending", ID_VOUCHER_GENERATOR,
         [](CVoucherEntryState &s) { s.bGeneratorKeyPending = true; }, false},
        {"generator on a generated voucher", ID_VOUCHER_GENERATOR,
         [](CVoucherEntryState &s) { s.strLY = QStringLiteral("3"); }, false},
        {"generator without 0125", ID_VOUCHER_GENERATOR, without("0125"), false},
        {"generator on a head cell", ID_VOUCHER_GENERATOR, onNumber, false},
        {"generator read-only", ID_VOUCHER_GENERATOR, [](CVoucherEntryState &s) { s.bReadOnly = true; },
         false},
        {"ledger in the body", ID_VOUCHER_LEDGER, othersVoucher, true},
        {"ledger without 0101", ID_VOUCHER_LEDGER, without("0101"), false},
        {"ledger on a head cell", ID_VOUCHER_LEDGER, onNumber, false},
        {"next without browsing", ID_VOUCHER_NEXT, none, false},
        {"next while browsing", ID_VOUCHER_NEXT, [](CVoucherEntryState &s) { s.nBrowsePosition = 0; }, true},
        {"previous while browsing", ID_VOUCHER_PREVIOUS, [](CVoucherEntryState &s) { s.nBrowsePosition = 2; },
         true},
        {"print many without browsing", ID_VOUCHER_PRINT_MANY, none, false},
        {"print on forms while browsing", ID_VOUCHER_PRINT_MANY_FORMS,
         [](CVoucherEntryState &s) { s.nBrowsePosition = 1; }, true},
        {"review another maker's voucher", ID_VOUCHER_REVIEW, othersVoucher, true},
        {"review my own voucher", ID_VOUCHER_REVIEW, none, false},
        {"review without 0117", ID_VOUCHER_REVIEW,
         [&](CVoucherEntryState &s) {
             othersVoucher(s);
             without("0117")(s);
         },
         false},
        {"review a reviewed voucher", ID_VOUCHER_REVIEW, reviewedByMe, false},
        {"cancel my review", ID_VOUCHER_CANCEL_REVIEW, reviewedByMe, true},
        {"cancel without 0118", ID_VOUCHER_CANCEL_REVIEW,
         [&](CVoucherEntryState &s) {
             reviewedByMe(s);
             without("0118")(s);
         },
         false},
        {"cancel in a closed month", ID_VOUCHER_CANCEL_REVIEW,
         [&](CVoucherEntryState &s) {
             reviewedByMe(s);
             // The voucher's month equals the closed month, 03 against 03, which already blocks
             // the cancel. With "02" closed, in the next case, the same voucher can be cancelled,
             // so the two cases pin the boundary from both sides.
             s.strClosedMonth = QStringLiteral("03");
         },
         false},
        {"cancel in the month after the closed one", ID_VOUCHER_CANCEL_REVIEW,
         [&](CVoucherEntryState &s) {
             reviewedByMe(s);
             s.strClosedMonth = QStringLiteral("02");
         },
         true},
        {"cancel another reviewer's review", ID_VOUCHER_CANCEL_REVIEW,
         [&](CVoucherEntryState &s) {
             reviewedByMe(s);
             // The operator still holds 0118 and the month is open, so only the different reviewer
             // disables the command.
             s.strOPN = QStringLiteral("101");
         },
         false},
        // F11 is enabled exactly when one of the two items is.
        {"F11 on my own unreviewed voucher", ID_VOUCHER_REVIEW_TOGGLE, none, false},
        {"F11 on another maker's voucher", ID_VOUCHER_REVIEW_TOGGLE, othersVoucher, true},
        {"F11 without 0117", ID_VOUCHER_REVIEW_TOGGLE,
         [&](CVoucherEntryState &s) {
             // Nothing is left for F11 here: the review lacks its right, and there is no review to
             // cancel.
             othersVoucher(s);
             without("0117")(s);
         },
         false},
        {"F11 on my review", ID_VOUCHER_REVIEW_TOGGLE, reviewedByMe, true},
        {"F11 on my review of a closed month", ID_VOUCHER_REVIEW_TOGGLE,
         [&](CVoucherEntryState &s) {
             reviewedByMe(s);
             // The closed month may also lie after the voucher's month: 03 is before 05, so the
             // cancel is blocked. Reviewing is out too, as the voucher is already reviewed.
             s.strClosedMonth = QStringLiteral("05");
         },
         false},
        {"exchange in the body", ID_VOUCHER_EXCHANGE, none, true},
        {"exchange read-only", ID_VOUCHER_EXCHANGE, othersVoucher, false},
        {"exchange without 0124", ID_VOUCHER_EXCHANGE, without("0124"), false},
        {"exchange on a head cell", ID_VOUCHER_EXCHANGE, onNumber, false},
        {"an id of another view", 57635, none, false},
    };
    for (const Case &c : cases) {
        // The state is built anew for each case, so a right removed or a flag set by one case
        // can't reach the next.
        CVoucherEntryState s = EditableState();
        c.change(s);
        EXPECT_EQ(IsVoucherEntryCommandEnabled(c.id, s), c.enabled) << c.name;
    }
}

// No classes are added, so numbers are four plain digits. Month 03 holds 1, 2 and 4, which makes
// the first free number (3) differ from the one after the highest (5).
TEST_F(VoucherEntryCommandsTest, NumberProposalWithoutClasses) {
    for (const char *cer : {"0001", "0002", "0004"})
        AddBalanced("03", cer);
    // Numbers are counted per month: this 0001 takes nothing from month 03 but makes 0002 the
    // first free number in 04.
    AddBalanced("04", "0001");
    struct Case {
        const char *typed;
        const char *date;
        bool highest;
        const char *number;
        const char *tt;
    };
    const Case cases[] = {
        {"0001", "20260315", false, "0003", "03"}, // the gap
        {"0001", "20260315", true, "0005", "03"},  // after the highest, not into the gap
        {"", "20260315", false, "0003", "03"},     // an empty cell asks for a number all the same
        {"7", "20260410", false, "0002", "04"},    // the month follows the date, not the typed number
        {"0001", "20260520", true, "0001", "05"},  // a month without vouchers starts at 1
    };
    for (const Case &c : cases) {
        CVoucherRecord v;
        v.T = QString::fromLatin1(c.date);
        // None of the dates lies in month 01, so the expected month can only appear if the call
        // itself sets it from the date.
        v.TT = QStringLiteral("01");
        v.CER = QString::fromLatin1(c.typed);
        // An empty result means success; the proposed number and month come back in the record.
        EXPECT_EQ(ProposeVoucherNumber(v, c.highest, Db()), QString()) << c.typed << c.date;
        EXPECT_EQ(v.CER, QString::fromLatin1(c.number)) << c.typed << c.date << c.highest;
        EXPECT_EQ(v.TT, QString::fromLatin1(c.tt)) << c.typed << c.date;
    }
    // Nothing was stored by proposing.
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 4);
}

// With classes, a number is the class letter and three digits, and each class is counted by
// itself. Only the letter of the typed text matters: "A9" with the highest number asked for gives
// A005, one after A004.
TEST_F(VoucherEntryCommandsTest, NumberProposalWithClassesAndRefusals) {
    AddClasses({{"A", "现金"}, {"B", "银行"}});
    for (const char *cer : {"A001", "A002", "A004", "B002"})
        AddBalanced("03", cer);
    // This voucher is in month 02, so it doesn't disturb the March cases. The highest number there
    // is 999, and the next, 1000, no longer fits three digits.
    AddBalanced("02", "A999");
    // `result` is compared with the returned error when `refused` is set, and otherwise with the
    // number in the record.
    struct Case {
        const char *typed;
        const char *date;
        bool highest;
        const char *result; // the number, or the refusal
        bool refused;
    };
    // The refused dates are typed with the valid class A, so the date alone causes the refusal:
    // one lies in another year, one has six digits instead of eight, and one names a 31st of
    // February.
    const Case cases[] = {
        {"A", "20260301", false, "A003", false},
        {"A9", "20260301", true, "A005", false},
        {"B", "20260301", false, "B001", false}, // the lowest number is not 1: 1 is free
        {"B", "20260301", true, "B003", false},
        {"C001", "20260301", false, "未录入有效分类号！", true},
        {"", "20260301", false, "未录入有效分类号！", true},
        {"A", "20250301", false, "时间不在本年度内", true},
        {"A", "202603", false, "时间位数不足", true},
        {"A", "20260231", true, "日期超界", true},
        {"A", "20260210", true, "凭证号超出范围！", true}, // A999 is the last of class A
    };
    for (const Case &c : cases) {
        CVoucherRecord v;
        v.T = QString::fromLatin1(c.date);
        v.CER = QString::fromUtf8(c.typed);
        const QString error = ProposeVoucherNumber(v, c.highest, Db());
        // A success is judged by the number alone; the error text is printed only to explain a
        // mismatch.
        if (c.refused)
            EXPECT_EQ(error, QString::fromUtf8(c.result)) << c.typed << c.date;
        else
            EXPECT_EQ(v.CER, QString::fromUtf8(c.result))
                << c.typed << c.date << c.highest << qPrintable(error);
    }
    // The month is closed only after the loop, because most cases there use March dates and would
    // be refused too. The same input gave A003 in the first case, so the closing is the only
    // difference.
    SetClosedMonth(3);
    CVoucherRecord v;
    v.T = QStringLiteral("20260301");
    v.CER = QStringLiteral("A");
    EXPECT_EQ(ProposeVoucherNumber(v, false, Db()), QStringLiteral("本月已作月结，不能再作凭证！"));
}

// One voucher goes through all the steps, so their order matters. The first refusals must leave it
// unreviewed for the review by 103 to succeed, and the refused cancels after that need this review
// in place.
TEST_F(VoucherEntryCommandsTest, ReviewToggleRefusals) {
    AddBalanced("03", "0001", QStringLiteral("102"));
    const QStringList all = VoucherEntryRightCodes();
    // Each list lacks just one right, which shows that reviewing and cancelling are checked
    // separately.
    QStringList noReview = all, noCancel = all;
    noReview.removeAll(QStringLiteral("0117"));
    noCancel.removeAll(QStringLiteral("0118"));
    QString message;

    // An editable document is left alone.
    CVoucherRecord v = Stored("03", "0001");
    CStoredVoucher shown = CStoredVoucher::Read("03", "0001", Db());
    // Operator 103 holds every right and isn't the maker, so only the false read-only flag stops
    // the review. The result is Nothing and not Refused: the key does not apply here.
    EXPECT_EQ(ToggleVoucherReview(v, shown, false, "103", all, Db(), message, Log(), {}),
              ReviewToggleResult::Nothing);
    // Without the right to review.
    EXPECT_EQ(ToggleVoucherReview(v, shown, true, "103", noReview, Db(), message, Log(), {}),
              ReviewToggleResult::Refused);
    EXPECT_EQ(message, NoReviewRightText());
    // The maker, in a read-only document (browsing his own vouchers).
    EXPECT_EQ(ToggleVoucherReview(v, shown, true, "102", all, Db(), message, Log(), {}),
              ReviewToggleResult::Refused);
    EXPECT_EQ(message, QStringLiteral("凭证：03_0001\n\t操作员与复核员相同，不能复核！"));
    // The database is checked too, since a refusal must leave neither a reviewer in the header nor
    // marked lines.
    EXPECT_TRUE(Stored("03", "0001").OPN.isEmpty());
    EXPECT_EQ(PostedLines("03", "0001"), 0);

    // Reviewed by 103: nobody else cancels it, 103 needs the right, and not in a closed month.
    ASSERT_EQ(ToggleVoucherReview(v, shown, true, "103", all, Db(), message, Log(), {}),
              ReviewToggleResult::Reviewed);
    // Operator 101 gets copies of his own, read after the review, as if he had opened the voucher
    // in another window. The pair held by 103 stays untouched for the steps that follow.
    CVoucherRecord other = Stored("03", "0001");
    CStoredVoucher otherShown = CStoredVoucher::Read("03", "0001", Db());
    EXPECT_EQ(ToggleVoucherReview(other, otherShown, true, "101", all, Db(), message, Log(), {}),
              ReviewToggleResult::Nothing);
    // `v` and `shown` are passed again without a reload, so the successful review must have
    // brought both up to date.
    EXPECT_EQ(ToggleVoucherReview(v, shown, true, "103", noCancel, Db(), message, Log(), {}),
              ReviewToggleResult::Refused);
    EXPECT_EQ(message, NoCancelReviewRightText());
    // The voucher belongs to month 03, so closing month 3 blocks the cancel even for the reviewer
    // with every right.
    SetClosedMonth(3);
    EXPECT_EQ(ToggleVoucherReview(v, shown, true, "103", all, Db(), message, Log(), {}),
              ReviewToggleResult::Refused);
    EXPECT_EQ(message, QStringLiteral("凭证：03_0001\n\t已被月结，不能取消它的复核！"));
    // After the refused cancels the review must still stand in all three places: the stored
    // header, the record in memory and both lines.
    EXPECT_EQ(Stored("03", "0001").OPN, QStringLiteral("103"));
    EXPECT_EQ(v.OPN, QStringLiteral("103"));
    EXPECT_EQ(PostedLines("03", "0001"), 2);
}

TEST_F(VoucherEntryCommandsTest, ReviewToggleBothWaysIsStoredAndLogged) {
    AddBalanced("04", "0002", QStringLiteral("102"));
    // An unbalanced voucher is refused with the store's reason and stays unreviewed.
    AddVoucher("04", "0003", {{"1001", 10}, {"2001", -9}});
    CVoucherRecord v = Stored("04", "0002");
    CStoredVoucher shown = CStoredVoucher::Read("04", "0002", Db());
    QString message;
    const QStringList all = VoucherEntryRightCodes();

    ASSERT_EQ(ToggleVoucherReview(v, shown, true, "103", all, Db(), message, Log(), {}),
              ReviewToggleResult::Reviewed);
    // The record passed in must change along with the database, because the window goes on showing
    // it without loading it again.
    EXPECT_EQ(v.OPN, QStringLiteral("103"));
    EXPECT_EQ(v.MK, QStringLiteral("4"));
    EXPECT_EQ(Stored("04", "0002").OPN, QStringLiteral("103"));
    EXPECT_EQ(PostedLines("04", "0002"), 2);

    // Pressed again by the reviewer while the month is open: the review is taken back.
    ASSERT_EQ(ToggleVoucherReview(v, shown, true, "103", all, Db(), message, Log(), {}),
              ReviewToggleResult::Cancelled);
    EXPECT_TRUE(v.OPN.isEmpty());
    EXPECT_EQ(v.MK, QStringLiteral("0"));
    EXPECT_TRUE(Stored("04", "0002").OPN.isEmpty());
    EXPECT_EQ(PostedLines("04", "0002"), 0);
    // One note for each successful toggle, in the order they were made.
    EXPECT_EQ(LogNotes(105),
              QStringList({QStringLiteral("复核：04_0002"), QStringLiteral("取消复核：04_0002")}));

    CVoucherRecord unbalanced = Stored("04", "0003");
    CStoredVoucher unbalancedShown = CStoredVoucher::Read("04", "0003", Db());
    // Operator 103 isn't the maker and holds every right, so the balance is the only reason left
    // to refuse.
    EXPECT_EQ(ToggleVoucherReview(unbalanced, unbalancedShown, true, "103", all, Db(), message, Log(), {}),
              ReviewToggleResult::Refused);
    EXPECT_EQ(message, QStringLiteral("凭证：04_0003\n\t借贷不平，不能复核！"));
    EXPECT_TRUE(unbalanced.OPN.isEmpty());
}

// The toggle posts, or takes back, the voucher as its window shows it: changed or deleted by
// another window or program since, nothing is marked and the window is told to open it again;
// only reviewed by someone else since, the store's own answer stands.
TEST_F(VoucherEntryCommandsTest, ReviewToggleOnAVoucherChangedSinceItWasShownMarksNothing) {
    const QStringList all = VoucherEntryRightCodes();
    // Only P0 is changed and the CerDir row stays as it was, so the change can be found only by
    // comparing the lines as well as the header.
    const auto changeAmounts = [this] {
        Exec(QStringLiteral("Update P0 Set MY=25 Where TT='03' And CER='0001'"));
    };
    // The rows go from both tables, so that loading the voucher afterwards fails, as the null
    // reviewer in the table expects.
    const auto remove = [this] {
        Exec(QStringLiteral("Delete From P0 Where TT='03' And CER='0001'"));
        Exec(QStringLiteral("Delete From CerDir Where TT='03' And CER='0001'"));
    };
    // The review goes straight to the store and not through the toggle, so it must leave no note
    // in the log checked at the end. A failed ASSERT in here leaves only the lambda, not the test.
    const auto reviewElsewhere = [this] {
        QString message;
        ASSERT_TRUE(CVoucherRecord::Review(message, "03", "0001", Db(), "101", {})) << qPrintable(message);
    };
    const char *changed = "凭证03_0001已被其他窗口或其他程序修改或删除，未复核！请重新打开该凭证。";
    struct Case {
        const char *what;
        bool reviewedWhenShown; // by 103, who presses the toggle
        std::function<void()> meanwhile;
        const char *message;
        const char *reviewer; // stored afterwards; null: no voucher
        // Two lines are marked when a review is stored, whoever made it, and none otherwise.
        int posted;
    } cases[] = {
        {"amounts changed", false, changeAmounts, changed, "", 0},
        {"deleted", false, remove, changed, nullptr, 0},
        {"reviewed by another", false, reviewElsewhere, "凭证：03_0001\n\t已经被复核！", "101", 2},
        {"amounts of the review changed", true, changeAmounts,
         "凭证03_0001已被其他窗口或其他程序修改或删除，未取消复核！请重新打开该凭证。", "103", 2},
    };
    for (const Case &c : cases) {
        // The previous case leaves the voucher changed, deleted or reviewed, so both tables are
        // emptied before the same number is added again.
        Exec(QStringLiteral("Delete From P0"));
        Exec(QStringLiteral("Delete From CerDir"));
        AddBalanced("03", "0001");
        QString message;
        if (c.reviewedWhenShown) {
            ASSERT_TRUE(CVoucherRecord::Review(message, "03", "0001", Db(), "103", {})) << c.what;
        }
        // The copies are taken after the review by 103 but before `meanwhile` runs; otherwise they
        // would already contain the change that the toggle has to notice.
        CVoucherRecord v = Stored("03", "0001");
        CStoredVoucher shown = CStoredVoucher::Read("03", "0001", Db());
        // A second copy is kept to compare with, since the toggle may update the one it is given.
        const CStoredVoucher whenShown = shown;
        c.meanwhile();
        EXPECT_EQ(ToggleVoucherReview(v, shown, true, "103", all, Db(), message, Log(), {}),
                  ReviewToggleResult::Refused)
            << c.what;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.what;
        CVoucherRecord after;
        EXPECT_EQ(CVoucherRecord::Load("03", "0001", after, Db()), c.reviewer != nullptr) << c.what;
        if (c.reviewer) {
            EXPECT_EQ(after.OPN, QString::fromUtf8(c.reviewer)) << c.what;
        }
        EXPECT_EQ(PostedLines("03", "0001"), c.posted) << c.what;
        // A refusal must not refresh the window's copy. When 101 has reviewed meanwhile, the store
        // names 101, but `v` still has no reviewer, just as it was shown.
        EXPECT_TRUE(shown == whenShown) << c.what;
        EXPECT_EQ(v.OPN, whenShown.header.OPN) << c.what;
    }
    // All four cases were refused, so none of them may have written a note.
    EXPECT_TRUE(LogNotes(105).isEmpty());
}

TEST_F(VoucherEntryCommandsTest, BrowsingWrapsAndStepsOverMissingVouchers) {
    for (const char *cer : {"0001", "0002", "0003"})
        AddBalanced("03", cer);
    // Reverse list order, as the voucher list stores a selection; 03_0009 was never stored.
    const QStringList selection = {"03_0003", "03_0009", "03_0002", "03_0001"};
    struct Case {
        int from;
        bool previous;
        int to;
        const char *cer;
    };
    const Case cases[] = {
        {0, false, 2, "0002"},                        // steps over the missing entry
        {2, false, 3, "0001"}, {3, false, 0, "0003"}, // past the last entry: the first
        {0, true, 3, "0001"},                         // before the first: the last
        {2, true, 0, "0003"},                         // back over the missing entry
    };
    for (const Case &c : cases) {
        // The record starts out empty, so a matching number proves that the voucher found was
        // loaded into it. The calls below leave this argument out and use only the index.
        CVoucherRecord v;
        EXPECT_EQ(FindNeighbourVoucher(selection, c.from, c.previous, Db(), &v), c.to)
            << c.from << c.previous;
        EXPECT_EQ(v.CER, QString::fromLatin1(c.cer)) << c.from << c.previous;
    }
    // The only entry is not its own neighbour: the step wraps round to index 0 and gives -1.
    EXPECT_EQ(FindNeighbourVoucher({"03_0001"}, 0, false, Db()), -1);
    // Going back from 0, the search tries 2 and 1, finds neither stored, and must end on reaching
    // the start again instead of circling.
    EXPECT_EQ(FindNeighbourVoucher({"03_0001", "03_0008", "03_0009"}, 0, true, Db()), -1);
    // A start of -1 means that nothing is being browsed, so there is nothing to step from.
    EXPECT_EQ(FindNeighbourVoucher(selection, -1, false, Db()), -1);
}

TEST_F(VoucherEntryCommandsTest, PrintingASelectionPrintsEachStoredVoucherOnceAndReturns) {
    for (const char *cer : {"0001", "0002", "0003"})
        AddBalanced("03", cer);
    // The list is in reverse order, so a run from index 2 that steps to the previous entry goes 2,
    // 1, 0 and prints in ascending order.
    const QStringList selection = {"03_0003", "03_0002", "03_0001"};
    // Both callbacks share `position`: the step moves it and the print reads it, so what is
    // printed is the voucher the step has just reached.
    const auto run = [&](int start) {
        int position = start;
        QStringList printed;
        PrintVoucherSequence(
            start, int(selection.size()), [&] { printed << selection.at(position); },
            [&] {
                // 下一张: the next row of the list, the previous entry of the selection.
                const int next = FindNeighbourVoucher(selection, position, true, Db());
                // On -1 the position stays where it is; otherwise `selection.at` would get an
                // index out of range.
                if (next >= 0)
                    position = next;
                return next;
            });
        return std::make_pair(printed, position);
    };
    auto [printed, end] = run(2);
    EXPECT_EQ(printed, QStringList({"03_0001", "03_0002", "03_0003"}));
    // The last step wraps from 0 back to 2, so the user ends on the voucher he started from.
    EXPECT_EQ(end, 2);

    // One of them deleted meanwhile: the other two once each, still ending where it began.
    Exec(QStringLiteral("Delete From CerDir Where CER='0002'"));
    // The count passed is still 3, although only two vouchers can be found. The steps now go 2, 0,
    // 2, so the run must stop when the returned index is the start again, or 03_0001 would be
    // printed twice. Only the CerDir row was deleted, which is enough for the voucher to count as
    // missing.
    std::tie(printed, end) = run(2);
    EXPECT_EQ(printed, QStringList({"03_0001", "03_0003"}));
    EXPECT_EQ(end, 2);
}

// This needs no database, so it is a plain TEST. The lists are compared item by item, so the order
// counts: the two fixed values first, then the subject number.
TEST(VoucherEntryLedger, Parameters) {
    EXPECT_EQ(SubjectLedgerParameters(QStringLiteral("1001")), QStringList({"01", "12", "1001"}));
}

} // namespace
