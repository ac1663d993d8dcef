// Deleting and pasting several customers, warehouses and cash accounts, and deleting or confirming
// several bills and settlement sheets, while another program takes the inventory file as the
// second item begins (writing in WAL, or EXCLUSIVE in the rollback
// journal, which keeps reads out too): the first item is done, the second waits the cancellable
// wait, 重试 goes on from that item (nothing done is done twice), the list is refilled after a
// stop, the last line names what was not done, and a cut not moved can be pasted again.
#include "app/DbErrorText.h"
#include "inventory/Customers.h"
#include "inventory/widgets/CashAccountDlg.h"
#include "inventory/widgets/CustomerDlg.h"
#include "inventory/widgets/GoodsBillDlg.h"
#include "inventory/widgets/SettlementDlg.h"
#include "inventory/widgets/WarehouseDlg.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "tests/inventory/widgets/GoodsDialogDriving.h"
#include "tests/support/FileHolder.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/ListServices.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <utility>

namespace {

using testsupport::FileHolder;
using testsupport::HoldKind;

// Has another program take the file as the second item begins: at the first statement the
// connection starts after it committed the first item (at a statement's start it holds no lock).
class HoldAsSecondItemBegins {
public:
    // Must be given an open database that stays open for as long as this object lives, because the
    // destructor uses the raw handle again.
    HoldAsSecondItemBegins(platform::Database &db, std::function<void()> hold)
        : m_db(db.Handle()), m_hold(std::move(hold)) {
        // SQLite keeps one trace callback for each connection, so a second object on the same
        // database would replace this one, and the first to be destroyed would switch tracing off
        // for both. Have one at a time.
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &Traced, this);
    }
    ~HoldAsSecondItemBegins() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    // The connection holds this object's address as the callback's context, so a copy would not be
    // the one called, and its destructor would end the tracing of the original.
    HoldAsSecondItemBegins(const HoldAsSecondItemBegins &) = delete;
    HoldAsSecondItemBegins &operator=(const HoldAsSecondItemBegins &) = delete;

private:
    // Runs as a statement starts, before it has done its work. For the statements BEGIN, DELETE,
    // COMMIT, BEGIN the first COMMIT only sets the flag, and the second BEGIN fires the hold
    // before it can take a lock of its own.
    static int Traced(unsigned, void *self, void *, void *text) {
        auto *me = static_cast<HoldAsSecondItemBegins *>(self);
        // Empty once the hold has fired, so the statements after it, those of a retry included,
        // pass through untouched.
        if (!me->m_hold)
            return 0;
        // The flag is tested before the text, so the COMMIT that sets it never fires the hold
        // itself: at that moment the first item is not yet committed. The exchange empties m_hold
        // before the call, which keeps it to a single firing.
        if (me->m_committed)
            std::exchange(me->m_hold, nullptr)();
        else if (qstrnicmp(static_cast<const char *>(text), "COMMIT", 6) == 0)
            me->m_committed = true;
        return 0;
    }

    sqlite3 *m_db;
    std::function<void()> m_hold;
    // Set at the start of the first COMMIT seen after construction. Whatever the connection
    // committed earlier does not count, so the object has to be created right before the command
    // under test.
    bool m_committed = false;
};

// Chooses both the dialog a case runs and the table that Stored reads back.
enum class MasterList { Customers, Warehouses, CashAccounts, Bills, Settlements };

