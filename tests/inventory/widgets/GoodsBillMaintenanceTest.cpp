// The bill list in its maintenance mode: the operator deletes the bills he made after the
// question (never one of a costed month or one confirmed), confirms a bill's receipt and cancels
// only his own confirmation; deletions are logged, refusals listed. And the cost-sheet list, whose
// last sheet its maker deletes after the question.
#include "inventory/widgets/GoodsBillDlg.h"
#include "inventory/widgets/SettlementDlg.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/ListServices.h"

#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using BillLine = TestInventoryFile::Line;

class GoodsBillMaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override { AddBills(m_dir.path()); }
    void AddBills(const QString &dir) {
        m_inv = std::make_unique<TestInventoryFile>(dir, 2026);
        m_inv->AddBill(0, "000001", "04", "01", {BillLine{"01", "1", 10}});
        m_inv->AddBill(0, "000002", "04", "01", {BillLine{"01", "1", 5}}, "103");        // another maker
        m_inv->AddBill(0, "000003", "02", "01", {BillLine{"01", "1", 7}});               // costed month
        m_inv->AddBill(0, "000004", "04", "01", {BillLine{"01", "1", 3}}, "102", "103"); // confirmed by 103
        m_inv->AddCostSheet(3, "102");
    }
    // Selects the bills by number in the dialog's list.
    static void Select(CGoodsBillDlg &dlg, const QStringList &numbers) {
        dlg.m_list->clearSelection();
        for (int i = 0; i < dlg.m_list->topLevelItemCount(); ++i)
            if (numbers.contains(dlg.m_list->GetItemText(i, 0)))
                dlg.m_list->topLevelItem(i)->setSelected(true);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestInventoryFile> m_inv;
    CRecordedLog m_log;
};

TEST_F(GoodsBillMaintenanceTest, DeletesOwnBillsAfterTheQuestionAndListsTheRefused) {
    CGoodsBillDlg dlg(0, QStringList(), QStringLiteral("购货单"), m_inv->Db());
    dlg.SetMaintenance(CInvOperator{"102", QString(), &m_log}, 2026, {});
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDYES, platform::IDOK});
    dialogs.Then([](QDialog &d) {
        auto &bills = static_cast<CGoodsBillDlg &>(d);
        ASSERT_EQ(bills.m_list->GetItemCount(), 4);
        EXPECT_FALSE(bills.m_delete->isEnabled()); // nothing selected yet
        // One bill: the buttons offer what may be done with it.
        Select(bills, {"000002"});
        EXPECT_FALSE(bills.m_delete->isEnabled());
        Select(bills, {"000004"});
        EXPECT_FALSE(bills.m_delete->isEnabled());
        EXPECT_FALSE(bills.m_confirm->isEnabled()); // confirmed by another operator
        Select(bills, {"000001"});
        EXPECT_TRUE(bills.m_delete->isEnabled());
        EXPECT_TRUE(bills.m_confirm->isEnabled());
        bills.m_delete->click(); // answered No
        EXPECT_EQ(bills.m_list->GetItemCount(), 4);
        Select(bills, {"000001", "000002", "000003"});
        bills.m_delete->click(); // Yes: only 000001 goes
        EXPECT_EQ(bills.m_list->GetItemCount(), 3);
        bills.OkButton()->click(); // closes
    });
    EXPECT_EQ(platform::RunModalDialog(dlg), platform::IDOK);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(boxes.Texts(),
              QStringList({QStringLiteral("真的要删除此单据吗？"), QStringLiteral("真的要删除此单据吗？"),
                           QStringLiteral("下列单据不能删除：\n  000002  000003")}));
    EXPECT_EQ(m_inv->Text("Select Count(*) From P3 Where GNo='000001'"), "0");
    EXPECT_EQ(m_inv->Text("Select Count(*) From GdDir"), "3");
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{709, QStringLiteral("删除：000001 ")}}));
}

