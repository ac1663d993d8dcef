// The voucher generator in the running program: 凭证生成器... in the voucher entry view opens the
// goods-bill picker, two bills are picked, their lines come into the voucher, the save marks the
// bills in the related file and deleting the voucher frees them. And the picker alone: pick mode
// hands back only bills without a voucher, its filters go back to the caller.
#include "accounting/VoucherDoc.h"
#include "accounting/VoucherEntryCommands.h"
#include "accounting/VoucherList.h"
#include "accounting/VoucherSourceLinks.h"
#include "accounting/widgets/AccountingCommands.h"
#include "accounting/widgets/TqzwpzView.h"
#include "accounting/widgets/VoucherEntryCommands.h"
#include "app/DataAccess.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/TqTemplateList.h"
#include "frame/widgets/OutBox.h"
#include "frame/widgets/TqTemplateBox.h"
#include "generator/PzMakerSettings.h"
#include "generator/widgets/GeneratorCommand.h"
#include "generator/widgets/InventoryCommands.h"
#include "inventory/Customers.h"
#include "inventory/InventoryRights.h"
#include "inventory/Warehouse.h"
#include "inventory/widgets/GoodsBillDlg.h"
#include "inventory/widgets/SettlementDlg.h"
#include "platform/db/SqlText.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/StatusBar.h"
#include "tests/frame/widgets/MainFrameFixture.h"
#include "tests/support/InventoryFile.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace {

using L = TestInventoryFile::Line;

class GeneratorViewTest : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        m_installWidgets = InstallFormWidgets;
        File().AddOperator("103", QStringLiteral("张三"), {"0114", "0116", "0125"});
        StartApp("103");
        InstallAccountingCommands(*m_app);
        InstallVoucherGenerator(*m_app);
        for (const auto &[code, name] : {std::pair{"1211", "库存商品"}, {"2121", "应付账款"}})
            YearDb().Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                            "Values(?,?,1,'0','0','','0',0,0,'','','')"),
                             {QString::fromUtf8(code), QString::fromUtf8(name)}, platform::dbFailOnError);
        m_inv = std::make_unique<TestInventoryFile>(File().Folder(), 2026);
        m_inv->AddCustomer(0, "01", QStringLiteral("华东"), true);
        m_inv->AddCustomer(0, "01-001", QStringLiteral("甲厂"));
        m_inv->AddBill(0, "000001", "03", "01-001", {L{"1", "01", 100}, L{"1", "02", 50}});
        m_inv->AddBill(0, "000002", "03", "01-001", {L{"1", "01", 30.5}});
        m_inv->AddBill(0, "000003", "03", "01-001", {L{"1", "01", 7}});
        m_inv->Db().Execute("Update GdDir Set TT='02',Cer='0009' Where GNo='000003'",
                            platform::dbFailOnError);
        CPzMakerSettings s;
        s.Load(YearDb());
        s.SetOperatorRights(QStringLiteral("0127 "));
        ASSERT_TRUE(s.InsertDataRelation(0, 0, {"1211", "", ""}));
        ASSERT_TRUE(s.InsertDataRelation(0, 6, {"2121", "01"}));
        s.WriteGeneratorInUse(0);
    }
    void TearDown() override {
        {
            platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDNO});
            MainFrameFixture::TearDown();
        }
        CVoucherEntryCommands::SetGeneratorRunner(nullptr);
        m_inv.reset();
    }
    platform::Database &YearDb() { return m_app->GetLoginSession().m_database; }
    CTqzwpzView *NewVoucher() {
        auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(0));
        if (!list)
            return nullptr;
        const QRect rect = list->visualItemRect(list->topLevelItem(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, rect.center().y()));
        QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
        QApplication::processEvents();
        auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
        return child ? qobject_cast<CTqzwpzView *>(child->GetActiveView()) : nullptr;
    }
    // A new voucher with the caret in the first line of its body, where the generator runs.
    CTqzwpzView *NewVoucherInBody() {
        CTqzwpzView *view = NewVoucher();
        if (!view)
            return nullptr;
        view->setFocus();
        QApplication::processEvents();
        const QRect cell = view->GetCellRect(0, 0, QStringLiteral("TEXT"));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                          QPoint(cell.center().x() - view->m_nScrollX, cell.center().y()));
        return view;
    }
    QString Link(const QString &gno) {
        return m_inv->Text("Select TT+'_'+Cer From GdDir Where GNo=?", {gno});
    }
    static void Picture(QWidget &w, const QString &name) {
        if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
            w.grab().save(QDir(pictures).absoluteFilePath(name));
    }
    // The picker's answer: all months, every row selected, OK.
    static platform::ScriptedDialogs::Step PickAll(QStringList *shown = nullptr) {
        return [shown](QDialog &d) {
            auto &dlg = static_cast<CGoodsBillDlg &>(d);
            dlg.m_month->setCurrentIndex(0);
            emit dlg.m_month->activated(0);
            dlg.m_list->selectAll();
            if (shown)
                for (int i = 0; i < dlg.m_list->GetItemCount(); ++i)
                    *shown << dlg.m_list->GetItemText(i, 0) + u' ' + dlg.m_list->GetItemText(i, 5);
            Picture(dlg, "generator-bill-picker.png");
            QTest::keyClick(dlg.m_list, Qt::Key_Return);
        };
    }

    std::unique_ptr<TestInventoryFile> m_inv;
};