// Writes the inventory file afresh for each test. The tests then restore its bytes before each of
// their cases, so cases do not see each other's changes.
class MasterDataListsHeldFileTest : public goodsdriving::GoodsFileTest {
protected:
    void SetUp() override {
        // The codes matter to the expected results: with 1-1 and 1-2 taken, copies into group 1
        // become 1-3 and 1-4, while group 2 is empty, so customers moved there start at 2-1.
        WriteFile([](TestInventoryFile &inv) {
            inv.AddCustomer(0, "1", QStringLiteral("华东"), true);
            inv.AddCustomer(0, "1-1", QStringLiteral("甲厂"));
            inv.AddCustomer(0, "1-2", QStringLiteral("乙厂"));
            inv.AddCustomer(0, "2", QStringLiteral("华北"), true);
            inv.AddWarehouse("01", QStringLiteral("原料库"));
            inv.AddWarehouse("02", QStringLiteral("成品库"));
            inv.AddCashAccount("0001", QStringLiteral("现金"));
            inv.AddCashAccount("0002", QStringLiteral("工商银行"));
            // Bills and sheets that name no party, warehouse or account of the lists above.
            inv.AddBill(0, "000001", "04", "9", {TestInventoryFile::Line{"09", "1", 10}});
            inv.AddBill(0, "000002", "04", "9", {TestInventoryFile::Line{"09", "1", 5}});
            inv.AddSettlement(1, "000001", "04", "9", {{"0009", 40, "000009"}});
            inv.AddSettlement(1, "000002", "04", "9", {{"0009", 50, "000010"}});
        });
        PrepareListCommands(m_op, &m_log);
    }
    // "code name" of every row of a list's table (a bill's confirmer, a sheet's maker), in code order.
    static QStringList Stored(MasterList list, platform::Database &inv) {
        // Every value of the enum has its own query below. A new list needs one too, or the empty
        // text would be opened.
        const char *sql = "";
        switch (list) {
        case MasterList::Customers:
            sql = "Select Rtrim(KNO),Rtrim(NA) From Frd Where YW='0' Order By KNO";
            break;
        case MasterList::Warehouses:
            sql = "Select Rtrim(KNO),Rtrim(NA) From GdLib Order By KNO";
            break;
        case MasterList::CashAccounts:
            sql = "Select Rtrim(KNO),Rtrim(NA) From MoneyDir Order By KNO";
            break;
        case MasterList::Bills:
            sql = "Select Rtrim(GNO),Rtrim(OP1) From GdDir Order By GNO";
            break;
        case MasterList::Settlements:
            sql = "Select Rtrim(JNO),Rtrim(OP2) From MoneySheetDir Order By JNO";
            break;
        }
        // Read through the connection passed in, so a caller can use it only while that connection
        // is open and the file is free to read.
        QStringList rows;
        platform::Recordset rs(&inv);
        for (rs.Open(QString::fromUtf8(sql)); !rs.IsEOF(); rs.MoveNext())
            rows << rs.GetText(0) + u' ' + rs.GetText(1);
        return rows;
    }
    // Gives the first column in the order the list shows it, with no sorting, unlike Stored, which
    // orders by code.
    static QStringList Shown(CTqListCtrl &list) {
        QStringList codes;
        for (int i = 0; i < list.GetItemCount(); ++i)
            codes << list.GetItemText(i, 0);
        return codes;
    }

    CRecordedLog m_log;
    // Null until the hold fires. It is a member so that the message box callback, which releases
    // it, and the trace callback, which creates it, reach the same holder.
    std::unique_ptr<FileHolder> m_holder;
    // The number 102 comes back in the expected rows: a bill confirmed by this operator reads
    // "000001 102".
    CInvOperator m_op{QStringLiteral("102"), QStringLiteral("0701 0801 0802 ")};
};

