// The main window after a login: title, bars, the template box with the five module tabs, the
// module menu, the system commands by right, and the state kept from one run to the next.
#include "MainFrameFixture.h"

#include "admin/widgets/AdminServices.h"
#include "app/DbErrorText.h"
#include "app/SysCsRecord.h"
#include "app/YearFileOpenWait.h"
#include "frame/widgets/AboutDlg.h"
#include "frame/widgets/OutBox.h"
#include "frame/widgets/TqChildFrm.h"
#include "frame/widgets/TqTemplateBox.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/StatusBar.h"
#include "reports/widgets/ReportWindows.h"
#include "reports/widgets/TqbbChildFrm.h"
#include "reports/widgets/TqbbTree.h"
#include "reports/widgets/TqbbView.h"
#include "tests/reports/ReportsFixture.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/WidgetServices.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

namespace {

QStringList MenuTitles(QMenuBar *bar) {
    QStringList titles;
    for (QAction *action : bar->actions())
        titles << action->text();
    return titles;
}

QString SystemRow(int cs, int csn) {
    platform::Database db;
    db.Open(platform::ParameterDatabasePath());
    CSysCsRecord row;
    return CSysCsRecord(&db).Find(cs, csn, row) > 0 ? row.CsVal.trimmed() : QStringLiteral("<none>");
}

// A document window in the frame's MDI area, made active.
CTqChildFrm *OpenDocumentWindow(CTqMainFrm &frame) {
    auto *child = new CTqChildFrm;
    child->setWindowTitle(QStringLiteral("记账凭证"));
    QMdiSubWindow *sub = frame.MdiArea()->addSubWindow(child);
    sub->show();
    frame.MdiArea()->setActiveSubWindow(sub);
    frame.OnChildActivated();
    return child;
}

class MainFrmTest : public MainFrameFixture {};

} // namespace

TEST_F(MainFrmTest, AfterLoginTheWindowShowsTitleBarsTabsAndModuleMenu) {
    StartApp(QStringLiteral("101"));
    CTqMainFrm &frame = Frame();
    CLoginSession &session = m_app->GetLoginSession();

    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Norvan财务管理(A4.2)：") + session.GetUnitName() +
                                       QStringLiteral("(") + File().Path() + QStringLiteral(")"));
    ASSERT_NE(frame.GetStatusBar(), nullptr);
    EXPECT_EQ(frame.GetStatusBar()->PaneText(1), QStringLiteral("操作：101,") + session.GetOperatorName());
    EXPECT_FALSE(frame.ToolBar()->isHidden());
    EXPECT_EQ(frame.ToolBar()->actions().size(), 10); // eight buttons, separators between them

    // The template box at the left with the five modules in tab order, the info box hidden.
    CTqTemplateBox *box = frame.TemplateBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(box->GetDockSide(), platform::AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("文档模板目录"));
    QStringList labels;
    for (int i = 0; i < box->GetTabCount(); ++i)
        labels << box->TabText(i);
    EXPECT_EQ(labels, (QStringList{"复式账", "收支表", "报表", "单式账", "工资"}));
    EXPECT_EQ(box->GetSelectedTab(), 0);
    EXPECT_TRUE(frame.OutBox()->isHidden());
    EXPECT_EQ(frame.OutBox()->GetDockSide(), platform::AFX_IDW_DOCKBAR_BOTTOM);

    // The accounting module's menu stands between the first two popups.
    EXPECT_EQ(MenuTitles(frame.menuBar()),
              (QStringList{"文件(&F)", "设置(&S)", "系统(&X)", "查看(&V)", "帮助(&H)"}));

    // The window opens maximised, and its normal size (where a desktop does not maximise, or
    // after a restore) is nearly the whole screen, not its small natural size.
    EXPECT_TRUE(frame.isMaximized());
    const QRect available = frame.screen()->availableGeometry();
    const QRect normal = frame.normalGeometry();
    EXPECT_GE(normal.width(), available.width() * 8 / 10) << normal.width();
    EXPECT_GE(normal.height(), available.height() * 8 / 10) << normal.height();
    // Every module's tab is in sight, none behind scroll arrows.
    QTabBar *tabs = box->findChild<QTabBar *>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << i;

    // A picture of the window for people to look at, when they ask for one.
    const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR");
    if (!pictures.isEmpty()) {
        const QString png = QDir(pictures).absoluteFilePath(QStringLiteral("main_window.png"));
        ASSERT_TRUE(frame.grab().save(png));
        std::printf("main window picture: %s\n", qPrintable(png));
    }
}

