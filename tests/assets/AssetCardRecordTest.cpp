// The card record on a year file: stored and read back as typed, its balances from the posted
// books, the codes of a group, comparison, the checks before a save, the save itself and one
// window's saves one after another.
#include "assets/AssetCardRecord.h"
#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "assets/AstCardDoc.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "tests/assets/AssetsFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class AssetCardRecordTest : public AssetsFixture {};

TEST_F(AssetCardRecordTest, ACardIsReadBackAsTypedWithItsNamesAndPostedBalances) {
    CAssetCardRecord card = Card("1501-1", kSumOfYears, 20, 500, 1, "202401");
    card.bz = QStringLiteral("它's \"引号\" 'x'");
    card.ggtz = QStringLiteral("砖混");
    card.mmy = Amount::FromDouble(98000.5);
    card.my = 7.25;
    AddCard(card);
    // Only posted lines count; the accumulated depreciation is the credit balance of MO.
    AddPosted("01", "A001", {{"1501-1", 100000}, {"1001", -100000}});
    AddPosted("02", "A001", {{"5001-1", 300}, {"1502-1", -300}});
    AddVoucher("02", "A002", {{"5001-1", 999}, {"1502-1", -999}});

    CAssetCardRecord read;
    ASSERT_TRUE(read.Load(true, "1501-1", Db()));
    EXPECT_EQ(read.bz, card.bz);
    EXPECT_EQ(read.method, kSumOfYears);
    EXPECT_EQ(read.mmy, card.mmy);
    EXPECT_EQ(read.my, 7.25);
    EXPECT_EQ(read.fullNameKNO, QStringLiteral("固定资产/房屋"));
    EXPECT_EQ(read.fullNameZO, QStringLiteral("管理费用/折旧费"));
    EXPECT_EQ(read.value, Amount::FromDouble(100000));
    EXPECT_EQ(read.accumulatedDepreciation, Amount::FromDouble(300));

    // A method that is no digit reads as the first method; a code without card reads nothing.
    Db().Execute(QStringLiteral("Update AST Set K='x'"), platform::dbFailOnError);
    ASSERT_TRUE(read.Load(true, "1501-1", Db()));
    EXPECT_EQ(read.method, kStraightLine);
    EXPECT_FALSE(read.Load(true, "1501-2", Db()));
    EXPECT_TRUE(read.KNO.isEmpty());
}

TEST_F(AssetCardRecordTest, CodesOfAGroupAndComparison) {
    AddSubject("15", "组");
    AddSubject("15-1", "甲");
    for (const char *code : {"15-1", "1501", "1501-2"})
        AddCard(Card(code, 0, 5, 0, 1, "202401"));
    QStringList codes, names;
    EXPECT_EQ(LoadAssetCodes("15", codes, names, Db()), 1);
    EXPECT_EQ(codes, QStringList{"15-1"});
    EXPECT_EQ(names, QStringList{"甲"});
    EXPECT_EQ(LoadAssetCodes("", codes, names, Db()), 3);
    EXPECT_EQ(codes, QStringList({"15-1", "1501", "1501-2"}));
    EXPECT_EQ(names, QStringList({"甲", "固定资产", "设备"}));

    CAssetCardRecord a = Card("1501-1", 0, 5, 0, 1, "202401"), b = a;
    // The measures hold the millionths they are entered with: a stored value off by less than half
    // a millionth reads as the same card, one millionth more is a change.
    b.uy = CardMeasure::FromDouble(5.0000001);
    EXPECT_TRUE(a.IsEqual(b));
    b.uy = CardMeasure::FromDouble(5.000001);
    EXPECT_FALSE(a.IsEqual(b));
    b = a;
    b.dw = QStringLiteral("Tai");
    a.dw = QStringLiteral("tai");
    EXPECT_TRUE(a != b);
}

