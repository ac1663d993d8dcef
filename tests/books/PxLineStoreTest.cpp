// The single-entry line store on a real year file: saving and loading per operator, date and
// account-month, the stored columns, refusals of lines with problems, a failed write and a
// second writer leaving everything as it was, and the opening balance of a month.
#include "app/PxLineStore.h"
#include "app/DataAccess.h"
#include "app/Money.h"
#include "app/StorableValues.h"
#include "books/XmDataType.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/YearFileFixture.h"

#include <QProcess>
#include <QVariant>

namespace {

using platform::dbFailOnError;

CPxLineRecord L(const char *date, const char *account, const char *summary, const char *mark, int f,
                double my, double nu = 0) {
    CPxLineRecord r;
    r.sDate = QString::fromUtf8(date);
    r.sAccount = QString::fromUtf8(account);
    r.sSummary = QString::fromUtf8(summary);
    r.sMark = QString::fromUtf8(mark);
    r.nDirection = f;
    r.amount = Amount::FromDouble(my);
    r.quantity = Quantity::FromDouble(nu);
    return r;
}

class PxLineStoreTest : public YearFileFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_xm}; }
    void SetUp() override {
        YearFileFixture::SetUp();
        File().AddOperator(QStringLiteral("103"), QStringLiteral("王五"), {});
        // An opening row and another operator's line that no save of 102 may touch.
        Exec("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
             "Values('20260101','',0,'上年结转','1001',1,500,0,'4','01','102','0','0')");
        Exec("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
             "Values('20260305','0',5,'别人的','1001',-1,30,0,'4','03','103','0','0')");
    }
    void Exec(const char *sql) { Db().Execute(QString::fromUtf8(sql), dbFailOnError); }
    // Every stored row as "T|CER|RN|MRY|KNO|F|MY|NU|MK|TT|OPNO".
    QStringList Stored() {
        QStringList rows;
        platform::Recordset(&Db()).Scan(
            QStringLiteral("Select T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO From PX Order By OPNO,T,RN"),
            [&rows](const platform::RowView &r) {
                rows << QStringList{r.GetTrimmedText(0),
                                    r.GetTrimmedText(1),
                                    QString::number(r.GetInt(2)),
                                    r.GetTrimmedText(3),
                                    r.GetTrimmedText(4),
                                    QString::number(r.GetInt(5)),
                                    Amount::FromDouble(r.GetDouble(6)).Text(),
                                    Quantity::FromDouble(r.GetDouble(7)).Text(),
                                    r.GetTrimmedText(8),
                                    r.GetTrimmedText(9),
                                    r.GetTrimmedText(10)}
                            .join(QLatin1Char('|'));
            });
        return rows;
    }
    // What a window that loads the lines of the key now may replace.
    CPxLoadedLines LoadedNow(const QString &account, const QString &dateOrMonth, const QString &operatorNo,
                             bool byAccount) {
        CPxLineArray lines;
        LoadPxLines(account, dateOrMonth, lines, Db(), operatorNo, byAccount);
        return PxLoadedLines(account, dateOrMonth, operatorNo, byAccount, lines);
    }
    static QStringList Texts(const CPxLineArray &lines) {
        QStringList out;
        for (const CPxLineRecord &r : lines)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(r.sDate, r.sAccount, r.sSummary, r.sMark, r.sOperator,
                            QString::number(r.nDirection), r.amount.Text());
        return out;
    }
    CXmDataType m_xm;
};

