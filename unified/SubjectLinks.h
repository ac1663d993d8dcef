// Subject links of a central account set (SysCsTab 9108: CsN the unit, CsNa the central
// subject, CsVal the unit's subject): which central subject stands for a subject of a unit's
// chart when a unit's ledger is copied into the central ledger. Both sides are lowest-level
// subjects of their charts, and per unit each side stands in one link at most.
//
// Works on the central account set's year data file handed in (and a unit's file for its
// chart); refusals go through the message service; database errors reach the caller.
#pragma once

#include "app/SysCsRecord.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QString>

namespace platform {
class Database;
}
class CLogWriter;

class CSubjectLinks {
public:
    static constexpr int kLogLinks = 400;

    CSubjectLinks(platform::Database &centralDb, CLogWriter *log);

    // The links of the unit, by the numeric order of the central code.
    QList<CSysCsRecord> LoadLinks(int unit) const;

    // Adds (isNew) or changes the link (c0, s0) of unit (its 9101 row as the window showed it) to
    // central c and unit subject s; unitDb is the unit's file. A refusal is shown and the result is
    // false; a change that changes nothing writes nothing and gives true. Every check is made again
    // under the write lock; a change of a link that is no longer stored as (c0, s0), or a link of a
    // unit no longer stored under its number and name, is refused.
    bool SaveLink(bool isNew, const CSysCsRecord &unit, const QString &c, const QString &s, const QString &c0,
                  const QString &s0, platform::Database &unitDb);
    // Removes the link of central subject c to unit subject s of unit (its number and name as the
    // window showed it) as the list showed it, and says so, unless the unit or the link is stored
    // otherwise now or the central subject has book lines in the central ledger (said).
    bool DeleteLink(const CSysCsRecord &unit, const QString &c, const QString &s);
    // The rows a link's save or delete reports its outcome on, keyed by the unit's number.
    static const platform::RowKind &LinkRows();

private:
    // Why the link cannot be saved as the file is now; empty when it can.
    QString SaveRefusal(bool isNew, const CSysCsRecord &unitShown, const QString &c, const QString &s,
                        const QString &c0, const QString &s0, platform::Database &unitDb) const;

    platform::Database &m_db;
    CLogWriter *m_log;
};
