// The account book document over a small year file: the layout each subject gets, the rows of
// the three-column, quantity and multi-column books with their texts, the carry to the next
// year, the saved conditions and the hidden cells.
#include "books/BookLayout.h"
#include "books/LedgerQueries.h"
#include "books/ZwSanLDoc.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"

#include <QVariant>

namespace {

using namespace booklayout;

// The lines written in SetUp are the source of the figures expected below, so a changed amount has
// to be followed through the balances, totals and unit prices of several tests. Both the lines and
// the books built over them use the year 2026.
class AccountBookTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        AddSubjects({{"1001", "现金"},
                     {"6602", "管理费用"},
                     {"6602-01", "工资"},
                     {"6602-02", "办公费"},
                     {"6602-03", "差旅费"},
                     {"6602-04", "冲减费用"}});
        // The third argument sets what a subject counts besides money and the fourth says in what:
        // "1" with 吨 makes a quantity subject, "2" with 02 a foreign-currency one. The tests below
        // expect forms 1 and 2 for them.
        AddSubject(QStringLiteral("1403"), QStringLiteral("材料"), QStringLiteral("1"), QStringLiteral("吨"));
        AddSubject(QStringLiteral("1002"), QStringLiteral("美元户"), QStringLiteral("2"),
                   QStringLiteral("02"));
        // Subject 1002 holds the currency code 02; the name 美元 expected as its auxiliary text
        // stands in this row.
        Exec(QStringLiteral("Insert Into WBT(WNO,NA,HO) Values('02','美元','$')"));
        // DLF=-1 puts 冲减费用 on the credit side of its parent's multi-column book, which therefore
        // ends with two debit columns and one credit column.
        Exec(QStringLiteral("Update SUBT Set DLF=-1,DLW=6 Where KNO='6602-04'"));
        // An opening line has no voucher number, written here as four blanks and for 1403 as an
        // empty string. Either way it must reach the balance without showing as a debit.
        Line("20260101", QStringLiteral("    "), "上年结转", "1001", 1, 100.00, 0, "101");
        Line("20260105", QStringLiteral("A001"), "收款", "1001", 1, 50.10);
        Line("20260120", QStringLiteral("A002"), "付款", "1001", -1, 20.05);
        Line("20260210", QStringLiteral("A001"), "二月", "1001", 1, 1.00);
        Line("20260101", QStringLiteral(""), "上年结转", "1403", 1, 300.00, 3);
        Line("20260115", QStringLiteral("A003"), "入库", "1403", 1, 250.00, 2);
        Line("20260116", QStringLiteral("A004"), "出库", "1403", -1, 120.00, 1);
        Line("20260107", QStringLiteral("A005"), "工资", "6602-01", 1, 1000.00);
        Line("20260107", QStringLiteral("A005"), "办公", "6602-02", 1, 200.00);
        Line("20260108", QStringLiteral("A006"), "冲减", "6602-04", -1, 50.00);
    }
    // f is the side, 1 for debit and -1 for credit, while my stays positive. The month in TT is
    // cut from the date, 20260210 giving 02, so the two cannot disagree.
    void Line(const QString &t, const QVariant &cer, const QString &mry, const QString &kno, int f, double my,
              double nu = 0, const QString &opno = QStringLiteral("102")) {
        Db().Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                    "Values(?,?,1,?,?,?,?,?,'4',?,?,'0','0')"),
                     {t, cer, mry, kno, f, my, nu, t.mid(4, 2), opno}, platform::dbFailOnError);
    }
    // A book of the accounting module for code over the months.
    std::unique_ptr<CZwSanLDoc> Book(const QString &code, int multi = 0, const QString &start = "01",
                                     const QString &end = "12") {
        // The conditions are set after InitParameters so that nothing it fills in can replace
        // them, and the definition is loaded before the rows that are laid out by it.
        auto doc = std::make_unique<CZwSanLDoc>();
        doc->m_nModuleNo = 1;
        doc->m_nFlag = CZwSanLDoc::kAccountingFlag;
        doc->m_pDatabase = &Db();
        doc->InitParameters();
        doc->m_nYear = 2026;
        doc->sYearText = QStringLiteral("2026");
        doc->sSubjectCode = code;
        doc->sStartMonth = start;
        doc->sEndMonth = end;
        doc->bMultiColumn = multi;
        doc->LoadFormDefinition();
        doc->LoadRows();
        return doc;
    }
    // The rows by the given column codes, cells joined by "|".
    // The rows one a line, for readable failures.
    static std::string Lines(const QStringList &rows) { return ("\n" + rows.join('\n')).toStdString(); }
    static QStringList Rows(const CZwSanLDoc &doc, const QList<int> &codes) {
        QStringList out;
        for (const QStringList &row : doc.m_rows) {
            QStringList cells;
            for (int code : codes) {
                // A column the layout does not show gives a negative index and becomes "-", which
                // keeps it apart from an empty cell. Trimming drops the blanks in front of the
                // total captions.
                const int c = doc.FindDisplayedColumn(code);
                cells << (c >= 0 ? row.value(c).trimmed() : QStringLiteral("-"));
            }
            out << cells.join('|');
        }
        return out;
    }
};

