// Command 43714: the month's depreciation voucher made through the voucher-making dialog equals
// the depreciation of its cards worked out by hand, and a second run for the month is refused.
#include "assets/widgets/DepreciationVoucherDlg.h"
#include "accounting/widgets/AccountingCommands.h"
#include "assets/AssetCardRecord.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/ModalDialog.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "tests/support/AnotherCopy.h"

#include "ui/widgets/FilterEdit.h"
#include <functional>

#include <QPushButton>
#include <QTest>

namespace {

class DepreciationVoucherDlgTest : public AccountingWidgetFixture {
protected:
    void SetUp() override {
        AccountingWidgetFixture::SetUp();
        AddSubjects({{"1001", "现金"},
                     {"1501", "固定资产"},
                     {"1501-1", "房屋"},
                     {"1501-2", "设备"},
                     {"1501-3", "车辆"},
                     {"1502", "累计折旧"},
                     {"1502-1", "房屋折旧"},
                     {"1502-2", "车辆折旧"},
                     {"5001", "管理费用"},
                     {"5001-1", "折旧费"}});
        AddClasses({{"A", "记账凭证"}});
        File().AddOperator(QStringLiteral("106"), QStringLiteral("主管"), {QStringLiteral("0131")});
        Login(QStringLiteral("106"));
        InstallAccountingCommands(*m_app);
        InstallAssetCommands(*m_app);
        // Bought in December 2025: depreciated from January on.
        AddCard("1501-1", 0, 5, 0, 1, "1502-1");            // 12000 over 60 months: 200.00
        AddCard("1501-2", 2, 5, 0, 1, "1502-1");            // 15000, first use-year: 416.67
        AddCard("1501-3", 1, 100000, 1000, 2000, "1502-2"); // 10000 by workload: 180.00
        AddVoucher("01", "A001", {{"1501-1", 12000}, {"1501-2", 15000}, {"1501-3", 10000}, {"1001", -37000}});
        Exec("Update P0 Set MK='4'");
    }
    void TearDown() override {
        SetDepreciationVoucherRunner(nullptr);
        AccountingWidgetFixture::TearDown();
    }
    void AddCard(const char *kno, int method, double uy, double zy, double zt, const char *mo) {
        CAssetCardRecord c;
        c.KNO = kno;
        c.method = method;
        c.uy = CardMeasure::FromDouble(uy);
        c.zy = Amount::FromDouble(zy);
        c.zt = CardMeasure::FromDouble(zt);
        c.nu = CardMeasure::FromDouble(1);
        c.dw = "台";
        c.gb = method == 1 ? "公里" : "";
        c.BT = "202512";
        c.MO = mo;
        c.ZO = "5001-1";
        c.Insert(Db());
    }
    // Runs the command for a day of March and confirms the dialog on the 31st; the texts shown
    // (and the lines it left, in m_lines).
    QStringList RunForMarch() {
        platform::ScriptedMessageBoxes boxes;
        platform::ScopedActionReports actions;
        platform::ScriptedDialogs dialogs;
        dialogs.Then([](QDialog &d) {
            auto &dlg = static_cast<CDepreciationVoucherDlg &>(d);
            dlg.m_editDay->setText("31");
            dlg.m_editAttachments->setText("0");
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
            if (dlg.isVisible())
                dlg.reject();
        });
        EXPECT_EQ(OnDepreciationVoucher(*m_app, QDate(2026, 3, 10)), QStringLiteral("03"));
        EXPECT_EQ(dialogs.Runs().size(), 1);
        m_lines = actions.Texts();
        return boxes.Texts();
    }
    QStringList m_lines;
};

TEST_F(DepreciationVoucherDlgTest, TheMonthsVoucherHoldsTheCardsDepreciationOnce) {
    EXPECT_EQ(RunForMarch(), QStringList{"凭证生成完毕！"});
    CVoucherLineArray lines;
    ASSERT_EQ(LoadVoucherLines("03", "A001", lines, Db()), 3);
    struct Expected {
        const char *kno;
        int f;
        double my;
    } expected[] = {{"5001-1", 1, 200 + 416.67 + 180}, {"1502-1", -1, 200 + 416.67}, {"1502-2", -1, 180}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].KNO, QString::fromUtf8(expected[i].kno)) << i;
        EXPECT_EQ(lines[i].F, expected[i].f) << i;
        EXPECT_EQ(lines[i].MY, Amount::FromDouble(expected[i].my)) << i;
        EXPECT_EQ(lines[i].MRY, QStringLiteral("计提03月折旧")) << i;
    }

    // The second run for March is refused and books nothing.
    EXPECT_EQ(RunForMarch(), QStringList{"03月的固定资产折旧已生成凭证A001，不能重复计提！"});
    EXPECT_EQ(m_lines, QStringList{"03月的固定资产折旧已生成凭证A001，不能重复计提！"});
    EXPECT_EQ(Count("CERDIR Where TT='03'"), 1);
    EXPECT_EQ(Count("P0 Where TT='03'"), 3);

    // Once the voucher is deleted the month may be depreciated again.
    ASSERT_TRUE(CVoucherRecord::Delete("03", "A001", Db(), false, "106", {}));
    EXPECT_EQ(RunForMarch(), QStringList{"凭证生成完毕！"});
    EXPECT_EQ(Count("P0 Where TT='03'"), 3);
}