// A write's outcome that names bills reads just those bills again: a bill confirmed elsewhere shows
// its confirmer, a bill deleted elsewhere goes and a bill added elsewhere comes in at its number's
// place, while every bill not named keeps its row as it was read.
TEST_F(GoodsBillMaintenanceTest, AnOutcomeReadsAgainOnlyTheBillsItNames) {
    CGoodsBillDlg dlg(0, QStringList(), QStringLiteral("购货单"), m_inv->Db());
    dlg.SetMaintenance(CInvOperator{"102", QString(), &m_log}, 2026, {});
    platform::ScriptedDialogs dialogs;
    dialogs.Then([this](QDialog &d) {
        auto &bills = static_cast<CGoodsBillDlg &>(d);
        CGoodsBillListCtrl &list = *bills.m_list;
        ASSERT_EQ(list.GetItemCount(), 4);
        QTreeWidgetItem *untouched = list.topLevelItem(3); // 000004
        m_inv->Db().Execute(QStringLiteral("Update GdDir Set Op1='103' Where GNo='000001'"));
        m_inv->Db().Execute(QStringLiteral("Delete From GdDir Where GNo='000002'"));
        m_inv->AddBill(0, "000000", "04", "01", {BillLine{"01", "1", 2}});
        // A change the outcome does not name stays unseen until it is named.
        m_inv->Db().Execute(QStringLiteral("Update GdDir Set Op0='109' Where GNo='000003'"));
        platform::ReportWriteOutcome({&GoodsBillRows(0), {"000001", "000002", "000000"}, QString()});
        QStringList numbers, confirmers, makers;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            numbers << list.GetItemText(i, 0);
            makers << list.GetItemText(i, 3);
            confirmers << list.GetItemText(i, 4);
        }
        EXPECT_EQ(numbers, (QStringList{"000000", "000001", "000003", "000004"}));
        EXPECT_EQ(confirmers.at(1), "103");
        EXPECT_EQ(makers.at(2), "102");
        EXPECT_EQ(list.topLevelItem(3), untouched) << "a bill not named was read again";
        EXPECT_EQ(bills.m_list->ListedBills({"000001"}).value(0).Op1, "103");
        d.reject();
    });
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
}

// The list shows the bills and reads no line of them; a command reads the lines (a delete also the
// settlement lines that pay them) of just its bills when it starts, and compares them under its
// write lock. A line or settlement line the inventory program corrects on its own connection while
// the list is shown, before the command starts, belongs to the bill as it now is: the command takes
// the bill. The same correction committed by another copy at the moment the command waits for its
// lock makes the bill one other than the command read, which it refuses; the bill left alone goes.
// On a file with a write-ahead log and on one with the rollback journal alike.
TEST_F(GoodsBillMaintenanceTest, CommandsCompareTheLinesAsReadWhenTheyStart) {
    struct Case {
        const char *what;
        const char *change; // another program's
        bool confirm;       // the confirmation, else the delete
    };
    const Case cases[] = {
        {"a bill line, delete", "Update P3 Set Nu=11 Where GNo='000001'", false},
        {"a settlement line, delete", "Update MoneySheet Set My=12 Where GNo='000001'", false},
        {"a bill line, confirmation", "Update P3 Set Nu=11 Where GNo='000001'", true},
    };
    for (const bool wal : {true, false})
        for (const Case &c : cases)
            for (const bool atLock : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (wal ? ", write-ahead log" : ", rollback journal") +
                             (atLock ? ", at the lock's wait" : ", before the command"));
                QTemporaryDir dir;
                AddBills(dir.path());
                m_inv->AddBill(0, "000005", "04", "01", {BillLine{"01", "1", 4}});
                m_inv->AddSettlement(0, "000009", "04", "01",
                                     {{"0001", 10, "000001"}, {"0001", 4, "000005"}});
                if (!wal) {
                    ASSERT_EQ(sqlite3_exec(m_inv->Db().Handle(), "PRAGMA journal_mode=DELETE", nullptr,
                                           nullptr, nullptr),
                              SQLITE_OK);
                }
                CGoodsBillListCtrl list(m_inv->Db(), 0);
                list.m_bMaintain = true;
                list.m_op = CInvOperator{"102", QString(), &m_log};
                list.m_nYear = 2026;
                list.InitColumns();
                list.Reload();
                ASSERT_EQ(list.GetItemCount(), 5);
                list.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
                QTest::qWait(20);
                // Painted and idle: no line has been read.
                EXPECT_TRUE(
                    std::all_of(list.m_bills.cbegin(), list.m_bills.cend(), [](const CGoodsBillRecord &b) {
                        return b.lines == CDocDigest() && b.settlements == CDocDigest();
                    }));
                const auto change = [&c](platform::Database &db) {
                    db.Execute(QString::fromUtf8(c.change), platform::dbFailOnError);
                };
                std::unique_ptr<testsupport::AnotherCopy> other;
                if (atLock) {
                    other = std::make_unique<testsupport::AnotherCopy>(m_inv->Path(), change);
                    other->WaitOn(m_inv->Db());
                } else {
                    platform::Database inventoryProgram;
                    inventoryProgram.OpenForeign(m_inv->Path());
                    change(inventoryProgram);
                }
                list.clearSelection();
                for (int i = 0; i < list.topLevelItemCount(); ++i)
                    list.topLevelItem(i)->setSelected(list.GetItemText(i, 0) == "000001" ||
                                                      list.GetItemText(i, 0) == "000005");
                platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
                if (c.confirm)
                    list.ConfirmSelected();
                else
                    list.OnDeleteItems();
                if (other) {
                    EXPECT_TRUE(other->Committed());
                }
                const QString refusal = QStringLiteral("单据“000001”已被其他窗口或其他程序修改或删除，") +
                                        (c.confirm ? QStringLiteral("未确认！") : QStringLiteral("未删除！"));
                const QStringList question =
                    c.confirm ? QStringList() : QStringList{QStringLiteral("真的要删除此单据吗？")};
                EXPECT_EQ(boxes.Texts(), atLock ? question + QStringList{refusal} : question);
                const char *state = c.confirm ? "Select Op1 From GdDir Where GNo='%1'"
                                              : "Select Count(*) From GdDir Where GNo='%1'";
                const QString done = c.confirm ? "102" : "0", left = c.confirm ? "" : "1";
                EXPECT_EQ(m_inv->Text(QString::fromLatin1(state).arg("000005")), done);
                EXPECT_EQ(m_inv->Text(QString::fromLatin1(state).arg("000001")), atLock ? left : done);
                if (!c.confirm) {
                    EXPECT_EQ(m_inv->Text("Select Count(*) From MoneySheet Where GNo='000001'"),
                              atLock ? "1" : "0");
                    EXPECT_EQ(m_inv->Text("Select Count(*) From MoneySheet Where GNo='000005'"), "0");
                }
                other.reset();
            }
}

