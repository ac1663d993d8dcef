/*
 * Drives a whole shell, made of application, main frame, document template, document, child frame
 * and view, and checks how commands travel through it. A command is offered to the view first,
 * then the document, the child frame, the main frame and the application, and each handler writes
 * its target's name to a shared trail that the tests compare. Around this route the tests check
 * update handlers, accelerators, database errors, action lines, the Window menu and the closing of
 * modified documents. Message boxes, dialogs and popup menus are answered by scripted objects that
 * must be alive when the question comes. Closed windows and documents are deleted later, so tests
 * flush those deletions before counting.
 */
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/DocTemplate.h"
#include "platform/shell/Document.h"
#include "platform/shell/MdiFrame.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ShellApp.h"
#include "platform/shell/View.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;
using resources::MenuItem;

namespace {

QStringList g_trail; // which target saw a command, in order
// The line reports recorded by the running case, read amid its command.
ScopedActionReports *s_actions = nullptr;
// Lets a handler or dialog script read the last line while its command is still running; it is
// empty when no case has set the pointer.
QString ScopedActionReportsLast() {
    return s_actions ? s_actions->Last() : QString();
}

// The first five ids each have a handler on just one target, which shows how far a command
// travels. The sixth is handled by all five targets, so only the first on the route may answer.
constexpr int kViewOnly = 43004;
constexpr int kDocOnly = 43005;
constexpr int kFrameOnly = 43006;
constexpr int kMainOnly = 43007;
constexpr int kAppOnly = 43115;
constexpr int kEverywhere = 57607;
// These two have no command handler: the first starts with nothing at all, the second with an
// update handler only, set in SetUp.
constexpr int kNobody = 43025;
constexpr int kRights = 43104;

// The destruction count and the failure switch are static because the template creates the
// documents and tests must reach them without an instance; SetUp resets both.
class TestDoc : public Document {
public:
    TestDoc() {
        OnCommand(kDocOnly, [] { g_trail << "doc"; });
        OnCommand(kEverywhere, [] { g_trail << "doc"; });
    }
    ~TestDoc() override { ++destroyed; }
    bool OnNewDocument() override {
        // The base result is dropped, so failNew alone decides whether creation succeeds.
        Document::OnNewDocument();
        return !failNew;
    }
    static inline int destroyed = 0;
    static inline bool failNew = false;
};

class TestView : public View {
public:
    TestView() {
        OnCommand(kViewOnly, [] { g_trail << "view"; });
        OnCommand(kEverywhere, [] { g_trail << "view"; });
    }
    void OnInitialUpdate() override { ++initialUpdates; }
    int initialUpdates = 0;
};

class TestChild : public ChildFrame {
public:
    TestChild() {
        OnCommand(kFrameOnly, [] { g_trail << "child"; });
        OnCommand(kEverywhere, [] { g_trail << "child"; });
    }
};

// Builds the shell afresh for each test. Menus, accelerators and tool bars are registered before
// LoadFrame and CreateToolBar, which look them up by number: 128 belongs to the main frame, 309 to
// the document template.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_trail.clear();
        TestDoc::destroyed = 0;
        TestDoc::failNew = false;
        auto &r = resources::ResourceRegistry::Instance();
        r.Clear();
        // This menu has two popups and the document's menu has one, so the number of entries on
        // the menu bar tells which of them is showing.
        r.AddMenu(128, {MenuItem::Popup("文件(&F)",
                                        {MenuItem::Command(kMainOnly, "主框架"),
                                         MenuItem::Command(kAppOnly, "查看日志 ..."), MenuItem::Separator(),
                                         MenuItem::Command(kRights, "操作员及操作权限 ..."),
                                         MenuItem::Command(kNobody, "无人处理")}),
                        MenuItem::Popup("查看(&V)", {MenuItem::Command(43120, "工具栏(&T)")})});
        r.AddMenu(309, {MenuItem::Popup("文件(&F)", {MenuItem::Command(kViewOnly, "新增\tCtrl+N"),
                                                     MenuItem::Command(kEverywhere, "打印(&P)\tCtrl+P")})});
        // Both tables bind Ctrl+N, to different commands, so the trail shows which table was in
        // force.
        r.AddAccelerators(128, {{QKeySequence("Ctrl+N"), kMainOnly}});
        r.AddAccelerators(309, {{QKeySequence("Ctrl+N"), kViewOnly}});
        r.AddToolBar(128, {{kMainOnly, 0, kAppOnly}});

