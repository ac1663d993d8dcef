// The operators-and-rights dialog and the operator dialog, driven as the administrator uses
// them: rights per tab, check boxes that grant and revoke at once, new operators with the next
// code, changes, refusals with their messages and deletion.
#include "admin/widgets/OperatorRightsDlg.h"
#include "admin/widgets/OperatorEditDlg.h"

#include "app/TqDataType.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "tests/admin/AdminFixture.h"
#include "tests/support/AnotherCopy.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include <functional>

namespace {

class Module : public CTqDataType {
public:
    Module(int nModule, QString label, QStringList codes, QStringList names)
        : m_codes(std::move(codes)), m_names(std::move(names)) {
        m_nModuleNo = nModule;
        m_strTabLabel = std::move(label);
    }
    void GetRights(QStringList &codes, QStringList &names) override {
        codes += m_codes;
        names += m_names;
    }
    QStringList m_codes, m_names;
};

class OperatorRightsDlgTest : public LoggedInAdminFixture {
protected:
    QList<CTqDataType *> AppModules() override { return {&m_accounting, &m_reports}; }
    static QStringList Rows(CTqListCtrl *list, bool withChecks = true) {
        QStringList rows;
        for (int i = 0; i < list->GetItemCount(); ++i)
            rows << list->GetItemText(i, 0) +
                        (withChecks && list->GetCheck(i) ? QStringLiteral("+") : QString());
        return rows;
    }
    QStringList Rights(const QString &opno) {
        return Column(QStringLiteral("SELECT PWR FROM PWR WHERE OPNO='%1' ORDER BY PWR").arg(opno));
    }
    static void SelectOperator(COperatorRightsDlg &dlg, int row) { dlg.m_operatorList->SelectRow(row); }
    // Fills the operator dialog and presses OK.
    static platform::ScriptedDialogs::Step Enter(const QString &code, const QString &name) {
        return [code, name](QDialog &d) {
            auto &dlg = static_cast<COperatorEditDlg &>(d);
            if (dlg.m_editCode->isEnabled()) {
                dlg.m_editCode->selectAll();
                QTest::keyClicks(dlg.m_editCode, code);
            }
            dlg.m_editName->setText(name);
            d.accept();
        };
    }

    Module m_accounting{
        1, QStringLiteral("复式账"), {"26", "17"}, {QStringLiteral("凭证录入"), QStringLiteral("凭证复核")}};
    Module m_reports{3, QStringLiteral("报表"), {"01"}, {QStringLiteral("报表编辑")}};
};

TEST_F(OperatorRightsDlgTest, TabsShowTheRightsOfTheChosenOperator) {
    File().AddOperator("103", QStringLiteral("李四"), {"0006", "0117"});
    COperatorRightsDlg dlg(*m_app);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("操作员及其操作权限表"));
    ASSERT_EQ(dlg.m_tab->count(), 3);
    EXPECT_EQ(dlg.m_tab->tabText(0), QStringLiteral("共享权限"));
    EXPECT_EQ(dlg.m_tab->tabText(2), QStringLiteral("报表"));
    EXPECT_EQ(Rows(dlg.m_operatorList), (QStringList{"101", "102", "103"}));
    EXPECT_EQ(dlg.m_label->text(), QStringLiteral("101 管理员的操作权限："));
    EXPECT_EQ(Rows(dlg.m_rightsList), QStringList{QStringLiteral("系统管理+")});
    dlg.m_tab->setCurrentIndex(1);
    EXPECT_EQ(Rows(dlg.m_rightsList), QStringList{QStringLiteral("系统管理+")});

    // The administrator's box does not change.
    dlg.m_rightsList->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(dlg.m_rightsList->GetCheck(0));
    EXPECT_EQ(Rights("101"), QStringList{"0001"});

    SelectOperator(dlg, 2);
    EXPECT_EQ(dlg.m_label->text(), QStringLiteral("“103李四”的操作权限："));
    EXPECT_EQ(Rows(dlg.m_rightsList), (QStringList{QStringLiteral("凭证录入"), QStringLiteral("凭证复核+")}));
    dlg.m_tab->setCurrentIndex(0);
    EXPECT_EQ(Rows(dlg.m_rightsList),
              (QStringList{QStringLiteral("数据备份+"), QStringLiteral("数据关系检测"),
                           QStringLiteral("数据关系主题操纵"), QStringLiteral("特殊打印设置"),
                           QStringLiteral("SQL语言数据维护")}));
}