TEST_F(AccountBookTest, EachSubjectGetsItsLayoutTitleAndHeadTexts) {
    // 6602 has sub-accounts: asked for plainly it is no detail book, while multi 1 turns it into
    // form 9 with detail 1. A pattern such as 14*;1002 has no single name to show, and the unknown
    // 9999 still gets a three-column book.
    struct Case {
        const char *code;
        int multi;
        int form, detail;
        const char *title, *name, *aux;
    } cases[] = {
        {"1001", 0, 0, 1, "总 分 类 账", "现金", ""},
        {"6602", 0, 0, 0, "总 分 类 账", "管理费用", ""},
        {"6602-01", 0, 0, 1, "二 级 分 类 账", "管理费用/工资", ""},
        {"6602", 1, 9, 1, "总 分 类 账", "管理费用", ""},
        {"1403", 0, 1, 1, "会 计 账 页", "材料", "吨"},
        {"1002", 0, 2, 1, "会 计 账 页", "美元户", "美元"},
        {"14*;1002", 0, 0, 0, "总 分 类 账", "", ""},
        {"9999", 0, 0, 1, "总 分 类 账", "", ""},
    };
    for (const Case &c : cases) {
        auto doc = Book(QString::fromUtf8(c.code), c.multi);
        EXPECT_EQ(doc->FormNumber(), c.form) << c.code;
        EXPECT_EQ(doc->bDetail, c.detail) << c.code;
        EXPECT_EQ(doc->m_definition.sFna, QString::fromUtf8(c.title)) << c.code;
        EXPECT_EQ(doc->sAccountName, QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(doc->sAuxText, QString::fromUtf8(c.aux)) << c.code;
    }
    // A period of one month names that month once instead of a range.
    EXPECT_EQ(Book("1001", 0, "03", "03")->sPeriodText, QStringLiteral("2026 年 03 月"));
    EXPECT_EQ(Book("1001", 0, "02", "05")->sPeriodText, QStringLiteral("2026 年 02 月至 05 月"));
}

// A subject with a control character (kept from an earlier time, or handed over by another
// window) is refused with a message; a NUL once reached the statements and came back as
// SQLite's "unrecognized token".
TEST_F(AccountBookTest, ASubjectWithAControlCharacterIsRefusedWithAMessage) {
    // The NUL is added as a QChar because a QString keeps it as an ordinary character; written
    // inside a C string it would end the text there.
    for (const QString &code : {QStringLiteral("1001") + QChar(0), QStringLiteral("10") + QChar(0) + "01-*",
                                QStringLiteral("1001\t;1002"), QStringLiteral("1001") + QChar(0x1b)}) {
        platform::ScriptedMessageBoxes boxes;
        std::unique_ptr<CZwSanLDoc> doc;
        EXPECT_NO_THROW(doc = Book(code));
        EXPECT_EQ(boxes.Texts(),
                  QStringList({QStringLiteral("科目代码中含有控制字符，不是一个科目，账簿不能查询！")}));
        // A refusal still gives back a document, with a single row. The assertion ends the test
        // before a null pointer could be read.
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->m_rows.size(), 1);
    }
}

