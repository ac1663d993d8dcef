// The program's own pictures, drawn as SVG files (icons/, compiled into the program through
// AppIcons.qrc) and registered under the numbers the lists and tabs ask for. One picture may
// serve several numbers where the same thing is shown (a ruled card, a sheet of columns).
#include "frame/widgets/AppIcons.h"

#include "platform/shell/ResourceRegistry.h"

#include <QString>

// The resources of a static library are linked in only when something refers to them.
static void LoadAppIconFiles() {
    Q_INIT_RESOURCE(AppIcons);
}

namespace resources {

namespace {

struct IconFile {
    int id;
    const char *file;
};

// 608 (account sets) and 609 (the calendar) are the administration's own (AdminResources.cpp).
constexpr IconFile kIcons[] = {
    {130, "operation-log"},       // the operation log
    {304, "reports-module"},      // 报表: its tab and the root of the report tree
    {309, "accounting-module"},   // 复式账
    {310, "single-entry-module"}, // 单式账
    {311, "unified-module"},      // 收支表
    {313, "payroll-module"},      // 工资
    {600, "folder-closed"},       // a report; a voucher class, a payroll format or department
    {601, "folder-open"},         // a report whose sub-tables show
    {605, "payroll-edit"},        // 工资表编辑
    {606, "warehouse"},           // a warehouse of the related inventory file
    {614, "operator"},            // an operator
    {615, "right"},               // a right
    {616, "payroll-query"},       // 工资表查询
    {621, "variables"},           // a formula variable table
    {623, "comparison"},          // 余额调节表, 会计账簿与相关账簿余额对照表
    {625, "sub-table"},           // a report's sub-table
    {626, "columns"},             // a form's columns; 工资发放单
    {627, "column-headers"},      // a form's column-header blocks
    {628, "head-and-foot"},       // a form's head and foot fields
    {630, "balance-table"},       // 账簿余额及发生额表
    {632, "interest"},            // 利息计算表, 个人年度工资表
    {633, "account-book"},        // 会计账簿, 收支表
    {634, "record-search"},       // 分类账记录搜索, 账簿记录搜索
    {635, "entry-by-account"},    // 按户录入数据
    {636, "voucher"},             // 记账凭证
    {637, "voucher-summary"},     // 记账凭证汇总表
    {642, "payroll-summary"},     // 工资汇总表
    {674, "card"},                // 固定资产卡片, 上年结余表
    {644, "cash-account"},        // a cash or bank account of the related inventory file
    {650, "goods"},               // a goods item
    {651, "customer"},            // a customer, supplier, retail point or using unit
    {686, "fonts"},               // the fonts of a page's regions
    {700, "state-passed"},        // checked and passed
    {701, "state-failed"},        // checked and failed
    {702, "state-unknown"},       // could not be worked out
    {703, "state-unchecked"},     // not checked yet
};

} // namespace

void RegisterAppIcons() {
    LoadAppIconFiles();
    ResourceRegistry &r = ResourceRegistry::Instance();
    for (const IconFile &icon : kIcons)
        r.AddIconFile(icon.id, QStringLiteral(":/appicons/%1.svg").arg(QLatin1String(icon.file)));
}

QList<int> AppIconIds() {
    QList<int> ids;
    for (const IconFile &icon : kIcons)
        ids << icon.id;
    return ids;
}

} // namespace resources
