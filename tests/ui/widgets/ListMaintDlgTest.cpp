// The list-maintenance dialog base on a fake coded table held in memory: level navigation by
// keys, the three pick modes, new, modify and delete with their bookkeeping, the paste of copied
// and cut rows (also from another year data file) and the dialog's veto over list commands.
#include "ui/widgets/ListMaintDlg.h"
#include "app/DbErrorText.h"

#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/MessageBox.h"
#include "tests/support/YearFileFixture.h"
#include "tests/ui/widgets/ListTestSupport.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QTest>
#include <memory>

namespace {

using namespace list_test;

constexpr platform::RowKind kFakeRows{u"测试代码"};

// A coded table in memory: code -> name; whatever the base asks is answered from it.
class FakeMaintDlg : public CListMaintDlg {
public:
    FakeMaintDlg(platform::Database *db, int mode) : CListMaintDlg(900, 1000, db, mode) {
        for (const char *code : {"1001", "1001-01", "1001-02", "1002", "1002-01", "2001"})
            codes.insert(QString::fromLatin1(code), QStringLiteral("名称") + QString::fromLatin1(code));
        resize(400, 300);
        // The list hears the outcome of every save, as the real dialogs' lists do.
        new CListRereader(m_list, kFakeRows, {0, 1}, [this] { FillList(); });
    }
    void BeforeInitList() override { m_list.m_pListDatabase = m_pDatabase; }
    void SetupColumns() override { m_list.InsertColumns({120, 200}, {"代码", "名称"}); }
    void FillList() override {
        ++fills;
        if (failFill)
            throw platform::DbError(QStringLiteral("database is locked"), QStringLiteral("Select * From KM"),
                                    5);
        m_list.clear();
        for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
            if (GetParentCode(it.key()) == m_strCode && it.key() != m_strCode)
                m_list.AppendItem({it.key(), it.value()});
        }
    }
    bool CodeExists(const QString &code) override { return codes.contains(code); }
    bool IsLeafCode(const QString &code) override {
        for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
            if (it.key().startsWith(code + "-"))
                return false;
        }
        return true;
    }
    bool CanGoDown(const QString &code) override { return !IsLeafCode(code); }
    bool IsCodeReferenced(const QString &code) override { return referenced.contains(code); }
    bool PreCommand(int id) override {
        asked << id;
        return id != vetoed;
    }
    bool EditItem(QString &code, bool isNew) override {
        edits << (isNew ? "new " : "modify ") + code;
        if (editScript.isEmpty())
            return false;
        const QString saved = editScript.takeFirst();
        if (!isNew)
            codes.remove(code);
        codes.insert(saved, QStringLiteral("新"));
        platform::ReportWriteOutcome({kFakeRows, {code, saved}, QStringLiteral("已存盘：") + saved});
        code = saved;
        return true;
    }
    bool CanDeleteItem(const QString &code) override { return !kept.contains(code); }
    bool DeleteItem(const QString &code) override {
        if (failCode != 0)
            throw platform::DbError(failCode == 5 ? QStringLiteral("database is locked")
                                                  : QStringLiteral("no such table: KM"),
                                    QStringLiteral("Delete From KM"), failCode);
        codes.remove(code);
        return true;
    }
    bool PasteItem(platform::Database *source, const QString &oldCode, QString &newCode,
                   bool isCut) override {
        pastes << QStringLiteral("%1>%2%3").arg(oldCode, newCode, isCut ? " cut" : "");
        sources << source;
        codes.insert(newCode, QStringLiteral("贴"));
        if (isCut)
            codes.remove(oldCode);
        return true;
    }

    QStringList Keys() const {
        QStringList keys;
        for (int row = 0; row < m_list.GetItemCount(); ++row)
            keys << m_list.GetItemText(row, 0);
        return keys;
    }
    QStringList Selected() {
        QStringList keys;
        m_list.GetSelectedKeys(keys);
        return keys;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&m_list, key, modifiers);
    }
    void Select(const QStringList &keys) {
        m_list.clearSelection();
        m_list.SelectItems(keys);
    }

    QMap<QString, QString> codes;
    QStringList referenced, kept, editScript, edits, pastes;
    QList<platform::Database *> sources;
    QList<int> asked;
    int vetoed = 0;
    int fills = 0;
    int failCode = 0;      // DeleteItem throws a database error with this code
    bool failFill = false; // FillList throws a database error
};

