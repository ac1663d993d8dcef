// The year-file information dialog: when OK may be pressed, the header written into the file
// and the login context, and the operation-log switch row.
#include "admin/widgets/YearFileInfoDlg.h"
#include "frame/widgets/TqhsWinApp.h"

#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "platform/message/ActionReport.h"
#include "platform/settings/Paths.h"
#include "platform/shell/MessageBox.h"
#include "tests/support/ScriptedApp.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(YearFileInfoDlgTest, HeaderAndLogSwitch) {
    TestYearFile file(2026);
    file.Db().Close();
    QTemporaryDir program;
    CFrameworkApp app;
    app.GetSystemDb().Create(program.filePath("norvan.PST"));
    app.GetSystemDb().Execute("CREATE TABLE SYSCSTAB(CS LONG,CSN LONG,CSNA CHAR(200),CSVAL CHAR(200))",
                              platform::dbFailOnError);
    app.GetLog().SetOn(true);
    ASSERT_TRUE(app.GetLoginSession().Open(file.Path(), "101", false, "hsd"));

    CYearFileInfoDlg dlg(&app.GetLoginSession());
    SetWindowApp(&dlg, &app);
    dlg.show();
    EXPECT_FALSE(dlg.m_btnOk->isEnabled()); // nothing changed
    EXPECT_TRUE(dlg.m_radioLogOn->isChecked());
    dlg.m_editUnitName->setText(QStringLiteral("西河镇中心校"));
    dlg.m_editUnitName->setCursorPosition(3);
    QTest::keyClick(dlg.m_editUnitName, '\'');
    EXPECT_EQ(dlg.m_editUnitName->text(), QStringLiteral("西河镇中心校")); // refused by the field's pattern
    EXPECT_TRUE(dlg.m_btnOk->isEnabled());
    dlg.m_editSupervisor->clear();
    EXPECT_FALSE(dlg.m_btnOk->isEnabled()); // a supervisor is needed
    dlg.m_editSupervisor->setText(QStringLiteral("周九"));
    dlg.m_radioLogOff->setChecked(true);

    platform::ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    // The save says what it stored, once for each of its two parts.
    EXPECT_EQ(reports.Texts(), (QStringList{QStringLiteral("已存盘：年度文件信息（西河镇中心校）"),
                                            QStringLiteral("已存盘：操作日志关闭")}));
    platform::Database &db = app.GetLoginSession().m_database;
    EXPECT_EQ(QueryStringValue(db, "SELECT Trim(NA) FROM SYSTAB"), QStringLiteral("西河镇中心校"));
    EXPECT_EQ(QueryStringValue(db, "SELECT Trim(KJ) FROM SYSTAB"), QStringLiteral("周九"));
    EXPECT_EQ(app.GetLoginSession().GetUnitName(), QStringLiteral("西河镇中心校"));
    EXPECT_FALSE(app.GetLog().IsOn());
    EXPECT_EQ(QueryStringValue(app.GetSystemDb(), "SELECT Trim(CsVal) FROM SysCsTab WHERE CS=0 And CSN=0"),
              "0");

    CYearFileInfoDlg again(&app.GetLoginSession());
    SetWindowApp(&again, &app);
    again.show();
    EXPECT_TRUE(again.m_radioLogOff->isChecked());
    again.m_radioLogOn->setChecked(true);
    again.accept();
    EXPECT_TRUE(app.GetLog().IsOn());
    EXPECT_EQ(QueryCount(app.GetSystemDb(), "SELECT Count(*) FROM SysCsTab WHERE CS=0"), 0);
    app.GetLoginSession().CloseDatabase();
}