TEST_F(PxLineStoreTest, SavesTheOperatorsLinesOfADateAndLoadsThemBackPerOperatorOrAccount) {
    platform::ScriptedMessageBoxes boxes;
    // 102 has no lines of the day yet.
    CPxLoadedLines loaded =
        PxLoadedLines(QString(), QStringLiteral("20260305"), QStringLiteral("102"), false, {});
    const CPxLineArray lines{L("", "1001", "收款", "0", 1, 100.005),
                             L("", "1002", "", "1", -1, 0, 0.00005),    // a quantity alone is a value
                             L("", "", "空行", "0", 1, 0.004, 0.00004), // nothing in cents: left out
                             L("", "1001", "双方", "2", -1, 12.34)};
    ASSERT_EQ(
        SavePxLines(QString(), QStringLiteral("20260305"), lines, Db(), QStringLiteral("102"), false, loaded),
        PxSaveResult::Saved);
    const QStringList opening{"20260101||0|上年结转|1001|1|500.00|0.0000|4|01|102"};
    const QString other = QStringLiteral("20260305|0|5|别人的|1001|-1|30.00|0.0000|4|03|103");
    EXPECT_EQ(Stored(), opening + QStringList({"20260305|0|1|收款|1001|1|100.01|0.0000|4|03|102",
                                               "20260305|1|2||1002|-1|0.00|0.0001|0|03|102",
                                               "20260305|2|3|双方|1001|-1|12.34|0.0000|4|03|102", other}));
    CPxLineArray byDate;
    LoadPxLines(QString(), QStringLiteral("20260305"), byDate, Db(), QStringLiteral("102"), false);
    EXPECT_EQ(Texts(byDate), QStringList({"20260305|1001|收款|0|102|1|100.01", "20260305|1002||1|102|-1|0.00",
                                          "20260305|1001|双方|2|102|-1|12.34"}));
    EXPECT_EQ(loaded.Get().lines, byDate); // what the save stored is what the next save replaces
    CPxLineArray byAccount;
    LoadPxLines(QStringLiteral("1001"), QStringLiteral("202603"), byAccount, Db(), QStringLiteral("102"),
                true);
    EXPECT_EQ(Texts(byAccount),
              QStringList({"20260305|1001|收款|0|102|1|100.01", "20260305|1001|双方|2|102|-1|12.34",
                           "20260305|1001|别人的|0|103|-1|30.00"}));
    // What was loaded saves back unchanged; an empty array then removes only 102's lines.
    ASSERT_EQ(SavePxLines(QString(), QStringLiteral("20260305"), byDate, Db(), QStringLiteral("102"), false,
                          loaded),
              PxSaveResult::Saved);
    CPxLineArray again;
    LoadPxLines(QString(), QStringLiteral("20260305"), again, Db(), QStringLiteral("102"), false);
    EXPECT_EQ(again, byDate);
    ASSERT_EQ(
        SavePxLines(QString(), QStringLiteral("20260305"), {}, Db(), QStringLiteral("102"), false, loaded),
        PxSaveResult::Saved);
    EXPECT_EQ(Stored(), opening + QStringList{other});
    EXPECT_TRUE(loaded.Get().lines.isEmpty());
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(PxLineStoreTest, ByAccountTheLinesKeepTheirDatesAndBusinessMonthsAndAreOnlyTheOperatorsOwn) {
    // April starts on 26 March.
    Exec("Update SysCsTab Set CsVal='20260326' Where CS=4 And CsN=4");
    platform::ScriptedMessageBoxes boxes;
    const CPxLineArray lines{L("20260331", "", "月末", "0", 1, 1.00),
                             L("20260302", "9999", "早", "0", -1, 2.50)};
    CPxLoadedLines loaded =
        PxLoadedLines(QStringLiteral("1001"), QStringLiteral("202603"), QStringLiteral("102"), true, {});
    ASSERT_EQ(SavePxLines(QStringLiteral("1001"), QStringLiteral("202603"), lines, Db(),
                          QStringLiteral("102"), true, loaded),
              PxSaveResult::Saved);
    EXPECT_EQ(Stored(), QStringList({"20260101||0|上年结转|1001|1|500.00|0.0000|4|01|102",
                                     "20260302|0|2|早|1001|-1|2.50|0.0000|4|03|102",
                                     "20260331|0|1|月末|1001|1|1.00|0.0000|4|04|102",
                                     "20260305|0|5|别人的|1001|-1|30.00|0.0000|4|03|103"}));
}

TEST_F(PxLineStoreTest, LinesWithProblemsRefuseTheWholeSave) {
    const QStringList before = Stored();
    struct Case {
        bool byAccount;
        const char *account, *dateOrMonth;
        CPxLineRecord bad;
        const char *problem;
    } cases[] = {
        {false, "", "20260305", L("", "", "无代码", "0", 1, 5.00), "第2行：没有账户代码\n一共有 1 行"},
        {false, "", "20260305", L("", " ", "空白代码", "0", 1, 0, 1.5), "第2行：没有账户代码\n一共有 1 行"},
        {true, "", "202603", L("20260305", "1001", "无账户", "0", 1, 5.00),
         "第1行：没有账户代码\n第2行：没有账户代码\n一共有 2 行"},
        {true, "1001", "202603", L("2026035", "", "短日期", "0", 1, 5.00), "第2行：日期不正确\n一共有 1 行"},
        {false, "", "2026-3-5", L("", "1001", "日期", "0", 1, 5.00),
         "第1行：日期不正确\n第2行：日期不正确\n一共有 2 行"},
        {false, "", "20260305", L("", "1001", "无方向", "0", 0, 5.00), "第2行：借贷方向不正确\n一共有 1 行"},
        // The DOUBLE column keeps every cent only below 2^46 yuan: from 10^13 on a line is refused.
        {false, "", "20260305", L("", "1001", "太大", "0", 1, 1e13),
         "第2行：金额10,000,000,000,000.00超出了能精确保存的范围（须小于10万亿元）\n一共有 1 行"},
        {true, "1001", "202603", L("20260305", "", "太大", "0", -1, -7.0368744177664e13),
         "第2行：金额-70,368,744,177,664.00超出了能精确保存的范围（须小于10万亿元）\n一共有 1 行"},
        {false, "", "20260305", L("", "1001", "数量太大", "0", 1, 1.00, 1e11),
         "第2行：数量或外币100,000,000,000超出了能精确保存的范围（须小于1000亿）\n一共有 1 行"}};
    for (const Case &c : cases) {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        const CPxLineArray lines{L("20260305", "1001", "好的", "0", 1, 1.00), c.bad};
        CPxLoadedLines loaded = PxLoadedLines(QString::fromUtf8(c.account), QString::fromUtf8(c.dateOrMonth),
                                              QStringLiteral("103"), c.byAccount, {});
        EXPECT_EQ(SavePxLines(QString::fromUtf8(c.account), QString::fromUtf8(c.dateOrMonth), lines, Db(),
                              QStringLiteral("103"), c.byAccount, loaded),
                  PxSaveResult::Refused)
            << c.problem;
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QString::fromUtf8(c.problem) + QStringLiteral("记录有问题\n存盘失败！")});
        EXPECT_EQ(Stored(), before) << c.problem;
    }
}

