#include "frame/widgets/LoginDialogs.h"

#include "frame/widgets/FileLoginDlg.h"
#include "frame/widgets/LoginDlg.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/ModalDialog.h"

bool CLoginDialogs::RunFileDialogLogin(const CLoginRequest &request, CLoginChoice &choice) {
    // Flags 6: no read-only check box, ask before overwriting, as a system file dialog takes them.
    CTqzwFileDlg dlg(request.strOperatorNo, true, request.strExtension, request.strFile, 6,
                     request.strFilter);
    dlg.m_login.m_strDataRoot = request.strRootDir;
    // The files the dialog looks into are waited for as the login waits for its file.
    dlg.m_login.m_pWindowServices = m_pApp ? &m_pApp->GetWindowServices() : nullptr;
    SetWindowApp(&dlg, m_pApp);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    choice.strFile = dlg.m_login.GetFilePath();
    choice.strOperatorNo = dlg.m_login.GetOperatorNo();
    choice.strPassword = dlg.m_strPassword;
    choice.strRootDir = request.strRootDir;
    choice.nFileDialogMode = dlg.m_login.m_nFileDialogMode;
    choice.nListStyle = request.nListStyle;
    return true;
}

bool CLoginDialogs::RunLoginDialog(const CLoginRequest &request, CLoginChoice &choice) {
    CLoginDlg dlg(request.strOperatorNo, request.strFile, request.strRootDir);
    if (!request.strExtension.isEmpty())
        dlg.m_strExtension = request.strExtension;
    dlg.m_nListStyle = request.nListStyle;
    dlg.m_login.m_pWindowServices = m_pApp ? &m_pApp->GetWindowServices() : nullptr;
    SetWindowApp(&dlg, m_pApp);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    choice.strFile = dlg.m_login.GetFilePath();
    choice.strOperatorNo = dlg.m_login.GetOperatorNo();
    choice.strPassword = dlg.m_strPassword;
    choice.strRootDir = dlg.m_login.m_strDataRoot;
    choice.nFileDialogMode = dlg.m_login.m_nFileDialogMode;
    choice.nListStyle = dlg.m_nListStyle;
    return true;
}

void InstallLoginDialogs(CFrameworkApp &app) {
    // Kept as long as the program: the application holds them by pointer, and asks them only
    // while it lives.
    static CLoginDialogs dialogs;
    dialogs = CLoginDialogs(&app);
    app.SetLoginDialogs(&dialogs);
}
