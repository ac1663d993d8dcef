// The customer dialog on a related inventory file, driven as an operator drives it: the class
// groups walked forward and back, picking one code or all, the kind box with each kind's extra
// fields, new records proposed under the current group, deletion after the question with the
// references refused, copy, cut and paste under the current group, and the customer right that
// every change needs.
#include "inventory/widgets/CustomerDlg.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/ClipboardText.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using L = TestInventoryFile::Line;

const CInvOperator kCustomerBrowser{QStringLiteral("103"), QStringLiteral("0802 ")};

class CustomerDlgTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpIn(m_dir.path()); }
    void SetUpIn(const QString &dir) {
        m_inv = std::make_unique<TestInventoryFile>(dir, 2026);
        m_inv->AddCustomer(0, "2", QStringLiteral("乙厂"));
        m_inv->AddCustomer(0, "1", QStringLiteral("华东"), true);
        m_inv->AddCustomer(0, "1-3", QStringLiteral("丙厂"));
        m_inv->AddCustomer(0, "1-1", QStringLiteral("甲厂"));
        m_inv->AddCustomer(0, "1-2", QStringLiteral("江苏"), true);
        m_inv->AddBill(0, "000001", "03", "1-1", {L{"1", "01", 10}});
        platform::EmptyClipboard();
    }
    CInvOperator Keeper() { return CInvOperator{QStringLiteral("102"), QStringLiteral("0801 "), &m_log}; }

    static QStringList Column(CCustomerDlg &c, int column) {
        QStringList texts;
        for (int i = 0; i < c.m_list.GetItemCount(); ++i)
            texts << c.m_list.GetItemText(i, column);
        return texts;
    }
    static QString Selected(CCustomerDlg &c) {
        const int row = c.m_list.GetFirstSelectedItem();
        return row < 0 ? QString() : c.m_list.GetItemText(row, 0);
    }
    static void Select(CCustomerDlg &c, const QString &code) {
        c.m_list.clearSelection();
        c.m_list.SelectItemByText(code, false);
    }

    // The codes of kind, sorted and joined by commas.
    QString Codes(int kind = 0) {
        CFrdArray rows;
        LoadCustomers(kind, rows, m_inv->Db());
        QStringList codes;
        for (const CFrd &f : rows)
            codes << f.KNO;
        codes.sort();
        return codes.join(u',');
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestInventoryFile> m_inv;
    CRecordedLog m_log;
};

// The start code's group opens with the code selected; Enter steps into a class group or picks;
// 后退 and 前进 walk the tree and the back button says where it leads.
TEST_F(CustomerDlgTest, WalksTheClassGroupsAndPicks) {
    CCustomerDlg dlg(m_inv->Db(), kCustomerBrowser, 0, "1-3", 1);
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &c = static_cast<CCustomerDlg &>(d);
        // Class groups first, then customers, each by the number of its last part.
        EXPECT_EQ(Column(c, 0), QStringList({"1-2", "1-1", "1-3"}));
        EXPECT_EQ(Column(c, 2), QStringList({"类组", "客户", "客户"}));
        EXPECT_EQ(Selected(c), "1-3");
        EXPECT_EQ(c.m_group->text(), QStringLiteral("1：华东"));
        EXPECT_EQ(c.m_back->text(), QStringLiteral("&X.后退"));
        EXPECT_FALSE(c.m_kind->isEnabled()); // a picker keeps its kind
        EXPECT_FALSE(c.m_all->isEnabled());  // mode 1 picks no group, so not all
        QTest::mouseClick(c.m_back, Qt::LeftButton);
        EXPECT_EQ(Column(c, 0), QStringList({"1", "2"}));
        EXPECT_EQ(Selected(c), "1");
        EXPECT_EQ(c.m_group->text(), QString());
        EXPECT_EQ(c.m_back->text(), QStringLiteral("&X.关闭"));
        QTest::mouseClick(c.m_forward, Qt::LeftButton);
        EXPECT_EQ(c.m_strCode, "1");
        // Enter picks a code without descendants: here the empty class group 1-2.
        Select(c, "1-2");
        QTest::keyClick(&c.m_list, Qt::Key_Return);
    });
    EXPECT_EQ(platform::RunModalDialog(dlg), platform::IDOK);
    EXPECT_EQ(dlg.m_strCode, "1-2");

    // In mode 1 a group with descendants opens itself; an unknown start code opens the top.
    struct Case {
        const char *start;
        int mode;
        QStringList rows;
    };
    const Case cases[] = {{"1", 1, {"1-2", "1-1", "1-3"}}, {"1", 3, {"1", "2"}}, {"9-9", 3, {"1", "2"}}};
    for (const Case &k : cases) {
        CCustomerDlg opened(m_inv->Db(), kCustomerBrowser, 0, k.start, k.mode);
        platform::ScriptedDialogs shown;
        QStringList rows;
        shown.Then([&rows](QDialog &d) {
            rows = Column(static_cast<CCustomerDlg &>(d), 0);
            d.reject();
        });
        platform::RunModalDialog(opened);
        EXPECT_EQ(rows, k.rows) << k.start << ' ' << k.mode;
    }
}

