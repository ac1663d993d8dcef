// The file that records are pasted from: the target database itself, or another file of the
// expected kind (its suffix and tables) opened read-only, so that a paste never changes it, also
// when its records were cut there. The clipboard may name any file: one of another kind is never
// opened as a source.
#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace platform {

// Whether two paths name the same file (the same file reached by another spelling counts).
bool IsSameFile(const QString &a, const QString &b);

class ReadOnlySource {
public:
    struct Kind {
        QString suffix;     // of the file, compared without case
        QStringList tables; // each must be in it
        QString wrongKind;  // the reason when the file is of another kind
        QString openFailed; // the reason when it cannot be opened
    };
    ReadOnlySource(const QString &sourcePath, Database &target, const Kind &kind);
    // Null when the source cannot be read; Reason() says why.
    Database *Get() const { return m_source; }
    bool IsSameFile() const { return m_bSameFile; }
    const QString &Reason() const { return m_reason; }

private:
    Database m_other;
    Database *m_source = nullptr;
    bool m_bSameFile = false;
    QString m_reason;
};

} // namespace platform