TEST_F(GeneratorViewTest, AVoucherFromTwoBillsIsSavedMarksThemAndItsDeleteFreesThem) {
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QApplication::processEvents();
    // The caret in the first line of the body.
    const QRect cell = view->GetCellRect(0, 0, QStringLiteral("TEXT"));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      QPoint(cell.center().x() - view->m_nScrollX, cell.center().y()));
    ASSERT_TRUE(view->IsCommandEnabled(ID_VOUCHER_GENERATOR));
    platform::ScriptedDialogs dialogs;
    QStringList shown;
    dialogs.Then(PickAll(&shown));
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(view->ExecuteCommand(ID_VOUCHER_GENERATOR));
        // The picked bill that has a voucher is named with it, not dropped without a word.
        EXPECT_EQ(boxes.Texts(),
                  QStringList({QStringLiteral("下列单据已生成凭证，不能再生成凭证：\n"
                                              "  000003：凭证02_0009\n其余所选单据照常生成凭证。")}));
    }
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(shown, QStringList({"000001 ", "000002 ", "000003 02_0009"}));
    CTqzwpzDoc *doc = view->GetVoucherDoc();
    EXPECT_EQ(doc->m_strSources, "000001000002");
    // One run a voucher: the lines wait for their save.
    EXPECT_FALSE(view->IsCommandEnabled(ID_VOUCHER_GENERATOR));
    CVoucherLineArray lines;
    QStringList names, kinds;
    QString marks;
    doc->GetRowLines(lines, names, kinds, marks);
    QStringList got;
    for (const CVoucherLineRecord &l : lines)
        if (!l.KNO.isEmpty())
            got << QStringLiteral("%1 %2 %3").arg(l.KNO, QString::number(l.F), l.MY.Text());
    EXPECT_EQ(got, QStringList({"1211 1 180.50", "2121 -1 180.50"}));
    // The finished build names its voucher once, in the information box and the status bar.
    const CVoucherRecord built = view->ReadVoucherFromCells();
    const QString finished = QStringLiteral("凭证生成完毕：凭证") + built.TT + u'_' + built.CER;
    ASSERT_FALSE(built.CER.isEmpty());
    QStringList info;
    for (int i = 0; i < Frame().OutBox()->GetInfoList()->count(); ++i)
        info << Frame().OutBox()->GetInfoList()->item(i)->text();
    EXPECT_EQ(info.count(finished), 1) << info.join('\n').toStdString();
    EXPECT_EQ(Frame().GetStatusBar()->PaneText(0), finished);
    Picture(*view, "generator-voucher-lines.png");

    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(view->ExecuteCommand(CTqzwpzView::kCmdSave));
    }
    const QString key = doc->m_current.TT + u'_' + doc->m_current.CER;
    EXPECT_EQ(doc->m_current.LY, "1");
    EXPECT_EQ(Link("000001"), key);
    EXPECT_EQ(Link("000002"), key);
    EXPECT_EQ(Link("000003"), "02_0009");
    Picture(*view, "generator-voucher-saved.png");

    platform::ScriptedMessageBoxes yes({platform::IDYES});
    EXPECT_EQ(DeleteVouchers(ReadListedVouchers({key}, YearDb()), YearDb(), "103", QStringLiteral("张三"),
                             m_app->GetLoginSession(), m_app->GetLog(), m_app->GetDataTypes()),
              QStringList({key}));
    EXPECT_EQ(Link("000001"), "_");
    EXPECT_EQ(Link("000002"), "_");
}

