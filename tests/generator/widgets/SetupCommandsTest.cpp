// The generator's set-up commands in the running program: each needs its right, and the data
// relations command opens the relations dialog on the year file.
#include "generator/widgets/DataRelationsDlg.h"
#include "generator/widgets/GeneratorSetupDlg.h"
#include "platform/shell/ModalDialog.h"
#include "tests/frame/widgets/MainFrameFixture.h"
#include "tests/support/InventoryFile.h"

#include <QComboBox>

namespace {

// SetUp stores two operators with different rights and an inventory file before any program runs.
// A test then calls Start with an operator number, reads command states through Enabled, and calls
// StopApp before starting as the other operator.
class SetupCommandsTest : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0126"), QStringLiteral("0127"), QStringLiteral("0128")});
        File().AddOperator(QStringLiteral("104"), QStringLiteral("李四"), {QStringLiteral("0127")});
        m_inv = std::make_unique<TestInventoryFile>(File().Folder(), 2026);
    }
    // The base class tears down first, so m_inv outlives that step.
    void TearDown() override {
        MainFrameFixture::TearDown();
        m_inv.reset();
    }
    // The commands are installed on m_app, so StartApp has to come first.
    void Start(const QString &opno) {
        StartApp(opno);
        InstallGeneratorSetupCommands(*m_app);
    }
    bool Enabled(int id) { return m_app->QueryCommandState(id).IsEnabled(); }
    std::unique_ptr<TestInventoryFile> m_inv;
};

TEST_F(SetupCommandsTest, EachCommandNeedsItsRightAndTheRelationsCommandOpensTheRelations) {
    // Operator 104 holds only 0127, so of the three commands just 43709 is enabled.
    Start(QStringLiteral("104"));
    EXPECT_FALSE(Enabled(43708));
    EXPECT_TRUE(Enabled(43709));
    EXPECT_FALSE(Enabled(40010));
    platform::ScriptedDialogs dialogs;
    // If the scripted step never runs, -1 and false remain and fail the checks below.
    int categories = -1;
    bool editable = false;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CDataRelationsDlg &>(d);
        categories = dlg.m_categories->topLevelItemCount();
        editable = dlg.m_relations->isEnabled();
        d.reject();
    });
    m_app->ExecuteCommand(43709);
    // ASSERT stops the test here, before first() could read an empty list.
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs().first().className, "CDataRelationsDlg");
    EXPECT_EQ(categories, 11);
    EXPECT_TRUE(editable);
    StopApp();
    Start(QStringLiteral("103"));
    for (int id : {43708, 43709, 40010})
        EXPECT_TRUE(Enabled(id)) << id;
}

} // namespace
