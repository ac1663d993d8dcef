// The program's main window after a login on a real year data file: the application with the
// five real module descriptors, the main frame, scripted login answers and message boxes.
#pragma once

#include "accounting/ZwDataType.h"
#include "app/FrameworkApp.h"
#include "app/widgets/AppCommandHandlers.h"
#include "app/widgets/TqMainFrm.h"
#include "books/XmDataType.h"
#include "payroll/GzDataType.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/shell/MessageBox.h"
#include "reports/BbDataType.h"
#include "resources/AppResources.h"
#include "resources/ShellResources.h"
#include "tests/support/YearFileFixture.h"
#include "unified/TgDataType.h"

#include <QApplication>
#include <QTemporaryDir>
#include <deque>

// Runs the whole program inside a test. StartApp builds the application and its frame, queues one
// login choice and lets InitInstance take it through the scripted dialogs; StopApp closes and
// destroys the frame, then the application. Both kinds of login dialog draw on the same queue,
// front first. SetUp points the program folder, home folder and registry file into a temporary
// directory before an application exists, and TearDown stops the application before it touches
// those settings again.
class ScriptedLoginDialogs : public ILoginDialogs {
public:
    bool RunFileDialogLogin(const CLoginRequest &, CLoginChoice &choice) override { return Next(choice); }
    bool RunLoginDialog(const CLoginRequest &, CLoginChoice &choice) override { return Next(choice); }
    bool Next(CLoginChoice &choice) {
        // With nothing queued the answer is false and choice stays untouched, so an unscripted
        // login returns at once instead of waiting for input.
        if (m_script.empty())
            return false;
        choice = m_script.front();
        m_script.pop_front();
        return true;
    }
    std::deque<CLoginChoice> m_script;
};

class NoQuitApp : public CTqhsApp {
public:
    // Only records the code, so the test process keeps running; -1 means no quit was asked for.
    void QuitProgram(int nExitCode) override { m_nQuit = nExitCode; }
    int m_nQuit = -1;
};

class MainFrameFixture : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        ASSERT_TRUE(m_program.isValid());
        platform::SetProgramFolderOverride(m_program.path(), QStringLiteral("norvan"));
        platform::SetHomeFolderOverride(m_program.path());
        platform::SetRegistryFile(m_program.filePath(QStringLiteral("registry.ini")));
        resources::RegisterShellResources();
        resources::RegisterAppResources();
    }
    void TearDown() override {
        // Comes first because closing the frame writes state, which must still go to the temporary
        // registry file.
        StopApp();
        platform::SetProgramFolderOverride(QString());
        platform::SetHomeFolderOverride(QString());
        platform::SetRegistryFile(QString());
        YearFileFixture::TearDown();
    }

    // Starts the program and logs opno in; the frame is shown.
    void StartApp(const QString &opno) {
        m_app = std::make_unique<NoQuitApp>();
        m_app->SetDataTypeFactories({
            [] { return std::make_unique<CZwDataType>(); },
            [] { return std::make_unique<CTgDataType>(); },
            [] { return std::make_unique<CBbDataType>(); },
            [] { return std::make_unique<CXmDataType>(); },
            [] { return std::make_unique<CGzDataType>(); },
        });
        m_frame = std::make_unique<CTqMainFrm>();
        m_app->SetMainFrame(m_frame.get());
        // The cast selects ShellApp's own SetMainFrame, so the same frame is registered at both
        // levels.
        static_cast<platform::ShellApp &>(*m_app).SetMainFrame(m_frame.get());
        m_app->SetLoginDialogs(&m_login);
        InstallAppCommands(*m_app);
        CLoginChoice choice;
        choice.strFile = File().Path();
        choice.strOperatorNo = opno;
        m_login.m_script.push_back(choice);
        platform::ScriptedMessageBoxes boxes;
        // A failed assertion leaves only StartApp, not the calling test; both pointers stay set,
        // so TearDown still shuts down.
        ASSERT_TRUE(m_app->InitInstance());
        EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Texts().join('\n').toStdString();
        QApplication::processEvents();
    }
    // Closes the frame as the operator would (the close-time state is written) and exits.
    void StopApp() {
        // The null checks let a test call StopApp itself; TearDown then finds nothing left to do.
        if (m_frame) {
            m_frame->close();
            m_frame.reset();
        }
        if (m_app) {
            m_app->ExitInstance();
            m_app.reset();
        }
    }
    // Valid only between StartApp and StopApp, since the pointer is null otherwise.
    CTqMainFrm &Frame() { return *m_frame; }

    QTemporaryDir m_program;
    ScriptedLoginDialogs m_login;
    std::unique_ptr<NoQuitApp> m_app;
    std::unique_ptr<CTqMainFrm> m_frame;
};