TEST_F(MainFrmTest, WhatACommandDidShowsInTheStatusBarAndTheInformationBox) {
    StartApp(QStringLiteral("101"));
    CTqMainFrm &frame = Frame();
    ASSERT_TRUE(frame.OutBox()->isHidden());
    platform::ReportAction(QStringLiteral("已结账：2026 年 01 月"));
    platform::ReportAction(QStringLiteral("凭证02_0001已复核"));
    EXPECT_EQ(frame.GetStatusBar()->PaneText(0), QStringLiteral("凭证02_0001已复核"));
    EXPECT_FALSE(frame.OutBox()->isHidden());
    QListWidget *list = frame.OutBox()->GetInfoList();
    // Each report is new work: the one before it is set apart as older.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("已结账：2026 年 01 月"));
    EXPECT_EQ(list->item(1)->text(), COutBox::OlderDivider());
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("凭证02_0001已复核"));
}

// A line longer than the status bar is cut there with "…" and never widens the window past the
// screen (the operator's pane stays in sight); the information box and the pane's tip keep the
// whole line. A short line shows whole (the control).
TEST_F(MainFrmTest, ALongLineIsCutInTheStatusBarAndNeverWidensTheWindow) {
    StartApp(QStringLiteral("101"));
    CTqMainFrm &frame = Frame();
    frame.showNormal();
    const QRect screen = frame.screen()->availableGeometry();
    frame.resize(screen.width() * 3 / 4, screen.height() * 3 / 4);
    QApplication::processEvents();
    const int width = frame.width();
    platform::StatusBar *status = frame.GetStatusBar();
    const QString shortLine = QStringLiteral("已删除凭证：05_A001");
    QString longLine = QStringLiteral("已删除 900 张凭证：");
    for (int i = 1; i <= 60; ++i)
        longLine += QStringLiteral("05_A%1 ").arg(i, 3, 10, QLatin1Char('0'));
    for (const QString &line : {shortLine, longLine, shortLine}) {
        SCOPED_TRACE(line.left(20).toStdString());
        platform::ReportAction(line);
        QApplication::processEvents();
        EXPECT_EQ(frame.width(), width);
        EXPECT_LE(frame.frameGeometry().right(), screen.right());
        EXPECT_EQ(status->PaneText(0), line);
        EXPECT_EQ(frame.OutBox()->GetInfoList()->item(frame.OutBox()->GetInfoList()->count() - 1)->text(),
                  line);
        const QString shown = status->ShownPaneText(0);
        if (line == shortLine) {
            EXPECT_EQ(shown, line);
        } else {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(line.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        const QLabel *operatorPane = status->findChild<QLabel *>(QStringLiteral("pane1"));
        ASSERT_NE(operatorPane, nullptr);
        EXPECT_LE(operatorPane->mapTo(&frame, QPoint(operatorPane->width(), 0)).x(), frame.width());
    }
}

TEST_F(MainFrmTest, TheInformationBoxTellsTheCurrentWorkOnly) {
    StartApp(QStringLiteral("102"));
    CTqMainFrm &frame = Frame();
    QListWidget *list = frame.OutBox()->GetInfoList();
    platform::ReportAction(QStringLiteral("本月已作月结，不能再作凭证！"));
    // New work: what the box held is greyed and closed by the dividing line.
    platform::ReportAction(QStringLiteral("已结账：02月"));
    ASSERT_EQ(list->count(), 3);
    EXPECT_TRUE(COutBox::IsOlder(0, *list));
    EXPECT_EQ(list->item(1)->text(), COutBox::OlderDivider());
    EXPECT_FALSE(COutBox::IsOlder(2, *list));
    EXPECT_NE(list->item(0)->foreground(), list->item(2)->foreground());
    // Work that writes its own lines and then reports keeps them as current.
    frame.BeginWork();
    list->addItem(QStringLiteral("全部记录行正确！"));
    frame.ShowActionReport(QStringLiteral("已存盘：凭证01_0001"), true);
    EXPECT_FALSE(COutBox::IsOlder(list->count() - 2, *list));
    EXPECT_FALSE(COutBox::IsOlder(list->count() - 1, *list));
    EXPECT_EQ(frame.GetStatusBar()->PaneText(0), QStringLiteral("已存盘：凭证01_0001"));
    // A note on that work (its log entry written later) stands beside it, not as new work.
    const QString note = QStringLiteral("操作日志正被其他程序使用，本次操作的日志稍后补写。");
    platform::ReportActionNote(note);
    for (int row = list->count() - 3; row < list->count(); ++row)
        EXPECT_FALSE(COutBox::IsOlder(row, *list)) << list->item(row)->text().toStdString();
    EXPECT_EQ(frame.GetStatusBar()->PaneText(0), note);
    if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
        frame.grab().save(QDir(pictures).absoluteFilePath(QStringLiteral("info_box_older_lines.png")));

    // A new login starts it empty, and the operator stays on the module tab he had.
    frame.SelectTab(2);
    CLoginChoice choice;
    choice.strFile = File().Path();
    choice.strOperatorNo = QStringLiteral("102");
    m_login.m_script.push_back(choice);
    ASSERT_TRUE(frame.ExecuteCommand(43100));
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(frame.GetStatusBar()->PaneText(0), QStringLiteral("就绪"));
    EXPECT_EQ(frame.GetSelectedTab(), 2);
}

TEST_F(MainFrmTest, SystemCommandsFollowTheOperatorsRights) {
    File().AddOperator(QStringLiteral("103"), QStringLiteral("王会计"),
                       {QStringLiteral("0007"), QStringLiteral("0004")});
    struct Case {
        int command;
        bool for101;
        bool for103;
    } cases[] = {
        {43130, true, true},   {43123, false, true}, {43104, true, false}, {43117, true, false},
        {43124, false, false}, {43115, true, false}, {43114, true, false}, {43105, true, true},
        {43100, true, true},   {57664, true, true},  {43107, true, false}, {43132, true, false},
    };
    for (const char *opno : {"101", "103"}) {
        SCOPED_TRACE(opno);
        StartApp(QString::fromLatin1(opno));
        for (const Case &c : cases)
            EXPECT_EQ(Frame().QueryCommandState(c.command).IsEnabled(), opno[2] == '1' ? c.for101 : c.for103)
                << c.command;
        // The same rules hold for the menu items as shown.
        Frame().UpdateCommandUI();
        StopApp();
    }

    // With a document window open, SQL maintenance, backup and re-login wait.
    StartApp(QStringLiteral("103"));
    OpenDocumentWindow(Frame());
    ASSERT_TRUE(Frame().HasActiveMdiChild());
    EXPECT_FALSE(Frame().QueryCommandState(43130).IsEnabled());
    EXPECT_FALSE(Frame().QueryCommandState(43100).IsEnabled());
    EXPECT_TRUE(Frame().QueryCommandState(43123).IsEnabled());
}

// A system command the operator may choose but this version has no work for says so plainly,
// and its enable rule stays the one of its right.
TEST_F(MainFrmTest, CommandsWithoutWorkInThisVersionTellTheOperator) {
    File().AddOperator(QStringLiteral("103"), QStringLiteral("王会计"),
                       {QStringLiteral("0004"), QStringLiteral("0005"), QStringLiteral("0006")});
    struct Case {
        int command;
        const char *opno;
    } cases[] = {
        {43109, "101"}, {43117, "103"}, {43118, "101"}, {43123, "103"}, {43124, "103"},
        {43131, "101"}, {43132, "101"}, {43115, "101"}, {57600, "103"}, {57601, "101"},
    };
    for (const char *opno : {"101", "103"}) {
        StartApp(QString::fromLatin1(opno));
        for (const Case &c : cases) {
            if (qstrcmp(c.opno, opno) != 0)
                continue;
            SCOPED_TRACE(c.command);
            ASSERT_TRUE(Frame().QueryCommandState(c.command).IsEnabled());
            platform::ScriptedMessageBoxes boxes({platform::IDOK});
            EXPECT_TRUE(Frame().ExecuteCommand(c.command));
            EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("本版本未提供此功能！")});
        }
        StopApp();
    }
    // Tidying the year file works and says what it did.
    {
        StartApp(QStringLiteral("101"));
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        ASSERT_TRUE(Frame().QueryCommandState(43113).IsEnabled());
        EXPECT_TRUE(Frame().ExecuteCommand(43113));
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].startsWith(QStringLiteral("当前年度文件：“") + File().Path() +
                                                QStringLiteral("”\n\t整理前：")))
            << boxes.Texts()[0].toStdString();
        StopApp();
    }
    // Print setup works: its dialog chooses the application's printer.
    {
        StartApp(QStringLiteral("103"));
        auto fake = std::make_shared<platform::FakePrinter>(QStringLiteral("柜台打印机"));
        platform::ScopedPrinters printers({fake});
        platform::ApplicationPrinter().Clear();
        platform::ScriptedDialogs dialogs;
        dialogs.Accept();
        ASSERT_TRUE(Frame().QueryCommandState(platform::ID_FILE_PRINT_SETUP).IsEnabled());
        EXPECT_TRUE(Frame().ExecuteCommand(platform::ID_FILE_PRINT_SETUP));
        ASSERT_EQ(dialogs.Runs().size(), 1);
        EXPECT_EQ(dialogs.Runs().first().title, QStringLiteral("打印设置"));
        EXPECT_EQ(platform::ApplicationPrinter().PrinterName(), QStringLiteral("柜台打印机"));
        platform::ApplicationPrinter().Clear();
        StopApp();
    }
    // Help has no content in this version, and says so: from the menu, F1's command, the
    // context help button and the dialogs' F1.
    StartApp(QStringLiteral("101"));
    for (const int id : {57670, 57667, 57669}) {
        SCOPED_TRACE(id);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_TRUE(Frame().ExecuteCommand(id));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("本版本未提供帮助内容！")});
    }
    {
        CAboutDlg about(QStringLiteral("Norvan财务管理"), QStringLiteral("(A4.2版)"));
        about.show();
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        QTest::keyClick(&about, Qt::Key_F1);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("本版本未提供帮助内容！")});
    }
    StopApp();

    // Without the right the command stays greyed and choosing it does nothing.
    StartApp(QStringLiteral("101"));
    platform::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(Frame().QueryCommandState(43124).IsEnabled());
    Frame().ExecuteCommand(43124);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// The rule for every command the operator can choose in the main window's menus and tool bar:
// it does its work (a dialog, a question, a file choice, a login, a bar shown or hidden) or it
// says why not. None is silent.
TEST_F(MainFrmTest, NoEnabledCommandOfTheMenusIsSilent) {
    StartApp(QStringLiteral("101"));
    InstallAdminCommands(*m_app); // as the program does: all its commands are there
    CTqMainFrm &frame = Frame();
    QList<int> ids;
    std::function<void(QMenu *)> collect = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->menu())
                collect(action->menu());
            else if (const int id = platform::CommandIdOf(action); id != 0 && !ids.contains(id))
                ids << id;
        }
    };
    for (QAction *action : frame.menuBar()->actions())
        if (action->menu())
            collect(action->menu());
    for (QAction *action : frame.ToolBar()->actions())
        if (const int id = platform::CommandIdOf(action); id != 0 && !ids.contains(id))
            ids << id;
    ASSERT_TRUE(ids.contains(platform::ID_FILE_NEW));
    ASSERT_TRUE(ids.contains(43115));
    // Exit ends the test's window: it comes last.
    ASSERT_TRUE(ids.removeOne(platform::ID_APP_EXIT));

    int filesAsked = 0;
    uiw::SetOpenFileHandler([&](QWidget *, const QString &, const QString &, const QString &) {
        ++filesAsked;
        return QString();
    });
    const auto barState = [&frame] {
        return QList<bool>{frame.ToolBar()->isHidden(), frame.GetStatusBar()->isHidden(),
                           frame.IsTemplateBoxVisible(), frame.OutBox()->isHidden()};
    };
    int tried = 0;
    for (const int id : ids) {
        if (!frame.QueryCommandState(id).IsEnabled())
            continue;
        SCOPED_TRACE(id);
        ++tried;
        const QList<bool> bars = barState();
        const int logins = m_login.m_requests.size();
        const int asked = filesAsked;
        platform::ScriptedMessageBoxes boxes;
        platform::ScriptedDialogs dialogs;
        frame.ExecuteCommand(id);
        QApplication::processEvents();
        const bool barsChanged = barState() != bars;
        EXPECT_TRUE(!boxes.Shown().isEmpty() || !dialogs.Runs().isEmpty() || filesAsked > asked ||
                    m_login.m_requests.size() > logins || barsChanged)
            << "command " << id << " did nothing and said nothing";
        if (barsChanged)
            frame.ExecuteCommand(id); // back as it was
    }
    EXPECT_GE(tried, 20);
    uiw::SetOpenFileHandler({});

    frame.ExecuteCommand(platform::ID_APP_EXIT);
    QApplication::processEvents();
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(MainFrmTest, AboutShowsTitleAndEditionAndDatabaseErrorsStopAtTheCommand) {
    StartApp(QStringLiteral("101"));
    QString title, edition;
    {
        platform::ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &dlg) {
            auto &about = dynamic_cast<CAboutDlg &>(dlg);
            title = about.m_labelTitle->text();
            edition = about.m_labelEdition->text();
            dlg.accept();
        });
        EXPECT_TRUE(Frame().ExecuteCommand(57664));
        EXPECT_EQ(dialogs.Runs().size(), 1);
    }
    EXPECT_EQ(title, m_app->GetTitle());
    EXPECT_EQ(edition, QStringLiteral("(A4.2版)"));

    // A database error inside a command of the application is shown and goes no further.
    constexpr int kFailingCommand = 43999;
    m_app->OnCommand(kFailingCommand,
                     [] { throw platform::DbError(QStringLiteral("disk I/O error"), QStringLiteral("x")); });
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_NO_THROW(Frame().ExecuteCommand(kFailingCommand));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].text.startsWith(QStringLiteral("SQL语句执行出错：disk I/O error")));

    // A busy file offers retry: retried, the command runs again; cancelled, it ends.
    int runs = 0;
    m_app->OnCommand(kFailingCommand, [&runs] {
        ++runs;
        throw platform::DbError(QStringLiteral("database is locked"), QStringLiteral("BEGIN IMMEDIATE"), 5);
    });
    platform::ScriptedMessageBoxes busy({platform::IDRETRY, platform::IDCANCEL});
    EXPECT_NO_THROW(Frame().ExecuteCommand(kFailingCommand));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(busy.Texts(), (QStringList{DbBusyText(), DbBusyText()}));
    EXPECT_EQ(boxes.Shown()[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
}

TEST_F(MainFrmTest, ClosingStoresTheBoxAndTabAndTheNextStartRestoresThem) {
    StartApp(QStringLiteral("101"));
    Frame().SelectTab(3);
    CTqTemplateBox *box = Frame().TemplateBox();
    box->m_szVert.setWidth(260);
    box->m_szHorz.setHeight(180);
    StopApp();
    EXPECT_EQ(SystemRow(1201, -1), QStringLiteral("260 180 59420"));
    EXPECT_EQ(SystemRow(1201, -2), QStringLiteral("3"));

    StartApp(QStringLiteral("101"));
    EXPECT_EQ(Frame().GetSelectedTab(), 3);
    EXPECT_EQ(Frame().TemplateBox()->GetDockSide(), platform::AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(Frame().TemplateBox()->m_szVert.width(), 260);
    EXPECT_TRUE(MenuTitles(Frame().menuBar()).contains(QStringLiteral("设置(&S)")));

    // A floating box stores its floating size and the floating dock bar; the next start docks
    // it where its alignment puts it (the top), at that size.
    box = Frame().TemplateBox();
    box->setFloating(true);
    box->m_szFloat = QSize(300, 400);
    Frame().SelectTab(2);
    StopApp();
    EXPECT_EQ(SystemRow(1201, -1), QStringLiteral("300 400 59423"));
    EXPECT_EQ(SystemRow(1201, -2), QStringLiteral("2"));

    StartApp(QStringLiteral("101"));
    EXPECT_EQ(Frame().GetSelectedTab(), 2);
    const QSize client = Frame().GetClientSize();
    const bool inside = 300 >= client.width() / 6 && 300 < 5 * client.width() / 6 &&
                        400 >= client.height() / 6 && 400 < 5 * client.height() / 6;
    EXPECT_EQ(Frame().TemplateBox()->GetDockSide(), platform::AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(Frame().TemplateBox()->m_szHorz.height(), inside ? 400 : 150);
}

// A report opened from the 报表 tab and changed: closing the program asks about it as closing its
// own window does, and cancelling keeps the program, the window and the change; 退出 of the report
// window's file menu, answered Yes, stores the change and ends the program.
// The program with its report windows; their resources go with the test.
class MainFrmReportTest : public MainFrameFixture {
protected:
    void TearDown() override {
        MainFrameFixture::TearDown();
        resources::ResourceRegistry::Instance() = m_resources;
    }
    const resources::ResourceRegistry m_resources = resources::ResourceRegistry::Instance();
};

TEST_F(MainFrmReportTest, ClosingTheProgramAsksAboutAChangedReport) {
    m_installWidgets = [](CFrameworkApp &app) {
        InstallReportWidgets(app.GetWindowServices());
        InstallReportWindows(app);
    };
    StartApp(QStringLiteral("101"));
    platform::Database &db = m_app->GetLoginSession().m_database;
    SaveTestReport(db, 7, QStringLiteral("收入表"));
    Frame().SelectTab(2);
    auto *tree = qobject_cast<CTqbbTree *>(Frame().TemplateBox()->ModuleWindow(2));
    ASSERT_NE(tree, nullptr);
    tree->Fill(&db);
    ASSERT_TRUE(tree->topLevelItem(0) && tree->topLevelItem(0)->child(0));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    tree->OnOpenItem(); // 打开 of the tree's menu
    QApplication::processEvents();
    auto *report = qobject_cast<CTqbbChildFrm *>(Frame().MDIGetActive());
    ASSERT_NE(report, nullptr);
    CTqbbView *view = report->Panes().first();
    view->setFocus();
    view->SetCurrentCell(1, 1, false, 0);
    QTest::keyClicks(view, QStringLiteral("12"));
    QTest::keyClick(view, Qt::Key_Down);

    const QString question = QStringLiteral("当前报表：\n\n  (7)收入表\n\n    已被改变，存盘吗？");
    {
        platform::ScriptedMessageBoxes boxes({platform::IDCANCEL});
        EXPECT_FALSE(Frame().close());
        EXPECT_EQ(boxes.Texts(), QStringList{question});
    }
    ASSERT_EQ(Frame().MDIGetActive(), report);
    QAction *exit = nullptr;
    for (QAction *menu : Frame().menuBar()->actions())
        if (menu->menu() && menu->text() == QStringLiteral("文件(&F)"))
            for (QAction *item : menu->menu()->actions())
                if (platform::CommandIdOf(item) == platform::ID_APP_EXIT)
                    exit = item;
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("退出(&X)"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        exit->trigger();
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), QStringList{question});
    }
    EXPECT_FALSE(Frame().isVisible());
    CTqbbData stored;
    ASSERT_TRUE(stored.LoadFromDatabase(7, QString(), false, db));
    EXPECT_EQ(stored.arCellText.value(3).section(QChar(1), 0, 0), QStringLiteral("12"));
}

// The application's open of the year file at the login shows the wait the windows install, for
// as long as the file takes to open.
TEST_F(MainFrmTest, TheLoginsOpenOfTheYearFileShowsTheWait) {
    QStringList seen;
    m_installWidgets = [&seen](CFrameworkApp &app) {
        app.GetWindowServices().SetHook<YearFileOpenWaitFactory>([&seen, &app] {
            const auto open = [&app] { return app.GetLoginSession().m_database.IsOpen(); };
            seen << (open() ? QStringLiteral("shown, file open") : QStringLiteral("shown"));
            return std::shared_ptr<void>(nullptr, [&seen, open](void *) {
                seen << (open() ? QStringLiteral("gone, file open") : QStringLiteral("gone"));
            });
        });
    };
    StartApp(QStringLiteral("101"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("shown"), QStringLiteral("gone, file open")}));
}

