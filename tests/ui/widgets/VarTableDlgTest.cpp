// The variable-table editor driven by clicks and keys: new, change, delete, copy and paste,
// the owner's defaults, OK and Cancel; the caller's set is never touched.
#include "ui/widgets/VarTableDlg.h"
#include "platform/message/MessageService.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixed values 3 and 7 go into the set's own numbers so that the OK test can tell they come back
// with the result. Items are added in the given order, so items[i] is shown as row i.
CVarSet MakeSet(const QList<CVarItem> &items) {
    CVarSet set;
    set.m_nSoft = 3;
    set.m_nNo = 7;
    for (const CVarItem &item : items)
        set.m_vars.Add(item);
    return set;
}

// Joins the four columns of each row as name=formula/type/note. The type column holds words, not
// the stored number: 4 reads 数值, 5 reads 字符 and 100 reads 自动, so CVarItem("#a", "1+1", 4, "two")
// gives "#a=1+1/数值/two". An empty note leaves a trailing slash.
QStringList Rows(const CVarTableDlg &dlg) {
    QStringList rows;
    for (int i = 0; i < dlg.m_list->GetItemCount(); ++i)
        rows << dlg.m_list->GetItemText(i, 0) + u'=' + dlg.m_list->GetItemText(i, 1) + u'/' +
                    dlg.m_list->GetItemText(i, 2) + u'/' + dlg.m_list->GetItemText(i, 3);
    return rows;
}

QList<int> Selected(const CVarTableDlg &dlg) {
    QList<int> rows;
    dlg.m_list->GetSelectedIndices(rows);
    return rows;
}

class VarTableDlgTest : public ::testing::Test {
protected:
    // Can be called again within a test: the new dialog replaces and destroys the earlier one. The
    // dialog is shown without a modal loop, so the test keeps control and sends the clicks itself.
    void Open(const CVarSet &set) {
        m_dlg = std::make_unique<CVarTableDlg>(set, nullptr);
        m_dlg->show();
        // Row rectangles and clicks need a window that is really on screen. A failed ASSERT leaves
        // only this helper; the calling test runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    }
    // visualItemRect gives viewport coordinates, so the click must go to the viewport and not to
    // the list itself. With ControlModifier the row is added to the selection instead of replacing
    // it.
    void ClickRow(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        CVarListCtrl *list = m_dlg->m_list;
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, rect.center());
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(m_dlg->m_list, Qt::Key(key), mods);
    }
    std::unique_ptr<CVarTableDlg> m_dlg;
};

