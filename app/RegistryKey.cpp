/*
 * Reads text values from an open registry key, singly or a whole subkey at once, passing any
 * failure code to the caller.
 */
#include "app/RegistryKey.h"

long CRegistryKey::QueryString(QString &value, const QString &valueName) const {
    QString read;
    const long rc = m_key.QueryString(valueName, read);
    if (rc == platform::REG_OK)
        value = read;
    return rc;
}

long CRegistryKey::ReadAllValues(QStringList &values, QStringList &names, const QString &subKey) const {
    values.clear();
    names.clear();
    platform::RegistryKey sub;
    const long rc = m_key.OpenSub(subKey, false, sub);
    if (rc != platform::REG_OK)
        return rc;
    for (const QString &name : sub.ValueNames()) {
        QString value;
        const long read = sub.QueryString(name, value);
        // The lists keep the pairs read before the failure, still matching by index.
        if (read != platform::REG_OK)
            return read;
        values.append(value);
        names.append(name);
    }
    return platform::REG_OK;
}