// A document window renamed while it is active (a new document saved under its name) renames
// the frame's title, shown or maximized, and the former name goes.
TEST_F(MainFrmTest, TheTitleFollowsTheActiveDocumentWindowsName) {
    StartApp(QStringLiteral("101"));
    CTqMainFrm &frame = Frame();
    const QString base = frame.windowTitle();
    CTqChildFrm *child = OpenDocumentWindow(frame);
    QMdiSubWindow *sub = frame.MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    for (const bool maximized : {false, true}) {
        if (maximized)
            sub->showMaximized();
        const QString name = maximized ? QStringLiteral("(2)附表") : QStringLiteral("(1)收支表");
        child->setWindowTitle(name);
        sub->setWindowTitle(name);
        QApplication::processEvents();
        EXPECT_EQ(frame.windowTitle(), base + QStringLiteral(" - [") + name + QStringLiteral("]"))
            << maximized;
    }
    sub->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(frame.windowTitle(), base + QStringLiteral(" - [(2)附表]"));
}

TEST_F(MainFrmTest, DocumentWindowsHideTheBarsUntilTheLastOneCloses) {
    StartApp(QStringLiteral("101"));
    CTqMainFrm &frame = Frame();
    CTqChildFrm *first = OpenDocumentWindow(frame);
    EXPECT_TRUE(frame.ToolBar()->isHidden());
    EXPECT_TRUE(frame.GetStatusBar()->isHidden());
    EXPECT_TRUE(frame.windowTitle().endsWith(QStringLiteral(" - [记账凭证]")));
    // The document's menu replaces the frame's: no module menu while it is active.
    EXPECT_FALSE(MenuTitles(frame.menuBar()).contains(QStringLiteral("设置(&S)")));

    frame.ShowTemplateBox(false);
    first->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    frame.OnChildActivated();
    EXPECT_FALSE(frame.HasActiveMdiChild());
    EXPECT_FALSE(frame.ToolBar()->isHidden());
    EXPECT_FALSE(frame.GetStatusBar()->isHidden());
    EXPECT_TRUE(frame.IsTemplateBoxVisible());
    EXPECT_TRUE(MenuTitles(frame.menuBar()).contains(QStringLiteral("设置(&S)")));
}