// The list open and idle on a file with a write-ahead log holds no reading: another program's
// checkpoint that empties the log (TRUNCATE), with no wait for readers at all, succeeds and leaves
// the log empty. Beside it, a reading the test itself holds open makes the same checkpoint busy.
TEST_F(GoodsBillMaintenanceTest, AnIdleListHoldsUpNoCheckpointOfTheLog) {
    ASSERT_TRUE(m_inv->Db().UsesWriteAheadLog());
    for (const bool readerHeld : {false, true}) {
        SCOPED_TRACE(readerHeld ? "a reading held by the test" : "the list alone");
        CGoodsBillDlg dlg(0, QStringList(), QStringLiteral("购货单"), m_inv->Db());
        dlg.SetMaintenance(CInvOperator{"102", QString(), &m_log}, 2026, {});
        platform::ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &d) {
            auto &bills = static_cast<CGoodsBillDlg &>(d);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&bills));
            QTest::qWait(20);
            ASSERT_EQ(bills.m_list->GetItemCount(), 4);
            const QByteArray path = m_inv->Path().toUtf8();
            const auto exec = [](sqlite3 *db, const char *sql) {
                EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
            };
            // Another program's writes (the log holds them) and, in the control, a reading of the
            // test's between them.
            sqlite3 *writer = nullptr, *reader = nullptr;
            ASSERT_EQ(sqlite3_open(path.constData(), &writer), SQLITE_OK);
            exec(writer, "Update GdDir Set Nt0='a' Where GNo='000002'");
            if (readerHeld) {
                ASSERT_EQ(sqlite3_open(path.constData(), &reader), SQLITE_OK);
                exec(reader, "Begin");
                exec(reader, "Select Count(*) From GdDir");
            }
            exec(writer, "Update GdDir Set Nt0='b' Where GNo='000002'");
            sqlite3_busy_timeout(writer, 0);
            const int rc =
                sqlite3_wal_checkpoint_v2(writer, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            const qint64 log = QFileInfo(m_inv->Path() + "-wal").size();
            if (reader) {
                exec(reader, "Rollback");
                sqlite3_close(reader);
            }
            sqlite3_close(writer);
            if (readerHeld) {
                EXPECT_EQ(rc, SQLITE_BUSY);
                EXPECT_GT(log, 0);
            } else {
                EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errstr(rc);
                EXPECT_EQ(log, 0);
            }
            d.reject();
        });
        platform::RunModalDialog(dlg);
        EXPECT_EQ(dialogs.Unexpected(), 0);
    }
}

