// The file records are pasted from: this inventory file itself, or another inventory file opened
// read-only (never changed, also when its records were cut there).
#pragma once

#include "platform/db/ReadOnlySource.h"

#include <QString>

class CInvPasteSource {
public:
    // Opens sourcePath read-only unless it is target's own file; it must be an inventory data file
    // (.CHD) that holds table. On failure Database() is null and reason says why.
    CInvPasteSource(const QString &sourcePath, platform::Database &target, const QString &table,
                    QString &reason);
    platform::Database *Database() const { return m_source.Get(); }
    bool IsSameFile() const { return m_source.IsSameFile(); }

private:
    platform::ReadOnlySource m_source;
};