TEST_F(MainFrmTest, ContextMenuAndBarToggles) {
    StartApp(QStringLiteral("101"));
    CTqMainFrm &frame = Frame();
    {
        platform::ScriptedPopupMenus menus({CTqMainFrm::ID_INFO_BOX});
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 300),
                                frame.mapToGlobal(QPoint(300, 300)));
        QApplication::sendEvent(&frame, &event);
        ASSERT_EQ(menus.ShownMenus().size(), 1);
        EXPECT_EQ(menus.ShownMenus()[0].ids,
                  (QList<int>{43100, 43120, 43121, 43101, 43102, 57670, 43002, 43022}));
    }
    EXPECT_FALSE(frame.OutBox()->isHidden());
    EXPECT_EQ(frame.QueryCommandState(CTqMainFrm::ID_INFO_BOX).Check(), 1);

    frame.ExecuteCommand(CTqMainFrm::ID_TEMPLATE_BOX);
    EXPECT_FALSE(frame.IsTemplateBoxVisible());
    EXPECT_EQ(frame.QueryCommandState(CTqMainFrm::ID_TEMPLATE_BOX).Check(), 0);
    // New with the box hidden only shows the box.
    frame.ExecuteCommand(platform::ID_FILE_NEW);
    EXPECT_TRUE(frame.IsTemplateBoxVisible());
}

