// The store of unified management's amounts: which rows each write reaches, and amounts kept to
// the cent.
#include "tests/unified/UnifiedFixture.h"

#include "app/StorableValues.h"
#include "platform/db/Recordset.h"
#include "unified/P1Store.h"

#include <functional>

namespace {

// Runs the functions that write table P1 against five known rows and compares the whole table
// afterwards, so a write that reaches too far fails as surely as one that does too little. Rows()
// turns the table into text in the order of writing. Deletes and recodings run inside a
// transaction that is rolled back, which gives each case the same five rows. The remaining tests
// check that amounts survive to the cent and that amounts too large for the column are refused.
class P1StoreTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        // Item 5 is a balance item, which a summary leaves alone.
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,5,'上年结余','20')");
        // The rows differ in unit, month, item and codes so that a condition left out of a write
        // shows up. Unit 1 has item 1 in two months, and unit 3 repeats unit 1's item and codes.
        AddP1(*m_central, 1, "03", 1, "0101", "30101", 1, 10);
        AddP1(*m_central, 1, "03", 5, "0102", "", -1, 20);
        AddP1(*m_central, 1, "04", 1, "0101", "30102", 1, 30);
        AddP1(*m_central, 2, "03", 2, "0201", "30101", 1, 40);
        AddP1(*m_central, 3, "03", 1, "0101", "30101", 1, 50);
    }
    // Every row as "Dw TT PNO KNO1 KNO2 F My", in the order written.
    QStringList Rows() {
        QStringList rows;
        platform::Recordset rs(m_central.get());
        // Ordering by rowid keeps each row in its place when its codes are updated, so the
        // expected lists can follow the order in SetUp.
        for (rs.Open(QStringLiteral("Select Dw,TT,PNO,KNO1,KNO2,F,My From P1 Order By rowid")); !rs.IsEOF();
             rs.MoveNext())
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                        .arg(rs.GetText(0), rs.GetText(1).trimmed(), rs.GetText(2), rs.GetText(3).trimmed(),
                             rs.GetText(4).trimmed(), rs.GetText(5),
                             Amount::FromDouble(rs.GetDouble(6)).Text());
        // An empty KNO2 leaves two spaces in a row, as in "1 03 5 0102  -1 20.00".
        return rows;
    }
};

