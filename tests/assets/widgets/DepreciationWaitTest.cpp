// The depreciation command works under "请稍候...": every message it shows on the way, a
// refusal of the lines or the end of the run, is shown with the wait box out of the way, and a
// voucher made leaves its line in the information box.
#include "accounting/widgets/AccountingCommands.h"
#include "assets/AssetCardRecord.h"
#include "assets/widgets/DepreciationVoucherDlg.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/MessageBox.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QPushButton>
#include <QTest>

namespace {

class DepreciationWaitTest : public AccountingWidgetFixture {
protected:
    void SetUp() override {
        AccountingWidgetFixture::SetUp();
        AddSubjects({{"1001", "现金"},
                     {"1501", "固定资产"},
                     {"1501-1", "房屋"},
                     {"1502", "累计折旧"},
                     {"1502-1", "房屋折旧"},
                     {"5001", "管理费用"},
                     {"5001-1", "折旧费"}});
        AddClasses({{"A", "记账凭证"}});
        File().AddOperator(QStringLiteral("106"), QStringLiteral("主管"), {QStringLiteral("0131")});
        Login(QStringLiteral("106"));
        InstallAccountingCommands(*m_app);
        InstallAssetCommands(*m_app);
        CAssetCardRecord c; // 12000 over 60 months: 200.00 a month from January on
        c.KNO = "1501-1";
        c.method = 0;
        c.uy = CardMeasure::FromDouble(5);
        c.zt = CardMeasure::FromDouble(1);
        c.nu = CardMeasure::FromDouble(1);
        c.dw = "幢";
        c.BT = "202512";
        c.MO = "1502-1";
        c.ZO = "5001-1";
        c.Insert(Db());
        AddVoucher("01", "A001", {{"1501-1", 12000}, {"1001", -12000}});
        Exec("Update P0 Set MK='4'");
    }
    void TearDown() override {
        SetDepreciationVoucherRunner(nullptr);
        AccountingWidgetFixture::TearDown();
    }

    struct Shown {
        QString text;
        bool waitBoxUp;
    };
    // Runs the command for March with the attachments given; each message shown and whether a
    // wait box was up when it showed.
    QList<Shown> RunForMarch(const QString &attachments) {
        platform::ScriptedMessageBoxes boxes;
        QList<Shown> shown;
        boxes.OnShown([&shown](const platform::ShownMessage &m) {
            shown.append({m.text, !platform::VisibleWaitWindows().isEmpty()});
        });
        platform::ScriptedDialogs dialogs;
        dialogs.Then([attachments](QDialog &d) {
            auto &dlg = static_cast<CDepreciationVoucherDlg &>(d);
            dlg.m_editDay->setText("31");
            dlg.m_editAttachments->setText(attachments);
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
            if (dlg.isVisible())
                dlg.reject();
        });
        OnDepreciationVoucher(*m_app, QDate(2026, 3, 10));
        return shown;
    }
};

TEST_F(DepreciationWaitTest, EveryMessageOfTheRunShowsWithTheWaitBoxOutOfTheWay) {
    struct Case {
        const char *what;
        bool clearCards; // the voucher of March and every card go first
        QString attachments;
        QString message;
        QStringList reports; // the lines left: the refusal's own words when refused
    } cases[] = {
        {"no attachments: refused before the wait",
         false,
         "",
         QStringLiteral("未录入附件数！"),
         {QStringLiteral("未录入附件数！")}},
        {"made", false, "0", QStringLiteral("凭证生成完毕！"), {QStringLiteral("凭证生成完毕：凭证03_A001")}},
        // The lines are refused while the wait box is up (BuildLines).
        {"made before",
         false,
         "0",
         QStringLiteral("03月的固定资产折旧已生成凭证A001，不能重复计提！"),
         {QStringLiteral("03月的固定资产折旧已生成凭证A001，不能重复计提！")}},
        // No card left: no line to make (MergeAndCheckLines).
        {"nothing to depreciate",
         true,
         "0",
         QStringLiteral("未生成有效的会计分录行！"),
         {QStringLiteral("未生成有效的会计分录行！")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.clearCards) {
            ASSERT_TRUE(CVoucherRecord::Delete("03", "A001", Db(), false, "106", {}));
            Exec("Delete From AST");
        }
        platform::ScopedActionReports reports;
        const QList<Shown> shown = RunForMarch(c.attachments);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first().text, c.message);
        for (const Shown &s : shown)
            EXPECT_FALSE(s.waitBoxUp) << s.text.toStdString();
        EXPECT_EQ(reports.Texts(), c.reports);
        EXPECT_TRUE(platform::VisibleWaitWindows().isEmpty());
    }
}

} // namespace
