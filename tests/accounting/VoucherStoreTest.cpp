// The voucher store and the voucher-number form: numbers typed and proposed, headers and lines
// written, reviews and their cancels with every refusal in order, deletes, and the unit of
// work of each change.
#include "accounting/EntryTypeRecord.h"
#include "accounting/VoucherClassSetup.h"
#include "accounting/VoucherClasses.h"
#include "platform/db/DbError.h"
#include "tests/accounting/AccountingFixture.h"

#include <cmath>

namespace {

class VoucherStoreTest : public AccountingFixture {
protected:
    // 1002 gets the child 1002-1, so the tests have a subject that is not of the lowest level. The
    // other five can be booked on.
    void SetUp() override {
        AccountingFixture::SetUp();
        AddSubjects({{"1001", "现金"},
                     {"1002", "银行存款"},
                     {"1002-1", "工行"},
                     {"2001", "借款"},
                     {"3001", "收入"},
                     {"5001", "支出"}});
    }
    // f and my are written as they stand, so a debit of -10 is possible. In the lists given to
    // AddVoucher the sign of the amount chooses the side instead, so such a line cannot be made
    // there.
    struct RawLine {
        const char *kno;
        int f;
        double my;
    };
    // A voucher of month 01 by 102 written straight into the tables.
    void RawVoucher(const char *cer, std::initializer_list<RawLine> lines) {
        const QString c = QString::fromLatin1(cer);
        // The header carries MK 0 and an empty OPN, the state of a voucher not yet reviewed, and
        // the maker 102, so 103 can review it.
        Exec(QStringLiteral("Insert Into CERDIR(T,CER,OPP,OPN,PN,LY,MK,TT,bz) "
                            "Values('20260110',?,'102','',0,'0','0','01','0')"),
             {c});
        // Lines are numbered from 1 in the order of the list.
        int rn = 1;
        // The number and the subject code are bound as parameters, so codes such as 6[1 or 7#
        // reach the table unchanged. The whole numbers and the amount are put into the statement
        // as text.
        for (const RawLine &l : lines)
            Exec(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                "Values('20260110',?,%1,'x',?,%2,%3,0,'0','01','102','0','0')")
                     .arg(QString::number(rn++), QString::number(l.f), QString::number(l.my)),
                 {c, QString::fromLatin1(l.kno)});
    }
    // The columns go into the statement as text, so a caller can pass an expression such as MK &
    // OPN and check two fields with one string.
    QString Header(const QString &tt, const QString &cer, const char *columns) {
        return QueryStringValue(
            Db(),
            QStringLiteral("Select %1 From CERDIR Where TT=? And CER=?").arg(QString::fromLatin1(columns)),
            {tt, cer});
    }
};