class ListMaintDlgTest : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        platform::EmptyClipboard();
        m_file = std::make_unique<TestYearFile>();
    }
    void TearDown() override {
        m_file.reset();
        ListFixture::TearDown();
    }
    std::unique_ptr<FakeMaintDlg> Open(int mode, const QString &preset = QString()) {
        auto dlg = std::make_unique<FakeMaintDlg>(&m_file->Db(), mode);
        dlg->m_strCode = preset;
        dlg->show();
        return dlg;
    }

    std::unique_ptr<TestYearFile> m_file;
};

} // namespace

TEST_F(ListMaintDlgTest, StepsThroughTheLevelsWithTheArrowKeys) {
    auto dlg = Open(0, "1001-02");
    EXPECT_EQ(dlg->m_strCode, "1001");
    EXPECT_EQ(dlg->Keys(), QStringList({"1001-01", "1001-02"}));
    EXPECT_EQ(dlg->Selected(), QStringList({"1001-02"}));
    EXPECT_TRUE(dlg->m_list.GetExtendedStyle() & CTqListCtrl::LVS_EX_FULLROWSELECT);

    dlg->Key(Qt::Key_Left);
    EXPECT_EQ(dlg->m_strCode, "");
    EXPECT_EQ(dlg->Keys(), QStringList({"1001", "1002", "2001"}));
    EXPECT_EQ(dlg->Selected(), QStringList({"1001"}));
    EXPECT_FALSE(dlg->m_list.IsCommandEnabled(ListCmd::Up)); // the top level has no parent
    dlg->Key(Qt::Key_Left);
    EXPECT_EQ(dlg->Keys(), QStringList({"1001", "1002", "2001"}));

    dlg->Select({"1001", "1002"});
    EXPECT_FALSE(dlg->m_list.IsCommandEnabled(ListCmd::Down)); // forward needs one row
    dlg->Select({"2001"});
    EXPECT_FALSE(dlg->m_list.IsCommandEnabled(ListCmd::Down)); // a leaf has no level below
    dlg->Select({"1002"});
    dlg->Key(Qt::Key_Right);
    EXPECT_EQ(dlg->m_strCode, "1002");
    EXPECT_EQ(dlg->Selected(), QStringList({"1002-01"}));

    // Enter in maintenance opens a group and leaves a leaf alone; the dialog stays open.
    dlg->Key(Qt::Key_Left);
    dlg->Select({"1001"});
    dlg->Key(Qt::Key_Return);
    EXPECT_EQ(dlg->m_strCode, "1001");
    dlg->Key(Qt::Key_Return);
    EXPECT_EQ(dlg->m_strCode, "1001");
    EXPECT_TRUE(dlg->isVisible());

    // The context menu offers back and forward before cut.
    QStringList texts;
    for (QAction *a : dlg->m_list.GetPopupMenu()->actions())
        texts << a->text();
    const int back = int(texts.indexOf(QStringLiteral("后退(&X)\t←")));
    ASSERT_GE(back, 0);
    EXPECT_EQ(texts.at(back + 1), QStringLiteral("前进(&I)\t→"));
}

