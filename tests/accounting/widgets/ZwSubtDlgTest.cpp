// The chart-of-accounts dialog on a real year file: the fill of its three layouts, the rights
// that decide what it offers, which subjects may be entered, the balance layout's totals,
// delete, paste within one file and from another, properties and the query months.
#include "accounting/widgets/ZwSubtDlg.h"
#include "accounting/SubjectSetup.h"
#include "accounting/widgets/SubjectEditDlg.h"
#include "accounting/widgets/SubjectPropDlg.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/Clipboard.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "tests/support/AnotherCopy.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

class ZwSubtDlgTest : public AccountingWidgetFixture {
protected:
    void SetUp() override {
        AccountingWidgetFixture::SetUp();
        AddSubjects({{"1001", "现金"},
                     {"1002", "银行存款"},
                     {"1002-1", "工行"},
                     {"1002-2", "建行"},
                     {"2001", "短期借款"}});
    }
    std::unique_ptr<CZwSubtDlg> Open(int mode = 0, const QString &start = QString(), bool balance = false,
                                     bool query = false) {
        auto dlg = std::make_unique<CZwSubtDlg>(1, &Db(), mode, start, query, balance);
        SetWindowApp(dlg.get(), m_app.get());
        dlg->show();
        return dlg;
    }
    static QStringList Rows(CZwSubtDlg &dlg, int column = 0) {
        QStringList out;
        for (int row = 0; row < dlg.m_list.GetItemCount(); ++row)
            out << dlg.m_list.GetItemText(row, column);
        return out;
    }
    static QStringList Row(CZwSubtDlg &dlg, const QString &code) {
        for (int row = 0; row < dlg.m_list.GetItemCount(); ++row) {
            if (dlg.m_list.GetItemText(row, 0) == code) {
                QStringList texts;
                for (int c = 0; c < 6; ++c)
                    texts << dlg.m_list.GetItemText(row, c);
                return texts;
            }
        }
        return {};
    }
    static void Select(CZwSubtDlg &dlg, const QStringList &codes) {
        dlg.m_list.clearSelection();
        dlg.m_list.SelectItems(codes);
    }
    // Counts the readings of the level from now on: each clears the list and fills it whole.
    static std::shared_ptr<int> CountReadings(CZwSubtDlg &dlg) {
        auto readings = std::make_shared<int>(0);
        QObject::connect(dlg.m_list.model(), &QAbstractItemModel::modelReset, [readings] { ++*readings; });
        return readings;
    }
};

TEST_F(ZwSubtDlgTest, MaintenanceLayoutShowsSubsidiaryAndMultiColumnSettings) {
    Exec("Insert Into WBT(WNO,NA,HO) Values('0001','美元','')");
    Exec("Update SUBT Set FZ='2',FZN='0001' Where KNO='1002-1'");
    Exec("Update SUBT Set FZ='1',FZN='吨' Where KNO='1002-2'");
    Exec("Update SUBT Set DL='1' Where KNO='1002'");
    Exec("Update SUBT Set DLF=-1,DLW=6 Where KNO='1002-2'");
    auto dlg = Open(0, "1002-2");
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("设置或修改账户"));
    EXPECT_EQ(dlg->m_labelParent->text(), QStringLiteral("1002  银行存款"));
    EXPECT_EQ(dlg->m_btnClose->text(), QStringLiteral("&X.后退"));
    EXPECT_EQ(Row(*dlg, "1002-1"), QStringList({"1002-1", "工行", "外币(美元)", "", "借方", ""}));
    EXPECT_EQ(Row(*dlg, "1002-2"), QStringList({"1002-2", "建行", "数量(吨)", "", "贷方", "6个汉字"}));
    EXPECT_EQ(dlg->m_editCode->text(), "1002-2");
    EXPECT_TRUE(dlg->m_totalsRow->isHidden());
    // Back at the top: the multi-column page of 1002 is named, no side or width is shown.
    dlg->m_btnClose->click();
    EXPECT_EQ(Rows(*dlg), QStringList({"1001", "1002", "2001"}));
    EXPECT_EQ(Row(*dlg, "1002"), QStringList({"1002", "银行存款", "", "多栏账", "", ""}));
    EXPECT_EQ(dlg->m_btnClose->text(), QStringLiteral("&X.关闭"));
    dlg->m_btnClose->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

TEST_F(ZwSubtDlgTest, WithoutTheEditRightOnlyBrowsingAndPickingWork) {
    Login("104");
    auto dlg = Open(2);
    for (QPushButton *b : {dlg->m_btnNew, dlg->m_btnModify, dlg->m_btnDelete, dlg->m_btnProps})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    for (int id : {int(ListCmd::New), int(ListCmd::Modify), int(ListCmd::Delete), int(ListCmd::Paste),
                   int(ListCmd::Cut), int(CZwSubtDlg::ID_PROPERTIES)})
        EXPECT_FALSE(dlg->m_list.IsCommandEnabled(id)) << id;
    platform::ScriptedDialogs dialogs;
    dlg->m_list.OnCommand(ListCmd::New);
    EXPECT_TRUE(dialogs.Runs().isEmpty());
    // Picking any code (mode 2) still works.
    Select(*dlg, {"1002"});
    QTest::keyClick(&dlg->m_list, Qt::Key_Return);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->m_strCode, "1002");

    Login("105");
    auto maintained = Open();
    EXPECT_TRUE(maintained->m_btnNew->isEnabled());
    EXPECT_TRUE(maintained->m_list.IsCommandEnabled(CZwSubtDlg::ID_PROPERTIES));
}