TEST_F(VoucherStoreTest, NormalizeVoucherNumber) {
    // number is what the argument holds after the call. On a refusal it is empty and the message
    // says why, so the typed text does not survive.
    struct Case {
        const char *typed;
        const char *number;
        const char *message;
    };
    AddClasses({{"A", "现金"}, {"B", "银行"}});
    // The digits after the letter are read up to the first character that is none, so B1x gives 1.
    // A missing number, a zero and -5 all end up as 1, the lowest number. Three places follow the
    // letter, so A999 is the last that fits and A1000 is refused.
    const Case withClasses[] = {
        {"A12", "A012", ""},
        {"A", "A001", ""},
        {"A0", "A001", ""},
        {"A-5", "A001", ""},
        {"A 7", "A007", ""},
        {"A999", "A999", ""},
        {"B1x", "B001", ""},
        {"A12345", "", "凭证号超出范围！"},
        {"A1000", "", "凭证号超出范围！"},
        {"C12", "", "未录入有效分类号！"},
        {"a12", "A012", ""}, // the class is found as FindVoucherClassOfNumber finds it
        {"", "", "未录入有效分类号！"}};
    for (const Case &c : withClasses) {
        QString number = QString::fromUtf8(c.typed);
        EXPECT_EQ(NormalizeVoucherNumber(number, Db()), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(number, QString::fromUtf8(c.number)) << c.typed;
        // The letter put into the number must be the class that the lookup finds for the same
        // typed text, or a voucher could be numbered in one class and looked up in another.
        if (!number.isEmpty()) {
            EXPECT_EQ(FindVoucherClassOfNumber(QString::fromUtf8(c.typed), Db()), number.left(1)) << c.typed;
        }
    }
    // Without classes all four places are digits. An empty text is then no longer refused for its
    // class but becomes 0001, and the limit moves from 999 to 9999.
    Exec("Delete From CERCLS");
    const Case withoutClasses[] = {
        {"12", "0012", ""}, {"", "0001", ""}, {"9999", "9999", ""}, {"10000", "", "凭证号超出范围！"}};
    for (const Case &c : withoutClasses) {
        QString number = QString::fromUtf8(c.typed);
        EXPECT_EQ(NormalizeVoucherNumber(number, Db()), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(number, QString::fromUtf8(c.number)) << c.typed;
    }
}

TEST_F(VoucherStoreTest, ClassLookups) {
    // With no class set up, both lookups give an empty string.
    EXPECT_EQ(GetValidVoucherClass("A", Db()), QString());
    EXPECT_EQ(FindVoucherClassOfNumber("A001", Db()), QString());
    AddClasses({{"B", "银行"}, {"A", "现金"}});
    // An unknown class falls back to A, the first by code, although B was added before it.
    EXPECT_EQ(GetValidVoucherClass("X", Db()), QStringLiteral("A"));
    EXPECT_EQ(GetValidVoucherClass("B", Db()), QStringLiteral("B"));
    // Found without regard to case, refused by the number form.
    EXPECT_EQ(FindVoucherClassOfNumber("b001", Db()), QStringLiteral("B"));
    EXPECT_EQ(GetVoucherClassName("B", Db()), QStringLiteral("银行"));
    CVoucherClassArray classes;
    EXPECT_EQ(LoadVoucherClasses(classes, Db()), 2);
    EXPECT_EQ(FindVoucherClassIndex("B", classes), 1);
    // An unknown class gives 0, which is also the index of A, so 0 alone does not tell that a
    // class was found.
    EXPECT_EQ(FindVoucherClassIndex("Z", classes), 0);
}

TEST_F(VoucherStoreTest, ClassInsertAndRenameCarryTheVouchers) {
    AddClasses({{"A", "现金"}});
    AddVoucher("01", "A001", {{"1001", 10}, {"2001", -10}});
    AddVoucher("02", "A002", {{"1001", 10}, {"2001", -10}});
    // No class can be added while vouchers exist.
    EXPECT_FALSE(InsertVoucherClass({"C", "转账"}, Db()));
    EXPECT_EQ(Count("CERCLS"), 1);
    // A new letter has to be carried into the numbers of the header table and the line table
    // alike, across both months: A001 and A002 become B001 and B002. If one table were missed, the
    // lines would lose their header.
    EXPECT_EQ(ModifyVoucherClass({"A", "现金"}, {"B", "银行"}, Db(), nullptr), VoucherClassChange::Done);
    EXPECT_EQ(Column("Select CER From CERDIR Order By CER"), (QStringList{"B001", "B002"}));
    EXPECT_EQ(Column("Select Distinct CER From P0 Order By CER"), (QStringList{"B001", "B002"}));
    // Only the name: vouchers untouched.
    EXPECT_EQ(ModifyVoucherClass({"B", "银行"}, {"B", "银行存款"}, Db(), nullptr), VoucherClassChange::Done);
    EXPECT_EQ(GetVoucherClassName("B", Db()), QStringLiteral("银行存款"));
    // The class is written straight into the table, because InsertVoucherClass refuses while there
    // are vouchers.
    Exec("Insert Into CERCLS(CNO,NA) Values('C','转账')");
    // B is taken, so C must keep its letter. Merging the two would mix the numbers of two classes.
    EXPECT_EQ(ModifyVoucherClass({"C", "转账"}, {"B", "x"}, Db(), nullptr), VoucherClassChange::Duplicate);
    EXPECT_EQ(Count("CERCLS Where CNO='C'"), 1);
    // With January closed the posted numbers of January stay: new letters are refused, a new
    // name is not.
    Exec("Update SysTab Set MM=1");
    EXPECT_EQ(ModifyVoucherClass({"B", "银行存款"}, {"D", "银行"}, Db(), nullptr),
              VoucherClassChange::ClosedVouchers);
    EXPECT_EQ(Column("Select CER From CERDIR Order By CER"), (QStringList{"B001", "B002"}));
    EXPECT_EQ(Column("Select CNO From CERCLS Order By CNO"), (QStringList{"B", "C"}));
    EXPECT_EQ(ModifyVoucherClass({"B", "银行存款"}, {"B", "银行二"}, Db(), nullptr),
              VoucherClassChange::Done);
    // No voucher uses C, so its letter may change although January is closed. The refusal depends
    // on vouchers in a closed month, not on the closed month alone.
    EXPECT_EQ(ModifyVoucherClass({"C", "转账"}, {"E", "转账"}, Db(), nullptr), VoucherClassChange::Done);
    int length = 0;
    // The save around ModifyVoucherClass must hand on the same refusal, so that its text can give
    // the user the reason.
    EXPECT_EQ(SaveVoucherClass(Db(), false, {"B", "银行二"}, {"D", "银行"}, length, Log(), nullptr),
              VoucherClassSaveResult::ClosedVouchers);
    EXPECT_EQ(VoucherClassSaveText(VoucherClassSaveResult::ClosedVouchers, length),
              QStringLiteral("该类别在已结账的月份中有凭证，不能修改类别字!"));
}

TEST_F(VoucherStoreTest, NextAndFirstFreeNumbers) {
    // The gap at 0003 separates the two searches: the first free number is 0003, while the next
    // number follows the highest, 0004, and is 0005.
    for (const char *cer : {"0001", "0002", "0004"})
        AddVoucher("03", cer, {{"1001", 1}, {"2001", -1}});
    EXPECT_EQ(CVoucherRecord::FirstFreeNumber("", "03", Db()), QStringLiteral("0003"));
    EXPECT_EQ(CVoucherRecord::NextNumber("", "03", Db()), QStringLiteral("0005"));
    // Numbers run by month, so April starts at 0001 whatever March holds.
    EXPECT_EQ(CVoucherRecord::NextNumber("", "04", Db()), QStringLiteral("0001"));
    // This removes the header and leaves the lines in P0. The number counts as free all the same,
    // so the search goes by the headers.
    Exec("Delete From CERDIR Where CER='0001'");
    EXPECT_EQ(CVoucherRecord::FirstFreeNumber("", "03", Db()), QStringLiteral("0001"));
}

TEST_F(VoucherStoreTest, NumbersOfAFullClassAreRefusedNotWrapped) {
    Exec("Delete From CERDIR");
    AddClasses({{"A", "现金"}, {"B", "银行"}});
    EXPECT_EQ(CVoucherRecord::NextNumber("A", "01", Db()), QStringLiteral("A001"));
    // An unknown class is numbered as the first class, as GetValidVoucherClass resolves it.
    EXPECT_EQ(CVoucherRecord::NextNumber("Z", "01", Db()), QStringLiteral("A001"));
    AddVoucher("01", "A999", {{"1001", 1}, {"2001", -1}});
    // A999 is the last number with three digits. The result is empty, not A000 or A1000, and a
    // caller has to check for that. Class B has its own count and is not affected.
    EXPECT_EQ(CVoucherRecord::NextNumber("A", "01", Db()), QString());
    EXPECT_EQ(CVoucherRecord::NextNumber("B", "01", Db()), QStringLiteral("B001"));
    CVoucherRecord rec;
    rec.TT = "01";
    rec.CER = "A";
    rec.T = "20260110";
    // Here CER names the class and the number is to be taken by the store. A001 to A998 are free,
    // but the number taken follows the highest, so the insert is refused and A999 stays the single
    // header.
    EXPECT_FALSE(CVoucherRecord::InsertVoucher(rec, {}, Db(), true));
    EXPECT_EQ(Count("CERDIR"), 1);
}

TEST_F(VoucherStoreTest, InsertAcceptsOnlyCanonicalUniqueNumbers) {
    AddClasses({{"A", "现金"}});
    struct Case {
        const char *cer;
        bool accepted;
    };
    // The second A001 is a duplicate. "A01 " has four characters, but the last is no digit; A0000
    // is too long and A000 is zero. The lower-case a002 is accepted, so two headers remain at the
    // end.
    const Case cases[] = {{"A001", true},  {"A001", false}, {"B001", false},  {"A01", false}, {"A1", false},
                          {"A01 ", false}, {"a002", true},  {"A0000", false}, {"A000", false}};
    for (const Case &c : cases) {
        CVoucherRecord rec;
        rec.T = "20260105";
        rec.TT = "01";
        rec.CER = QString::fromLatin1(c.cer);
        rec.OPP = "102";
        EXPECT_EQ(CVoucherRecord::Insert(rec, Db()), c.accepted) << c.cer;
    }
    EXPECT_EQ(Count("CERDIR Where CER='A001'"), 1);
    EXPECT_EQ(Count("CERDIR"), 2);
    // A refused insert must end its transaction as well, or the next change would run inside it.
    EXPECT_FALSE(Db().InTransaction());
    // Without classes the number is four digits.
    Exec("Delete From CERCLS");
    CVoucherRecord rec;
    rec.TT = "02";
    // The store does not pad a short number. That is the work of NormalizeVoucherNumber, which
    // would turn 12 into 0012 before the insert.
    rec.CER = "12";
    EXPECT_FALSE(CVoucherRecord::Insert(rec, Db()));
    // Four digits are not enough: zero is no voucher number, and the reason given is the same as
    // for a wrong form.
    rec.CER = "0000";
    VoucherRefusal why = VoucherRefusal::None;
    EXPECT_FALSE(CVoucherRecord::Insert(rec, Db(), &why));
    EXPECT_EQ(why, VoucherRefusal::NumberInvalid);
    rec.CER = "0012";
    EXPECT_TRUE(CVoucherRecord::Insert(rec, Db()));
}

TEST_F(VoucherStoreTest, LinesAreNumberedRoundedAndEmptyOnesLeftOut) {
    CVoucherRecord rec;
    rec.T = "20260105";
    rec.TT = "01";
    rec.CER = "0001";
    rec.OPP = "102";
    // The first line is rounded on its way in: 1.006 becomes 101 cents and 1.23456 becomes 12346
    // ten-thousandths. The second has neither amount nor quantity and is not stored.
    CVoucherLineArray lines(3);
    lines[0] = {"甲", "1001", 1, Amount::FromDouble(1.006), Quantity::FromDouble(1.23456), {}, {}};
    lines[1] = {"乙", "1001", 1, Amount::FromDouble(0.0), Quantity::FromDouble(0.0), {}, {}};
    lines[2] = {"丙", "2001", -1, Amount::FromDouble(1.01), Quantity::FromDouble(0.0), {}, {}};
    ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, lines, Db(), false));
    CVoucherLineArray back;
    ASSERT_EQ(LoadVoucherLines("01", "0001", back, Db()), 2);
    // The numbers are given to the lines that are stored, so the third line gets 2 and the one
    // left out makes no gap.
    EXPECT_EQ(Column("Select RN From P0 Order By RN"), (QStringList{"1", "2"}));
    EXPECT_EQ(back[0].MY, Amount::FromCents(101));
    EXPECT_EQ(back[0].NU, Quantity::FromUnits(12346));
    // The line came without an operator, so this one is taken from OPP of the header.
    EXPECT_EQ(back[0].OPNO, QStringLiteral("102"));
    EXPECT_EQ(back[1].MRY, QStringLiteral("丙"));
}