        app = std::make_unique<ShellApp>();
        app->OnCommand(kAppOnly, [] { g_trail << "app"; });
        app->OnCommand(kEverywhere, [] { g_trail << "app"; });
        // The handler reads the member anew at each update, so a test can flip isAdministrator and
        // ask for the states again.
        app->OnUpdateCommand(kRights, [this](CmdUI &ui) { ui.Enable(isAdministrator); });
        frame = std::make_unique<MdiFrame>();
        frame->OnCommand(kMainOnly, [] { g_trail << "main"; });
        frame->OnCommand(kEverywhere, [] { g_trail << "main"; });
        ASSERT_TRUE(frame->LoadFrame(128));
        frame->CreateToolBar(43120, 128);
        // The same number serves as the command and as the bar's control id, and it is also the
        // tool bar item in the View menu.
        frame->Bars().AddToggleCommand(*frame, 43120, 43120);
        frame->resize(800, 600);
        frame->show();
        auto tmpl =
            std::make_unique<DocTemplate>(309, DocTemplate::DocumentOf<TestDoc>(),
                                          DocTemplate::FrameOf<TestChild>(), DocTemplate::ViewOf<TestView>());
        // The plain pointer is taken before ownership moves to the application, so it may be used
        // only while app lives.
        docTemplate = tmpl.get();
        app->AddDocTemplate(std::move(tmpl));
    }
    void TearDown() override {
        // The frame goes before the application, the reverse of SetUp, and the registry is cleared
        // last, when neither of them can still look anything up.
        frame.reset();
        app.reset();
        resources::ResourceRegistry::Instance().Clear();
    }
    // Carries out pending deleteLater calls, which sending ordinary posted events does not do
    // outside an event loop. Tests that count destroyed documents call it twice, so that deletions
    // still pending after the first pass are done too.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Looks one level deep, at the items directly inside the top popups, and returns null if none
    // has the id. Tests ask again each time instead of keeping the action, since the menu bar
    // changes with the active document.
    QAction *MenuAction(int id) {
        for (QAction *top : frame->menuBar()->actions())
            if (top->menu())
                for (QAction *a : top->menu()->actions())
                    if (CommandIdOf(a) == id)
                        return a;
        return nullptr;
    }

    bool isAdministrator = false;
    std::unique_ptr<ShellApp> app;
    std::unique_ptr<MdiFrame> frame;
    DocTemplate *docTemplate = nullptr;
};

} // namespace

TEST_F(ShellFixture, CommandsRouteFromViewToApplication) {
    // View, document and child frame exist only once a document is open; without it the first
    // cases would have nobody to answer them.
    ASSERT_NE(docTemplate->OpenDocumentFile(QString()), nullptr);
    struct Case {
        int id;
        QStringList trail;
    } cases[] = {
        {kEverywhere, {"view"}}, // handled by the view: nobody further sees it
        {kViewOnly, {"view"}},   {kDocOnly, {"doc"}}, {kFrameOnly, {"child"}},
        {kMainOnly, {"main"}},   {kAppOnly, {"app"}}, {kNobody, {}},
    };
    for (const Case &c : cases) {
        g_trail.clear();
        // The return value must agree with the trail: true when some target ran the command, false
        // for kNobody, whose trail stays empty.
        EXPECT_EQ(frame->ExecuteCommand(c.id), !c.trail.isEmpty()) << c.id;
        EXPECT_EQ(g_trail, c.trail) << c.id;
    }
    // Without a document window the frame and the application answer.
    frame->MDIGetActive()->DestroyFrame();
    // The child frame has to be really gone before the route is tried again.
    Flush();
    g_trail.clear();
    EXPECT_TRUE(frame->ExecuteCommand(kEverywhere));
    EXPECT_FALSE(frame->ExecuteCommand(kViewOnly));
    // One entry covers both calls: the main frame answers before the application, and the view's
    // command reaches nobody.
    EXPECT_EQ(g_trail, QStringList{"main"});
}

