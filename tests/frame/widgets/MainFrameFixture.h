// The program's main window after a login on a real year data file: the application with the
// five real module descriptors, the main frame, scripted login answers and message boxes.
#pragma once

#include "app/FrameworkApp.h"
#include "app/TqDataType.h"
#include "frame/widgets/AppCommandHandlers.h"
#include "frame/widgets/AppResources.h"
#include "frame/widgets/TqMainFrm.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ShellResources.h"
#include "program/ModuleList.h"
#include "tests/support/ScriptedApp.h"
#include "tests/support/YearFileFixture.h"

#include <QApplication>
#include <QTemporaryDir>

// The program's window-side application whose quitting is only noted.
class NoQuitWinApp : public CTqhsWinApp {
public:
    void QuitProgram(int nExitCode) override { m_nQuit = nExitCode; }
    int m_nQuit = -1;
};

// The program with the five real module descriptors, joined to a new main frame.
inline void MakeProgramWithFrame(std::unique_ptr<NoQuitWinApp> &app, std::unique_ptr<CTqMainFrm> &frame) {
    app = std::make_unique<NoQuitWinApp>();
    app->SetDataTypeFactories(ProductModules());
    frame = std::make_unique<CTqMainFrm>();
    app->SetMainFrame(frame.get());
    static_cast<platform::ShellApp &>(*app).SetMainFrame(frame.get());
    SetWindowApp(frame.get(), app.get());
}

// Closes the frame as the operator would (the close-time state is written) and exits.
inline void CloseProgram(std::unique_ptr<NoQuitWinApp> &app, std::unique_ptr<CTqMainFrm> &frame) {
    if (frame) {
        frame->close();
        frame.reset();
    }
    if (app) {
        app->ExitInstance();
        app.reset();
    }
}

class MainFrameFixture : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        ASSERT_TRUE(m_program.isValid());
        UseTestProgramFolders(m_program, m_program.path());
        resources::RegisterShellResources();
        resources::RegisterAppResources();
    }
    void TearDown() override {
        StopApp();
        ResetTestProgramFolders();
        YearFileFixture::TearDown();
    }

    // Starts the program and logs opno in; the frame is shown.
    void StartApp(const QString &opno) {
        MakeProgramWithFrame(m_app, m_frame);
        if (m_installWidgets)
            m_installWidgets(*m_app);
        m_app->SetLoginDialogs(&m_login);
        InstallAppCommands(*m_app);
        CLoginChoice choice;
        choice.strFile = File().Path();
        choice.strOperatorNo = opno;
        m_login.m_script.push_back(choice);
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(m_app->InitInstance());
        EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Texts().join('\n').toStdString();
        QApplication::processEvents();
    }
    void StopApp() { CloseProgram(m_app, m_frame); }
    CTqMainFrm &Frame() { return *m_frame; }

    QTemporaryDir m_program;
    // What each program StartApp makes installs of the windows before its login (the form
    // windows, for instance); nothing by default.
    std::function<void(CFrameworkApp &)> m_installWidgets;
    ScriptedLoginDialogs m_login;
    std::unique_ptr<NoQuitWinApp> m_app;
    std::unique_ptr<CTqMainFrm> m_frame;
};