TEST_F(ListMaintDlgTest, PicksCodesInEachMode) {
    struct Case {
        int mode;
        QString preset;
        QString shownLevel; // the level shown after opening
        QString selected;   // the row selected after opening
        QString enterOn;    // the row Enter is pressed on
        bool picked;        // whether that closes the dialog with the code
        QString codeAfter;  // m_strCode afterwards
    } cases[] = {
        {1, "1001", "1001", "1001-01", "1001-02", true, "1001-02"},    // a group opens on its children
        {1, "1002-01", "1002", "1002-01", "1002-01", true, "1002-01"}, // a leaf opens on its level
        {1, "", "", "1001", "1002", false, "1002"},                    // a group is entered, not picked
        {2, "", "", "1001", "1002", true, "1002"},                     // any code is picked
        {0, "2001", "", "2001", "2001", false, ""},                    // maintenance never picks
        {1, "9999", "", "1001", "2001", true, "2001"},                 // an unknown preset shows the top
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 preset %2").arg(c.mode).arg(c.preset).toStdString());
        auto dlg = Open(c.mode, c.preset);
        EXPECT_EQ(dlg->m_strCode, c.shownLevel);
        EXPECT_EQ(dlg->Selected(), QStringList({c.selected}));
        dlg->Select({c.enterOn});
        dlg->Key(Qt::Key_Return);
        EXPECT_EQ(dlg->result() == QDialog::Accepted, c.picked);
        EXPECT_EQ(dlg->isVisible(), !c.picked);
        EXPECT_EQ(dlg->m_strCode, c.codeAfter);
    }
    // A double-click opens as Enter does.
    auto dlg = Open(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    const QPoint row = dlg->m_list.visualItemRect(dlg->m_list.topLevelItem(2)).center();
    QTest::mouseClick(dlg->m_list.viewport(), Qt::LeftButton, Qt::NoModifier, row);
    QTest::mouseDClick(dlg->m_list.viewport(), Qt::LeftButton, Qt::NoModifier, row);
    QTest::mouseRelease(dlg->m_list.viewport(), Qt::LeftButton, Qt::NoModifier, row);
    EXPECT_EQ(dlg->m_strCode, "2001");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(ListMaintDlgTest, NewModifyAndDeleteKeepTheListInStep) {
    auto dlg = Open(0, "1001-01");
    // New: the editor runs again after each save until it is cancelled.
    dlg->editScript = {"1001-03", "1001-04"};
    dlg->Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(dlg->edits, QStringList({"new 1001-01", "new 1001-03", "new 1001-04"}));
    EXPECT_EQ(dlg->Keys(), QStringList({"1001-01", "1001-02", "1001-03", "1001-04"}));
    EXPECT_EQ(dlg->Selected(), QStringList({"1001-04"}));

    dlg->editScript = {"1001-05"};
    dlg->Key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(dlg->Keys(), QStringList({"1001-01", "1001-02", "1001-03", "1001-05"}));
    EXPECT_EQ(dlg->Selected(), QStringList({"1001-05"}));

    {
        // No: nothing goes.
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        dlg->Key(Qt::Key_Delete);
        EXPECT_EQ(boxes.Texts(), QStringList({"真的要删除“1001-05 新”吗？"}));
        EXPECT_EQ(dlg->Keys().size(), 4);
    }
    {
        // A refused row stays selected beside the deleted ones.
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        dlg->kept = {"1001-02"};
        dlg->Select({"1001-02", "1001-03"});
        dlg->Key(Qt::Key_Delete);
        EXPECT_EQ(dlg->Keys(), QStringList({"1001-01", "1001-02", "1001-05"}));
        EXPECT_EQ(dlg->Selected(), QStringList({"1001-02"}));
    }
    {
        // The last row of the list: the row above takes the selection.
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        dlg->Select({"1001-05"});
        dlg->Key(Qt::Key_Delete);
        EXPECT_EQ(dlg->Selected(), QStringList({"1001-02"}));
    }
    {
        // Emptying the level steps back up to the row just left.
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        dlg->kept.clear();
        dlg->Key(Qt::Key_A, Qt::ControlModifier);
        dlg->Key(Qt::Key_Delete);
        EXPECT_EQ(dlg->m_strCode, "");
        EXPECT_EQ(dlg->Selected(), QStringList({"1001"}));
    }
    // The dialog's veto stops a command before the list runs it.
    dlg->vetoed = ListCmd::Delete;
    platform::ScriptedMessageBoxes none;
    dlg->Key(Qt::Key_Delete);
    EXPECT_TRUE(none.Shown().isEmpty());
    EXPECT_TRUE(dlg->asked.contains(int(ListCmd::Delete)));
}

TEST_F(ListMaintDlgTest, PastesCopiedRowsUnderTheLevelShown) {
    auto dlg = Open(0, "1001-01");
    dlg->Select({"1001-01", "1001-02"});
    dlg->Key(Qt::Key_C, Qt::ControlModifier);
    dlg->Key(Qt::Key_Left);
    dlg->Select({"1002"});
    dlg->Key(Qt::Key_Right);
    ASSERT_EQ(dlg->m_strCode, "1002");
    dlg->Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dlg->pastes, QStringList({"1001-01>1002-01", "1001-02>1002-02"}));
    EXPECT_EQ(dlg->sources.first(), &m_file->Db());
    EXPECT_EQ(dlg->Selected(), QStringList({"1002-01", "1002-02"}));
    // At the top level the codes lose their parent.
    dlg->pastes.clear();
    dlg->Key(Qt::Key_Left);
    dlg->Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dlg->pastes, QStringList({"1001-01>01", "1001-02>02"}));

    // A cut pasted below itself is refused; the cut record is used up.
    dlg->pastes.clear();
    dlg->Select({"1001"});
    dlg->Key(Qt::Key_X, Qt::ControlModifier);
    dlg->Key(Qt::Key_Right);
    ASSERT_EQ(dlg->m_strCode, "1001");
    {
        platform::ScriptedMessageBoxes boxes;
        dlg->Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(boxes.Texts(), QStringList({"不能剪切：1001"}));
    }
    EXPECT_TRUE(dlg->pastes.isEmpty());
    EXPECT_FALSE(platform::IsClipboardFormatAvailable(kFirstPrivateClipFormat));

    // Not under a leaf that is in use.
    dlg->Select({"1001-01"});
    dlg->Key(Qt::Key_C, Qt::ControlModifier);
    dlg->referenced = {"1001"};
    dlg->m_strCode = "1001";
    platform::ScriptedMessageBoxes boxes;
    dlg->codes.remove("1001-01");
    dlg->codes.remove("1001-02");
    dlg->codes.remove("1001-03");
    dlg->FillList();
    dlg->m_list.OnCommand(ListCmd::Paste);
    EXPECT_EQ(boxes.Texts(), QStringList({"该项为最低级且已被引用，不能在此粘贴！"}));
}

