// Figures typed into the goods edit dialog, key by key: a key that would make a field no number,
// or give it more digits than it takes, is not taken and is said with the field's name; a text
// that still is no number, or a figure the inventory file cannot keep exactly, is refused at OK
// with the dialog left open and the file as it was; a unit price times a quantity gives its
// amount whole.
#include "app/DataAccess.h"
#include "app/Money.h"
#include "inventory/widgets/GoodsDlg.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/inventory/widgets/GoodsDialogDriving.h"
#include "tests/support/FileHolder.h"

#include <QDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

const CInvOperator kStockClerk{QStringLiteral("102"), QStringLiteral("0702 0705 ")};

// 1-4 黄玉米 with a reference cost of 3.00 and 20 units worth 48.00 in warehouse 01.
class GoodsFiguresTest : public goodsdriving::GoodsFileTest {
protected:
    void SetUp() override {
        WriteFile([](TestInventoryFile &inv) {
            inv.AddWarehouse("01", QStringLiteral("原料库"));
            inv.AddGoodsGroup("1", QStringLiteral("粮食"));
            inv.AddGoods("1-4", QStringLiteral("黄玉米"), 13, 3);
            inv.AddOpeningStock("01", "1-4", 20, 48);
        });
    }
    // The reference cost, the opening quantity and the opening amount as stored.
    QStringList Stored() {
        platform::Database db;
        db.OpenForeign(m_path);
        const QString opening = QStringLiteral(" From P3 Where KNO='1-4' And CNO='01' And GNO=''");
        return {Amount::FromDouble(QueryDoubleValue(db, QStringLiteral("Select BEN From CH Where KNO='1-4'")))
                    .Text(),
                Quantity::FromDouble(QueryDoubleValue(db, QStringLiteral("Select Sum(NU)") + opening)).Text(),
                Amount::FromDouble(QueryDoubleValue(db, QStringLiteral("Select Sum(MY)") + opening)).Text()};
    }
    // Opens 修改存货 on 1-4 in warehouse 01 and hands it to step, active, as the operator sees it.
    void Edit(const std::function<void(CGoodsEditDlg &)> &step) {
        platform::Database inv;
        inv.OpenForeign(m_path);
        CGoodsEditDlg dlg(inv, kStockClerk, "1", "1-4", false, true);
        dlg.SetWarehouse("01", QStringLiteral("原料库"), {"20260101", "", false});
        platform::ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &d) {
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            step(static_cast<CGoodsEditDlg &>(d));
            if (d.isVisible())
                d.reject();
        });
        platform::RunModalDialog(dlg);
        EXPECT_EQ(dialogs.Unexpected(), 0);
    }
};

QLineEdit *FigureField(CGoodsEditDlg &e, char field) {
    switch (field) {
    case 'c':
        return e.m_cost;
    case 'q':
        return e.m_quantity;
    case 'p':
        return e.m_price;
    default:
        return e.m_amount;
    }
}

// The goods window listed warehouse 01 as 原料库; another program deleted it and made 01 门市库
// before the item's dialog opened. The dialog does not open on a balance of the other warehouse,
// and nothing is stored.
TEST_F(GoodsFiguresTest, AnOpeningStockOpensOnlyInTheWarehouseTheGoodsWindowShowed) {
    {
        platform::Database other;
        other.OpenForeign(m_path);
        other.Execute(QStringLiteral("Delete From GdLib Where KNo='01'"), platform::dbFailOnError);
        other.Execute(QStringLiteral("Insert Into GdLib(KNo,Na) Values('01','门市库')"),
                      platform::dbFailOnError);
    }
    const QStringList before = Stored();
    platform::Database inv;
    inv.OpenForeign(m_path);
    CGoodsEditDlg dlg(inv, kStockClerk, "1", "1-4", false, true);
    dlg.SetWarehouse("01", QStringLiteral("原料库"), {"20260101", "", false});
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(dlg.Load());
    EXPECT_EQ(boxes.Texts(), QStringList(QStringLiteral("仓库“01”已被其他窗口或其他程序修改或删除，"
                                                        "请关闭存货窗口，重新打开后再录入期初余额。")));
    EXPECT_EQ(Stored(), before);
}