TEST_F(ZwSubtDlgTest, OnlyLeavesThatMayTakeAFirstChildCanBeEntered) {
    AddSubject("3001", "固定资产");
    AddSubject("3002", "数量科目", "1", "件");
    AddSubject("3003", "生成器科目");
    AddSubject("3004", "普通科目");
    const QString longest = QStringLiteral("1-2-3-4-5-6-7-8-9-10-1121");
    ASSERT_EQ(longest.size(), 25);
    AddSubject(longest, "最长");
    Exec("Insert Into AST(KNO) Values('3001')");
    Exec("Update SUBT Set OP='a' Where KNO='3003'");
    struct Case {
        const char *code;
        bool enterable;
    } cases[] = {{"1002", true},  {"3004", true},  {"3001", false},
                 {"3002", false}, {"3003", false}, {"9999", false}};
    for (const Case &c : cases)
        EXPECT_EQ(CanEnterSubject(Db(), 1, QString::fromLatin1(c.code)), c.enterable) << c.code;
    EXPECT_FALSE(CanEnterSubject(Db(), 1, longest));

    // In the list: forward into a plain leaf shows its empty level, a fixed-asset card refuses.
    auto dlg = Open();
    Select(*dlg, {"3001"});
    EXPECT_FALSE(dlg->m_list.IsCommandEnabled(ListCmd::Down));
    Select(*dlg, {"3004"});
    dlg->m_btnForward->click();
    EXPECT_EQ(dlg->m_strCode, "3004");
    EXPECT_EQ(dlg->m_list.GetItemCount(), 0);
}

TEST_F(ZwSubtDlgTest, StartCodeOpensItsLevelOrItsChildren) {
    auto leaf = Open(0, "1002-1");
    EXPECT_EQ(Rows(*leaf), QStringList({"1002-1", "1002-2"}));
    auto pick = Open(1, "1002-");
    EXPECT_EQ(pick->m_strCode, "1002");
    EXPECT_EQ(Rows(*pick), QStringList({"1002-1", "1002-2"}));
    auto missing = Open(0, "9-9");
    EXPECT_EQ(Rows(*missing), QStringList({"1001", "1002", "2001"}));
}

TEST_F(ZwSubtDlgTest, BalanceLayoutSumsEachSubtreeAndTotalsTheLevel) {
    Exec("Update SUBT Set FZ='1',FZN='吨' Where KNO='1001'");
    AddOpening("1001", 1, 1000.0, 4.0);
    AddOpening("1002-1", 1, 100.0);
    AddOpening("1002-2", -1, 30.0);
    AddOpening("2001", -1, 500.0);
    // A voucher line is no opening balance.
    AddClasses({{"A", "记"}});
    AddVoucher("03", "A001", {{"1001", 50.0}, {"2001", -50.0}});
    auto dlg = Open(0, QString(), true);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("设置修改账户、调整年初账户余额"));
    EXPECT_EQ(Row(*dlg, "1001"), QStringList({"1001", "现金", "4", "250.00", "借", "1,000.00"}));
    EXPECT_EQ(Row(*dlg, "1002"), QStringList({"1002", "银行存款", "", "", "借", "70.00"}));
    EXPECT_EQ(Row(*dlg, "2001"), QStringList({"2001", "短期借款", "", "", "贷", "500.00"}));
    EXPECT_EQ(dlg->m_totalDebit->text().trimmed(), "1,070.00");
    EXPECT_EQ(dlg->m_totalCredit->text().trimmed(), "500.00");
    EXPECT_EQ(dlg->m_totalDiff->text().trimmed(), "570.00");
    EXPECT_FALSE(dlg->m_totalsRow->isHidden());
    EXPECT_EQ(dlg->m_list.topLevelItem(0)->textAlignment(4) & Qt::AlignHCenter, int(Qt::AlignHCenter));
    EXPECT_EQ(dlg->m_list.topLevelItem(0)->textAlignment(5) & Qt::AlignRight, int(Qt::AlignRight));

    // A balanced subtree reads 平 and 0.00; Enter on a parent goes down, on a leaf edits it.
    AddOpening("1002-2", -1, 70.0);
    Select(*dlg, {"1002"});
    QTest::keyClick(&dlg->m_list, Qt::Key_Return);
    EXPECT_EQ(dlg->m_strCode, "1002");
    dlg->m_btnClose->click();
    EXPECT_EQ(Row(*dlg, "1002"), QStringList({"1002", "银行存款", "", "", "平", "0.00"}));
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CSubjectEditDlg &>(d);
        EXPECT_EQ(edit.m_strGivenCode, "2001");
        d.reject();
    });
    Select(*dlg, {"2001"});
    QTest::keyClick(&dlg->m_list, Qt::Key_Return);
    EXPECT_EQ(dialogs.Runs().size(), 1);
    EXPECT_TRUE(dlg->isVisible());
}