// Between the generation and the save the inventory program corrects bill 000002 to 5,000.00, in
// place or by deleting it and entering it anew under the same number, date, customer and maker:
// the save stores no voucher, links no bill and says to generate again (the test above is the
// control: the bills as generated are saved and linked).
TEST_F(GeneratorViewTest, ABillCorrectedBeforeTheSaveIsNeitherSavedNorLinked) {
    const QString kChanged = QStringLiteral("单据“000002”已被修改，凭证未存盘！请重新生成凭证。");
    for (const bool anew : {false, true}) {
        SCOPED_TRACE(anew ? "deleted and entered anew" : "corrected in place");
        CTqzwpzView *view = NewVoucherInBody();
        ASSERT_NE(view, nullptr);
        platform::ScriptedDialogs dialogs;
        dialogs.Then(PickAll());
        {
            platform::ScriptedMessageBoxes boxes;
            ASSERT_TRUE(view->ExecuteCommand(ID_VOUCHER_GENERATOR));
        }
        CTqzwpzDoc *doc = view->GetVoucherDoc();
        ASSERT_EQ(doc->m_strSources, "000001000002");
        if (anew) {
            m_inv->Db().Execute("Delete From GdDir Where GNo='000002'", platform::dbFailOnError);
            m_inv->Db().Execute("Delete From P3 Where GNo='000002'", platform::dbFailOnError);
            m_inv->AddBill(0, "000002", "03", "01-001", {L{"1", "01", 5000, 0, 0, 1, 500}});
        } else {
            m_inv->Db().Execute("Update P3 Set Nu=500, My=5000 Where GNo='000002'", platform::dbFailOnError);
        }
        {
            platform::ScriptedMessageBoxes boxes;
            view->ExecuteCommand(CTqzwpzView::kCmdSave);
            EXPECT_EQ(boxes.Texts(), QStringList({kChanged}));
        }
        // The line names the voucher and the bill.
        const QString line = QStringLiteral("未存盘：凭证") + doc->m_current.TT + u'_' +
                             doc->m_current.CER.trimmed() + QStringLiteral("，") + kChanged;
        EXPECT_EQ(Frame().GetStatusBar()->PaneText(0), line);
        QStringList info;
        for (int i = 0; i < Frame().OutBox()->GetInfoList()->count(); ++i)
            info << Frame().OutBox()->GetInfoList()->item(i)->text();
        EXPECT_TRUE(info.contains(line)) << info.join('\n').toStdString();
        EXPECT_EQ(QueryIntValue(YearDb(), "Select Count(*) From CerDir"), 0);
        EXPECT_EQ(Link("000001"), "_");
        EXPECT_EQ(Link("000002"), "_");
        EXPECT_EQ(doc->m_current.LY, "0");
        // Put back for the next way.
        m_inv->Db().Execute("Delete From GdDir Where GNo='000002'", platform::dbFailOnError);
        m_inv->Db().Execute("Delete From P3 Where GNo='000002'", platform::dbFailOnError);
        m_inv->AddBill(0, "000002", "03", "01-001", {L{"1", "01", 30.5}});
    }
}