// Each case types keys into one field (c cost, q quantity, a amount) and clicks OK.
TEST_F(GoodsFiguresTest, MistypedOrUnstorableFiguresAreRefusedAndSaidNeverStoredAsZero) {
    const QString file = QDir::toNativeSeparators(m_path);
    const QString unstored = QStringLiteral("存货“1-4 黄玉米”未能存入存货数据文件“%1”！\n").arg(file);
    const struct {
        char field;
        const char *keys;
        const char *shown;    // the field's text after the keys
        const char16_t *said; // the note a key that was not taken gave, or none
        QString refusal;      // the box at OK, which leaves the file as it was; none: stored
        QStringList stored;   // cost, quantity and amount after OK
    } cases[] = {
        {'c', "2.5.0", "2.50", u"“参考成本”须为数字，“.”未能输入！", {}, {"2.50", "20.0000", "48.00"}},
        {'a', "50.0.0", "50.00", u"“期初金额”须为数字，“.”未能输入！", {}, {"3.00", "20.0000", "50.00"}},
        {'a', "1.234", "1.23", u"“期初金额”最多2位小数，“4”未能输入！", {}, {"3.00", "20.0000", "1.23"}},
        {'q', "-2-", "-2", u"“期初数量”须为数字，“-”未能输入！", {}, {"3.00", "-2.0000", "48.00"}},
        {'a', "-", "-", nullptr, QStringLiteral("期初金额“-”不是数字，不能存盘！"), {}},
        {'c', ".", ".", nullptr, QStringLiteral("参考成本“.”不是数字，不能存盘！"), {}},
        {'a',
         "99999999999999",
         "99999999999999",
         nullptr,
         unstored +
             QStringLiteral("存货1-4在仓库01的期初余额：金额99,999,999,999,999.00超出了能精确保存的范围"
                            "（须小于10万亿元），不能存盘！"),
         {}},
        {'a',
         "12345678901234567",
         "1234567890123456",
         u"“期初金额”最多16位整数，“7”未能输入！",
         unstored + QStringLiteral("存货1-4在仓库01的期初余额：金额1,234,567,890,123,456.00超出了能精确保存的"
                                   "范围（须小于10万亿元），不能存盘！"),
         {}},
        {'q',
         "123456789012",
         "123456789012",
         nullptr,
         unstored +
             QStringLiteral("存货1-4在仓库01的期初余额：数量或外币123,456,789,012超出了能精确保存的范围"
                            "（须小于1000亿），不能存盘！"),
         {}},
        {'q',
         "9999999999999999",
         "9999999999999999",
         nullptr,
         QStringLiteral("期初数量“9999999999999999”超出了能精确保存的范围（须小于1000亿），不能存盘！"),
         {}},
        {'c',
         "99999999999999",
         "99999999999999",
         nullptr,
         QStringLiteral("参考成本99,999,999,999,999.00超出了能精确保存的范围（须小于10万亿元），不能存盘！"),
         {}},
    };
    const QStringList before = Stored();
    ASSERT_EQ(before, QStringList({"3.00", "20.0000", "48.00"}));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(1, c.field) + " " + c.keys);
        const QByteArray content = testsupport::DatabaseContent(m_path);
        platform::ScopedActionReports reports;
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        Edit([&](CGoodsEditDlg &e) {
            QLineEdit *field = FigureField(e, c.field);
            goodsdriving::Retype(field, QString::fromLatin1(c.keys));
            EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
            goodsdriving::ClickOk(e);
            // Refused: still open with what was typed.
            EXPECT_EQ(e.isVisible(), !c.refusal.isEmpty());
            EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
        });
        // What was said while typing, then what OK stored: the record or the opening stock, each only
        // when it changed.
        QStringList said = c.said ? QStringList{QString::fromUtf16(c.said)} : QStringList();
        said << (!c.refusal.isEmpty() ? QStringLiteral("未存盘：存货“1-4 黄玉米”")
                 : c.field == 'c'     ? QStringLiteral("已存盘：存货“1-4 黄玉米”")
                                  : QStringLiteral("已存盘：存货“1-4 黄玉米”在仓库“01”的期初余额"));
        EXPECT_EQ(reports.Texts(), said) << reports.Texts().join(u'|').toStdString();
        EXPECT_EQ(boxes.Texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(Stored(), c.stored);
            // Back as it was for the next case.
            platform::Database db;
            db.OpenForeign(m_path);
            db.Execute(QStringLiteral("Update CH Set BEN=3 Where KNO='1-4'"), platform::dbFailOnError);
            db.Execute(QStringLiteral("Update P3 Set NU=20,MY=48 Where KNO='1-4'"), platform::dbFailOnError);
        } else {
            EXPECT_EQ(testsupport::DatabaseContent(m_path), content);
        }
    }
}

// Leaving the unit price works out price × quantity: in full, also with more than 16
// characters; a product with more integer digits than the amount takes empties the amount, is
// said, and OK refuses it until the figures are put right.
TEST_F(GoodsFiguresTest, AWorkedOutAmountIsNeverCutByItsField) {
    platform::ScopedActionReports reports;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    Edit([&](CGoodsEditDlg &e) {
        goodsdriving::Retype(e.m_quantity, "99999999");
        QTest::keyClick(e.m_quantity, Qt::Key_Tab);
        goodsdriving::Retype(e.m_price, "999999999999");
        QTest::keyClick(e.m_price, Qt::Key_Tab);
        EXPECT_EQ(e.m_amount->text(), "");
        goodsdriving::ClickOk(e);
        EXPECT_TRUE(e.isVisible());

        goodsdriving::Retype(e.m_quantity, "-1");
        QTest::keyClick(e.m_quantity, Qt::Key_Tab);
        ASSERT_TRUE(e.m_price->hasFocus());
        goodsdriving::Retype(e.m_price, "1234567890123.45");
        QTest::keyClick(e.m_price, Qt::Key_Tab);
        EXPECT_EQ(e.m_amount->text(), "-1234567890123.45");
        goodsdriving::ClickOk(e);
        EXPECT_FALSE(e.isVisible());
    });
    EXPECT_EQ(
        reports.Texts(),
        QStringList({QStringLiteral("单价×期初数量的金额超出了“期初金额”能容纳的16位整数，金额未能算出！"),
                     QStringLiteral("未存盘：存货“1-4 黄玉米”"),
                     QStringLiteral("已存盘：存货“1-4 黄玉米”在仓库“01”的期初余额")}));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("单价×期初数量的金额超出了能精确保存的范围（须小于10"
                                                        "万亿元），不能存盘！请改正单价或期初数量。")});
    EXPECT_EQ(Stored(), QStringList({"3.00", "-1.0000", "-1234567890123.45"}));
}

