// Forms opened from the template box of the real application: the template list's rows and
// rights, the form child frame with its merged menus and its own bars, and the main window
// coming back when the last document closes.
#include "tests/frame/widgets/MainFrameFixture.h"

#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/ShownRow.h"
#include "forms/TqDoc.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/ModelWindows.h"
#include "forms/widgets/TqTemplateList.h"
#include "frame/widgets/OutBox.h"
#include "frame/widgets/TqTemplateBox.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/StatusBar.h"

#include <QMenu>
#include <QListWidget>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

namespace {

QStringList MenuTitles(QMenuBar *bar) {
    QStringList titles;
    for (QAction *a : bar->actions())
        titles << a->text();
    return titles;
}

QMenu *MenuNamed(QMenuBar *bar, const QString &title) {
    for (QAction *a : bar->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

QAction *ItemWithText(QMenu *menu, const QString &text) {
    for (QAction *a : menu ? menu->actions() : QList<QAction *>())
        if (a->text().section(QLatin1Char('\t'), 0, 0) == text)
            return a;
    return nullptr;
}

class FormWindowsTest : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        m_installWidgets = InstallFormWidgets;
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0114"), QStringLiteral("0115"), QStringLiteral("0116")});
    }
    void TearDown() override { MainFrameFixture::TearDown(); }
    CTqTemplateList *AccountingList() {
        return qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(0));
    }
    // Clicks a row of the list as the operator would.
    void ClickRow(CTqTemplateList *list, int row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        const QRect rect = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(60, rect.center().y())); // on the name, clear of the check box
    }
    int Logged(int op, const QString &note) {
        return QueryCount(m_app->GetLog().GetDatabase(),
                          QStringLiteral("SELECT Count(*) FROM TqLog WHERE nTaskID=? AND sNote=?"),
                          {op, note});
    }
};

} // namespace

TEST_F(FormWindowsTest, ModuleTabsListTheirFormsCheckedByRights) {
    StartApp(QStringLiteral("103"));
    CTqTemplateBox *box = Frame().TemplateBox();
    struct Case {
        int tab;
        int rows;
        QString first;
    } cases[] = {{0, 9, "记账凭证"}, {1, 2, "上年结余表"}, {3, 8, "按户录入数据"}, {4, 11, "工资表编辑(一)"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        auto *list = qobject_cast<CTqTemplateList *>(box->ModuleWindow(c.tab));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetItemCount(), c.rows);
        EXPECT_EQ(list->GetItemText(0, 0), c.first);
    }
    // Each form module brings its own menu.
    struct MenuCase {
        int tab;
        QString first;
    } menus[] = {{0, "会计科目(&S)..."}, {1, "指定分户账套..."}, {3, "设置账户..."}, {4, "格式和项目 ..."}};
    for (const MenuCase &m : menus) {
        box->SelectModuleTab(m.tab);
        ASSERT_NE(Frame().ModuleMenu(), nullptr) << m.tab;
        EXPECT_EQ(Frame().ModuleMenu()->actions().first()->text(), m.first) << m.tab;
    }
    box->SelectModuleTab(0);

    CTqTemplateList *list = AccountingList();
    EXPECT_EQ(list->GetItemText(1, 1), QStringLiteral("101"));
    EXPECT_EQ(list->GetItemText(1, 3), QStringLiteral("记账凭证汇总表"));
    EXPECT_TRUE(list->GetCheck(0));
    EXPECT_TRUE(list->GetCheck(1));
    EXPECT_FALSE(list->GetCheck(2)); // 会计账簿 needs 0101

    // The operator cannot tick a form he has no right to, and opening it does nothing.
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(list->GetCheck(2));
    ClickRow(list, 2);
    EXPECT_FALSE(list->IsCommandEnabled(43005));
    {
        // Enter, a double click, Ctrl+O and Ctrl+N on it say why it stays shut.
        platform::ScriptedMessageBoxes boxes;
        QTest::keyClick(list, Qt::Key_Return);
        const QRect rect = list->visualItemRect(list->topLevelItem(2));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, rect.center().y()));
        QTest::keyClick(list, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(boxes.Texts(), QStringList(4, QStringLiteral("您无“会计账簿”的使用权限！")));
    }
    {
        // Ctrl+N on a form that only opens says so rather than nothing.
        ClickRow(list, 1);
        platform::ScriptedMessageBoxes boxes;
        QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("“记账凭证汇总表”只能打开，不能新建！")});
    }
    EXPECT_FALSE(Frame().HasActiveMdiChild());
}

