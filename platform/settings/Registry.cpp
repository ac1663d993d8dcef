// The registry stand-in on QSettings (INI format, one file per user).
#include "platform/settings/Registry.h"

#include "platform/settings/Paths.h"

#include <QSettings>
#include <algorithm>

namespace platform {

namespace {

// Keeps registry-style keys and string values in one INI file. Keys become QSettings groups and
// value names are made fit to serve as entries; ValueNames turns them back. A RegistryKey holds
// only its path: each operation opens the store anew through OpenStore, and each write is synced
// before its result is returned. A successful Open or OpenSub must come first, since the other
// operations do nothing on a closed key. The file path here is shared by all keys, so changing it
// also redirects those already open.
QString g_registryFile;

// QSettings treats "\" and "/" alike as group separators; a value name must not contain
// either, or it would silently become a sub-key.
QString ToGroup(const QString &key) {
    // Empty parts are dropped, so "\Software\\TqFiles\" and "Software/TqFiles" name the same
    // group.
    QString g = key;
    g.replace('\\', '/');
    const QStringList parts = g.split('/', Qt::SkipEmptyParts);
    return parts.join('/');
}

QString SafeValueName(const QString &name) {
    QString n = name;
    // Lookalike characters stand in for the two separators; FromSafeValueName turns them back when
    // names are listed.
    n.replace('\\', QChar(0xFF3C));               // fullwidth reverse solidus
    n.replace('/', QChar(0xFF0F));                // fullwidth solidus
    return n.isEmpty() ? QStringLiteral("@") : n; // "@" holds a key's default value
}

QString FromSafeValueName(const QString &name) {
    if (name == QLatin1String("@"))
        return QString();
    QString n = name;
    n.replace(QChar(0xFF3C), '\\');
    n.replace(QChar(0xFF0F), '/');
    return n;
}

// A key exists when it was created (marker) or holds anything.
const QString kKeyMarker = QStringLiteral(".key");

std::unique_ptr<QSettings> OpenStore() {
    return std::make_unique<QSettings>(RegistryFile(), QSettings::IniFormat);
}

// Where value valueName of the key at path is kept in the store.
QString ValueKey(const QString &path, const QString &valueName) {
    return path + '/' + SafeValueName(valueName);
}

// Writes the store's changes to its file; a file that could not be written is the registry's
// access denied.
long Synced(QSettings &s) {
    // Written out now, because status reports a failed write only after the attempt.
    s.sync();
    return s.status() == QSettings::NoError ? REG_OK : REG_ACCESS_DENIED;
}

bool GroupExists(QSettings &s, const QString &group) {
    if (group.isEmpty())
        return true;
    s.beginGroup(group);
    // allKeys also reaches into sub-groups, so a key that holds nothing but a sub-key exists. The
    // group is closed again because callers go on with full paths on the same object.
    const bool exists = !s.allKeys().isEmpty();
    s.endGroup();
    return exists;
}

bool IsNumber(const QString &s, qlonglong &v) {
    // Eighteen digits always fit a qlonglong, so the conversion below cannot overflow; longer
    // digit strings sort as words.
    if (s.isEmpty() || s.size() > 18)
        return false;
    // isDigit also accepts digits of other scripts, hence the ASCII bound. A sign or a blank makes
    // the name a word.
    for (QChar c : s)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    v = s.toLongLong();
    return true;
}

} // namespace

void SetRegistryFile(const QString &iniPath) {
    g_registryFile = iniPath;
}

QString RegistryFile() {
    if (!g_registryFile.isEmpty())
        return g_registryFile;
    return UserConfigFolder() + QStringLiteral("/registry.ini");
}

void SortValueNames(QStringList &names) {
    // "10", "abc", "2" become "2", "10", "abc". Equal numbers are ordered by their text, "07"
    // before "7", and words that differ only in case keep their order.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        qlonglong va = 0, vb = 0;
        const bool na = IsNumber(a, va), nb = IsNumber(b, vb);
        if (na && nb)
            return va != vb ? va < vb : a < b;
        if (na != nb)
            return na;
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

long RegistryKey::Open(const QString &key, bool create) {
    const QString group = ToGroup(key);
    if (group.isEmpty())
        return REG_FILE_NOT_FOUND;
    // On any failure m_path is left alone, so an object that was open stays on its former key.
    auto s = OpenStore();
    if (!GroupExists(*s, group)) {
        if (!create)
            return REG_FILE_NOT_FOUND;
        // QSettings keeps no empty groups; the marker entry is what makes a new key without values
        // last.
        s->setValue(group + '/' + kKeyMarker, 1);
        if (Synced(*s) != REG_OK)
            return REG_ACCESS_DENIED;
    }
    m_path = group;
    return REG_OK;
}

long RegistryKey::OpenSub(const QString &subKey, bool create, RegistryKey &out) const {
    if (!IsOpen())
        return REG_FILE_NOT_FOUND;
    const QString sub = ToGroup(subKey);
    // An empty sub-key name opens this same key in out.
    return out.Open(sub.isEmpty() ? m_path : m_path + '/' + sub, create);
}

long RegistryKey::QueryString(const QString &valueName, QString &value) const {
    if (!IsOpen())
        return REG_FILE_NOT_FOUND;
    auto s = OpenStore();
    const QString k = ValueKey(m_path, valueName);
    // Tells a missing value from one that holds an empty text; value is left untouched when
    // missing.
    if (!s->contains(k))
        return REG_FILE_NOT_FOUND;
    value = s->value(k).toString();
    return REG_OK;
}

long RegistryKey::SetString(const QString &valueName, const QString &value) {
    if (!IsOpen())
        return REG_FILE_NOT_FOUND;
    auto s = OpenStore();
    s->setValue(ValueKey(m_path, valueName), value);
    return Synced(*s);
}

long RegistryKey::DeleteValue(const QString &valueName) {
    if (!IsOpen())
        return REG_FILE_NOT_FOUND;
    auto s = OpenStore();
    const QString k = ValueKey(m_path, valueName);
    if (!s->contains(k))
        return REG_FILE_NOT_FOUND;
    s->remove(k);
    s->setValue(m_path + '/' + kKeyMarker, 1); // the key outlives its last value
    return Synced(*s);
}

QStringList RegistryKey::ValueNames() const {
    QStringList names;
    if (!IsOpen())
        return names;
    auto s = OpenStore();
    s->beginGroup(m_path);
    // childKeys gives direct entries only, and the marker is left out because it is no value of
    // the caller's.
    for (const QString &k : s->childKeys())
        if (k != kKeyMarker)
            names << FromSafeValueName(k);
    s->endGroup();
    SortValueNames(names);
    return names;
}

QStringList RegistryKey::SubKeyNames() const {
    QStringList names;
    if (!IsOpen())
        return names;
    auto s = OpenStore();
    s->beginGroup(m_path);
    names = s->childGroups();
    s->endGroup();
    SortValueNames(names);
    return names;
}

long RegistryKey::DeleteKey() {
    if (!IsOpen())
        return REG_FILE_NOT_FOUND;
    auto s = OpenStore();
    // Removing the group takes its sub-keys along. Only the key that was created gets a marker, so
    // a parent that held nothing but this one stops existing too.
    s->remove(m_path);
    const long result = Synced(*s);
    // The object is closed even when the store could not be written.
    m_path.clear();
    return result;
}

// nullopt stands for a missing key or value, while a stored empty text comes back as an empty
// string.
std::optional<QString> ReadRegistryString(const QString &key, const QString &valueName) {
    RegistryKey k;
    if (k.Open(key) != REG_OK)
        return std::nullopt;
    QString v;
    if (k.QueryString(valueName, v) != REG_OK)
        return std::nullopt;
    return v;
}

bool WriteRegistryString(const QString &key, const QString &valueName, const QString &value) {
    RegistryKey k;
    // The key is created if needed and synced first; the value is set only when that worked.
    return k.Open(key, true) == REG_OK && k.SetString(valueName, value) == REG_OK;
}

bool RegistryKeyExists(const QString &key) {
    RegistryKey k;
    return k.Open(key) == REG_OK;
}

} // namespace platform
