// The first thing a new user meets: a machine without any data. From the login dialog he makes
// an account set's first year data file and logs in as the administrator, with nothing else
// to know. Driven end to end: the real application, main frame, modules, login dialog and
// new-year-file dialog, offscreen, with the dialogs' buttons clicked.
#include "admin/widgets/AdminResources.h"
#include "admin/widgets/AdminServices.h"
#include "admin/widgets/NewYearFileDlg.h"
#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "frame/widgets/AppResources.h"
#include "frame/widgets/LoginDialogs.h"
#include "frame/widgets/LoginDlg.h"
#include "frame/widgets/LoginServices.h"
#include "frame/widgets/TqMainFrm.h"
#include "platform/settings/Paths.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ShellResources.h"
#include "tests/frame/widgets/MainFrameFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FirstRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_program.isValid() && m_home.isValid());
        UseTestProgramFolders(m_program, m_home.path());
        resources::RegisterShellResources();
        resources::RegisterAppResources();
        resources::RegisterAdminResources();
        m_savedServices = LoginServices();
    }
    void TearDown() override {
        CloseProgram(m_app, m_frame);
        LoginServices() = m_savedServices;
        ResetTestProgramFolders();
    }
    void MakeApp() {
        MakeProgramWithFrame(m_app, m_frame);
        InstallLoginDialogs(*m_app);
        RegisterAdminServices();
    }

    QTemporaryDir m_program;
    QTemporaryDir m_home;
    CLoginServices m_savedServices;
    std::unique_ptr<NoQuitWinApp> m_app;
    std::unique_ptr<CTqMainFrm> m_frame;
};