// A parent's own opening row beside its children's (from an older file) stands first on the
// children's page; deleting it asks, clears only that row and logs it.
TEST_F(ZwSubtDlgTest, BalanceLayoutShowsAndClearsAParentsOwnRow) {
    AddOpening("1002", 1, 40.0);
    AddOpening("1002-1", 1, 100.0);
    auto dlg = Open(0, "1002-1", true);
    ASSERT_EQ(dlg->m_strCode, "1002");
    EXPECT_EQ(Rows(*dlg), QStringList({"1002", "1002-1", "1002-2"}));
    EXPECT_EQ(Row(*dlg, "1002").mid(4), QStringList({"借", "40.00"}));
    EXPECT_EQ(dlg->m_totalDebit->text().trimmed(), "140.00");

    Select(*dlg, {"1002"});
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        dlg->m_btnDelete->click();
        EXPECT_TRUE(boxes.Texts().value(0).contains(QStringLiteral("清除它自身的期初余额吗？")));
    }
    EXPECT_EQ(Count("P0 Where KNO='1002'"), 1);
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    platform::ScopedActionReports reports;
    const auto readings = CountReadings(*dlg);
    dlg->m_btnDelete->click();
    EXPECT_EQ(*readings, 1); // by the outcome
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("已清除上级科目 1002 自身的期初余额")});
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(Count("P0 Where KNO='1002'"), 0);
    EXPECT_EQ(Count("SUBT Where KNO='1002'"), 1);
    EXPECT_EQ(Count("P0 Where KNO='1002-1'"), 1);
    EXPECT_EQ(Rows(*dlg), QStringList({"1002-1", "1002-2"}));
    EXPECT_EQ(dlg->m_totalDebit->text().trimmed(), "100.00");
    EXPECT_EQ(LogNotes(), QStringList({"101 清除上级科目(1002)自身的期初余额"}));
}

TEST_F(ZwSubtDlgTest, DeleteRefusesAUsedSubjectWithSiblingsAndLogsWhatWent) {
    AddClasses({{"A", "记"}});
    AddVoucher("02", "A001", {{"1002-2", 10.0}, {"2001", -10.0}});
    auto dlg = Open(0, "1002-1");
    Select(*dlg, {"1002-1", "1002-2"});
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    platform::ScopedActionReports reports;
    dlg->m_btnDelete->click();
    // The status bar and the information box name what went, once.
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("已删除科目：1002-1 工行")});
    EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("真的要删除这 2 项（1002-1 1002-2）吗？"));
    EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("“1002-2”已被引用，不能删除！"));
    EXPECT_EQ(Column("Select KNO From SUBT Where KNO Like '1002*' Order By KNO"),
              QStringList({"1002", "1002-2"}));
    EXPECT_EQ(Rows(*dlg), QStringList({"1002-2"}));
    EXPECT_EQ(LogNotes(), QStringList({"100 删除科目：1002-1"}));
}

// Another copy changes 1002-1 after the list showed it: the delete leaves it and says why; the
// other selected subject, stored as listed, goes.
TEST_F(ZwSubtDlgTest, DeleteLeavesASubjectChangedSinceTheListShowedIt) {
    auto dlg = Open(0, "1002-1");
    Select(*dlg, {"1002-1", "1002-2"});
    Exec("Update SUBT Set NA='工商银行' Where KNO='1002-1'");
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    platform::ScopedActionReports reports;
    dlg->m_btnDelete->click();
    EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("科目1002-1已被其他窗口或其他程序修改或删除，未删除！"));
    EXPECT_EQ(reports.Texts(),
              (QStringList{QStringLiteral("科目1002-1已被其他窗口或其他程序修改或删除，未删除！"),
                           QStringLiteral("已删除科目：1002-2 建行")}));
    EXPECT_EQ(Column("Select KNO & NA From SUBT Where KNO Like '1002-*'"),
              QStringList{QStringLiteral("1002-1工商银行")});
}

