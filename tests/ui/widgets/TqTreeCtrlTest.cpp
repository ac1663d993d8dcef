// The tree control and the list view where they differ from the list control: the tree's
// path record, keys, right click and double click; the view's columns, reduced menu, routed
// commands and plain-text find.
#include "ui/widgets/TqTreeCtrl.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "tests/ui/widgets/ListTestSupport.h"
#include "ui/widgets/ListFindDlg.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/TqListView.h"
#include "ui/widgets/WidgetServices.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A real double click: press and release, then the double-click event and its release.
void DoubleClick(QWidget *viewport, const QPoint &pos) {
    // Qt delivers a double click as a first click followed by a separate double-click event, so
    // the widget has to cope with both. The last line releases the button that the double-click
    // event leaves down.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, pos);
}

using namespace list_test;

// Replaces the tree's operations with ones that append a word to calls, so a test can tell which
// operation a key, menu id or click reached and how often. The inherited constructors keep it
// creatable like the real tree.
class RecordingTree : public CTqTreeCtrl {
public:
    using CTqTreeCtrl::CTqTreeCtrl;
    QStringList calls;
    // While true, copy and cut are just noted and the clipboard stays as it was; false also runs
    // the base class, for tests that read the record back.
    bool recordClipboard = true;

    // This path ends up in the first line of each copied record, and the paste side reads it back
    // as the source.
    QString GetDatabasePath() override { return QStringLiteral("/账套/2026.hsd"); }
    // Tests that write or read the clipboard directly must use this same number, or the tree and
    // the test would look at different formats.
    unsigned GetClipboardFormat() override { return 0x20C; }
    void OnDeleteItem() override { calls << "delete"; }
    void OnNewItem() override { calls << "new"; }
    void OnModifyItem() override { calls << "modify"; }
    void OnOpenItem() override { calls << "open"; }
    void CopySelection() override {
        calls << "copy";
        if (!recordClipboard)
            CTqTreeCtrl::CopySelection();
    }
    void CutSelection() override {
        calls << "cut";
        if (!recordClipboard)
            CTqTreeCtrl::CutSelection();
    }
    void PasteItems() override { calls << "paste"; }
};

class TreeTest : public ::testing::Test {
protected:
    // The application object has to exist before the first widget is made. Services, hooks and
    // clipboard are shared by the whole process, so they are reset here to keep one test's state
    // out of the next.
    void SetUp() override {
        EnsureApp();
        ResetListServices();
        uiw::SetMenuHandler({});
        uiw::SetCalculatorHook({});
        platform::EmptyClipboard();
        m_tree = std::make_unique<RecordingTree>();
        m_tree->resize(300, 300);
        m_tree->InitTree();
        // 资产 > 流动资产 > 现金, 资产 > 固定资产
        m_root = new QTreeWidgetItem(m_tree.get(), {QStringLiteral("资产")});
        m_mid = new QTreeWidgetItem(m_root, {QStringLiteral("流动资产")});
        m_leaf = new QTreeWidgetItem(m_mid, {QStringLiteral("现金")});
        new QTreeWidgetItem(m_root, {QStringLiteral("固定资产")});
        // A row under a collapsed parent has no visible rectangle, so CentreOf needs every level
        // open.
        m_tree->expandAll();
    }
    void TearDown() override {
        // Deletes the tree's items too, so m_root, m_mid and m_leaf dangle from here on. The hooks
        // are cleared because the lambdas set by tests capture local variables that are gone once
        // the test body returns.
        m_tree.reset();
        uiw::SetMenuHandler({});
        uiw::SetCalculatorHook({});
    }
    QPoint CentreOf(QTreeWidgetItem *item) const { return m_tree->visualItemRect(item).center(); }

    platform::ScriptedMessageBoxes m_noBoxes;
    platform::ScriptedDialogs m_noDialogs;
    std::unique_ptr<RecordingTree> m_tree;
    QTreeWidgetItem *m_root = nullptr;
    QTreeWidgetItem *m_mid = nullptr;
    QTreeWidgetItem *m_leaf = nullptr;
};