TEST_F(MainFrmTest, BackgroundPictureIsCopiedBesideTheProgramAndTiled) {
    StartApp(QStringLiteral("101"));
    CTqMainFrm &frame = Frame();
    const QString target = CTqMainFrm::BackgroundPicturePath();
    ASSERT_FALSE(target.isEmpty());
    EXPECT_FALSE(frame.MdiClient().IsSubclassed()); // no picture beside the program at start

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    const QString chosen = File().Folder() + QStringLiteral("blue.bmp");
    ASSERT_TRUE(picture.save(chosen, "BMP"));
    QString answer = chosen;
    uiw::SetOpenFileHandler(
        [&answer](QWidget *, const QString &caption, const QString &, const QString &filter) {
            EXPECT_EQ(caption, QStringLiteral("选择框架背景图案"));
            EXPECT_EQ(filter, QStringLiteral("位图文件(*.bmp)"));
            return answer;
        });
    platform::ScriptedMessageBoxes boxes;
    frame.ExecuteCommand(CTqMainFrm::ID_CHANGE_BACKGROUND);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(frame.MdiClient().IsSubclassed());
    EXPECT_EQ(frame.MdiClient().Tile().size(), QSize(8, 8));

    // Choosing the picture that is already the background changes nothing and says nothing.
    const QDateTime stamp = QFileInfo(target).lastModified();
    answer = target;
    frame.ExecuteCommand(CTqMainFrm::ID_CHANGE_BACKGROUND);
    EXPECT_EQ(QFileInfo(target).lastModified(), stamp);
    EXPECT_TRUE(boxes.Shown().isEmpty());

    // A picture that cannot be copied is reported and the old one stays.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = old.readAll();
    old.close();
    answer = File().Folder() + QStringLiteral("gone.bmp");
    {
        platform::ScriptedMessageBoxes failed({platform::IDOK});
        frame.ExecuteCommand(CTqMainFrm::ID_CHANGE_BACKGROUND);
        EXPECT_EQ(failed.Texts(), QStringList{QStringLiteral("拷贝文件失败！")});
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), oldBytes);
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files).filter(u"_MainFrm").size(), 1);
    uiw::SetOpenFileHandler({});
}