// A line another tool left without an amount or quantity reads as zero, never as a huge negative
// figure that would throw its voucher and every balance off.
TEST_F(VoucherStoreTest, AMissingAmountReadsAsZero) {
    AddVoucher("01", "0001", {{"1001", 5}, {"2001", -5}});
    Exec("Update P0 Set MY=Null,NU=Null Where KNO='1001'");
    CVoucherLineArray back;
    ASSERT_EQ(LoadVoucherLines("01", "0001", back, Db()), 2);
    EXPECT_EQ(back[0].MY, Amount());
    EXPECT_EQ(back[0].NU, Quantity());
    // The other line is untouched. It was given as -5 and reads back as 500 cents, since the side
    // is kept in F and not in the sign.
    EXPECT_EQ(back[1].MY, Amount::FromCents(500));
}

// Amounts are stored rounded half away from zero to the cent, quantities to four places, as
// the figures on screen are: also values at or a hair below a half (1.005 is stored a hair below
// it), negative ones and large ones. Lines with neither an amount nor a quantity once rounded
// are left out.
TEST_F(VoucherStoreTest, StoredAmountsAreRoundedHalfAwayFromZero) {
    // The same value is tried as an amount and as a quantity. 0.125 becomes 0.13 as an amount but
    // is kept whole as a quantity, and 0.00005 vanishes as an amount but survives as 0.0001, so
    // its line is stored.
    struct Case {
        double value;
        double amount;   // stored MY
        double quantity; // stored NU
    } cases[] = {
        {0.125, 0.13, 0.125},
        {1.005, 1.01, 1.005},
        {2.675, 2.68, 2.675},
        {-0.005, -0.01, -0.005},
        {-1.125, -1.13, -1.125},
        {0.00005, 0.0, 0.0001},
        {1234.56785, 1234.57, 1234.5679},
        {1e11 - 0.875, 99999999999.13, 99999999999.125}, // near the largest quantity the file keeps
        {123456789.995, 123456790.0, 123456789.995},
        {0.1 + 0.2, 0.3, 0.3},
        {-0.0001, 0.0, -0.0001},
        {9007199254.745, 9007199254.75, 9007199254.745},
        {3.14159265358, 3.14, 3.1416},
        {0.004, 0.0, 0.004},
        {0.00004, 0.0, 0.0}, // left out
        {1e-320, 0.0, 0.0},  // left out
    };
    CVoucherLineArray lines;
    // One voucher takes the whole table, one line for a case, so RN follows the order of the
    // cases.
    for (const Case &c : cases)
        lines.append({"甲", "1001", 1, Amount::FromDouble(c.value), Quantity::FromDouble(c.value), {}, {}});
    CVoucherRecord rec;
    rec.T = "20260105";
    rec.TT = "01";
    rec.CER = "0001";
    rec.OPP = "102";
    ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, lines, Db(), false));
    // The columns are read directly as doubles, not through LoadVoucherLines, so the comparison is
    // with the figures in the table and not with values converted to Amount and Quantity again.
    platform::Recordset rs(&Db());
    rs.Open(QStringLiteral("Select MY,NU From P0 Order By RN"));
    QList<QPair<double, double>> stored;
    for (; !rs.IsEOF(); rs.MoveNext())
        stored.append({rs.GetDouble(0), rs.GetDouble(1)});
    // The two cases that are left out must stay last in the table. Stored rows are matched to
    // cases by position, and a dropped case further up would shift those after it.
    ASSERT_EQ(stored.size(), std::size(cases) - 2);
    for (int k = 0; k < stored.size(); ++k) {
        // Seventeen digits tell any two doubles apart, so the trace shows which side of a half the
        // value lies on.
        SCOPED_TRACE(QString::number(cases[k].value, 'g', 17).toStdString());
        EXPECT_EQ(stored[k].first, cases[k].amount);
        EXPECT_EQ(stored[k].second, cases[k].quantity);
    }
}

