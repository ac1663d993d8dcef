// The generator's set-up dialogs on a year file: the data-file dialog shows one labelled path
// per data source and stores it with its back-link on confirmation; the generator dialog selects
// the stored generator, and confirming another one stores it.
#include "app/DataAccess.h"
#include "generator/widgets/GeneratorSetupDlg.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/generator/GeneratorFixture.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/FilterEdit.h"

#include <QDir>
#include <QLabel>
#include <QTest>

namespace {

class SetupDlgTest : public GeneratorFixture {
protected:
    CRecordedLog m_log;
};

TEST_F(SetupDlgTest, SourcesDialogShowsAndStoresThePath) {
    platform::ScriptedMessageBoxes boxes;
    CGeneratorSourcesDlg dlg(Db(), m_log, QStringLiteral("0126 "));
    dlg.show();
    ASSERT_EQ(dlg.m_labels.size(), 1);
    EXPECT_EQ(dlg.m_labels.at(0)->text(), QStringLiteral("存货账套："));
    EXPECT_EQ(dlg.m_edits.at(0)->text(), "./*.CHD");
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(CSysCsRecord(&Db()).GetValue(CPzMakerSettings::kPathCs, 0), "./*.CHD");
    EXPECT_FALSE(InvText(QStringLiteral("Select CsVal From SysCsTab Where Cs=0 And CsN=0")).isEmpty());

    // A path that leads nowhere keeps the dialog open and the stored path.
    CGeneratorSourcesDlg again(Db(), m_log, QStringLiteral("0126 "));
    again.show();
    again.m_edits.at(0)->setText("./x/*.CHD");
    QTest::mouseClick(again.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(CSysCsRecord(&Db()).GetValue(CPzMakerSettings::kPathCs, 0), "./*.CHD");
    EXPECT_EQ(boxes.Texts(),
              QStringList{"数据文件“./x/*.CHD”描述不正确！\n文件“" +
                          QDir::toNativeSeparators(File().Folder() + "x/2026.CHD") + "”不存在。"});
    EXPECT_EQ(m_log.rows.size(), 2); // the refused OK is logged as well

    // Confirmed as shown while another copy pointed the source elsewhere: that path stays, and
    // the confirmation says nothing was changed.
    CGeneratorSourcesDlg shown(Db(), m_log, QStringLiteral("0126 "));
    shown.show();
    CSysCsRecord row;
    row.Set(CPzMakerSettings::kPathCs, 0, QStringLiteral("存货账套"), "./other/*.CHD");
    CSysCsRecord(&Db()).Delete(CPzMakerSettings::kPathCs, 0);
    CSysCsRecord(&Db()).Insert(row);
    platform::ScopedActionReports reports;
    QTest::mouseClick(shown.OkButton(), Qt::LeftButton);
    EXPECT_EQ(shown.result(), QDialog::Accepted);
    EXPECT_EQ(CSysCsRecord(&Db()).GetValue(CPzMakerSettings::kPathCs, 0), "./other/*.CHD");
    EXPECT_EQ(reports.Texts(), QStringList{"未存盘：凭证生成器的数据源文件（未修改）"});
    EXPECT_EQ(m_log.rows.size(), 3); // and so is the OK that stored nothing
}

TEST_F(SetupDlgTest, ChooseGeneratorSelectsTheStoredOneAndStoresTheChoice) {
    UseGenerator(2);
    CChooseGeneratorDlg dlg(Db(), m_log, QStringLiteral("0128 "));
    dlg.show();
    ASSERT_EQ(dlg.m_list->topLevelItemCount(), CPzMakerSettings::kGeneratorCount);
    EXPECT_EQ(dlg.m_list->GetFirstSelectedItem(), 2);
    EXPECT_EQ(dlg.m_list->topLevelItem(2)->text(0), QStringLiteral("内部调拨成本"));
    // Another copy chooses 4 while the dialog shows 2: the unchanged confirmation keeps 4.
    UseGenerator(4);
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(Settings().ReadGeneratorInUse(), 4);
    EXPECT_TRUE(m_log.rows.isEmpty()); // unchanged: nothing stored or logged

    CChooseGeneratorDlg other(Db(), m_log, QStringLiteral("0128 "));
    other.show();
    // The row clicked, then Enter: the list opens (chooses) it and the dialog closes.
    QTest::mouseClick(other.m_list->viewport(), Qt::LeftButton, {},
                      other.m_list->visualItemRect(other.m_list->topLevelItem(6)).center());
    QTest::keyClick(other.m_list, Qt::Key_Return);
    EXPECT_EQ(other.result(), QDialog::Accepted);
    EXPECT_EQ(Settings().ReadGeneratorInUse(), 6);
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{111, QString()}}));
}

} // namespace
