// The account book's forms without a year file: the header blocks of a three-column and a
// multi-column book, the break of long multi-column captions, the titles, the parameters a
// book takes from another form, and the page carry rows and red rules of a printed book.
#include "books/BookLayout.h"
#include "books/PageCarryRows.h"
#include "books/ZwSanLDoc.h"
#include "platform/text/GbkText.h"

#include <gtest/gtest.h>

namespace {

using namespace booklayout;

// A book document with the default definition of a form, built in memory.
std::unique_ptr<CZwSanLDoc> BookDoc(int form, const QStringList &columns = {}, int debitColumns = 0) {
    auto doc = std::make_unique<CZwSanLDoc>();
    doc->m_nModuleNo = 1;
    doc->m_nYear = 2026;
    doc->m_nExtraCells = 2;
    doc->m_formItem.nForm = form;
    doc->aColumnNames = columns;
    for (int i = 0; i < columns.size(); ++i)
        doc->aColumnWidths << 10;
    doc->nDebitColumnCount = debitColumns;
    doc->LoadFormDefinition();
    return doc;
}

QStringList Blocks(const CFormDefinition &def) {
    QStringList out;
    for (const CFormTopWord &w : def.m_topWords)
        out << QStringLiteral("%1-%2/%3-%4 %5")
                   .arg(w.nCol1)
                   .arg(w.nCol2)
                   .arg(w.nRow1)
                   .arg(w.nRow2)
                   .arg(w.sWords);
    out.sort();
    return out;
}

QStringList DisplayedCaptions(const CZwSanLDoc &doc) {
    QStringList out;
    for (int i : doc.m_dataIndexes)
        out << doc.m_definition.m_columns[i].sFormula.section(QLatin1Char('/'), 0, 0);
    return out;
}

TEST(AccountBookLayoutTest, ThreeColumnBookShowsTheYearOverMonthAndDayAndTheBalanceGroup) {
    auto doc = BookDoc(kThreeColumnForm);
    EXPECT_EQ(DisplayedCaptions(*doc), QStringList({"月", "日", "凭证\\号码", "摘        要", "借方发生额",
                                                    "贷方发生额", "余额方向", "余      额"}));
    QStringList expected = {"1-2/1-1 2026年",     "1-1/2-3 月",           "2-2/2-3 日",
                            "3-3/1-3 凭证\\号码", "4-4/1-3 摘        要", "5-5/1-3 借方发生额",
                            "6-6/1-3 贷方发生额", "7-8/1-1 余      额",   "7-7/2-3 方\\向",
                            "8-8/2-3 金  额"};
    expected.sort();
    EXPECT_EQ(Blocks(doc->m_definition), expected);
}

// Voucher numbers begin with their class word ("记001"): each form's default voucher-number
// column holds one whole, on paper as on screen.
TEST(AccountBookLayoutTest, TheVoucherNumberColumnHoldsANumberWithItsClassWord) {
    for (const int form : {kThreeColumnForm, 1, kMultiColumnForm}) {
        auto doc = BookDoc(form);
        const int column = doc->FindDisplayedColumn(kVoucherNo);
        ASSERT_GE(column, 0) << form;
        EXPECT_GE(doc->m_displayWidths.value(column), platform::GbkLength(QStringLiteral("记001"))) << form;
    }
}

TEST(AccountBookLayoutTest, QuantityAndCurrencyBooksGroupTheirColumnsUnderEachSide) {
    struct Case {
        int form;
        const char *qty, *price;
    } cases[] = {{1, "数  量", "单  价"}, {2, "外币数", "汇  率"}};
    for (const Case &c : cases) {
        auto doc = BookDoc(c.form);
        const QStringList blocks = Blocks(doc->m_definition);
        const QString qty = QString::fromUtf8(c.qty), price = QString::fromUtf8(c.price);
        // 月 日 凭证 摘要 | 数量 单价 借方 | 数量 单价 贷方 | 方向 数量 单价 余额
        for (const QString &b :
             {QStringLiteral("5-7/1-1 借        方"), QStringLiteral("8-10/1-1 贷        方"),
              QStringLiteral("11-14/1-1 余      额"), "5-5/2-3 " + qty, "6-6/2-3 " + price,
              QStringLiteral("7-7/2-3 金  额"), "12-12/2-3 " + qty, "13-13/2-3 " + price})
            EXPECT_TRUE(blocks.contains(b)) << c.form << " " << b.toStdString();
    }
}

TEST(AccountBookLayoutTest, MultiColumnBookPutsDebitAndCreditColumnsAfterTheSummary) {
    auto doc = BookDoc(kMultiColumnForm, {"工资", "办公费", "管理费用支出明细", "利息收入", "其他"}, 3);
    EXPECT_EQ(DisplayedCaptions(*doc),
              QStringList({"月", "日", "凭证\\号码", "摘        要", "工资", "办公费", "管理费用支出明细",
                           "利息收入", "其他", "余额方向", "余      额"}));
    QStringList expected = {"1-2/1-1 2026年",     "1-1/2-3 月",           "2-2/2-3 日",
                            "3-3/1-3 凭证\\号码", "4-4/1-3 摘        要", "5-7/1-1 借     方",
                            "5-5/2-3 工资",       "6-6/2-3 办公费",       "7-7/2-3 管理费用\\支出明细",
                            "8-9/1-1 贷     方",  "8-8/2-3 利息收入",     "9-9/2-3 其他",
                            "10-11/1-3 余  额"};
    expected.sort();
    EXPECT_EQ(Blocks(doc->m_definition), expected);
    // The multi-column columns are not part of the stored form: a book of another parent
    // starts from the plain definition again.
    EXPECT_EQ(BookDoc(kMultiColumnForm)->m_nDisplayCols, 6);
}

TEST(AccountBookLayoutTest, LongCaptionsBreakNearTheMiddleAndNeverInsideACharacter) {
    struct Case {
        const char *caption;
        int rows;
        const char *expected;
    } cases[] = {
        {"办公费", 3, "办公费"},
        {"管理费用", 3, "管理费用"},
        {"管理费用支出", 3, "管理费\\用支出"},
        {"管理费用支出明细", 3, "管理费用\\支出明细"},
        {"管理费用支出明细", 2, "管理费用支出明细"},
        {"A应付职工薪酬", 3, "A应\\付职工薪酬"},
        {"ABC管理费用abc", 3, "ABC\\管理费用abc"},
        {"abcdefghijkl", 3, "abcdef\\ghijkl"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitLongHeader(QString::fromUtf8(c.caption), c.rows), QString::fromUtf8(c.expected))
            << c.caption;
}

TEST(AccountBookLayoutTest, TitlesFollowTheModuleTheLayoutAndTheLevel) {
    struct Case {
        int module, form;
        const char *code, *title;
    } cases[] = {
        {1, 0, "1001", "总 分 类 账"},
        {1, 9, "6602", "总 分 类 账"},
        {1, 0, "1002-01", "二 级 分 类 账"},
        {1, 0, "1002-01-03", "三 级 分 类 账"},
        {1, 0, "1-2-3-4-5-6-7-8-9-10-11-12-13", "十三 级 分 类 账"},
        {1, 0, "1-2-3-4-5-6-7-8-9-10-11-12-13-14", "明 细 账"},
        {1, 1, "1403", "会 计 账 页"},
        {2, 0, "01", "会 计 账 页"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CZwSanLDoc::BookTitle(c.module, c.form, QString::fromUtf8(c.code)),
                  QString::fromUtf8(c.title))
            << c.code;
}

TEST(AccountBookLayoutTest, ParametersFromAnotherFormAreTakenOnlyWhenWellFormed) {
    struct Case {
        QStringList parameters;
        bool taken;
    } cases[] = {
        {{"01", "12", "1001"}, true},
        {{"03", "03", "1002-01"}, true},
        {{"05", "04", "1001"}, false},
        {{"00", "12", "1001"}, false},
        {{"01", "13", "1001"}, false},
        {{"01", "12", " "}, false},
        {{"01", "12"}, false},
        {{"01", "12", "1001", "x"}, false},
        // A control character names no subject; a NUL would cut the book's statements short.
        {{"01", "12", QStringLiteral("1001") + QChar(0) + QStringLiteral("-1")}, false},
        {{"01", "12", QStringLiteral("1001\t")}, false},
    };
    for (const Case &c : cases) {
        CZwSanLDoc doc;
        doc.sSubjectCode = QStringLiteral("9999");
        EXPECT_EQ(doc.TakeParameters(c.parameters), c.taken) << c.parameters.join(',').toStdString();
        EXPECT_EQ(doc.sSubjectCode, c.taken ? c.parameters[2] : QStringLiteral("9999"));
    }
}

// ---- printing ----------------------------------------------------------------------------------

// A line-by-line book of n lines after an opening row, each line 1.00 debit; a month total
// after line `totalAfter` when given.
std::unique_ptr<CZwSanLDoc> LineBook(int lines, int totalAfter = -1) {
    auto doc = BookDoc(kThreeColumnForm);
    const int summary = doc->FindDisplayedColumn(kSummary), debit = doc->FindDisplayedColumn(kDebit),
              voucher = doc->FindDisplayedColumn(kVoucherNo), balance = doc->FindDisplayedColumn(kBalance);
    auto add = [&](const QString &caption, const QString &no, const QString &amount, int n) {
        QStringList row(doc->m_nDisplayCols + 2);
        row[summary] = caption;
        row[voucher] = no;
        row[debit] = amount;
        row[balance] = QString::number(n);
        row[doc->m_nDisplayCols] = n <= 30 ? QStringLiteral("20260110") : QStringLiteral("20260210");
        row[doc->m_nDisplayCols + 1] = no;
        doc->m_rows << row;
        doc->m_rowFlags << QString();
    };
    add(QStringLiteral("期 初 余 额 汇 总"), QString(), QString(), 0);
    for (int i = 1; i <= lines; ++i) {
        add(QStringLiteral("line %1").arg(i), QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("1.5"), i);
        if (i == totalAfter)
            add(QStringLiteral("  本 月 合 计"), QString(), QString(), i);
    }
    return doc;
}

TEST(AccountBookLayoutTest, PageCarryRowsCarryTheSumsSinceTheLastTotalRow) {
    auto doc = LineBook(60);
    const QList<QStringList> before = doc->m_rows;
    const int summary = doc->FindDisplayedColumn(kSummary), debit = doc->FindDisplayedColumn(kDebit),
              voucher = doc->FindDisplayedColumn(kVoucherNo), balance = doc->FindDisplayedColumn(kBalance);
    QList<int> inserted = bookprint::InsertPageCarryRows(*doc, 25);
    EXPECT_EQ(inserted, QList<int>({24, 25, 49, 50}));
    // Rows 25 and 26 of the first pages: 23 lines of 1.50 so far, the balance of line 23.
    for (int row : {24, 25}) {
        EXPECT_EQ(doc->m_rows[row][debit], "34.5");
        EXPECT_EQ(doc->m_rows[row][balance], "23");
        EXPECT_TRUE(doc->m_rows[row][voucher].isEmpty());
    }
    EXPECT_EQ(doc->m_rows[24][summary], "  过  次  页");
    EXPECT_EQ(doc->m_rows[25][summary], "  承  前  页");
    EXPECT_EQ(doc->m_rows[26][summary], "line 24");
    EXPECT_EQ(doc->m_rows[49][debit], "69"); // 46 lines
    bookprint::RemovePageCarryRows(*doc, inserted);
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_EQ(doc->m_rows, before);

    // After a month total the sums start again; a line on a page's last row that follows the
    // total gets an empty row before it.
    auto totals = LineBook(60, 22);
    inserted = bookprint::InsertPageCarryRows(*totals, 25);
    ASSERT_EQ(inserted.size(), 3);
    EXPECT_EQ(inserted[0], 24);
    EXPECT_EQ(totals->m_rows[24], QStringList(totals->m_nDisplayCols + 2));
    EXPECT_EQ(totals->m_rows[49][summary], "  过  次  页");
    EXPECT_EQ(totals->m_rows[49][debit], "36"); // lines 23 to 46
}

TEST(AccountBookLayoutTest, RedRulesCloseMonthsTotalsAndTheCarryToTheNextYear) {
    auto doc = LineBook(0);
    doc->m_rows.clear();
    const int summary = doc->FindDisplayedColumn(kSummary);
    auto add = [&](const QString &caption, const QString &date, const QString &no) {
        QStringList row(doc->m_nDisplayCols + 2);
        row[summary] = caption;
        row[doc->m_nDisplayCols] = date;
        row[doc->m_nDisplayCols + 1] = no;
        doc->m_rows << row;
    };
    add(QStringLiteral("期 初 余 额 汇 总"), "20260101", QString());
    add(QStringLiteral("a"), "20260105", "0001");
    add(QStringLiteral("b"), "20260120", "0002");
    add(QStringLiteral("c"), "20260203", "0001");
    add(QStringLiteral("d"), "20260210", "0002");
    add(QStringLiteral("  本 月 合 计"), "20260228", QString());
    add(QStringLiteral("  本 年 累 计"), "20260228", QString());
    add(QStringLiteral("  结 转 下 年"), "20261231", QString());
    const QList<int> expected = {0, 0, 1, 0, 1, 1, 2, 2};
    for (int row = 0; row < expected.size(); ++row)
        EXPECT_EQ(bookprint::RedRuleCount(*doc, row), expected[row]) << row;
    // A year total that is not among the last two rows gets one rule.
    add(QStringLiteral("e"), "20261231", "0003");
    add(QStringLiteral("f"), "20261231", "0004");
    EXPECT_EQ(bookprint::RedRuleCount(*doc, 6), 1);
    EXPECT_EQ(bookprint::RedRuleCount(*doc, 9), 1);
}

} // namespace