// A parent goes with the subjects below it, so it goes only while they are the ones the list read
// with it: after another copy added 1002-3 under 1002 the delete leaves all four and says why; read
// again, the list's delete takes the parent with its three children.
TEST_F(ZwSubtDlgTest, DeleteOfAParentTakesOnlyTheSubjectsTheListReadBelowIt) {
    auto dlg = Open();
    Select(*dlg, {"1002"});
    AddSubject(QStringLiteral("1002-3"), QStringLiteral("农行"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        dlg->m_btnDelete->click();
        EXPECT_EQ(boxes.Texts().value(1),
                  QStringLiteral("科目1002已被其他窗口或其他程序修改或删除，未删除！"));
    }
    EXPECT_EQ(Column("Select KNO From SUBT Where KNO Like '1002*' Order By KNO"),
              QStringList({"1002", "1002-1", "1002-2", "1002-3"}));
    dlg->FillList();
    Select(*dlg, {"1002"});
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    dlg->m_btnDelete->click();
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(Column("Select KNO From SUBT Order By KNO"), QStringList({"1001", "2001"}));
    EXPECT_EQ(Rows(*dlg), QStringList({"1001", "2001"}));
}

// A new subject goes under the parent the list shows, in the currency of the row the list showed:
// after another copy made 0001 英镑 in place of 0001 美元, or renamed the parent, the add is
// refused with the dialog left open; the list then shows what is stored, and the next add goes in.
TEST_F(ZwSubtDlgTest, ANewSubjectGoesUnderTheParentAndCurrencyTheListShowed) {
    Exec("Insert Into WBT(WNO,NA,HO) Values('0001','美元','')");
    Exec("Update SUBT Set FZ='2',FZN='0001' Where KNO='1002-1'");
    auto dlg = Open(0, "1002-1");
    const auto add = [&](const char *part, const char *refusal) {
        Select(*dlg, {"1002-1"});
        platform::ScriptedDialogs dialogs;
        dialogs.Then([part](QDialog &d) {
            auto &e = static_cast<CSubjectEditDlg &>(d);
            e.m_editCode->setText(QString::fromLatin1(part));
            e.m_editName->setText(QStringLiteral("中行"));
            d.accept();
        });
        if (!*refusal)
            dialogs.Reject();
        platform::ScriptedMessageBoxes boxes;
        dlg->m_list.OnCommand(ListCmd::New);
        EXPECT_EQ(boxes.Texts(), *refusal ? QStringList{QString::fromUtf8(refusal)} : QStringList());
    };
    Exec("Delete From WBT Where WNO='0001'");
    Exec("Insert Into WBT(WNO,NA,HO) Values('0001','英镑','')");
    add("3", "外币0001已被其他窗口或其他程序修改或删除，未存盘！");
    EXPECT_EQ(Count("SUBT Where KNO='1002-3'"), 0);
    EXPECT_EQ(Row(*dlg, "1002-1").value(2), QStringLiteral("外币(英镑)"));
    add("3", "");
    EXPECT_EQ(Count("SUBT Where KNO='1002-3' And FZ='2' And FZN='0001'"), 1);

    Exec("Update SUBT Set NA='银行' Where KNO='1002'");
    add("4", "上级科目1002已被其他窗口或其他程序修改或删除，未存盘！");
    EXPECT_EQ(dlg->m_labelParent->text(), QStringLiteral("1002  银行"));
    add("4", "");
    EXPECT_EQ(Count("SUBT Where KNO In ('1002-3','1002-4')"), 2);
}

TEST_F(ZwSubtDlgTest, PasteWithinTheFileMakesACopyWithoutGeneratorLinks) {
    Exec("Update SUBT Set OP='b',K0='x' Where KNO='1002-1'");
    Exec("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
         "Values('10021','相近代码',1,'c','0','','0',0,0,'y','','')");
    auto dlg = Open();
    Select(*dlg, {"1002"});
    dlg->m_list.OnCommand(ListCmd::Copy);
    platform::ScopedActionReports reports;
    dlg->m_list.OnCommand(ListCmd::Paste);
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("已粘贴科目：10022")});
    // The copy is a sibling with the next free top-level code (10021 is the highest).
    EXPECT_EQ(Column("Select NA From SUBT Where KNO='10022'"), QStringList({"复件：银行存款"}));
    EXPECT_EQ(Column("Select KNO+OP+K0 From SUBT Where KNO='10022' Or KNO Like '10022-*' Order By KNO"),
              QStringList({"100220", "10022-10", "10022-20"}));
    // The originals and a code that merely begins alike keep their marks.
    EXPECT_EQ(Column("Select OP+K0 From SUBT Where KNO In ('1002-1','10021') Order By KNO"),
              QStringList({"bx", "cy"}));
    EXPECT_EQ(dlg->m_list.GetItemText(dlg->m_list.GetFirstSelectedItem(), 0), "10022");
    EXPECT_EQ(LogNotes(), QStringList({"100 复制：科目：1002->10022"}));
}

