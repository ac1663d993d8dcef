// Two windows on one goods item, its opening stock and its record: the one saved second stores
// nothing when the first (or another program) changed or cleared the balance, or changed or
// deleted the record, it had loaded; it says so and stays open with what was typed.
#include "app/DataAccess.h"
#include "app/Money.h"
#include "inventory/widgets/GoodsDlg.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/inventory/widgets/GoodsDialogDriving.h"
#include "tests/support/FileHolder.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the goods edit dialog against the file at m_path and compares the rows of P3 and CH, the
// message boxes and the action reports with what a save should leave. A test puts rows in place by
// SQL, builds the dialog on item 1-1 and queues steps in a ScriptedDialogs; RunModalDialog then
// gives the opened dialog to the next step, which types and clicks OK. Rival writes happen inside
// a step, between loading and OK, because that is the interval the dialog has to notice. The cases
// of a table share one file, so the rows are reset at the start of a case.
const CInvOperator kTwoWindowsClerk{QStringLiteral("102"), QStringLiteral("0702 0705 ")};

class GoodsOpeningStockTwoWindowsTest : public goodsdriving::GoodsFileTest {
protected:
    // SetUp runs before each test, but the cases inside one test work on the same file and must
    // undo what the case before them left.
    void SetUp() override { WriteFile(goodsdriving::AddRoundSteelStock); }
};

// Window A loads 4 / 10; window B (of this program or of another one, on a connection of its
// own) then stores its balance; A's OK after that.
TEST_F(GoodsOpeningStockTwoWindowsTest, ASaveOverABalanceChangedSinceItWasLoadedStoresNothing) {
    const struct {
        // False gives B the Database object of A; true gives it a second connection to the same
        // path, standing for another program.
        bool otherProgram;
        const char *quantity, *amount; // what B stores
        // In the form opening() returns: quantity, slash, amount, or an empty string when the
        // query finds no row.
        const char *stored;            // the opening rows afterwards
    } cases[] = {
        {false, "6", "15", "6/15"},
        {true, "6", "15", "6/15"},
        {false, "", "", ""}, // B clears the balance: no opening row is left
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.otherProgram ? "other program, " : "same program, ") + c.quantity);
        platform::Database inv, other;
        inv.OpenForeign(m_path);
        other.OpenForeign(m_path);
        // The case before leaves 6/15 behind, so the balance goes back to 4 / 10 before either
        // window is built.
        inv.Execute(QStringLiteral("Delete From P3"), platform::dbFailOnError);
        inv.Execute(QStringLiteral("Insert Into P3(CNO,KNO,GNO,NU,F,MY) Values('01','1-1','',4,1,10)"),
                    platform::dbFailOnError);
        // Reads through inv even when B writes through other, so B's balance must be visible
        // outside the connection that stored it.
        const auto opening = [&] {
            return QueryStringValue(
                inv, QStringLiteral("Select NU&'/'&MY From P3 Where KNO='1-1' And CNO='01' And GNO=''"));
        };
        const auto window = [&](platform::Database &db) {
            auto dlg = std::make_unique<CGoodsEditDlg>(db, kTwoWindowsClerk, "1", "1-1", false, true);
            dlg->SetWarehouse("01", QStringLiteral("原料库"), {"20260101", "", false});
            return dlg;
        };
        // Both windows are built before either saves, so neither can start from the other's
        // figures.
        auto a = window(inv);
        auto b = window(c.otherProgram ? other : inv);
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        // Steps go to dialogs in the order these open: A takes the first, and B, run from inside
        // that step, takes the second while the first is still in progress.
        dialogs
            .Then([&](QDialog &d) {
                auto &first = static_cast<CGoodsEditDlg &>(d);
                ASSERT_EQ(first.m_quantity->text(), "4");
                goodsdriving::Retype(first.m_quantity, "7");
                goodsdriving::Retype(first.m_amount, "20");
                platform::RunModalDialog(*b); // the second window saves first
                // Checked before A's OK, so that a failed save by B is not mistaken for A having
                // overwritten it.
                ASSERT_EQ(opening(), QString::fromLatin1(c.stored));
                goodsdriving::ClickOk(first);
                // A refusal keeps 7 and 20 in the fields and does not reload B's figures over
                // them.
                EXPECT_TRUE(first.isVisible());
                EXPECT_EQ(first.m_quantity->text(), "7");
                EXPECT_EQ(first.m_amount->text(), "20");
                // The refused window is still open, so the step closes it to let the outer
                // RunModalDialog return.
                first.reject();
            })
            .Then([&](QDialog &d) {
                auto &second = static_cast<CGoodsEditDlg &>(d);
                // In the clearing case both fields are emptied, and B's OK then removes the
                // opening row instead of storing 0/0.
                goodsdriving::Retype(second.m_quantity, QString::fromLatin1(c.quantity));
                goodsdriving::Retype(second.m_amount, QString::fromLatin1(c.amount));
                goodsdriving::ClickOk(second);
                EXPECT_FALSE(second.isVisible());
            });
        platform::RunModalDialog(*a);
        EXPECT_EQ(dialogs.Unexpected(), 0);
        EXPECT_EQ(opening(), QString::fromLatin1(c.stored));
        // A list of exactly one text also proves that B's own save raised no message.
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral(
                                     "存货1-1在仓库01的期初余额已被其他窗口或其他程序修改或删除，未存盘！"
                                     "请关闭本窗口，重新打开该存货后再录入。")});
    }
}

