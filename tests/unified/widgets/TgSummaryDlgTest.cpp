// The module menu's commands by their rights, the ones this version lacks, and the summary run
// from its menu command through its dialog: the month picked, the range clicked, the rows written.
#include "tests/unified/UnifiedFixture.h"

#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/ModalDialog.h"
#include "unified/widgets/TgSummaryDlg.h"
#include "unified/widgets/UnifiedCommands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using platform::ScriptedDialogs;
using platform::ScriptedMessageBoxes;

class TgSummaryDlgTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        // One operator per right of the menu.
        for (const UnifiedMenuCommand &command : kUnifiedMenuCommands) {
            const QString opno = QStringLiteral("3") + QLatin1String(command.right).right(2);
            Exec(*m_central, "Insert Into OPR(OPNO,NA,PSD) Values(?,'操作员','')", {opno});
            Exec(*m_central, "Insert Into PWR(OPNO,PWR) Values(?,?)", {opno, QLatin1String(command.right)});
        }
        m_path = m_central->GetName();
    }
    void Login(const QString &opno) {
        ASSERT_TRUE(m_app.GetLoginSession().Open(m_path, opno, false, QStringLiteral("hsd")));
        m_app.GetLoginSession().LoadRights();
    }
    void TearDown() override { m_app.GetLoginSession().CloseDatabase(); }

    CTqhsWinApp m_app;
    QString m_path;
};

TEST_F(TgSummaryDlgTest, EachCommandFollowsItsOwnRight) {
    InstallUnifiedCommands(m_app);
    for (const UnifiedMenuCommand &holder : kUnifiedMenuCommands) {
        Login(QStringLiteral("3") + QLatin1String(holder.right).right(2));
        for (const UnifiedMenuCommand &command : kUnifiedMenuCommands)
            EXPECT_EQ(m_app.QueryCommandState(command.id).IsEnabled(), command.id == holder.id)
                << holder.right << " " << command.id;
    }
    // A command this version does not have says so.
    Login(QStringLiteral("319"));
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(m_app.ExecuteCommand(43915));
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("本版本未提供此功能！")}));
}

TEST_F(TgSummaryDlgTest, SummaryFromTheMenuWritesTheChosenMonth) {
    // One income item linked to subject 4010 of unit 1, whose month 5 has a posted and an
    // unposted line.
    AddSubjects(*m_central, "Lkx", {"01", "0101", "010101"});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'拨款收入','00')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,1,'1','4010')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,1,'1','010101')");
    Exec(*m_unit1, "Create Table SUBT (KNO CHAR(25),NA CHAR(30))");
    Exec(*m_unit1, "Create Table P0 (KNO CHAR(25),F LONG,MY DOUBLE,MK CHAR(1),TT CHAR(2))");
    AddSubjects(*m_unit1, "SUBT", {"4010"});
    Exec(*m_unit1, "Insert Into P0(KNO,F,MY,MK,TT) Values('4010',-1,300,'4','05')");
    Exec(*m_unit1, "Insert Into P0(KNO,F,MY,MK,TT) Values('4010',-1,20.5,'0','05')");
    m_unit2->Close();
    InstallUnifiedCommands(m_app);
    Login(QStringLiteral("311"));
    QStringList shown;
    ScriptedMessageBoxes boxes; // unit 2 has no lines table: its failure is said
    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CTgSummaryDlg &>(d);
        EXPECT_TRUE(dlg.m_radioAll->isChecked());
        dlg.m_comboMonth->setCurrentIndex(4);
        QTest::mouseClick(dlg.m_radioPosted, Qt::LeftButton);
        QTest::mouseClick(dlg.m_btnSummarise, Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible()); // open for another month
        shown << dlg.m_editUnit->text();
        QTest::mouseClick(dlg.m_radioAll, Qt::LeftButton);
        QTest::mouseClick(dlg.m_btnSummarise, Qt::LeftButton);
        d.reject();
    });
    m_app.ExecuteCommand(ID_SUMMARISE_UNITS);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs()[0].title, QStringLiteral("从分户账套中汇总数据"));
    EXPECT_EQ(shown, QStringList({QStringLiteral("汇总结束")}));
    EXPECT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(Column(*m_central, "Select Round(My*100,0) From P1 Where TT='05' And Dw=1 And F=-1"), "32050");
    EXPECT_EQ(Column(*m_central, "Select CsVal From SysCsTab Where Cs=9106"), "0");
}

} // namespace
