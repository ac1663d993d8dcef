// The unified management module menu's commands (menu 311, "设置(&S)") that open the budget code
// windows: "设置预算科目代码长度..." (43912, right 0416), "设置“类款项”科目..." (43016, right 0407)
// and "设置“目节”科目..." (43017, right 0408). Each opens the central account set's year data file
// of the open account set and hands it to its dialog; when that file cannot be opened only the
// reason is shown.
#pragma once

class CFrameworkApp;
class CTqhsWinApp;

enum UnifiedCommand { ID_CODE_WIDTHS = 43912, ID_LKX_SUBJECTS = 43016, ID_MUJIE_SUBJECTS = 43017 };

void InstallUnifiedCommands(CTqhsWinApp &app);

void OnCodeWidths(CFrameworkApp &app);
// nKind 0 the 类款项 table, 1 the 目节 table.
void OnBudgetSubjects(CFrameworkApp &app, int nKind);
