// The application object as the tests run it: a program whose quitting is only noted, login
// dialogs answered from a script, and the program's folder, the home folder and the registry
// in a test's own folders.
#pragma once

#include "app/FrameworkApp.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Registry.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <deque>

// Quitting is noted, never done: the test runs on.
class NoQuitApp : public CTqhsApp {
public:
    void QuitProgram(int nExitCode) override { m_nQuit = nExitCode; }
    int m_nQuit = -1;
};

// Answers the login dialogs from a script and notes every request; an empty script cancels.
class ScriptedLoginDialogs : public ILoginDialogs {
public:
    bool RunFileDialogLogin(const CLoginRequest &request, CLoginChoice &choice) override {
        return Answer(request, choice, true);
    }
    bool RunLoginDialog(const CLoginRequest &request, CLoginChoice &choice) override {
        return Answer(request, choice, false);
    }
    bool Answer(const CLoginRequest &request, CLoginChoice &choice, bool bFileDialog) {
        m_requests.append(request);
        m_fileDialog.append(bFileDialog);
        if (m_script.empty())
            return false;
        choice = m_script.front();
        m_script.pop_front();
        return true;
    }

    std::deque<CLoginChoice> m_script;
    QList<CLoginRequest> m_requests;
    QList<bool> m_fileDialog;
};

// The program "norvan" and its registry file in program, the user's home at home.
inline void UseTestProgramFolders(const QTemporaryDir &program, const QString &home) {
    platform::SetProgramFolderOverride(program.path(), QStringLiteral("norvan"));
    platform::SetHomeFolderOverride(home);
    platform::SetRegistryFile(program.filePath(QStringLiteral("registry.ini")));
}

// Back to the real folders.
inline void ResetTestProgramFolders() {
    platform::SetProgramFolderOverride(QString());
    platform::SetHomeFolderOverride(QString());
    platform::SetRegistryFile(QString());
}