// 显示与选项有相同会计证号的单据: offered for one selected bill that an accountant took over, it
// shows for one reload the bills of that bill's voucher, the bill selected again.
TEST_F(GoodsBillMaintenanceTest, SameVoucherShowsTheBillsOfTheSelectedBillsVoucher) {
    m_inv->Db().Execute("Update GdDir Set TT='04',Cer='0001',Op3='102' Where GNo In ('000001','000004')",
                        platform::dbFailOnError);
    m_inv->Db().Execute("Update GdDir Set TT='04',Cer='0002',Op3='102' Where GNo='000003'",
                        platform::dbFailOnError);
    CGoodsBillDlg dlg(0, QStringList(), QStringLiteral("购货单"), m_inv->Db());
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &bills = static_cast<CGoodsBillDlg &>(d);
        QMenu menu;
        for (int id : {int(ListCmd::Cut), int(ListCmd::Delete)}) {
            QAction *a = menu.addAction(QString::number(id));
            a->setData(id);
        }
        bills.m_list->CustomizePopup(&menu);
        QStringList labels;
        for (QAction *a : menu.actions())
            if (!a->isSeparator())
                labels << a->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("显示与选项有相同会计证号的单据")));
        Select(bills, {"000002"}); // no accountant yet
        EXPECT_FALSE(bills.m_list->IsCommandEnabled(ID_BILLS_SAME_VOUCHER));
        Select(bills, {"000001", "000004"});
        EXPECT_FALSE(bills.m_list->IsCommandEnabled(ID_BILLS_SAME_VOUCHER));
        Select(bills, {"000004"});
        ASSERT_TRUE(bills.m_list->IsCommandEnabled(ID_BILLS_SAME_VOUCHER));
        bills.m_list->OnCommand(ID_BILLS_SAME_VOUCHER);
        ASSERT_EQ(bills.m_list->GetItemCount(), 2);
        EXPECT_EQ(bills.m_list->GetItemText(0, 0), "000001");
        EXPECT_EQ(bills.m_list->GetItemText(bills.m_list->GetFirstSelectedItem(), 0), "000004");
        // A bill of another voucher, named by another window's outcome, stays out of the view.
        platform::ReportWriteOutcome({GoodsBillRows(bills.m_list->m_nKind), {"000002"}, QString()});
        EXPECT_EQ(bills.m_list->GetItemCount(), 2);
        // The next reload shows the other filters alone.
        bills.m_list->Reload();
        EXPECT_EQ(bills.m_list->GetItemCount(), 4);
        d.reject();
    });
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
}

TEST_F(GoodsBillMaintenanceTest, ConfirmsAndCancelsOnlyOwnConfirmations) {
    CGoodsBillDlg dlg(0, QStringList(), QStringLiteral("购货单"), m_inv->Db());
    dlg.SetMaintenance(CInvOperator{"103", QString(), &m_log}, 2026, {});
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes;
    dialogs.Then([](QDialog &d) {
        auto &bills = static_cast<CGoodsBillDlg &>(d);
        Select(bills, {"000001", "000004"});
        bills.m_confirm->click(); // 000001 confirmed by 103, 000004's confirmation cancelled
        bills.reject();
    });
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(m_inv->Text("Select Op1 From GdDir Where GNo='000001'"), "103");
    EXPECT_EQ(m_inv->Text("Select Op1 From P3 Where GNo='000001'"), "103");
    EXPECT_EQ(m_inv->Text("Select Count(*) From GdDir Where GNo='000004' And Op1=''"), "1");
    EXPECT_TRUE(m_log.rows.isEmpty()); // confirmations are not logged

    // Another operator cannot cancel 103's confirmation.
    CGoodsBillDlg other(0, QStringList(), QStringLiteral("购货单"), m_inv->Db());
    other.SetMaintenance(CInvOperator{"104", QString(), &m_log}, 2026, {});
    dialogs.Then([](QDialog &d) {
        auto &bills = static_cast<CGoodsBillDlg &>(d);
        Select(bills, {"000001"});
        EXPECT_FALSE(bills.m_list->IsCommandEnabled(ID_BILLS_CONFIRM));
        EXPECT_FALSE(bills.m_confirm->isEnabled());
        bills.reject();
    });
    platform::RunModalDialog(other);
    EXPECT_EQ(m_inv->Text("Select Op1 From GdDir Where GNo='000001'"), "103");
}