TEST_F(P1StoreTest, EachWriteReachesItsRowsAlone) {
    struct Case {
        const char *name;
        std::function<void(platform::Database &)> write;
        QStringList rows;
    };
    // The number after the database picks the column: 0 is KNO1 and 1 is KNO2. RecodeP1Level then
    // takes the characters before the level, its old width and its new width. With 2, 2, 3 the
    // code 0101 splits into 01 and 01 and becomes 01001; with 3, 2, 1 the code 30101 splits into
    // 301 and 01 and becomes 3011.
    const Case cases[] = {
        {"a month summarised again keeps the balance items' rows and other months",
         [](platform::Database &db) { DeleteP1SummarisedRows(db, 1, QStringLiteral("03")); },
         {"1 03 5 0102  -1 20.00", "1 04 1 0101 30102 1 30.00", "2 03 2 0201 30101 1 40.00",
          "3 03 1 0101 30101 1 50.00"}},
        {"a unit no longer listed loses its summarised rows of the month",
         [](platform::Database &db) { DeleteP1SummarisedRowsOfUnlistedUnits(db, QStringLiteral("03")); },
         {"1 03 1 0101 30101 1 10.00", "1 03 5 0102  -1 20.00", "1 04 1 0101 30102 1 30.00",
          "2 03 2 0201 30101 1 40.00"}},
        {"an upload received replaces every row of the unit's month",
         [](platform::Database &db) { DeleteP1RowsOfUnitMonth(db, 1, QStringLiteral("03")); },
         {"1 04 1 0101 30102 1 30.00", "2 03 2 0201 30101 1 40.00", "3 03 1 0101 30101 1 50.00"}},
        {"an item's link moves only that unit's rows of it",
         [](platform::Database &db) { SetP1LkxOfItem(db, 1, 1, QStringLiteral("0201")); },
         {"1 03 1 0201 30101 1 10.00", "1 03 5 0102  -1 20.00", "1 04 1 0201 30102 1 30.00",
          "2 03 2 0201 30101 1 40.00", "3 03 1 0101 30101 1 50.00"}},
        {"a 类款项 code moved takes the codes below it",
         [](platform::Database &db) { MoveP1Codes(db, 0, QStringLiteral("03"), QStringLiteral("01")); },
         {"1 03 1 0301 30101 1 10.00", "1 03 5 0302  -1 20.00", "1 04 1 0301 30102 1 30.00",
          "2 03 2 0201 30101 1 40.00", "3 03 1 0301 30101 1 50.00"}},
        {"a 目节 code handed down changes only that column",
         [](platform::Database &db) {
             // The new code comes before the old one, as in MoveP1Codes. Only the exact code 30101
             // is replaced; 30102 stays.
             ReplaceP1Code(db, 1, QStringLiteral("3010101"), QStringLiteral("30101"));
         },
         {"1 03 1 0101 3010101 1 10.00", "1 03 5 0102  -1 20.00", "1 04 1 0101 30102 1 30.00",
          "2 03 2 0201 3010101 1 40.00", "3 03 1 0101 3010101 1 50.00"}},
        {"a level grown gets zeros before it",
         [](platform::Database &db) { RecodeP1Level(db, 0, 2, 2, 3); },
         {"1 03 1 01001 30101 1 10.00", "1 03 5 01002  -1 20.00", "1 04 1 01001 30102 1 30.00",
          "2 03 2 02001 30101 1 40.00", "3 03 1 01001 30101 1 50.00"}},
        {"a level shrunk drops its leading characters",
         [](platform::Database &db) { RecodeP1Level(db, 1, 3, 2, 1); },
         {"1 03 1 0101 3011 1 10.00", "1 03 5 0102  -1 20.00", "1 04 1 0101 3012 1 30.00",
          "2 03 2 0201 3011 1 40.00", "3 03 1 0101 3011 1 50.00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the transaction each case would start from what the one before it left, and the
        // expected rows would depend on the order of the cases.
        m_central->BeginTrans();
        c.write(*m_central);
        EXPECT_EQ(Rows(), c.rows);
        m_central->Rollback();
    }
}

TEST_F(P1StoreTest, AmountsAreWrittenToTheCent) {
    Exec(*m_central, "Delete From P1");
    // The caller gives no month, F or KNO2: the row is stored with month 01, F -1 and an empty
    // KNO2.
    InsertP1OpeningRow(*m_central, 1, 5, QStringLiteral("0102"), Amount::FromText(QStringLiteral("-0.07")));
    // 0.1 and 0.2 have no exact binary form, and the third amount has 14 digits. All must read
    // back as the same cents from a DOUBLE column.
    const Amount cents[] = {Amount::FromText(QStringLiteral("0.1")), Amount::FromText(QStringLiteral("0.2")),
                            Amount::FromText(QStringLiteral("123456789012.35"))};
    // Many rows to a statement are written only inside a transaction.
    m_central->BeginTrans();
    // The callback is handed the index and fills in that row, so the caller needs no list of
    // finished rows.
    InsertP1Rows(*m_central, 3, [&](qsizetype i, CP1Row &row) {
        row = {2, QStringLiteral("04"), 1, QStringLiteral("0101"), QStringLiteral("30101"), 1, cents[i]};
    });
    m_central->CommitTrans();
    EXPECT_EQ(Rows(), (QStringList{"1 01 5 0102  -1 -0.07", "2 04 1 0101 30101 1 0.10",
                                   "2 04 1 0101 30101 1 0.20", "2 04 1 0101 30101 1 123456789012.35"}));
}

// A summed amount of 10^13 yuan or more is more than the DOUBLE column keeps to the cent: the row
// is refused, naming the unit, month and item, and the transaction it was written in goes back.
TEST_F(P1StoreTest, AnAmountTheColumnCannotKeepToTheCentIsRefused) {
    const QStringList before = Rows();
    // The first amount, 1.00, is acceptable and the second is not, so the refusal comes in a batch
    // that also has a good row. The second is exactly 10^13 yuan below zero: the limit itself is
    // already too much, and the sign doesn't matter.
    const Amount amounts[] = {Amount::FromCents(100), Amount::FromCents(-1'000'000'000'000'000)};
    m_central->BeginTrans();
    try {
        InsertP1Rows(*m_central, 2, [&](qsizetype i, CP1Row &row) {
            row = {2,         QStringLiteral("04"), 7, QStringLiteral("0101"), QStringLiteral("30101"), 1,
                   amounts[i]};
        });
        // Reached only if nothing was thrown. The exception is caught by hand because its message
        // is compared as well.
        ADD_FAILURE() << "stored";
    } catch (const UnstorableValueError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("统管单位2的04月收支项目7：金额-10,000,000,000,000.00超出了能精确保存的"
                                 "范围（须小于10万亿元），不能存盘！"));
    }
    // The refusal leaves the transaction open, so ending it is up to the caller. Only the rollback
    // makes sure that the good first row is gone.
    m_central->Rollback();
    // The opening row obeys the same limit, here with a positive amount and outside a transaction,
    // and it must leave no row behind either.
    EXPECT_THROW(InsertP1OpeningRow(*m_central, 1, 5, QStringLiteral("0102"),
                                    Amount::FromCents(1'000'000'000'000'000)),
                 UnstorableValueError);
    EXPECT_EQ(Rows(), before);
}

} // namespace