// One copy, ordinary work: between the generation and Ctrl+S this program's own bill list
// (设置 → 相关存货账套 → 购货单, 收发确认/取消) confirms bill 000002. A confirmation is nothing the
// voucher books: the save stores the voucher and links both bills.
TEST_F(GeneratorViewTest, ABillConfirmedInTheProgramsOwnListBeforeTheSaveIsSavedAndLinked) {
    InstallInventoryCommands(*m_app);
    CTqzwpzView *view = NewVoucherInBody();
    ASSERT_NE(view, nullptr);
    {
        platform::ScriptedDialogs dialogs;
        dialogs.Then(PickAll());
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(view->ExecuteCommand(ID_VOUCHER_GENERATOR));
    }
    CTqzwpzView *voucherView = view;
    CTqzwpzDoc *doc = view->GetVoucherDoc();
    ASSERT_EQ(doc->m_strSources, "000001000002");
    {
        platform::ScriptedDialogs dialogs;
        dialogs.Then([](QDialog &d) {
            auto &bills = static_cast<CGoodsBillDlg &>(d);
            bills.m_month->setCurrentIndex(0);
            emit bills.m_month->activated(0);
            bills.m_list->clearSelection();
            for (int i = 0; i < bills.m_list->topLevelItemCount(); ++i)
                if (bills.m_list->GetItemText(i, 0) == "000002")
                    bills.m_list->topLevelItem(i)->setSelected(true);
            ASSERT_TRUE(bills.m_confirm->isEnabled());
            QTest::mouseClick(bills.m_confirm, Qt::LeftButton);
            QTest::mouseClick(bills.OkButton(), Qt::LeftButton);
        });
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        EXPECT_TRUE(m_app->ExecuteCommand(ID_INV_BILLS_FIRST));
        EXPECT_EQ(dialogs.Unexpected(), 0);
    }
    ASSERT_EQ(m_inv->Text("Select Trim(Op1) From GdDir Where GNo='000002'"), "103");
    {
        platform::ScriptedMessageBoxes boxes;
        voucherView->ExecuteCommand(CTqzwpzView::kCmdSave);
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'|').toStdString();
    }
    const QString key = doc->m_current.TT + u'_' + doc->m_current.CER.trimmed();
    EXPECT_EQ(QueryIntValue(YearDb(), "Select Count(*) From CerDir"), 1);
    EXPECT_EQ(Link("000001"), key);
    EXPECT_EQ(Link("000002"), key);
}

