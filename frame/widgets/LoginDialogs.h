// The login dialogs as start-up runs them: the account-set login dialog and the file-dialog
// login, behind the interface the application object asks.
#pragma once

#include "app/FrameworkApp.h"

class CLoginDialogs : public ILoginDialogs {
public:
    // The application the dialogs log in to; the account-set search and the new year file
    // they offer reach it through them.
    explicit CLoginDialogs(CFrameworkApp *pApp = nullptr) : m_pApp(pApp) {}
    bool RunFileDialogLogin(const CLoginRequest &request, CLoginChoice &choice) override;
    bool RunLoginDialog(const CLoginRequest &request, CLoginChoice &choice) override;

private:
    CFrameworkApp *m_pApp = nullptr;
};

// Makes the real login dialogs the ones start-up and the re-login command show. Call once
// before InitInstance.
void InstallLoginDialogs(CFrameworkApp &app);
