// The data relation dialogs on a year file with its related inventory file: the item dialog's
// checks of subject and keys as a table of typed relations confirmed one after another (each
// refusal names the field and keeps everything as it was), the relations dialog's lists, adding
// from the selected relation, deleting, the completeness check, and a related file that cannot
// be opened.
#include "generator/widgets/DataRelationsDlg.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/generator/GeneratorFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

class DataRelationsDlgTest : public GeneratorFixture {
protected:
    void SetUp() override {
        GeneratorFixture::SetUp();
        AddSubjects({{"1131-01", "甲公司"}});
        m_inv->AddWarehouse("01", QStringLiteral("一库"));
        m_inv->AddWarehouse("02", QStringLiteral("二库"));
        m_inv->AddGoods("G1", QStringLiteral("商品"));
        m_inv->AddGoods("G1-1", QStringLiteral("商品一"));
        m_inv->AddCustomer(1, "0102", QStringLiteral("客户"));
        m_inv->AddCustomer(0, "0201", QStringLiteral("供应商"));
        ASSERT_TRUE(Settings().OpenRelatedDataFile(0, m_related));
    }
    QStringList Relations(int category) {
        CDataRelationArray relations;
        Settings().LoadDataRelations(0, category, relations);
        QStringList out;
        for (const CDataRelation &r : relations)
            out << r.mid(0, 3).join('|');
        return out;
    }
    QString Mark(const QString &subject) {
        return QueryStringValue(Db(), QStringLiteral("Select OP From SUBT Where KNO=?"), {subject});
    }
    const CInvOperator m_op{QStringLiteral("102"), QStringLiteral("0127 ")};
    platform::Database m_related;
};

TEST_F(DataRelationsDlgTest, TheItemDialogChecksTheSubjectAndEachKeyBeforeItStores) {
    Relate(7, "2121", "0102"); // another category's relation: 2121 carries mark 0
    struct Case {
        const char *what;
        int category;
        bool add;
        QStringList unchanged, typed;
        const char *message;   // nullptr: accepted
        int focus;             // the field that keeps the focus when refused
        QStringList relations; // of the category afterwards
        int logRows;           // rows the log holds afterwards
    };
    const Case cases[] = {
        {"no subject", 0, true, {}, {"", "01", ""}, "会计科目不能为空！", 0, {}, 0},
        {"unknown subject", 0, true, {}, {"9999", "01", ""}, "符合条件的会计科目不存在！", 0, {}, 0},
        {"a subject whose child is free",
         7,
         true,
         {},
         {"1131", "0102"},
         "符合条件的会计科目不存在！",
         0,
         {"2121|0102|"},
         0},
        {"unknown warehouse", 0, true, {}, {"1211", "09", ""}, "符合条件的对应科目不存在！", 1, {}, 0},
        {"unknown goods", 0, true, {}, {"1211", "01", "G9"}, "符合条件的对应科目不存在！", 2, {}, 0},
        {"warehouse, every goods item", 0, true, {}, {"1211", "01", ""}, nullptr, -1, {"1211|01|"}, 1},
        {"the same keys again", 0, true, {}, {"1001", "01", ""}, "对应关联项重复！", 0, {"1211|01|"}, 1},
        {"goods group of another warehouse",
         0,
         true,
         {},
         {"1211", "02", "G1"},
         nullptr,
         -1,
         {"1211|01|", "1211|02|G1"},
         2},
        {"a supplier as a customer",
         7,
         true,
         {},
         {"1131-01", "0201"},
         "符合条件的对应科目不存在！",
         1,
         {"2121|0102|"},
         2},
        {"every customer", 7, true, {}, {"1131-01", ""}, nullptr, -1, {"1131-01||", "2121|0102|"}, 3},
        {"confirmed unchanged",
         0,
         false,
         {"1211", "02", "G1"},
         {"1211", "02", "G1"},
         nullptr,
         -1,
         {"1211|01|", "1211|02|G1"},
         3},
        {"changed onto existing keys",
         0,
         false,
         {"1211", "02", "G1"},
         {"1211", "01", ""},
         "对应关联项重复！",
         0,
         {"1211|01|", "1211|02|G1"},
         3},
        {"changed",
         0,
         false,
         {"1211", "02", "G1"},
         {"1211", "02", "G1-1"},
         nullptr,
         -1,
         {"1211|01|", "1211|02|G1-1"},
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        const int keys = Settings().m_dataSources.at(0).categories.at(c.category).keyLabels.size();
        CDataRelationItemDlg dlg(keys, m_settings, m_related, m_log, m_op);
        dlg.m_nCategory = c.category;
        dlg.m_bAdd = c.add;
        dlg.m_relation = c.unchanged;
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        ASSERT_EQ(dlg.m_edits.size(), keys + 1);
        for (int i = 0; i <= keys; ++i) {
            dlg.m_edits[i]->clear();
            QTest::keyClicks(dlg.m_edits[i], c.typed.value(i));
        }
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        if (c.message) {
            EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.focusWidget(), dlg.m_edits.value(c.focus));
        } else {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('/').toStdString();
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
        }
        EXPECT_EQ(Relations(c.category), c.relations);
        EXPECT_EQ(m_log.rows.size(), c.logRows);
    }
    EXPECT_EQ(m_log.rows.last(), (CRecordedLog::Row{110, QString()}));
    // The subjects carry their category's mark.
    EXPECT_EQ(Mark("1211"), "1");
    EXPECT_EQ(Mark("1131-01"), "0");
}