TEST_F(FormWindowsTest, NewOpensTheFormInAFormChildFrameWithMergedMenus) {
    StartApp(QStringLiteral("103"));
    CTqTemplateList *list = AccountingList();
    ASSERT_NE(list, nullptr);
    ClickRow(list, 0);
    ASSERT_EQ(list->GetFirstSelected(), 0);
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();

    auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->ResourceId(), 309);
    EXPECT_EQ(child->windowTitle(), QStringLiteral("记账凭证"));
    EXPECT_EQ(Logged(12, QStringLiteral("新建文档：记账凭证")), 1);
    CTqDoc *doc = FormModelOf(child->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_nOpenMode, 0);
    EXPECT_EQ(doc->m_nFlag, 100);
    EXPECT_NE(qobject_cast<CFormView *>(child->GetActiveView()), nullptr);

    // The main window made room: no template box, no main tool and status bars.
    EXPECT_FALSE(Frame().IsTemplateBoxVisible());
    EXPECT_TRUE(Frame().ToolBar()->isHidden());

    // File and edit of the document menu, the accounting module's own menu, view, window, help.
    QMenuBar *bar = Frame().menuBar();
    EXPECT_EQ(MenuTitles(bar),
              (QStringList{"文件(&F)", "编辑(&E)", "设置(&S)", "查看(&V)", "窗口(&W)", "帮助(&H)"}));
    EXPECT_NE(ItemWithText(MenuNamed(bar, QStringLiteral("设置(&S)")), QStringLiteral("会计科目(&S)...")),
              nullptr);
    EXPECT_EQ(platform::CommandIdOf(MenuNamed(bar, QStringLiteral("文件(&F)"))->actions().first()), 43100);
    // Printing, the previews and redo are commands of the menus, the previews also of the tool
    // bar, and the voucher commands are in the module's menu; the view takes the previews.
    const auto ids = [](const QList<QAction *> &actions) {
        QList<int> out;
        for (QAction *a : actions)
            out << platform::CommandIdOf(a);
        return out;
    };
    const QList<int> fileIds = ids(MenuNamed(bar, QStringLiteral("文件(&F)"))->actions());
    for (int id : {57607, 43400, 57609, 43408})
        EXPECT_TRUE(fileIds.contains(id)) << id;
    EXPECT_TRUE(ids(MenuNamed(bar, QStringLiteral("编辑(&E)"))->actions()).contains(57644));
    const QList<int> moduleIds = ids(MenuNamed(bar, QStringLiteral("设置(&S)"))->actions());
    for (int id : {43704, 43202, 43701, 43702, 43706})
        EXPECT_TRUE(moduleIds.contains(id)) << id;
    QToolBar *docBar = child->findChild<QToolBar *>(QStringLiteral("ToolBar309"));
    ASSERT_NE(docBar, nullptr);
    EXPECT_TRUE(ids(docBar->actions()).contains(57609));
    EXPECT_TRUE(ids(docBar->actions()).contains(43408));
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().QueryCommandState(57609).IsEnabled());
    EXPECT_TRUE(Frame().QueryCommandState(43408).IsEnabled());
    // Merging again leaves the bar as it is.
    child->MergeModuleMenu();
    EXPECT_EQ(MenuTitles(bar).size(), 6);

    // The frame's own bars: the operator pane, and the view menu toggles the frame's tool bar.
    ASSERT_NE(child->GetStatusBar(), nullptr);
    EXPECT_EQ(child->GetStatusBar()->PaneText(1), QStringLiteral("操作：103,张三"));
    QToolBar *frameBar = child->findChild<QToolBar *>(QStringLiteral("ToolBar309"));
    ASSERT_NE(frameBar, nullptr);
    EXPECT_FALSE(frameBar->isHidden());
    Frame().UpdateCommandUI();
    QAction *toggle = ItemWithText(MenuNamed(bar, QStringLiteral("查看(&V)")), QStringLiteral("工具栏(&G)"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(platform::CommandIdOf(toggle), platform::ID_VIEW_TOOLBAR);
    toggle->trigger();
    EXPECT_TRUE(frameBar->isHidden());
    EXPECT_TRUE(Frame().ToolBar()->isHidden());

    // A new voucher of an operator who may make vouchers can be saved; closing it untouched
    // asks nothing and brings the main window's bars and the template box back.
    EXPECT_TRUE(Frame().QueryCommandState(57603).IsEnabled());
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(Frame().ExecuteCommand(platform::ID_FILE_CLOSE));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_FALSE(Frame().HasActiveMdiChild());
    EXPECT_TRUE(Frame().IsTemplateBoxVisible());
    EXPECT_FALSE(Frame().ToolBar()->isHidden());
    EXPECT_EQ(MenuTitles(bar), (QStringList{"文件(&F)", "设置(&S)", "系统(&X)", "查看(&V)", "帮助(&H)"}));
}

TEST_F(FormWindowsTest, OpenAndPropertiesOfAnOpenOnlyForm) {
    StartApp(QStringLiteral("103"));
    CTqTemplateList *list = AccountingList();
    ClickRow(list, 1); // 记账凭证汇总表 opens only
    EXPECT_FALSE(list->IsCommandEnabled(43004));
    EXPECT_TRUE(list->IsCommandEnabled(43005));
    EXPECT_TRUE(list->IsCommandEnabled(CTqTemplateList::ID_ADD_TEMPLATE_COPY));
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(Frame().HasActiveMdiChild());

    // The document properties open the sheet on a document of its own, gone again afterwards.
    {
        platform::ScriptedMessageBoxes boxes;
        platform::ScriptedDialogs dialogs;
        dialogs.Reject();
        list->RunCommand(CTqTemplateList::ID_PROPERTIES);
        ASSERT_EQ(dialogs.Runs().size(), 1);
        EXPECT_EQ(dialogs.Runs().first().title, QStringLiteral("文档属性"));
        EXPECT_TRUE(boxes.Shown().isEmpty());
        EXPECT_FALSE(Frame().HasActiveMdiChild());
    }

    // Open with the file menu's command while the box shows the selection.
    Frame().ExecuteCommand(platform::ID_FILE_OPEN);
    QApplication::processEvents();
    auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Logged(13, QStringLiteral("打开文档：记账凭证汇总表")), 1);
    EXPECT_EQ(MenuTitles(Frame().menuBar()).size(), 6);

    // Closing the window as the operator does stores the form's open parameters.
    child->SubWindow()->close();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(Frame().HasActiveMdiChild());
    EXPECT_TRUE(Frame().IsTemplateBoxVisible());
    EXPECT_EQ(list->GetFirstSelected(), 1);
}

