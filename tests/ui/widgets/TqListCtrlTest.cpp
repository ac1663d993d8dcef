// The list control: its keys and enable rules, the copy-and-paste record (also between two year
// data files), find with its remembered history, and type-ahead by pinyin initials.
#include "ui/widgets/TqListCtrl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"
#include "tests/support/YearFileFixture.h"
#include "tests/ui/widgets/ListTestSupport.h"
#include "ui/widgets/ListFindDlg.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/WidgetServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace list_test;

// A list that records which operation each command reached.
class RecordingList : public CTqListCtrl {
public:
    using CTqListCtrl::CTqListCtrl;
    // The overrides below only add a word here and do not call the base, so a test sees which
    // operation a key or menu choice reached without any of its effects. A test that wants the
    // real operation calls CTqListCtrl's version by its qualified name.
    QStringList calls;
    QString dbPath;
    unsigned format = kFirstPrivateClipFormat;
    // The one command id that IsCommandAllowed refuses.
    int vetoed = 0;

    QString GetDatabasePath() override { return dbPath; }
    unsigned GetClipboardFormat() override { return format; }
    bool IsCommandAllowed(int id) override { return id != vetoed; }
    void OnNewItem() override { calls << "new"; }
    void OnOpenItem() override { calls << "open"; }
    void OnModifyItem() override { calls << "modify"; }
    void OnDeleteItems() override { calls << "delete"; }
    void CutSelection() override { calls << "cut"; }
    void CopySelection() override { calls << "copy"; }
    void PasteItems() override { calls << "paste"; }
    void SelectAll() override { calls << "selectall"; }
    void InvertSelection() override { calls << "invert"; }
    void GoUp() override { calls << "up"; }
    void GoDown() override { calls << "down"; }
    void PrintList() override { calls << "print"; }
};

class ListTest : public ListFixture {
protected:
    // A failed ASSERT in the base SetUp returns only from that function, so the failure is asked
    // for here before anything is built on a half-made fixture. The clipboard and the calculator
    // hook outlive a single test and are cleared, as a record left over would enable Paste.
    void SetUp() override {
        ListFixture::SetUp();
        if (HasFatalFailure())
            return;
        uiw::SetCalculatorHook({});
        platform::EmptyClipboard();
        m_window = std::make_unique<QWidget>();
        // The title is more than decoration: the find dialog names its history key after the
        // window's title.
        m_window->setWindowTitle(QStringLiteral("往来单位"));
        auto *layout = new QVBoxLayout(m_window.get());
        m_list = new RecordingList(m_window.get());
        layout->addWidget(m_list);
        m_window->resize(600, 300);
    }
    // The window goes first and takes its child m_list with it, while the base fixture and the
    // list services still stand.
    void TearDown() override {
        m_window.reset();
        ListFixture::TearDown();
        uiw::SetCalculatorHook({});
        ResetListServices();
    }

