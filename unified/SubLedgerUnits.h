// The sub-ledger units of a central account set: their rows (SysCsTab 9101 number, name and
// folder; 9109 identification code), the save of one unit with the renumbering of everything
// that carries its number (item links 9103/9104, subject links 9108, P1.Dw), the deletion and
// the clearing of units, and the copies of the unit rows written into the units' own files
// (their 9101 row and the 9100 row naming the central folder).
//
// Everything works on the central account set's year data file handed in; refusals and
// questions go through the message service. Each change is one transaction; a database error
// rolls it back and reaches the caller as platform::DbError, except while the units' own files
// are written, where a failing unit is reported and the others go on.
#pragma once

#include <optional>

#include "app/SysCsRecord.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QString>

namespace platform {
class Database;
}
class CLogWriter;
class CTgLedgerTools;
class CWindowServices;

class CSubLedgerUnits {
public:
    // Controls of the unit edit dialog a refusal points at.
    enum Field {
        kNoField = 0,
        kNumberField = 1026,
        kFolderField = 1027,
        kNameField = 1028,
        kCodeField = 1029
    };
    static constexpr int kLogUnits = 402;

    // What the unit edit dialog hands to a save.
    struct UnitInput {
        QString number;
        QString name;
        QString folder;
        QString code;
    };

    CSubLedgerUnits(platform::Database &centralDb, CLogWriter *log);

    // Every 9101 row, by number.
    QList<CSysCsRecord> LoadUnits() const;
    // The 9101 row of unit, none when there is none.
    std::optional<CSysCsRecord> LoadUnit(int unit) const;
    // The unit's identification code (its 9109 value), empty when it has none.
    QString IdentCode(int unit) const;
    bool HasUnit(int unit) const;

    // Adds (add) or changes the unit start. A refusal is shown, focus (when given) names the
    // control to correct, and the result is false. A change that changes nothing writes and logs
    // nothing. On success start becomes the saved row.
    bool SaveUnit(bool add, CSysCsRecord &start, const QString &startCode, const UnitInput &input,
                  const CTgLedgerTools &tools, int *focus = nullptr);

    // Deletes the given units (their 9101 rows as listed) and says so: a unit stored otherwise
    // than listed, whose links or P1 rows exist, or whose folder is named but cannot be found
    // (an unmounted share), is reported and kept. The number deleted.
    int DeleteUnits(const QList<CSysCsRecord> &units);

    // Removes the P1 rows of the units (their 9101 rows as listed) after asking, each only while
    // the unit is stored under its number with the name listed: the figures of a unit another copy
    // made anew under the number stay, which is told. Says which units' figures it cleared; false
    // when the operator declines or none was cleared.
    bool ClearUnits(const QList<CSysCsRecord> &units);

    // Writes into the file of every unit with a folder its own 9101 row and the 9100 row naming
    // the central folder, each as the central file holds it under the unit file's write lock, and
    // only what differs from what the file holds. A unit whose folder is the central account
    // set's own is skipped with a message, as is a unit whose file cannot be opened or written.
    // The number of files written.
    // windows: where the wait for a unit file another copy holds is shown (nullptr: not shown,
    // and the file counts as one that cannot be written once the usual busy wait has passed).
    int WriteLinkRows(const CTgLedgerTools &tools, const CWindowServices *windows = nullptr);

    // The folder of the central account set's file.
    QString CentralFolder() const;
    // The rows the unit writes report their outcome on, keyed by the unit's number.
    static const platform::RowKind &UnitRows();

private:
    // Whether two folder texts name one folder (a trailing separator and "." parts aside).
    static bool SameFolder(const QString &a, const QString &b);
    bool IsReferenced(int unit) const;
    void Log(const QString &note) const;
    // Makes the unit file's 9101 rows the unit's own row alone and its 9100 row name the central
    // folder, writing only what differs; whether anything was written. In the caller's
    // transaction.
    static bool WriteOwnRows(platform::Database &unitDb, const CSysCsRecord &unit, const QString &central);

    platform::Database &m_db;
    CLogWriter *m_log;
};