// The dialog starts from the header as the file holds it when it opens, not as the login read it,
// and OK writes only the fields typed: an identification code another copy set after this copy's
// login stays. An OK with nothing changed writes nothing and says so.
TEST(YearFileInfoDlgTest, OkWritesOnlyTheFieldsTypedOverWhatTheFileHeldAtOpening) {
    TestYearFile file(2026);
    file.Db().Close();
    CFrameworkApp app;
    ASSERT_TRUE(app.GetLoginSession().Open(file.Path(), "101", false, "hsd"));
    platform::Database &db = app.GetLoginSession().m_database;
    // Another copy, after this one's login.
    db.Execute("Update SYSTAB Set AN='B2026',T1='李四'", platform::dbFailOnError);

    CYearFileInfoDlg dlg(&app.GetLoginSession());
    SetWindowApp(&dlg, &app);
    dlg.show();
    EXPECT_EQ(dlg.m_editIdentCode->text(), QStringLiteral("B2026"));
    EXPECT_FALSE(dlg.m_btnOk->isEnabled()); // nothing changed from what the file holds
    dlg.m_editUnitName->setText(QStringLiteral("西河镇中心校"));
    // And another copy again, while the dialog is open.
    db.Execute("Update SYSTAB Set AN='C2026'", platform::dbFailOnError);
    platform::ScopedActionReports reports;
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("已存盘：年度文件信息（西河镇中心校）")});
    EXPECT_EQ(QueryStringValue(db, "SELECT Trim(NA) FROM SYSTAB"), QStringLiteral("西河镇中心校"));
    EXPECT_EQ(QueryStringValue(db, "SELECT Trim(AN) FROM SYSTAB"), QStringLiteral("C2026"));
    EXPECT_EQ(QueryStringValue(db, "SELECT Trim(T1) FROM SYSTAB"), QStringLiteral("李四"));
    EXPECT_EQ(app.GetLoginSession().GetIdentCode(), QStringLiteral("C2026"));

    CYearFileInfoDlg again(&app.GetLoginSession());
    SetWindowApp(&again, &app);
    again.show();
    platform::ScopedActionReports unchanged;
    again.accept();
    EXPECT_EQ(unchanged.Texts(), QStringList{QStringLiteral("未存盘：年度文件信息（未修改）")});
    app.GetLoginSession().CloseDatabase();
}

// Switching the log on where none can be made, with a document the operator keeps when asked to
// save it: the program goes on, unlogged, and says so rather than that the log was switched on.
TEST(YearFileInfoDlgTest, ALogSwitchedOnThatCannotBeOpenedKeepsTheDocuments) {
    class DocumentKeptApp : public NoQuitApp {
    public:
        bool SaveAndCloseAllDocuments() override { return false; }
    };
    TestYearFile file(2026);
    file.Db().Close();
    ASSERT_TRUE(QDir().mkpath(file.Folder() + QStringLiteral("2026_hsd.qlg"))); // in the log's way
    QTemporaryDir program;
    DocumentKeptApp app;
    app.GetSystemDb().Create(program.filePath("norvan.PST"));
    app.GetSystemDb().Execute("CREATE TABLE SYSCSTAB(CS LONG,CSN LONG,CSNA CHAR(200),CSVAL CHAR(200))",
                              platform::dbFailOnError);
    app.GetSystemDb().Execute("INSERT INTO SYSCSTAB VALUES(0,0,'日志开关','0')", platform::dbFailOnError);
    ASSERT_TRUE(app.GetLoginSession().Open(file.Path(), "101", false, "hsd"));

    CYearFileInfoDlg dlg(&app.GetLoginSession());
    SetWindowApp(&dlg, &app);
    dlg.show();
    dlg.m_radioLogOn->setChecked(true);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    platform::ScopedActionReports reports;
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("本次工作结束")));
    EXPECT_EQ(app.m_nQuit, -1);
    EXPECT_EQ(reports.Texts(), QStringList{CFrameworkApp::WorkWithoutLogText()});
    EXPECT_TRUE(app.IsWorkEndingWithoutLog());
    EXPECT_TRUE(app.GetLoginSession().m_database.IsOpen());
    EXPECT_EQ(QueryCount(app.GetSystemDb(), "SELECT Count(*) FROM SysCsTab WHERE CS=0"), 0);
    app.GetLoginSession().CloseDatabase();
}

TEST(YearFileInfoDlgTest, ADatabaseErrorIsToldAndTheDialogStays) {
    TestYearFile file(2026);
    file.Db().Close();
    CFrameworkApp app;
    ASSERT_TRUE(app.GetLoginSession().Open(file.Path(), "101", false, "hsd"));
    // The header row's table is gone behind the dialog's back: the update fails.
    app.GetLoginSession().m_database.Execute("DROP TABLE SYSTAB", platform::dbFailOnError);

    CYearFileInfoDlg dlg(&app.GetLoginSession());
    SetWindowApp(&dlg, &app);
    dlg.show();
    dlg.m_editUnitName->setText(QStringLiteral("西河镇中心校"));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    ASSERT_NO_THROW(dlg.accept());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(boxes.Shown().size(), 1);
    EXPECT_NE(app.GetLoginSession().GetUnitName(), QStringLiteral("西河镇中心校"));
    app.GetLoginSession().CloseDatabase();
}

} // namespace
