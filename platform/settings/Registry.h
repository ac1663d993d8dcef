// The per-user registry of the program, kept in one INI file through QSettings.
//
// Keys are written the Windows way, "Software\TqFiles\Tqhs\A4.2", and hold named string
// values. Every key lives under the current user; the classes root is not kept here (file
// types are registered through platform/settings/FileTypes.h instead).
//
// Value names that are numbers ("1", "2" ... "50") are listed in numeric order, so a
// history written as 1..n reads back in the order it was written.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Result codes in the registry's own numbering, which callers test.
enum RegistryResult : long {
    REG_OK = 0,
    REG_FILE_NOT_FOUND = 2, // no such key or value
    REG_ACCESS_DENIED = 5,  // the store cannot be written
};

// Where the registry lives. Tests point it at a file in a temporary folder; an empty path
// returns to the user's own file (<config>/Norvan/registry.ini).
void SetRegistryFile(const QString &iniPath);
QString RegistryFile();

// One open key, like a registry handle. Copying copies the path only.
class RegistryKey {
public:
    RegistryKey() = default;

    // Opens key (e.g. "Software\TqFiles\Tqhs\A4.2"). With create the key is made when missing;
    // without it a missing key fails with REG_FILE_NOT_FOUND.
    long Open(const QString &key, bool create = false);
    // Opens or creates a sub-key below this one.
    long OpenSub(const QString &subKey, bool create, RegistryKey &out) const;
    void Close() { m_path.clear(); }
    bool IsOpen() const { return !m_path.isEmpty(); }
    QString Path() const { return m_path; }

    long QueryString(const QString &valueName, QString &value) const;
    long SetString(const QString &valueName, const QString &value);
    long DeleteValue(const QString &valueName);
    // Value names with numbered names first, in numeric order, then the rest by name.
    QStringList ValueNames() const;
    QStringList SubKeyNames() const;
    // Removes this key with its values and sub-keys.
    long DeleteKey();

private:
    QString m_path; // QSettings group, "/" separated
};

// Shorthands for the common one-value reads and writes.
std::optional<QString> ReadRegistryString(const QString &key, const QString &valueName);
bool WriteRegistryString(const QString &key, const QString &valueName, const QString &value);
bool RegistryKeyExists(const QString &key);

// Orders names as the registry lists numbered values: "2" before "10", numbers before words.
void SortValueNames(QStringList &names);

} // namespace platform