TEST_F(PxLineStoreTest, AFailedWriteAfterTheDeleteKeepsEveryStoredLine) {
    const QStringList before = Stored();
    // The second summary is too long for its column: the insert fails after the delete ran.
    const CPxLineArray lines{L("", "1001", "新的", "0", 1, 1.00),
                             L("", "1001", QString(41, u'长').toUtf8().constData(), "0", 1, 2.00)};
    CPxLoadedLines loaded = LoadedNow(QString(), QStringLiteral("20260305"), QStringLiteral("103"), false);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_EQ(
        SavePxLines(QString(), QStringLiteral("20260305"), lines, Db(), QStringLiteral("103"), false, loaded),
        PxSaveResult::Failed);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].startsWith(QStringLiteral("存盘失败！\n输入的内容太长：")))
        << boxes.Texts()[0].toStdString();
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(Db().InTransaction());
}

// A delete refused for another reason than a file another copy holds (here a file that cannot be
// written) is no save in progress elsewhere: the operator is told why.
TEST_F(PxLineStoreTest, ADeleteThatFailsForAnotherReasonSaysWhy) {
    const QStringList before = Stored();
    CPxLoadedLines loaded = LoadedNow(QString(), QStringLiteral("20260305"), QStringLiteral("103"), false);
    Db().ExecuteNativeSchema(QStringLiteral("PRAGMA query_only=1"));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_EQ(SavePxLines(QString(), QStringLiteral("20260305"), {L("", "1001", "新的", "0", 1, 1.00)}, Db(),
                          QStringLiteral("103"), false, loaded),
              PxSaveResult::Failed);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].startsWith(QStringLiteral("存盘失败！\n")))
        << boxes.Texts()[0].toStdString();
    EXPECT_TRUE(boxes.Texts()[0].contains(QLatin1String("readonly"))) << boxes.Texts()[0].toStdString();
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(Db().InTransaction());
}