TEST_F(VoucherStoreTest, HeaderAndLinesAreOneUnitOfWork) {
    CVoucherRecord rec;
    rec.T = "20260105";
    rec.TT = "01";
    rec.CER = "0001";
    rec.OPP = "102";
    CVoucherLineArray lines(2);
    lines[0] = {"甲", "1001", 1, Amount::FromDouble(5.0), Quantity::FromDouble(0.0), {}, {}};
    // The first line is good and this one fails in the database, so the error comes from within
    // the voucher and not from its header.
    lines[1] = {
        QString(41, QLatin1Char('x')), "2001", -1, Amount::FromCents(500), {}, {}, {}}; // summary too long
    // The exception reaches the caller, but neither the header nor the good line may stay, and no
    // transaction may be left open.
    EXPECT_THROW(CVoucherRecord::InsertVoucher(rec, lines, Db(), false), platform::DbError);
    EXPECT_EQ(Count("CERDIR"), 0);
    EXPECT_EQ(Count("P0"), 0);
    EXPECT_FALSE(Db().InTransaction());
}

TEST_F(VoucherStoreTest, InitNewMovesTheDateIntoTheBusinessYear) {
    // This takes 0001 in January, so the proposal below has to be 0002.
    AddVoucher("01", "0001", {{"1001", 1}, {"2001", -1}});
    CVoucherRecord rec;
    // A date before the business year moves to its first day and one after it to its last. TT must
    // follow the moved date and not the one passed in: 20250320 gives month 01, not 03.
    rec.InitNew(Db(), "20250320", "102", 2026);
    EXPECT_EQ(rec.T, QStringLiteral("20260101"));
    EXPECT_EQ(rec.TT, QStringLiteral("01"));
    EXPECT_EQ(rec.CER, QStringLiteral("0002"));
    EXPECT_EQ(rec.OPP, QStringLiteral("102"));
    rec.InitNew(Db(), "20270105", "102", 2026);
    EXPECT_EQ(rec.T, QStringLiteral("20261231"));
    EXPECT_EQ(rec.TT, QStringLiteral("12"));
    // For an empty date no particular day is expected. The year must be the business year, and TT
    // must match the month of whatever date was chosen.
    rec.InitNew(Db(), "", "102", 2026);
    EXPECT_EQ(rec.T.left(4), QStringLiteral("2026"));
    EXPECT_EQ(rec.TT, rec.T.mid(4, 2));
}