TEST_F(AssetCardRecordTest, ChecksBeforeASave) {
    AddSubject("1501-1-1", "楼"); // 1501-1 is no lowest-level subject any more
    struct Case {
        const char *what;
        std::function<void(CAssetCardRecord &)> change;
        int control;
        const char *message;
    } cases[] = {
        {"a good card", [](CAssetCardRecord &) {}, 0, ""},
        {"negative residual", [](CAssetCardRecord &c) { c.zy = Amount::FromDouble(-0.01); }, 1019,
         "残值应不小于零！"},
        {"negative period", [](CAssetCardRecord &c) { c.zt = CardMeasure::FromDouble(-0.001); }, 1025,
         "本期折旧期长(或工作量)应不小于零！"},
        {"negative life", [](CAssetCardRecord &c) { c.uy = CardMeasure::FromDouble(-1); }, 1024,
         "使用年限(或总工作量)应不小于零！"},
        {"quantity 0.9999 passes", [](CAssetCardRecord &c) { c.nu = CardMeasure::FromDouble(0.9999); }, 0,
         ""},
        {"quantity 0.9998", [](CAssetCardRecord &c) { c.nu = CardMeasure::FromDouble(0.9998); }, 1015,
         "数量应不小于1！"},
        {"negative price", [](CAssetCardRecord &c) { c.mmy = Amount::FromDouble(-1); }, 1017,
         "买价应不小于零！"},
        {"negative installation", [](CAssetCardRecord &c) { c.Amy = Amount::FromDouble(-1); }, 1018,
         "安装费应不小于零！"},
        // From 10^13 yuan on the file's double column no longer keeps every cent.
        {"price of 10^13 yuan", [](CAssetCardRecord &c) { c.mmy = *Amount::Parse(u"10000000000000"); }, 1017,
         "买价10,000,000,000,000.00超出了能精确保存的范围（须小于10万亿元），不能存盘！"},
        {"installation of 10^13 yuan", [](CAssetCardRecord &c) { c.Amy = *Amount::Parse(u"10000000000000"); },
         1018, "安装费10,000,000,000,000.00超出了能精确保存的范围（须小于10万亿元），不能存盘！"},
        {"residual of 10^13 yuan", [](CAssetCardRecord &c) { c.zy = *Amount::Parse(u"10000000000000"); },
         1019, "残值10,000,000,000,000.00超出了能精确保存的范围（须小于10万亿元），不能存盘！"},
        {"amounts a cent below 10^13 yuan pass",
         [](CAssetCardRecord &c) { c.mmy = c.Amy = c.zy = *Amount::Parse(u"9999999999999.99"); }, 0, ""},
        // A figure of 14 integer digits whose nearest double is 10^14 would read back as one the
        // card cannot show.
        {"a life the file keeps as 10^14",
         [](CAssetCardRecord &c) { c.uy = *CardMeasure::Parse(u"99,999,999,999,999.995"); }, 1024,
         "使用年限或总工作量99,999,999,999,999.995存入年度文件后为100000000000000，"
         "超出了卡片能显示的范围（整数部分最多14位），不能存盘！"},
        {"a quantity the file keeps as 10^14",
         [](CAssetCardRecord &c) { c.nu = *CardMeasure::Parse(u"99999999999999.993"); }, 1015,
         "数量99,999,999,999,999.993存入年度文件后为100000000000000，"
         "超出了卡片能显示的范围（整数部分最多14位），不能存盘！"},
        {"a period the file keeps as 10^14",
         [](CAssetCardRecord &c) { c.zt = *CardMeasure::Parse(u"99999999999999.999999"); }, 1025,
         "折旧计提期或当期工作量99,999,999,999,999.999999存入年度文件后为100000000000000，"
         "超出了卡片能显示的范围（整数部分最多14位），不能存盘！"},
        {"figures the file keeps below 10^14 pass",
         [](CAssetCardRecord &c) { c.nu = c.uy = c.zt = *CardMeasure::Parse(u"99999999999999.992"); }, 0, ""},
        {"method 4", [](CAssetCardRecord &c) { c.method = 4; }, 1027, "折旧方法不正确！"},
        {"no unit", [](CAssetCardRecord &c) { c.dw.clear(); }, 1030, "未给出固定资产计量单位！"},
        {"workload without its unit",
         [](CAssetCardRecord &c) {
             c.method = kWorkload;
             c.gb.clear();
         },
         1031, "未给出固定资产工作量的计量单位！"},
        {"declining over a year and a half",
         [](CAssetCardRecord &c) {
             c.method = kDoubleDeclining;
             c.uy = CardMeasure::FromDouble(1.5);
         },
         1024, "双倍余额递减法的使用年限应不小于2年！"},
        {"month 13", [](CAssetCardRecord &c) { c.BT = "202413"; }, 1022, "未录入有效的固定资产购建年月！"},
        {"December 1999 passes", [](CAssetCardRecord &c) { c.BT = "199912"; }, 0, ""},
        {"five characters", [](CAssetCardRecord &c) { c.BT = "20241"; }, 1022,
         "未录入有效的固定资产购建年月！"},
        {"letters", [](CAssetCardRecord &c) { c.BT = "2024a1"; }, 1022, "未录入有效的固定资产购建年月！"},
        {"asset subject with children", [](CAssetCardRecord &c) { c.KNO = "1501-1"; }, 1012,
         "固定资产应为最低级会计科目！"},
        {"unknown accumulated subject", [](CAssetCardRecord &c) { c.MO = "1509"; }, 1020,
         "累计折旧科目应为最低级会计科目！"},
        {"group expense subject", [](CAssetCardRecord &c) { c.ZO = "5001"; }, 1021,
         "折旧费科目应为最低级会计科目！"},
        // Texts longer than their columns, counted in characters (a Chinese one counts once).
        {"remarks of 5,000 characters", [](CAssetCardRecord &c) { c.bz = QString(5000, QLatin1Char('x')); },
         1026, "输入的内容太长：“备注”最多250个字符，现有5000个字符，不能存盘！"},
        {"features of 61 characters", [](CAssetCardRecord &c) { c.ggtz = QString(61, QChar(0x7816)); }, 1028,
         "输入的内容太长：“规格特征”最多60个字符，现有61个字符，不能存盘！"},
        {"features of 60 Chinese characters pass",
         [](CAssetCardRecord &c) { c.ggtz = QString(60, QChar(0x7816)); }, 0, ""},
        {"a department of 5,000 characters",
         [](CAssetCardRecord &c) { c.sybm = QString(5000, QChar(0x90E8)); }, 1032,
         "输入的内容太长：“使用部门”最多30个字符，现有5000个字符，不能存盘！"},
        {"a place of 61 characters", [](CAssetCardRecord &c) { c.cfdd = QString(61, QLatin1Char('p')); },
         1029, "输入的内容太长：“存放地点”最多60个字符，现有61个字符，不能存盘！"},
        {"a unit of 11 characters", [](CAssetCardRecord &c) { c.dw = QString(11, QLatin1Char('u')); }, 1030,
         "输入的内容太长：“单位”最多10个字符，现有11个字符，不能存盘！"},
    };
    for (const Case &c : cases) {
        CAssetCardRecord card = Card("1501-2", kStraightLine, 5, 0, 1, "202401");
        card.gb = QStringLiteral("小时"); // emptied for any method but the workload method
        c.change(card);
        QString message;
        EXPECT_EQ(ValidateAssetCard(card, Db(), message), c.control) << c.what;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.what;
        if (c.control == 0) {
            EXPECT_TRUE(card.gb.isEmpty()) << c.what;
        }
    }
}