// Run as a child process by the test below: another running copy in the middle of its save.
TEST(PxLineStoreChild, SaveHeldOpen) {
    const QString path = qEnvironmentVariable("TQ_PX_CHILD_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    platform::Database db;
    db.Open(path);
    db.BeginTrans();
    db.Execute(QStringLiteral("Delete From PX Where T='20260305' And RN>0 And Opno='103'"), dbFailOnError);
    db.Execute(QStringLiteral("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                              "Values('20260305','0',1,'另一份','1002',1,8,0,'4','03','103','0','0')"),
               dbFailOnError);
    testsupport::SignalParent("saving");
    ASSERT_TRUE(testsupport::WaitForParent());
    db.CommitTrans();
}

TEST_F(PxLineStoreTest, ASecondWriterIsToldSomeoneIsSavingAndChangesNothing) {
    if (!qEnvironmentVariable("TQ_PX_CHILD_FILE").isEmpty())
        GTEST_SKIP();
    const QStringList before = Stored();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TQ_PX_CHILD_FILE"), File().Path());
    QProcess child;
    ASSERT_TRUE(testsupport::StartChild(child, QStringLiteral("PxLineStoreChild.SaveHeldOpen"), env));
    ASSERT_TRUE(testsupport::WaitForChild(child, "saving").ok) << child.readAll().toStdString();
    Db().SetBusyTimeout(100);
    const CPxLineArray mine{L("", "1001", "我的", "0", 1, 1.00)};
    CPxLoadedLines loaded =
        PxLoadedLines(QString(), QStringLiteral("20260305"), QStringLiteral("102"), false, {});
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_EQ(SavePxLines(QString(), QStringLiteral("20260305"), mine, Db(), QStringLiteral("102"), false,
                              loaded),
                  PxSaveResult::Busy);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("有人正在存盘！")});
        EXPECT_FALSE(Db().InTransaction());
    }
    testsupport::SignalChild(child);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    // The other copy's save went through whole (it replaced 103's line of the day); ours changed
    // nothing and can be made again.
    EXPECT_EQ(Stored(), QStringList({before.first(), "20260305|0|1|另一份|1002|1|8.00|0.0000|4|03|103"}));
    platform::ScriptedMessageBoxes boxes;
    EXPECT_EQ(
        SavePxLines(QString(), QStringLiteral("20260305"), mine, Db(), QStringLiteral("102"), false, loaded),
        PxSaveResult::Saved);
}

