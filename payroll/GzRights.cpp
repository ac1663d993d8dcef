// The payroll rights and their check.
#include "payroll/GzRights.h"

#include "app/LoginSession.h"
#include "platform/message/MessageService.h"

// Pairs each two-digit payroll right with its display name in one table; the check asks the login
// for the full code and, on refusal, finds the name here for its message.
void GetGzRights(QStringList &codes, QStringList &names) {
    static const char *const rights[][2] = {{kGzRightFormatsItems, "工资表格式和工资项目"},
                                            {kGzRightDepartmentsEmployees, "部门与员工"},
                                            {kGzRightCodeLength, "员工代码长度"},
                                            {kGzRightEdit, "工资表编辑"},
                                            {kGzRightQuery, "工资表查询"},
                                            {kGzRightSummary, "工资表汇总"},
                                            {kGzRightCopyMonth, "复制往月工资信息"},
                                            {kGzRightSlips, "工资发放单"},
                                            {kGzRightAnnual, "个人年度工资表"}};
    // Both lists grow in step, so one index fits a code and its name.
    for (const auto &r : rights) {
        codes << QString::fromUtf8(r[0]);
        names << QString::fromUtf8(r[1]);
    }
}

// For example, kGzRightEdit "04" becomes "0604".
QString GzRightCode(const char *right) {
    return ModuleRightCode(6, QString::fromLatin1(right));
}

// A right not in the table gives indexOf -1, for which value() returns an empty name.
QString GzRightName(const char *right) {
    QStringList codes, names;
    GetGzRights(codes, names);
    return names.value(int(codes.indexOf(QString::fromLatin1(right))));
}

bool GzCheckRight(const CLoginSession *login, const char *right) {
    if (login && login->HasRight(GzRightCode(right)))
        return true;
    // The refusal is told here, so callers just return.
    platform::ReportError(QStringLiteral("您没有“%1”的权限！").arg(GzRightName(right)));
    return false;
}