TEST_F(FormWindowsTest, AddingACopyListsItAfterTheForm) {
    StartApp(QStringLiteral("103"));
    CTqTemplateList *list = AccountingList();
    // The ledger has no columns of its own yet: nothing is stored when it opens, so there is
    // nothing to copy and the list stays as it is.
    ClickRow(list, 2);
    Frame().ExecuteCommand(platform::ID_FILE_OPEN);
    QApplication::processEvents();
    Frame().ExecuteCommand(platform::ID_FILE_CLOSE);
    QApplication::processEvents();
    QApplication::processEvents();
    ClickRow(list, 2);
    list->RunCommand(CTqTemplateList::ID_ADD_TEMPLATE_COPY);
    EXPECT_EQ(list->GetItemCount(), 9);

    // The summary sheet stores its definition when it first opens; the copy follows the form,
    // selected.
    ClickRow(list, 1);
    Frame().ExecuteCommand(platform::ID_FILE_OPEN);
    QApplication::processEvents();
    Frame().ExecuteCommand(platform::ID_FILE_CLOSE);
    QApplication::processEvents();
    QApplication::processEvents();
    ClickRow(list, 1);
    list->RunCommand(CTqTemplateList::ID_ADD_TEMPLATE_COPY);
    ASSERT_EQ(list->GetItemCount(), 10);
    EXPECT_EQ(list->GetItemText(2, 0), QStringLiteral("复件_记账凭证汇总表"));
    EXPECT_EQ(list->GetItemText(2, 2), QStringLiteral("1"));
    EXPECT_EQ(list->GetFirstSelected(), 2);
    EXPECT_TRUE(list->IsCommandEnabled(43007));
}