    // Columns 80/150/200 and rows of (key, name, address).
    void Fill(const QList<QStringList> &rows) {
        // InitList comes before the columns and the rows, here and in every other list of these
        // tests. The image number -1 gives a row no icon.
        m_list->InitList();
        m_list->InsertColumns({80, 150, 200},
                              {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("地址")});
        for (const QStringList &row : rows)
            m_list->AppendItem(row, -1);
    }
    // The find tests count on these positions: 四 occurs in the names of row 2 only, 李庄 stands in
    // the third column only, and rows 0 and 3 share the same pinyin initials.
    void FillNames() {
        Fill({{"1001", QStringLiteral("张伟"), QStringLiteral("北京")},
              {"1002", QStringLiteral("王五"), QStringLiteral("上海")},
              {"1003", QStringLiteral("赵四"), QStringLiteral("李庄")},
              {"1004", QStringLiteral("周文"), QStringLiteral("天津")}});
    }
    // Replaces the selection. Every row number must exist, because topLevelItem returns null past
    // the last row.
    void Select(const QList<int> &rows) {
        m_list->clearSelection();
        for (int row : rows)
            m_list->topLevelItem(row)->setSelected(true);
    }
    QList<int> Selected() const {
        QList<int> rows;
        m_list->GetSelectedIndices(rows);
        return rows;
    }
    // A right click at x on a row, as the list's viewport receives it.
    void RightClick(int x, int row) {
        // Only the height is taken from the row. x is used as given, so a test can aim at a
        // certain column or at the empty space right of them all.
        const QRect rect = m_list->visualItemRect(m_list->topLevelItem(row));
        const QPoint pos(x, rect.center().y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, m_list->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(m_list->viewport(), &event);
    }

    // No box or dialog may block a test; the tests that expect one script it themselves.
    platform::ScriptedMessageBoxes m_noBoxes;
    platform::ScriptedDialogs m_noDialogs;
    std::unique_ptr<QWidget> m_window;
    RecordingList *m_list = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Copy-and-paste record

TEST_F(ListTest, RecordFormatsAndParses) {
    const QString path = QStringLiteral("/data/甲单位/2026.hsd");
    // A record is a two-character word, 复制 for a copy or 剪切 for a cut, then the source path and a
    // line feed, then each key with a line feed after it. The path must have at least two
    // characters: "ab" is accepted, "a" and an empty path are not. A record without keys is still
    // valid, one without the first line feed is not.
    struct Case {
        QString record;
        bool ok;
        bool cut;
        QStringList items;
        QString source;
    } cases[] = {
        {QStringLiteral("复制") + path + "\n1001\n1002\n", true, false, {"1001", "1002"}, path},
        {QStringLiteral("剪切") + path + "\n1001\n", true, true, {"1001"}, path},
        // Text after the last line feed is no item.
        {QStringLiteral("复制") + path + "\n1001\n100", true, false, {"1001"}, path},
        {QStringLiteral("复制ab\n"), true, false, {}, "ab"},
        {QStringLiteral("复制a\n1001\n"), false, false, {}, ""},
        {QStringLiteral("复制\n1001\n"), false, false, {}, ""},
        {QStringLiteral("粘贴") + path + "\n1001\n", false, false, {}, ""},
        {QStringLiteral("复制") + path, false, false, {}, ""},
        {QString(), false, false, {}, ""},
    };
    for (const Case &c : cases) {
        // The outputs start with values no record holds, which shows on a refusal that the items
        // were emptied while the source was left untouched.
        QStringList items = {QStringLiteral("earlier")};
        bool cut = false;
        QString source = QStringLiteral("earlier");
        EXPECT_EQ(listsupport::ParseClipRecord(c.record, items, cut, source), c.ok) << c.record.toStdString();
        if (!c.ok) {
            // Not a record: no items, and the source of the last record read stays.
            EXPECT_TRUE(items.isEmpty()) << c.record.toStdString();
            EXPECT_EQ(source, QStringLiteral("earlier")) << c.record.toStdString();
            continue;
        }
        EXPECT_EQ(items, c.items) << c.record.toStdString();
        EXPECT_EQ(cut, c.cut);
        EXPECT_EQ(source, c.source);
    }
    EXPECT_EQ(listsupport::MakeClipRecord(false, path, {"1001", "1002"}),
              QStringLiteral("复制") + path + "\n1001\n1002\n");
}

TEST_F(ListTest, CopyWritesRecordInTheListsFormatAndReadsItBack) {
    // Use the base copy and cut, not the recording ones.
    class CopyList : public RecordingList {
    public:
        using RecordingList::RecordingList;
        // Goes past RecordingList to the real operations; naming the class makes the calls
        // non-virtual, so they do not come back here.
        void CutSelection() override { CTqListCtrl::CutSelection(); }
        void CopySelection() override { CTqListCtrl::CopySelection(); }
    };
    auto *list = new CopyList(m_window.get());
    list->dbPath = QStringLiteral("/账套/P.hsd");
    list->format = 0x209;
    list->InitList();
    list->InsertColumns({80, 150}, {"a", "b"});
    for (const char *key : {"1001", "1002", "1003"})
        list->AppendItem({key, "x"}, -1);
    // Row 1 is selected before row 0, yet the record must list 1001 before 1002: keys are written
    // in row order, not in the order of selection.
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(0)->setSelected(true);

    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(platform::GetClipboardString(0x209), QStringLiteral("复制/账套/P.hsd\n1001\n1002\n"));

    // A list of another kind neither sees nor pastes it.
    m_list->format = 0x204;
    m_list->InitList();
    EXPECT_FALSE(m_list->IsCommandEnabled(ListCmd::Paste));
    QStringList items;
    // Set to the opposite of what the copy record holds, so that the false expected below must
    // come from reading it.
    bool isCut = true;
    EXPECT_EQ(m_list->GetClipboardItems(items, isCut), 0);

    // A copy record reads as often as wanted.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list->GetClipboardItems(items, isCut), 2);
        EXPECT_EQ(items, QStringList({"1001", "1002"}));
        EXPECT_FALSE(isCut);
        EXPECT_EQ(list->m_strPasteSource, QStringLiteral("/账套/P.hsd"));
    }

    // With nothing selected a copy leaves the clipboard as it was.
    list->clearSelection();
    // Cut is tried here with nothing selected; the two keys of the earlier copy must still be on
    // the clipboard afterwards.
    QTest::keyClick(list, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(list->GetClipboardItems(items, isCut), 2);

    // A cut record is taken once.
    list->topLevelItem(2)->setSelected(true);
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(list->IsCommandEnabled(ListCmd::Paste));
    EXPECT_EQ(list->GetClipboardItems(items, isCut), 1);
    EXPECT_TRUE(isCut);
    EXPECT_EQ(items, QStringList({"1003"}));
    // The first read of a cut record removed it from the clipboard, so this one finds nothing and
    // Paste is greyed. That is how a cut row can be pasted only once.
    EXPECT_EQ(list->GetClipboardItems(items, isCut), 0);
    EXPECT_FALSE(list->IsCommandEnabled(ListCmd::Paste));
    // A read that finds no record keeps the source of the last one read.
    EXPECT_EQ(list->m_strPasteSource, QStringLiteral("/账套/P.hsd"));
    // Starts with the right word but has only one character of path and no line feed, so it counts
    // as no record and must not replace the remembered source.
    platform::SetClipboardString(0x209, QStringLiteral("复制x"));
    EXPECT_EQ(list->GetClipboardItems(items, isCut), 0);
    EXPECT_TRUE(items.isEmpty());
    EXPECT_EQ(list->m_strPasteSource, QStringLiteral("/账套/P.hsd"));
}

// ---------------------------------------------------------------------------------------------
// Keys and enable rules

TEST_F(ListTest, ShortcutKeysReachTheirOperations) {
    FillNames();
    int calculatorRuns = 0;
    uiw::SetCalculatorHook([&](QWidget *, bool canSend, const QString &expression, QString *) {
        EXPECT_FALSE(canSend);
        EXPECT_TRUE(expression.isEmpty());
        ++calculatorRuns;
        return false;
    });
    // Paste needs a record of the list's kind on the clipboard.
    listsupport::PutRecord(false, "/x/y.hsd", {"1"}, m_list->format);

    // Each key is sent to the list directly, and calls must then hold exactly the one operation
    // named, or nothing.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString call; // empty: nothing may be called
    } cases[] = {
        {Qt::Key_N, Qt::ControlModifier, "new"},
        {Qt::Key_O, Qt::ControlModifier, "open"},
        {Qt::Key_M, Qt::ControlModifier, "modify"},
        {Qt::Key_Delete, Qt::NoModifier, "delete"},
        {Qt::Key_Delete, Qt::ShiftModifier, "cut"},
        {Qt::Key_X, Qt::ControlModifier, "cut"},
        {Qt::Key_C, Qt::ControlModifier, "copy"},
        {Qt::Key_Home, Qt::ControlModifier, "copy"},
        {Qt::Key_V, Qt::ControlModifier, "paste"},
        {Qt::Key_Home, Qt::ShiftModifier, "paste"},
        {Qt::Key_A, Qt::ControlModifier, "selectall"},
        {Qt::Key_R, Qt::ControlModifier, "invert"},
        {Qt::Key_Left, Qt::NoModifier, "up"},
        {Qt::Key_Right, Qt::NoModifier, "down"},
        {Qt::Key_Return, Qt::NoModifier, "open"},
        {Qt::Key_Left, Qt::ControlModifier, ""},
        {Qt::Key_Home, Qt::NoModifier, ""},
        {Qt::Key_B, Qt::ControlModifier, ""},
        // Printing is not available (no database path): Ctrl+P does nothing.
        {Qt::Key_P, Qt::ControlModifier, ""},
        // Keypad keys and other function keys carry no shortcut.
        {Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, ""},
        {Qt::Key_F1, Qt::ControlModifier, ""},
    };
    for (const Case &c : cases) {
        // One selected row satisfies the enable rules of open, modify, delete, cut, copy and down
        // together. It is set again for each key so that no case depends on the one before.
        Select({1});
        // NoUpdate makes the row current without touching the selection just made.
        m_list->setCurrentItem(m_list->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
        m_list->calls.clear();
        QTest::keyClick(m_list, Qt::Key(c.key), c.mods);
        // An empty name has to become an empty list; a list holding one empty string would not
        // equal it.
        const QStringList expected = c.call.isEmpty() ? QStringList() : QStringList{c.call};
        EXPECT_EQ(m_list->calls, expected) << "key " << std::hex << c.key << " mods " << int(c.mods);
    }

    // Disabled commands are not sent: nothing selected, so modify and delete do nothing.
    m_list->clearSelection();
    m_list->calls.clear();
    QTest::keyClick(m_list, Qt::Key_M, Qt::ControlModifier);
    QTest::keyClick(m_list, Qt::Key_Delete);
    EXPECT_TRUE(m_list->calls.isEmpty());

    // F12 opens the calculator whatever the state.
    QTest::keyClick(m_list, Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(calculatorRuns, 1);
}

TEST_F(ListTest, FocusedListKeepsItsKeysFromWindowShortcutsAndTheDialog) {
    // Sets two rivals against the list: the dialog, which has an F12 of its own, and an action
    // with Ctrl+C. Qt offers a key to the focus widget as a shortcut override before it triggers
    // an action, so the list must claim the key there or it would never see the key press.
    CTqDlg dlg(812);
    auto *layout = new QVBoxLayout(&dlg);
    auto *list = new RecordingList(&dlg);
    layout->addWidget(list);
    list->InitList();
    list->InsertColumns({80, 150}, {"a", "b"});
    list->AppendItem({"1001", "x"});
    // Copy is enabled only with a selection; without one the list would not run the command at
    // all.
    list->topLevelItem(0)->setSelected(true);
    int calculatorRuns = 0;
    uiw::SetCalculatorHook([&](QWidget *, bool, const QString &, QString *) {
        ++calculatorRuns;
        return false;
    });
    int shortcutRuns = 0;
    auto *copyAction = new QAction(&dlg);
    copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    dlg.addAction(copyAction);
    QObject::connect(copyAction, &QAction::triggered, [&] { ++shortcutRuns; });
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    list->setFocus();

    QTest::keyClick(list, Qt::Key_F12);
    EXPECT_EQ(calculatorRuns, 1); // the dialog's own F12 does not open a second one
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(list->calls, QStringList{"copy"});
    EXPECT_EQ(shortcutRuns, 0);
    dlg.hide();
}

TEST_F(ListTest, EnableRulesFollowSelectionRowsAndFindText) {
    using namespace ListCmd;
    // A case lists only the commands it has something to say about; others are not checked.
    // Together they show that Find needs rows, FindNext needs rows and a text, Open and Copy need
    // a selection, and Down needs exactly one selected row. In single selection mode SelectAll and
    // Invert are off.
    struct Case {
        const char *name;
        int rows;
        QList<int> selected;
        bool single;
        QString findText;
        QList<int> enabled;
        QList<int> disabled;
    } cases[] = {
        {"empty",
         0,
         {},
         false,
         "",
         {New, Up, ViewReport, PrintSetup, Help},
         {Find, FindNext, SelectAll, Invert, Open, Down}},
        {"empty with text", 0, {}, false, "A", {New}, {FindNext, Find}},
        {"none selected",
         3,
         {},
         false,
         "",
         {Find, SelectAll, Invert, New, Up},
         {Open, Modify, Delete, Copy, Cut, Down, FindNext}},
        {"one selected",
         3,
         {1},
         false,
         "",
         {Open, Modify, Delete, Copy, Cut, Down},
         {FindNext, Paste, Print, PageSetup}},
        {"two selected", 3, {0, 2}, false, "", {Open, Copy}, {Down}},
        {"single selection", 3, {1}, true, "", {Down, Open}, {SelectAll, Invert}},
        {"find text", 3, {}, false, "Z", {FindNext}, {}},
    };
    for (const Case &c : cases) {
        // One list serves all cases, so it is emptied and set up again each time. The selection
        // mode and the find text are set in every case too, since otherwise they would carry over
        // from the case before.
        m_list->clear();
        m_list->InitList();
        m_list->InsertColumns({80, 150}, {"a", "b"});
        for (int i = 0; i < c.rows; ++i)
            m_list->AppendItem({QString::number(1001 + i), "x"}, -1);
        m_list->SetSingleSelection(c.single);
        for (int row : c.selected)
            m_list->topLevelItem(row)->setSelected(true);
        m_list->m_strFindText = c.findText;
        for (int id : c.enabled)
            EXPECT_TRUE(m_list->IsCommandEnabled(id)) << c.name << " " << id;
        for (int id : c.disabled)
            EXPECT_FALSE(m_list->IsCommandEnabled(id)) << c.name << " " << id;
    }

    // The derived list's veto comes after the built-in rule.
    m_list->topLevelItem(0)->setSelected(true);
    // The last case left three unselected rows, so the row just selected enables both Delete and
    // Modify by the built-in rule; the different answers below come from the veto alone.
    m_list->vetoed = Delete;
    EXPECT_FALSE(m_list->IsCommandEnabled(Delete));
    EXPECT_TRUE(m_list->IsCommandEnabled(Modify));
}

TEST_F(ListTest, PrintingNeedsADatabasePathAnIdentityAndAPrintJob) {
    CTqDlg dlg(812);
    dlg.setWindowTitle(QStringLiteral("科目设置"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *list = new RecordingList(&dlg);
    layout->addWidget(list);
    list->InitList();
    // Three things must come together for printing: a print job in the list services, a database
    // path, and a key with a title to print under. They are added one at a time, and CanPrint must
    // stay false until the last is there.
    EXPECT_FALSE(list->CanPrint()); // no print job yet, no path

    int printedKey = 0;
    QString printedTitle;
    GetListServices().printList = [&](QWidget *, int key, const QString &title, const QString &) {
        printedKey = key;
        printedTitle = title;
    };
    EXPECT_FALSE(list->CanPrint()); // still no database path
    list->dbPath = "/data/2026.hsd";
    list->InitList();
    EXPECT_TRUE(list->CanPrint());
    int key = 0;
    QString title;
    // The list has no identity of its own here, so it takes the number and the window title of the
    // dialog around it.
    ASSERT_TRUE(list->ResolvePrintIdentity(key, title));
    EXPECT_EQ(key, 812);
    EXPECT_EQ(title, QStringLiteral("科目设置"));
    // Names the base class because RecordingList's override would only note "print" and never
    // reach the print job.
    list->CTqListCtrl::PrintList();
    EXPECT_EQ(printedKey, 812);

    // Outside a dialog only the list's own identity serves.
    m_list->dbPath = "/data/2026.hsd";
    m_list->InitList();
    // The job and the path are there, but m_list sits in a plain QWidget that has no dialog
    // number, so no identity can be resolved.
    EXPECT_FALSE(m_list->CanPrint());
}

TEST_F(ListTest, ContextMenuGreysByTheRulesAndRunsTheChoice) {
    FillNames();
    Select({0});
    // Maps the command id that each action carries as its data to whether the action was enabled.
    // Separators are left out of the map and the count.
    QMap<int, bool> state;
    int shownItems = 0;
    uiw::SetMenuHandler([&](QMenu *menu, const QPoint &) {
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator()) {
                state[action->data().toInt()] = action->isEnabled();
                ++shownItems;
            }
        }
        return int(ListCmd::Modify);
    });
    RightClick(10, 0);
    EXPECT_EQ(shownItems, 20);
    EXPECT_TRUE(state[ListCmd::Modify]);
    EXPECT_TRUE(state[ListCmd::Find]);
    // Each of these is greyed for its own reason: no find text has been entered, SetUp emptied the
    // clipboard, and the list has no database path.
    EXPECT_FALSE(state[ListCmd::FindNext]);
    EXPECT_FALSE(state[ListCmd::Paste]);
    EXPECT_FALSE(state[ListCmd::Print]);
    EXPECT_EQ(m_list->calls, QStringList{"modify"});
    EXPECT_TRUE(m_list->m_bMenuByMouse);
    // The right click set the flag; any key press clears it, even a bare Shift that runs no
    // command.
    QTest::keyClick(m_list, Qt::Key_Shift);
    EXPECT_FALSE(m_list->m_bMenuByMouse);
}

TEST_F(ListTest, IconsComeFromTheProgramsBitmapsInTheirOrder) {
    class IconList : public RecordingList {
    public:
        using RecordingList::RecordingList;
        void GetIconIds(QList<unsigned> &ids) override { ids = {9901, 9902}; }
    };
    QImage red(16, 16, QImage::Format_ARGB32), blue(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    // The registry is one instance for the whole program and keeps what is added, so each test
    // that adds icons uses ids of its own.
    resources::ResourceRegistry::Instance().AddIcon(9901, red);
    resources::ResourceRegistry::Instance().AddIcon(9902, blue);
    IconList list;
    list.InitList();
    list.InsertColumns({80}, {"a"});
    EXPECT_EQ(list.m_nIconCount, 2);
    // The image number is a position in the ids of GetIconIds: 1 means 9902, the blue bitmap. A
    // number below or beyond the two ids, such as -1 or 7, leaves the row without an icon.
    list.AppendItem({"1"}, 1);
    list.AppendItem({"2"}, -1);
    list.AppendItem({"3"}, 7);
    list.AppendItem({}, 0); // no texts, no row
    ASSERT_EQ(list.GetItemCount(), 3);
    const QImage shown = list.topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_TRUE(list.topLevelItem(1)->icon(0).isNull());
    EXPECT_TRUE(list.topLevelItem(2)->icon(0).isNull());

    // Without an icon loader the rows show no icons, and nothing breaks.
    GetListServices().loadIcon = {};
    IconList bare;
    bare.InitList();
    bare.InsertColumns({80}, {"a"});
    // The count is that of the ids asked for, not of the images loaded, so it stays 2 without a
    // loader.
    EXPECT_EQ(bare.m_nIconCount, 2);
    bare.AppendItem({"1"}, 1);
    EXPECT_TRUE(bare.topLevelItem(0)->icon(0).isNull());
}

// Fills three lists from the same rows: one row at a time, as a whole list, and through a producer
// that calls a sink. The first serves as the model, and the other two must equal it in count,
// texts, alignment and icons.
TEST_F(ListTest, RowsAppendedInOneStepReadAsRowsAppendedOneByOne) {
    class IconList : public RecordingList {
    public:
        using RecordingList::RecordingList;
        void GetIconIds(QList<unsigned> &ids) override { ids = {9903}; }
        int GetColumnFormat(int column) override { return column == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT; }
    };
    QImage green(16, 16, QImage::Format_ARGB32);
    green.fill(Qt::green);
    resources::ResourceRegistry::Instance().AddIcon(9903, green);
    const QStringList wide(20, QStringLiteral("x")); // more columns than a packed row holds
    // The rows are chosen for their edges: empty and null cells, a row without texts that must add
    // nothing, a text of 70,000 characters, which is more than a 16-bit length can count, and a
    // row with more cells than the header has columns. Five entries thus give four rows.
    const QList<QStringList> rows = {{"1001", QStringLiteral("张伟"), "12.50"},
                                     {"1002", QString(), ""},
                                     {},
                                     {"1003", QString(70000, QLatin1Char('a')), "1"},
                                     wide};
    IconList one, all, produced;
    for (IconList *list : {&one, &all, &produced}) {
        list->InitList();
        list->InsertColumns({80, 80, 80}, {"a", "b", "c"});
    }
    for (const QStringList &row : rows)
        one.AppendItem(row, 0);
    all.AppendItems(rows, 0);
    produced.AppendItems(
        [&rows](const CTqListCtrl::RowSink &add) {
            // The same list object is overwritten for every row, so the sink has to take over the
            // texts before it returns. If it kept a reference, all rows would end up showing the
            // last one.
            QStringList reused;
            for (const QStringList &row : rows) {
                reused = row;
                add(reused);
            }
        },
        0);
    for (IconList *list : {&all, &produced}) {
        ASSERT_EQ(list->GetItemCount(), one.GetItemCount());
        for (int row = 0; row < one.GetItemCount(); ++row) {
            const QTreeWidgetItem *want = one.topLevelItem(row), *got = list->topLevelItem(row);
            // Goes on past the three columns of the header, as the last row carries twenty texts
            // and none of them may be lost.
            for (int column = 0; column < 20; ++column)
                EXPECT_EQ(got->text(column), want->text(column)) << row << ',' << column;
            EXPECT_EQ(got->textAlignment(2) & Qt::AlignRight, int(Qt::AlignRight)) << row;
            EXPECT_EQ(got->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green)) << row;
        }
    }
    // What is set on a row later wins; the other cells keep their texts.
    all.topLevelItem(0)->setText(1, QStringLiteral("王五"));
    EXPECT_EQ(all.GetItemText(0, 0), "1001");
    EXPECT_EQ(all.GetItemText(0, 1), QStringLiteral("王五"));
    EXPECT_EQ(all.GetItemText(0, 2), "12.50");
    all.SetCheck(1, true);
    EXPECT_TRUE(all.GetCheck(1));
    EXPECT_FALSE(all.GetCheck(0));
    // SelectKeys returns how many rows it selected. An empty list of keys selects nothing and
    // gives 0.
    EXPECT_EQ(all.SelectKeys({"1002"}), 1);
    EXPECT_EQ(all.GetFirstSelectedItem(), 1);
    EXPECT_EQ(all.SelectKeys({}), 0);
}

// Ctrl+A selects every row as one range of the selection, and inverting it selects what was not
// selected in as few ranges as it has runs: a selection made row by row makes each row cost in
// proportion to the rows before it, so that 10,000 rows kept the window frozen for seconds.
TEST_F(ListTest, SelectAllAndInvertSelectInRangesNotRowByRow) {
    // The plain control, because RecordingList replaces SelectAll and InvertSelection with notes
    // of their names.
    CTqListCtrl list;
    list.InitList();
    list.InsertColumns({80, 80}, {"a", "b"});
    constexpr int kRows = 3000;
    list.AppendItems(
        [](const CTqListCtrl::RowSink &add) {
            for (int i = 0; i < kRows; ++i)
                add({QString::number(10000 + i), QStringLiteral("x")});
        },
        -1);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    QList<int> rows;
    list.GetSelectedIndices(rows);
    EXPECT_EQ(rows.size(), kRows);
    // selection() holds ranges, not rows: 3000 rows selected in one step make a single range. A
    // selection built row by row would show up here as a larger number.
    EXPECT_EQ(list.selectionModel()->selection().size(), 1);
    EXPECT_EQ(list.selectionModel()->selectedRows().size(), kRows);

    list.clearSelection();
    // These keys stand in rows 1, 2 and 2000. Inverting leaves three runs, row 0, rows 3 to 1999
    // and rows 2001 to 2999, which is why three ranges are expected below.
    list.SelectKeys({"10001", "10002", "12000"});
    list.InvertSelection();
    list.GetSelectedIndices(rows);
    EXPECT_EQ(rows.size(), kRows - 3);
    EXPECT_EQ(rows.value(0), 0);
    EXPECT_EQ(rows.value(1), 3);
    EXPECT_FALSE(list.topLevelItem(2000)->isSelected());
    EXPECT_TRUE(list.topLevelItem(2001)->isSelected());
    EXPECT_EQ(list.selectionModel()->selection().size(), 3);
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0));
}

// Rows replaced by key take their new texts where they stand and rows given nothing go, whether a
// few are replaced or many; the other rows stay as they were.
TEST_F(ListTest, RowsReplacedByKeyKeepTheirPlaces) {
    // Tries both sizes because few and many replacements may take different ways through
    // ReplaceRows, and the outcome has to follow the same rules.
    for (const int replaced : {2, 200}) {
        SCOPED_TRACE(replaced);
        CTqListCtrl list;
        list.InitList();
        list.InsertColumns({80, 80}, {"a", "b"});
        list.AppendItems(
            [](const CTqListCtrl::RowSink &add) {
                for (int i = 0; i < 400; ++i)
                    add({QString::number(1000 + i), QStringLiteral("old")});
            },
            -1);
        QSet<QString> keys;
        QHash<QString, QStringList> rows;
        for (int i = 0; i < replaced; ++i) {
            // Only even keys are replaced: 1000, 1002, 1004 and so on. Every second one of them
            // gets no entry in rows and so must disappear. With 2 keys, 1000 is renewed and 1002
            // goes, leaving 399 rows; with 200 keys, 100 go and 300 remain.
            const QString key = QString::number(1000 + 2 * i);
            keys << key;
            if (i % 2 == 0)
                rows.insert(key, {key, QStringLiteral("new")});
        }
        // 1001 is not among the replaced keys, yet its selection is gone after ReplaceRows as
        // well. A caller that wants a selection has to make it again.
        list.SelectKeys({"1001"});
        list.ReplaceRows(keys, rows);
        ASSERT_EQ(list.GetItemCount(), 400 - replaced / 2);
        EXPECT_EQ(list.GetItemText(0, 1), "new");    // 1000, replaced
        EXPECT_EQ(list.GetItemText(1, 0), "1001");   // untouched
        EXPECT_EQ(list.GetItemText(1, 1), "old");
        EXPECT_EQ(list.GetItemText(2, 0), "1003");   // 1002 went
        EXPECT_EQ(list.GetItemText(3, 0), "1004");
        EXPECT_EQ(list.GetItemText(3, 1), replaced > 2 ? "new" : "old"); // 1004 is among 200 only
        EXPECT_EQ(list.GetItemText(list.GetItemCount() - 1, 0), "1399");
        EXPECT_EQ(list.GetFirstSelectedItem(), -1);
    }
}

TEST_F(ListTest, ViewTypeCommandsSwitchTheLook) {
    FillNames();
    const struct Case {
        int id;
        CTqListCtrl::ViewType type;
        int iconSize;
        bool report;
    } cases[] = {
        {ListCmd::ViewLargeIcon, CTqListCtrl::LargeIcon, 32, false},
        {ListCmd::ViewSmallIcon, CTqListCtrl::SmallIcon, 16, false},
        {ListCmd::ViewList, CTqListCtrl::ListView, 16, false},
        {ListCmd::ViewReport, CTqListCtrl::Report, 16, true},
    };
    for (const Case &c : cases) {
        // Outside the report only the first column is shown and the header is hidden. The report
        // comes last, so it also proves that both come back after the other looks.
        m_list->OnCommand(c.id);
        EXPECT_EQ(m_list->GetViewType(), c.type) << c.id;
        EXPECT_EQ(m_list->iconSize(), QSize(c.iconSize, c.iconSize)) << c.id;
        EXPECT_EQ(m_list->isColumnHidden(1), !c.report) << c.id;
        EXPECT_EQ(m_list->header()->isHidden(), !c.report) << c.id;
    }
}

// ---------------------------------------------------------------------------------------------
// Selection helpers, check boxes, Ctrl+click

TEST_F(ListTest, SelectItemByTextAndSelectItems) {
    // Unsorted, only an equal text counts. Sorted, the first row not below the text is taken:
    // "10025" lies between 1002 and 1003 and gives row 2, "0" gives row 0, and "9", which is
    // beyond the end, gives the last row, 3.
    struct Case {
        QString text;
        bool sorted;
        int row;
    } cases[] = {
        {"1002", false, 1}, {"1002", true, 1}, {"10025", false, -1}, {"10025", true, 2},
        {"0", true, 0},     {"9", true, 3},    {"", false, -1},
    };
    FillNames();
    for (const Case &c : cases) {
        m_list->clearSelection();
        EXPECT_EQ(m_list->SelectItemByText(c.text, c.sorted), c.row) << c.text.toStdString() << c.sorted;
        if (c.row >= 0) {
            EXPECT_EQ(Selected(), QList<int>{c.row});
        }
    }
    // Other rows keep their state.
    Select({0});
    m_list->SelectItemByText("1004", false);
    EXPECT_EQ(Selected(), QList<int>({0, 3}));

    m_list->clearSelection();
    m_list->AppendItem({"1002", QStringLiteral("重号")}, -1);
    // The result counts rows, not keys asked for: 1002 and 1004 are found and 9999 is not, so it
    // is 2. A key that occurs twice selects only its first row.
    EXPECT_EQ(m_list->SelectItems({"1002", "1004", "9999"}), 2);
    EXPECT_EQ(Selected(), QList<int>({1, 3})); // the second 1002 stays unselected
    EXPECT_EQ(m_list->GetFirstSelectedItem(), 1);

    m_list->clear();
    // With no rows even the sorted search, which otherwise settles for a neighbour, has nothing to
    // give.
    EXPECT_EQ(m_list->SelectItemByText("1", true), -1);
    EXPECT_EQ(m_list->GetFirstSelectedItem(), -1);
}

TEST_F(ListTest, CheckBoxesAndCtrlClickToggling) {
    FillNames();
    // The check is set before the list has check boxes. It must be remembered and appear once the
    // style is switched on.
    m_list->SetCheck(2, true);
    EXPECT_TRUE(m_list->GetCheck(2));
    EXPECT_FALSE(m_list->GetCheck(1));
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_CHECKBOXES);
    EXPECT_EQ(m_list->topLevelItem(2)->checkState(0), Qt::Checked);
    // Ticks the box through the tree item, as a click of the user would, to show that GetCheck
    // reads the same state as SetCheck writes.
    m_list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(m_list->GetCheck(1));
    m_list->SetCheck(2, false);
    EXPECT_FALSE(m_list->GetCheck(2));

    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // x = 120 lies in the second column, which runs from 80 to 230, so the click meets the row and
    // not the check box in the first column.
    const auto clickRow = [&](int row, Qt::KeyboardModifiers mods) {
        const QRect rect = m_list->visualItemRect(m_list->topLevelItem(row));
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, mods, QPoint(120, rect.center().y()));
    };
    clickRow(0, Qt::NoModifier);
    // The plain click selected row 0 alone. Ctrl then adds row 2, and a second Ctrl+click on row 0
    // takes it out again, leaving only row 2.
    clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(Selected(), QList<int>({0, 2}));
    clickRow(0, Qt::ControlModifier);
    EXPECT_EQ(Selected(), QList<int>{2});
}