TEST_F(VarTableDlgTest, NewCopiesTheSelectedRowButNotItsNameAndChangeKeepsThePlace) {
    Open(MakeSet({CVarItem("#a", "1+1", 4, "two"), CVarItem("#b", "\"x\"", 5, "text")}));
    EXPECT_EQ(Rows(*m_dlg), QStringList({"#a=1+1/数值/two", "#b=\"x\"/字符/text"}));
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes;
    // The handlers answer the edit dialogs in order, the first for New and the second for Change.
    // They must be in place before the buttons are clicked, because the dialog opens and closes
    // inside the click.
    dialogs
        .Then([](QDialog &d) {
            auto &edit = static_cast<CVarEditDlg &>(d);
            EXPECT_EQ(d.windowTitle(), QString("新增变量"));
            // Formula, type and note come from the selected row #b, but the name holds just the
            // leading "#", as a copied name would already be in use.
            EXPECT_EQ(edit.m_editName->text(), "#");
            EXPECT_EQ(edit.m_editFormula->toPlainText(), "\"x\"");
            EXPECT_TRUE(edit.m_radioText->isChecked());
            EXPECT_EQ(edit.m_editNote->text(), "text");
            // A name in use is refused with the dialog kept open; then a free one is taken.
            QTest::keyClick(edit.m_editName, Qt::Key_End);
            // Makes the name "#b", which row 1 has. The "2" typed after the refusal turns the same
            // text into the free name "#b2".
            QTest::keyClicks(edit.m_editName, "b");
            QTest::mouseClick(edit.findChild<QPushButton *>("1062"), Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            QTest::keyClicks(edit.m_editName, "2");
            // A radio button reacts only over its mark and label, so the click is put near the
            // left edge; the middle of a wide button could miss both.
            QTest::mouseClick(edit.m_radioAuto, Qt::LeftButton, {},
                              QPoint(8, edit.m_radioAuto->height() / 2));
            QTest::mouseClick(edit.findChild<QPushButton *>("1062"), Qt::LeftButton);
        })
        .Then([](QDialog &d) {
            auto &edit = static_cast<CVarEditDlg &>(d);
            EXPECT_EQ(d.windowTitle(), QString("修改变量"));
            EXPECT_EQ(edit.m_editName->text(), "#a");
            EXPECT_TRUE(edit.m_radioNumber->isChecked());
            // Without the selection the typed text would be inserted into the old formula "1+1"
            // instead of replacing it.
            edit.m_editFormula->selectAll();
            QTest::keyClicks(edit.m_editFormula, "3*4");
            QTest::mouseClick(edit.findChild<QPushButton *>("1062"), Qt::LeftButton);
        });
    ClickRow(1);
    QTest::mouseClick(m_dlg->m_btnNew, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList({"变量名“#b”已被使用！"}));
    // The new row goes to the end, not next to the row it was copied from, and takes over the
    // selection.
    EXPECT_EQ(Rows(*m_dlg), QStringList({"#a=1+1/数值/two", "#b=\"x\"/字符/text", "#b2=\"x\"/自动/text"}));
    EXPECT_EQ(Selected(*m_dlg), QList<int>({2}));
    ClickRow(0);
    QTest::mouseClick(m_dlg->m_btnModify, Qt::LeftButton);
    EXPECT_EQ(Rows(*m_dlg).first(), "#a=3*4/数值/two");
    EXPECT_EQ(Selected(*m_dlg), QList<int>({0}));
    // The checks inside the handlers count only if the handlers ran, so both runs are confirmed
    // here.
    EXPECT_EQ(dialogs.Runs().size(), 2);
}

TEST_F(VarTableDlgTest, DeleteSelectsTheRowThatTookThePlaceAndEmptyListDisablesTheButtons) {
    Open(MakeSet({CVarItem("#a", "1", 4, ""), CVarItem("#b", "2", 4, ""), CVarItem("#c", "3", 4, ""),
                  CVarItem("#d", "4", 4, "")}));
    EXPECT_FALSE(m_dlg->m_btnModify->isEnabled());
    EXPECT_FALSE(m_dlg->m_btnDelete->isEnabled());
    ClickRow(1);
    ClickRow(2, Qt::ControlModifier);
    EXPECT_FALSE(m_dlg->m_btnModify->isEnabled()); // two rows
    EXPECT_TRUE(m_dlg->m_btnDelete->isEnabled());
    // Rows 1 and 2 go together. #d moves up from row 3 to row 1, the place of the first deleted
    // row, and is selected there; with one row selected, Change is enabled again.
    Key(Qt::Key_Delete);
    EXPECT_EQ(Rows(*m_dlg), QStringList({"#a=1/数值/", "#d=4/数值/"}));
    EXPECT_EQ(Selected(*m_dlg), QList<int>({1}));
    EXPECT_TRUE(m_dlg->m_btnModify->isEnabled());
    // Deleting the last row selects the new last row.
    QTest::mouseClick(m_dlg->m_btnDelete, Qt::LeftButton);
    // Row 1 was deleted and nothing moved up into its place, so the selection falls back to row 0.
    EXPECT_EQ(Selected(*m_dlg), QList<int>({0}));
    QTest::mouseClick(m_dlg->m_btnDelete, Qt::LeftButton);
    EXPECT_EQ(m_dlg->m_list->GetItemCount(), 0);
    EXPECT_TRUE(Selected(*m_dlg).isEmpty());
    EXPECT_FALSE(m_dlg->m_btnModify->isEnabled());
    EXPECT_FALSE(m_dlg->m_btnDelete->isEnabled());
}

TEST_F(VarTableDlgTest, PastedNamesThatExistAreReplacedOnlyWhenConfirmed) {
    Open(MakeSet({CVarItem("#a", "1", 4, "one"), CVarItem("#b", "2", 4, "two")}));
    ClickRow(0);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    // Each variable is copied as four lines, name, formula, type and note, each closed by a line
    // end. The type is the stored number and not the word shown in the list.
    EXPECT_EQ(platform::GetClipboardString(523), std::optional<QString>("#a\n1\n4\none\n#b\n2\n4\ntwo\n"));

    // Another set's copy: #a changed, #b changed, #n new.
    platform::SetClipboardString(523, "#a\nA\n5\nnew a\n#b\nB\n5\nnew b\n#n\nN\n100\nnew\n");
    // The answers are used in the order of the questions: Yes replaces #a, No keeps #b. #n is a
    // new name and is added without a question, so two answers are enough.
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDNO});
    Key(Qt::Key_V, Qt::ControlModifier);
    // An ASSERT, because the next line reads the first box and must not do so on an empty list.
    ASSERT_EQ(boxes.Shown().size(), 2);
    EXPECT_EQ(boxes.Shown().first().caption, QString("黄牌警告："));
    EXPECT_EQ(boxes.Texts(), QStringList({"变量“#a”已存在，覆盖它吗？", "变量“#b”已存在，覆盖它吗？"}));
    EXPECT_EQ(Rows(*m_dlg), QStringList({"#a=A/字符/new a", "#b=2/数值/two", "#n=N/自动/new"}));
    // Just the added row is selected; #a, though replaced, is not.
    EXPECT_EQ(Selected(*m_dlg), QList<int>({2}));
    // A text without a line end pastes nothing.
    platform::SetClipboardString(523, "#x");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_dlg->m_list->GetItemCount(), 3);
}

