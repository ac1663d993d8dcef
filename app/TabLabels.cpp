#include "app/TabLabels.h"

#include "app/FrameworkApp.h"
#include "app/RegistryKey.h"

QString ProgramRegistryKey() {
    CFrameworkApp *app = GetAppContext();
    if (!app || app->m_strInternalName.isEmpty())
        return QString();
    return LoginSettingsKey(app->m_strInternalName, app->m_strVersion);
}

bool ReadTabLabel(int nModuleNo, QString &strLabel) {
    const QString key = ProgramRegistryKey();
    if (key.isEmpty())
        return false;
    CRegistryKey reg;
    if (reg.Open(key) != platform::REG_OK)
        return false;
    return reg.QueryString(strLabel, QStringLiteral("tablabel_%1").arg(nModuleNo)) == platform::REG_OK;
}

bool WriteTabLabel(int nModuleNo, const QString &strLabel) {
    const QString key = ProgramRegistryKey();
    if (key.isEmpty())
        return false;
    return platform::WriteRegistryString(key, QStringLiteral("tablabel_%1").arg(nModuleNo), strLabel);
}