// A subject cut, renamed in the list's own edit dialog and pasted under 2001 is moved under the
// name stored; renamed by another copy at the paste's lock wait it stays where it is.
TEST_F(ZwSubtDlgTest, ACutSubjectRenamedHereIsMovedAndOneRenamedByAnotherCopyStays) {
    for (const bool here : {true, false}) {
        SCOPED_TRACE(here ? "renamed in its own edit dialog" : "renamed by another copy");
        Exec("Delete From SUBT Where KNO Like '2001-*'");
        Exec("Delete From SUBT Where KNO='1002-2'");
        AddSubject("1002-2", "建行");
        platform::EmptyClipboard();
        auto dlg = Open(0, "1002-2");
        Select(*dlg, {"1002-2"});
        QTest::keyClick(&dlg->m_list, Qt::Key_X, Qt::ControlModifier);
        if (here) {
            platform::ScriptedDialogs dialogs;
            dialogs.Then([](QDialog &d) {
                auto &edit = static_cast<CSubjectEditDlg &>(d);
                edit.m_editName->setText(QStringLiteral("建设银行"));
                d.accept();
            });
            QTest::keyClick(&dlg->m_list, Qt::Key_M, Qt::ControlModifier);
            EXPECT_EQ(dialogs.Unexpected(), 0);
        }
        dlg->m_btnClose->click(); // back to the top level
        Select(*dlg, {"2001"});
        dlg->m_btnForward->click();
        ASSERT_EQ(dlg->m_strCode, "2001");
        platform::ScriptedMessageBoxes boxes;
        if (here) {
            QTest::keyClick(&dlg->m_list, Qt::Key_V, Qt::ControlModifier);
        } else {
            testsupport::AnotherCopy other(Db().GetName(), [](platform::Database &db) {
                db.Execute(QStringLiteral("Update SUBT Set NA='建设银行' Where KNO='1002-2'"),
                           platform::dbFailOnError);
            });
            other.WaitOn(Db());
            QTest::keyClick(&dlg->m_list, Qt::Key_V, Qt::ControlModifier);
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(boxes.Texts(), here ? QStringList()
                                      : QStringList{QStringLiteral(
                                            "科目1002-2 建行已被其他窗口或其他程序修改或删除，未粘贴！")});
        EXPECT_EQ(Column("Select KNO & NA From SUBT Where KNO Like '1002-2*' Or KNO Like '2001-*'"),
                  QStringList{here ? QStringLiteral("2001-2建设银行") : QStringLiteral("1002-2建设银行")});
        platform::EmptyClipboard();
    }
}

TEST_F(ZwSubtDlgTest, PasteFromAnotherYearFileCopiesTheSubtreeAndLogsOnlyWhatWent) {
    std::unique_ptr<platform::Database> other = File().CreateSibling("2025.hsd", 2025, {&m_zw});
    for (const char *sql : {"Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                            "Values('1009','其他货币资金',1,'0','0','','0',0,0,'','','')",
                            "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                            "Values('1009-3','存出投资款',2,'0','0','','0',0,0,'','','')",
                            "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                            "Values('1001','旧现金',1,'0','0','','0',0,0,'','','')"})
        other->Execute(QString::fromUtf8(sql), platform::dbFailOnError);
    {
        auto source = std::make_unique<CZwSubtDlg>(1, other.get(), 0, QString(), false, false);
        SetWindowApp(source.get(), m_app.get());
        source->show();
        Select(*source, {"1001", "1009"});
        source->m_list.OnCommand(ListCmd::Copy);
    }
    auto dlg = Open();
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dlg->m_list.OnCommand(ListCmd::Paste);
    // 1001 exists here and is refused; 1009 comes with its child.
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("目标对象“1001”已存在，不能覆盖！")}));
    EXPECT_EQ(Column("Select NA From SUBT Where KNO Like '1009*' Order By KNO"),
              QStringList({"其他货币资金", "存出投资款"}));
    EXPECT_EQ(Column("Select NA From SUBT Where KNO='1001'"), QStringList({"现金"}));
    EXPECT_EQ(LogNotes(), QStringList({"100 复制：科目：1009->1009"}));
    // A copy from another file is never a move: the source keeps its rows.
    EXPECT_EQ(QueryIntValue(*other.get(), "Select Count(*) From SUBT"), 3);
}

TEST_F(ZwSubtDlgTest, PropertiesOfSubjectsThatDifferLeaveTheirAccountingAlone) {
    Exec("Update SUBT Set FZ='1',FZN='吨' Where KNO='1002-1'");
    Exec("Update SUBT Set DL='1' Where KNO='1002'");
    auto dlg = Open(0, "1002-1");
    Select(*dlg, {"1002-1", "1002-2"});
    platform::ScriptedDialogs dialogs;
    platform::ScopedActionReports reports;
    dialogs.Then([](QDialog &d) {
        auto &prop = static_cast<CSubjectPropDlg &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("账户属性设置、修改"));
        EXPECT_FALSE(prop.m_checkQuantity->isEnabled());
        EXPECT_FALSE(prop.m_checkCurrency->isEnabled()); // no currency at all
        EXPECT_TRUE(prop.m_checkDebit->isEnabled());
        prop.m_checkDebit->setChecked(false); // credit column for both
        prop.m_spinWidth->setValue(8);
        d.accept();
    });
    const auto readings = CountReadings(*dlg);
    dlg->m_btnProps->click();
    EXPECT_EQ(*readings, 0); // the outcome reads the two subjects alone
    QStringList selected;
    dlg->m_list.GetSelectedKeys(selected);
    EXPECT_EQ(selected, QStringList({"1002-1", "1002-2"}));
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs().first().result, platform::IDOK);
    EXPECT_EQ(Column("Select FZ+'|'+FZN From SUBT Where KNO Like '1002-*' Order By KNO"),
              QStringList({"1|吨", "0|"}));
    EXPECT_EQ(Column("Select DLF From SUBT Where KNO Like '1002-*' Order By KNO"), QStringList({"-1", "-1"}));
    EXPECT_EQ(Column("Select DLW From SUBT Where KNO Like '1002-*' Order By KNO"), QStringList({"8", "8"}));
    EXPECT_EQ(dlg->m_list.GetItemText(1, 4), QStringLiteral("贷方"));
    EXPECT_EQ(LogNotes(), QStringList({"100 修改科目：1002-1、1002-2等的属性。"}));
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("已存盘：科目 1002-1、1002-2等的属性")});
}