TEST_F(OperatorRightsDlgTest, CheckBoxesAndTheToggleCommandGrantAndRevoke) {
    File().AddOperator("103", QStringLiteral("李四"), {});
    COperatorRightsDlg dlg(*m_app);
    dlg.show();
    SelectOperator(dlg, 2);
    dlg.m_tab->setCurrentIndex(1);
    CRightsListCtrl *list = dlg.m_rightsList;
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Rights("103"), QStringList{"0117"});
    EXPECT_EQ(LogNotes(10), QStringList{QStringLiteral("为操作员(103)授权：凭证复核")});

    // Both rows selected and flipped: one granted, the other revoked.
    list->SelectAll();
    QMenu *popup = list->GetPopupMenu();
    ASSERT_NE(popup, nullptr);
    QStringList texts;
    for (QAction *a : popup->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("收授操作权")));
    list->UpdatePopup();
    list->OnCommand(ID_TOGGLE_RIGHTS);
    EXPECT_EQ(Rights("103"), QStringList{"0126"});
    EXPECT_EQ(Rows(list), (QStringList{QStringLiteral("凭证录入+"), QStringLiteral("凭证复核")}));

    // A failing grant is shown, the box goes back and nothing is logged.
    const int logged = LogNotes(10).size();
    Session().m_database.Execute("DROP TABLE PWR", platform::dbFailOnError);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    ASSERT_NO_THROW(list->topLevelItem(1)->setCheckState(0, Qt::Checked));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("出错："))) << boxes.Texts()[0].toStdString();
    EXPECT_EQ(boxes.Shown()[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
    EXPECT_FALSE(list->GetCheck(1));
    EXPECT_EQ(LogNotes(10).size(), logged);
}

TEST_F(OperatorRightsDlgTest, NewOperatorsTakeTheNextCodeUntilCancelled) {
    COperatorRightsDlg dlg(*m_app);
    dlg.show();
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
    platform::ScriptedDialogs dialogs;
    QStringList proposed;
    const auto note = [&proposed](QDialog &d) {
        auto &dlg = static_cast<COperatorEditDlg &>(d);
        proposed << dlg.m_editCode->text() + QLatin1Char('/') + dlg.m_editName->text();
    };
    dialogs
        .Then([&](QDialog &d) {
            note(d);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("增加操作员..."));
            Enter("99", QStringLiteral("王五"))(d); // refused: stays open
            EXPECT_TRUE(d.isVisible());
            Enter("103", QStringLiteral("王五"))(d);
        })
        .Then([&](QDialog &d) {
            note(d);
            Enter("104", QStringLiteral("张三李四王五赵六钱"))(d); // too wide
            Enter("104", QStringLiteral("赵六"))(d);
        })
        .Then([&](QDialog &d) {
            note(d);
            d.reject();
        });
    dlg.m_operatorList->OnCommand(ListCmd::New);
    EXPECT_EQ(proposed, (QStringList{QStringLiteral("103/管理员"), QStringLiteral("104/王五"),
                                     QStringLiteral("105/赵六")}));
    EXPECT_EQ(boxes.Texts(), (QStringList{QStringLiteral("代码应不小于101，请重输！"),
                                          QStringLiteral("姓名最多8个字，请重输！")}));
    EXPECT_EQ(boxes.Shown()[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
    EXPECT_EQ(Column("SELECT NA FROM OPR WHERE OPNO>'102' ORDER BY OPNO"),
              (QStringList{QStringLiteral("王五"), QStringLiteral("赵六")}));
    EXPECT_EQ(Rows(dlg.m_operatorList), (QStringList{"101", "102", "103", "104"}));
    EXPECT_EQ(dlg.m_operatorList->GetFirstSelectedItem(), 3);
    EXPECT_EQ(LogNotes(10), (QStringList{QStringLiteral("增加操作员：王五(103)"),
                                         QStringLiteral("增加操作员：赵六(104)")}));
}

TEST_F(OperatorRightsDlgTest, ModifyAndDelete) {
    File().AddOperator("103", QStringLiteral("李四"), {"0006"});
    Db().Execute("CREATE TABLE PX(XNO LONG,opno CHAR(3))", platform::dbFailOnError);
    Db().Execute("INSERT INTO PX VALUES(1,'102')", platform::dbFailOnError);
    m_reports.m_codes.clear();
    class Books : public CTqDataType {
    public:
        Books() { m_nModuleNo = 2; }
        void GetReferencingFields(QString key, QStringList &tables, QStringList &columns) override {
            if (key == "OPR") {
                tables << "PX";
                columns << "opno";
            }
        }
    } books;
    m_app->AddDataTypeTemplate(&books, nullptr);
    COperatorRightsDlg dlg(*m_app);
    dlg.show();
    platform::ScopedActionReports reports;

    // The administrator's code cannot change, its name can; the session learns it.
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<COperatorEditDlg &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改操作员..."));
        EXPECT_FALSE(edit.m_editCode->isEnabled());
        Enter("", QStringLiteral("老板"))(d);
    });
    SelectOperator(dlg, 0);
    dlg.OnOK(); // Enter modifies and keeps the dialog open
    EXPECT_EQ(Session().GetOperatorName(), QStringLiteral("老板"));
    EXPECT_EQ(dlg.m_operatorList->GetItemText(0, 1), QStringLiteral("老板"));

    // Renumbering 103 to 110 moves its rights; the rights list follows.
    dialogs.Then(Enter("110", QStringLiteral("李四")));
    SelectOperator(dlg, 2);
    dlg.m_operatorList->OnCommand(ListCmd::Modify);
    EXPECT_EQ(Rows(dlg.m_operatorList), (QStringList{"101", "102", "110"}));
    EXPECT_EQ(Rights("110"), QStringList{"0006"});
    EXPECT_EQ(dlg.m_label->text(), QStringLiteral("“110李四”的操作权限："));

    // 102 made book lines: refused. 101 cannot be deleted at all.
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    SelectOperator(dlg, 1);
    dlg.m_operatorList->OnCommand(ListCmd::Delete);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("该操作员已有操作记录，不能删除！")});
    SelectOperator(dlg, 0);
    EXPECT_FALSE(dlg.m_operatorList->IsCommandAllowed(ListCmd::Delete));
    dlg.m_operatorList->DeleteOperator();
    SelectOperator(dlg, 2);
    dlg.m_operatorList->OnCommand(ListCmd::Delete);
    EXPECT_EQ(Rows(dlg.m_operatorList), (QStringList{"101", "102"}));
    EXPECT_EQ(dlg.m_operatorList->GetFirstSelectedItem(), 1);
    EXPECT_TRUE(Rights("110").isEmpty());
    EXPECT_EQ(LogNotes(10).last(), QStringLiteral("删除操作员：李四(110)"));
    // Each change said what it stored, once.
    EXPECT_EQ(reports.Texts(), (QStringList{QStringLiteral("已存盘：操作员 101 老板"),
                                            QStringLiteral("已存盘：操作员 110 李四"),
                                            QStringLiteral("该操作员已有操作记录，不能删除！"),
                                            QStringLiteral("已删除操作员：110 李四")}));
}