// ---------------------------------------------------------------------------------------------
// Find, find next and the history

TEST_F(ListTest, FindDialogHistoryReadsInNumericOrderAndStopsAtFifty) {
    CListFindDlg dlg(m_list);
    EXPECT_EQ(dlg.GetHistoryKeyName(), QStringLiteral("Software\\TqFiles\\TqListCtrl\\往来单位"));
    EXPECT_TRUE(dlg.LoadHistory().isEmpty());

    platform::RegistryKey key;
    ASSERT_EQ(key.Open(dlg.GetHistoryKeyName(), true), platform::REG_OK);
    QStringList written;
    // Twelve entries are needed to tell the orders apart: sorted as text, the value names "10",
    // "11" and "12" would come before "2".
    for (int i = 1; i <= 12; ++i) {
        written << QStringLiteral("文本%1").arg(i);
        key.SetString(QString::number(i), written.last());
    }
    EXPECT_EQ(dlg.LoadHistory(), written);

    // Through the dialog: an empty text keeps it open, a known text (any case) is not stored
    // again, a new one goes to the end.
    platform::ScriptedDialogs script;
    // Builds a step for the script that types a text and clicks OK. The text is captured by value,
    // since the step runs only when a dialog opens, long after this call has returned.
    const auto typeAndOk = [](const QString &text) {
        return [text](QDialog &d) {
            auto &find = static_cast<CListFindDlg &>(d);
            find.FindCombo()->setEditText(text);
            find.OkButton()->click();
        };
    };
    script.Then(typeAndOk(""))
        .Then(typeAndOk(QStringLiteral("文本3")))
        .Then(typeAndOk("Abc"))
        .Then(typeAndOk("ABC"));
    {
        CListFindDlg first(m_list);
        first.m_nColumn = 2;
        // OK with an empty text is refused, so the dialog is still open when its step ends and the
        // run counts as a cancel.
        EXPECT_EQ(platform::RunModalDialog(first), platform::IDCANCEL);
        // The note counts columns from 1, the member from 0: column 2 is shown as 3.
        EXPECT_EQ(first.ColumnNote()->text(), QStringLiteral("注：在第 3 栏中查找"));
        EXPECT_EQ(first.FindCombo()->count(), 12);
        EXPECT_EQ(first.FindCombo()->itemText(9), QStringLiteral("文本10"));
    }
    // The three remaining steps run here. 文本3 is already known, Abc is new, and ABC differs from
    // it only in case, so the history grows by one, from 12 to 13.
    for (int i = 0; i < 3; ++i) {
        CListFindDlg next(m_list);
        EXPECT_EQ(platform::RunModalDialog(next), platform::IDOK);
    }
    EXPECT_EQ(script.LeftOpen(), 1);
    EXPECT_EQ(dlg.LoadHistory(), written + QStringList{"Abc"});

    // Fifty texts fill the history; a fifty-first is not kept.
    for (int i = 14; i <= 50; ++i)
        key.SetString(QString::number(i), QStringLiteral("t%1").arg(i));
    // Numbers 1 to 13 hold the twelve texts and Abc, and 14 to 50 were just filled, so this text
    // would have to become number 51.
    dlg.m_strFind = "new";
    dlg.SaveHistory();
    const QStringList full = dlg.LoadHistory();
    EXPECT_EQ(full.size(), 50);
    EXPECT_FALSE(full.contains("new"));
    EXPECT_EQ(full.last(), "t50");

    // A window without a title shares the default history.
    QWidget bare;
    CListFindDlg untitled(&bare);
    EXPECT_EQ(untitled.GetHistoryKeyName(), QStringLiteral("Software\\TqFiles\\TqListCtrl\\Norvan列表框"));
}