// 全部 (pick modes 2 and above) hands back an empty code: all parties of the kind.
TEST_F(CustomerDlgTest, AllReturnsAnEmptyCodeAndTheMenuOffersIt) {
    CCustomerDlg dlg(m_inv->Db(), kCustomerBrowser, 0, "1-1", 2);
    platform::ScriptedDialogs dialogs;
    QStringList labels;
    dialogs.Then([&labels](QDialog &d) {
        auto &c = static_cast<CCustomerDlg &>(d);
        QMenu menu;
        for (int id : {int(ListCmd::New), int(ListCmd::Open), int(ListCmd::Delete)}) {
            QAction *a = menu.addAction(QString::number(id));
            a->setData(id);
        }
        c.CustomizeListPopup(&menu);
        for (QAction *a : menu.actions())
            labels << a->text();
        EXPECT_TRUE(c.m_list.IsCommandEnabled(ID_CUSTOMER_ALL));
        QTest::mouseClick(c.m_all, Qt::LeftButton);
    });
    EXPECT_EQ(platform::RunModalDialog(dlg), platform::IDOK);
    EXPECT_EQ(dlg.m_strCode, QString());
    EXPECT_EQ(labels, QStringList({QStringLiteral("增客户(&N)\tCtrl+N"), QStringLiteral("增类组(&Z)"),
                                   QStringLiteral("打开全部"), "43005", "43007"}));
}

// In mode 0 the kind box shows another kind with its own extra fields, and each kind comes back
// at the group it was left at.
TEST_F(CustomerDlgTest, KindBoxShowsEachKindWithItsExtraFields) {
    m_inv->SetParameter(5, 21, QString(), "2");
    m_inv->SetParameter(21, 1, QString(), QStringLiteral("电话"));
    m_inv->SetParameter(21, 2, QString(), QStringLiteral("地址"));
    m_inv->AddCustomer(1, "5", QStringLiteral("零售甲"));
    m_inv->Db().Execute("Update Frd Set NT0='6688',NT1='南街' Where YW='1'", platform::dbFailOnError);
    CCustomerDlg dlg(m_inv->Db(), Keeper(), 0, "1-1", 0);
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &c = static_cast<CCustomerDlg &>(d);
        EXPECT_TRUE(c.m_kind->isEnabled());
        EXPECT_EQ(c.m_kind->count(), 4);
        EXPECT_EQ(c.m_list.columnCount(), 3);
        c.m_kind->setCurrentIndex(1);
        c.m_kind->activated(1);
        EXPECT_EQ(c.m_list.columnCount(), 5);
        EXPECT_EQ(c.m_list.headerItem()->text(3), QStringLiteral("电话"));
        EXPECT_EQ(Column(c, 0), QStringList{"5"});
        EXPECT_EQ(Column(c, 4), QStringList{QStringLiteral("南街")});
        c.m_kind->setCurrentIndex(0);
        c.m_kind->activated(0);
        EXPECT_EQ(c.m_strCode, "1");
        EXPECT_EQ(c.m_list.columnCount(), 3);
        c.reject();
    });
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
}