// The delete removes the operator only as the list showed it: one another copy renamed since stays,
// the administrator is told, and the list shows the operators as stored.
TEST_F(OperatorRightsDlgTest, ADeleteRemovesOnlyTheOperatorAsListed) {
    File().AddOperator("103", QStringLiteral("李四"), {"0006"});
    COperatorRightsDlg dlg(*m_app);
    dlg.show();
    Db().Execute("UPDATE OPR SET NA='王五' WHERE OPNO='103'", platform::dbFailOnError);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    SelectOperator(dlg, 2);
    dlg.m_operatorList->OnCommand(ListCmd::Delete);
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("操作员103已被其他窗口或其他程序修改或删除，未删除！")});
    EXPECT_EQ(Rights("103"), QStringList{"0006"});
    EXPECT_EQ(dlg.m_operatorList->GetItemText(2, 1), QStringLiteral("王五"));
    EXPECT_TRUE(LogNotes(10).isEmpty());
}

} // namespace

namespace {

// Another copy renumbers 103 会计甲 to 104 while the dialog lists 103: a grant to 103 and a change of
// 103 are refused, each leaves its refusal as the line, and the lists then show the operator as
// stored (104), with no reopening.
TEST_F(OperatorRightsDlgTest, ARefusalAfterARenumberLeavesItsLineAndTheListShowsTheOperatorAsStored) {
    struct Case {
        const char *name;
        std::function<void(COperatorRightsDlg &)> command;
        QString box;
    };
    const QList<Case> cases = {
        {"grant",
         [](COperatorRightsDlg &dlg) {
             dlg.m_tab->setCurrentIndex(1);
             dlg.m_rightsList->topLevelItem(1)->setCheckState(0, Qt::Checked);
         },
         QStringLiteral("操作员103已被其他窗口或其他程序修改，未存盘！")},
        {"modify",
         [](COperatorRightsDlg &dlg) {
             platform::ScriptedDialogs dialogs;
             dialogs.Then(Enter(QString(), QStringLiteral("会计乙")));
             dlg.m_operatorList->OnCommand(ListCmd::Modify);
         },
         QStringLiteral("操作员103已被其他窗口或其他程序修改，未存盘！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("DELETE FROM OPR WHERE OPNO IN ('103','104')", platform::dbFailOnError);
        File().AddOperator("103", QStringLiteral("会计甲"), {});
        COperatorRightsDlg dlg(*m_app);
        dlg.show();
        SelectOperator(dlg, 2);
        ASSERT_EQ(dlg.m_operatorList->GetItemText(2, 0), QStringLiteral("103"));
        testsupport::AnotherCopy other(Db().GetName(), [](platform::Database &db) {
            db.Execute("UPDATE OPR SET OPNO='104' WHERE OPNO='103'", platform::dbFailOnError);
        });
        other.WaitOn(Session().m_database);
        platform::ScopedActionReports reports;
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        c.command(dlg);
        QApplication::processEvents();
        EXPECT_TRUE(other.Committed());
        EXPECT_EQ(boxes.Texts(), QStringList{c.box});
        ASSERT_FALSE(reports.Texts().isEmpty());
        EXPECT_EQ(reports.Texts().first(), c.box);
        EXPECT_EQ(Rows(dlg.m_operatorList, false), (QStringList{"101", "102", "104"}));
        EXPECT_EQ(dlg.m_operatorList->GetItemText(2, 1), QStringLiteral("会计甲"));
        EXPECT_TRUE(Rights("104").isEmpty());
    }
}

} // namespace

namespace {

// After a refused grant the operators are read again and the operator shown is selected only while
// it is stored under the same code and name: another copy renumbers 103 会计甲 to 109 at the grant's
// lock wait, and the dialog then selects no one, never 104 会计乙 who now stands at its place, so a
// second tick grants nothing to anyone. Beside it, a change to another operator lets the grant
// through and keeps 103 selected.
TEST_F(OperatorRightsDlgTest, AfterARefusalTheListSelectsTheOperatorShownOrNone) {
    struct Case {
        const char *name;
        const char *change;
        bool refused;
    };
    const QList<Case> cases = {
        {"renumbered", "UPDATE OPR SET OPNO='109' WHERE OPNO='103'", true},
        {"another operator renamed", "UPDATE OPR SET NA='会计丙' WHERE OPNO='104'", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("DELETE FROM OPR WHERE OPNO IN ('103','104','109')", platform::dbFailOnError);
        Db().Execute("DELETE FROM PWR WHERE OPNO IN ('103','104','109')", platform::dbFailOnError);
        File().AddOperator("103", QStringLiteral("会计甲"), {});
        File().AddOperator("104", QStringLiteral("会计乙"), {});
        COperatorRightsDlg dlg(*m_app);
        dlg.show();
        SelectOperator(dlg, 2);
        ASSERT_EQ(dlg.m_operatorList->GetItemText(2, 0), QStringLiteral("103"));
        dlg.m_tab->setCurrentIndex(1);
        const std::string change = c.change;
        testsupport::AnotherCopy other(Db().GetName(), [change](platform::Database &db) {
            db.Execute(QString::fromStdString(change), platform::dbFailOnError);
        });
        other.WaitOn(Session().m_database);
        platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
        dlg.m_rightsList->topLevelItem(1)->setCheckState(0, Qt::Checked);
        QApplication::processEvents();
        EXPECT_TRUE(other.Committed());
        if (!c.refused) {
            EXPECT_TRUE(boxes.Texts().isEmpty());
            EXPECT_EQ(Rights("103"), QStringList{"0117"});
            ASSERT_GE(dlg.m_operatorList->GetFirstSelectedItem(), 0);
            EXPECT_EQ(dlg.m_operatorList->GetItemText(dlg.m_operatorList->GetFirstSelectedItem(), 0),
                      QStringLiteral("103"));
            continue;
        }
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("操作员103已被其他窗口或其他程序修改，未存盘！")});
        EXPECT_EQ(dlg.m_operatorList->GetFirstSelectedItem(), -1);
        EXPECT_FALSE(dlg.m_label->text().contains(QStringLiteral("104")));
        // The same tick again, on whatever the dialog offers now.
        if (dlg.m_rightsList->GetItemCount() > 1)
            dlg.m_rightsList->topLevelItem(1)->setCheckState(0, Qt::Checked);
        QApplication::processEvents();
        EXPECT_TRUE(Rights("104").isEmpty());
        EXPECT_TRUE(Rights("109").isEmpty());
    }
}

} // namespace

namespace {

// After a grant the rights pane shows every right as stored: one another program granted while the
// pane was shown is ticked too, not only the one ticked here. Beside it, a grant when nothing else
// changed shows that one alone.
TEST_F(OperatorRightsDlgTest, AfterAGrantThePaneShowsTheRightsAnotherProgramGaveToo) {
    for (const bool grantedElsewhere : {false, true}) {
        SCOPED_TRACE(grantedElsewhere ? "granted elsewhere" : "nothing else");
        Db().Execute("DELETE FROM OPR WHERE OPNO='103'", platform::dbFailOnError);
        Db().Execute("DELETE FROM PWR WHERE OPNO='103'", platform::dbFailOnError);
        File().AddOperator("103", QStringLiteral("李四"), {});
        COperatorRightsDlg dlg(*m_app);
        dlg.show();
        SelectOperator(dlg, 2);
        dlg.m_tab->setCurrentIndex(1);
        CRightsListCtrl *list = dlg.m_rightsList;
        ASSERT_EQ(Rows(list), (QStringList{QStringLiteral("凭证录入"), QStringLiteral("凭证复核")}));
        if (grantedElsewhere) {
            testsupport::AnotherCopy other(Db().GetName(), [](platform::Database &db) {
                db.Execute("INSERT INTO PWR(OPNO,PWR) VALUES('103','0117')", platform::dbFailOnError);
            });
            other.CommitNow();
        }
        // A click on the first row's box grants 凭证录入.
        QTreeWidgetItem *item = list->topLevelItem(0);
        const QRect rect = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
        if (!list->GetCheck(0))
            item->setCheckState(0, Qt::Checked);
        QApplication::processEvents();
        EXPECT_EQ(Rights("103"), grantedElsewhere ? (QStringList{"0117", "0126"}) : QStringList{"0126"});
        EXPECT_EQ(Rows(list),
                  (QStringList{QStringLiteral("凭证录入+"),
                               grantedElsewhere ? QStringLiteral("凭证复核+") : QStringLiteral("凭证复核")}));
    }
}

} // namespace

namespace {

// The operator list hears every write's outcome on operators and shows them as stored once the
// command is done: one another copy added appears and the operator shown stays selected; after a
// delete here, whose outcome reaches the list too, the neighbouring operator the delete selected
// stays selected.
TEST_F(OperatorRightsDlgTest, AfterAnOutcomeTheOperatorsAreReadAgainAndADeleteKeepsTheNextRowSelected) {
    File().AddOperator("103", QStringLiteral("李四"), {});
    File().AddOperator("104", QStringLiteral("王五"), {});
    COperatorRightsDlg dlg(*m_app);
    dlg.show();
    SelectOperator(dlg, 2);
    Db().Execute("INSERT INTO OPR(OPNO,NA,PSD) VALUES('105','赵六','')", platform::dbFailOnError);
    platform::ReportWriteOutcome({OperatorRows(), {"104"}, QString()});
    QApplication::processEvents();
    EXPECT_EQ(Rows(dlg.m_operatorList), (QStringList{"101", "102", "103", "104", "105"}));
    EXPECT_EQ(dlg.m_operatorList->GetItemText(dlg.m_operatorList->GetFirstSelectedItem(), 0), "103");
    EXPECT_EQ(dlg.m_label->text(), QStringLiteral("“103李四”的操作权限："));

    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    dlg.m_operatorList->OnCommand(ListCmd::Delete);
    platform::ReportWriteOutcome({OperatorRows(), {"103"}, QString()});
    QApplication::processEvents();
    EXPECT_EQ(Rows(dlg.m_operatorList), (QStringList{"101", "102", "104", "105"}));
    EXPECT_EQ(dlg.m_operatorList->GetItemText(dlg.m_operatorList->GetFirstSelectedItem(), 0), "104");
    EXPECT_EQ(dlg.m_label->text(), QStringLiteral("“104王五”的操作权限："));
}

} // namespace
