// The entry templates' variable set, loaded and stored by the window that edits it.
#include "accounting/EntryTemplateVariables.h"

#include "platform/db/Database.h"

namespace {
// The entry templates' variable table.
constexpr platform::RowKind kEntryVariableRows{u"分录模板变量"};
} // namespace

CLoadedRows<CVarSet> LoadEntryTemplateVariables(platform::Database &db) {
    return CVarSet::LoadStored(db, kEntryTemplateVariablesSoft, kEntryTemplateVariablesNo);
}

bool SaveEntryTemplateVariables(const CVarSet &edited, CLoadedRows<CVarSet> &loaded, platform::Database &db) {
    return edited.Save(db, CWriteOutcome(kEntryVariableRows, {QStringLiteral("0")}), loaded,
                       QStringLiteral("分录模板变量表已被其他窗口或其他程序修改，未存盘！"
                                      "请关闭后重新打开分录模板变量表，再录入修改。"));
}