// A new customer under group 1 is proposed the next number of the group; 007 is written 7; the
// series goes on with the next proposal until cancelled. A new class group has no extra fields.
TEST_F(CustomerDlgTest, NewRecordsAreProposedUnderTheCurrentGroup) {
    m_inv->SetParameter(5, 20, QString(), "1");
    m_inv->SetParameter(20, 1, QString(), QStringLiteral("电话"));
    CCustomerDlg dlg(m_inv->Db(), Keeper(), 0, "1-1", 0);
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto &c = static_cast<CCustomerDlg &>(d);
            c.m_list.clearSelection();
            QTest::mouseClick(c.m_newCustomer, Qt::LeftButton);
            QTest::mouseClick(c.m_newGroup, Qt::LeftButton);
            c.reject();
        })
        .Then([](QDialog &d) {
            auto &edit = static_cast<CCustomerEditDlg &>(d);
            EXPECT_EQ(edit.windowTitle(), QStringLiteral("新增客户..."));
            EXPECT_EQ(edit.m_prefix->text(), "1-");
            EXPECT_EQ(edit.m_code->text(), "4");
            EXPECT_FALSE(edit.m_extras.at(0)->isHidden());
            EXPECT_TRUE(edit.m_extras.at(1)->isHidden());
            EXPECT_EQ(edit.m_extraCaptions.at(0)->text(), QStringLiteral("电话"));
            // The name holds up to 50 characters, Chinese ones too, and no apostrophe.
            edit.m_name->setText(QString(30, QChar(0x4E01)));
            EXPECT_EQ(edit.m_name->text().size(), 30);
            edit.m_name->setText(QStringLiteral("丁厂"));
            QTest::keyClicks(edit.m_name, "'");
            EXPECT_EQ(edit.m_name->text(), QStringLiteral("丁厂"));
            edit.m_code->setText("007");
            edit.m_extras.at(0)->setText("6688");
            QTest::mouseClick(edit.OkButton(), Qt::LeftButton);
        })
        .Then([](QDialog &d) {
            auto &edit = static_cast<CCustomerEditDlg &>(d);
            EXPECT_EQ(edit.m_code->text(), "8");
            d.reject();
        })
        .Then([](QDialog &d) {
            auto &edit = static_cast<CCustomerEditDlg &>(d);
            EXPECT_EQ(edit.windowTitle(), QStringLiteral("新增类组..."));
            EXPECT_TRUE(edit.m_extras.at(0)->isHidden());
            edit.m_name->setText(QStringLiteral("浙江"));
            QTest::mouseClick(edit.OkButton(), Qt::LeftButton);
        })
        .Reject();
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(m_inv->Text("Select NA+'/'+ISGOODS+'/'+NT0 From Frd Where KNO='1-7'"),
              QStringLiteral("丁厂/1/6688"));
    EXPECT_EQ(m_inv->Text("Select NA+'/'+ISGOODS From Frd Where KNO='1-8'"), QStringLiteral("浙江/0"));
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{800, QStringLiteral("增加：0_1-7")},
                                                    {800, QStringLiteral("增加：0_1-8")}}));
}

// Deleting asks once; a code a bill names (or one below it) stays with the reason shown, the
// others go with everything below them.
TEST_F(CustomerDlgTest, DeletingAsksAndRefusesWhatBillsName) {
    CCustomerDlg dlg(m_inv->Db(), Keeper(), 0, QString(), 0);
    platform::ScriptedDialogs dialogs;
    QStringList shown;
    dialogs.Then([&shown](QDialog &d) {
        auto &c = static_cast<CCustomerDlg &>(d);
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK, platform::IDYES});
        Select(c, "1");
        QTest::mouseClick(c.m_delete, Qt::LeftButton);
        Select(c, "2");
        QTest::keyClick(&c.m_list, Qt::Key_Delete);
        shown = boxes.Texts();
        c.reject();
    });
    platform::RunModalDialog(dlg);
    EXPECT_EQ(shown, QStringList({QStringLiteral("真的要删除吗？"), QStringLiteral("“1”已被引用，不能删除！"),
                                  QStringLiteral("真的要删除吗？")}));
    EXPECT_EQ(Codes(), "1,1-1,1-2,1-3");
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{800, QStringLiteral("删除：0_2")}}));
}