TEST_F(MasterDataListsHeldFileTest, ARetryGoesOnFromTheHeldItemAndAStopRefillsTheList) {
    // The messages show the path with native separators, so the expected texts need the same form.
    const QString file = QDir::toNativeSeparators(m_path);
    // Begins with a line break because it follows the sentence naming the item. The next two end
    // with one because the list of items not done follows them.
    const QString busy = QStringLiteral("\n存货数据文件“%1”正被其他程序使用，请稍后再试！").arg(file);
    const QString inUse = QStringLiteral("存货数据文件“%1”正被其他程序使用。\n").arg(file);
    const QString cancelled = QStringLiteral("已取消等待存货数据文件“%1”。\n").arg(file);
    const QString ask = QStringLiteral("真的要删除吗？");
    // Which item is second depends on the list. Deleting customers and cash accounts is expected
    // to run from the last selected back, so 1-2 goes first and 1-1 is held; warehouses, bills and
    // settlements run forward, so 02 or 000002 is held.
    const struct {
        const char *what;
        MasterList list;
        QStringList selected;
        int command;        // ListCmd::Delete, Copy or Cut (then pasted), or ID_BILLS_CONFIRM
        bool intoSecond;    // customers: pasted into class group 2, not the group shown
        bool cancelWait;    // the operator cancels the wait
        // One answer for each text in the next field. Where a delete asks first, IDYES answers
        // that question, and the answer about the held file follows.
        QList<int> answers; // the boxes, in turn
        QStringList texts;
        // Taken before a cut is pasted again, so it can differ from stored: the cancelled cut
        // shows only 2-1 here, while stored also has 2-2.
        QStringList shown;  // the list's codes right after the command
        QStringList stored; // afterwards (a cut not done pasted again once the file is free)
        // Log rows for the whole case, the repeated paste of a cut included. This is not a count
        // of items: two deleted customers are expected to give 2 rows, two deleted warehouses 1,
        // and confirming bills none.
        int logged;
    } cases[] = {
        {"customers deleted, retried",
         MasterList::Customers,
         {"1-1", "1-2"},
         ListCmd::Delete,
         false,
         false,
         {platform::IDYES, platform::IDRETRY},
         {ask, QStringLiteral("客户“1-1”未能删除。") + busy},
         {"1", "2"}, // the group left empty: the list steps back to the groups
         {QStringLiteral("1 华东"), QStringLiteral("2 华北")},
         2},
        {"customers deleted, wait cancelled",
         MasterList::Customers,
         {"1-1", "1-2"},
         ListCmd::Delete,
         false,
         true,
         {platform::IDYES, platform::IDOK},
         {ask, cancelled + QStringLiteral("以下客户未能删除：1-1")},
         {"1-1"},
         {QStringLiteral("1 华东"), QStringLiteral("1-1 甲厂"), QStringLiteral("2 华北")},
         1},
        {"customers copied onto themselves, retried",
         MasterList::Customers,
         {"1-1", "1-2"},
         ListCmd::Copy,
         false,
         false,
         {platform::IDRETRY},
         {QStringLiteral("客户“1-2”未能粘贴。") + busy},
         {"1-1", "1-2", "1-3", "1-4"},
         {QStringLiteral("1 华东"), QStringLiteral("1-1 甲厂"), QStringLiteral("1-2 乙厂"),
          QStringLiteral("1-3 复件：甲厂"), QStringLiteral("1-4 复件：乙厂"), QStringLiteral("2 华北")},
         2},
        {"customers cut into another group, cancelled",
         MasterList::Customers,
         {"1-1", "1-2"},
         ListCmd::Cut,
         true,
         false,
         {platform::IDCANCEL, platform::IDOK},
         {QStringLiteral("客户“1-2”未能移动。") + busy,
          inUse + QStringLiteral("以下客户未能移动（仍在剪贴板中，可以再次粘贴）：1-2")},
         {"2-1"},
         {QStringLiteral("1 华东"), QStringLiteral("2 华北"), QStringLiteral("2-1 甲厂"),
          QStringLiteral("2-2 乙厂")},
         2},
        {"warehouses deleted, retried",
         MasterList::Warehouses,
         {"01", "02"},
         ListCmd::Delete,
         false,
         false,
         {platform::IDRETRY},
         {QStringLiteral("仓库“02”未能删除。") + busy},
         {},
         {},
         1},
        {"warehouses copied, cancelled",
         MasterList::Warehouses,
         {"01", "02"},
         ListCmd::Copy,
         false,
         false,
         {platform::IDCANCEL, platform::IDOK},
         {QStringLiteral("仓库“02”未能粘贴。") + busy,
          inUse + QStringLiteral("以下仓库未能粘贴（仍在剪贴板中，可以再次粘贴）：02")},
         {"01", "02", "03"},
         {QStringLiteral("01 原料库"), QStringLiteral("02 成品库"), QStringLiteral("03 原料库")},
         1},
        {"cash accounts deleted, wait cancelled",
         MasterList::CashAccounts,
         {"0001", "0002"},
         ListCmd::Delete,
         false,
         true,
         {platform::IDOK},
         {cancelled + QStringLiteral("以下结算账户未能删除：0001")},
         {"0001"},
         {QStringLiteral("0001 现金")},
         1},
        {"bills deleted, retried",
         MasterList::Bills,
         {"000001", "000002"},
         ListCmd::Delete,
         false,
         false,
         {platform::IDYES, platform::IDRETRY},
         {QStringLiteral("真的要删除此单据吗？"), QStringLiteral("单据“000002”未能删除。") + busy},
         {},
         {},
         1},
        // A confirmation turned twice would be cancelled again.
        {"bills confirmed, retried",
         MasterList::Bills,
         {"000001", "000002"},
         ID_BILLS_CONFIRM,
         false,
         false,
         {platform::IDRETRY},
         {QStringLiteral("单据“000002”未能变动。") + busy},
         {"000001", "000002"},
         {QStringLiteral("000001 102"), QStringLiteral("000002 102")},
         0},
        {"settlements deleted, wait cancelled",
         MasterList::Settlements,
         {"000001", "000002"},
         ListCmd::Delete,
         false,
         true,
         {platform::IDYES, platform::IDOK},
         {QStringLiteral("真的要删除此结算吗？"), cancelled + QStringLiteral("以下单据未能删除：000002")},
         {"000002"},
         {QStringLiteral("000002 102")},
         1},
    };
    // The file as written, for every case afresh.
    const QByteArray written = [&] {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // An unreadable file would give empty bytes, and each case would then start from an empty
    // database and fail for the wrong reason.
    ASSERT_FALSE(written.isEmpty());
    // Ten cases under two kinds of hold make twenty runs with the same expectations for both
    // kinds.
    for (const HoldKind kind : {HoldKind::WalWrite, HoldKind::RollbackExclusive}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + testsupport::HoldKindName(kind));
            {
                // The block closes the file, and so flushes it, before SQLite opens it.
                QFile f(m_path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(written);
            }
            // The journal mode is stored in the database file itself, so the restored bytes bring
            // the old mode back. The switch has to be repeated for each case, after the rewrite
            // and before the dialog's connection opens.
            if (kind == HoldKind::RollbackExclusive)
                UseRollbackJournal();
            // Counted afresh, so that the check after the dialog speaks for this case alone.
            m_shown = 0;
            m_cancelWait = c.cancelWait;
            m_log.rows.clear();
            // The clipboard outlives a case, and items cut or copied in the one before must not be
            // there to paste.
            platform::EmptyClipboard();
            platform::Database inv;
            inv.OpenForeign(m_path);
            std::unique_ptr<QDialog> dlg;
            switch (c.list) {
            case MasterList::Customers:
                // Opens at customer 1-1, so the list shows the members of group 1 and not the
                // groups.
                dlg = std::make_unique<CCustomerDlg>(inv, m_op, 0, "1-1", 0);
                break;
            case MasterList::Warehouses:
                dlg = std::make_unique<CWarehouseDlg>(inv, m_op, QString(), 0);
                break;
            case MasterList::CashAccounts:
                dlg = std::make_unique<CCashAccountDlg>(inv, m_op, QString(), false);
                break;
            case MasterList::Bills: {
                // Kept under its own type until it is set up, since dlg knows it only as a
                // QDialog.
                auto bills = std::make_unique<CGoodsBillDlg>(0, QStringList(), QStringLiteral("购货单"), inv);
                bills->SetMaintenance(m_op, 2026, {});
                dlg = std::move(bills);
                break;
            }
            case MasterList::Settlements: {
                auto sheets =
                    std::make_unique<CSettlementDlg>(1, QStringList(), QStringLiteral("应收账款结算单"), inv);
                sheets->SetPickMode(m_op, {});
                dlg = std::move(sheets);
                break;
            }
            }
            QStringList shown;
            // The dialog and box scripts must be in place before RunModalDialog, which does not
            // return until the dialog is closed.
            platform::ScriptedDialogs dialogs;
            platform::ScriptedMessageBoxes boxes(c.answers);
            // The other program lets go once a box is shown (the question or the last word).
            boxes.OnShown([this](const platform::ShownMessage &) {
                // The question before a delete comes while there is no holder yet, hence the test.
                // With the exclusive hold, which shuts out reads as well, this release is also
                // what lets the list be read again after a stop.
                if (m_holder)
                    m_holder->Release();
            });
            std::unique_ptr<HoldAsSecondItemBegins> hold;
            // Called inside the script just before the command under test, so that commits made
            // while the dialog opened or the items were cut are not taken for the first item.
            const auto arm = [&] {
                hold = std::make_unique<HoldAsSecondItemBegins>(inv, [&] {
                    m_holder = std::make_unique<FileHolder>(m_path, kind);
                    // A failed ASSERT leaves only this lambda. The test is marked as failed, but
                    // the command goes on without a held file.
                    ASSERT_TRUE(m_holder->Held()) << m_holder->Problem().toStdString();
                });
            };
            dialogs.Then([&](QDialog &d) {
                CTqListCtrl *list = nullptr;
                // Kept outside the chain of tests because the group change below needs its
                // buttons. It is null for the other dialogs, so intoSecond may be set only for
                // customers.
                auto *customers = dynamic_cast<CCustomerDlg *>(&d);
                if (customers)
                    list = &customers->m_list;
                else if (auto *warehouses = dynamic_cast<CWarehouseDlg *>(&d))
                    list = warehouses->m_list;
                else if (auto *accounts = dynamic_cast<CCashAccountDlg *>(&d))
                    list = accounts->m_list;
                else if (auto *bills = dynamic_cast<CGoodsBillDlg *>(&d))
                    list = bills->m_list;
                else
                    list = static_cast<CSettlementDlg &>(d).m_list;
                // The command has to act on the selected items of the case alone, whatever row was
                // selected when the dialog opened.
                list->clearSelection();
                list->SelectItems(c.selected);
                if (c.command == ListCmd::Delete || c.command == ID_BILLS_CONFIRM) {
                    arm();
                    list->OnCommand(c.command);
                } else {
                    // Cutting or copying comes before arm, since the paste is the command that
                    // must meet the held file.
                    list->OnCommand(c.command);
                    if (c.intoSecond) {
                        // Goes back to the list of groups, picks group 2 and enters it, so that
                        // the paste moves 1-1 to 2-1 and not into the group it came from.
                        QTest::mouseClick(customers->m_back, Qt::LeftButton);
                        list->clearSelection();
                        list->SelectItemByText("2", false);
                        QTest::mouseClick(customers->m_forward, Qt::LeftButton);
                    }
                    arm();
                    list->OnCommand(ListCmd::Paste);
                }
                shown = Shown(*list);
                // The trace and the lock both go before the paste below, which must find the file
                // free and must not set off another hold.
                hold.reset();
                m_holder.reset();
                // The first paste moved 1-1 to 2-1 and was cancelled at 1-2, so this one should
                // move only 1-2, to 2-2. No answer is scripted for it, and a box shown here would
                // upset the comparison of texts.
                if (c.command == ListCmd::Cut)
                    list->OnCommand(ListCmd::Paste); // once more: what was not moved
                // Ends the modal loop, without which RunModalDialog would not return.
                d.reject();
            });
            platform::RunModalDialog(*dlg);
            EXPECT_EQ(dialogs.Unexpected(), 0);
            EXPECT_GT(m_shown, 0); // the second item waited the wait
            // Compares the whole sequence, so a missing, extra or reordered box fails as well as a
            // wrong text.
            EXPECT_EQ(boxes.Texts(), c.texts) << boxes.Texts().join(u'|').toStdString();
            EXPECT_EQ(shown, c.shown) << shown.join(u',').toStdString();
            EXPECT_EQ(Stored(c.list, inv), c.stored) << Stored(c.list, inv).join(u',').toStdString();
            EXPECT_EQ(m_log.rows.size(), c.logged);
            // The dialog was built on a reference to inv, so it goes before the connection is
            // closed.
            dlg.reset();
            // All connections must be gone before the next case overwrites the file, or SQLite
            // could still hold locks or a write-ahead log that belong to the old contents.
            inv.Close();
            m_holder.reset();
        }
    }
}