// While a document window is active the main window's status bar is hidden: what a command of
// that window did, and a refusal it met, show in the window's own status bar and in the information
// box.
TEST_F(FormWindowsTest, WhatAWindowsCommandDidOrWasRefusedShowsInItsStatusBarAndTheInformationBox) {
    StartApp(QStringLiteral("103"));
    CTqTemplateList *list = AccountingList();
    ClickRow(list, 0);
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
    ASSERT_NE(child, nullptr);
    auto *view = qobject_cast<CFormView *>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    platform::StatusBar *status = child->GetStatusBar();
    ASSERT_NE(status, nullptr);
    QListWidget *info = Frame().OutBox()->GetInfoList();
    const auto lastInfo = [info] { return info->count() > 0 ? info->item(info->count() - 1)->text() : QString(); };

    CTqFormView::SetPageSetupDialog([](CFormPageSettings &settings, int, int) {
        settings.PageRow = 40;
        return true;
    });
    EXPECT_TRUE(view->ExecuteCommand(platform::ID_FILE_PAGE_SETUP));
    CTqFormView::SetPageSetupDialog(nullptr);
    const QString stored = QStringLiteral("已存盘：“记账凭证”的页面属性");
    EXPECT_EQ(status->PaneText(0), stored);
    EXPECT_EQ(lastInfo(), stored);

    // A refusal's outcome, published after its box, leaves its sentence as the line, on one line.
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    const QString box = ChangedElsewhere(QStringLiteral("客户0001"), ShownRowAct::Save) +
                        QStringLiteral("\n\t请刷新后再试。");
    platform::ShowMessage(box, platform::MB_OK | platform::MB_ICONWARNING);
    platform::ReportWriteOutcome(
        {nullptr, {QStringLiteral("0001")}, platform::RefusalLine(box)});
    const QString refused = QStringLiteral("客户0001已被其他窗口或其他程序修改或删除，未存盘！ 请刷新后再试。");
    EXPECT_EQ(status->PaneText(0), refused);
    EXPECT_EQ(lastInfo(), refused);
    // A box that is no refusal leaves no line.
    platform::ScriptedMessageBoxes more({platform::IDOK});
    platform::Warn(QStringLiteral("名称不能为空!"));
    EXPECT_EQ(status->PaneText(0), refused);
    EXPECT_EQ(lastInfo(), refused);
}