TEST_F(VoucherStoreTest, InitNewProposesTheFirstOpenMonth) {
    struct Case {
        int closed;
        const char *date;
        const char *expected;
    };
    const Case cases[] = {
        {1, "20260115", "20260201"}, // January closed: February's first day
        {3, "20260210", "20260401"},
        {1, "20260520", "20260520"},  // an open month keeps its date
        {12, "20261210", "20261210"}, // nothing open: the date stays, the save says why
    };
    CVoucherRecord rec;
    for (const Case &c : cases) {
        // MM is the last closed month. The second row has MM 3 and a date in February, so the
        // proposal skips March as well and lands on 1 April.
        Exec(QStringLiteral("Update SysTab Set MM=%1").arg(c.closed));
        rec.InitNew(Db(), QString::fromLatin1(c.date), "102", 2026);
        EXPECT_EQ(rec.T, QString::fromLatin1(c.expected)) << c.closed << " " << c.date;
        // TT is compared with the month in T, since a date moved without its month would be
        // numbered in the closed one.
        EXPECT_EQ(rec.TT, rec.T.mid(4, 2));
    }
}

TEST_F(VoucherStoreTest, ReviewRefusalsInOrder) {
    // With operator 102 this voucher breaks two rules, and the message must be the one about the
    // operator. Reviewed by 103, it is refused for its balance.
    AddVoucher("01", "0001", {{"1001", 10}, {"2001", -9}}); // unbalanced, by 102
    // One cent off is already unbalanced.
    AddVoucher("01", "0002", {{"1001", 10}, {"2001", -9.99}});
    AddVoucher("01", "0003", {{"1002", 10}, {"2001", -10}});   // not a leaf
    AddVoucher("01", "0004", {{"9999", 10}, {"2001", -10}});   // no such subject
    // 10 and -10 on the same side sum to zero, so the balance check passes and the missing side
    // has to be found by a check of its own. The next voucher does the same for the credit side.
    RawVoucher("0005", {{"1001", 1, 10}, {"1001", 1, -10}});   // balanced, no credit
    RawVoucher("0006", {{"1001", -1, 10}, {"2001", -1, -10}}); // balanced, no debit
    AddVoucher("01", "0007", {{"1001", 10}, {"2001", -10}});
    // The voucher is otherwise in order, so the empty summary is the single reason to refuse it.
    Exec("Update P0 Set MRY='' Where CER='0007' And RN=2");
    // A header without lines sums to zero and has neither side, yet it must be called empty and
    // not be refused for a missing debit or credit.
    Exec("Insert Into CERDIR(T,CER,OPP,OPN,PN,LY,MK,TT,bz) "
         "Values('20260110','0008','102','',0,'0','0','01','0')");
    struct Case {
        const char *cer;
        const char *op;
        const char *tail;
    };
    const Case cases[] = {{"0009", "103", "不存在！"},
                          {"0001", "102", "操作员与复核员相同，不能复核！"},
                          {"0008", "103", "为空凭证，不能复核！"},
                          {"0007", "103", "有空摘要的分录行，不能复核！"},
                          {"0004", "103", "科目：9999不存在，不能复核！"},
                          {"0003", "103", "科目：1002非最低级，不能复核！"},
                          {"0001", "103", "借贷不平，不能复核！"},
                          {"0002", "103", "借贷不平，不能复核！"},
                          {"0005", "103", "此凭证没有贷方分录，不能复核！"},
                          {"0006", "103", "此凭证没有借方分录，不能复核！"}};
    for (const Case &c : cases) {
        QString message;
        EXPECT_FALSE(CVoucherRecord::Review(message, "01", c.cer, Db(), c.op, {})) << c.cer;
        EXPECT_EQ(message,
                  QStringLiteral("凭证：01_") + c.cer + QStringLiteral("\n\t") + QString::fromUtf8(c.tail));
    }
    // No refused review may leave a mark on a line.
    EXPECT_EQ(Count("P0 Where MK='4'"), 0);
}