TEST_F(TreeTest, CopyWritesThePathOfTheSelectedItem) {
    // The real copy and cut must run here, since the test reads what they leave on the clipboard.
    m_tree->recordClipboard = false;
    QStringList items;
    // Starts as true so that the later check for false proves the read really sets it.
    bool isCut = true;
    QTest::keyClick(m_tree.get(), Qt::Key_C, Qt::ControlModifier); // nothing selected
    EXPECT_FALSE(m_tree->GetClipboardItems(items, isCut));

    m_tree->setCurrentItem(m_leaf);
    QTest::keyClick(m_tree.get(), Qt::Key_C, Qt::ControlModifier);
    // The record is one line of mode word plus database path, then one line per level from the
    // root down to the selected item, each ended by a newline. For the leaf that gives three path
    // lines.
    EXPECT_EQ(platform::GetClipboardString(0x20C),
              QStringLiteral("复制/账套/2026.hsd\n资产\n流动资产\n现金\n"));
    ASSERT_TRUE(m_tree->GetClipboardItems(items, isCut));
    EXPECT_EQ(items,
              QStringList({QStringLiteral("资产"), QStringLiteral("流动资产"), QStringLiteral("现金")}));
    EXPECT_FALSE(isCut);
    // Reading the record also keeps the path from its first line, without the mode word.
    EXPECT_EQ(m_tree->m_strPasteSource, QStringLiteral("/账套/2026.hsd"));

    QStringList path;
    // The path is built for the item passed in, not the selected one: the leaf is still selected,
    // yet the result is 2, for 资产 and 流动资产.
    EXPECT_EQ(m_tree->GetItemPath(path, m_mid), 2);
    QString text;
    EXPECT_TRUE(m_tree->GetSelectedText(text));
    EXPECT_EQ(text, QStringLiteral("现金"));

    // A cut (Shift+Delete) is read once.
    m_tree->setCurrentItem(m_mid);
    QTest::keyClick(m_tree.get(), Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_TRUE(m_tree->GetClipboardItems(items, isCut));
    EXPECT_TRUE(isCut);
    // The list still held three entries from the copy, so a size of 2 shows that reading replaces
    // the contents instead of appending.
    EXPECT_EQ(items.size(), 2);
    // The first read used up the cut record, so the second finds nothing and paste is disabled
    // again.
    EXPECT_FALSE(m_tree->GetClipboardItems(items, isCut));
    EXPECT_FALSE(m_tree->IsCommandEnabled(ListCmd::Paste));
}

TEST_F(TreeTest, KeysReachTheirOperationsWhenEnabled) {
    int calculatorRuns = 0;
    uiw::SetCalculatorHook([&](QWidget *, bool canSend, const QString &, QString *) {
        // The tree has no field that could take a result, so the calculator is told it cannot send
        // one back.
        EXPECT_FALSE(canSend);
        ++calculatorRuns;
        return false;
    });
    // Paste needs a record in the tree's format to be enabled. Copy, cut and paste are merely
    // noted in this test, so this one record lasts through all the rows.
    listsupport::PutRecord(false, "/x/y.hsd", {"a"}, 0x20C);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString call;
    } cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, "delete"},
        {Qt::Key_Delete, Qt::ShiftModifier, "cut"},
        {Qt::Key_Home, Qt::ShiftModifier, "paste"},
        {Qt::Key_Home, Qt::ControlModifier, "copy"},
        {Qt::Key_C, Qt::ControlModifier, "copy"},
        {Qt::Key_M, Qt::ControlModifier, "modify"},
        {Qt::Key_N, Qt::ControlModifier, "new"},
        {Qt::Key_O, Qt::ControlModifier, "open"},
        {Qt::Key_V, Qt::ControlModifier, "paste"},
        {Qt::Key_X, Qt::ControlModifier, "cut"},
        // The list's further keys are not the tree's.
        {Qt::Key_A, Qt::ControlModifier, ""},
        {Qt::Key_F, Qt::ControlModifier, ""},
        {Qt::Key_R, Qt::ControlModifier, ""},
        {Qt::Key_F3, Qt::NoModifier, ""},
        {Qt::Key_Home, Qt::NoModifier, ""},
        {Qt::Key_4, Qt::ControlModifier | Qt::KeypadModifier, ""},
    };
    for (const Case &c : cases) {
        // Selects again in each round because a key may move the selection: plain Home, for one,
        // goes to the first item.
        m_tree->setCurrentItem(m_mid);
        m_tree->calls.clear();
        QTest::keyClick(m_tree.get(), Qt::Key(c.key), c.mods);
        // A key with no operation must leave calls empty, which is not the same as a list holding
        // one empty string.
        const QStringList expected = c.call.isEmpty() ? QStringList() : QStringList{c.call};
        EXPECT_EQ(m_tree->calls, expected) << "key " << std::hex << c.key;
    }

    // Without a selected item only new and paste remain.
    m_tree->clearSelection();
    m_tree->calls.clear();
    // Clearing the selection leaves Qt's current item in place, so this shows that the selection
    // decides. Of the five keys, N and V get through, in that order, and Delete adds nothing.
    for (int key : {Qt::Key_M, Qt::Key_O, Qt::Key_C, Qt::Key_N, Qt::Key_V})
        QTest::keyClick(m_tree.get(), Qt::Key(key), Qt::ControlModifier);
    QTest::keyClick(m_tree.get(), Qt::Key_Delete);
    EXPECT_EQ(m_tree->calls, QStringList({"new", "paste"}));

    QTest::keyClick(m_tree.get(), Qt::Key_F12);
    // The counter covers the whole test, so 1 also proves that no earlier key, Ctrl with keypad 4
    // included, started the calculator.
    EXPECT_EQ(calculatorRuns, 1);
}