// One copy, ordinary work: between the generation and Ctrl+S this program changes a code the
// voucher books nothing of. A sales revenue (generator 6) books the receivable by customer and the
// revenue by goods: warehouse 01 becoming 03 leaves it as it was, and it is saved and linked. March's
// cost of sales (generator 1) books no customer: customer 01-001 moved into group 01-002 leaves it
// as it was. Beside each, the control: the inventory program corrects what the voucher books (the
// sales amount, the cost), and the save is refused in its own words.
TEST_F(GeneratorViewTest, ACodeChangeTheVoucherBooksNothingOfIsSavedWithCtrlS) {
    for (const auto &[code, name] :
         {std::pair{"1131", "应收账款"}, {"5101", "销售收入"}, {"5401", "销售成本"}})
        YearDb().Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                        "Values(?,?,1,'0','0','','0',0,0,'','','')"),
                         {QString::fromUtf8(code), QString::fromUtf8(name)}, platform::dbFailOnError);
    {
        CPzMakerSettings s;
        s.Load(YearDb());
        s.SetOperatorRights(QStringLiteral("0127 "));
        ASSERT_TRUE(s.InsertDataRelation(0, 7, {"1131", "01"}));
        ASSERT_TRUE(s.InsertDataRelation(0, 1, {"5101", ""}));
        ASSERT_TRUE(s.InsertDataRelation(0, 2, {"5401", ""}));
    }
    const CInvOperator keeper{QStringLiteral("103"), QStringLiteral("0701 0801 ")};
    // This program's own windows change the inventory file on a connection of their own.
    const auto programsOwn = [this](const std::function<void(platform::Database &)> &change) {
        return [this, change] {
            platform::Database inv;
            inv.OpenForeign(m_inv->Path());
            change(inv);
        };
    };
    struct Case {
        const char *what;
        int generator;
        std::function<void()> change;
        QString refusal; // empty: saved
    };
    const Case cases[] = {
        {"sales revenue, warehouse 01 becomes 03 in 仓库", 6, programsOwn([&](platform::Database &inv) {
             QString reason;
             EXPECT_TRUE(UpdateWarehouse({"01", QStringLiteral("一号库"), {}},
                                         {"03", QStringLiteral("一号库"), {}}, keeper, reason, inv))
                 << reason.toStdString();
         }),
         QString()},
        {"sales revenue, the sales amount corrected", 6,
         [this] { m_inv->Db().Execute("Update P3 Set Mys=120 Where GNo='000011'", platform::dbFailOnError); },
         QStringLiteral("单据“000011”已被修改，凭证未存盘！请重新生成凭证。")},
        {"cost of sales, customer 01-001 moved into 01-002 in 客户", 1,
         programsOwn([&](platform::Database &inv) {
             const CInvItemSeries moved = PasteCustomers(1, {QStringLiteral("01-001")}, m_inv->Path(), 1,
                                                         true, QStringLiteral("01-002"), keeper, inv);
             EXPECT_EQ(moved.done.size(), 1);
         }),
         QString()},
        {"cost of sales, the cost corrected", 1,
         [this] { m_inv->Db().Execute("Update P3 Set My=61 Where GNo='000011'", platform::dbFailOnError); },
         QStringLiteral("03月份的销货单已有修改或增减，凭证未存盘！请重新生成凭证。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case from the same sales bill, warehouse and customers.
        for (const char *sql :
             {"Delete From GdDir Where Yw='1'", "Delete From P3 Where Yw='1'", "Delete From GdLib",
              "Delete From Frd Where YW='1'", "Delete From SysCsTab Where Cs=6"})
            m_inv->Db().Execute(QString::fromLatin1(sql), platform::dbFailOnError);
        m_inv->AddWarehouse("01", QStringLiteral("一号库"));
        m_inv->AddCustomer(1, "01", QStringLiteral("本市"), true);
        m_inv->AddCustomer(1, "01-001", QStringLiteral("甲店"));
        m_inv->AddCustomer(1, "01-002", QStringLiteral("东区"), true);
        m_inv->AddBill(1, "000011", "03", "01-001", {L{"01", "01", 60, 100}});
        m_inv->AddCostSheet(3, "102");
        {
            CPzMakerSettings s;
            s.Load(YearDb());
            s.WriteGeneratorInUse(c.generator);
        }
        CTqzwpzView *view = NewVoucherInBody();
        ASSERT_NE(view, nullptr);
        {
            platform::ScriptedDialogs dialogs;
            if (c.generator == 6)
                dialogs.Then(PickAll());
            else
                dialogs.Then([](QDialog &d) { // March's sheet, the last, as the dialog selects it
                    QTest::mouseClick(static_cast<CCostSheetDlg &>(d).OkButton(), Qt::LeftButton);
                });
            platform::ScriptedMessageBoxes boxes;
            ASSERT_TRUE(view->ExecuteCommand(ID_VOUCHER_GENERATOR));
            ASSERT_EQ(dialogs.Runs().size(), 1);
        }
        CTqzwpzDoc *doc = view->GetVoucherDoc();
        ASSERT_EQ(doc->m_strSources.trimmed(), c.generator == 6 ? "000011" : "03");
        c.change();
        const int before = QueryIntValue(YearDb(), "Select Count(*) From CerDir");
        {
            platform::ScriptedMessageBoxes boxes({platform::IDOK});
            QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(boxes.Texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        }
        const QString key = doc->m_current.TT + u'_' + doc->m_current.CER.trimmed();
        EXPECT_EQ(QueryIntValue(YearDb(), "Select Count(*) From CerDir"),
                  before + (c.refusal.isEmpty() ? 1 : 0));
        const QString linked = c.generator == 6
                                   ? m_inv->Text("Select STT+'_'+SCer From GdDir Where GNo='000011'")
                                   : m_inv->Text("Select Trim(CsNa) From SysCsTab Where Cs=6 And CsN=3");
        EXPECT_EQ(linked, c.refusal.isEmpty() ? key : (c.generator == 6 ? "_" : ""));
    }
}

// Another window stores a voucher under the number the new voucher's head shows: the finished
// build says the number is taken and a free one must be given, and the save is indeed refused.
TEST_F(GeneratorViewTest, TheFinishedBuildSaysWhenTheHeadsNumberIsTaken) {
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QApplication::processEvents();
    const CVoucherRecord head = view->ReadVoucherFromCells();
    ASSERT_FALSE(head.CER.isEmpty());
    YearDb().Execute("Insert Into CerDir(T,TT,CER,OPP,OPN,PN,LY,MK,bz) Values(?,?,?,'103','',0,'0','0','0')",
                     {head.T, head.TT, head.CER}, platform::dbFailOnError);
    const QRect cell = view->GetCellRect(0, 0, QStringLiteral("TEXT"));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      QPoint(cell.center().x() - view->m_nScrollX, cell.center().y()));
    platform::ScriptedDialogs dialogs;
    dialogs.Then(PickAll());
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(view->ExecuteCommand(ID_VOUCHER_GENERATOR));
    }
    const QString key = head.TT + u'_' + head.CER.trimmed();
    EXPECT_EQ(Frame().GetStatusBar()->PaneText(0),
              QStringLiteral("凭证生成完毕：凭证号") + key +
                  QStringLiteral("已被其他凭证占用，存盘前请改用未用的凭证号"));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    view->ExecuteCommand(CTqzwpzView::kCmdSave);
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("该凭证号已存在，不能存盘！")}));
    EXPECT_EQ(Link("000001"), "_");
}