TEST_F(ShellFixture, DatabaseErrorOfAnyCommandIsShownAndStopsAtDispatch) {
    // The box shows the message and, on a second line, the statement; the third argument does not
    // appear in the expected text.
    const DbError busy(QStringLiteral("database is locked"), QStringLiteral("Update TqTask Set sT2='x'"), 5);
    app->OnCommand(kAppOnly, [busy] { throw busy; });
    app->OnCommandRange(43200, 43210, [busy](int) { throw busy; });
    // Enabling before the throw matters: the command must still end up disabled, so a state set by
    // a handler that then fails does not count.
    app->OnUpdateCommand(kNobody, [busy](CmdUI &ui) {
        ui.Enable(true);
        throw busy;
    });
    ScriptedMessageBoxes boxes;
    // A menu click reaches the boundary as a command sent in code does.
    ASSERT_NE(MenuAction(kAppOnly), nullptr);
    EXPECT_NO_THROW(MenuAction(kAppOnly)->trigger());

    ASSERT_NE(docTemplate->OpenDocumentFile(QString()), nullptr);
    Document *doc = frame->MDIGetActive()->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    doc->OnCommand(kDocOnly, [busy] { throw busy; });
    // One id for a handler on the document, one on the application, and 43205, which lies inside
    // the range 43200 to 43210 and so tests range handlers.
    for (int id : {kDocOnly, kAppOnly, 43205}) {
        bool handled = false;
        EXPECT_NO_THROW(handled = frame->ExecuteCommand(id)) << id;
        // A command that failed with a database error still counts as handled, so it is not
        // offered to further targets.
        EXPECT_TRUE(handled) << id;
    }
    // One box from the menu click and three from the loop.
    ASSERT_EQ(boxes.Shown().size(), 4);
    for (const ShownMessage &m : boxes.Shown()) {
        EXPECT_EQ(m.text, QStringLiteral("数据库操作出错：database is locked\nUpdate TqTask Set sT2='x'"));
        EXPECT_EQ(m.style & MB_ICONMASK, unsigned(MB_ICONERROR));
    }
    // A failing update handler disables its command without a message.
    EXPECT_FALSE(frame->QueryCommandState(kNobody).IsEnabled());
    EXPECT_EQ(boxes.Shown().size(), 4);

    // The application may word the message itself.
    SetDbErrorWording([](const DbError &e) { return QStringLiteral("数据库忙：") + e.Message(); });
    frame->ExecuteCommand(kAppOnly);
    // The wording is set through a free function and not on the fixture's application, so it has
    // to be put back or it would carry over into later tests.
    SetDbErrorWording(nullptr);
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("数据库忙：database is locked"));
    frame->MDIGetActive()->DestroyFrame();
    Flush();
}