TEST_F(AccountBookTest, ThreeColumnRowsCarryHiddenDateAndVoucherAndTheYearIsCarriedOnce) {
    auto doc = Book("1001");
    const QList<int> codes = {kMonth, kDay, kVoucherNo, kSummary, kDebit, kCredit, kDirection, kBalance};
    // The balance runs 100 + 50.10 - 20.05 = 130.05, then + 1.00 = 131.05. The opening 100 stays
    // out of the totals, so the year's debit is 50.10 + 1.00 = 51.10.
    const QStringList open = {"01|01||上年结转|||借|100",         "01|05|A001|收款|50.1||借|150.1",
                              "01|20|A002|付款||20.05|借|130.05", "01|31||本 月 合 计|50.1|20.05|借|130.05",
                              "02|10|A001|二月|1||借|131.05",     "02|28||本 年 累 计|51.1|20.05||"};
    EXPECT_EQ(Lines(Rows(*doc, codes)), Lines(open));
    // The two cells behind the displayed ones hold the full date and the voucher number; the four
    // blanks of the opening line come back as an empty string.
    EXPECT_EQ(doc->m_rows[1].mid(doc->m_nDisplayCols), QStringList({"20260105", "A001"}));
    EXPECT_EQ(doc->m_rows[0].mid(doc->m_nDisplayCols), QStringList({"20260101", ""}));

    // Closed through December: the balance is carried to the next year, date and caption only.
    QList<CBookLineRecord> none;
    // Filling from an empty list must also clear the rows left by the earlier load.
    EXPECT_EQ(doc->FillAmountRows(none), 0);
    EXPECT_TRUE(doc->m_rows.isEmpty());
    // The carry row depends on the closed month held in SYSTAB, so the book is built anew after
    // the change.
    Exec(QStringLiteral("Update SYSTAB Set MM=12"));
    auto closed = Book("1001");
    QStringList carried = open;
    carried << "12|31||结 转 下 年||||";
    EXPECT_EQ(Lines(Rows(*closed, codes)), Lines(carried));
    // A zero balance is not carried.
    Line("20260301", QStringLiteral("A009"), "清零", "1001", -1, 131.05);
    // The credit of 131.05 in March brings the balance to exactly nil.
    EXPECT_FALSE(Rows(*Book("1001"), codes).last().contains(QStringLiteral("结 转 下 年")));
}

TEST_F(AccountBookTest, QuantityBookShowsUnitPricesAndSignedBalances) {
    auto doc = Book("1403");
    // A unit price is amount over quantity: 300 / 3 = 100 at the opening, 550 / 5 = 110 after the
    // receipt and 430 / 4 = 107.5 after the issue.
    EXPECT_EQ(
        Rows(*doc, {kSummary, kDebitQty, kDebitPrice, kDebit, kCreditQty, kCreditPrice, kCredit, kDirection,
                    kBalanceQty, kBalancePrice, kBalance}),
        QStringList({"上年结转|||||||借|3|100|300", "入库|2|125|250||||借|5|110|550",
                     "出库||||1|120|120|借|4|107.5|430", "本 月 合 计|2|125|250|1|120|120|借|4|107.5|430"}));
}

TEST_F(AccountBookTest, MultiColumnBookHidesEmptyColumnsAndKeepsItsSides) {
    auto doc = Book("6602", 1);
    ASSERT_EQ(doc->FormNumber(), kMultiColumnForm);
    // 差旅费 has no amount: with 隐藏空栏 (on by default) it is left out.
    EXPECT_EQ(doc->aColumnNames, QStringList({"工资", "办公费", "冲减费用"}));
    // The first two names are debit columns; the remaining one, 冲减费用, is a credit column because
    // of its DLF.
    EXPECT_EQ(doc->nDebitColumnCount, 2);
    QStringList captions;
    for (int i : doc->m_dataIndexes)
        captions << doc->m_definition.m_columns[i].sFormula.section('/', 0, 0);
    EXPECT_EQ(captions.mid(4, 3), QStringList({"工资", "办公费", "冲减费用"}));
    // Month, day, voucher number and summary take cells 0 to 3, so the analysis columns begin at
    // 4. The two lines of voucher A005 share one row.
    EXPECT_EQ(doc->m_rows.first().mid(4, 3), QStringList({"1000", "200", ""}));
    // The flag changes nothing by itself: the book has to be prepared and loaded again before 差旅费
    // appears among the columns.
    doc->bHideEmptyColumns = 0;
    doc->PrepareBook();
    doc->LoadBook();
    EXPECT_EQ(doc->aColumnNames, QStringList({"工资", "办公费", "差旅费", "冲减费用"}));
    EXPECT_EQ(doc->nColumnCount, 4);
}

} // namespace