// The list shows 1002-1 and 1002-2 建行; while the properties dialog is open another program
// deletes 1002-2 and stores 1002-2 农行. The OK is refused for both, naming 1002-2, and the dialog
// stays open.
TEST_F(ZwSubtDlgTest, PropertiesGoOnlyIntoTheSubjectsTheListShows) {
    Exec("Update SUBT Set DL='1' Where KNO='1002'"); // column settings are offered
    auto dlg = Open(0, "1002-1");
    Select(*dlg, {"1002-1", "1002-2"});
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    platform::ScopedActionReports reports;
    dialogs.Then([this](QDialog &d) {
        auto &prop = static_cast<CSubjectPropDlg &>(d);
        Exec("Delete From SUBT Where KNO='1002-2'");
        Exec("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
             "Values('1002-2','农行',2,'0','0','','0',0,0,'','','')");
        prop.m_spinWidth->setValue(8);
        d.accept();
        EXPECT_TRUE(d.isVisible());
        d.reject();
    });
    dlg->m_btnProps->click();
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("科目1002-2已被其他窗口或其他程序修改或删除，未存盘！")});
    EXPECT_EQ(Column("Select DLW From SUBT Where KNO Like '1002-*' Order By KNO"), QStringList({"0", "0"}));
    EXPECT_EQ(reports.Texts(),
              (QStringList{QStringLiteral("科目1002-2已被其他窗口或其他程序修改或删除，未存盘！"),
                           QStringLiteral("未存盘：科目 1002-1、1002-2等的属性")}));
    EXPECT_TRUE(LogNotes().isEmpty());
}

TEST_F(ZwSubtDlgTest, PropertiesOfOneSubjectNeedAUnitForQuantityAccounting) {
    auto dlg = Open(0, "2001");
    Select(*dlg, {"2001"});
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dialogs.Then([](QDialog &d) {
        auto &prop = static_cast<CSubjectPropDlg &>(d);
        EXPECT_TRUE(prop.m_checkQuantity->isEnabled());
        EXPECT_FALSE(prop.m_editUnit->isEnabled());
        prop.m_checkQuantity->setChecked(true);
        EXPECT_TRUE(prop.m_editUnit->isEnabled());
        d.accept();
        EXPECT_TRUE(d.isVisible());
        prop.m_editUnit->setText(QStringLiteral("件"));
        d.accept();
    });
    dlg->m_btnProps->click();
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("你已设置了数量金额式核算，请确定计量单位。")}));
    EXPECT_EQ(Column("Select FZ+FZN From SUBT Where KNO='2001'"), QStringList({"1件"}));
    EXPECT_EQ(Row(*dlg, "2001").value(2), QStringLiteral("数量(件)"));
}

TEST_F(ZwSubtDlgTest, QueryLayoutChecksTheMonths) {
    auto dlg = std::make_unique<CZwSubtDlg>(1, &Db(), 3, QString(), true, true);
    SetWindowApp(dlg.get(), m_app.get());
    dlg->m_strQueryTime = "20260102";
    dlg->show();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("查询选取账户"));
    EXPECT_FALSE(dlg->IsBalanceLayout());
    EXPECT_EQ(dlg->m_labelTime->text(), QStringLiteral("查询时间：2026 年"));
    EXPECT_TRUE(dlg->m_editCode->isEnabled());
    EXPECT_TRUE(dlg->m_totalsRow->isHidden());
    EXPECT_TRUE(dlg->m_checkOwnBook->isHidden());
    // A parent offers the multi-column boxes, a leaf does not.
    Select(*dlg, {"1002"});
    EXPECT_TRUE(dlg->m_checkMulti->isVisible());
    Select(*dlg, {"1001"});
    EXPECT_FALSE(dlg->m_checkMulti->isVisible());

    struct Case {
        const char *first, *last, *message;
    } cases[] = {{"0", "2", "起始月份必须在1～12之内，请重输！"},
                 {"3", "13", "终止月份必须在1～12之内，请重输！"},
                 {"3", "2", "终止月份不得小于起始月份，请重输！"}};
    for (const Case &c : cases) {
        dlg->m_editFirst->setText(c.first);
        dlg->m_editLast->setText(c.last);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        Select(*dlg, {"1001"});
        QTest::keyClick(&dlg->m_list, Qt::Key_Return);
        EXPECT_EQ(boxes.Texts(), QStringList({QString::fromUtf8(c.message)}));
        EXPECT_TRUE(dlg->isVisible());
    }
    dlg->m_editFirst->setText("3");
    dlg->m_editLast->setText("11");
    QTest::keyClick(&dlg->m_list, Qt::Key_Return);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->m_strCode, "1001");
    EXPECT_EQ(dlg->m_strFirstMonth, "03");
    EXPECT_EQ(dlg->m_strLastMonth, "11");
}

} // namespace

