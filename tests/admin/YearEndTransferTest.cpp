// The year-end transfer with the accounting and single-entry modules: the previous year file,
// the items offered, and carrying them twice, which gives the same file as once; an item that
// fails is reported and leaves the new file as it was before it.
#include "admin/YearEndTransfer.h"
#include "accounting/Currencies.h"
#include "app/LoginSession.h"
#include "app/YearCarryForward.h"
#include "books/XmDataType.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/RecordedLog.h"

#include <QDir>
#include <QFile>

namespace {

using platform::ScriptedMessageBoxes;

class YearEndTransferTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        AddSubjects({{"1001", "现金"}, {"2001", "借款"}, {"3001", "基金"}});
        AddClasses({{"A", "现金"}});
        AddVoucher("05", "A001", {{"1001", 30.25}, {"2001", -30.25}});
        AddVoucher("06", "A002", {{"3001", 12}, {"1001", -12}});
        QString message;
        EXPECT_TRUE(CVoucherRecord::Review(message, "05", "A001", Db(), "101", {}));
        EXPECT_TRUE(CVoucherRecord::Review(message, "06", "A002", Db(), "101", {}));
        EXPECT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
        EXPECT_TRUE(AddRate("0002", {"20260105", Amount::FromDouble(100), Amount::FromDouble(827)}, Db()));
        EXPECT_TRUE(AddRate("0002", {"20260601", Amount::FromDouble(100), Amount::FromDouble(830)}, Db()));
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
    // Carries the one item of that code.
    QStringList Run(int code) {
        QList<CTransferItem> items;
        for (const CTransferItem &item : CollectTransferItems({&m_zw}))
            if (item.nCode == code)
                items << item;
        return RunTransferItems({&m_zw}, items, Db(), *m_next);
    }
    std::unique_ptr<platform::Database> m_next;
};

TEST_F(YearEndTransferTest, PreviousFileIsTheNearestOfTenYears) {
    const QString folder = File().Folder();
    EXPECT_EQ(FindPreviousYearFile(folder, 2027, "hsd").path, File().Path());
    EXPECT_EQ(FindPreviousYearFile(folder, 2036, "hsd").path, folder + "2027.hsd");
    EXPECT_EQ(FindPreviousYearFile(folder, 2038, "hsd").path, QString());
    // A file that is no year file is not taken, and is named with why.
    QFile damaged(folder + "2030.hsd");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a database");
    damaged.close();
    const CPreviousYearFile found = FindPreviousYearFile(folder, 2031, "hsd");
    EXPECT_EQ(found.path, folder + "2027.hsd");
    ASSERT_EQ(found.passedOver.size(), 1);
    EXPECT_EQ(found.passedOver[0].path, folder + "2030.hsd");
    EXPECT_TRUE(found.passedOver[0].why.startsWith(QStringLiteral("无法打开此文件！")))
        << found.passedOver[0].why.toStdString();
}