// Every command leaves its line: one that told the user only in a box leaves the box's words (the
// last box without a question), wherever it found them, in a dialog it opened too; one that
// reported its own line, or only asked, leaves nothing more.
TEST_F(ShellFixture, ACommandThatOnlyToldABoxLeavesItsWordsAsItsLine) {
    // Each case gives a command and the lines it must leave. In the first, the line break inside
    // the box's text becomes a space, so that the words fit on one line.
    struct Case {
        const char *name;
        std::function<void()> command;
        QStringList lines;
    } cases[] = {
        {"a refusal box",
         [] { Warn(QStringLiteral("本月尚有未复核的凭证，\n不能结账!")); },
         {"本月尚有未复核的凭证， 不能结账!"}},
        {"two boxes: the last",
         [] {
             Inform(QStringLiteral("第一"));
             ReportError(QStringLiteral("第二"));
         },
         {"第二"}},
        {"a box and its own line",
         [] {
             ReportError(QStringLiteral("拷贝失败！"));
             ReportAction(QStringLiteral("未拷贝：x"));
         },
         {"未拷贝：x"}},
        {"a question only", [] { AskYesNo(QStringLiteral("真的要删除吗？")); }, {}},
        {"a box in a dialog's own button, outside any command of its own",
         [] {
             QDialog dlg;
             // The script must exist before the dialog runs: its step is called with the open
             // dialog and has to reject it, which lets RunModalDialog return.
             ScriptedDialogs script;
             script.Then([](QDialog &d) {
                 Warn(QStringLiteral("没有可用备份件！"));
                 d.reject();
             });
             RunModalDialog(dlg);
         },
         {"没有可用备份件！"}},
        {"a box in the dialog's OK: said once, at the OK's end",
         [] {
             QDialog dlg;
             ScriptedDialogs script;
             script.Then([](QDialog &d) {
                 // The guard records the box's words when it ends, so the line can already be read
                 // here, inside the dialog. The outer command then ends without adding it again,
                 // which is why a single line is expected.
                 GuardDbErrors([] { Warn(QStringLiteral("不能重复计提！")); });
                 EXPECT_EQ(ScopedActionReportsLast(), QStringLiteral("不能重复计提！"));
                 d.reject();
             });
             RunModalDialog(dlg);
         },
         {"不能重复计提！"}},
        {"a database error",
         [] { throw DbError(QStringLiteral("disk I/O error"), QString(), 10); },
         {"数据库操作出错：disk I/O error"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two answers are enough for the case with the most boxes.
        ScriptedMessageBoxes boxes({IDOK, IDOK});
        ScopedActionReports actions;
        // The pointer refers to an object local to this round, so it is set before the command
        // runs and cleared before that object goes out of scope.
        s_actions = &actions;
        app->OnCommand(kAppOnly, c.command);
        EXPECT_TRUE(frame->ExecuteCommand(kAppOnly));
        EXPECT_EQ(actions.Texts(), c.lines);
        s_actions = nullptr;
    }
}

TEST_F(ShellFixture, UpdateHandlersEnableMenuItems) {
    // The first update handler on the route decides, even over a handler that runs the command.
    frame->OnUpdateCommand(kMainOnly, [this](CmdUI &ui) { ui.Enable(isAdministrator); });
    // States are worked out here and written to the menu's actions; changing isAdministrator alone
    // leaves the actions as they were.
    frame->UpdateCommandUI();
    ASSERT_NE(MenuAction(kRights), nullptr);
    EXPECT_FALSE(MenuAction(kRights)->isEnabled());
    EXPECT_FALSE(MenuAction(kMainOnly)->isEnabled());
    EXPECT_TRUE(MenuAction(kAppOnly)->isEnabled()); // a handler and no update handler
    EXPECT_FALSE(MenuAction(kNobody)->isEnabled()); // no handler at all
    EXPECT_FALSE(frame->ExecuteCommand(kMainOnly)); // disabled commands are not run
    // The refused command must not have run its handler either, beyond returning false.
    EXPECT_TRUE(g_trail.isEmpty());

    isAdministrator = true;
    frame->UpdateCommandUI();
    EXPECT_TRUE(MenuAction(kRights)->isEnabled());
    EXPECT_TRUE(MenuAction(kMainOnly)->isEnabled());

    // Check marks: the tool bar's toggle command checks its item while the bar is shown.
    ASSERT_NE(MenuAction(43120), nullptr);
    EXPECT_TRUE(MenuAction(43120)->isChecked());
    // Running the toggle hides the bar, but the check mark follows only with the next update.
    EXPECT_TRUE(frame->ExecuteCommand(43120));
    frame->UpdateCommandUI();
    EXPECT_FALSE(MenuAction(43120)->isChecked());
    EXPECT_FALSE(frame->Bars().IsVisible(43120));

    // Opening the menu runs the handlers too.
    isAdministrator = false;
    QMenu *file = frame->menuBar()->actions().first()->menu();
    // Emitted by hand to stand for opening the menu. UpdateCommandUI is not called in between, so
    // the disabled item can only come from this signal.
    emit file->aboutToShow();
    EXPECT_FALSE(MenuAction(kRights)->isEnabled());
}

TEST_F(ShellFixture, TextOfAnItemComesFromItsUpdateHandler) {
    app->OnUpdateCommand(kAppOnly, [](CmdUI &ui) { ui.SetText("日志"); });
    frame->UpdateCommandUI();
    EXPECT_EQ(MenuAction(kAppOnly)->text(), QStringLiteral("日志"));
}

TEST_F(ShellFixture, ActiveDocumentBringsItsMenuAndAccelerators) {
    // Two entries are the main frame's own menu; once a document is open, the single popup of menu
    // 309 takes its place.
    EXPECT_EQ(frame->menuBar()->actions().size(), 2);
    Document *doc = docTemplate->OpenDocumentFile(QString());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(frame->menuBar()->actions().size(), 1);
    EXPECT_NE(MenuAction(kViewOnly), nullptr);

    // Ctrl+N is the document's accelerator while it is active, the frame's otherwise.
    frame->activateWindow();
    // Shortcuts work only in an active window, so the key is sent after activation has really
    // happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(g_trail, QStringList{"view"});

    frame->MDIGetActive()->DestroyFrame();
    Flush();
    // Called directly, so that the frame takes back its own menu and accelerators now that no
    // child is left.
    frame->OnChildActivated();
    EXPECT_EQ(frame->menuBar()->actions().size(), 2);
    g_trail.clear();
    QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(g_trail, QStringList{"main"});
}

TEST_F(ShellFixture, CtrlF4ClosesTheActiveDocumentWindowAskingToSave) {
    // The document's table has no Ctrl+F4, and the focus is in a docked box beside the window
    // (as in the template box): the key still closes the active document window.
    auto *dock = new QDockWidget(frame.get());
    auto *box = new QLineEdit(dock);
    dock->setWidget(box);
    frame->AddDockingBar(dock, 43130, AFX_IDW_DOCKBAR_LEFT);
    Document *doc = docTemplate->OpenDocumentFile(QString());
    ASSERT_NE(doc, nullptr);
    // Without the modified mark the window would close unasked, and there would be no box to
    // count.
    doc->SetModifiedFlag();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // The key is sent to this box, outside the document window, so it has to find the active
    // document through the frame.
    box->setFocus();
    {
        ScriptedMessageBoxes boxes({IDCANCEL});
        QTest::keyClick(box, Qt::Key_F4, Qt::ControlModifier);
        Flush();
        // Exactly one question: the key press must not be handled twice on its way up from the box
        // to the frame.
        EXPECT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    }
    {
        ScriptedMessageBoxes boxes({IDNO});
        QTest::keyClick(box, Qt::Key_F4, Qt::ControlModifier);
        Flush();
        Flush();
    }
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(TestDoc::destroyed, 1);
}

TEST_F(ShellFixture, TemplateOpensDocumentInMdiChildAndClosesIt) {
    Document *doc = docTemplate->OpenDocumentFile(QString());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(docTemplate->GetDocuments().size(), 1);
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    ChildFrame *child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    // The child carries the template's number, which selects its menu and accelerators.
    EXPECT_EQ(child->ResourceId(), 309);
    auto *view = dynamic_cast<TestView *>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    // The view gets its first update once, not again when its window is shown or activated.
    EXPECT_EQ(view->initialUpdates, 1);
    EXPECT_EQ(child->GetActiveDocument(), doc);
    EXPECT_TRUE(child->SubWindow()->isMaximized());
    // Restored, the window keeps most of the area, not the few pixels its bars ask for.
    child->SubWindow()->showNormal();
    const QSize area = frame->MdiArea()->viewport()->size();
    EXPECT_GE(child->SubWindow()->width(), area.width() / 2) << child->SubWindow()->width();
    EXPECT_GE(child->SubWindow()->height(), area.height() / 2) << child->SubWindow()->height();
    // With the origin at 0,0 the rectangle is the visible area in the windows' own coordinates, so
    // no edge of the restored window may stick out.
    EXPECT_TRUE(QRect(QPoint(), area).contains(child->SubWindow()->geometry()));
    child->SubWindow()->showMaximized();
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("无标题1"));
    EXPECT_EQ(child->SubWindow()->windowTitle(), doc->GetTitle());

    // A modified document asks; Cancel keeps the window, No closes it and the document goes.
    doc->SetModifiedFlag();
    {
        ScriptedMessageBoxes boxes({IDCANCEL});
        // Cancel has to stop the window's own close as well, not only the close command tried
        // below.
        EXPECT_FALSE(child->SubWindow()->close());
        Flush();
        EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_TRUE(boxes.Shown()[0].text.contains(doc->GetTitle()));
    }
    {
        ScriptedMessageBoxes boxes({IDNO});
        // The command returns true because the child was there to handle it; the deletions follow
        // in the two flushes.
        EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_CLOSE));
        Flush();
        Flush();
    }
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(TestDoc::destroyed, 1);
    EXPECT_TRUE(docTemplate->GetDocuments().isEmpty());
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
}

