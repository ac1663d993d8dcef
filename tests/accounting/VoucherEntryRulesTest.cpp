// The voucher grid's editing decisions: amount rules as typed sequences, editability, subject
// commits with their names, kinds and marks, the exchange-rate fill, totals, the printed number
// and the texts of ready-made lines.
#include "accounting/VoucherEntryRules.h"
#include "accounting/Currencies.h"
#include "tests/accounting/AccountingFixture.h"

namespace {

// Columns of the two voucher forms: with the auxiliary columns, and without them and without
// the name column.
const QList<int> kFullCodes{1, 2, 3, 10, 14, 20, 22};
const QList<int> kPlainCodes{1, 2, 20, 22};

// The three cells past the visible columns hold the row's hidden values, such as the kind and the
// full name that the subject tests read through Hidden(). A row without them would be too short
// for those positions.
QStringList BlankRow(const CVoucherColumns &cols) {
    return QStringList(cols.Count() + 3, QString());
}

// One typed entry: the column code and the text put into that cell. An empty expected text still
// checks that the cell is blank; nullptr alone leaves the cell out of the check.
struct Step {
    int code;
    const char *text;
    // Expected quantity, rate, debit and credit texts after the step; nullptr: not checked.
    const char *q, *r, *d, *c;
};

// Plays all steps on one row, so each step starts from what the earlier ones left behind. The
// expected texts therefore depend on the order of the steps.
void RunSequence(const CVoucherColumns &cols, const QList<Step> &steps, const char *name) {
    QStringList row = BlankRow(cols);
    int n = 0;
    for (const Step &s : steps) {
        ++n;
        // The step stores nothing in the row itself: the call has to write the typed text as well
        // as the cells that follow from it.
        ApplyVoucherAmountRules(cols, row, cols.Find(s.code), QString::fromUtf8(s.text));
        // The lookup happens inside the condition, so a form that lacks a column passes nullptr
        // for it and never looks it up.
        const auto check = [&](int code, const char *expected) {
            if (expected) {
                EXPECT_EQ(row.value(cols.Find(code)), QString::fromUtf8(expected))
                    << name << " step " << n << " column " << code;
            }
        };
        // The four amount cells are checked after a step, not just the typed one, so an unwanted
        // write beside it also fails.
        check(kQuantityColumn, s.q);
        check(kRateColumn, s.r);
        check(kDebitColumn, s.d);
        check(kCreditColumn, s.c);
    }
}

TEST(VoucherAmountRules, TypedSequences) {
    const CVoucherColumns full(kFullCodes);
    // Debit 100 over quantity 4 gives the price 25, and price 30 then gives 4 × 30 = 120. A new
    // quantity of 5 keeps the amount and reworks the price instead: 120 / 5 = 24.
    RunSequence(full,
                {{10, "4", "4", "", "", ""},
                 {20, "100", "4", "25", "100", ""},
                 {14, "30", "4", "30", "120", ""},
                 {10, "5", "5", "24", "120", ""}},
                "quantity, debit, price, quantity");
    RunSequence(full, {{22, "50", "", "", "", "50"}, {20, "100", "", "", "100", ""}}, "debit clears credit");
    // A typed 0 stays in the debit as "0", yet it does not count as an amount for that side, so
    // the credit of 50 survives.
    RunSequence(full, {{22, "50", "", "", "", "50"}, {20, "0", "", "", "0", "50"}},
                "zero debit keeps credit");
    RunSequence(full, {{20, "50", "", "", "50", ""}, {22, "70", "", "", "", "70"}}, "credit clears debit");
    // The credit holds 100, so quantity 4 gives the price 25, and price 30 puts 4 × 30 = 120 back
    // into the credit while the debit stays blank.
    RunSequence(
        full,
        {{22, "100", "", "", "", "100"}, {10, "4", "4", "25", "", "100"}, {14, "30", "4", "30", "", "120"}},
        "a price recomputes the side that holds the amount");
    // The sign is dropped before the product is taken: -3 becomes 3 and 2 × 3 = 6. With neither
    // side filled, the amount goes to the debit.
    RunSequence(full, {{10, "2", "2", "", "", ""}, {14, "-3", "2", "3", "6", ""}},
                "negative price turns positive");
    // -100 / 4 would be -25, but the price becomes 0, which the cell shows as blank. The negative
    // amount itself stays.
    RunSequence(full, {{10, "4", "4", "", "", ""}, {20, "-100", "4", "", "-100", ""}},
                "a price from a negative amount is 0");
    RunSequence(full,
                {{10, "3", nullptr, nullptr, nullptr, nullptr}, {20, "20.48", "3", "6.826667", "20.48", ""}},
                "rates carry six decimals");
    // Quantity × price is rounded once, exactly: 0.0001 × 49.999999 is 0.0049999999, below half a
    // cent, and 2.5 × 0.002 is exactly half a cent.
    RunSequence(full,
                {{10, "0.0001", "0.0001", "", "", ""}, {14, "49.999999", "0.0001", "49.999999", "", ""}},
                "just below half a cent");
    // The half cent 0.005 goes up to 0.01. In the case before it, rounding to six decimals first
    // would turn 0.0049999999 into 0.005 and then wrongly into 0.01, which is why there may be one
    // rounding only.
    RunSequence(full, {{14, "0.002", "", "0.002", "", ""}, {10, "2.5", "2.5", "0.002", "0.01", ""}},
                "half a cent");
    // A price typed before the quantity gives the amount once the quantity follows.
    RunSequence(full, {{14, "30", "", "30", "", ""}, {10, "4", "4", "30", "120", ""}},
                "price, then quantity");

    // A lone "-" or "." is no figure yet: nothing is worked out from it as from a 0.
    RunSequence(full,
                {{10, "4", "4", "", "", ""}, {20, "100", "4", "25", "100", ""}, {10, "-", "-", "25", "100", ""}},
                "a lone minus for the quantity");
    // With the quantity at "-", neither the debit nor the price leads to anything: 100 gives no
    // price, and price 30 leaves the 100 as it was.
    RunSequence(full,
                {{10, "-", "-", "", "", ""}, {20, "100", "-", "", "100", ""}, {14, "30", "-", "30", "100", ""}},
                "a price beside a lone minus");
    RunSequence(full,
                {{10, "4", "4", "", "", ""}, {20, "100", "4", "25", "100", ""}, {14, ".", "4", ".", "100", ""}},
                "a lone point for the price");

    const CVoucherColumns plain(kPlainCodes);
    // The debit and credit clear each other here too, without a quantity or price column to work
    // with.
    RunSequence(plain, {{22, "50", nullptr, nullptr, "", "50"}, {20, "100", nullptr, nullptr, "100", ""}},
                "plain form");
}

TEST(VoucherAmountRules, AnswersTheOtherCellsItWrote) {
    const CVoucherColumns full(kFullCodes);
    QStringList row = BlankRow(full);
    row[full.Find(kQuantityColumn)] = QStringLiteral("4");
    row[full.Find(kCreditColumn)] = QStringLiteral("8");
    // The quantity of 4 and the credit of 8 are set directly, so this single entry has two
    // effects: it clears the credit and works out the price 100 / 4 = 25.
    const QList<int> written =
        ApplyVoucherAmountRules(full, row, full.Find(kDebitColumn), QStringLiteral("100"));
    // The answer leaves out the typed debit cell and is compared in order, the cleared credit
    // before the price.
    EXPECT_EQ(written, (QList<int>{full.Find(kCreditColumn), full.Find(kRateColumn)}));
    // Thousands never separate the digits of a cell.
    ApplyVoucherAmountRules(full, row, full.Find(kRateColumn), QStringLiteral("123456.5"));
    // The quantity is still 4, and 4 × 123456.5 = 493826, written without "493,826" grouping.
    EXPECT_EQ(row.value(full.Find(kDebitColumn)), QStringLiteral("493826"));
}

TEST(VoucherEditability, FirstRuleDecides) {
    const CVoucherColumns full(kFullCodes);
    // Answers true for every code except 1405, so in the cases below true means a free subject and
    // false a bound one.
    const auto linked = [](const QString &code) { return code != QLatin1String("1405"); };
    struct Case {
        const char *subject;
        const char *debit;
        int code;
        const char *region;
        bool generatorFill;
        bool editable;
    };
    // The order of the rules shows in the subject cell of 1405 with debit 5: generator fill opens
    // it, the HEAD region opens it, and without either it is locked.
    const Case cases[] = {
        {"1405", "5", 2, "TEXT", true, true},   // generator fill: everything
        {"1405", "5", 2, "HEAD", false, true},  // head and foot cells
        {"1001", "", 3, "TEXT", false, false},  // the name is never typed
        {"1405", "5", 1, "TEXT", false, true},  // the summary always
        {"1001", "5", 20, "TEXT", false, true}, // free subject: amounts
        {"1405", "", 20, "TEXT", false, false}, // bound subject: no amounts
        {"1405", "", 2, "TEXT", false, true},   // bound subject without a number: can be changed
        {"1405", "5", 2, "TEXT", false, false}, // ... with a number: locked
        {"1001", "5", 2, "TEXT", false, true},
    };
    for (const Case &c : cases) {
        QStringList row = BlankRow(full);
        row[full.Find(kSubjectColumn)] = QString::fromUtf8(c.subject);
        row[full.Find(kDebitColumn)] = QString::fromUtf8(c.debit);
        EXPECT_EQ(CanEditVoucherCell(full, row, full.Find(c.code), QString::fromUtf8(c.region),
                                     c.generatorFill, linked),
                  c.editable)
            << c.subject << " " << c.code << " " << c.region;
    }
    // Without a subject column only the summary can be typed.
    const CVoucherColumns noSubject(QList<int>{1, 20, 22});
    QStringList row = BlankRow(noSubject);
    EXPECT_TRUE(CanEditVoucherCell(noSubject, row, 0, QStringLiteral("TEXT"), false, linked));
    // Position 1 is the debit. The row has no subject to look up, and the amount is refused
    // although a free subject would allow it.
    EXPECT_FALSE(CanEditVoucherCell(noSubject, row, 1, QStringLiteral("TEXT"), false, linked));
}

// A bound subject is refused for a selection of column 1 alone, but accepted when the flag is true
// or when the selection runs over all seven columns, 0 to 6.
TEST(VoucherSubjectAcceptance, WholeRowSelectionsAndGeneratorFillKeepBoundSubjects) {
    const auto unlinked = [](const QString &code) { return code != QLatin1String("1405"); };
    EXPECT_TRUE(AcceptVoucherSubject("1001", false, 1, 1, 7, unlinked));
    EXPECT_FALSE(AcceptVoucherSubject("1405", false, 1, 1, 7, unlinked));
    EXPECT_TRUE(AcceptVoucherSubject("1405", true, 1, 1, 7, unlinked));
    EXPECT_TRUE(AcceptVoucherSubject("1405", false, 0, 6, 7, unlinked));
    // The selection may have been made from right to left, so 6 to 0 covers the whole row just as
    // 0 to 6 does.
    EXPECT_TRUE(AcceptVoucherSubject("1405", false, 6, 0, 7, unlinked));
}

class VoucherEntryRulesTest : public AccountingFixture {
protected:
    // Gives the tests a parent with a child (1002 and 1002-1), a subject of kind 1, and one of
    // kind 2 tied to currency 0002. A failed ASSERT here keeps the test body from running on
    // incomplete data.
    void SetUp() override {
        AccountingFixture::SetUp();
        AddSubject("1001", "现金");
        AddSubject("1002", "银行存款");
        AddSubject("1002-1", "美元户", "2", "0002");
        AddSubject("1405", "库存商品", "1");
        ASSERT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
        // Rates are stored for 100 units of the currency, so 682.75 comes out as 6.8275 for one
        // unit in the fill test.
        ASSERT_TRUE(AddRate("0002", {"20260105", Amount::FromDouble(100), Amount::FromDouble(682.75)}, Db()));
        ASSERT_TRUE(AddRate("0002", {"20260301", Amount::FromDouble(100), Amount::FromDouble(683)}, Db()));
    }
};

// A parent such as 1002 warns because it has 1002-1 below it, but its name and kind are filled in
// all the same. An unknown code warns and leaves both blank, while an empty code clears them
// without a warning.
TEST_F(VoucherEntryRulesTest, SubjectCommitFillsNameKindAndMark) {
    struct Case {
        const char *code;
        const char *name;
        const char *kind;
        bool warn;
    };
    const Case cases[] = {
        {"1002-1", "银行存款/美元户", "2", false},
        {"1405", "库存商品", "1", false},
        {"1002", "银行存款", "0", true},
        {"9999", "", "", true},
        {"", "", "", false},
    };
    const CVoucherColumns full(kFullCodes);
    const CVoucherColumns plain(kPlainCodes);
    for (const Case &c : cases) {
        const QString code = QString::fromUtf8(c.code);
        const CVoucherSubjectInfo info = LookupVoucherSubject(code, Db());
        for (const CVoucherColumns *cols : {&full, &plain}) {
            QStringList row = BlankRow(*cols);
            // One character for each visible column; the commit turns the subject's character to
            // '1' exactly when it also returns a warning.
            QString marks(cols->Count(), QLatin1Char('0'));
            const int subject = cols->Find(kSubjectColumn);
            EXPECT_EQ(ApplyVoucherSubject(*cols, row, marks, subject, code, info), c.warn) << c.code;
            EXPECT_EQ(marks.at(subject), c.warn ? QLatin1Char('1') : QLatin1Char('0')) << c.code;
            EXPECT_EQ(row.value(cols->Hidden(kHiddenKind)), QString::fromUtf8(c.kind)) << c.code;
            // The name shows in its column when there is one, else it is kept hidden.
            const int shown = cols->Has(kSubjectNameColumn) ? cols->Find(kSubjectNameColumn)
                                                            : cols->Hidden(kHiddenFullName);
            EXPECT_EQ(row.value(shown), QString::fromUtf8(c.name)) << c.code;
        }
    }
}

TEST_F(VoucherEntryRulesTest, SubjectInformationLines) {
    EXPECT_EQ(VoucherSubjectInfoLines("1002-1", LookupVoucherSubject("1002-1", Db())),
              (QStringList{"代码：1002-1", "名称：银行存款/美元户", "1  级：银行存款", "2  级：美元户"}));
    // For a parent the warning comes first and the usual lines follow; an unknown code gets its
    // warning line alone.
    EXPECT_EQ(VoucherSubjectInfoLines("1002", LookupVoucherSubject("1002", Db())),
              (QStringList{"科目：1002 非最低级！", "代码：1002", "名称：银行存款", "1  级：银行存款"}));
    EXPECT_EQ(VoucherSubjectInfoLines("77", LookupVoucherSubject("77", Db())),
              QStringList{"科目：77 不存在！"});
    EXPECT_TRUE(VoucherSubjectInfoLines("", LookupVoucherSubject("", Db())).isEmpty());
}

TEST_F(VoucherEntryRulesTest, RateFillDependsOnTheRowNotOnTheInformationBox) {
    const CVoucherColumns full(kFullCodes);
    const int rate = full.Find(kRateColumn);
    QStringList row = BlankRow(full);
    row[full.Find(kSubjectColumn)] = QStringLiteral("1002-1");
    row[full.Hidden(kHiddenKind)] = QStringLiteral("2");
    // This call meets all the conditions. The refusals below change one of them at a time: the
    // flag, the column, the filled cell and the kind.
    EXPECT_TRUE(ShouldFillVoucherRate(full, row, rate, QStringLiteral("TEXT"), false));
    EXPECT_FALSE(ShouldFillVoucherRate(full, row, rate, QStringLiteral("TEXT"), true));
    EXPECT_FALSE(ShouldFillVoucherRate(full, row, full.Find(kDebitColumn), QStringLiteral("TEXT"), false));
    row[rate] = QStringLiteral("7");
    EXPECT_FALSE(ShouldFillVoucherRate(full, row, rate, QStringLiteral("TEXT"), false));
    // The cell must be blank again, or the next refusal would come from the 7 and not from the
    // kind.
    row[rate].clear();
    row[full.Hidden(kHiddenKind)] = QStringLiteral("1");
    EXPECT_FALSE(ShouldFillVoucherRate(full, row, rate, QStringLiteral("TEXT"), false));

    // The latest rate not after the date, with its decimals.
    EXPECT_EQ(VoucherRateFillText("1002-1", "20260228", Db()), QStringLiteral("6.8275"));
    // A rate dated on the day itself already counts: 683 / 100 = 6.83.
    EXPECT_EQ(VoucherRateFillText("1002-1", "20260301", Db()), QStringLiteral("6.83"));
    // The day before the first rate has nothing to fall back on, so the text is empty rather than
    // 0.
    EXPECT_EQ(VoucherRateFillText("1002-1", "20260104", Db()), QString());
    EXPECT_EQ(VoucherRateFillText("1001", "20260228", Db()), QString());
}

TEST(VoucherTotals, SumsAndDifference) {
    const CVoucherColumns plain(kPlainCodes);
    QList<QStringList> rows;
    // The first element spells out std::pair because the type is deduced from it; the bare braces
    // after it cannot supply one.
    for (const auto &[d, c] : {std::pair{"100", ""}, {"", "60.5"}, {"1234.5", ""}, {"", "x"}}) {
        QStringList row = BlankRow(plain);
        row[plain.Find(kDebitColumn)] = QString::fromUtf8(d);
        row[plain.Find(kCreditColumn)] = QString::fromUtf8(c);
        rows << row;
    }
    // The end index may lie past the last row. The debits are 100 + 1234.5 = 1334.5, and the
    // credit "x" adds nothing to 60.5.
    const CVoucherTotals all = SumVoucherRows(plain, rows, 0, 99);
    EXPECT_EQ(all.DebitText(), QStringLiteral("1,334.50"));
    EXPECT_EQ(all.CreditText(), QStringLiteral("60.50"));
    EXPECT_EQ(all.DifferenceText(), QStringLiteral("借-贷=1,274.00"));
    // Both bounds are included, so 1 to 1 is the single row with credit 60.5. A zero total prints
    // as an empty text.
    const CVoucherTotals page = SumVoucherRows(plain, rows, 1, 1);
    EXPECT_EQ(page.DebitText(), QString());
    EXPECT_EQ(page.DifferenceText(), QStringLiteral("借-贷=-60.50"));
    // Cells count as they are saved, to the cent: a difference below it shows no "借-贷=0.00".
    rows[0][plain.Find(kDebitColumn)] = QStringLiteral("60.504");
    rows[0][plain.Find(kCreditColumn)] = QString();
    // 60.504 counts as 60.50, which equals the credit of the second row, so the difference is
    // exactly zero and its text is empty.
    const CVoucherTotals even = SumVoucherRows(plain, rows, 0, 1);
    EXPECT_EQ(even.DebitText(), QStringLiteral("60.50"));
    EXPECT_EQ(even.DifferenceText(), QString());
}

TEST(VoucherPrinting, NumberWithPageSuffix) {
    struct Case {
        int rows, perPage, firstRow;
        const char *expected;
    };
    // 30 rows at 22 a page make two pages, and first row 22 starts the second. Exactly 22 rows
    // still fit on one page and get no suffix; with 45 rows, row 44 is on page 44 / 22 + 1 = 3.
    const Case cases[] = {{30, 22, 0, "第A001(1/2)号"},
                          {30, 22, 22, "第A001(2/2)号"},
                          {22, 22, 0, "第A001号"},
                          {5, 22, 0, "第A001号"},
                          {45, 22, 44, "第A001(3/3)号"}};
    for (const Case &c : cases)
        EXPECT_EQ(VoucherNumberPrintText("A001", c.rows, c.perPage, c.firstRow),
                  QString::fromUtf8(c.expected))
            << c.rows << " " << c.firstRow;
    EXPECT_EQ(VoucherHeadCellPattern("附件数"), QStringLiteral("STRING DIGIT"));
    EXPECT_EQ(VoucherHeadCellPattern("凭证号"), QStringLiteral("STRING NOT |[]'\""));
}

TEST(VoucherGeneratedLineTexts, ByColumn) {
    CVoucherLineRecord debit;
    debit.MRY = QStringLiteral("购入");
    debit.KNO = QStringLiteral("1405");
    debit.F = 1;
    debit.MY = Amount::FromDouble(1234.567);
    debit.NU = Quantity::FromDouble(2.123456);
    // The copy differs only in the sign F, which alone decides whether the amount shows in the
    // debit or the credit; the other side stays blank.
    CVoucherLineRecord credit = debit;
    credit.F = -1;
    EXPECT_EQ(GeneratedLineCellText(debit, kSummaryColumn), QStringLiteral("购入"));
    EXPECT_EQ(GeneratedLineCellText(debit, kSubjectColumn), QStringLiteral("1405"));
    EXPECT_EQ(GeneratedLineCellText(debit, kDebitColumn), QStringLiteral("1234.57"));
    EXPECT_EQ(GeneratedLineCellText(debit, kCreditColumn), QString());
    EXPECT_EQ(GeneratedLineCellText(credit, kCreditColumn), QStringLiteral("1234.57"));
    EXPECT_EQ(GeneratedLineCellText(credit, kDebitColumn), QString());
    // Quantities show four decimals, so 2.123456 becomes 2.1235, where the amount has two.
    EXPECT_EQ(GeneratedLineCellText(debit, kQuantityColumn), QStringLiteral("2.1235"));
    // The price stays blank even though the line has both an amount and a quantity to divide.
    EXPECT_EQ(GeneratedLineCellText(debit, kRateColumn), QString());
}

} // namespace