TEST_F(VarTableDlgTest, DefaultsAskOnlyWhenTheSetHoldsVariables) {
    // The system set's defaults need no module to supply them.
    CVarSet system;
    Open(system);
    {
        platform::ScriptedMessageBoxes boxes;
        // The set is still empty, so nothing can be lost and the three defaults come in without a
        // question.
        m_dlg->m_list->OnCommand(CVarListCtrl::ID_DEFAULTS);
        EXPECT_TRUE(boxes.Shown().isEmpty());
    }
    EXPECT_EQ(m_dlg->m_list->GetItemCount(), 3);
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        ClickRow(0);
        // One default is deleted first so that the refusal can be seen: two rows stay after No,
        // while taking the defaults would bring back three.
        QTest::mouseClick(m_dlg->m_btnDelete, Qt::LeftButton);
        m_dlg->m_list->OnCommand(CVarListCtrl::ID_DEFAULTS);
        EXPECT_EQ(boxes.Texts(), QStringList({"取默认值时将先清除当前变量表，继续吗？"}));
        EXPECT_EQ(m_dlg->m_list->GetItemCount(), 2);
    }
}

TEST_F(VarTableDlgTest, OkHandsBackTheEditedSetAndCancelNothing) {
    const CVarSet given = MakeSet({CVarItem("#a", "1", 4, ""), CVarItem("#b", "2", 4, "")});
    Open(given);
    ClickRow(0);
    Key(Qt::Key_Delete);
    // The buttons are found by object name: "2" cancels and "1" accepts.
    QTest::mouseClick(m_dlg->findChild<QPushButton *>("2"), Qt::LeftButton);
    EXPECT_EQ(m_dlg->result(), QDialog::Rejected);
    // The deletion was made in the dialog, yet the result set stays empty because Cancel fills in
    // nothing.
    EXPECT_TRUE(m_dlg->m_resultSet.m_vars.GetSize() == 0);

    // The second dialog starts from the same set and has both rows again, whatever was deleted in
    // the first.
    Open(given);
    ClickRow(0);
    Key(Qt::Key_Delete);
    QTest::mouseClick(m_dlg->findChild<QPushButton *>("1"), Qt::LeftButton);
    EXPECT_EQ(m_dlg->result(), QDialog::Accepted);
    EXPECT_EQ(m_dlg->m_resultSet.m_nSoft, 3);
    EXPECT_EQ(m_dlg->m_resultSet.m_nNo, 7);
    // An ASSERT, since the next line reads element 0.
    ASSERT_EQ(m_dlg->m_resultSet.m_vars.GetSize(), 1);
    EXPECT_EQ(m_dlg->m_resultSet.m_vars[0].m_strVar, "#b");
    EXPECT_EQ(given.m_vars.GetSize(), 2);
}

} // namespace