// Two windows of operator 103 on one day and one of his account 1001 in March, each saving the
// lines it loaded: a save replaces his lines only while they are stored as its window loaded them
// (or as its own last save stored them), in whatever order; otherwise it writes nothing and says
// so. Other operators' lines are no part of the check.
TEST_F(PxLineStoreTest, ASaveReplacesTheOperatorsLinesOnlyWhileTheyAreStoredAsItsWindowLoadedThem) {
    Exec("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
         "Values('20260310','0',1,'102的','1001',1,7,0,'4','03','102','0','0')");
    const QString day = QStringLiteral("20260305"), month = QStringLiteral("202603"),
                  me = QStringLiteral("103");
    const CPxLineRecord his = L("", "1001", "别人的", "0", -1, 30.00);
    CPxLoadedLines a = LoadedNow(QString(), day, me, false);
    CPxLoadedLines b = a;
    CPxLoadedLines account = LoadedNow(QStringLiteral("1001"), month, me, true);
    ASSERT_EQ(account.Get().lines.size(), 1); // 103's line only: 102's is no part of his save

    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
    ASSERT_EQ(SavePxLines(QString(), day, {his, L("", "1001", "收款", "0", 1, 200.00)}, Db(), me, false, b),
              PxSaveResult::Saved);
    const QStringList afterB = Stored();
    const CPxLineArray aLoaded = a.Get().lines, accountLoaded = account.Get().lines;
    EXPECT_EQ(SavePxLines(QString(), day, {his, L("", "1002-1", "付款", "0", -1, 50.00)}, Db(), me, false, a),
              PxSaveResult::Changed);
    EXPECT_EQ(SavePxLines(QStringLiteral("1001"), month, {L("20260305", "", "别人的", "0", -1, 40.00)}, Db(),
                          me, true, account),
              PxSaveResult::Changed);
    EXPECT_EQ(boxes.Texts(),
              QStringList({"2026年03月05日的账簿记录已被其他窗口或其他程序修改，未存盘！\n"
                           "本窗口录入的内容仍保留，请重新打开这一天的记录，对照后再录入。",
                           "账户1001在2026年03月的账簿记录已被其他窗口或其他程序修改，未存盘！\n"
                           "本窗口录入的内容仍保留，请重新打开该账户这个月的记录，对照后再录入。"}));
    EXPECT_EQ(Stored(), afterB);
    EXPECT_EQ(a.Get().lines, aLoaded);
    EXPECT_EQ(account.Get().lines, accountLoaded);
    EXPECT_FALSE(Db().InTransaction());

    // Opened again, the account window saves, whatever 102 changed meanwhile (his lines are no part
    // of what it may replace), and the window's own lines are now those it stored.
    account = LoadedNow(QStringLiteral("1001"), month, me, true);
    Exec("Update PX Set MY=8 Where OPNO='102' And RN>0");
    platform::ScriptedMessageBoxes none;
    const CPxLineArray accountLines{L("20260305", "", "收款", "0", 1, 200.00),
                                    L("20260305", "", "别人的", "0", -1, 30.00),
                                    L("20260320", "", "新的", "0", 1, 1.00)};
    ASSERT_EQ(SavePxLines(QStringLiteral("1001"), month, accountLines, Db(), me, true, account),
              PxSaveResult::Saved);
    EXPECT_EQ(Texts(account.Get().lines),
              QStringList({"20260305|1001|收款|0|103|1|200.00", "20260305|1001|别人的|0|103|-1|30.00",
                           "20260320|1001|新的|0|103|1|1.00"}));
    // B's lines of the day are stored as it stored them, only in another order: its next save
    // goes through.
    ASSERT_EQ(SavePxLines(QString(), day, {his}, Db(), me, false, b), PxSaveResult::Saved);
    EXPECT_EQ(Texts(b.Get().lines), QStringList{"20260305|1001|别人的|0|103|-1|30.00"});
    EXPECT_TRUE(none.Texts().isEmpty()) << none.Texts().join('\n').toStdString();
}

TEST_F(PxLineStoreTest, TheOpeningBalanceOfAMonthCountsOpeningRowsAndEarlierCountedLinesOfThatAccountOnly) {
    platform::ScriptedMessageBoxes boxes;
    CPxLoadedLines loaded =
        PxLoadedLines(QString(), QStringLiteral("20260210"), QStringLiteral("102"), false, {});
    ASSERT_EQ(SavePxLines(QString(), QStringLiteral("20260210"),
                          {L("", "1001", "", "0", 1, 0.10), L("", "1001", "", "1", 1, 1000.00),
                           L("", "1001-01", "", "0", 1, 7.00), L("", "1001", "", "2", -1, 0.30)},
                          Db(), QStringLiteral("102"), false, loaded),
              PxSaveResult::Saved);
    struct Case {
        const char *account, *month;
        double balance;
    } cases[] = {{"1001", "202601", 500.00}, {"1001", "202602", 500.00},  {"1001", "202603", 499.80},
                 {"1001", "202604", 469.80}, {"1001-01", "202603", 7.00}, {"1002", "202603", 0.0}};
    for (const Case &c : cases)
        EXPECT_EQ(QueryPxOpeningBalance(QString::fromUtf8(c.account), QString::fromUtf8(c.month), Db()),
                  Amount::FromDouble(c.balance))
            << c.account << " " << c.month;
}

