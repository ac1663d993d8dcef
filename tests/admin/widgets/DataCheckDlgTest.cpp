// The data-relation check dialog: a check of the selected rows only, then of every row, the
// states kept by subject number across a reload, a copied subject pasted under the next number,
// and the commands an operator's rights allow.
#include "admin/widgets/DataCheckDlg.h"

#include "accounting/ZwDataType.h"
#include "app/LoginSession.h"
#include "platform/message/MessageService.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/ListServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DataCheckDlgTest : public YearFileFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_zw}; }
    void SetUp() override {
        YearFileFixture::SetUp();
        File().AddOperator("103", "检测员", {"0003", "0004"});
        File().AddOperator("104", "只检测", {"0003"});
        ASSERT_TRUE(SaveCheckSubject(Db(), {1, "平", "0.05"}, 0));
        ASSERT_TRUE(SaveCheckSubject(Db(), {2, "不平", "0.5"}, 0));
        ASSERT_TRUE(SaveCheckSubject(Db(), {3, "错", "nosuch(1)"}, 0));
    }
    void TearDown() override {
        m_login.CloseDatabase();
        YearFileFixture::TearDown();
    }
    void Login(const char *opno) {
        ASSERT_TRUE(m_login.Open(File().Path(), opno, false, "hsd"));
        m_login.LoadRights();
    }
    static void Select(CDataCheckDlg &dlg, QList<int> rows) {
        dlg.m_list->clearSelection();
        for (int row : rows)
            dlg.m_list->topLevelItem(row)->setSelected(true);
    }
    CZwDataType m_zw;
    CLoginSession m_login;
};

TEST_F(DataCheckDlgTest, ChecksSelectedRowsThenAllAndKeepsStatesByNumber) {
    Login("103");
    CDataCheckDlg dlg(m_login, {});
    dlg.show();
    ASSERT_EQ(dlg.m_list->GetItemCount(), 4);
    EXPECT_EQ(dlg.m_month->count(), 12);
    EXPECT_EQ(dlg.m_month->itemText(2), QStringLiteral("3  月"));
    EXPECT_EQ(dlg.m_states, (QList<int>{0, 0, 0, 0}));

    Select(dlg, {1, 2});
    dlg.m_btnCheck->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_states, (QList<int>{kNotChecked, kPassed, kFailed, kNotChecked}));
    Select(dlg, {});
    dlg.m_btnCheck->click();
    EXPECT_EQ(dlg.m_states, (QList<int>{kPassed, kPassed, kFailed, kNotANumber}));

    // A subject copied and pasted comes under the next number, unchecked; the others keep
    // their states.
    Select(dlg, {1});
    dlg.m_list->OnCommand(ListCmd::Copy);
    ASSERT_TRUE(dlg.m_list->IsCommandEnabled(ListCmd::Paste));
    dlg.m_list->OnCommand(ListCmd::Paste);
    ASSERT_EQ(dlg.m_list->GetItemCount(), 5);
    EXPECT_EQ(dlg.m_list->GetItemText(4, 0), "4");
    EXPECT_EQ(dlg.m_list->GetItemText(4, 2), "0.05");
    EXPECT_EQ(dlg.m_list->SelectedNumbers(), QList<int>{4});
    EXPECT_EQ(dlg.m_states, (QList<int>{kPassed, kPassed, kFailed, kNotANumber, kNotChecked}));

    // Deleting asks first; the row below takes the selection.
    Select(dlg, {2});
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        dlg.m_list->OnCommand(ListCmd::Delete);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("真的以删除此主题吗？")});
    }
    EXPECT_FALSE(CheckSubjectExists(Db(), 2));
    EXPECT_EQ(dlg.m_list->SelectedNumbers(), QList<int>{3});
    EXPECT_EQ(dlg.m_states, (QList<int>{kPassed, kPassed, kNotANumber, kNotChecked}));
}

// A click on a subject's 确认 saves it once: the new subject is stored and nothing is said.
TEST_F(DataCheckDlgTest, ConfirmSavesANewSubjectOnce) {
    CCheckSubjectDlg dlg(Db(), {NextCheckSubjectNumber(Db()), QString(), QString()}, 0);
    dlg.show();
    dlg.m_editTitle->setText(QStringLiteral("新"));
    dlg.m_editFormula->setText(QStringLiteral("0"));
    QPushButton *ok = nullptr;
    for (QPushButton *b : dlg.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("&S.确认"))
            ok = b;
    ASSERT_NE(ok, nullptr);
    platform::ScriptedMessageBoxes boxes;
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(LoadCheckSubjects(Db()).size(), 5);
    EXPECT_TRUE(CheckSubjectExists(Db(), 4));
}

TEST_F(DataCheckDlgTest, RightsDecideTheCommands) {
    Login("104");
    CDataCheckDlg dlg(m_login, {});
    dlg.show();
    Select(dlg, {1});
    struct Case {
        int id;
        bool enabled;
    };
    const Case cases[] = {{ListCmd::New, false},    {ListCmd::Open, true}, {ListCmd::Modify, false},
                          {ListCmd::Delete, false}, {ListCmd::Cut, false}, {ListCmd::Copy, true}};
    for (const Case &c : cases)
        EXPECT_EQ(dlg.m_list->IsCommandEnabled(c.id), c.enabled) << c.id;
    // The built-in check is neither changed nor deleted, whoever asks.
    m_login.CloseDatabase();
    Login("103");
    CDataCheckDlg full(m_login, {});
    full.show();
    Select(full, {0});
    EXPECT_FALSE(full.m_list->IsCommandEnabled(ListCmd::Modify));
    EXPECT_FALSE(full.m_list->IsCommandEnabled(ListCmd::Delete));
    Select(full, {1});
    EXPECT_TRUE(full.m_list->IsCommandEnabled(ListCmd::Modify));
}

} // namespace