// A nearer year's file that is there but does not open (damaged, or holding another year than its
// name) is never passed over unsaid: it is named with why, and the older year is taken only after
// 是; 否 is the default. With no file that opens, the files that are there are named too.
TEST_F(YearEndTransferTest, AnOlderYearIsTakenOnlyWhenTheOperatorAgrees) {
    const QString folder = File().Folder();
    const auto shown = [&folder](const char *name) { return QDir::toNativeSeparators(folder + name); };
    QFile damaged(folder + "2028.hsd");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a database");
    damaged.close();
    for (const int answer : {platform::IDNO, platform::IDYES}) {
        ScriptedMessageBoxes boxes({answer});
        EXPECT_EQ(ChoosePreviousYearFile(folder, 2029, "hsd"),
                  answer == platform::IDYES ? folder + "2027.hsd" : QString());
        ASSERT_EQ(boxes.Shown().size(), 1);
        const QString text = boxes.Texts()[0];
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("下列较近年度的数据文件无法打开：\n“%1”：无法打开此文件！\n")
                                .arg(shown("2028.hsd"))))
            << text.toStdString();
        EXPECT_TRUE(
            text.endsWith(QStringLiteral("\n\n要跳过无法打开的文件，从2027年度的数据文件结转到2029年度吗？"
                                         "（2027年的余额将作为2029年的年初余额）")))
            << text.toStdString();
        EXPECT_EQ(boxes.Shown()[0].style,
                  unsigned(platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2));
    }
    {
        ScriptedMessageBoxes boxes; // the box's default button
        EXPECT_EQ(ChoosePreviousYearFile(folder, 2029, "hsd"), QString());
        EXPECT_EQ(boxes.Texts().size(), 1);
    }
    // 2027's file renamed 2030: both nearer files are named, nearest first, before 2026 is taken.
    m_next->Close();
    ASSERT_TRUE(QFile::rename(folder + "2027.hsd", folder + "2030.hsd"));
    const QString renamed =
        QStringLiteral("“%1”：文件名中的年度与实际账务年度不相符！\n文件名应当改为：“2027.hsd”")
            .arg(shown("2030.hsd"));
    {
        ScriptedMessageBoxes boxes({platform::IDYES});
        EXPECT_EQ(ChoosePreviousYearFile(folder, 2031, "hsd"), File().Path());
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(
            boxes.Texts()[0].startsWith(QStringLiteral("下列较近年度的数据文件无法打开：\n") + renamed +
                                        QStringLiteral("\n“%1”：无法打开此文件！").arg(shown("2028.hsd"))))
            << boxes.Texts()[0].toStdString();
        EXPECT_TRUE(boxes.Texts()[0].endsWith(QStringLiteral("从2026年度的数据文件结转到2031年度吗？"
                                                             "（2026年的余额将作为2031年的年初余额）")));
    }
    {
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(ChoosePreviousYearFile(folder, 2040, "hsd"), QString());
        EXPECT_EQ(boxes.Texts(), QStringList(QStringLiteral("无最近十年内的年度数据文件，无法结转!\n\n"
                                                            "下列年度数据文件无法打开：\n") +
                                             renamed));
        EXPECT_EQ(ChoosePreviousYearFile(folder, 2041, "hsd"), QString());
        EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("无最近十年内的年度数据文件，无法结转!"));
    }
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
    QStringList names;
    for (const CTransferItem &item : items)
        names << item.strName;
    // Each item's name, then what its routines work on.
    EXPECT_EQ(shown.filter(QStringLiteral("：")).size(), shown.size() - names.size());
    shown.removeIf([](const QString &s) { return s.contains(QStringLiteral("：")); });
    EXPECT_EQ(shown, names);
    const QStringList once = Contents(*m_next);
    EXPECT_TRUE(RunTransferItems({&m_zw}, items, Db(), *m_next).isEmpty());
    EXPECT_EQ(Contents(*m_next), once);
    EXPECT_TRUE(IsItemFilled(*m_next, items.at(6)));
    // One opening row per subject with a balance, with the year's balance.
    EXPECT_EQ(QueryStringValue(*m_next.get(), "Select Count(*) & '|' & Sum(F*MY) From P0 Where KNO='1001'"),
              QStringLiteral("1|18.25"));
    EXPECT_EQ(QueryIntValue(*m_next.get(), "Select Count(*) From P0"), 3);
    EXPECT_EQ(QueryStringValue(*m_next.get(), "Select T & '|' & MY2 From WBR"),
              QStringLiteral("20260601|830"));
    EXPECT_EQ(QueryIntValue(*m_next.get(), "Select Count(*) From SUBT"), 3);

    CRecordedLog log;
    LogTransfer(log, "2026", 2027);
    EXPECT_EQ(log.rows, (QList<CRecordedLog::Row>{{6, QStringLiteral("转账：2026到2027")}}));
}

// The new chart decides where a balance goes. A subject that became a parent or was left out
// has no place for its balance: the balances are then refused whole, each such subject named
// with its balance, and carried once the chart takes them. A balance that nets to zero needs no
// place and loses an old opening row.
TEST_F(YearEndTransferTest, BalancesWaitUntilTheNewChartTakesThemAll) {
    AddVoucher("07", "A003", {{"2001", 30.25}, {"3001", -30.25}});
    QString message;
    ASSERT_TRUE(CVoucherRecord::Review(message, "07", "A003", Db(), "101", {}));
    ASSERT_TRUE(Run(1000).isEmpty()); // the chart
    m_next->Execute("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                    "Values('1001-01','零用',2,'0','0','','0',0,0,'','','')",
                    platform::dbFailOnError);
    m_next->Execute("Delete From SUBT Where KNO='3001'", platform::dbFailOnError);
    // An opening row entered by hand for 2001, whose balance is now zero.
    m_next->Execute("Insert Into P0(TT,T,CER,RN,MRY,KNO,OPNO,F,MY,NU,MK,LY,bz) "
                    "Values('01','20270101','',0,'上年结转','2001','',-1,30.25,0,'4','0','0')",
                    platform::dbFailOnError);
    const QStringList failures = Run(1004);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("1001  借 18.25（有下级科目）")))
        << failures[0].toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("3001  贷 18.25（科目不存在）")))
        << failures[0].toStdString();
    EXPECT_EQ(QueryStringValue(*m_next.get(), "Select KNO & '|' & F*MY From P0"),
              QStringLiteral("2001|-30.25"));
    const QList<CUncarriedBalance> uncarried = UncarriedBalances(kAccountingCarryTables, Db(), *m_next);
    ASSERT_EQ(uncarried.size(), 2);
    EXPECT_EQ(uncarried[1].my, Amount::FromCents(-1825));

    // Once the chart takes them, the openings balance as the old year closed.
    m_next->Execute("Delete From SUBT Where KNO='1001-01'", platform::dbFailOnError);
    m_next->Execute("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                    "Values('3001','基金',1,'0','0','','0',0,0,'','','')",
                    platform::dbFailOnError);
    EXPECT_TRUE(Run(1004).isEmpty());
    EXPECT_EQ(QueryStringValue(*m_next.get(), "Select Count(*) & '|' & Sum(Round(F*MY*100,0)) From P0"),
              QStringLiteral("2|0"));
    EXPECT_EQ(QueryIntValue(*m_next.get(), "Select Count(*) From P0 Where KNO='2001'"), 0);
}

