// The payroll rights (module 6) and their check inside the functions that need them: every
// function that changes payroll data, or hands pay to a formula, asks the logged-in operator
// for its right itself, so that a caller that forgot to disable a command still changes nothing.
#pragma once

#include <QString>
#include <QStringList>

class CLoginSession;

// Two-digit payroll rights, in the order the module lists them.
inline constexpr const char *kGzRightFormatsItems = "01";         // 工资表格式和工资项目
inline constexpr const char *kGzRightDepartmentsEmployees = "02"; // 部门与员工
inline constexpr const char *kGzRightCodeLength = "03";           // 员工代码长度
inline constexpr const char *kGzRightEdit = "04";                 // 工资表编辑
inline constexpr const char *kGzRightQuery = "05";                // 工资表查询
inline constexpr const char *kGzRightSummary = "06";              // 工资表汇总
inline constexpr const char *kGzRightCopyMonth = "07";            // 复制往月工资信息
inline constexpr const char *kGzRightSlips = "08";                // 工资发放单
inline constexpr const char *kGzRightAnnual = "09";               // 个人年度工资表

// The nine rights (two digits) and their names.
void GetGzRights(QStringList &codes, QStringList &names);
// "06" followed by the right.
QString GzRightCode(const char *right);
QString GzRightName(const char *right);
// Whether the login's operator holds the right; otherwise "您没有“<name>”的权限！" is told
// (error icon). Without a login nobody holds it.
bool GzCheckRight(const CLoginSession *login, const char *right);