// The statements the chart's edits and the year-end carry use: an opening row written, read
// and summed with its sign, removed; a code change that moves the code and its sub-accounts only.
TEST_F(PxLineStoreTest, OpeningRowsAndCodeChangesOfTheAccounts) {
    InsertPxOpeningRow(QStringLiteral("20260101"), QStringLiteral("期 初 余 额"), QStringLiteral("1001-01"),
                       -1, Amount::FromDouble(0.1), Quantity::FromDouble(2.5), QStringLiteral("102"), Db());
    Amount amount;
    Quantity quantity;
    EXPECT_EQ(LoadPxOpeningRow(QStringLiteral("1001-01"), Db(), amount, quantity), -1);
    EXPECT_EQ(amount, Amount::FromCents(10));
    EXPECT_EQ(quantity, Quantity::FromUnits(25000));
    EXPECT_EQ(LoadPxOpeningRow(QStringLiteral("1002"), Db(), amount, quantity), 0);
    QStringList scanned;
    ScanPxOpeningRows({}, Db(), [&](const QString &kno, Amount my, Quantity nu) {
        scanned << kno + QLatin1Char('|') + my.Text() + QLatin1Char('|') + nu.Text();
    });
    EXPECT_EQ(scanned, (QStringList{"1001|500.00|0.0000", "1001-01|-0.10|-2.5000"}));

    Exec("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
         "Values('20260305','0',1,'x','10011',1,1,0,'4','03','102','0','0')");
    MovePxAccountCodes(QStringLiteral("1009"), QStringLiteral("1001"), Db());
    EXPECT_EQ(QueryStringValue(
                  Db(), QStringLiteral("Select Min(KNO) & ',' & Max(KNO) From PX Where KNO Like '1009*'")),
              QStringLiteral("1009,1009-01"));
    EXPECT_EQ(QueryCount(Db(), QStringLiteral("Select Count(*) From PX Where KNO='10011'")), 1);
    EXPECT_EQ(DeletePxOpeningRows(QStringLiteral("1009-01"), Db()), 1);
    EXPECT_EQ(QueryCount(Db(), QStringLiteral("Select Count(*) From PX Where KNO Like '1009*'")), 2);
}

// An opening row and an interest line beyond what the file keeps to the cent are refused, naming
// the account, and nothing is written.
TEST_F(PxLineStoreTest, OpeningAndInterestRowsTheFileCannotKeepAreRefused) {
    const QStringList before = Stored();
    const Amount tooLarge = Amount::FromCents(1'000'000'000'000'000);
    const QString why =
        QStringLiteral("：金额10,000,000,000,000.00超出了能精确保存的范围（须小于10万亿元），不能存盘！");
    try {
        InsertPxOpeningRow(QStringLiteral("20260101"), QStringLiteral("期初"), QStringLiteral("1001-01"), 1,
                           tooLarge, Quantity(), QStringLiteral("102"), Db());
        ADD_FAILURE() << "opening row stored";
    } catch (const UnstorableValueError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("账户1001-01的期初余额") + why);
    }
    try {
        AppendPxLine(QStringLiteral("20260331"), QStringLiteral("利息"), QStringLiteral("1001"), -1,
                     -tooLarge, QStringLiteral("03"), QStringLiteral("102"), Db());
        ADD_FAILURE() << "interest line stored";
    } catch (const UnstorableValueError &e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("账户1001在20260331的“利息”：金额-10,000,000,000,000.00超出了能精确保存的范围"
                           "（须小于10万亿元），不能存盘！"));
    }
    EXPECT_EQ(Stored(), before);
}

TEST(PxLineRecordTest, RecordsAreEqualByTheirTextsDirectionCentsAndTenThousandths) {
    const CPxLineRecord base = L("20260305", "1001", "摘要", "0", 1, 10.00, 2.5);
    struct Case {
        CPxLineRecord other;
        bool equal;
    } cases[] = {{L("20260305", "1001", "摘要", "0", 1, 10.001, 2.50001), true},
                 {L("20260305", "1001", "摘要", "0", 1, 10.01, 2.5), false},
                 {L("20260305", "1001", "摘要", "0", 1, 10.00, 2.5001), false},
                 {L("20260305", "1001", "摘要", "2", 1, 10.00, 2.5), false},
                 {L("20260305", "1001", "摘要 ", "0", 1, 10.00, 2.5), false},
                 {L("20260305", "1001", "摘要", "0", -1, 10.00, 2.5), false}};
    for (const Case &c : cases) {
        EXPECT_EQ(base == c.other, c.equal) << c.other.amount.Text().toStdString();
        EXPECT_EQ(base != c.other, !c.equal);
    }
    CPxLineRecord reset = base;
    reset.Reset();
    EXPECT_EQ(reset, CPxLineRecord());
    EXPECT_TRUE(reset.sDate.isEmpty() && reset.nDirection == 0 && reset.amount.IsZero());
}

} // namespace