// Changing only the opening quantity works out the unit price; tabbing on through the price without
// typing leaves the amount as it was, not turned into the four-decimal price times the quantity. A
// price typed works the amount out.
TEST_F(GoodsFiguresTest, AFigurePassedThroughChangesNoOther) {
    const struct {
        double quantity, amount; // stored
        const char *typedQuantity;
        const char *workedOutPrice; // from the amount over the quantity typed
        const char *typedPrice;     // nullptr: tabbed through
        const char *price, *shownAmount;
        QStringList stored; // cost, quantity and amount after OK
    } cases[] = {
        {500, 12345.71, "501", "24.6421", nullptr, "24.6421", "12345.71", {"3.00", "501.0000", "12345.71"}},
        {3, 2100, "301", "6.9767", nullptr, "6.9767", "2100.00", {"3.00", "301.0000", "2100.00"}},
        {3, 2100, "301", "6.9767", "7", "7", "2107.00", {"3.00", "301.0000", "2107.00"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typedQuantity) + " " + (c.typedPrice ? c.typedPrice : "-"));
        {
            platform::Database db;
            db.OpenForeign(m_path);
            db.Execute(QStringLiteral("Update P3 Set NU=?,MY=? Where KNO='1-4'"), {c.quantity, c.amount},
                       platform::dbFailOnError);
        }
        Edit([&](CGoodsEditDlg &e) {
            goodsdriving::Retype(e.m_quantity, QString::fromLatin1(c.typedQuantity));
            QTest::keyClick(e.m_quantity, Qt::Key_Tab);
            ASSERT_TRUE(e.m_price->hasFocus());
            EXPECT_EQ(e.m_price->text(), QString::fromLatin1(c.workedOutPrice));
            if (c.typedPrice)
                goodsdriving::Retype(e.m_price, QString::fromLatin1(c.typedPrice));
            QTest::keyClick(e.m_price, Qt::Key_Tab);
            ASSERT_TRUE(e.m_amount->hasFocus());
            EXPECT_EQ(e.m_price->text(), QString::fromLatin1(c.price));
            EXPECT_EQ(e.m_amount->text(), QString::fromLatin1(c.shownAmount));
            // Passing back through the amount and the quantity changes nothing either.
            QTest::keyClick(e.m_amount, Qt::Key_Backtab);
            QTest::keyClick(e.m_price, Qt::Key_Backtab);
            QTest::keyClick(e.m_quantity, Qt::Key_Tab);
            EXPECT_EQ(e.m_price->text(), QString::fromLatin1(c.price));
            EXPECT_EQ(e.m_amount->text(), QString::fromLatin1(c.shownAmount));
            goodsdriving::ClickOk(e);
            EXPECT_FALSE(e.isVisible());
        });
        EXPECT_EQ(Stored(), c.stored);
    }
}

// A new goods item at the top level whose code part is no whole number above 0 is refused, not
// written under the code 0; "007" is written 7.
TEST_F(GoodsFiguresTest, ACodePartThatIsNoWholeNumberIsRefused) {
    const struct {
        const char *typed;
        const char *written; // empty: refused
    } cases[] = {{"abc", ""}, {"12abc", ""}, {"0", ""}, {"007", "7"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QByteArray content = testsupport::DatabaseContent(m_path);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        platform::Database inv;
        inv.OpenForeign(m_path);
        CGoodsEditDlg dlg(inv, kStockClerk, QString(), QString(), true, true);
        platform::ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &d) {
            auto &e = static_cast<CGoodsEditDlg &>(d);
            goodsdriving::Retype(e.m_code, QString::fromLatin1(c.typed));
            goodsdriving::Retype(e.m_name, QStringLiteral("小麦"));
            goodsdriving::ClickOk(e);
        });
        platform::RunModalDialog(dlg);
        if (*c.written) {
            EXPECT_EQ(dlg.m_strCode, QString::fromLatin1(c.written));
            EXPECT_TRUE(boxes.Texts().isEmpty());
            inv.Execute(QStringLiteral("Delete From CH Where KNO=?"), {dlg.m_strCode},
                        platform::dbFailOnError);
        } else {
            EXPECT_EQ(dialogs.LeftOpen(), 1);
            EXPECT_EQ(boxes.Texts(),
                      QStringList{QStringLiteral("代码“%1”不是正整数，不能存盘！").arg(c.typed)});
            EXPECT_EQ(testsupport::DatabaseContent(m_path), content);
        }
    }
}

} // namespace