// A copy of customers or warehouses stopped at its second item (取消 to the file in use): the
// clipboard keeps only what was not pasted, so pasting again once the file is free copies the
// second item and not the first a second time.
TEST_F(MasterDataListsHeldFileTest, AStoppedCopyPastedAgainCopiesOnlyWhatWasNotPasted) {
    const QString inUse =
        QStringLiteral("存货数据文件“%1”正被其他程序使用。\n").arg(QDir::toNativeSeparators(m_path));
    const struct {
        const char *what;
        MasterList list;
        QStringList selected;
        QString stopped; // the last word of the stopped paste
        // The state after both pastes. The first makes 1-3 from 1-1 and stops, the second makes
        // 1-4 from 1-2. Had the clipboard kept both, the second would have made 1-4 and 1-5, with
        // 甲厂 copied twice.
        QStringList stored;
    } cases[] = {
        {"customers",
         MasterList::Customers,
         {"1-1", "1-2"},
         inUse + QStringLiteral("以下客户未能粘贴（仍在剪贴板中，可以再次粘贴）：1-2"),
         {QStringLiteral("1 华东"), QStringLiteral("1-1 甲厂"), QStringLiteral("1-2 乙厂"),
          QStringLiteral("1-3 复件：甲厂"), QStringLiteral("1-4 复件：乙厂"), QStringLiteral("2 华北")}},
        {"warehouses",
         MasterList::Warehouses,
         {"01", "02"},
         inUse + QStringLiteral("以下仓库未能粘贴（仍在剪贴板中，可以再次粘贴）：02"),
         {QStringLiteral("01 原料库"), QStringLiteral("02 成品库"), QStringLiteral("03 原料库"),
          QStringLiteral("04 成品库")}},
    };
    // The file as written, for every case afresh.
    const QByteArray written = [&] {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(written.isEmpty());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(m_path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(written);
        }
        platform::EmptyClipboard();
        platform::Database inv;
        inv.OpenForeign(m_path);
        std::unique_ptr<QDialog> dlg;
        if (c.list == MasterList::Customers)
            dlg = std::make_unique<CCustomerDlg>(inv, m_op, 0, "1-1", 0);
        else
            dlg = std::make_unique<CWarehouseDlg>(inv, m_op, QString(), 0);
        platform::ScriptedDialogs dialogs;
        // IDCANCEL answers the question about the held file and IDOK the closing message. Nothing
        // is left for the second paste, which should run without a box.
        platform::ScriptedMessageBoxes boxes({platform::IDCANCEL, platform::IDOK});
        // The file is let go as soon as the first box appears, so it is the answer 取消 that stops
        // the paste and not a lock still in place.
        boxes.OnShown([this](const platform::ShownMessage &) {
            if (m_holder)
                m_holder->Release();
        });
        std::unique_ptr<HoldAsSecondItemBegins> hold;
        dialogs.Then([&](QDialog &d) {
            auto *customers = dynamic_cast<CCustomerDlg *>(&d);
            // The cast gives both branches one pointer type: the customer dialog holds its list as
            // a member object, the warehouse dialog as a pointer.
            CTqListCtrl *list = customers ? static_cast<CTqListCtrl *>(&customers->m_list)
                                          : static_cast<CWarehouseDlg &>(d).m_list;
            list->clearSelection();
            list->SelectItems(c.selected);
            list->OnCommand(ListCmd::Copy);
            // Armed after the copy, so that only the paste is watched for its first commit.
            hold = std::make_unique<HoldAsSecondItemBegins>(inv, [&] {
                m_holder = std::make_unique<FileHolder>(m_path, HoldKind::WalWrite);
                ASSERT_TRUE(m_holder->Held()) << m_holder->Problem().toStdString();
            });
            list->OnCommand(ListCmd::Paste);
            // Both are dropped before pasting again, so the second paste meets neither the lock
            // nor a new hold.
            hold.reset();
            m_holder.reset();
            list->OnCommand(ListCmd::Paste); // once more: what was not pasted
            d.reject();
        });
        platform::RunModalDialog(*dlg);
        EXPECT_EQ(dialogs.Unexpected(), 0);
        // An ASSERT, because the next check reads the second text and must not run when there are
        // fewer. It also proves that the second paste showed no box.
        ASSERT_EQ(boxes.Texts().size(), 2) << boxes.Texts().join(u'|').toStdString();
        EXPECT_EQ(boxes.Texts().at(1), c.stopped);
        EXPECT_EQ(Stored(c.list, inv), c.stored) << Stored(c.list, inv).join(u',').toStdString();
        dlg.reset();
        inv.Close();
    }
}

} // namespace
