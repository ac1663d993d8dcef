// The login dialogs as start-up runs them: the account-set login dialog and the file-dialog
// login, behind the interface the application object asks.
#pragma once

#include "app/FrameworkApp.h"

class CLoginDialogs : public ILoginDialogs {
public:
    bool RunFileDialogLogin(const CLoginRequest &request, CLoginChoice &choice) override;
    bool RunLoginDialog(const CLoginRequest &request, CLoginChoice &choice) override;
};

// Makes the real login dialogs the ones start-up and the re-login command show. Call once
// before InitInstance.
void InstallLoginDialogs(CFrameworkApp &app);