TEST_F(FormWindowsTest, FormsOpenInTheGridViewWhosePageSetupIsStoredAndLogged) {
    StartApp(QStringLiteral("103"));
    CTqTemplateList *list = AccountingList();
    ClickRow(list, 0);
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
    ASSERT_NE(child, nullptr);
    auto *view = qobject_cast<CFormView *>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    CTqDoc *doc = FormModelOf(child->GetActiveDocument());
    EXPECT_EQ(view->m_nCols, std::max(1, doc->m_nDisplayCols));
    EXPECT_EQ(view->m_nRows, std::max(1, doc->RowCount()));
    EXPECT_EQ(view->m_nFlag, 100);

    // The page setup takes the edited settings, stores them for the form and logs it.
    int seenFlag = -1;
    CTqFormView::SetPageSetupDialog([&](CFormPageSettings &settings, int nFlag, int) {
        seenFlag = nFlag;
        settings.PageRow = 40;
        return true;
    });
    EXPECT_TRUE(view->ExecuteCommand(platform::ID_FILE_PAGE_SETUP));
    CTqFormView::SetPageSetupDialog(nullptr);
    EXPECT_EQ(seenFlag, 100);
    EXPECT_EQ(view->m_page.PageRow, 40);
    EXPECT_EQ(
        QueryCount(m_app->GetLoginSession().m_database,
                   QStringLiteral(
                       "SELECT Count(*) FROM TQPAGESET WHERE nFlag=100 AND sFieldMode='0' AND PageRow=40")),
        1);
    EXPECT_EQ(Logged(16, QStringLiteral("设置了“记账凭证”的页面属性")), 1);
    // The log names the whole form, however long, while the window title is cut.
    const QString longName = QStringLiteral("二〇二六年度第一季度收入支出明细记账凭证汇总");
    doc->m_formItem.strName = longName;
    CTqFormView::SetPageSetupDialog([](CFormPageSettings &settings, int, int) {
        settings.PageRow = 41;
        return true;
    });
    EXPECT_TRUE(view->ExecuteCommand(platform::ID_FILE_PAGE_SETUP));
    EXPECT_EQ(Logged(16, QStringLiteral("设置了“%1”的页面属性").arg(longName)), 1);
    // An OK that changed nothing stores and logs nothing, and says so.
    {
        platform::ScopedActionReports reports;
        CTqFormView::SetPageSetupDialog([](CFormPageSettings &, int, int) { return true; });
        EXPECT_TRUE(view->ExecuteCommand(platform::ID_FILE_PAGE_SETUP));
        EXPECT_EQ(reports.Texts(),
                  QStringList{QStringLiteral("未存盘：“%1”的页面属性（未修改）").arg(longName)});
    }
    CTqFormView::SetPageSetupDialog(nullptr);
    EXPECT_EQ(Logged(16, QStringLiteral("设置了“%1”的页面属性").arg(longName)), 1);
    // The form page-setup dialog itself; cancelled, nothing is stored or logged.
    platform::ScriptedDialogs dialogs;
    dialogs.Reject();
    view->ExecuteCommand(platform::ID_FILE_PAGE_SETUP);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs()[0].className, "CPageSetupDlg");
    EXPECT_EQ(Logged(16, QStringLiteral("设置了“记账凭证”的页面属性")), 1);
}

// A template that cannot make a frame keeps no window-side document, and the document of the
// logic comes back to its caller whole.
TEST(ModelWindowsTest, AFrameThatCannotBeMadeGivesTheDocumentBack) {
    platform::DocTemplate shell(
        300, [] { return new CFormDocument(); }, []() -> platform::ChildFrame * { return nullptr; },
        []() -> platform::View * { return nullptr; });
    auto doc = std::make_unique<CTqDoc>();
    CTqDoc *model = doc.get();
    platform::ChildFrame *frame = nullptr;
    EXPECT_EQ(OpenModelFrame<CFormDocument>(shell, doc, frame), nullptr);
    EXPECT_EQ(doc.get(), model);
    EXPECT_EQ(frame, nullptr);
    EXPECT_TRUE(shell.GetDocuments().isEmpty());
    EXPECT_EQ(FindModelDocument<CFormDocument>(&shell, model), nullptr);
}