TEST_F(ListMaintDlgTest, ACutFromAnotherYearFileIsPastedAsACopy) {
    std::unique_ptr<platform::Database> other = m_file->CreateSibling("2027.hsd", 2027);
    {
        FakeMaintDlg from(other.get(), 0);
        from.show();
        from.Select({"2001"});
        from.Key(Qt::Key_X, Qt::ControlModifier);
    }
    auto dlg = Open(0);
    dlg->Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dlg->pastes, QStringList({"2001>2001"}));
    ASSERT_EQ(dlg->sources.size(), 1);
    EXPECT_NE(dlg->sources.first(), &m_file->Db());
    EXPECT_NE(dlg->sources.first(), other.get());

    // A source file that cannot be opened stops the paste.
    platform::SetClipboardString(kFirstPrivateClipFormat,
                                 QStringLiteral("复制") + m_file->Folder() + "gone.hsd\n2001\n");
    platform::ScriptedMessageBoxes boxes;
    dlg->Key(Qt::Key_V, Qt::ControlModifier);
    const QString gone = m_file->Folder() + QStringLiteral("gone.hsd");
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("打开源数据库：") + gone +
                                          QStringLiteral(" 失败！\n数据库操作出错：Could not find file '") +
                                          gone + QStringLiteral("'.")}));
}

TEST_F(ListMaintDlgTest, ADatabaseErrorOfACommandIsShownAndGoesNoFurther) {
    auto dlg = Open(0, "2001");
    struct Case {
        int code;
        QString shown;
    } cases[] = {
        {5, DbBusyText()},
        {1, DbErrorText(
                platform::DbError(QStringLiteral("no such table: KM"), QStringLiteral("Delete From KM"), 1))},
    };
    for (const Case &c : cases) {
        dlg->failCode = c.code;
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        dlg->Key(Qt::Key_Delete);
        EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("真的要删除“2001 名称2001”吗？"), c.shown}));
        EXPECT_TRUE(dlg->codes.contains("2001"));
    }
}

TEST_F(ListMaintDlgTest, AListThatCannotLoadSaysSoAboveItsWaitBox) {
    FakeMaintDlg dlg(&m_file->Db(), 0);
    dlg.failFill = true;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    QList<int> waitBoxesUp;
    boxes.OnShown([&waitBoxesUp](const platform::ShownMessage &) {
        waitBoxesUp << int(platform::VisibleWaitWindows().size());
    });
    dlg.show();
    EXPECT_EQ(boxes.Texts(), QStringList{DbBusyText()});
    EXPECT_EQ(waitBoxesUp, QList<int>{0});
}