TEST_F(ShellFixture, WindowMenuListsTheOpenWindowsAndSwitchesToTheChosenOne) {
    // Replaces menu 309 with one that has a Window popup. This has to come before the documents
    // are opened, since their menu is built from it.
    resources::ResourceRegistry::Instance().AddMenu(
        309, {MenuItem::Popup("文件(&F)", {MenuItem::Command(kViewOnly, "新增\tCtrl+N")}),
              MenuItem::Popup("窗口(&W)", {MenuItem::Command(ID_WINDOW_CASCADE, "层叠(&C)"),
                                           MenuItem::Command(ID_WINDOW_TILE_HORZ, "平铺(&T)")})});
    QList<Document *> docs;
    for (int i = 0; i < 3; ++i)
        docs << docTemplate->OpenDocumentFile(QString());
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 3);
    ChildFrame *third = frame->MDIGetActive();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetActiveDocument(), docs[2]);

    // The bar is rebuilt when another window becomes active: the menu is looked up each time.
    QMenuBar *bar = frame->menuBar();
    QMenu *windowMenu = nullptr;
    // Entries for windows carry no command id, which sets them apart from the cascade and tile
    // items; a star marks the checked one.
    const auto entries = [&]() {
        QStringList texts;
        for (QAction *a : windowMenu->actions())
            if (!a->isSeparator() && CommandIdOf(a) == 0)
                texts << a->text() + (a->isChecked() ? "*" : "");
        return texts;
    };
    // The old pointer is dropped first, because the menu may have been rebuilt since it was found.
    // The menu is then opened by a real click in the middle of its title, and the result is false
    // if it is missing or does not appear.
    const auto open = [&]() {
        windowMenu = nullptr;
        for (QAction *top : bar->actions())
            if (top->menu() && top->text() == QStringLiteral("窗口(&W)"))
                windowMenu = top->menu();
        if (!windowMenu)
            return false;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(windowMenu->menuAction()).center());
        return QTest::qWaitForWindowExposed(windowMenu);
    };

    // Opened twice, the list is the same: entries are not added again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(open());
        EXPECT_EQ(entries(), (QStringList{"&1 无标题1", "&2 无标题2", "&3 无标题3*"}));
        // The first Escape closes the popup, the second takes the menu bar out of its keyboard
        // mode, so that the next click opens the menu again.
        QTest::keyClick(windowMenu, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
    }

    ASSERT_TRUE(open());
    QAction *first = nullptr;
    for (QAction *a : windowMenu->actions())
        if (a->text() == QStringLiteral("&1 无标题1"))
            first = a;
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(windowMenu, Qt::LeftButton, {}, windowMenu->actionGeometry(first).center());
    // Lets the switch to the chosen window finish before the active one is read.
    QApplication::processEvents();
    ASSERT_NE(frame->MDIGetActive(), nullptr);
    EXPECT_EQ(frame->MDIGetActive()->GetActiveDocument(), docs[0]);

    // The digit picks a window by its number.
    ASSERT_TRUE(open());
    // Works through the mnemonic: the entry's text is \"&2 无标题2\", so the key 2 triggers it.
    QTest::keyClick(windowMenu, Qt::Key_2);
    QApplication::processEvents();
    ASSERT_NE(frame->MDIGetActive(), nullptr);
    EXPECT_EQ(frame->MDIGetActive()->GetActiveDocument(), docs[1]);

    // With the mark off, no document can ask about saving during TearDown, when no scripted answer
    // is at hand.
    for (Document *doc : docs)
        doc->SetModifiedFlag(false);
}