TEST_F(TreeTest, EveryItemOfTheMenuReachesItsOperation) {
    int helpRuns = 0, calculatorRuns = 0;
    GetListServices().help = [&](QWidget *parent) {
        EXPECT_EQ(parent, m_tree.get());
        ++helpRuns;
    };
    uiw::SetCalculatorHook([&](QWidget *, bool, const QString &, QString *) {
        ++calculatorRuns;
        return false;
    });
    const struct Case {
        int id;
        QString call;
    } cases[] = {
        {ListCmd::New, "new"},
        {ListCmd::Open, "open"},
        {ListCmd::Modify, "modify"},
        {ListCmd::Delete, "delete"},
        {ListCmd::Cut, "cut"},
        {ListCmd::Copy, "copy"},
        {ListCmd::Paste, "paste"},
        {ListCmd::Help, ""},
        {ListCmd::Calculator, ""},
        // Commands of lists only do nothing in a tree.
        {ListCmd::SelectAll, ""},
        {ListCmd::Find, ""},
        {ListCmd::Print, ""},
    };
    for (const Case &c : cases) {
        m_tree->calls.clear();
        // Nothing is selected and the clipboard is empty, yet modify and paste are still expected:
        // OnCommand runs the id it is given, and enabling is decided before it is called.
        m_tree->OnCommand(c.id);
        EXPECT_EQ(m_tree->calls, c.call.isEmpty() ? QStringList() : QStringList{c.call}) << c.id;
    }
    // One run each over the whole table means that no other id leads to help or the calculator.
    EXPECT_EQ(helpRuns, 1);
    EXPECT_EQ(calculatorRuns, 1);
}