TEST_F(ListTest, FindSearchesPlainTextFromTheSelectionAndWraps) {
    FillNames();
    m_list->AppendItem({"1005", QStringLiteral("李四"), QStringLiteral("李庄")}, -1);
    Select({2});
    platform::ScriptedDialogs script;
    int column = -1;
    script.Then([&](QDialog &d) {
        auto &find = static_cast<CListFindDlg &>(d);
        column = find.m_nColumn;
        find.FindCombo()->setEditText(QStringLiteral("四"));
        d.accept();
    });
    QTest::keyClick(m_list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(column, 1); // the second column on a fresh list
    EXPECT_FALSE(m_list->m_bInitialsSearch);
    // Starting after the selected row 2 ("赵四"): row 4 is the next hit, then row 2 again.
    EXPECT_EQ(Selected(), QList<int>{4});
    // F3 repeats the search without a dialog. Row 4 is the last row, so the search goes on from
    // the top and meets row 2.
    QTest::keyClick(m_list, Qt::Key_F3);
    EXPECT_EQ(Selected(), QList<int>{2});

    // No hit: the message names the text and the selection stays.
    platform::ScriptedMessageBoxes boxes;
    // F3 reads its text from this member, so setting it directly spares another run of the dialog.
    m_list->m_strFindText = QStringLiteral("广州");
    QTest::keyClick(m_list, Qt::Key_F3);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(boxes.Texts().first(), QStringLiteral("没有查找到含 “广州”的项！"));
    EXPECT_EQ(Selected(), QList<int>{2});
    // Only Ctrl+F may open the dialog. Had either F3 opened one, it would be counted here, as the
    // script held a single step.
    EXPECT_EQ(script.Unexpected(), 0);
}

TEST_F(ListTest, FindFromTheContextMenuTakesTheColumnUnderThePoint) {
    FillNames();
    // The window has to be on screen, since the column is worked out from where the point falls in
    // the laid-out columns.
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    platform::ScriptedDialogs script;
    // Each scripted step adds the column its dialog opened with, so the three finds can be
    // compared in one go at the end.
    QList<int> columns;
    script.Then(FindText(columns, QStringLiteral("李庄")))
        .Then(FindText(columns, QStringLiteral("上海")))
        .Then(FindText(columns, "1004"));
    uiw::SetMenuHandler([](QMenu *, const QPoint &) { return int(ListCmd::Find); });

    // x = 250 lies in the third column (80 + 150 = 230 .. 430).
    RightClick(250, 0);
    EXPECT_EQ(Selected(), QList<int>{2});

    // From the keyboard the column stays.
    QTest::keyClick(m_list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Selected(), QList<int>{1});

    // Right of every column: the first column.
    RightClick(500, 1);
    EXPECT_EQ(columns, QList<int>({2, 2, 0}));
    EXPECT_EQ(Selected(), QList<int>{3});
}

TEST_F(ListTest, TypeAheadSearchesPinyinInitialsOfTheFindColumn) {
    FillNames(); // 张伟 ZW, 王五 WW, 赵四 ZS, 周文 ZW
    platform::ScriptedMessageBoxes boxes;
    QTest::keyClick(m_list, Qt::Key_Z);
    EXPECT_EQ(m_list->m_strFindText, "Z");
    EXPECT_EQ(Selected(), QList<int>{2}); // the search starts after row 0
    // The second letter is added to the first and the search goes on after row 2. Started from the
    // top it would have stopped at row 0, which has the same initials.
    QTest::keyClick(m_list, Qt::Key_W);
    EXPECT_EQ(m_list->m_strFindText, "ZW");
    EXPECT_EQ(Selected(), QList<int>{3}); // after the hit of "Z"
    // Shift makes no difference to the letter. The text grows to "ZWW", which no row contains, so
    // a box appears and the selection stays on row 3.
    QTest::keyClick(m_list, Qt::Key_W, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), QList<int>{3});
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(boxes.Texts().first(), QStringLiteral("没有查找到含 “ZWW”的项！"));

    // Any other character starts the text afresh.
    QTest::keyClick(m_list, Qt::Key_5);
    EXPECT_TRUE(m_list->m_strFindText.isEmpty());
    // The initials need only contain the text: row 0 is found by the W in ZW, before row 1 with WW
    // is reached.
    QTest::keyClick(m_list, Qt::Key_W);
    EXPECT_EQ(Selected(), QList<int>{0}); // after row 3, wrapping to 张伟
}

