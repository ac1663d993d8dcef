// The settlement dialog driven as an operator drives it: the operator and party filters, the
// menu's voucher filters, the voucher mode that hands several sheets to the generator and the
// pick mode that takes one sheet and deletes the operator's own sheets that are in no voucher.
#include "inventory/widgets/SettlementDlg.h"
#include "inventory/widgets/CustomerDlg.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/ListServices.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class SettlementDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_inv = std::make_unique<TestInventoryFile>(m_dir.path(), 2026);
        m_inv->AddOperator("101", QStringLiteral("系统管理员"));
        m_inv->AddOperator("102", QStringLiteral("张三"));
        m_inv->AddOperator("103", QStringLiteral("李四"));
        m_inv->AddCustomer(1, "1", QStringLiteral("华东"), true);
        m_inv->AddCustomer(1, "1-1", QStringLiteral("甲店"));
        m_inv->AddCustomer(1, "2", QStringLiteral("乙店"));
        m_inv->AddSettlement(1, "000001", "03", "1-1", {{"0001", 40, "000009"}});
        m_inv->AddSettlement(1, "000002", "03", "2", {{"0001", 50, "000010"}});
        m_inv->AddSettlement(1, "000003", "04", "1-1", {{"0001", 60, "000011"}}, "103");
        m_inv->AddSettlement(1, "000004", "04", "2", {{"0001", 70, "000012"}});
        // 000004 is in voucher 04_0001 with 000003; the accountant 105 took both over.
        m_inv->Db().Execute("Update MoneySheetDir Set TT='04',Cer='0001',Op3='105' Where JNo In "
                            "('000003','000004')",
                            platform::dbFailOnError);
        m_inv->Db().Execute("Update MoneySheet Set TT='04',Cer='0001' Where JNo='000004'",
                            platform::dbFailOnError);
    }
    static QStringList Numbers(CSettlementDlg &dlg) {
        QStringList numbers;
        for (int i = 0; i < dlg.m_list->GetItemCount(); ++i)
            numbers << dlg.m_list->GetItemText(i, 0);
        return numbers;
    }
    static void Select(CSettlementDlg &dlg, const QStringList &numbers) {
        dlg.m_list->clearSelection();
        for (int i = 0; i < dlg.m_list->topLevelItemCount(); ++i)
            if (numbers.contains(dlg.m_list->GetItemText(i, 0)))
                dlg.m_list->topLevelItem(i)->setSelected(true);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestInventoryFile> m_inv;
    CRecordedLog m_log;
};