// Window A loads 1-1 圆钢 with its reference cost 2.50; window B of this program, or another
// program, then changes the cost or deletes the item; A changes only the name and clicks OK.
TEST_F(GoodsOpeningStockTwoWindowsTest, ASaveOverARecordChangedSinceItWasLoadedStoresNothing) {
    const struct {
        const char *name;
        // Gets both connections and uses the one its case is about: inv for a second window of
        // this program, other for a write from outside.
        std::function<void(platform::Database &inv, platform::Database &other)> change;
        const char *stored; // the record afterwards: name and reference cost
    } cases[] = {
        {"window B",
         [](platform::Database &inv, platform::Database &) {
             CGoodsEditDlg b(inv, kTwoWindowsClerk, "1", "1-1", false, true);
             // B's dialog needs a script of its own: the outer one has a single step, already
             // taken by A, and must end with no unexpected dialog.
             platform::ScriptedDialogs dialogs;
             dialogs.Then([](QDialog &d) {
                 auto &second = static_cast<CGoodsEditDlg &>(d);
                 goodsdriving::Retype(second.m_cost, "3");
                 goodsdriving::ClickOk(second);
                 EXPECT_FALSE(second.isVisible());
             });
             platform::RunModalDialog(b);
         },
         "圆钢/3.00"},
        {"another program",
         [](platform::Database &, platform::Database &other) {
             // Plain SQL on the second connection runs no dialog code, so A can learn of the
             // change from the file alone.
             other.Execute(QStringLiteral("Update CH Set BEN=3 Where KNO='1-1'"), platform::dbFailOnError);
         },
         "圆钢/3.00"},
        {"deleted by another program",
         [](platform::Database &, platform::Database &other) {
             // With no row left, record() joins an empty name and a cost of 0, which gives /0.00.
             other.Execute(QStringLiteral("Delete From CH Where KNO='1-1'"), platform::dbFailOnError);
         },
         "/0.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::Database inv, other;
        inv.OpenForeign(m_path);
        other.OpenForeign(m_path);
        // Delete and insert instead of an update, so the start does not depend on whether the case
        // before changed the row or removed it.
        inv.Execute(QStringLiteral("Delete From CH Where KNO='1-1'"), platform::dbFailOnError);
        inv.Execute(QStringLiteral(
                        "Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values('1-1','圆钢',2,'1',2.5,0)"),
                    platform::dbFailOnError);
        const auto record = [&] {
            return QueryStringValue(inv, QStringLiteral("Select NA From CH Where KNO='1-1'")) + u'/' +
                   Amount::FromDouble(
                       QueryDoubleValue(inv, QStringLiteral("Select BEN From CH Where KNO='1-1'")))
                       .Text();
        };
        CGoodsEditDlg a(inv, kTwoWindowsClerk, "1", "1-1", false, true);
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        dialogs.Then([&](QDialog &d) {
            auto &first = static_cast<CGoodsEditDlg &>(d);
            ASSERT_EQ(first.m_cost->text(), "2.50");
            // Must come after A has loaded 2.50; with an earlier change A would load the new cost
            // and have no reason to refuse.
            c.change(inv, other);
            ASSERT_EQ(record(), QString::fromUtf8(c.stored));
            // A types in the name while the other side changed the cost, and the save is still
            // refused: the comparison reaches beyond the fields A typed in.
            goodsdriving::Retype(first.m_name, QStringLiteral("圆钢甲"));
            goodsdriving::ClickOk(first);
            EXPECT_TRUE(first.isVisible());
            EXPECT_EQ(first.m_name->text(), QStringLiteral("圆钢甲"));
            // Still the cost as loaded; a refusal does not refresh the window from the file.
            EXPECT_EQ(first.m_cost->text(), "2.50");
            first.reject();
        });
        platform::RunModalDialog(a);
        EXPECT_EQ(dialogs.Unexpected(), 0);
        EXPECT_EQ(record(), QString::fromUtf8(c.stored));
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("存货1-1已被其他窗口或其他程序修改或删除，未存盘！"
                                             "请关闭本窗口，重新打开该存货后再录入。")});
    }
}