// The balance is exact to the cent however large the amounts: these lines balance, while their
// sum in doubles misses zero by 0.002.
TEST_F(VoucherStoreTest, ReviewFindsLargeBalancedVouchersBalanced) {
    // Each line below the 10^13 yuan a line may hold, the sides summing beyond it.
    AddVoucher("01", "0001",
               {{"1001", 9614519742264.03},
                {"1001", 996624977905.96},
                {"2001", -5305572360085.00},
                {"2001", -5305572360084.99}});
    // The debits are the same 10611144720169.99, the credits come to 10611144720169.98. The review
    // must still see a single cent at this size.
    AddVoucher("01", "0002",
               {{"1001", 9614519742264.03},
                {"1001", 996624977905.96},
                {"2001", -5305572360085.00},
                {"2001", -5305572360084.98}});
    QString message;
    EXPECT_TRUE(CVoucherRecord::Review(message, "01", "0001", Db(), "103", {})) << qPrintable(message);
    EXPECT_FALSE(CVoucherRecord::Review(message, "01", "0002", Db(), "103", {}));
    EXPECT_EQ(message, QStringLiteral("凭证：01_0002\n\t借贷不平，不能复核！"));
}

// Subjects are found as the file compares codes (without regard to case), and a code's
// characters are taken as they are: "[" or "#" in a code is no pattern.
TEST_F(VoucherStoreTest, ReviewFindsSubjectsAsTheFileComparesCodes) {
    // 6[1-01 makes 6[1 a parent. Read as a pattern in which # stands for a digit, 7# would match
    // 70, and voucher 0004 would find a subject that does not exist.
    AddSubjects({{"ab1", "甲"}, {"6[1", "乙"}, {"6[1-01", "丙"}, {"7#", "丁"}});
    // The line says AB1 and the subject is ab1, so a comparison that minds case would refuse this
    // voucher.
    RawVoucher("0001", {{"AB1", 1, 10}, {"2001", -1, 10}});
    RawVoucher("0002", {{"6[1", 1, 10}, {"2001", -1, 10}});
    RawVoucher("0003", {{"7#", 1, 10}, {"6[1-01", -1, 10}});
    RawVoucher("0004", {{"70", 1, 10}, {"2001", -1, 10}});
    struct Case {
        const char *cer;
        const char *message;
    } cases[] = {{"0001", ""},
                 {"0002", "凭证：01_0002\n\t科目：6[1非最低级，不能复核！"},
                 {"0003", ""},
                 {"0004", "凭证：01_0004\n\t科目：70不存在，不能复核！"}};
    for (const Case &c : cases) {
        QString message;
        // An empty message in the table stands for a review that must succeed.
        EXPECT_EQ(CVoucherRecord::Review(message, "01", c.cer, Db(), "103", {}), !*c.message) << c.cer;
        EXPECT_EQ(message, QString::fromUtf8(c.message));
    }
    // A subject added after a review is known to the next one.
    AddSubject("70", "戊");
    QString message;
    // This voucher was refused a moment ago, so a review may not rely on subjects remembered from
    // an earlier one.
    EXPECT_TRUE(CVoucherRecord::Review(message, "01", "0004", Db(), "103", {})) << qPrintable(message);
}