// In the pick mode the list shows the sheets and reads no line of them; the delete reads the lines
// of its sheets when it starts and compares them under its write lock. A line the inventory program
// changes (on its own connection) while the list is shown, before the delete starts, belongs to the
// sheet as it now is: the delete takes it. The same change committed by another copy at the moment
// the delete waits for its lock makes that sheet one other than the delete read, which it refuses;
// the sheet left alone goes.
TEST_F(SettlementDlgTest, TheDeleteComparesTheLinesAsReadWhenItStarts) {
    for (const bool atLock : {false, true}) {
        SCOPED_TRACE(atLock ? "at the lock's wait" : "before the delete");
        QTemporaryDir dir;
        m_inv = std::make_unique<TestInventoryFile>(dir.path(), 2026);
        m_inv->AddSettlement(1, "000001", "03", "1-1", {{"0001", 40, "000009"}});
        m_inv->AddSettlement(1, "000002", "03", "2", {{"0001", 50, "000010"}});
        CSettlementListCtrl list(m_inv->Db(), 1);
        list.m_bVoucherMode = false;
        list.m_op = CInvOperator{"102", QString(), &m_log};
        list.InitColumns();
        list.Reload();
        ASSERT_EQ(list.GetItemCount(), 2);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QTest::qWait(20);
        EXPECT_TRUE(std::all_of(list.m_sheets.cbegin(), list.m_sheets.cend(),
                                [](const CSettlementRecord &sheet) { return sheet.lines == CDocDigest(); }));
        const auto change = [](platform::Database &db) {
            db.Execute("Update MoneySheet Set My=41 Where JNo='000001'", platform::dbFailOnError);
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
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            list.topLevelItem(i)->setSelected(true);
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        list.OnDeleteItems();
        const QString refusal = QStringLiteral("结算单“000001”已被其他窗口或其他程序修改或删除，未删除！");
        EXPECT_EQ(boxes.Texts().contains(refusal), atLock) << boxes.Texts().join(u'|').toStdString();
        EXPECT_EQ(m_inv->Text("Select Count(*) From MoneySheetDir Where JNo='000002'"), "0");
        EXPECT_EQ(m_inv->Text("Select Count(*) From MoneySheetDir Where JNo='000001'"), atLock ? "1" : "0");
        other.reset();
    }
}

// A delete's outcome that names sheets reads just those sheets again, under the list's filters and
// with the vouchers waiting read afresh: a sheet changed elsewhere shows its change, one deleted goes,
// one added comes in at its number's place and one whose voucher now waits leaves a list of sheets
// without a voucher. Every sheet not named keeps its row as it was read, its item and its selection;
// a change made to it stays unseen until the list is read whole: for an outcome that names no rows,
// or more sheets than one statement binds. A read that fails is told and leaves every row shown.
TEST_F(SettlementDlgTest, AnOutcomeReadsAgainOnlyTheSheetsItNames) {
    m_inv->AddSettlement(1, "000005", "05", "2", {{"0001", 80, "000013"}});
    m_inv->AddSettlement(1, "000006", "05", "2", {{"0001", 90, "000014"}});
    PendingSheetVouchers pending;
    CSettlementListCtrl list(m_inv->Db(), 1);
    list.m_bVoucherMode = false;
    list.m_op = CInvOperator{"102", QString(), &m_log};
    list.m_readPending = [&pending] { return pending; };
    list.m_filter.withoutVoucherOnly = true;
    list.InitColumns();
    list.Reload();
    // Each row as number, party and voucher; the sheets kept beside the rows must follow them.
    const auto shown = [&list] {
        QStringList rows;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            rows << list.GetItemText(i, 0) + u' ' + list.GetItemText(i, 2) + u' ' + list.GetItemText(i, 5);
            EXPECT_EQ(list.m_sheets.value(i).JNo, list.GetItemText(i, 0)) << "sheet " << i;
        }
        EXPECT_EQ(list.m_sheets.size(), list.GetItemCount());
        return rows;
    };
    ASSERT_EQ(shown(), QStringList({"000001 1-1 ", "000002 2 ", "000005 2 ", "000006 2 "}));
    list.topLevelItem(0)->setSelected(true);
    list.topLevelItem(3)->setSelected(true); // 000006, never named
    m_inv->Db().Execute("Update MoneySheetDir Set FNo='2' Where JNo='000001'", platform::dbFailOnError);
    m_inv->Db().Execute("Delete From MoneySheetDir Where JNo='000002'", platform::dbFailOnError);
    m_inv->AddSettlement(1, "000000", "03", "1-1", {{"0001", 30, "000008"}});
    pending.insert("000005", "05_0002");
    // Not named: stays unseen until the list is read whole.
    m_inv->Db().Execute("Update MoneySheetDir Set FNo='1-1' Where JNo='000006'", platform::dbFailOnError);
    m_inv->Db().Execute("Update MoneySheetDir Set TT='',Cer='' Where JNo='000003'", platform::dbFailOnError);
    // Each case after the one before, a change made behind the list's back first.
    struct Case {
        const char *what;
        const char *change;
        int bound; // the most values one statement binds, when lowered
        QStringList keys;
        QStringList rows;
        bool untouchedKept;
        bool told = false; // the read fails, and says so
    } const cases[] = {
        {"named: changed, deleted, added, now waiting for a voucher",
         nullptr,
         0,
         {"000001", "000002", "000000", "000005", "000001"},
         {"000000 1-1 ", "000001 2 ", "000006 2 "},
         true},
        {"more named than a statement binds: read whole",
         nullptr,
         1,
         {"000000"},
         {"000000 1-1 ", "000001 2 ", "000003 1-1 ", "000006 1-1 "},
         false},
        {"no rows named: read whole",
         "Update MoneySheetDir Set FNo='2' Where JNo='000003'",
         0,
         {},
         {"000000 1-1 ", "000001 2 ", "000003 2 ", "000006 1-1 "},
         false},
        {"the sheets named cannot be read: told, and every row stays",
         "Drop Table MoneySheetDir",
         0,
         {"000001"},
         {"000000 1-1 ", "000001 2 ", "000003 2 ", "000006 1-1 "},
         true,
         true},
        {"the list cannot be read whole: told, and every row stays",
         nullptr,
         0,
         {},
         {"000000 1-1 ", "000001 2 ", "000003 2 ", "000006 1-1 "},
         true,
         true},
    };
    sqlite3 *const db = m_inv->Db().Handle();
    const int bound = sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.change)
            m_inv->Db().Execute(c.change, platform::dbFailOnError);
        // The last row's item, marked: an item made anew has no mark (its address may be the old one's).
        constexpr int kMark = Qt::UserRole + 77;
        list.topLevelItem(list.GetItemCount() - 1)->setData(0, kMark, true);
        sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, c.bound > 0 ? c.bound : bound);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        platform::ReportWriteOutcome({&SettlementRows(1), c.keys, QString()});
        sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, bound);
        EXPECT_EQ(boxes.Texts().size(), c.told ? 1 : 0) << boxes.Texts().join(u'|').toStdString();
        EXPECT_TRUE(!c.told || boxes.Texts().value(0).startsWith(QStringLiteral("数据库操作出错")));
        EXPECT_EQ(shown(), c.rows);
        EXPECT_EQ(list.topLevelItem(list.GetItemCount() - 1)->data(0, kMark).toBool(), c.untouchedKept);
        QStringList selected;
        list.GetSelectedKeys(selected);
        EXPECT_EQ(selected, QStringList({"000001", "000006"}));
        EXPECT_EQ(list.ListedSheets({"000001"}).value(0).FNo, "2");
    }
}