TEST_F(FirstRunTest, NoDataToLoginThroughANewYearFile) {
    MakeApp();
    const QString expectedFolder = platform::DataRoot() + QStringLiteral("/账套1/");
    const QString expectedFile = expectedFolder + QStringLiteral("2026.hsd");
    ASSERT_FALSE(QDir(platform::DataRoot()).exists());

    // Answers: "create the 2026 file here?" Yes, then the success note.
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    platform::ScriptedDialogs dialogs;
    bool sawEmptyLogin = false;
    bool sawFilledLogin = false;
    dialogs
        .Then([&](QDialog &d) {
            auto *login = qobject_cast<CLoginDlg *>(&d);
            ASSERT_NE(login, nullptr);
            // Nothing to choose yet: no years, no account sets, no operators.
            sawEmptyLogin = login->m_comboYear->count() == 0 && login->m_list->GetItemCount() == 0 &&
                            login->m_comboOperator->count() == 0;
            ASSERT_TRUE(login->m_btnNew->isEnabled());
            QTest::mouseClick(login->m_btnNew, Qt::LeftButton);

            // Back from the new-year-file dialog: the new file is listed and chosen, the
            // administrator preselected.
            sawFilledLogin = login->m_comboYear->currentText() == QLatin1String("2026") &&
                             login->m_list->GetItemCount() == 1 &&
                             login->m_comboOperator->currentText().startsWith(QLatin1String("101 "));
            EXPECT_EQ(QDir::cleanPath(login->m_list->GetItemText(0, 2)), QDir::cleanPath(expectedFile));
            QTest::mouseClick(login->m_btnOk, Qt::LeftButton);
        })
        .Then([&](QDialog &d) {
            auto *dlg = qobject_cast<CNewYearFileDlg *>(&d);
            ASSERT_NE(dlg, nullptr);
            // A folder is offered; the user only types the year.
            EXPECT_EQ(dlg->m_editFolder->text(), platform::DataRoot() + QStringLiteral("/账套1"));
            EXPECT_FALSE(dlg->m_btnOk->isEnabled());
            QTest::keyClicks(dlg->m_editYear, QStringLiteral("2026"));
            ASSERT_TRUE(dlg->m_btnOk->isEnabled());
            QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
            EXPECT_TRUE(dlg->isVisible()); // stays open for further files
            EXPECT_EQ(dlg->m_listYears->count(), 1);
            QTest::mouseClick(dlg->m_btnClose, Qt::LeftButton);
        });

    ASSERT_TRUE(m_app->InitInstance()) << boxes.Texts().join('\n').toStdString();
    EXPECT_TRUE(sawEmptyLogin);
    EXPECT_TRUE(sawFilledLogin);
    EXPECT_EQ(dialogs.Runs().size(), 2);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(dialogs.LeftOpen(), 0);
    // Only the two expected boxes: no upgrade question for a file this program just made, no
    // calendar repair, no errors.
    EXPECT_EQ(boxes.Unexpected(), 0) << boxes.Texts().join('\n').toStdString();
    ASSERT_EQ(boxes.Shown().size(), 2);
    EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("2026年的数据文件")));
    EXPECT_EQ(boxes.Texts()[1], QStringLiteral("年度文件“%1” 创建成功！").arg(expectedFile));

    // Logged in as the administrator on the new file.
    CLoginSession &session = m_app->GetLoginSession();
    ASSERT_TRUE(session.m_database.IsOpen());
    EXPECT_EQ(QDir::cleanPath(session.GetFilePath()), QDir::cleanPath(expectedFile));
    EXPECT_EQ(session.GetOperatorNo(), QStringLiteral("101"));
    EXPECT_EQ(session.GetYear(), 2026);
    EXPECT_TRUE(session.HasRight(QStringLiteral("0001")));

    // The file holds the system tables, the default rows and the calendar.
    platform::Database &db = session.m_database;
    for (const char *table :
         {"SYSTAB", "SYSCSTAB", "OPR", "PWR", "TqFormList", "TQVAR", "TQPAGESET", "TQFONT"})
        EXPECT_TRUE(db.HasTable(QLatin1String(table))) << table;
    EXPECT_EQ(QueryCount(db, QStringLiteral("SELECT Count(*) FROM SYSTAB WHERE PY=2026 And MM=0")), 1);
    EXPECT_EQ(QueryCount(db, QStringLiteral("SELECT Count(*) FROM OPR WHERE OPNO='101' Or OPNO='102'")), 2);
    EXPECT_EQ(QueryCount(db, QStringLiteral("SELECT Count(*) FROM PWR WHERE OPNO='101' And PWR='0001'")), 1);
    EXPECT_TRUE(IsBusinessMonthCalendarValid(db, 2026));
    EXPECT_EQ(FormatBusinessMonthDate(&db, 1, false), QStringLiteral("20260101"));
    EXPECT_EQ(FormatBusinessMonthDate(&db, 12, true), QStringLiteral("20261231"));
    EXPECT_EQ(
        QueryStringValue(db, QStringLiteral("SELECT Trim(CsVal) FROM SysCsTab WHERE CS=9133 And CSN=2")),
        m_app->GetVersionStamp());

    // The next start remembers the file and the operator, never a password.
    QString file, opno, root;
    int mode = -1, style = -1;
    ASSERT_TRUE(
        ReadLoginSettings(file, opno, QStringLiteral("Tqhs"), QStringLiteral("A4.2"), root, mode, style));
    EXPECT_EQ(QDir::cleanPath(file), QDir::cleanPath(expectedFile));
    EXPECT_EQ(opno, QStringLiteral("101"));
    EXPECT_EQ(mode, 0);
    // Nothing half-made lies in the account set's folder.
    const QStringList entries = QDir(expectedFolder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(entries.contains(QStringLiteral("2026.hsd")));
    for (const QString &entry : entries)
        EXPECT_FALSE(entry.startsWith(QLatin1Char('.'))) << entry.toStdString();
}

TEST_F(FirstRunTest, CancellingTheFirstLoginEndsTheStartWithoutFiles) {
    MakeApp();
    platform::ScriptedMessageBoxes boxes;
    platform::ScriptedDialogs dialogs;
    dialogs.Reject();
    EXPECT_FALSE(m_app->InitInstance());
    EXPECT_EQ(dialogs.Runs().size(), 1);
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_FALSE(QDir(platform::DataRoot()).exists());
}

} // namespace