namespace {

// The list's own delete and paste read again the rows they wrote, through their outcome; the level
// is read whole (cleared and filled) only when it is left empty, or when no outcome read it (a cut
// refused before any write). They select as before: the row at the deleted row's place, the
// refused rows, the pasted rows, the row of a level left empty; a paste whose every row was
// refused, none.
TEST_F(ZwSubtDlgTest, TheListsOwnDeleteAndPasteReadOnlyWhatTheyWrote) {
    AddClasses({{"A", "记"}});
    AddVoucher("02", "A001", {{"2001", 10.0}, {"2001", -10.0}});
    struct Case {
        const char *name;
        const char *level; // a code of the level shown
        QStringList selected;
        int command;      // ListCmd::Delete, or the Copy or Cut that the paste on the level follows
        const char *gone; // a subject another copy deletes before the paste
        QStringList rows;
        QStringList selectedAfter;
        int readings;             // of the level whole
        const char *refusal = ""; // told after the delete's question
    };
    const Case cases[] = {
        {"delete", "", {"1001"}, ListCmd::Delete, "", {"1002", "2001"}, {"1002"}, 0},
        {"delete with a refused row",
         "",
         {"1001", "2001"},
         ListCmd::Delete,
         "",
         {"1002", "2001"},
         {"2001"},
         0,
         "“2001”已被引用，不能删除！"},
        // The level left empty is read, then its parent's.
        {"delete that empties the level",
         "1002-1",
         {"1002-1", "1002-2"},
         ListCmd::Delete,
         "",
         {"1001", "1002", "2001"},
         {"1002"},
         2},
        {"paste", "", {"1001"}, ListCmd::Copy, "", {"1001", "1002", "2001", "2002"}, {"2002"}, 0},
        {"paste refused under the lock",
         "1002-1",
         {"1002-2"},
         ListCmd::Copy,
         "1002-2",
         {"1002-1"},
         {},
         0,
         "源对象“1002-2”已不存在，不能粘贴！"},
        {"cut refused before any write",
         "1002-1",
         {"1002-2"},
         ListCmd::Cut,
         "",
         {"1002-1", "1002-2"},
         {},
         1,
         "不能剪切：1002-2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Exec("Delete From SUBT");
        AddSubjects({{"1001", "现金"},
                     {"1002", "银行存款"},
                     {"1002-1", "工行"},
                     {"1002-2", "建行"},
                     {"2001", "短期借款"}});
        platform::EmptyClipboard();
        auto dlg = Open(0, QString::fromLatin1(c.level));
        Select(*dlg, c.selected);
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        if (c.command != ListCmd::Delete) {
            dlg->m_list.OnCommand(c.command);
            if (*c.gone)
                Exec(QStringLiteral("Delete From SUBT Where KNO=?"), {QString::fromLatin1(c.gone)});
        }
        const auto readings = CountReadings(*dlg);
        if (c.command == ListCmd::Delete)
            dlg->m_btnDelete->click();
        else
            dlg->m_list.OnCommand(ListCmd::Paste);
        EXPECT_EQ(boxes.Texts().value(c.command == ListCmd::Delete ? 1 : 0), QString::fromUtf8(c.refusal));
        EXPECT_EQ(Rows(*dlg), c.rows);
        QStringList selected;
        dlg->m_list.GetSelectedKeys(selected);
        EXPECT_EQ(selected, c.selectedAfter);
        EXPECT_EQ(*readings, c.readings);
    }
}

// The chart hears every write's outcome on subjects (a save another copy beat, here or in another
// window) and shows the level as stored: the subject another copy added appears, the one it
// renamed shows its name; the selected subject stays selected while stored as shown. An outcome on
// the auxiliary accounts reads nothing here.
TEST_F(ZwSubtDlgTest, AfterAnOutcomeTheChartShowsTheLevelAsStored) {
    auto dlg = Open(0, "1002-1");
    ASSERT_EQ(Rows(*dlg), (QStringList{"1002-1", "1002-2"}));
    Select(*dlg, {"1002-2"});
    Exec("Update SUBT Set NA='工商银行' Where KNO='1002-1'");
    Exec("Insert Into SUBT(KNO,NA,CLAS) Select '1002-3','农行',CLAS From SUBT Where KNO='1002-2'");
    platform::ReportWriteOutcome({SubjectRows(2), {"1002-1"}, QString()});
    EXPECT_EQ(Rows(*dlg, 1), (QStringList{QStringLiteral("工行"), QStringLiteral("建行")}));
    platform::ReportWriteOutcome({SubjectRows(1), {"1002-1", "1002-3"}, QString()});
    EXPECT_EQ(Rows(*dlg), (QStringList{"1002-1", "1002-2", "1002-3"}));
    EXPECT_EQ(Rows(*dlg, 1),
              (QStringList{QStringLiteral("工商银行"), QStringLiteral("建行"), QStringLiteral("农行")}));
    QStringList selected;
    dlg->m_list.GetSelectedKeys(selected);
    EXPECT_EQ(selected, QStringList{"1002-2"});
}

// An outcome naming subjects reads again only the rows of the level they touch, in both layouts:
// a subject of the level shown changed, deleted or added (in the order of its number), one below
// it (the row above it sums what is below, and what a delete compares follows the branch). The
// parent's own opening row and the totals end as a whole reading shows them. The parent, or no code
// at all, reads the level whole. A row no outcome named keeps its item, and what another copy did to
// it meanwhile stays unseen.
TEST_F(ZwSubtDlgTest, AnOutcomeNamingSubjectsReadsThoseSubjectsAlone) {
    struct Case {
        const char *name;
        QStringList changes; // behind the list's back, then named by the outcome
        QStringList keys;
        bool whole;
        const char *deleted; // the subject then deleted with the list's own command ("" none)
    };
    const Case cases[] = {
        {"changed", {"Update SUBT Set NA='工商银行' Where KNO='1002-2'"}, {"1002-2"}, false, "1002-1"},
        {"deleted",
         {"Delete From SUBT Where KNO='1002-1-1'", "Delete From SUBT Where KNO='1002-1'"},
         {"1002-1", "1002-1-1"},
         false,
         "1002-2"},
        {"added",
         {"Insert Into SUBT(KNO,NA,CLAS) Values('1002-10','农商行',2)"},
         {"1002-10"},
         false,
         "1002-1"},
        {"below",
         {"Insert Into SUBT(KNO,NA,CLAS) Values('1002-1-2','工行二部',3)"},
         {"1002-1-2"},
         false,
         "1002-1"},
        {"below, a balance", {"@1002-4-1"}, {"1002-4-1"}, false, ""},
        {"the parent's own row taken away", {"Delete From P0 Where KNO='1002'"}, {"1002-4"}, false, "1002-1"},
        {"another branch", {"Update SUBT Set NA='库存现金' Where KNO='1001'"}, {"1001"}, false, "1002-1"},
        {"the parent", {"Update SUBT Set NA='银行' Where KNO='1002'"}, {"1002"}, true, "1002-1"},
        {"none", {"Update SUBT Set NA='工商银行' Where KNO='1002-2'"}, {}, true, "1002-1"},
    };
    constexpr int kMark = Qt::UserRole + 1000; // set on the rows first read
    const auto texts = [](CZwSubtDlg &dlg) {
        QStringList out;
        for (int row = 0; row < dlg.m_list.GetItemCount(); ++row)
            out << dlg.m_list.GetRowTexts(row).join(u'|');
        if (dlg.m_bBalance)
            out << dlg.m_totalDebit->text() + u'|' + dlg.m_totalCredit->text() + u'|' +
                       dlg.m_totalDiff->text();
        return out;
    };
    for (const bool balance : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (balance ? " (balance)" : ""));
            Exec("Delete From SUBT");
            Exec("Delete From P0");
            AddSubjects({{"1001", "现金"},
                         {"1002", "银行存款"},
                         {"1002-1", "工行"},
                         {"1002-1-1", "工行一部"},
                         {"1002-2", "建行"},
                         {"1002-3", "农行"},
                         {"1002-4", "中行"},
                         {"1002-4-1", "中行一部"}});
            AddOpening("1002", 1, 40.0);
            AddOpening("1002-3", -1, 30.0);
            AddOpening("1002-4-1", 1, 5.0);
            auto dlg = Open(0, "1002-1", balance);
            ASSERT_EQ(Rows(*dlg), (balance ? QStringList{"1002", "1002-1", "1002-2", "1002-3", "1002-4"}
                                           : QStringList{"1002-1", "1002-2", "1002-3", "1002-4"}));
            for (int row = 0; row < dlg->m_list.GetItemCount(); ++row)
                dlg->m_list.topLevelItem(row)->setData(0, kMark, true);
            const auto readings = CountReadings(*dlg);
            for (const QString &change : c.changes) {
                if (change.startsWith(u'@'))
                    AddOpening(change.mid(1), 1, 25.0);
                else
                    Exec(change);
            }
            Exec("Update SUBT Set NA='暗改' Where KNO='1002-3'");
            platform::ReportWriteOutcome({SubjectRows(1), c.keys, QString()});
            EXPECT_EQ(*readings, c.whole ? 1 : 0);

            // As a whole reading shows the level now, but for the change no outcome named.
            const auto asStored = [&] {
                auto fresh = Open(0, "1002-3", balance);
                QStringList expected = texts(*fresh);
                if (!c.whole)
                    expected.replaceInStrings(QStringLiteral("|暗改|"), QStringLiteral("|农行|"));
                EXPECT_EQ(texts(*dlg), expected);
                QStringList listed, stored;
                for (const CTqData &s : std::as_const(dlg->m_listedBelow))
                    listed << s.m_texts.value(CZwSubt::KNO) + u' ' + s.m_texts.value(CZwSubt::NA);
                for (const CTqData &s : std::as_const(fresh->m_listedBelow))
                    stored << s.m_texts.value(CZwSubt::KNO) + u' ' + s.m_texts.value(CZwSubt::NA);
                if (!c.whole)
                    stored.replaceInStrings(QStringLiteral("1002-3 暗改"), QStringLiteral("1002-3 农行"));
                EXPECT_EQ(listed, stored);
            };
            asStored();
            // A row named, and the parent's own row, may keep their items when they stay at their
            // place; every other row keeps its item unless the level was read whole.
            const auto itemsKept = [&] {
                for (int row = 0; row < dlg->m_list.GetItemCount(); ++row) {
                    const QString code = dlg->m_list.GetItemText(row, 0);
                    const bool named = std::any_of(c.keys.cbegin(), c.keys.cend(), [&](const QString &key) {
                        return key == code || key.startsWith(code + u'-');
                    });
                    if (c.whole || (!named && code != "1002")) {
                        EXPECT_EQ(dlg->m_list.topLevelItem(row)->data(0, kMark).toBool(), !c.whole)
                            << code.toStdString();
                    }
                }
            };
            itemsKept();
            if (!*c.deleted)
                continue;
            const int row = Rows(*dlg).indexOf(QString::fromLatin1(c.deleted));
            Select(*dlg, {QString::fromLatin1(c.deleted)});
            {
                platform::ScriptedMessageBoxes boxes({platform::IDYES});
                dlg->m_btnDelete->click();
                EXPECT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join(u'|').toStdString();
            }
            const QString deleted = QString::fromLatin1(c.deleted);
            EXPECT_EQ(Count("SUBT Where KNO>=? And KNO<?", {deleted, deleted + "."}), 0); // it and below
            asStored();
            QStringList selected;
            dlg->m_list.GetSelectedKeys(selected);
            EXPECT_EQ(selected, QStringList{dlg->m_list.GetItemText(row, 0)});
            itemsKept();
        }
    }
}

} // namespace