TEST_F(AssetCardRecordTest, ASaveReplacesTheCardInOneUnitOrWritesNothing) {
    CAssetCardRecord saved = Card("1501-2", kStraightLine, 5, 0, 1, "202401");
    AddCard(saved);
    File().AddOperator("108", "卡片员", {"0130"});
    CLoginSession login;
    ASSERT_TRUE(login.Open(File().Path(), "108", false, "hsd"));
    ASSERT_TRUE(login.LoadRights());
    CLoadedCard loaded = LoadStoredCard("1501-2", Db());
    EXPECT_EQ(SaveAssetCard(saved, loaded, login, Db()), AssetCardSave::Unchanged);

    // Stored under a new code, the old card stays, and the new one is what the window loaded.
    CAssetCardRecord card = saved;
    card.KNO = "1501-3";
    EXPECT_EQ(SaveAssetCard(card, loaded, login, Db()), AssetCardSave::Stored);
    EXPECT_EQ(Count("AST"), 2);
    EXPECT_EQ(loaded.Get().code, QStringLiteral("1501-3"));

    // A failing insert leaves the card of the code as it was; a text longer than its column, or an
    // amount the file would not keep to the cent, is refused in the system's words.
    card.uy = CardMeasure::FromDouble(8);
    const struct {
        std::function<void(CAssetCardRecord &)> change;
        const char *message;
    } refusals[] = {
        {[](CAssetCardRecord &c) { c.bz = QString(5000, QLatin1Char('x')); },
         "输入的内容太长：“备注”最多250个字符，现有5000个字符，不能存盘！"},
        {[](CAssetCardRecord &c) { c.Amy = *Amount::Parse(u"10000000000000"); },
         "固定资产卡片1501-3：安装费10,000,000,000,000.00"
         "超出了能精确保存的范围（须小于10万亿元），不能存盘！"},
    };
    for (const auto &r : refusals) {
        CAssetCardRecord refused = card;
        r.change(refused);
        try {
            SaveAssetCard(refused, loaded, login, Db());
            ADD_FAILURE() << "saved: " << r.message;
        } catch (const platform::DbError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(r.message));
        }
    }
    CAssetCardRecord read;
    ASSERT_TRUE(read.Load(false, "1501-3", Db()));
    EXPECT_EQ(read.uy, CardMeasure::FromDouble(5));
    EXPECT_EQ(Count("AST"), 2);
}