// A new voucher opens with the caret on its number: a right-click on a line's cell makes that
// cell current, and the menu offers the generator there; on the head it stays greyed.
TEST_F(GeneratorViewTest, ARightClickOnALineOffersTheGeneratorThere) {
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(view->IsTextRegion());
    const auto rightClick = [view](const QRect &cell) {
        platform::ScriptedPopupMenus menus({0});
        const QPoint at(cell.center().x() - view->m_nScrollX, cell.center().y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &event);
        for (const platform::ScriptedPopupMenus::Shown &menu : menus.ShownMenus())
            if (const qsizetype i = menu.ids.indexOf(ID_VOUCHER_GENERATOR); i >= 0)
                return menu.enabled.at(i) ? 1 : 0;
        return -1;
    };
    EXPECT_EQ(rightClick(view->GetCellRect(0, 0, QStringLiteral("HEAD"))), 0);
    EXPECT_EQ(rightClick(view->GetCellRect(0, 1, QStringLiteral("TEXT"))), 1);
    EXPECT_TRUE(view->IsTextRegion());
    EXPECT_EQ(view->m_nCurRow, 0);
    EXPECT_EQ(view->m_nCurCol, 1);
    // The blank lines under the table stand for its last line.
    EXPECT_EQ(rightClick(view->GetCellRect(0, 2, QStringLiteral("TEXT")).translated(0, 100)), 1);
    EXPECT_EQ(view->m_nCurRow, view->m_nRows - 1);
    EXPECT_EQ(view->m_nCurCol, 2);
}

TEST_F(GeneratorViewTest, PickerHandsBackFreeBillsAndItsFilters) {
    QStringList filters = {"000002", "03", "", "", "01", "0", "0"};
    CGoodsBillDlg dlg(0, filters, QStringLiteral("购货单"), m_inv->Db());
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes;
    dialogs.Then([](QDialog &d) {
        auto &picker = static_cast<CGoodsBillDlg &>(d);
        // Only the vouchered bill selected: OK keeps the dialog open.
        picker.m_list->clearSelection();
        picker.m_list->SelectItemByText("000003", false);
        QTest::keyClick(picker.m_list, Qt::Key_Return);
        EXPECT_TRUE(picker.isVisible());
        picker.m_list->selectAll();
        QTest::keyClick(picker.m_list, Qt::Key_Return);
    });
    ASSERT_EQ(platform::RunModalDialog(dlg), platform::IDOK);
    EXPECT_EQ(dlg.m_strResult, "000001000002");
    const QString taken = QStringLiteral("下列单据已生成凭证，不能再生成凭证：\n  000003：凭证02_0009");
    EXPECT_EQ(boxes.Texts(), QStringList({taken, taken + QStringLiteral("\n其余所选单据照常生成凭证。")}));
    EXPECT_EQ(dlg.m_customer->text(), QStringLiteral("01 华东"));
    // No operator filter: the empty entries stay chosen.
    EXPECT_EQ(dlg.m_maker->currentIndex(), 0);
    EXPECT_EQ(dlg.m_keeper->currentIndex(), 0);
    EXPECT_EQ(dlg.Filters().value(1), "03");
    EXPECT_EQ(dlg.Filters().value(4), "01");
}

TEST_F(GeneratorViewTest, ThePickerShowsABillWhoseLinksWaitAsTaken) {
    // Bill 000001's voucher 03_0004 is stored; its links wait in the year file.
    CBillPickerDialogs picker(nullptr);
    QStringList filters = {"", "", "", "", "", "0", "0"};
    QString result;
    platform::ScriptedDialogs dialogs;
    QStringList shown;
    dialogs.Then(PickAll(&shown));
    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(picker.PickGoodsBills(0, 0, {{"000001", "03_0004"}}, filters, result, m_inv->Db()));
    EXPECT_EQ(shown, QStringList({"000001 03_0004", "000002 ", "000003 02_0009"}));
    EXPECT_EQ(result, "000002");
    EXPECT_EQ(boxes.Texts(),
              QStringList({QStringLiteral("下列单据已生成凭证，不能再生成凭证：\n  000001：凭证03_0004\n"
                                          "  000003：凭证02_0009\n其余所选单据照常生成凭证。")}));
}

} // namespace