TEST_F(GoodsBillMaintenanceTest, LastCostSheetIsDeletedByItsMakerAfterTheQuestion) {
    m_inv->AddCostSheet(4, "102");
    m_inv->AddCostSheet(5, "103");
    const auto run = [this](const CInvOperator &op, const std::function<void(CCostSheetDlg &)> &check) {
        CCostSheetDlg dlg(5, QStringLiteral("出库成本计算表"), 0, m_inv->Db());
        dlg.SetMaintenance(op);
        platform::ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &d) {
            check(static_cast<CCostSheetDlg &>(d));
            d.reject();
        });
        platform::RunModalDialog(dlg);
        EXPECT_EQ(dialogs.Unexpected(), 0);
    };
    // Month 5 is 103's: 102 may not delete it, nor month 4 before it.
    run(CInvOperator{"102", "0703 ", &m_log}, [](CCostSheetDlg &sheets) {
        EXPECT_FALSE(sheets.m_delete->isEnabled());
        sheets.m_list->SelectItemByText(sheets.m_list->GetItemText(1, 0), false);
        EXPECT_FALSE(sheets.m_delete->isEnabled());
    });
    platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDYES});
    platform::ScopedActionReports actions;
    run(CInvOperator{"103", "0703 ", &m_log}, [&actions](CCostSheetDlg &sheets) {
        ASSERT_TRUE(sheets.m_delete->isEnabled());
        sheets.m_delete->click(); // No
        EXPECT_EQ(sheets.m_list->GetItemCount(), 3);
        EXPECT_EQ(actions.Texts(), QStringList());
        sheets.m_delete->click(); // Yes
        EXPECT_EQ(sheets.m_list->GetItemCount(), 2);
        EXPECT_EQ(actions.Texts(), QStringList{QStringLiteral("已删除：出库成本计算表 05月")});
    });
    EXPECT_EQ(boxes.Texts(), QStringList(2, QStringLiteral("真的要删除吗？")));
    EXPECT_EQ(m_inv->Text("Select Count(*) From SysCsTab Where Cs=6 And CsN=5"), "0");
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{714, QStringLiteral("删除 5 月份成本计算单。")}}));
}

