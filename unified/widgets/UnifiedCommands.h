// The unified management module menu's commands (menu 311, "设置(&S)"). Each is enabled by its
// own right (04xx); the commands of this version are the budget code windows "设置预算科目代码长度..."
// (43912, right 0416), "设置“类款项”科目..." (43016, right 0407), "设置“目节”科目..." (43017,
// right 0408), the summary "从分户账中汇总收支表" (43907, right 0411), the ledger copy
// "从分户账中拷贝账..." (43904, right 0403), the upload files "生成收支表上报文件" (43908, right
// 0412) and "接受收支表上报数据" (43910, right 0413), the environment "导出统管账务环境..." (43913,
// right 0417) and "导入统管账务环境..." (43914, right 0418), "检测汇总表中的分户表" (43909, right
// 0414), "刷新收支表表结构" (43911, right 0415), "备份所有账套" (43915, right 0419) and the windows of units,
// items and links below. Each opens the central
// account set's year data file of the open account set and hands it to its dialog; when that file
// cannot be opened only the reason is shown. The menu's other commands say that this version does
// not provide them.
#pragma once

class CFrameworkApp;
class CTqhsWinApp;

enum UnifiedCommand {
    ID_CODE_WIDTHS = 43912,
    ID_LKX_SUBJECTS = 43016,
    ID_MUJIE_SUBJECTS = 43017,
    ID_SUMMARISE_UNITS = 43907,
    ID_COPY_LEDGER = 43904,
    ID_MAKE_UPLOAD = 43908,
    ID_RECEIVE_UPLOAD = 43910,
    ID_EXPORT_ENVIRONMENT = 43913,
    ID_IMPORT_ENVIRONMENT = 43914,
    ID_SUMMARY_CHECK = 43909,
    ID_REFRESH_STRUCTURE = 43911,
    ID_SET_SHEET_TYPE = 43902, // handled by an open income and expenditure table
    ID_BACKUP_ALL_SETS = 43915,
};

struct UnifiedMenuCommand {
    int id;
    const char *right;
};
// The commands of menu 311 in menu order with the right that enables each.
extern const UnifiedMenuCommand kUnifiedMenuCommands[18];
// The commands that open the units, the items, their links, the check of the links and the
// subject links on the central account set's file: "指定分户账套..." (43014, right 0404),
// "设置收支项目..." (43015, 0405), "设置收支项目关联..." (43905, 0406), "检测收支项目关联..." (43906,
// 0409) and "设置会计科目关联(&S)..." (43903, 0402).
enum UnifiedLinkCommand {
    ID_UNITS = 43014,
    ID_ITEMS = 43015,
    ID_ITEM_LINKS = 43905,
    ID_LINK_CHECK = 43906,
    ID_SUBJECT_LINKS = 43903
};

void InstallUnifiedCommands(CTqhsWinApp &app);

void OnCodeWidths(CFrameworkApp &app);
// nKind 0 the 类款项 table, 1 the 目节 table.
void OnBudgetSubjects(CFrameworkApp &app, int nKind);
// One of the UnifiedLinkCommand windows.
void OnUnifiedLinkCommand(CFrameworkApp &app, int id);
void OnSummariseUnits(CFrameworkApp &app);
void OnCopyLedger(CFrameworkApp &app);
// bWrite: "生成收支表上报文件" (dialog 894), else "接受收支表上报数据" (dialog 895).
void OnUploadFile(CFrameworkApp &app, bool bWrite);
// "导出统管账务环境..." (bExport) or "导入统管账务环境...".
void OnEnvironment(CFrameworkApp &app, bool bExport);
void OnSummaryCheck(CFrameworkApp &app);
// After the question, the central income and expenditure table forms into every unit's file.
void OnRefreshSheetStructure(CFrameworkApp &app);
// "备份所有账套": the central account set and every unit's file archived into one folder.
void OnBackupAllSets(CFrameworkApp &app);
