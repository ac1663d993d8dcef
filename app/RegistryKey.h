// An open key of the registry (platform/settings) with the reads the program's settings need.
#pragma once

#include "platform/settings/Registry.h"

#include <QString>
#include <QStringList>

class CRegistryKey {
public:
    CRegistryKey() = default;
    virtual ~CRegistryKey() = default;

    long Open(const QString &key, bool create = false) { return m_key.Open(key, create); }
    void Close() { m_key.Close(); }
    bool IsOpen() const { return m_key.IsOpen(); }
    // 0 when read; value unchanged otherwise.
    long QueryString(QString &value, const QString &valueName) const;
    // All values of subKey below this key, in the registry's order of names.
    long ReadAllValues(QStringList &values, QStringList &names, const QString &subKey) const;

private:
    platform::RegistryKey m_key;
};