// ---------------------------------------------------------------------------------------------
// Copy and paste between two year data files

// A list of the operators of a year data file; pasting copies the operators of the record
// from their source file, a cut also removes them there.
class OperatorList : public CTqListCtrl {
public:
    // m_db is bound before the body runs, and it must be, because Refill and GetDatabasePath read
    // it. Virtual calls made from this body already reach the overrides of this class.
    OperatorList(platform::Database &db, QWidget *parent) : CTqListCtrl(parent), m_db(db) {
        InitList();
        InsertColumns({60, 120}, {QStringLiteral("编号"), QStringLiteral("姓名")});
        Refill();
    }
    // The same number for every operator list, so that a record cut or copied in one year's list
    // is seen by the list of another year.
    unsigned GetClipboardFormat() override { return 0x20B; }
    QString GetDatabasePath() override { return m_db.GetName(); }
    // Reads the rows anew in the order of their numbers. The texts are trimmed, so the keys that
    // go into a record carry no padding and can be compared with the keys of other lists.
    void Refill() {
        clear();
        platform::Recordset rs(&m_db);
        rs.Open("SELECT OPNO,NA FROM OPR ORDER BY OPNO");
        for (; !rs.IsEOF(); rs.MoveNext())
            AppendItem({rs.GetText(0).trimmed(), rs.GetText(1).trimmed()}, -1);
    }
    void PasteItems() override {
        QStringList keys;
        bool isCut = false;
        // GetClipboardItems must run first, because it sets m_strPasteSource. A paste into the
        // file the rows came from stops here; it would delete each row and put the same one back.
        if (GetClipboardItems(keys, isCut) == 0 || m_strPasteSource == m_strDbPath)
            return;
        platform::Database source;
        // The second argument is true for a copy and false for a cut, since only a cut writes to
        // the source file further down.
        source.Open(m_strPasteSource, !isCut);
        m_db.BeginTrans();
        for (const QString &key : keys) {
            platform::Recordset rs(&source);
            rs.Open("SELECT NA,PSD FROM OPR WHERE OPNO=?", {key});
            // An operator that has left the source since the copy was made is passed over, and the
            // others are still pasted.
            if (rs.IsEOF())
                continue;
            // An operator with the same number in this file is replaced: the old row goes first,
            // so the insert cannot meet a duplicate.
            m_db.Execute("DELETE FROM OPR WHERE OPNO=?", {key}, 128);
            // The values are bound, not written into the statement, so a name such as O'Neil needs
            // no quoting.
            m_db.Execute(QStringLiteral("INSERT INTO OPR(OPNO,NA,PSD) VALUES(?,?,?)"),
                         {key, rs.GetText(0), rs.GetText(1)}, 128);
        }
        // The copies are committed before anything is removed from the source. If a step above
        // throws, a cut has not yet deleted any row there.
        m_db.CommitTrans();
        if (isCut) {
            for (const QString &key : keys)
                source.Execute("DELETE FROM OPR WHERE OPNO=?", {key}, 128);
        }
        Refill();
        // Must follow Refill, which builds all rows anew and so drops any selection made before
        // it.
        SelectItems(keys);
    }

private:
    // Only a reference: the database has to outlive the list.
    platform::Database &m_db;
};

