/*
 * Reads and writes one registry value per module number, so module 3 uses "tablabel_3"; an empty
 * key makes both functions return false before the registry is touched.
 */
#include "app/TabLabels.h"

#include "app/RegistryKey.h"

bool ReadTabLabel(const QString &key, int nModuleNo, QString &strLabel) {
    if (key.isEmpty())
        return false;
    CRegistryKey reg;
    if (reg.Open(key) != platform::REG_OK)
        return false;
    return reg.QueryString(strLabel, QStringLiteral("tablabel_%1").arg(nModuleNo)) == platform::REG_OK;
}

bool WriteTabLabel(const QString &key, int nModuleNo, const QString &strLabel) {
    if (key.isEmpty())
        return false;
    return platform::WriteRegistryString(key, QStringLiteral("tablabel_%1").arg(nModuleNo), strLabel);
}