TEST_F(TreeTest, RightClickSelectsTheItemBeforeTheMenuShows) {
    m_tree->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_tree.get()));
    // Selecting another item first makes the check meaningful: the leaf can be the selected text
    // only if the right click moved the selection.
    m_tree->setCurrentItem(m_root);
    QString selectedWhenShown;
    QMap<int, bool> state;
    // The handler stands in for showing the menu: it sees the finished menu, and the id it returns
    // counts as the user's choice.
    uiw::SetMenuHandler([&](QMenu *menu, const QPoint &) {
        m_tree->GetSelectedText(selectedWhenShown);
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                state[action->data().toInt()] = action->isEnabled();
        return int(ListCmd::Modify);
    });
    const QPoint pos = CentreOf(m_leaf);
    // Only the context menu event is sent. A right button press would let Qt select the item by
    // itself and hide whether the tree does it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, m_tree->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(m_tree->viewport(), &event);
    EXPECT_EQ(selectedWhenShown, QStringLiteral("现金"));
    // Checked before the lookups below, because indexing a QMap with a missing key inserts false,
    // and a missing Paste entry would then pass as a disabled one.
    EXPECT_EQ(state.size(), 9);
    EXPECT_TRUE(state[ListCmd::Modify]);
    EXPECT_FALSE(state[ListCmd::Paste]);
    EXPECT_TRUE(state[ListCmd::Calculator]);
    EXPECT_EQ(m_tree->calls, QStringList{"modify"});
}

TEST_F(TreeTest, DoubleClickOpensOnlyLeaves) {
    m_tree->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_tree.get()));
    ASSERT_TRUE(m_mid->isExpanded());
    // An item with children is folded by the double click and not opened; the leaf below does the
    // reverse.
    DoubleClick(m_tree->viewport(), CentreOf(m_mid));
    EXPECT_FALSE(m_mid->isExpanded());
    EXPECT_TRUE(m_tree->calls.isEmpty());

    // The position is worked out after the fold, which moved this row up by one.
    DoubleClick(m_tree->viewport(), CentreOf(m_root->child(1)));
    EXPECT_EQ(m_tree->calls, QStringList{"open"});
}

// ---------------------------------------------------------------------------------------------
// List view

class RecordingView : public CTqListView {
public:
    using CTqListView::CTqListView;
    QStringList calls;
    // The search tests depend on these rows: 武 is in the name of row 2 alone, 北京 is in the third
    // column of row 0 alone, and ZW would fit the initials of both 张伟 and 赵武.
    void FillRows() override {
        AppendItem({"01", QStringLiteral("张伟"), QStringLiteral("北京")});
        AppendItem({"02", QStringLiteral("王五"), QStringLiteral("上海")});
        AppendItem({"03", QStringLiteral("赵武"), QStringLiteral("天津")});
    }
    void OnModifyItem() override { calls << "modify"; }
};

class ListViewTest : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so without this check the
        // view would be built on a half-made fixture.
        if (HasFatalFailure())
            return;
        m_view = std::make_unique<RecordingView>();
        m_view->resize(600, 300);
        // Sets up the columns and fills the rows; until it has run the view has nothing to test.
        m_view->OnInitialUpdate();
    }
    void TearDown() override {
        m_view.reset();
        ListFixture::TearDown();
    }
    QList<int> Selected() const { return listsupport::SelectedRows(m_view->GetListCtrl()); }

    platform::ScriptedMessageBoxes m_noBoxes;
    platform::ScriptedDialogs m_noDialogs;
    std::unique_ptr<RecordingView> m_view;
};