TEST_F(VoucherStoreTest, ReviewMarksHeaderAndLinesAndCancelTakesItBack) {
    // In doubles 0.1 + 0.2 - 0.3 is not zero, in cents 10 + 20 - 30 is. The review has to accept
    // it.
    AddVoucher("04", "0001", {{"1001", 0.1}, {"1001", 0.2}, {"2001", -0.3}});
    QString message;
    ASSERT_TRUE(CVoucherRecord::Review(message, "04", "0001", Db(), "103", {})) << qPrintable(message);
    // MK 4 marks the voucher as reviewed and OPN holds the reviewer 103, which together read 4103.
    EXPECT_EQ(Header("04", "0001", "MK & OPN"), QStringLiteral("4103"));
    EXPECT_EQ(Count("P0 Where MK='4'"), 3);
    EXPECT_FALSE(CVoucherRecord::Review(message, "04", "0001", Db(), "101", {}));
    EXPECT_TRUE(message.endsWith(QStringLiteral("已经被复核！")));
    // Only the reviewer cancels, and only after the closed month.
    EXPECT_FALSE(CVoucherRecord::CancelReview(message, "04", "0001", Db(), "101", {}));
    EXPECT_TRUE(message.endsWith(QStringLiteral("非您复核的凭证，不能取消它的复核！")));
    // The reviewer is now the right one, so the closed month alone stands in the way. Setting MM
    // back to 3 below opens April again.
    Exec("Update SysTab Set MM=4");
    EXPECT_FALSE(CVoucherRecord::CancelReview(message, "04", "0001", Db(), "103", {}));
    EXPECT_TRUE(message.endsWith(QStringLiteral("已被月结，不能取消它的复核！")));
    Exec("Update SysTab Set MM=3");
    EXPECT_TRUE(CVoucherRecord::CancelReview(message, "04", "0001", Db(), "103", {}));
    // The slash makes the empty OPN visible: the cancel must clear the reviewer as well as the
    // mark.
    EXPECT_EQ(Header("04", "0001", "MK & '/' & OPN"), QStringLiteral("0/"));
    EXPECT_EQ(Count("P0 Where MK='0'"), 3);
    EXPECT_FALSE(CVoucherRecord::CancelReview(message, "04", "0001", Db(), "103", {}));
    EXPECT_TRUE(message.endsWith(QStringLiteral("没有被复核！不必取消它的复核！")));
    EXPECT_FALSE(CVoucherRecord::CancelReview(message, "04", "0009", Db(), "103", {}));
    EXPECT_TRUE(message.endsWith(QStringLiteral("不存在！")));
}

// A module that keeps a voucher reference in a table it names, to make a review fail after its
// first statement.
class BrokenReferences : public CTqDataType {
public:
    // The two lists are filled in step, a table and its columns at the same position. For other
    // keys they are left as they came, so just the update of the review mark meets the table that
    // does not exist.
    void GetReferencingFields(QString key, QStringList &tables, QStringList &columns) override {
        if (key == QLatin1String("CERDIR_UPDATE_MK")) {
            tables << QStringLiteral("NoSuchTable");
            columns << QStringLiteral("TT,CER,MK");
        }
    }
};

TEST_F(VoucherStoreTest, ReviewIsOneUnitOfWork) {
    AddVoucher("02", "0001", {{"1001", 5}, {"2001", -5}});
    BrokenReferences broken;
    QString message;
    // The error must reach the caller and undo what the review wrote before it: the header is back
    // at MK 0 and no line carries a 4.
    EXPECT_THROW(CVoucherRecord::Review(message, "02", "0001", Db(), "103", {&broken}), platform::DbError);
    EXPECT_EQ(Header("02", "0001", "Trim(MK)"), QStringLiteral("0"));
    EXPECT_EQ(Count("P0 Where MK='4'"), 0);
}

TEST_F(VoucherStoreTest, ReviewRefusesAVoucherThatBreaksAnEntryType) {
    // The row names 1001 and 2001, the debit and the credit of the voucher below. That voucher is
    // balanced and in order otherwise, so the entry type alone refuses it.
    Exec("Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0001','禁止','1001','2001','0','2')");
    AddVoucher("01", "0001", {{"1001", 5}, {"2001", -5}});
    QString message;
    EXPECT_FALSE(CVoucherRecord::Review(message, "01", "0001", Db(), "103", {}));
    EXPECT_EQ(message, QStringLiteral("凭证：01_0001不符合：\n(0001)禁止\n对分录的限制！\n\t不能复核！"));
}