TEST_F(DataRelationsDlgTest, TheRelationsDialogListsAddsFromTheSelectionDeletesAndChecks) {
    Relate(0, "1211", "01");
    CDataRelationsDlg dlg(Db(), m_log, m_op);
    dlg.show();
    EXPECT_TRUE(dlg.m_sourceBox->currentText().startsWith(QStringLiteral("存货账套  ")));
    ASSERT_EQ(dlg.m_categories->topLevelItemCount(), 11);
    EXPECT_EQ(dlg.m_categories->GetFirstSelectedItem(), 0);
    ASSERT_EQ(dlg.m_relations->columnCount(), 3);
    EXPECT_EQ(dlg.m_relations->headerItem()->text(2), QStringLiteral("存    货"));
    ASSERT_EQ(dlg.m_relations->topLevelItemCount(), 1);

    // New starts from the selected relation: another goods key makes a second relation; the next
    // dialog starts from the relation just confirmed (not from another row with its subject) and
    // makes a third; the last is cancelled. Each save says what it stored, once.
    QTest::mouseClick(dlg.m_relations->viewport(), Qt::LeftButton, {},
                      dlg.m_relations->visualItemRect(dlg.m_relations->topLevelItem(0)).center());
    platform::ScriptedDialogs dialogs;
    platform::ScopedActionReports reports;
    QString caption;
    QStringList startedWith;
    const auto addWith = [&](const char *goods) {
        return [&, goods](QDialog &d) {
            auto &item = static_cast<CDataRelationItemDlg &>(d);
            caption = item.windowTitle();
            startedWith << item.m_edits[0]->text() + '|' + item.m_edits[1]->text() + '|' +
                               item.m_edits[2]->text();
            item.m_edits[2]->setText(QString::fromLatin1(goods));
            QTest::mouseClick(item.OkButton(), Qt::LeftButton);
        };
    };
    dialogs.Then(addWith("G1"));
    dialogs.Then(addWith("G1-1"));
    dialogs.Reject();
    dlg.m_relations->OnCommand(ListCmd::New);
    EXPECT_EQ(caption, QStringLiteral("增加凭证生成器数据关联项"));
    EXPECT_EQ(startedWith, QStringList({"1211|01|", "1211|01|G1"}));
    EXPECT_EQ(Relations(0), QStringList({"1211|01|", "1211|01|G1", "1211|01|G1-1"}));
    EXPECT_EQ(dlg.m_relations->topLevelItemCount(), 3);
    EXPECT_EQ(dlg.m_relations->GetFirstSelectedItem(), 2);
    EXPECT_EQ(reports.Texts(), QStringList({QStringLiteral("已存盘：数据关联 存货(资产类) 1211 01 G1"),
                                            QStringLiteral("已存盘：数据关联 存货(资产类) 1211 01 G1-1")}));
    Settings().DeleteDataRelation(0, 0, {"1211", "01", "G1-1"});
    dlg.m_relations->Reload();

    // The category list's check names what no relation covers.
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_TRUE(dlg.m_categories->IsCommandEnabled(ListCmd::Open));
        QTest::keyClick(dlg.m_categories, Qt::Key_Return);
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts().first().startsWith(QStringLiteral("关联“01 G1 ”和“01  ”存在包含关系！")))
            << boxes.Texts().first().toStdString();
    }

    // Deleting asks first; the row below moves up into the selection.
    QTest::mouseClick(dlg.m_relations->viewport(), Qt::LeftButton, {},
                      dlg.m_relations->visualItemRect(dlg.m_relations->topLevelItem(0)).center());
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDYES});
        dlg.m_relations->OnCommand(ListCmd::Delete);
        EXPECT_EQ(Relations(0).size(), 2);
        dlg.m_relations->OnCommand(ListCmd::Delete);
        EXPECT_EQ(boxes.Texts(), QStringList({"真的要删除吗？", "真的要删除吗？"}));
    }
    EXPECT_EQ(Relations(0), QStringList({"1211|01|G1"}));
    EXPECT_EQ(dlg.m_relations->GetFirstSelectedItem(), 0);
    EXPECT_EQ(reports.Last(), QStringLiteral("已删除：数据关联 存货(资产类) 1211 01"));
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{110, QString()}, {110, QString()}, {110, QString()}}));

    // Another category shows its own relations and columns.
    QTest::mouseClick(dlg.m_categories->viewport(), Qt::LeftButton, {},
                      dlg.m_categories->visualItemRect(dlg.m_categories->topLevelItem(7)).center());
    EXPECT_EQ(dlg.m_relations->columnCount(), 2);
    EXPECT_EQ(dlg.m_relations->topLevelItemCount(), 0);
}