TEST_F(ShellFixture, FailedNewDocumentLeavesNothingBehind) {
    TestDoc::failNew = true;
    EXPECT_EQ(docTemplate->OpenDocumentFile(QString()), nullptr);
    Flush();
    Flush();
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(docTemplate->GetDocuments().isEmpty());
    // The document had been created before OnNewDocument refused, so it must be destroyed exactly
    // once.
    EXPECT_EQ(TestDoc::destroyed, 1);
}

TEST_F(ShellFixture, ClosingTheMainFrameAsksEveryDocument) {
    Document *first = docTemplate->OpenDocumentFile(QString());
    Document *second = docTemplate->OpenDocumentFile(QString());
    ASSERT_TRUE(first && second);
    first->SetModifiedFlag();
    second->SetModifiedFlag();
    {
        // The first document is given up with No and the second cancels. Both windows must then
        // remain: nothing is closed until every document has agreed.
        ScriptedMessageBoxes boxes({IDNO, IDCANCEL});
        EXPECT_FALSE(frame->close());
        EXPECT_EQ(boxes.Shown().size(), 2);
    }
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 2);
    {
        ScriptedMessageBoxes boxes({IDNO, IDNO});
        EXPECT_TRUE(frame->close());
        Flush();
        Flush();
    }
    EXPECT_EQ(TestDoc::destroyed, 2);
}

TEST_F(ShellFixture, ContextMenuShowsStatesAndSendsTheChoice) {
    // Stands in for the user and picks the log item; the menu's items and their states are
    // recorded when it is shown.
    ScriptedPopupMenus popups({kAppOnly});
    const MenuItem popup =
        MenuItem::Popup("", {MenuItem::Command(kRights, "操作员"), MenuItem::Command(kAppOnly, "日志")});
    EXPECT_EQ(TrackPopupMenu(popup, QPoint(10, 10), frame.get()), kAppOnly);
    ASSERT_EQ(popups.ShownMenus().size(), 1);
    // The rights item is disabled because isAdministrator starts false; the log item has a handler
    // and no update handler, so it is enabled.
    EXPECT_EQ(popups.ShownMenus()[0].enabled, (QList<bool>{false, true}));
    // The choice is both returned to the caller and sent as a command through the frame, where the
    // application answers it once.
    EXPECT_EQ(g_trail, QStringList{"app"});
}