// The opening stock of 1-1 in warehouse 01 stored as two rows (4 / 10 by operator 101, 2 / 5 by
// 103), shown as their sum 6 / 15: OK rewrites the rows only when the operator changed the
// figures, and every OK names in the information box what it stored, or that it stored nothing.
TEST_F(GoodsOpeningStockTwoWindowsTest, OkRewritesTheOpeningRowsOnlyWhenTheFiguresChanged) {
    // Quantity with four decimals, amount with two, operator code, as rows() builds them. A
    // rewrite replaces both rows by one under the saving operator: 7.0000/20.00/102.
    const QStringList twoRows{"4.0000/10.00/101", "2.0000/5.00/103"};
    const struct {
        const char *what;
        // The cases without 0702 show that 0705 alone is enough to store the opening stock.
        QString rights;
        const char *name, *code, *quantity, *amount; // typed; nullptr: left as shown
        // An OK that finds nothing to store closes the window too; of these cases just the refused
        // one keeps it open.
        bool closes;
        QStringList rows;
        // In the refused case the report names 1-1, the code as loaded, although 0 was typed over
        // it.
        QString report;
    } cases[] = {
        {"name changed", QStringLiteral("0702 0705 "), "圆钢乙", nullptr, nullptr, nullptr, true, twoRows,
         QStringLiteral("已存盘：存货“1-1 圆钢乙”")},
        {"nothing changed, opening stock right only", QStringLiteral("0705 "), nullptr, nullptr, nullptr,
         nullptr, true, twoRows, QStringLiteral("未存盘：存货“1-1 圆钢”（未修改）")},
        {"figures changed",
         QStringLiteral("0702 0705 "),
         nullptr,
         nullptr,
         "7",
         "20",
         true,
         {"7.0000/20.00/102"},
         QStringLiteral("已存盘：存货“1-1 圆钢”在仓库“01”的期初余额")},
        {"name and figures changed",
         QStringLiteral("0702 0705 "),
         "圆钢乙",
         nullptr,
         "7",
         "20",
         true,
         {"7.0000/20.00/102"},
         QStringLiteral("已存盘：存货“1-1 圆钢乙”及其在仓库“01”的期初余额")},
        {"figures changed, opening stock right only",
         QStringLiteral("0705 "),
         nullptr,
         nullptr,
         "7",
         "20",
         true,
         {"7.0000/20.00/102"},
         QStringLiteral("已存盘：存货“1-1 圆钢”在仓库“01”的期初余额")},
        {"refused", QStringLiteral("0702 0705 "), nullptr, "0", "7", "20", false, twoRows,
         QStringLiteral("未存盘：存货“1-1 圆钢”")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        platform::Database inv;
        inv.OpenForeign(m_path);
        // The renaming cases leave 圆钢乙 behind, so the name is reset along with the rows.
        inv.Execute(QStringLiteral("Update CH Set NA='圆钢' Where KNO='1-1'"), platform::dbFailOnError);
        inv.Execute(QStringLiteral("Delete From P3"), platform::dbFailOnError);
        for (const char *row : {"'01','1-1','',4,1,10,'101'", "'01','1-1','',2,1,5,'103'"})
            inv.Execute(QStringLiteral("Insert Into P3(CNO,KNO,GNO,NU,F,MY,OP0) Values(") +
                            QString::fromLatin1(row) + u')',
                        platform::dbFailOnError);
        const auto rows = [&] {
            QStringList out;
            platform::Recordset rs(&inv);
            // Descending quantity fixes the order for the comparison, 4 before 2; without Order By
            // the rows may come in another order.
            rs.Open(QStringLiteral("Select NU,MY,OP0 From P3 Where KNO='1-1' And CNO='01' Order By NU Desc"));
            for (; !rs.IsEOF(); rs.MoveNext())
                out << Quantity::FromDouble(rs.GetDouble(0)).Text() + u'/' +
                           Amount::FromDouble(rs.GetDouble(1)).Text() + u'/' + rs.GetText(2).trimmed();
            return out;
        };
        CGoodsEditDlg dlg(inv, CInvOperator{QStringLiteral("102"), c.rights}, "1", "1-1", false, true);
        dlg.SetWarehouse("01", QStringLiteral("原料库"), {"20260101", "", false});
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        platform::ScopedActionReports reports;
        dialogs.Then([&](QDialog &d) {
            auto &edit = static_cast<CGoodsEditDlg &>(d);
            EXPECT_EQ(edit.m_quantity->text(), "6");
            EXPECT_EQ(edit.m_amount->text(), "15.00");
            if (c.name)
                goodsdriving::Retype(edit.m_name, QString::fromUtf8(c.name));
            if (c.code)
                goodsdriving::Retype(edit.m_code, QString::fromLatin1(c.code));
            if (c.quantity)
                goodsdriving::Retype(edit.m_quantity, QString::fromLatin1(c.quantity));
            if (c.amount)
                goodsdriving::Retype(edit.m_amount, QString::fromLatin1(c.amount));
            goodsdriving::ClickOk(edit);
            EXPECT_EQ(edit.isVisible(), !c.closes);
            edit.reject();
        });
        platform::RunModalDialog(dlg);
        EXPECT_EQ(dialogs.Unexpected(), 0);
        EXPECT_EQ(rows(), c.rows) << rows().join(u',').toStdString();
        // QStringList::value gives an empty string for index -1, so with no report at all the
        // comparison fails instead of reading out of range.
        EXPECT_EQ(reports.Texts().value(reports.Texts().size() - 1), c.report)
            << reports.Texts().join(u'|').toStdString();
        EXPECT_EQ(boxes.Texts().size(), c.closes ? 0 : 1);
    }
}

} // namespace

