// The balance reconciliation sheet on a small single-entry year file: its rows for the marks of
// the lines (both sides, this book only, the other party only, before the start, a start after
// the end, a side whose unrecorded debits outlast the other side), the conditions dialog's
// checks in their order, and the document's head texts and header blocks.
#include "books/Reconcile.h"
#include "books/TqxmDoc4.h"
#include "books/XmDataType.h"
#include "platform/db/Database.h"
#include "tests/support/YearFileFixture.h"

#include <QVariant>

namespace {

using platform::dbFailOnError;

// Gives each test a fresh year file with five accounts in XM and a few lines in PX, and compares
// whole sheets as text. The CER text is the mark a line carries: "2" when both sides recorded it,
// "1" when the other party alone did, "0" when this book alone did, and empty for the balance
// brought forward.
class ReconcileTest : public YearFileFixture {
protected:
    // Hands out the address of a member, so the module object outlives this call; a local object
    // here would leave a dangling pointer in the list.
    broadcast::ModuleList Modules() override { return {&m_xm}; }
    void SetUp() override {
        // The base set-up has to come first, because the inserts below write to the database
        // behind Db().
        YearFileFixture::SetUp();
        // 6001 has 6001-1 below it, which makes it a non-detail account the conditions must
        // refuse. 6001-1 is a detail account but gets no lines, so it reaches the later "no data"
        // check.
        for (const auto &[code, name] : {std::pair{"5001", "工行对账"},
                                         {"5002", "全部双方"},
                                         {"5003", "只有借方"},
                                         {"6001", "上级"},
                                         {"6001-1", "下级"}})
            Db().Execute(QStringLiteral("Insert Into XM(KNO,NA,CLAS) Values(?,?,1)"),
                         {QString::fromUtf8(code), QString::fromUtf8(name)}, dbFailOnError);
        // The unadjusted balance of 5001 is 1000.00 + 100.00 - 40.00 = 1060.00. The lines marked
        // "1" (7, 20, 30 and 15) stay out of it, because this book has not recorded them.
        Line("20260101", "", 0, "5001", 1, 1000.00, "上年结转");
        Line("20260101", "1", 1, "5001", 1, 7.00, "开始之前");
        Line("20260105", "2", 1, "5001", 1, 100.00, "双方");
        // Dated the 12th with line number 2, ahead of a line dated the 10th with number 3: the
        // expected rows come out right only if the items are ordered by date rather than by number
        // or insertion.
        Line("20260112", "1", 2, "5001", 1, 20.00, "对方收二");
        Line("20260110", "1", 3, "5001", 1, 30.00, "对方收一");
        Line("20260115", "1", 4, "5001", -1, 15.00, "对方付");
        Line("20260120", "0", 5, "5001", -1, 40.00, "本账付");
        Line("20260101", "", 0, "5002", 1, 500.00, "上年结转");
        Line("20260105", "2", 1, "5002", 1, 10.00, "双方");
        // 5003 has no balance brought forward and just lines marked "1", so its own balance starts
        // at 0.00 and its credit list is empty.
        Line("20260105", "1", 1, "5003", 1, 10.00, "一");
        Line("20260106", "1", 2, "5003", 1, 20.00, "二");
    }
    // Writes one line to PX. f is the side, 1 for debit and -1 for credit, and my is the unsigned
    // amount. MK and TT are constants, so the lines differ in nothing but the arguments.
    void Line(const char *t, const char *cer, int rn, const char *kno, int f, double my, const char *mry) {
        Db().Execute(QStringLiteral("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                    "Values(?,?,?,?,?,?,?,0,'4','01','102','0','0')"),
                     {QString::fromUtf8(t), QString::fromUtf8(cer), rn, QString::fromUtf8(mry),
                      QString::fromUtf8(kno), f, my},
                     dbFailOnError);
    }
    // Builds the sheet and turns each record into six fields joined by '|': date, summary and
    // amount of this side, then the same three for the other side. An unused cell shows as empty
    // text, or as 0.00 for an amount.
    std::string Sheet(const char *account, const char *start, const char *end, double balance) {
        CReconcileItemArray items;
        BuildReconcileItems(start, end, account, Amount::FromDouble(balance), Db(), items);
        QStringList rows;
        for (const CReconcileItemRecord &r : items)
            rows << QStringList{r.sOwnDate,   r.sOwnSummary,   r.ownAmount.Text(),
                                r.sOtherDate, r.sOtherSummary, r.otherAmount.Text()}
                        .join('|');
        // The leading newline, which Lines() adds too, puts the first row on a line of its own
        // when a mismatch is printed.
        return ("\n" + rows.join('\n')).toStdString();
    }
    static std::string Lines(const QStringList &rows) { return ("\n" + rows.join('\n')).toStdString(); }
    CXmDataType m_xm;
};

// In "both kinds" this side ends at 1060 + 50 - 15 = 1095 and the other at 1200 + 0 - 40 = 1160.
// The results need not agree, since the other party's balance is an input. The two sides are
// separate lists laid next to each other, so a row may pair unrelated items. With the start after
// the end no item is listed, yet the own balance is still 1060.00.
TEST_F(ReconcileTest, TheSheetAdjustsBothBalancesByTheItemsOnlyOneSideRecorded) {
    struct Case {
        const char *what, *account, *start, *end;
        double balance;
        QStringList rows;
    } cases[] = {
        // This side lists the other party's debits, its 减 total and its credit; the other side
        // its 减 total at once (no debits) and this book's credit. The line marked "1" before
        // the start is in no figure.
        {"both kinds",
         "5001",
         "20260102",
         "20260131",
         1200,
         {"|调节前本账户余额|1060.00||调节前对方账户余额|1200.00", "|加：未达收入|50.00||加：未达收入|0.00",
          "2026.01.10|对方收一|30.00||减：未达支出|40.00",
          "2026.01.12|对方收二|20.00|2026.01.20|本账付|40.00", "|减：未达支出|15.00|||0.00",
          "2026.01.15|对方付|15.00|||0.00", "|调节后本账户余额|1095.00||调节后对方账户余额|1160.00"}},
        {"all recorded by both",
         "5002",
         "20260101",
         "20261231",
         510,
         {"|调节前本账户余额|510.00||调节前对方账户余额|510.00", "|加：未达收入|0.00||加：未达收入|0.00",
          "|减：未达支出|0.00||减：未达支出|0.00", "|调节后本账户余额|510.00||调节后对方账户余额|510.00"}},
        {"start after end",
         "5001",
         "20260201",
         "20260131",
         0,
         {"|调节前本账户余额|1060.00||调节前对方账户余额|0.00", "|加：未达收入|0.00||加：未达收入|0.00",
          "|减：未达支出|0.00||减：未达支出|0.00", "|调节后本账户余额|1060.00||调节后对方账户余额|0.00"}},
        // Debits only on this side, none on the other: this side still gets its 减 row after
        // the other side's list ended.
        {"debits outlast",
         "5003",
         "20260101",
         "20261231",
         30,
         {"|调节前本账户余额|0.00||调节前对方账户余额|30.00", "|加：未达收入|30.00||加：未达收入|0.00",
          "2026.01.05|一|10.00||减：未达支出|0.00", "2026.01.06|二|20.00|||0.00", "|减：未达支出|0.00|||0.00",
          "|调节后本账户余额|30.00||调节后对方账户余额|30.00"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sheet(c.account, c.start, c.end, c.balance), Lines(c.rows)) << c.what;
}

// A case can break more than one rule, and then the earlier check must answer: 1989 also lies
// before the business year, but the message is the one about an unreasonable year. The code "500_"
// shows that the underscore does not act as a wildcard matching 5001.
TEST_F(ReconcileTest, TheConditionsAreCheckedInTheirOrder) {
    using namespace reconciledlg;
    struct Case {
        QStringList parts; // start y m d, end y m d, code, balance
        const char *message;
        // The control that should get the focus; 0 goes with an empty message, which means the
        // conditions were accepted.
        int focus;
    } cases[] = {
        {{"1989", "1", "1", "2026", "12", "31", "5001", "0"}, "起始时间的年度不合理，请重输!", kStartYear},
        {{"2026", "0", "1", "2026", "12", "31", "5001", "0"}, "起始时间的月份不合理，请重输!", kStartMonth},
        {{"2026", "2", "30", "2026", "12", "31", "5001", "0"}, "起始时间的日不合理，请重输!", kStartDay},
        {{"2026", "1", "1", "99999", "12", "31", "5001", "0"}, "终止时间的年度不合理，请重输!", kEndYear},
        {{"2026", "1", "1", "2026", "13", "31", "5001", "0"}, "终止时间的月份不合理，请重输!", kEndMonth},
        {{"2026", "1", "1", "2026", "11", "31", "5001", "0"}, "终止时间的日不合理，请重输!", kEndDay},
        {{"2025", "12", "31", "2026", "12", "31", "5001", "0"},
         "起始时间小于本年度的年初日，请重输!",
         kStartYear},
        {{"2026", "1", "1", "2027", "1", "1", "5001", "0"}, "终止时间大于本年度的年末日，请重输!", kEndYear},
        {{"2026", "1", "1", "2026", "12", "31", " ", "0"}, "指定账户不能为空，请重输!", kCode},
        {{"2026", "1", "1", "2026", "12", "31", "6001", "0"}, "指定账户不存在或非明细账户，请重输!", kCode},
        {{"2026", "1", "1", "2026", "12", "31", "500_", "0"}, "指定账户不存在或非明细账户，请重输!", kCode},
        {{"2026", "1", "1", "2026", "12", "31", "6001-1", "0"},
         "指定账户本年度无任何数据，请重新指定其他账户！",
         kCode},
        {{"2026", "1", "1", "2026", "12", "31", "5001", "."}, "对方账户余额“.”不是数字，请重输!", reconciledlg::kBalance},
        {{"2026", "3", "1", "2026", "2", "1", "5001", "-12.345"}, "", 0},
        {{"2026", "3", "1", "2026", "2", "1", "5001", " "}, "", 0}, // no balance is 0
    };
    for (const Case &c : cases) {
        const CReconcileInput in{c.parts[0], c.parts[1], c.parts[2], c.parts[3],
                                 c.parts[4], c.parts[5], c.parts[6], c.parts[7]};
        const CReconcileCheck r = CheckReconcileConditions(Db(), in);
        EXPECT_EQ(r.sMessage, QString::fromUtf8(c.message)) << c.parts.join(',').toStdString();
        EXPECT_EQ(r.nFocus, c.focus) << c.message;
    }
    // A start after the end is accepted; the balance is read to the cent.
    const CReconcileCheck r =
        CheckReconcileConditions(Db(), {"2026", "3", "1", "2026", "2", "1", "5001", "-12.345"});
    EXPECT_EQ(r.sStartDate, QStringLiteral("20260301"));
    EXPECT_EQ(r.sEndDate, QStringLiteral("20260201"));
    // -12.345 has three decimals and comes back as -12.35, so the sign is kept and the half cent
    // is rounded away from zero.
    EXPECT_EQ(r.balance.Text(), QStringLiteral("-12.35"));
    // The business year ends on 25 December: the last day of December is refused.
    Db().Execute(QStringLiteral("Update SysCsTab Set CsVal='20261225' Where Cs=4 And CsN=13"), dbFailOnError);
    // The same end date was accepted in the cases above, so the refusal shows that the year's end
    // is read from the table at the time of the check.
    EXPECT_EQ(CheckReconcileConditions(Db(), {"2026", "1", "1", "2026", "12", "31", "5001", "0"}).sMessage,
              QStringLiteral("终止时间大于本年度的年末日，请重输!"));
}

// Follows the order the document is driven in: InitParameters fills in the default period,
// LoadFormDefinition the form, TakeConditions the account and balance, and LoadRows builds the
// rows from them.
TEST_F(ReconcileTest, TheDocumentShowsTheSheetUnderItsTwoSidesHeaders) {
    CTqxmDoc4 doc;
    doc.m_nModuleNo = 2;
    doc.m_nFlag = CTqxmDoc4::kSingleEntryFlag;
    doc.m_pDatabase = &Db();
    doc.m_nYear = 2026;
    doc.InitParameters();
    EXPECT_EQ(doc.m_conditions.sStartDate, QStringLiteral("20260101"));
    EXPECT_EQ(doc.m_conditions.sEndDate, QStringLiteral("20261231"));
    doc.LoadFormDefinition();
    // Starts from a copy of the defaults, so the whole-year period stays in force and just the
    // account and the balance change.
    CReconcileConditions c = doc.m_conditions;
    c.sCode = QStringLiteral("5002");
    // 51000 cents are 510.00, equal to the 500.00 brought forward plus the 10.00 line of account
    // 5002, so both sides agree.
    c.otherBalance = Amount::FromCents(51000);
    doc.TakeConditions(c);
    doc.LoadRows();
    QStringList rows;
    for (const QStringList &row : doc.m_rows)
        rows << row.join('|');
    // The document prints amounts more briefly than the records do: 510.00 becomes 510, and a zero
    // becomes an empty cell.
    EXPECT_EQ(Lines(rows),
              Lines({"|调节前本账户余额|510||调节前对方账户余额|510", "|加：未达收入|||加：未达收入|",
                     "|减：未达支出|||减：未达支出|", "|调节后本账户余额|510||调节后对方账户余额|510"}));
    QString text;
    ASSERT_TRUE(doc.HeadFootText(QStringLiteral("账户名称"), text));
    EXPECT_EQ(text, QStringLiteral("全部双方"));
    ASSERT_TRUE(doc.HeadFootText(QStringLiteral("时间"), text));
    EXPECT_EQ(text, QStringLiteral("2026年01月01日至2026年12月31日"));
    QStringList blocks;
    // Writes each block as "first column,first row-last column,last row words". "1,1-3,1" is thus
    // a title over columns 1 to 3 in row 1, above the three single-column headings in row 2.
    for (const CFormTopWord &w : doc.m_definition.m_topWords)
        blocks << QStringLiteral("%1,%2-%3,%4 %5")
                      .arg(QString::number(w.nCol1), QString::number(w.nRow1), QString::number(w.nCol2),
                           QString::number(w.nRow2), w.sWords);
    EXPECT_EQ(Lines(blocks),
              Lines({"1,1-3,1 本 账 账 户", "1,2-1,2 日期", "2,2-2,2 摘     要", "3,2-3,2 金  额",
                     "4,1-6,1 对 账 账 户", "4,2-4,2 日期", "5,2-5,2 摘     要", "6,2-6,2 金  额"}));
}

} // namespace