TEST(MainFrmHelpTest, HelpDataChoosesPopupOrContents) {
    struct Case {
        quint32 data;
        int command;
    } cases[] = {{0, 11},       {0xFFFF, 11}, {0x10000, 8}, {0x1FFFF, 8}, {0x20000, 11},
                 {0x2FFFF, 11}, {0x30000, 8}, {0x5FFFF, 8}, {0x60000, 11}};
    for (const Case &c : cases)
        EXPECT_EQ(CTqMainFrm::HelpCommandFor(c.data), c.command) << std::hex << c.data;
}

// Every window finds the application of the main frame it lives in, whatever other program runs
// beside it, and a dialog opened with no parent window knows the application it was handed.
TEST_F(MainFrmTest, WindowsFindTheApplicationOfTheirOwnFrame) {
    StartApp(QStringLiteral("101"));
    std::unique_ptr<NoQuitWinApp> otherApp;
    std::unique_ptr<CTqMainFrm> otherFrame;
    MakeProgramWithFrame(otherApp, otherFrame);

    QDialog inDocument(OpenDocumentWindow(Frame()));
    auto *inOther = new QWidget(otherFrame.get());
    CTqDlg alone(0);
    EXPECT_EQ(AppOf(&inDocument), m_app.get());
    EXPECT_EQ(&AppLog(&inDocument), &m_app->GetLog());
    EXPECT_EQ(AppOf(inOther), otherApp.get());
    EXPECT_EQ(AppOf(&alone), nullptr);
    EXPECT_NE(&AppLog(&alone), &m_app->GetLog());
    EXPECT_FALSE(HasRight(&alone, QStringLiteral("0001")));
    SetWindowApp(&alone, m_app.get());
    EXPECT_EQ(AppOf(&alone), m_app.get());
    CloseProgram(otherApp, otherFrame);
}
