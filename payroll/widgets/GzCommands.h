// The payroll module menu's commands (menu 313, "设置(&S)"): formats and items (44102, right
// 0601), departments and employees (44103, 0602), the employee code length (44101, 0603) and the
// copy of a month's payroll information (44106, 0607). Each opens its dialog on the open year
// file and is enabled only with its right while no document window is open.
#pragma once

class CTqhsWinApp;

enum GzMenuCommand {
    ID_GZ_CODE_LENGTH = 44101,
    ID_GZ_FORMATS_ITEMS = 44102,
    ID_GZ_DEPARTMENTS_EMPLOYEES = 44103,
    ID_GZ_COPY_MONTH = 44106,
};

void InstallPayrollCommands(CTqhsWinApp &app);