// The operator box filters by who entered the sheet, the party button by the party and the
// parties below it; the menu's filters by voucher state, and the same-voucher filter for one
// reload. The voucher mode hands back the chosen sheets that have no voucher, and the filters.
TEST_F(SettlementDlgTest, FiltersNarrowTheListAndTheVoucherModeTakesFreeSheets) {
    CSettlementDlg dlg(1, {QString(), QString(), QString(), "9", "0"}, QStringLiteral("应收账款结算单"),
                       m_inv->Db());
    platform::ScriptedDialogs dialogs;
    QStringList labels;
    dialogs
        .Then([&labels](QDialog &d) {
            auto &s = static_cast<CSettlementDlg &>(d);
            EXPECT_EQ(s.windowTitle(), QStringLiteral("应收账款结算单"));
            EXPECT_EQ(s.m_party->text(), QString()); // party 9 does not exist
            EXPECT_EQ(Numbers(s), QStringList({"000001", "000002", "000003", "000004"}));
            // The operators of the file but the administrator, after an empty entry.
            EXPECT_EQ(s.m_operator->itemText(0), QString());
            EXPECT_EQ(s.m_operator->findText(QStringLiteral("101_系统管理员")), -1);
            const int zhang = s.m_operator->findText(QStringLiteral("102_张三"));
            ASSERT_GT(zhang, 0);
            s.m_operator->setCurrentIndex(zhang);
            s.m_operator->activated(zhang);
            EXPECT_EQ(Numbers(s), QStringList({"000001", "000002", "000004"}));
            QTest::mouseClick(s.m_partyButton, Qt::LeftButton); // picks group 1
            EXPECT_EQ(s.m_party->text(), QStringLiteral("1 华东"));
            EXPECT_EQ(Numbers(s), QStringList{"000001"});
            s.m_operator->setCurrentIndex(0);
            s.m_operator->activated(0);
            EXPECT_EQ(Numbers(s), QStringList({"000001", "000003"}));
            // The menu: the voucher filters where cut was; cut, copy, paste, new and modify gone.
            QMenu menu;
            for (int id : {int(ListCmd::New), int(ListCmd::Open), int(ListCmd::Modify), int(ListCmd::Delete),
                           int(ListCmd::Cut), int(ListCmd::Copy), int(ListCmd::Paste), 57636}) {
                QAction *a = menu.addAction(QString::number(id));
                a->setData(id);
            }
            s.m_list->CustomizePopup(&menu);
            for (QAction *a : menu.actions())
                labels << a->text();
            s.m_list->OnCommand(ID_SETTLEMENTS_WITH_VOUCHER);
            EXPECT_EQ(Numbers(s), QStringList{"000003"});
            s.m_list->OnCommand(ID_SETTLEMENTS_WITHOUT_VOUCHER);
            EXPECT_EQ(Numbers(s), QStringList{"000001"});
            s.m_list->OnCommand(ID_SETTLEMENTS_WITHOUT_VOUCHER);
            // Same voucher: for one sheet an accountant took over; then all of that voucher.
            QTest::mouseClick(s.m_partyButton, Qt::LeftButton); // all parties
            Select(s, {"000002"});
            EXPECT_FALSE(s.m_list->IsCommandEnabled(ID_SETTLEMENTS_SAME_VOUCHER));
            Select(s, {"000004"});
            s.m_list->OnCommand(ID_SETTLEMENTS_SAME_VOUCHER);
            EXPECT_EQ(Numbers(s), QStringList({"000003", "000004"}));
            EXPECT_EQ(s.m_list->GetItemText(s.m_list->GetFirstSelectedItem(), 0), "000004");
            // A sheet of no voucher, named by another window's outcome, stays out of the view.
            platform::ReportWriteOutcome({SettlementRows(s.m_list->m_nKind), {"000001"}, QString()});
            EXPECT_EQ(Numbers(s), QStringList({"000003", "000004"}));
            EXPECT_FALSE(s.m_list->IsCommandEnabled(ListCmd::Delete)); // never in the voucher mode
            s.m_list->Reload();
            EXPECT_EQ(Numbers(s).size(), 4);
            Select(s, {"000001", "000002", "000004"});
            QTest::keyClick(s.m_list, Qt::Key_Return);
        })
        .Then([](QDialog &d) {
            auto &c = static_cast<CCustomerDlg &>(d);
            EXPECT_EQ(c.m_nKind, 1);
            c.m_list.clearSelection();
            c.m_list.SelectItemByText("1", false);
            QTest::keyClick(&c.m_list, Qt::Key_Return);
        })
        .Then([](QDialog &d) { QTest::mouseClick(static_cast<CCustomerDlg &>(d).m_all, Qt::LeftButton); });
    EXPECT_EQ(platform::RunModalDialog(dlg), platform::IDOK);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(dlg.m_strResult, "000001000002");
    EXPECT_EQ(dlg.Filters(), QStringList({"000001", "", "", "", "0"}));
    EXPECT_EQ(labels, QStringList({"43005", "43007", QStringLiteral("显示已作会计凭证的单据"),
                                   QStringLiteral("显示未作会计凭证的单据"),
                                   QStringLiteral("显示与选项有相同会计证号的单据"), "57636"}));
}