// Copy writes the codes and the kind; pasting puts them under the current group. A cut within
// the file and kind moves the code with its bills; pasted onto itself a copy becomes a sibling;
// a cut pasted in another kind is a copy.
TEST_F(CustomerDlgTest, CopyCutAndPasteUnderTheCurrentGroup) {
    CCustomerDlg dlg(m_inv->Db(), Keeper(), 0, "1-1", 0);
    platform::ScriptedDialogs dialogs;
    QString record;
    dialogs.Then([&record](QDialog &d) {
        auto &c = static_cast<CCustomerDlg &>(d);
        platform::ScriptedMessageBoxes boxes;
        Select(c, "1-3");
        c.m_list.OnCommand(ListCmd::Copy);
        GetClipboardText(record, 517);
        c.m_list.OnCommand(ListCmd::Paste); // onto itself: a sibling
        EXPECT_EQ(Selected(c), "1-4");
        // Cut 1-1 and paste it at the top level: its code would be 1, which is taken.
        Select(c, "1-1");
        c.m_list.OnCommand(ListCmd::Cut);
        QTest::mouseClick(c.m_back, Qt::LeftButton);
        c.m_list.OnCommand(ListCmd::Paste);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("目标代码“1”产生重码，不能修改！")});
        // Cut 2 and paste it into group 1-2: it moves there.
        Select(c, "2");
        c.m_list.OnCommand(ListCmd::Cut);
        Select(c, "1");
        QTest::mouseClick(c.m_forward, Qt::LeftButton);
        Select(c, "1-2");
        QTest::keyClick(&c.m_list, Qt::Key_Return);
        EXPECT_EQ(c.m_strCode, "1-2");
        c.m_list.OnCommand(ListCmd::Paste);
        EXPECT_EQ(Selected(c), "1-2-2");
        // A cut pasted in another kind copies.
        c.m_list.OnCommand(ListCmd::Cut);
        c.m_kind->setCurrentIndex(1);
        c.m_kind->activated(1);
        c.m_list.OnCommand(ListCmd::Paste);
        EXPECT_EQ(Column(c, 0), QStringList{"2"});
        c.reject();
    });
    platform::RunModalDialog(dlg);
    EXPECT_EQ(record, QStringLiteral("复制") + m_inv->Path() + QStringLiteral("\n1-3\n0\n"));
    EXPECT_EQ(Codes(0), "1,1-1,1-2,1-2-2,1-3,1-4");
    EXPECT_EQ(m_inv->Text("Select NA From Frd Where YW='0' And KNO='1-4'"), QStringLiteral("复件：丙厂"));
    EXPECT_EQ(m_inv->Text("Select NA From Frd Where YW='0' And KNO='1-2-2'"), QStringLiteral("乙厂"));
    EXPECT_EQ(m_inv->Text("Select NA From Frd Where YW='1' And KNO='2'"), QStringLiteral("乙厂"));
}

// Without the customer right the change buttons and commands are disabled and adding or
// deleting does nothing, without a word; copying stays open to everyone.
TEST_F(CustomerDlgTest, ChangesNeedTheCustomerRight) {
    struct Case {
        CInvOperator op;
        bool mayChange;
        const char *codesAfter;
    };
    const Case cases[] = {{kCustomerBrowser, false, "1,1-1,1-2,1-3,2"}, {Keeper(), true, "1,1-1,1-2,1-3,3"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op.rights.toStdString());
        CCustomerDlg dlg(m_inv->Db(), c.op, 0, QString(), 3);
        platform::ScriptedDialogs dialogs;
        QStringList shown;
        dialogs.Then([&c, &shown](QDialog &d) {
            auto &cd = static_cast<CCustomerDlg &>(d);
            platform::ScriptedMessageBoxes boxes({platform::IDYES});
            for (QPushButton *b : {cd.m_newGroup, cd.m_newCustomer, cd.m_modify, cd.m_delete})
                EXPECT_EQ(b->isEnabled(), c.mayChange) << b->text().toStdString();
            for (int id : {int(ListCmd::New), int(ID_CUSTOMER_NEW), int(ListCmd::Modify),
                           int(ListCmd::Delete), int(ListCmd::Cut), int(ListCmd::Paste)})
                EXPECT_EQ(cd.m_list.IsCommandAllowed(id), c.mayChange) << id;
            EXPECT_TRUE(cd.m_list.IsCommandAllowed(ListCmd::Copy));
            Select(cd, "2");
            cd.m_list.OnCommand(ListCmd::Delete);
            cd.m_list.clearSelection();
            QTest::keyClick(&cd.m_list, Qt::Key_N, Qt::ControlModifier);
            shown = boxes.Texts();
            cd.reject();
        });
        dialogs.Then([](QDialog &d) {
            auto &edit = static_cast<CCustomerEditDlg &>(d);
            EXPECT_EQ(edit.windowTitle(), QStringLiteral("新增客户..."));
            EXPECT_EQ(edit.m_code->text(), "2"); // the number 2 left free
            edit.m_code->setText("3");
            edit.m_name->setText(QStringLiteral("丙厂"));
            edit.accept();
        });
        dialogs.Reject();
        platform::RunModalDialog(dlg);
        EXPECT_EQ(dialogs.Runs().size(), c.mayChange ? 3 : 1);
        EXPECT_EQ(shown.size(), c.mayChange ? 1 : 0);
        EXPECT_EQ(Codes(), c.codesAfter);
    }
}

