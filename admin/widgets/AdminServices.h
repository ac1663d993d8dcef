// What the administration offers the layers below it: the account-set search and the
// new-year-file dialog for the login dialogs, and its commands of the system menu.
#pragma once

class CFrameworkApp;
class CTqhsWinApp;

// Fills the login dialogs' slots (frame/widgets/LoginServices.h). Call once at start, before
// the login.
void RegisterAdminServices();

// Installs the handlers of "建立新年度数据文件 ..." (43107), "年度文件信息 ..." (43108) and
// "设置业务月 ..." (43110) and "操作员及操作权限 ..." (43104) with their update handlers
// (operator "101" only), and "设置或更改口令" (43105, always), in the application's message map;
// gives "查看日志 ..." (43115) its document and query dialog.
void InstallAdminCommands(CTqhsWinApp &app);

// The commands themselves, for the program and tests.
void OnNewYearFile(CFrameworkApp &app);
void OnYearFileInfo(CFrameworkApp &app);
void OnSetBusinessMonths(CFrameworkApp &app);
void OnOperators(CFrameworkApp &app);
void OnPassword(CFrameworkApp &app);
// "数据备份 ..." (43117), "数据恢复 ..." (43118, followed by a new login after a restore) and
// "年末转账..." (43109).
void OnDataBackup(CFrameworkApp &app);
void OnDataRestore(CFrameworkApp &app);
void OnYearEndTransfer(CFrameworkApp &app);
// "数据关系检测..." (43123) runs the check dialog (installed with the others).
// "导出标准接口数据 ..." (43132) and "导入标准接口数据 ..." (43131, followed by a new login after
// an import): the folder of the exchange files is chosen first.
void OnExportStandardInterface(CFrameworkApp &app);
void OnImportStandardInterface(CFrameworkApp &app);