// A repeated carry replaces everything the one before carried, also the opening row of a subject
// that has no posted line any more: once 1002's only voucher was deleted (or its review
// cancelled), the second carry kept 1002's old opening of 50 and the openings were out by 50.
TEST_F(YearEndTransferTest, ARepeatedCarryReplacesEveryOpeningItCarriedBefore) {
    struct Case {
        const char *what;
        bool deleteVoucher; // else its review is cancelled
    };
    const Case cases[] = {{"voucher deleted", true}, {"review cancelled", false}};
    AddSubjects({{"1002", "银行"}});
    ASSERT_TRUE(Run(1000).isEmpty());
    const auto openings = [this] {
        QStringList rows;
        platform::Recordset rs(m_next.get());
        for (rs.Open("Select RTrim(KNO),F*MY From P0 Where CER='' Order By KNO"); !rs.IsEOF(); rs.MoveNext())
            rows << rs.GetText(0) + '|' + Amount::FromDouble(rs.GetDouble(1)).Text();
        return rows.join(' ');
    };
    const auto total = [this] {
        return QueryIntValue(*m_next, "Select Sum(Round(F*MY*100,0)) From P0 Where CER=''");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AddVoucher("07", "A003", {{"1002", 50}, {"2001", -50}});
        QString message;
        ASSERT_TRUE(CVoucherRecord::Review(message, "07", "A003", Db(), "101", {}));
        ASSERT_TRUE(Run(1004).isEmpty());
        EXPECT_EQ(openings(), QStringLiteral("1001|18.25 1002|50.00 2001|-80.25 3001|12.00"));
        EXPECT_EQ(total(), 0);

        ASSERT_TRUE(CVoucherRecord::CancelReview(message, "07", "A003", Db(), "101", {}));
        if (c.deleteVoucher) {
            ASSERT_TRUE(CVoucherRecord::Delete("07", "A003", Db(), true, "102", {}));
        }
        ASSERT_TRUE(Run(1004).isEmpty());
        EXPECT_EQ(openings(), QStringLiteral("1001|18.25 2001|-30.25 3001|12.00"));
        EXPECT_EQ(total(), 0);
        if (!c.deleteVoucher) {
            ASSERT_TRUE(CVoucherRecord::Delete("07", "A003", Db(), true, "102", {}));
        }
    }
    // An opening typed in for a subject the old year never had stays.
    m_next->Execute("Insert Into P0(TT,T,CER,RN,MRY,KNO,OPNO,F,MY,NU,MK,LY,bz) "
                    "Values('01','20270101','',0,'期 初 余 额','1002','101',1,7,0,'4','0','0')",
                    platform::dbFailOnError);
    ASSERT_TRUE(Run(1004).isEmpty());
    EXPECT_EQ(openings(), QStringLiteral("1001|18.25 1002|7.00 2001|-30.25 3001|12.00"));
}

// Openings are written only while the new year's first month is open: its closed months would
// otherwise change under it. The same holds for the single-entry books' openings.
TEST_F(YearEndTransferTest, NoOpeningsIntoAYearWhoseFirstMonthIsClosed) {
    ASSERT_TRUE(Run(1000).isEmpty());
    for (const int closed : {3, 1, 0}) {
        m_next->Execute("Update SysTab Set MM=?", {closed}, platform::dbFailOnError);
        const QStringList failures = Run(1004);
        if (closed > 0) {
            ASSERT_EQ(failures.size(), 1) << closed;
            EXPECT_EQ(failures[0],
                      QStringLiteral("会计账余额：本年度第1个业务月已经结账，上年余额不能再结转！"));
            EXPECT_EQ(QueryIntValue(*m_next.get(), "Select Count(*) From P0"), 0) << closed;
        } else {
            EXPECT_TRUE(failures.isEmpty());
            EXPECT_EQ(QueryIntValue(*m_next.get(), "Select Count(*) From P0"), 3);
        }
    }
}