// Reads the table itself as "number=name" texts, so the checks do not rest on what a list happens
// to show.
QStringList Operators(platform::Database &db) {
    QStringList rows;
    platform::Recordset rs(&db);
    rs.Open("SELECT OPNO,NA FROM OPR ORDER BY OPNO");
    for (; !rs.IsEOF(); rs.MoveNext())
        rows << rs.GetText(0).trimmed() + "=" + rs.GetText(1).trimmed();
    return rows;
}

TEST_F(ListTest, RowsCopiedInOneYearFilePasteIntoAnother) {
    TestYearFile year2026(2026);
    year2026.AddOperator("201", QStringLiteral("张三"), {});
    year2026.AddOperator("202", QStringLiteral("O'Neil"), {});
    std::unique_ptr<platform::Database> year2027 = year2026.CreateSibling("2027.hsd", 2027);

    // The lists are declared after the databases they refer to and so are destroyed before them.
    // They also end before TearDown deletes their parent window, which a child leaves when it is
    // destroyed.
    OperatorList from(year2026.Db(), m_window.get());
    OperatorList to(*year2027, m_window.get());
    ASSERT_EQ(from.GetItemCount(), 4);
    EXPECT_FALSE(to.IsCommandEnabled(ListCmd::Paste));

    from.SelectItems({"201", "202"});
    QTest::keyClick(&from, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(to.IsCommandEnabled(ListCmd::Paste));
    QTest::keyClick(&to, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(to.m_strPasteSource, year2026.Path());
    EXPECT_EQ(Operators(*year2027), QStringList({QStringLiteral("101=管理员"), QStringLiteral("102=×××"),
                                                 QStringLiteral("201=张三"), QStringLiteral("202=O'Neil")}));
    EXPECT_EQ(Operators(year2026.Db()).size(), 4); // a copy leaves the source alone
    // The pasted rows are selected in the target: 101 and 102 come first there, so 201 is row 2.
    EXPECT_EQ(to.GetFirstSelectedItem(), 2);

    // A cut moves the row once: the record is gone after the first paste.
    year2026.AddOperator("203", QStringLiteral("李四"), {});
    // The operator was added straight to the database, so the list has to be read again before 203
    // can be selected.
    from.Refill();
    from.clearSelection();
    from.SelectItems({"203"});
    QTest::keyClick(&from, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&to, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Operators(*year2027).contains(QStringLiteral("203=李四")));
    EXPECT_FALSE(Operators(year2026.Db()).contains(QStringLiteral("203=李四")));
    EXPECT_FALSE(to.IsCommandEnabled(ListCmd::Paste));
}

} // namespace

TEST_F(ListTest, RowsKeepOneHeightWhateverTheFirstRowHolds) {
    class IconList : public RecordingList {
    public:
        using RecordingList::RecordingList;
        void GetIconIds(QList<unsigned> &ids) override { ids = {9904}; }
    };
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    resources::ResourceRegistry::Instance().AddIcon(9904, icon);
    // A long fill of full rows behind a first row that lacks one thing or another; the rows of
    // every list must come out as high as each other, in one fill and after one row more.
    const struct Case {
        const char *name;
        QStringList first;
        int image;
        bool checks;
    } cases[] = {
        {"empty", {QString(), QString(), QString()}, -1, false},
        {"ascii", {"1", "a", "b"}, -1, false},
        {"chinese", {"1", QStringLiteral("张伟"), QStringLiteral("北京")}, -1, false},
        {"icon", {"1", QStringLiteral("张伟"), "b"}, 0, false},
        {"checks", {QString(), QString(), QString()}, -1, true},
    };
    // The first row of the first list sets the measure, and every later row of every list is
    // compared with it. Differences between the cases would show as well as differences within one
    // list.
    int height = -1;
    for (const Case &c : cases) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *list = new IconList(&window);
        layout->addWidget(list);
        window.resize(600, 300);
        list->InitList();
        list->InsertColumns({80, 150, 200}, {"a", "b", "c"});
        if (c.checks)
            list->AddExtendedStyle(CTqListCtrl::LVS_EX_CHECKBOXES);
        window.show();
        // The first row goes in alone, so the list may already have formed its idea of a row's
        // height when the fuller rows arrive.
        list->AppendItems({c.first}, c.image);
        QList<QStringList> rows;
        for (int i = 0; i < 3000; ++i)
            rows << QStringList{QString::number(i), QStringLiteral("王五"), QStringLiteral("上海")};
        list->AppendItems(rows, 0);
        list->AppendItem({"x", QStringLiteral("赵四"), "y"}, 0);
        // Lets Qt do the layout work it has put off before the heights are read.
        QApplication::processEvents();
        const int rowCount = list->GetItemCount();
        // One first row, 3000 in the long fill and one added at the end.
        ASSERT_EQ(rowCount, 3002);
        if (height < 0)
            height = list->visualItemRect(list->topLevelItem(0)).height();
        // The first row, two rows of the long fill and the row added singly, so each way of adding
        // a row is measured.
        for (int row : {0, 1, 1500, rowCount - 1}) {
            QTreeWidgetItem *item = list->topLevelItem(row);
            list->scrollToItem(item);
            EXPECT_EQ(list->visualItemRect(item).height(), height) << c.name << ' ' << row;
        }
        // A row is never lower than a Chinese line needs.
        EXPECT_GE(height, list->fontMetrics().height()) << c.name;
    }
}