// 修改 on class group 1: a code in use is refused with the edit dialog left open; the next code
// moves the group, its customers and the bill naming one, and the list selects the new code.
TEST_F(CustomerDlgTest, ModifyButtonRenamesTheSelectedGroup) {
    CCustomerDlg dlg(m_inv->Db(), Keeper(), 0, QString(), 3);
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    QString selectedAfter;
    dialogs.Then([&selectedAfter](QDialog &d) {
        auto &c = static_cast<CCustomerDlg &>(d);
        Select(c, "1");
        QTest::mouseClick(c.m_modify, Qt::LeftButton);
        selectedAfter = Selected(c);
        c.reject();
    });
    bool stayedOpen = false;
    dialogs.Then([&stayedOpen](QDialog &d) {
        auto &edit = static_cast<CCustomerEditDlg &>(d);
        EXPECT_EQ(edit.windowTitle(), QStringLiteral("修改类组..."));
        EXPECT_EQ(edit.m_code->text(), "1");
        edit.m_code->setText("2");
        QTest::mouseClick(edit.OkButton(), Qt::LeftButton);
        stayedOpen = edit.isVisible();
        edit.m_code->setText("05");
        QTest::mouseClick(edit.OkButton(), Qt::LeftButton);
    });
    platform::RunModalDialog(dlg);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("目标代码“2”产生重码，不能修改！")});
    EXPECT_EQ(selectedAfter, "5");
    EXPECT_EQ(Codes(), "2,5,5-1,5-2,5-3");
    EXPECT_EQ(m_inv->Text("Select FNo From GdDir"), "5-1");
}

// Another copy renames customer 2 while its edit dialog is open: the OK is refused, the refusal is
// the command's line, and once the dialog is closed the list shows the customer as stored.
TEST_F(CustomerDlgTest, ARefusedChangeLeavesItsLineAndTheListShowsTheCustomerAsStored) {
    CCustomerDlg dlg(m_inv->Db(), Keeper(), 0, QString(), 3);
    testsupport::AnotherCopy other(m_inv->Db().GetName(), [](platform::Database &db) {
        db.Execute(QStringLiteral("Update Frd Set NA='新华书店' Where KNO='2'"), platform::dbFailOnError);
    });
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    platform::ScopedActionReports reports;
    QStringList namesAfter;
    dialogs.Then([&](QDialog &d) {
        auto &c = static_cast<CCustomerDlg &>(d);
        Select(c, "2");
        ASSERT_EQ(c.m_list.GetItemText(c.m_list.GetFirstSelectedItem(), 1), QStringLiteral("乙厂"));
        other.WaitOn(m_inv->Db());
        QTest::mouseClick(c.m_modify, Qt::LeftButton);
        namesAfter = Column(c, 1);
        c.reject();
    });
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CCustomerEditDlg &>(d);
        edit.m_name->setText(QStringLiteral("华联商厦"));
        QTest::mouseClick(edit.OkButton(), Qt::LeftButton);
        edit.reject();
    });
    platform::RunModalDialog(dlg);
    EXPECT_TRUE(other.Committed());
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("未存盘"))) << boxes.Texts()[0].toStdString();
    EXPECT_EQ(reports.Texts(), boxes.Texts());
    EXPECT_TRUE(namesAfter.contains(QStringLiteral("新华书店")));
    EXPECT_FALSE(namesAfter.contains(QStringLiteral("乙厂")));
    EXPECT_EQ(m_inv->Text("Select NA From Frd Where KNO='2'"), QStringLiteral("新华书店"));
}

} // namespace