// A refusal met while the lines are built is shown without the wait box beside it: the box that
// says to wait has gone before the one that says why nothing was made comes up.
TEST_F(DepreciationVoucherDlgTest, ARefusalIsNotShownUnderTheWaitBox) {
    EXPECT_EQ(RunForMarch(), QStringList{"凭证生成完毕！"});
    // Unscripted boxes are answered at once in a test and reported as warnings: each is noted
    // with whether a wait box was showing.
    static QStringList seen;
    seen.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (!text.startsWith(QStringLiteral("Unscripted message box")))
                return;
            bool waiting = false;
            for (QWidget *w : QApplication::topLevelWidgets())
                waiting = waiting || (w->objectName() == QStringLiteral("CWaitBox") && w->isVisible());
            seen << text.section(QStringLiteral(": "), 1) +
                        (waiting ? QStringLiteral(" (wait box shown)") : QString());
        });
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CDepreciationVoucherDlg &>(d);
        dlg.m_editDay->setText("31");
        dlg.m_editAttachments->setText("0");
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
        dlg.reject();
    });
    OnDepreciationVoucher(*m_app, QDate(2026, 3, 10));
    qInstallMessageHandler(previous);
    EXPECT_EQ(seen, QStringList{"03月的固定资产折旧已生成凭证A001，不能重复计提！"});
}

// Another copy raises a card's residual value while the voucher waits for the file: the voucher is
// refused under its lock and the operator is told that refusal, once the lock is given back, in its
// own words (not as a failing database); nothing is booked.
TEST_F(DepreciationVoucherDlgTest, ARefusalUnderTheLockIsToldAsTheRefusalItIs) {
    testsupport::AnotherCopy other(File().Path(), [](platform::Database &db) {
        db.Execute(QStringLiteral("Update AST Set zy=6000 Where KNO='1501-1'"), platform::dbFailOnError);
    });
    other.WaitOn(m_app->GetLoginSession().m_database);
    EXPECT_EQ(RunForMarch(),
              QStringList{"固定资产卡片或已提折旧已被其他窗口或其他程序修改，03月的折旧凭证未生成！"
                          "请重新生成。"});
    EXPECT_TRUE(other.Committed());
    EXPECT_EQ(Count("CERDIR Where TT='03'"), 0);
    EXPECT_EQ(Count("P0 Where TT='03'"), 0);
}

// The depreciation command and the card save and delete check the operator's right themselves:
// called by an operator without it they refuse, say so and change nothing, whatever enabled them.
TEST_F(DepreciationVoucherDlgTest, EachRightIsCheckedInsideItsFunction) {
    File().AddOperator(QStringLiteral("107"), QStringLiteral("出纳"), {});
    File().AddOperator(QStringLiteral("108"), QStringLiteral("卡片员"), {QStringLiteral("0130")});
    const auto cards = [this] {
        return Column("Select Trim(KNO)&'|'&uy&'|'&Trim(bz) From AST Order By KNO").join(' ');
    };
    const auto saveCard = [this] {
        CLoadedCard loaded = LoadStoredCard(QStringLiteral("1501-1"), Db());
        EXPECT_TRUE(loaded.Get().held);
        CAssetCardRecord changed = loaded.Get().card;
        changed.bz = QStringLiteral("改过");
        return SaveAssetCard(changed, loaded, m_app->GetLoginSession(), Db()) == AssetCardSave::Stored;
    };
    const auto deleteCard = [this] {
        return DeleteAssetCards({ReadStoredCard(QStringLiteral("1501-3"), Db())}, m_app->GetLoginSession(),
                                Db());
    };
    const auto depreciate = [this] {
        platform::ScriptedDialogs dialogs;
        OnDepreciationVoucher(*m_app, QDate(2026, 3, 10));
        return !dialogs.Runs().isEmpty();
    };
    struct Case {
        const char *what;
        const char *opno;
        std::function<bool()> action;
        const char *refusal; // nullptr: the operator has the right
    };
    const Case cases[] = {
        {"depreciation without 0131", "107", depreciate, "您没有“计提固定资产折旧”的权限！"},
        {"depreciation without 0131, with 0130", "108", depreciate, "您没有“计提固定资产折旧”的权限！"},
        {"card save without 0130", "107", saveCard, "您没有“固定资产卡片编辑”的权限！"},
        {"card save with 0131 only", "106", saveCard, "您没有“固定资产卡片编辑”的权限！"},
        {"card delete without 0130", "107", deleteCard, "您没有“固定资产卡片编辑”的权限！"},
        {"card delete with 0131 only", "106", deleteCard, "您没有“固定资产卡片编辑”的权限！"},
        {"depreciation with 0131", "106", depreciate, nullptr},
        {"card save with 0130", "108", saveCard, nullptr},
        {"card delete with 0130", "108", deleteCard, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Login(QString::fromUtf8(c.opno));
        const QString before = cards();
        const int vouchers = QueryIntValue(Db(), "Select Count(*) From CERDIR");
        platform::ScriptedMessageBoxes boxes;
        const bool done = c.action();
        if (c.refusal) {
            EXPECT_FALSE(done);
            EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(cards(), before);
            EXPECT_EQ(QueryIntValue(Db(), "Select Count(*) From CERDIR"), vouchers);
        } else {
            EXPECT_TRUE(done);
        }
    }
}

} // namespace