// Two windows on one file: a save replaces only the card its window loaded (or stored last), and
// only while it is stored as it was then; a code holding a card another window stored stays.
TEST_F(AssetCardRecordTest, ASaveNeverReplacesACardItsWindowDidNotLoad) {
    File().AddOperator("108", "卡片员", {"0130"});
    // The free code a card is stored under is a lowest-level subject too: the save finds it so
    // under its write lock.
    AddSubjects({{"1501-4", "仓库"}});
    CLoginSession login;
    ASSERT_TRUE(login.Open(File().Path(), "108", false, "hsd"));
    ASSERT_TRUE(login.LoadRights());
    CAssetCardRecord first = Card("1501-1", kStraightLine, 10, 0, 1, "202401");
    first.bz = QStringLiteral("办公楼 "); // a trailing blank the row drops: still the card stored
    CAssetCardRecord second = Card("1501-2", kStraightLine, 5, 0, 1, "202303");
    second.mmy = Amount::FromDouble(50000);
    second.cfdd = QStringLiteral("二号仓库");
    const auto stored = [&](const char *code) {
        CAssetCardRecord c;
        return c.Load(false, QString::fromUtf8(code), Db()) ? c.cfdd + u'|' + c.mmy.Text() + u'|' + c.bz
                                                            : QStringLiteral("none");
    };
    const auto reset = [&] {
        Exec("Delete From AST");
        AddCard(first);
        AddCard(second);
    };
    struct Case {
        const char *what;
        std::function<void()> elsewhere; // what another window does after this one loaded 1501-1
        const char *code;                // the code typed before saving
        bool savedStored;                // whether this window loaded a stored card
        AssetCardSave result;
        const char *message;
        const char *stored1, *stored2, *stored4; // 1501-1, 1501-2, 1501-4 afterwards
        QList<int> answers = {};                 // to the question whether to make a card anew
    } cases[] = {
        {"the code of another card typed", [] {}, "1501-2", true, AssetCardSave::Taken,
         "卡片编号1501-2已存在，不能存盘！", "|0.00|办公楼", "二号仓库|50000.00|", "none"},
        {"a free code typed", [] {}, "1501-4", true, AssetCardSave::Stored, nullptr, "|0.00|办公楼",
         "二号仓库|50000.00|", "三号楼|0.00|办公楼"},
        {"its own card unchanged elsewhere", [] {}, "1501-1", true, AssetCardSave::Stored, nullptr,
         "三号楼|0.00|办公楼", "二号仓库|50000.00|", "none"},
        {"its own card changed elsewhere", [&] { Exec("Update AST Set mmy=100 Where KNO='1501-1'"); },
         "1501-1", true, AssetCardSave::Changed,
         "固定资产卡片1501-1已被其他窗口或其他程序修改或删除，未存盘！", "|100.00|办公楼",
         "二号仓库|50000.00|", "none"},
        // Below the millionth the card shows: still a change, which the save does not write over.
        {"its own card's life changed a little elsewhere",
         [&] { Exec("Update AST Set uy=10.0000001 Where KNO='1501-1'"); }, "1501-1", true,
         AssetCardSave::Changed, "固定资产卡片1501-1已被其他窗口或其他程序修改或删除，未存盘！",
         "|0.00|办公楼", "二号仓库|50000.00|", "none"},
        // Asked whether to make it anew, 否 the default.
        {"its own card deleted elsewhere", [&] { Exec("Delete From AST Where KNO='1501-1'"); }, "1501-1",
         true, AssetCardSave::Changed, "固定资产卡片1501-1已被其他窗口或其他程序删除。", "none",
         "二号仓库|50000.00|", "none"},
        {"its own card deleted elsewhere, made anew",
         [&] { Exec("Delete From AST Where KNO='1501-1'"); },
         "1501-1",
         true,
         AssetCardSave::Stored,
         "固定资产卡片1501-1已被其他窗口或其他程序删除。",
         "三号楼|0.00|办公楼",
         "二号仓库|50000.00|",
         "none",
         {platform::IDYES}},
        {"a free code shown, stored elsewhere meanwhile",
         [&] { AddCard(Card("1501-4", 0, 1, 0, 1, "202001")); }, "1501-4", false, AssetCardSave::Taken,
         "卡片编号1501-4已存在，不能存盘！", "|0.00|办公楼", "二号仓库|50000.00|", "|0.00|"},
    };
    for (const Case &c : cases) {
        reset();
        // The card as this window stored it last, or a code it showed without card.
        CLoadedCard loaded = LoadStoredCard(QString::fromUtf8(c.savedStored ? "1501-1" : c.code), Db());
        c.elsewhere();
        CAssetCardRecord card = c.savedStored ? first : Card(c.code, 0, 1, 0, 1, "202001");
        card.KNO = QString::fromUtf8(c.code);
        card.cfdd = QStringLiteral("三号楼");
        platform::ScriptedMessageBoxes boxes(c.answers);
        EXPECT_EQ(SaveAssetCard(card, loaded, login, Db()), c.result) << c.what;
        ASSERT_EQ(boxes.Texts().size(), c.result == AssetCardSave::Stored ? c.answers.size() : 1) << c.what;
        if (c.message) {
            EXPECT_TRUE(boxes.Texts().value(0).startsWith(QString::fromUtf8(c.message))) << c.what;
        }
        EXPECT_EQ(stored("1501-1"), c.stored1) << c.what;
        EXPECT_EQ(stored("1501-2"), c.stored2) << c.what;
        EXPECT_EQ(stored("1501-4"), c.stored4) << c.what;
        EXPECT_FALSE(Db().InTransaction()) << c.what;
        // What the window loads next: the card it stored, or the one it loaded before.
        const char *loadedCode = c.result == AssetCardSave::Stored || !c.savedStored ? c.code : "1501-1";
        EXPECT_EQ(loaded.Get().code, QString::fromUtf8(loadedCode)) << c.what;
        if (c.result == AssetCardSave::Stored) {
            EXPECT_TRUE(loaded.StillStored(Db())) << c.what;
        }
    }
}