TEST_F(ListViewTest, DefaultColumnsInReportViewAndAReducedMenu) {
    QTreeWidget *list = m_view->GetListCtrl();
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("代码"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("名称"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("地址"));
    EXPECT_EQ(list->columnWidth(2), 200);
    EXPECT_EQ(m_view->GetViewType(), 3);
    EXPECT_FALSE(list->header()->isHidden());
    EXPECT_EQ(list->topLevelItemCount(), 3);

    QList<int> ids;
    for (QAction *action : m_view->GetPopupMenu()->actions())
        if (!action->isSeparator())
            ids << action->data().toInt();
    EXPECT_TRUE(ids.contains(ListCmd::Find));
    EXPECT_TRUE(ids.contains(ListCmd::PrintSetup));
    EXPECT_TRUE(ids.contains(ListCmd::ViewReport));
    // Each id is tested for absence, and the id is printed so a failure names the entry that came
    // back.
    for (int gone :
         {ListCmd::FindNext, ListCmd::Help, ListCmd::Calculator, ListCmd::Print, ListCmd::PageSetup})
        EXPECT_FALSE(ids.contains(gone)) << gone;

    // View types go through the view's commands.
    EXPECT_TRUE(m_view->ExecuteCommand(ListCmd::ViewList));
    // The type drops from 3 to 2, and the header, which belongs to the report type, goes with it.
    EXPECT_EQ(m_view->GetViewType(), 2);
    EXPECT_TRUE(list->header()->isHidden());
}

TEST_F(ListViewTest, DoubleClickAndEnterModify) {
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    QTreeWidget *list = m_view->GetListCtrl();
    const QPoint pos = list->visualItemRect(list->topLevelItem(1)).center();
    DoubleClick(list->viewport(), pos);
    // Enter goes to the inner list, not the view, and acts on row 1, which the double click left
    // selected. Two entries in total show that the double click counted once.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(m_view->calls, QStringList({"modify", "modify"}));
}

TEST_F(ListViewTest, CommandsFollowTheListRulesAndFindUsesPlainText) {
    using namespace ListCmd;
    // At this point no row is selected and no find text is set, which is why Modify and FindNext
    // are off while Find is available.
    EXPECT_FALSE(m_view->QueryCommandState(Modify).IsEnabled());
    EXPECT_FALSE(m_view->QueryCommandState(FindNext).IsEnabled());
    EXPECT_FALSE(m_view->QueryCommandState(Print).IsEnabled());
    EXPECT_TRUE(m_view->QueryCommandState(Find).IsEnabled());
    EXPECT_TRUE(m_view->ExecuteCommand(SelectAll));
    EXPECT_EQ(Selected(), QList<int>({0, 1, 2}));
    m_view->GetListCtrl()->topLevelItem(1)->setSelected(false);
    // With row 1 taken out, rows 0 and 2 are selected, so inverting leaves row 1, and Modify has a
    // row to work on.
    EXPECT_TRUE(m_view->ExecuteCommand(Invert));
    EXPECT_EQ(Selected(), QList<int>{1});
    EXPECT_TRUE(m_view->ExecuteCommand(Modify));
    EXPECT_EQ(m_view->calls, QStringList{"modify"});

    // Initials are no find text for the view: "ZW" finds nothing, a name part does.
    platform::ScriptedDialogs script;
    QList<int> columns;
    // Each Find takes the next answer in this order. FindText also notes in columns which column
    // the dialog was opened for, checked at the end.
    script.Then(FindText(columns, "ZW"))
        .Then(FindText(columns, QStringLiteral("武")))
        .Then(FindText(columns, QStringLiteral("北京")));
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(m_view->ExecuteCommand(Find));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("没有查找到含 “ZW”的项！")});
    // The first column is the view's starting find column; 名 column needs the mouse.
    EXPECT_TRUE(m_view->ExecuteCommand(Find));
    // 武 is searched for in the codes 01 to 03, so this run fails as well and adds a second
    // message.
    EXPECT_EQ(boxes.Texts().size(), 2);

    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    QTreeWidget *list = m_view->GetListCtrl();
    uiw::SetMenuHandler([](QMenu *, const QPoint &) { return int(ListCmd::Find); });
    // The x of 100 is meant to land in the name column, so the right click makes column 1 the find
    // column for the command that the handler returns.
    const QPoint pos(100, list->visualItemRect(list->topLevelItem(0)).center().y());
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list->viewport(), &event);
    // The third run searched column 1 for 北京: no name holds it; nothing selected changes.
    EXPECT_EQ(columns, QList<int>({0, 0, 1}));
    // 北京 stands in column 2 while the search ran in column 1, hence a third message.
    EXPECT_EQ(boxes.Texts().size(), 3);

    // Setting the text directly skips the dialog; having a text is what turns FindNext on.
    m_view->m_strFindText = QStringLiteral("武");
    EXPECT_TRUE(m_view->QueryCommandState(FindNext).IsEnabled());
    m_view->FindNext();
    // The search still uses column 1 from the right click, finds 赵武 in row 2 and leaves it as the
    // sole selected row.
    EXPECT_EQ(Selected(), QList<int>{2});
}

} // namespace