namespace {

// After a delete in which every selected customer went, the row at the first selected index (the
// last row after the last); after a refusal (another program renamed the customer) the customer
// only while stored as shown, here none. The only customer of a class group gone, the dialog steps
// back to the group's level with the group selected.
TEST_F(CustomerDlgTest, AfterADeleteTheRowAtTheFirstSelectedIndexIsSelected) {
    struct Case {
        const char *name;
        const char *code;
        bool renamedElsewhere;
        QString left, selected;
    };
    const QList<Case> cases = {
        {"middle row", "1-2", false, "1-1,1-3", "1-3"},
        {"last row", "1-3", false, "1-1,1-2", "1-2"},
        {"refused, renamed", "1-2", true, "1-1,1-2,1-3", ""},
        // The level lists its class groups first.
        {"the only row of group 1-2", "1-2-1", false, "1-2,1-1,1-3", "1-2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_inv->Db().Execute("Delete From Frd Where KNO In ('1-1','1-2','1-3','1-2-1')",
                            platform::dbFailOnError);
        m_inv->AddCustomer(0, "1-1", QStringLiteral("甲厂"));
        m_inv->AddCustomer(0, "1-3", QStringLiteral("丙厂"));
        const bool inGroup = QString::fromLatin1(c.code).count(u'-') == 2;
        m_inv->AddCustomer(0, "1-2", QStringLiteral("乙厂"), inGroup);
        if (inGroup)
            m_inv->AddCustomer(0, "1-2-1", QStringLiteral("丁厂"));
        CCustomerDlg dlg(m_inv->Db(), Keeper(), 0, c.code, 0);
        dlg.show();
        ASSERT_EQ(Column(dlg, 0), inGroup ? QStringList{"1-2-1"} : (QStringList{"1-1", "1-2", "1-3"}));
        Select(dlg, c.code);
        if (c.renamedElsewhere)
            m_inv->Db().Execute("Update Frd Set NA='改名' Where KNO=?", {QString::fromLatin1(c.code)},
                                platform::dbFailOnError);
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        QTest::keyClick(&dlg.m_list, Qt::Key_Delete);
        EXPECT_EQ(Column(dlg, 0).join(u','), c.left);
        QStringList selected;
        dlg.m_list.GetSelectedKeys(selected);
        EXPECT_EQ(selected.join(u','), c.selected);
    }
}

} // namespace

namespace {

// 修改 reads again only the row it changed, once: the other rows keep their items, the row
// changed is put where its code puts it among the class group's rows, and it is selected.
TEST_F(CustomerDlgTest, ModifyPutsTheChangedRowInPlaceAndReadsNoOtherRow) {
    struct Case {
        const char *name;
        const char *codePart, *customerName; // typed in the editor
        QString codes, names, selected;      // after
    };
    const QList<Case> cases = {
        {"renamed", "1", "甲厂改", "1-2,1-1,1-3", QStringLiteral("江苏,甲厂改,丙厂"), "1-1"},
        {"code changed", "7", "甲厂", "1-2,1-3,1-7", QStringLiteral("江苏,丙厂,甲厂"), "1-7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        SetUpIn(dir.path());
        CCustomerDlg dlg(m_inv->Db(), Keeper(), 0, "1-1", 0);
        dlg.show();
        ASSERT_EQ(Column(dlg, 0), (QStringList{"1-2", "1-1", "1-3"}));
        QTreeWidgetItem *group = dlg.m_list.topLevelItem(0), *other = dlg.m_list.topLevelItem(2);
        Select(dlg, "1-1");
        platform::ScriptedDialogs dialogs;
        dialogs.Then([&c](QDialog &d) {
            auto &edit = static_cast<CCustomerEditDlg &>(d);
            edit.m_code->setText(QString::fromLatin1(c.codePart));
            edit.m_name->setText(QString::fromUtf8(c.customerName));
            QTest::mouseClick(edit.OkButton(), Qt::LeftButton);
        });
        QTest::mouseClick(dlg.m_modify, Qt::LeftButton);
        EXPECT_EQ(dialogs.Unexpected(), 0);
        EXPECT_EQ(Column(dlg, 0).join(u','), c.codes);
        EXPECT_EQ(Column(dlg, 1).join(u','), c.names);
        EXPECT_EQ(Selected(dlg), c.selected);
        EXPECT_GE(dlg.m_list.indexOfTopLevelItem(group), 0) << "the class group's row was made anew";
        EXPECT_GE(dlg.m_list.indexOfTopLevelItem(other), 0) << "another customer's row was made anew";
    }
}

} // namespace