// One window saving a card twice, as its Ctrl+S does. The AST columns are doubles: a quantity or
// life of many digits comes back from the file a little other than typed, and the window then holds
// the card as stored, so its next save finds the row as it left it; an amount of 10^13 yuan or more,
// which the file would not keep to the cent, is refused before anything is written.
TEST_F(AssetCardRecordTest, AWindowHoldsTheCardAsStoredAndSavesItAgain) {
    File().AddOperator("108", "卡片员", {"0130"});
    CLoginSession login;
    ASSERT_TRUE(login.Open(File().Path(), "108", false, "hsd"));
    ASSERT_TRUE(login.LoadRights());
    struct Case {
        const char *what;
        std::function<void(CAssetCardRecord &)> type;
        const char *refusal; // nullptr: both saves go through
    } cases[] = {
        // 14 integer digits and 6 decimals, what the quantity and life edits take.
        {"quantity", [](CAssetCardRecord &c) { c.nu = *CardMeasure::Parse(u"12345678901234.123456"); },
         nullptr},
        {"life", [](CAssetCardRecord &c) { c.uy = *CardMeasure::Parse(u"9876543210.654321"); }, nullptr},
        // The price edit takes 14 integer digits; the file would give this one back as …98.
        {"price", [](CAssetCardRecord &c) { c.mmy = *Amount::Parse(u"99999999999999.99"); },
         "买价99,999,999,999,999.99超出了能精确保存的范围（须小于10万亿元），不能存盘！"},
    };
    for (const Case &c : cases) {
        Exec("Delete From AST");
        AddCard(Card("1501-1", kStraightLine, 10, 0, 1, "202401"));
        CAstCardDoc doc;
        doc.m_pDatabase = &login.m_database;
        doc.m_pLogin = &login;
        doc.InitParameters();
        doc.SelectCard(QStringLiteral("1501-1"));
        c.type(doc.m_current);
        platform::ScriptedMessageBoxes boxes;
        CAssetCardRecord read;
        if (c.refusal) {
            EXPECT_FALSE(doc.SaveData(false)) << c.what;
            EXPECT_EQ(boxes.Texts(), QStringList(QString::fromUtf8(c.refusal))) << c.what;
            ASSERT_TRUE(read.Load(false, "1501-1", Db()));
            EXPECT_TRUE(IsStoredAs(read, doc.m_saved)) << c.what << ": something was stored";
            continue;
        }
        ASSERT_TRUE(doc.SaveData(false)) << c.what;
        // The window shows what the file holds and has nothing left to ask about.
        ASSERT_TRUE(read.Load(false, "1501-1", Db()));
        EXPECT_TRUE(IsStoredAs(read, doc.m_current)) << c.what;
        QString question;
        EXPECT_FALSE(doc.GetSaveQuestion(question)) << c.what;
        doc.m_current.cfdd = QStringLiteral("三号楼");
        EXPECT_TRUE(doc.SaveData(false)) << c.what;
        EXPECT_TRUE(boxes.Texts().isEmpty()) << c.what << ": " << boxes.Texts().join('|').toStdString();
        ASSERT_TRUE(read.Load(false, "1501-1", Db()));
        EXPECT_EQ(read.cfdd, QStringLiteral("三号楼")) << c.what;
    }
}

