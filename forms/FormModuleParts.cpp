// The pieces the form modules' descriptors share; see the header.
#include "forms/FormModuleParts.h"

#include "app/DatabaseCopy.h"
#include "forms/FormPageSettings.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"
#include "ui/VarSet.h"

namespace formmodule {

// Looks for the column first, so a second call on the same table changes nothing and returns
// false.
bool AddTextColumn(platform::Database &db, const char *table, const char *field, int size) {
    if (FieldExists(&db, QString::fromLatin1(table), QString::fromLatin1(field)))
        return false;
    // A column's size is structure, which no statement takes as a bound value.
    db.Execute(QStringLiteral("Alter Table %1 Add Column %2 CHAR(%3)")
                   .arg(QString::fromLatin1(table), QString::fromLatin1(field), platform::SqlNumber(size)),
               platform::dbFailOnError);
    return true;
}

// Each kind starts from a fresh settings object, so nothing carries over from the kind before. The
// order matters: the module list is set before the defaults load, and the module's own changes
// come after them, so its values win over the built-in ones.
void SaveDefaultPageSettings(CTqDataType &module, platform::Database &yearDb,
                             std::initializer_list<int> kinds, const QList<CTqDataType *> *modules) {
    const QString mode = QStringLiteral("0");
    for (int kind : kinds) {
        CFormPageSettings settings;
        settings.m_pModules = modules;
        settings.LoadDefaults(kind, mode);
        module.GetDefaultPageSettings(kind, mode, &settings);
        settings.Save(&yearDb, kind, mode);
    }
}

// Module and set number are filled in before the module adds its variables and the set is saved.
void SaveFormulaVariables(CTqDataType &module, platform::Database &yearDb, int soft) {
    CVarSet variables;
    variables.m_nSoft = soft;
    variables.m_nNo = 0;
    module.GetFormulaVariables(&variables);
    variables.Save(&yearDb);
}

// Both lists grow together, so a code and its name share an index as long as the lists came in
// equally long.
void AppendRights(std::initializer_list<RightEntry> rights, QStringList &codes, QStringList &names) {
    for (const RightEntry &r : rights) {
        codes << QString::fromLatin1(r.code);
        names << QString::fromUtf8(r.name);
    }
}

} // namespace formmodule
