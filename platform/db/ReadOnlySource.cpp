// The source file of a paste.
#include "platform/db/ReadOnlySource.h"

#include <QFileInfo>

namespace platform {

// Settles which database a paste reads from. The constructor compares the paths first; a different
// file must then pass the suffix check, open read-only and have the listed tables, and the first
// failure leaves m_source null with a reason in m_reason.
bool IsSameFile(const QString &a, const QString &b) {
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    // A canonical path is empty when the file does not exist; the absolute spellings are then
    // compared instead, ignoring case.
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath().compare(fb.absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

ReadOnlySource::ReadOnlySource(const QString &sourcePath, Database &target, const Kind &kind) {
    m_bSameFile = platform::IsSameFile(sourcePath, target.GetName());
    if (m_bSameFile) {
        // Borrowed, not owned: target must outlive this object.
        m_source = &target;
        return;
    }
    const QFileInfo info(sourcePath);
    if (!info.isFile() || info.suffix().compare(kind.suffix, Qt::CaseInsensitive) != 0) {
        m_reason = kind.wrongKind;
        return;
    }
    try {
        m_other.Open(info.absoluteFilePath(), true);
    } catch (const DbError &e) {
        // The database's own words after the system's.
        m_reason = kind.openFailed + QLatin1Char('\n') + e.Message();
        return;
    }
    for (const QString &table : kind.tables)
        if (!m_other.HasTable(table)) {
            m_other.Close();
            m_reason = kind.wrongKind;
            return;
        }
    m_source = &m_other;
}

} // namespace platform