// Every change of a voucher checks the closed month itself, under the write lock: a caller
// that checked earlier (or not at all) cannot write into, review or delete from a closed month.
TEST_F(VoucherStoreTest, NoChangeReachesAClosedMonth) {
    AddVoucher("02", "0001", {{"1001", 5}, {"2001", -5}});
    AddVoucher("02", "0002", {{"1001", 5}, {"2001", -5}});
    QString message;
    // The review has to happen before February is closed, or there would be nothing to cancel
    // later on.
    ASSERT_TRUE(CVoucherRecord::Review(message, "02", "0002", Db(), "103", {}));
    AddVoucher("03", "0001", {{"1001", 5}, {"2001", -5}});
    Exec("Update SysTab Set MM=2");

    CVoucherLineArray lines(2);
    lines[0] = {"x", "1001", 1, Amount::FromDouble(1.0), Quantity::FromDouble(0.0), {}, {}};
    lines[1] = {"x", "2001", -1, Amount::FromDouble(1.0), Quantity::FromDouble(0.0), {}, {}};
    // The closed month must be refused whether the caller names a number or leaves it to the
    // store. 0009 is free, so the number is not the reason.
    for (bool takeNumber : {false, true}) {
        CVoucherRecord rec;
        rec.T = "20260210";
        rec.TT = "02";
        rec.CER = takeNumber ? QString() : QStringLiteral("0009");
        rec.OPP = "102";
        VoucherRefusal why = VoucherRefusal::None;
        EXPECT_FALSE(CVoucherRecord::InsertVoucher(rec, lines, Db(), takeNumber, &why));
        EXPECT_EQ(why, VoucherRefusal::MonthClosed);
        rec.CER = "0009";
        EXPECT_FALSE(CVoucherRecord::Insert(rec, Db(), &why));
        EXPECT_EQ(VoucherRefusalText(why), QStringLiteral("本月已作月结，不能再作凭证！"));
    }
    // 103 could review this voucher in an open month, so the refusal comes from the closed month
    // alone.
    EXPECT_FALSE(CVoucherRecord::Review(message, "02", "0001", Db(), "103", {}));
    EXPECT_EQ(message, QStringLiteral("凭证：02_0001\n\t已被月结，不能复核！"));
    EXPECT_FALSE(CVoucherRecord::CancelReview(message, "02", "0002", Db(), "103", {}));
    EXPECT_EQ(message, QStringLiteral("凭证：02_0002\n\t已被月结，不能取消它的复核！"));
    // 102 made this voucher and it is not reviewed, so in an open month the delete would go
    // through.
    EXPECT_FALSE(CVoucherRecord::Delete("02", "0001", Db(), true, "102", {}));
    // After all the attempts February still has two headers, four lines and the one review made
    // before the close.
    EXPECT_EQ(Count("CERDIR Where TT='02'"), 2);
    EXPECT_EQ(Count("P0 Where TT='02'"), 4);
    EXPECT_EQ(Count("CERDIR Where TT='02' And MK='4'"), 1);
    // The next month is open.
    EXPECT_TRUE(CVoucherRecord::Review(message, "03", "0001", Db(), "103", {})) << qPrintable(message);
    CVoucherRecord rec;
    rec.T = "20260310";
    rec.TT = "03";
    rec.OPP = "102";
    // The number taken is written back into rec.CER, which the delete below depends on.
    EXPECT_TRUE(CVoucherRecord::InsertVoucher(rec, lines, Db(), true));
    EXPECT_TRUE(CVoucherRecord::Delete("03", rec.CER, Db(), true, "102", {}));
}

TEST_F(VoucherStoreTest, DeleteOnlyOwnUnreviewedVouchers) {
    AddVoucher("01", "0001", {{"1001", 5}, {"2001", -5}});
    AddVoucher("01", "0002", {{"1001", 5}, {"2001", -5}});
    // 103 did not make the voucher, so the delete is refused although it is not reviewed.
    EXPECT_FALSE(CVoucherRecord::Delete("01", "0001", Db(), true, "103", {}));
    QString message;
    ASSERT_TRUE(CVoucherRecord::Review(message, "01", "0002", Db(), "103", {}));
    // Here the maker asks, but the review protects the voucher; it would have to be cancelled
    // first.
    EXPECT_FALSE(CVoucherRecord::Delete("01", "0002", Db(), true, "102", {}));
    // Two refusals, and the lines of both vouchers are still there.
    EXPECT_EQ(Count("P0"), 4);
    EXPECT_TRUE(CVoucherRecord::Delete("01", "0001", Db(), true, "102", {}));
    EXPECT_EQ(Count("CERDIR"), 1);
    // What remains is voucher 0002 with its header and two lines, so the delete took the lines of
    // 0001 along and no others.
    EXPECT_EQ(Count("P0"), 2);
    // Lines without a header go too.
    Exec("Insert Into P0(T,CER,RN,KNO,F,MY,MK,TT) Values('20260101','0003',1,'1001',1,5,'0','01')");
    EXPECT_TRUE(CVoucherRecord::Delete("01", "0003", Db(), false, "102", {}));
    EXPECT_EQ(Count("P0 Where CER='0003'"), 0);
}

} // namespace