// A figure the file holds other than the card shows it: a quantity, life or period of 10^13 (more
// millionths than 64 bits count) is shown whole, one of seven decimals or an amount below the cent
// to the six decimals or the cent the card shows, and a save that changes only the remark leaves
// each as stored. A figure or amount beyond the 14 integer digits its edit takes is named when the
// card is shown, and the card is not stored over it.
TEST_F(AssetCardRecordTest, AFigureIsWrittenBackAsTheFileHoldsItOrNotAtAll) {
    File().AddOperator("108", "卡片员", {"0130"});
    CLoginSession login;
    ASSERT_TRUE(login.Open(File().Path(), "108", false, "hsd"));
    ASSERT_TRUE(login.LoadRights());
    using Shown = std::function<QString(const CAssetCardRecord &)>;
    const Shown quantity = [](const CAssetCardRecord &c) { return c.nu.Text(); };
    const Shown life = [](const CAssetCardRecord &c) { return c.uy.Text(); };
    const Shown period = [](const CAssetCardRecord &c) { return c.zt.Text(); };
    const Shown price = [](const CAssetCardRecord &c) { return c.mmy.Text(); };
    const QString unshown = QStringLiteral("超出了卡片能显示的范围（整数部分最多14位），卡片上显示为0。"
                                           "在该栏录入一个卡片能显示的、不为0的数字后，卡片才能存盘！");
    const struct {
        const char *column;
        double stored;
        Shown shown;
        const char *text;    // as the card shows it
        const char *refusal; // nullptr: the remark is stored
        // A figure the card can show typed in place of the one it cannot: then the card is stored.
        std::function<void(CAssetCardRecord &)> typeOver;
        double typed;
    } cases[] = {
        {"nu", 1e13, quantity, "10000000000000.000000", nullptr, {}, 0},
        {"uy", 1e13, life, "10000000000000.000000", nullptr, {}, 0},
        {"zt", 1e13, period, "10000000000000.000000", nullptr, {}, 0},
        {"uy", 99999999999999.984375, life, "99999999999999.984375", nullptr, {}, 0},
        {"nu", 1.2345678, quantity, "1.234568", nullptr, {}, 0},
        {"mmy", 100.004, price, "100.00", nullptr, {}, 0},
        {"uy", 1e14, life, "0.000000", "固定资产卡片1501-1的使用年限或总工作量100000000000000",
         [](CAssetCardRecord &c) { c.uy = CardMeasure::FromDouble(12); }, 12},
        {"nu", -1e20, quantity, "0.000000", "固定资产卡片1501-1的数量-1e+20",
         [](CAssetCardRecord &c) { c.nu = CardMeasure::FromDouble(3); }, 3},
        {"zy", 1e14, [](const CAssetCardRecord &c) { return c.zy.Text(); }, "0.00",
         "固定资产卡片1501-1的残值100000000000000",
         [](CAssetCardRecord &c) { c.zy = Amount::FromDouble(50); }, 50},
    };
    for (const auto &c : cases) {
        const QString column = QString::fromLatin1(c.column);
        SCOPED_TRACE(column.toStdString() + " " + QString::number(c.stored, 'g', 17).toStdString());
        Exec("Delete From AST");
        AddCard(Card("1501-1", kStraightLine, 10, 0, 1, "202401"));
        Exec(QStringLiteral("Update AST Set %1=?").arg(column), {c.stored});
        CAstCardDoc doc;
        doc.m_pDatabase = &login.m_database;
        doc.m_pLogin = &login;
        doc.InitParameters();
        platform::ScriptedMessageBoxes boxes;
        doc.SelectCard(QStringLiteral("1501-1"));
        EXPECT_EQ(c.shown(doc.m_current), QString::fromUtf8(c.text));
        doc.m_current.bz = QStringLiteral("改过备注");
        const QStringList refusal =
            c.refusal ? QStringList(QString::fromUtf8(c.refusal) + unshown) : QStringList();
        EXPECT_EQ(boxes.Texts(), refusal);
        EXPECT_EQ(doc.SaveData(false), !c.refusal);
        EXPECT_EQ(boxes.Texts(), refusal + refusal);
        EXPECT_EQ(QueryDoubleValue(Db(), QStringLiteral("Select %1 From AST").arg(column)), c.stored);
        EXPECT_EQ(QueryStringValue(Db(), "Select RTrim(bz) From AST"),
                  c.refusal ? QString() : QStringLiteral("改过备注"));
        if (!c.typeOver)
            continue;
        c.typeOver(doc.m_current);
        EXPECT_TRUE(doc.SaveData(false));
        EXPECT_EQ(boxes.Texts().size(), 2);
        EXPECT_EQ(QueryDoubleValue(Db(), QStringLiteral("Select %1 From AST").arg(column)), c.typed);
        EXPECT_EQ(QueryStringValue(Db(), "Select RTrim(bz) From AST"), QStringLiteral("改过备注"));
    }
}