// A change refused because another window changed the relation meanwhile, the item dialog then
// left with 取消: the list is read again, and opening the relation once more starts from what is
// stored, not from the list as it was.
TEST_F(DataRelationsDlgTest, AfterARefusedChangeTheListShowsWhatIsStored) {
    AddSubjects({{"1002", "银行存款"}});
    Relate(0, "1211", "01");
    CDataRelationsDlg dlg(Db(), m_log, m_op);
    dlg.show();
    ASSERT_EQ(dlg.m_relations->topLevelItemCount(), 1);
    QTest::mouseClick(dlg.m_relations->viewport(), Qt::LeftButton, {},
                      dlg.m_relations->visualItemRect(dlg.m_relations->topLevelItem(0)).center());
    // Another copy stores 1002 for the relation while this list still shows 1211 (a window of this
    // program that stored it would have had the list read again).
    Exec("Update PzMakerKno Set ZWNO='1002' Where ZWNO='1211'");
    ASSERT_EQ(dlg.m_relations->topLevelItem(0)->text(0), QStringLiteral("1211"));

    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    QStringList openedWith;
    const auto change = [&](bool confirm) {
        return [&, confirm](QDialog &d) {
            auto &item = static_cast<CDataRelationItemDlg &>(d);
            openedWith << item.m_edits[0]->text();
            if (!confirm) {
                item.reject();
                return;
            }
            item.m_edits[2]->setText(QStringLiteral("G1"));
            QTest::mouseClick(item.OkButton(), Qt::LeftButton);
            ASSERT_TRUE(item.isVisible()); // refused: the dialog stays open
            item.reject();
        };
    };
    dialogs.Then(change(true));
    dialogs.Then(change(false));
    dlg.m_relations->OnCommand(ListCmd::Modify);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(
        boxes.Texts().first().startsWith(QStringLiteral("数据关联“存货(资产类) 1211 01”已被其他窗口")))
        << boxes.Texts().first().toStdString();
    EXPECT_EQ(Relations(0), QStringList({"1002|01|"}));
    ASSERT_EQ(dlg.m_relations->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.m_relations->topLevelItem(0)->text(0), QStringLiteral("1002"));
    EXPECT_EQ(dlg.m_relations->GetFirstSelectedItem(), 0);

    dlg.m_relations->OnCommand(ListCmd::Modify);
    EXPECT_EQ(openedWith, QStringList({"1211", "1002"}));
    EXPECT_EQ(boxes.Texts().size(), 1);
}

TEST_F(DataRelationsDlgTest, WithoutTheRelatedFileTheRelationsCannotBeEdited) {
    m_related.Close();
    m_inv.reset();
    const QString path = File().Folder() + QStringLiteral("/2026.CHD");
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    platform::ScriptedMessageBoxes boxes;
    CDataRelationsDlg dlg(Db(), m_log, m_op);
    dlg.show();
    EXPECT_EQ(dlg.m_categories->topLevelItemCount(), 11);
    EXPECT_FALSE(dlg.m_relations->isEnabled());
    EXPECT_FALSE(dlg.m_categories->IsCommandEnabled(ListCmd::Open));
    QTest::keyClick(dlg.m_categories, Qt::Key_Return);
    EXPECT_TRUE(boxes.Shown().isEmpty());
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
}

} // namespace