// A sheet whose voucher is stored but whose links still wait in the year file is listed, and
// filtered, as taken; a picked sheet that has a voucher is named with it, alone or in a mix.
TEST_F(SettlementDlgTest, VoucherModeNamesTakenSheetsAndShowsWaitingOnesAsTaken) {
    CSettlementDlg dlg(1, {QString(), QString(), QString(), QString(), "0"}, QStringLiteral("应收账款结算单"),
                       m_inv->Db());
    dlg.m_list->m_pendingVouchers = {{"000002", "03_0007"}};
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes;
    QStringList shown;
    dialogs.Then([&shown](QDialog &d) {
        auto &s = static_cast<CSettlementDlg &>(d);
        for (int i = 0; i < s.m_list->GetItemCount(); ++i)
            shown << s.m_list->GetItemText(i, 0) + u' ' + s.m_list->GetItemText(i, 5);
        s.m_list->OnCommand(ID_SETTLEMENTS_WITHOUT_VOUCHER);
        EXPECT_EQ(Numbers(s), QStringList{"000001"});
        s.m_list->OnCommand(ID_SETTLEMENTS_WITH_VOUCHER);
        EXPECT_EQ(Numbers(s), QStringList({"000002", "000003", "000004"}));
        Select(s, {"000002"}); // alone: named, and the dialog stays
        QTest::keyClick(s.m_list, Qt::Key_Return);
        EXPECT_TRUE(s.isVisible());
        s.m_list->OnCommand(ID_SETTLEMENTS_WITH_VOUCHER);
        Select(s, {"000001", "000002", "000004"});
        QTest::keyClick(s.m_list, Qt::Key_Return);
    });
    EXPECT_EQ(platform::RunModalDialog(dlg), platform::IDOK);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(shown, QStringList({"000001 ", "000002 03_0007", "000003 04_0001", "000004 04_0001"}));
    const QString taken = QStringLiteral("下列单据已生成凭证，不能再生成凭证：\n  000002：凭证03_0007");
    EXPECT_EQ(
        boxes.Texts(),
        QStringList({taken, taken + QStringLiteral("\n  000004：凭证04_0001\n其余所选单据照常生成凭证。")}));
    EXPECT_EQ(dlg.m_strResult, "000001");
}