// With two figures the card cannot show, typing over one is not enough: the other is named.
TEST_F(AssetCardRecordTest, EveryFigureTheCardCannotShowIsTypedOverBeforeASave) {
    File().AddOperator("108", "卡片员", {"0130"});
    CLoginSession login;
    ASSERT_TRUE(login.Open(File().Path(), "108", false, "hsd"));
    ASSERT_TRUE(login.LoadRights());
    AddCard(Card("1501-1", kStraightLine, 10, 0, 1, "202401"));
    Exec("Update AST Set uy=1e15,mmy=1e15");
    CLoadedCard loaded = LoadStoredCard(QStringLiteral("1501-1"), Db());
    CAssetCardRecord card = loaded.Get().card;
    int control = 0;
    EXPECT_TRUE(UnshownLeftText(card, loaded.Get(), &control)
                    .contains(QStringLiteral("使用年限或总工作量1000000000000000")));
    EXPECT_EQ(control, 1024);
    card.uy = CardMeasure::FromDouble(6);
    EXPECT_TRUE(
        UnshownLeftText(card, loaded.Get(), &control).contains(QStringLiteral("买价1000000000000000")));
    EXPECT_EQ(control, 1017);
    {
        // The store refuses it too, whoever calls it.
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(SaveAssetCard(card, loaded, login, Db()), AssetCardSave::Unshown);
        EXPECT_EQ(boxes.Texts().size(), 1);
        EXPECT_EQ(QueryDoubleValue(Db(), "Select uy From AST"), 1e15);
    }
    card.mmy = Amount::FromDouble(80000);
    EXPECT_TRUE(UnshownLeftText(card, loaded.Get()).isEmpty());
    // Under another code the card is new: nothing of 1501-1 is written over.
    CAssetCardRecord other = loaded.Get().card;
    other.KNO = QStringLiteral("1501-2");
    EXPECT_TRUE(UnshownLeftText(other, loaded.Get()).isEmpty());
    EXPECT_EQ(SaveAssetCard(card, loaded, login, Db()), AssetCardSave::Stored);
    EXPECT_EQ(QueryDoubleValue(Db(), "Select uy From AST"), 6);
    EXPECT_EQ(QueryDoubleValue(Db(), "Select mmy From AST"), 80000);
}

} // namespace