// The status line names what each routine works on.
TEST_F(YearEndTransferTest, StatusNamesEachRateAndBalance) {
    ASSERT_TRUE(Run(1000).isEmpty());
    ASSERT_TRUE(Run(1100).isEmpty());
    QStringList shown;
    for (const int code : {1101, 1004}) {
        QList<CTransferItem> items;
        for (const CTransferItem &item : CollectTransferItems({&m_zw}))
            if (item.nCode == code)
                items << item;
        EXPECT_TRUE(RunTransferItems({&m_zw}, items, Db(), *m_next, [&shown](const QString &s) {
                        shown << s;
                    }).isEmpty());
    }
    EXPECT_EQ(shown, (QStringList{"外币汇率", "结转外币汇率：0002", "会计账余额", "结转分类账余额：1001",
                                  "结转分类账余额：2001", "结转分类账余额：3001"}));
}

// An unfinished year is carried only when the operator says so, and only the system
// administrator carries a year at all.
TEST_F(YearEndTransferTest, AnUnfinishedYearIsCarriedOnlyAfterAsking) {
    AddSubjects({{"4001", "拨款收入"}});
    AddVoucher("08", "A004", {{"1001", 100}, {"4001", -100}});
    QString message;
    ASSERT_TRUE(CVoucherRecord::Review(message, "08", "A004", Db(), "101", {}));
    // An unbalanced voucher not reviewed, and January closed only.
    AddVoucher("09", "A005", {{"1001", 5}, {"2001", -4}});
    Exec("Update SysTab Set MM=1");
    const QList<CTransferItem> items = CollectTransferItems({&m_zw});
    CLoginSession admin, clerk;
    ASSERT_TRUE(admin.Open(m_next->GetName(), "101", false, "hsd"));
    ASSERT_TRUE(clerk.Open(m_next->GetName(), "102", false, "hsd"));
    QStringList failures;
    {
        ScriptedMessageBoxes boxes({platform::IDNO});
        EXPECT_FALSE(TransferYearEndItems(admin, {&m_zw}, items, Db(), *m_next, failures));
        ASSERT_EQ(boxes.Shown().size(), 1);
        const QString &question = boxes.Shown()[0].text;
        for (const char *part :
             {"未结账的月份：02月至12月", "未记账的凭证：1张（09_A005）",
              "余额不为零的收入、支出科目：\n    4001  拨款收入  贷 100.00", "仍要结转吗？"})
            EXPECT_TRUE(question.contains(QString::fromUtf8(part))) << question.toStdString();
        EXPECT_EQ(boxes.Shown()[0].style & platform::MB_DEFMASK, unsigned(platform::MB_DEFBUTTON2));
        EXPECT_EQ(QueryIntValue(*m_next.get(), "Select Count(*) From SUBT"), 0);
    }
    {
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(TransferYearEndItems(clerk, {&m_zw}, items, Db(), *m_next, failures));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("只有系统管理员才能进行年末转账！")});
        EXPECT_EQ(QueryIntValue(*m_next.get(), "Select Count(*) From SUBT"), 0);
    }
    {
        ScriptedMessageBoxes boxes({platform::IDYES});
        EXPECT_TRUE(TransferYearEndItems(admin, {&m_zw}, items, Db(), *m_next, failures));
        EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
        EXPECT_EQ(QueryIntValue(*m_next.get(), "Select Count(*) From SUBT"), 4);
    }
    // A finished year is carried without a question.
    Exec("Delete From P0 Where TT='09'");
    Exec("Delete From CERDIR Where TT='09'");
    AddVoucher("10", "A006", {{"4001", 100}, {"3001", -100}});
    ASSERT_TRUE(CVoucherRecord::Review(message, "10", "A006", Db(), "101", {}));
    Exec("Update SysTab Set MM=12");
    EXPECT_TRUE(UnfinishedYearNotes(Db()).isEmpty()) << UnfinishedYearNotes(Db()).join('\n').toStdString();
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(TransferYearEndItems(admin, {&m_zw}, items, Db(), *m_next, failures));
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(YearEndTransferTest, AFailingItemIsReportedAndLeavesTheFileAsBefore) {
    QList<CTransferItem> items = CollectTransferItems({&m_zw});
    m_next->ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON P0 WHEN "
                                               "NEW.KNO='3001' BEGIN SELECT RAISE(ABORT,'refused'); END"));
    const QStringList failures = RunTransferItems({&m_zw}, items, Db(), *m_next);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("会计账余额：")));
    // The balances are all or none; the other items were carried.
    EXPECT_EQ(QueryIntValue(*m_next.get(), "Select Count(*) From P0"), 0);
    EXPECT_EQ(QueryIntValue(*m_next.get(), "Select Count(*) From SUBT"), 3);
    EXPECT_EQ(QueryIntValue(*m_next.get(), "Select Count(*) From CERCLS"), 1);
}

} // namespace