// The pick mode: the operator's own sheets without a voucher go after the question, with their
// lines, and are logged; the others are listed. OK takes exactly one sheet.
TEST_F(SettlementDlgTest, PickModeDeletesOwnFreeSheetsAfterTheQuestion) {
    CSettlementDlg dlg(1, QStringList(), QStringLiteral("应收账款结算单"), m_inv->Db());
    dlg.SetPickMode(CInvOperator{"102", QString(), &m_log}, {});
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDYES, platform::IDOK});
    dialogs.Then([](QDialog &d) {
        auto &s = static_cast<CSettlementDlg &>(d);
        EXPECT_FALSE(s.m_delete->isHidden());
        Select(s, {"000003"}); // another operator's
        EXPECT_FALSE(s.m_delete->isEnabled());
        Select(s, {"000004"}); // in a voucher
        EXPECT_FALSE(s.m_delete->isEnabled());
        Select(s, {"000001"});
        EXPECT_TRUE(s.m_delete->isEnabled());
        QTest::keyClick(s.m_list, Qt::Key_Delete); // answered No
        EXPECT_EQ(Numbers(s).size(), 4);
        Select(s, {"000001", "000002", "000003", "000004"});
        QTest::mouseClick(s.m_delete, Qt::LeftButton); // Yes
        EXPECT_EQ(Numbers(s), QStringList({"000003", "000004"}));
        Select(s, {"000003", "000004"});
        QTest::keyClick(s.m_list, Qt::Key_Return); // two rows: OK refused
        EXPECT_TRUE(s.isVisible());
        Select(s, {"000004"});
        QTest::keyClick(s.m_list, Qt::Key_Return);
    });
    EXPECT_EQ(platform::RunModalDialog(dlg), platform::IDOK);
    EXPECT_EQ(boxes.Texts(),
              QStringList({QStringLiteral("真的要删除此结算吗？"), QStringLiteral("真的要删除此结算吗？"),
                           QStringLiteral("下列单据不能删除：\n  000003  000004")}));
    EXPECT_EQ(dlg.m_sheet.JNo, "000004");
    EXPECT_EQ(dlg.m_sheet.Cer, "0001");
    EXPECT_EQ(m_inv->Text("Select Count(*) From MoneySheetDir"), "2");
    EXPECT_EQ(m_inv->Text("Select Count(*) From MoneySheet Where JNo In ('000001','000002')"), "0");
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{805, QStringLiteral("删除：000001 000002 ")}}));
}

// A delete says what it did, done or refused, and the list then shows the sheets as stored: a sheet
// another copy gave another customer at the delete's lock wait is refused, and the next click
// deletes it as it is now; nothing changed, the first click deletes it.
TEST_F(SettlementDlgTest, ADeleteTellsItsOutcomeAndTheListShowsTheSheetsAsStored) {
    const QString refusal = QStringLiteral("结算单“000001”已被其他窗口或其他程序修改或删除，未删除！");
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed at the lock wait" : "nothing changed");
        m_inv->Db().Execute("Delete From MoneySheetDir Where JNo='000001'", platform::dbFailOnError);
        m_inv->Db().Execute("Delete From MoneySheet Where JNo='000001'", platform::dbFailOnError);
        m_inv->AddSettlement(1, "000001", "03", "1-1", {{"0001", 40, "000009"}});
        CSettlementDlg dlg(1, QStringList(), QStringLiteral("应收账款结算单"), m_inv->Db());
        dlg.SetPickMode(CInvOperator{"102", QString(), &m_log}, {});
        testsupport::AnotherCopy other(m_inv->Db().GetName(), [](platform::Database &db) {
            db.Execute("Update MoneySheetDir Set FNo='2' Where JNo='000001'", platform::dbFailOnError);
        });
        if (changed)
            other.WaitOn(m_inv->Db());
        else
            other.CommitNow();
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK, platform::IDYES});
        platform::ScopedActionReports reports;
        dialogs.Then([&](QDialog &d) {
            auto &s = static_cast<CSettlementDlg &>(d);
            Select(s, {"000001"});
            QTest::mouseClick(s.m_delete, Qt::LeftButton);
            if (changed) {
                Select(s, {"000001"});
                QTest::mouseClick(s.m_delete, Qt::LeftButton);
            }
            d.reject();
        });
        platform::RunModalDialog(dlg);
        EXPECT_EQ(reports.Texts(), changed ? QStringList({QStringLiteral("未删除：结算单 000001"), refusal,
                                                          QStringLiteral("已删除：结算单 000001")})
                                           : QStringList{QStringLiteral("已删除：结算单 000001")});
        EXPECT_EQ(m_inv->Text("Select Count(*) From MoneySheetDir Where JNo='000001'"), "0");
    }
}

} // namespace
