// The year-end transfer with the accounting and single-entry modules: the previous year file,
// the items offered, and carrying them twice, which gives the same file as once; an item that
// fails is reported and leaves the new file as it was before it.
#include "admin/YearEndTransfer.h"
#include "accounting/Currencies.h"
#include "books/XmDataType.h"
#include "platform/db/Recordset.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/RecordedLog.h"

#include <QDir>
#include <QFile>

namespace {

class YearEndTransferTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        AddSubjects({{"1001", "现金"}, {"2001", "借款"}, {"3001", "基金"}});
        AddClasses({{"A", "现金"}});
        AddVoucher("05", "A001", {{"1001", 30.25}, {"2001", -30.25}});
        AddVoucher("06", "A002", {{"3001", 12}, {"1001", -12}});
        QString message;
        EXPECT_TRUE(CVoucherRecord::Review(message, "05", "A001", Db(), "101"));
        EXPECT_TRUE(CVoucherRecord::Review(message, "06", "A002", Db(), "101"));
        EXPECT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
        EXPECT_TRUE(AddRate("0002", {"20260105", 100, 827}, Db()));
        EXPECT_TRUE(AddRate("0002", {"20260601", 100, 830}, Db()));
        m_next = File().CreateSibling("2027.hsd", 2027, {&m_zw});
    }
    // Rows of the tables the items fill, sorted.
    QStringList Contents(platform::Database &db) {
        QStringList rows;
        for (const char *table : {"SUBT", "CERCLS", "P0", "WBT", "WBR"}) {
            platform::Recordset rs(&db);
            for (rs.Open(QStringLiteral("Select * From ") + QLatin1String(table)); !rs.IsEOF();
                 rs.MoveNext()) {
                QStringList cells{QLatin1String(table)};
                for (int i = 0; i < rs.GetFieldCount(); ++i)
                    cells << (rs.IsNull(i) ? QStringLiteral("NULL") : rs.GetValue(i).toString());
                rows << cells.join('|');
            }
        }
        rows.sort();
        return rows;
    }
    std::unique_ptr<platform::Database> m_next;
};

TEST_F(YearEndTransferTest, PreviousFileIsTheNearestOfTenYears) {
    const QString folder = File().Folder();
    EXPECT_EQ(FindPreviousYearFile(folder, 2027, "hsd"), File().Path());
    EXPECT_EQ(FindPreviousYearFile(folder, 2036, "hsd"), folder + "2027.hsd");
    EXPECT_EQ(FindPreviousYearFile(folder, 2038, "hsd"), QString());
    // A file that is no year file is passed over.
    QFile damaged(folder + "2030.hsd");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a database");
    damaged.close();
    EXPECT_EQ(FindPreviousYearFile(folder, 2031, "hsd"), folder + "2027.hsd");
}

TEST_F(YearEndTransferTest, SharedItemsAreOfferedOnce) {
    CXmDataType xm;
    xm.Initialize();
    const QList<CTransferItem> items = CollectTransferItems({&m_zw, &xm});
    QList<int> codes;
    for (const CTransferItem &item : items)
        codes << item.nCode;
    EXPECT_EQ(codes, (QList<int>{1100, 1101, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 2000, 2001}));
    EXPECT_EQ(items.at(3).strName, QStringLiteral("会计凭证类别"));
    EXPECT_EQ(items.at(7).tables, QStringList{"PzMakerKno"});
}

TEST_F(YearEndTransferTest, CarryingTwiceGivesTheSameFile) {
    const QList<CTransferItem> items = CollectTransferItems({&m_zw});
    EXPECT_FALSE(IsItemFilled(*m_next, items.at(6))); // 会计账余额
    QStringList shown;
    EXPECT_TRUE(RunTransferItems({&m_zw}, items, Db(), *m_next, [&shown](const QString &s) {
                    shown << s;
                }).isEmpty());
    EXPECT_EQ(shown.size(), items.size());
    const QStringList once = Contents(*m_next);
    EXPECT_TRUE(RunTransferItems({&m_zw}, items, Db(), *m_next).isEmpty());
    EXPECT_EQ(Contents(*m_next), once);
    EXPECT_TRUE(IsItemFilled(*m_next, items.at(6)));
    // One opening row per subject with a balance, with the year's balance.
    EXPECT_EQ(QueryStringValue(m_next.get(), "Select Count(*) & '|' & Sum(F*MY) From P0 Where KNO='1001'"),
              QStringLiteral("1|18.25"));
    EXPECT_EQ(QueryIntValue(m_next.get(), "Select Count(*) From P0"), 3);
    EXPECT_EQ(QueryStringValue(m_next.get(), "Select T & '|' & MY2 From WBR"),
              QStringLiteral("20260601|830"));
    EXPECT_EQ(QueryIntValue(m_next.get(), "Select Count(*) From SUBT"), 3);

    CRecordedLog log;
    LogTransfer(log, "2026", 2027);
    EXPECT_EQ(log.rows, (QList<CRecordedLog::Row>{{6, QStringLiteral("转账：2026到2027")}}));
}

// The new chart decides which subjects get an opening row: not one that became a parent or was
// left out, and not one whose balance nets to zero, which also loses an old opening row.
TEST_F(YearEndTransferTest, OpeningRowsFollowTheNewChart) {
    AddVoucher("07", "A003", {{"2001", 30.25}, {"3001", -30.25}});
    QString message;
    ASSERT_TRUE(CVoucherRecord::Review(message, "07", "A003", Db(), "101"));
    const auto run = [&](int code) {
        QList<CTransferItem> items;
        for (const CTransferItem &item : CollectTransferItems({&m_zw}))
            if (item.nCode == code)
                items << item;
        return RunTransferItems({&m_zw}, items, Db(), *m_next);
    };
    EXPECT_TRUE(run(1000).isEmpty()); // the chart
    m_next->Execute("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                    "Values('1001-01','零用',2,'0','0','','0',0,0,'','','')",
                    platform::dbFailOnError);
    m_next->Execute("Delete From SUBT Where KNO='3001'", platform::dbFailOnError);
    // An opening row entered by hand for 2001, whose balance is now zero.
    m_next->Execute("Insert Into P0(TT,T,CER,RN,MRY,KNO,OPNO,F,MY,NU,MK,LY,bz) "
                    "Values('01','20270101','',0,'上年结转','2001','',-1,30.25,0,'4','0','0')",
                    platform::dbFailOnError);
    EXPECT_TRUE(run(1004).isEmpty());
    EXPECT_EQ(QueryIntValue(m_next.get(), "Select Count(*) From P0"), 0);
}

TEST_F(YearEndTransferTest, AFailingItemIsReportedAndLeavesTheFileAsBefore) {
    QList<CTransferItem> items = CollectTransferItems({&m_zw});
    m_next->ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON P0 WHEN "
                                               "NEW.KNO='3001' BEGIN SELECT RAISE(ABORT,'refused'); END"));
    const QStringList failures = RunTransferItems({&m_zw}, items, Db(), *m_next);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("会计账余额：")));
    // The balances are all or none; the other items were carried.
    EXPECT_EQ(QueryIntValue(m_next.get(), "Select Count(*) From P0"), 0);
    EXPECT_EQ(QueryIntValue(m_next.get(), "Select Count(*) From SUBT"), 3);
    EXPECT_EQ(QueryIntValue(m_next.get(), "Select Count(*) From CERCLS"), 1);
}

} // namespace