// A month whose cost voucher the year file records (its link waiting, or held by the voucher) shows
// that voucher in its slot: the picker does not take the month for that kind, and the sheet's delete
// is not offered. Another kind's voucher of the month leaves it free for this kind; with nothing
// recorded the last sheet may go.
TEST_F(GoodsBillMaintenanceTest, AMonthsRecordedCostVoucherIsShownAndKeepsTheMonth) {
    m_inv->AddCostSheet(4, "102");
    CPendingCostVouchers recorded;
    recorded.bySlot[0] = {{QStringLiteral("04"), QStringLiteral("04_0007")}};
    struct Case {
        const char *what;
        int kind; // 1 to 4: the picker of that voucher kind; 0: the list's maintenance
        bool recorded;
        bool taken; // the month chosen, or its sheet's delete offered
    };
    const Case cases[] = {
        {"sales cost picker, the month's sales cost voucher recorded", 1, true, false},
        {"usage picker, the month's sales cost voucher recorded", 3, true, true},
        {"maintenance, the month's voucher recorded", 0, true, false},
        {"maintenance, nothing recorded", 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CPendingCostVouchers pending = c.recorded ? recorded : CPendingCostVouchers();
        CCostSheetDlg dlg(4, QStringLiteral("出库成本计算表"), c.kind, m_inv->Db());
        if (c.kind == 0)
            dlg.SetMaintenance(CInvOperator{"102", "0703 ", &m_log}, [pending] { return pending; });
        else
            dlg.m_pendingVouchers = pending;
        platform::ScriptedDialogs dialogs;
        bool stayed = false;
        dialogs.Then([&](QDialog &d) {
            auto &sheets = static_cast<CCostSheetDlg &>(d);
            EXPECT_EQ(sheets.m_list->GetItemText(1, 2), c.recorded ? "04_0007" : "");
            if (c.kind == 0) {
                EXPECT_EQ(sheets.m_delete->isEnabled(), c.taken);
                d.reject();
                return;
            }
            QTest::mouseClick(sheets.OkButton(), Qt::LeftButton);
            stayed = d.isVisible();
            if (stayed)
                d.reject();
        });
        const int answer = platform::RunModalDialog(dlg);
        EXPECT_EQ(dialogs.Unexpected(), 0);
        if (c.kind != 0) {
            EXPECT_EQ(stayed, !c.taken);
            EXPECT_EQ(answer == platform::IDOK && dlg.m_nMonth == 4, c.taken);
        }
    }
}

// Every delete and confirmation says what it did, done or refused, and the list then shows the
// bills as stored. Another copy changes bill 000001's customer at the command's lock wait: the
// command is refused in its own words, the list shows the customer as stored, and the next click
// acts on the bill as it is now. Beside it the same click with nothing changed is done at once.
TEST_F(GoodsBillMaintenanceTest, DeleteAndConfirmationTellTheirOutcomeAndTheListShowsTheBillsAsStored) {
    struct Case {
        const char *name;
        const char *op;
        bool confirm;      // the confirmation button, else the delete
        bool changed;      // another copy changes 000001 at the first click's lock wait
        QStringList lines; // what the clicks leave in the status bar, in turn
    };
    const QString changed = QStringLiteral("单据“000001”已被其他窗口或其他程序修改或删除，");
    const QList<Case> cases = {
        {"删除", "102", false, false, {QStringLiteral("已删除：单据 000001")}},
        {"删除 after another copy's change",
         "102",
         false,
         true,
         {QStringLiteral("未删除：单据 000001"), changed + QStringLiteral("未删除！"),
          QStringLiteral("已删除：单据 000001")}},
        {"确认", "102", true, false, {QStringLiteral("已确认：单据 000001")}},
        {"确认 after another copy's change",
         "102",
         true,
         true,
         {QStringLiteral("未确认：单据 000001"), changed + QStringLiteral("未确认！"),
          QStringLiteral("已确认：单据 000001")}},
    };
    const auto column = [](CGoodsBillDlg &bills, const QString &number, int col) {
        for (int i = 0; i < bills.m_list->GetItemCount(); ++i)
            if (bills.m_list->GetItemText(i, 0) == number)
                return bills.m_list->GetItemText(i, col);
        return QString();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        AddBills(dir.path());
        {
            CGoodsBillDlg dlg(0, QStringList(), QStringLiteral("购货单"), m_inv->Db());
            dlg.SetMaintenance(CInvOperator{c.op, QString(), &m_log}, 2026, {});
            testsupport::AnotherCopy other(m_inv->Db().GetName(), [](platform::Database &db) {
                db.Execute("Update GdDir Set FNo='03' Where GNo='000001'", platform::dbFailOnError);
            });
            if (c.changed)
                other.WaitOn(m_inv->Db());
            else
                other.CommitNow(); // nothing changed: the file is free
            platform::ScriptedDialogs dialogs;
            platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK, platform::IDYES});
            platform::ScopedActionReports reports;
            QString customerShown;
            dialogs.Then([&](QDialog &d) {
                auto &bills = static_cast<CGoodsBillDlg &>(d);
                QPushButton *button = c.confirm ? bills.m_confirm : bills.m_delete;
                Select(bills, {"000001"});
                QTest::mouseClick(button, Qt::LeftButton);
                customerShown = column(bills, "000001", 2);
                if (c.changed) {
                    // Again, on the bill as the list now shows it.
                    Select(bills, {"000001"});
                    QTest::mouseClick(button, Qt::LeftButton);
                }
                d.reject();
            });
            platform::RunModalDialog(dlg);
            EXPECT_EQ(dialogs.Unexpected(), 0);
            EXPECT_EQ(reports.Texts(), c.lines);
            if (c.changed) {
                EXPECT_EQ(customerShown, QStringLiteral("03"));
            }
            EXPECT_EQ(m_inv->Text(c.confirm ? "Select Op1 From GdDir Where GNo='000001'"
                                            : "Select Count(*) From GdDir Where GNo='000001'"),
                      c.confirm ? "102" : "0");
        }
        m_inv.reset();
    }
}

// 收发确认/取消 on two bills, one confirmed and one cancelled, says both.
TEST_F(GoodsBillMaintenanceTest, AConfirmationOfTwoBillsSaysWhatItConfirmedAndCancelled) {
    CGoodsBillDlg dlg(0, QStringList(), QStringLiteral("购货单"), m_inv->Db());
    dlg.SetMaintenance(CInvOperator{"103", QString(), &m_log}, 2026, {});
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    dialogs.Then([](QDialog &d) {
        auto &bills = static_cast<CGoodsBillDlg &>(d);
        Select(bills, {"000001", "000004"});
        QTest::mouseClick(bills.m_confirm, Qt::LeftButton);
        // The bills changed stay selected.
        QStringList selected;
        bills.m_list->GetSelectedKeys(selected);
        EXPECT_EQ(selected, (QStringList{"000001", "000004"}));
        d.reject();
    });
    platform::RunModalDialog(dlg);
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("已确认：单据 000001；已取消确认：单据 000004")});
}

} // namespace