// Another program keeps a reference cost and a tax rate with more decimals than the fields show;
// a save that changes only the name writes them back as the file holds them, not as rounded for
// the fields. A cost typed anew is stored as typed.
TEST_F(GoodsOpeningStockTwoWindowsTest, AFigureLeftAsShownIsWrittenBackAsTheFileHoldsIt) {
    platform::Database inv;
    inv.OpenForeign(m_path);
    inv.Execute(QStringLiteral("Delete From CH Where KNO='1-1'"), platform::dbFailOnError);
    inv.Execute(QStringLiteral("Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) "
                               "Values('1-1','圆钢',2,'1',2.505,0.123456)"),
                platform::dbFailOnError);
    // Joins the numbers as the file holds them. Passing them through Amount, as record() does
    // above, would turn 2.505 into 2.51 and hide a loss of decimals.
    const auto stored = [&] {
        return QueryStringValue(inv, QStringLiteral("Select NA&'/'&BEN&'/'&TAXRATE From CH Where KNO='1-1'"));
    };
    const QString before = stored();
    // The empty string is the pass that leaves the cost alone; the second pass starts from what
    // the first one saved.
    for (const char *cost : {"", "3"}) {
        SCOPED_TRACE(cost);
        CGoodsEditDlg a(inv, kTwoWindowsClerk, "1", "1-1", false, true);
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes;
        dialogs.Then([&](QDialog &d) {
            auto &first = static_cast<CGoodsEditDlg &>(d);
            // The field shows 2.51 for 2.505, so a save that simply read the field back would
            // store 2.51.
            EXPECT_EQ(first.m_cost->text(), "2.51");
            // A different name in each pass, so that both have something to save.
            goodsdriving::Retype(first.m_name, *cost ? QStringLiteral("圆钢乙") : QStringLiteral("圆钢甲"));
            if (*cost)
                goodsdriving::Retype(first.m_cost, QString::fromUtf8(cost));
            goodsdriving::ClickOk(first);
            EXPECT_FALSE(first.isVisible());
        });
        platform::RunModalDialog(a);
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'\n').toStdString();
        if (!*cost) {
            EXPECT_EQ(stored(), QStringLiteral("圆钢甲/2.505/0.123456"));
        }
    }
    EXPECT_EQ(before, QStringLiteral("圆钢/2.505/0.123456"));
    // The typed 3 has replaced 2.505, while the tax rate, left alone in both passes, keeps its six
    // decimals.
    EXPECT_EQ(stored(), QStringLiteral("圆钢乙/3/0.123456"));
}
