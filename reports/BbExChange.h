// Report data files ("bbdata"): chosen reports and sub-tables of a year file, each labelled with
// an upload number (上报表号), written into a temporary database and archived as one file; and
// such a file restored into a temporary database, each received report or sub-table mapped to
// a local number by its upload number, and written into the year file.
//
// The temporary database belongs to this process alone (its name carries the process id) and
// lives in the system's temporary folder, so two running copies never remove each other's.
// A load asks before it replaces reports the year file holds, asks for the modify password of
// each protected one, and writes in one transaction, asking nothing while the year file is
// locked. Either way a report that cannot be carried over is named to the operator, who lets the
// run go on without it or stops it.
#pragma once

#include "reports/BbCatalogRecord.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace platform {
class Database;
}

// One row of the exchange list: upload number, source number ("n" or "n\s") and name.
struct CBbExChangeRow {
    QString sRptNo;
    QString sSource;
    QString sName;
    bool operator==(const CBbExChangeRow &o) const {
        return sRptNo == o.sRptNo && sSource == o.sSource && sName == o.sName;
    }
};

// The header an archive is written with: the login that exports.
struct CBbExChangeLogin {
    int nYear = 0;
    QString strUnitName;
    QString strOperator; // "name(number)"
};

class CBbExChange {
public:
    using TableMaker = std::function<void(platform::Database &)>;
    // Asks for the modify password of a report (name, password); false when not given.
    using PasswordCheck = std::function<bool(const QString &reportName, const QString &password)>;

    // makeTables gives a new database the tables of a year file.
    CBbExChange(platform::Database &yearDb, TableMaker makeTables);
    ~CBbExChange();
    CBbExChange(const CBbExChange &) = delete;
    CBbExChange &operator=(const CBbExChange &) = delete;

    static QString Extension() { return QStringLiteral("bbdata"); }
    // This process's temporary database: "BbDataMDB-<process id>.bbdata" in the temporary folder.
    QString TempPath() const { return m_strTempPath; }
    bool IsTempOpen() const;
    platform::Database &TempDb() { return *m_tempDb; }
    // Closes and removes the temporary database; a file that stays is said.
    void DeleteTemp();

    // The row AddReport appends for report nNo's sub-table subNo (empty: the report): its upload
    // number, number text and name (a sub-table shows its report's name). False when the
    // catalogue lacks it (or, for a sub-table, its report) or a row with that number is listed.
    bool MakeExportRow(int nNo, const QString &subNo, const QList<CBbExChangeRow> &listed,
                       CBbExChangeRow &row) const;
    // Writes the listed reports and sub-tables into the archive at path; the upload numbers
    // typed are kept in the year file's catalogue. A report that cannot be read or written is
    // put to the operator: go on without it (the closing message names every report left out)
    // or stop (no archive is written). False, said, when there is no path or no row, when the
    // temporary database cannot be made, when the operator stopped or no report could be
    // written, or when the archive cannot be written.
    bool Export(const QList<CBbExChangeRow> &rows, const QString &unitName, const QString &path,
                const CBbExChangeLogin &login);

    // Restores the archive at path into the temporary database and gives its catalogue as rows
    // (each with its upload number, as the archive holds it) and the exporting unit's name.
    bool OpenDataFile(const QString &path, QList<CBbExChangeRow> &rows, QString &unitName);
    // Parses a source and an upload number; true when the upload number names a place the
    // received item can go: a report for a report (new or not), a sub-table of an existing
    // local report for a sub-table.
    bool CheckLoadTarget(const QString &source, const QString &rptNo, int &srcNo, QString &srcSub, int &tgtNo,
                         QString &tgtSub) const;
    // Sources and targets with equal indexes (a target sub-table's missing ancestors are
    // appended as targets named "?" with an empty source), and the records the load tree shows:
    // the local ancestors of the targets, then the targets.
    void BuildLoadPlan(const QList<CBbExChangeRow> &rows, const QString &unitName,
                       CBbCatalogRecordArray &sources, CBbCatalogRecordArray &targets,
                       CBbCatalogRecordArray &treeRecords) const;
    // Writes the plan's targets into the year file in one transaction. Reports that exist are
    // replaced only once the operator agreed and gave each protected one's modify password.
    // Every target is read and checked first: one that cannot be written is put to the operator
    // before the year file is locked: go on without it (the closing message names every report
    // left out) or stop (nothing is written). A report that another window or copy changed or
    // deleted meanwhile, whose header a sub-table's values were placed by, stops the load with
    // nothing written. False when nothing was written (said, or declined).
    bool Load(const QList<CBbExChangeRow> &rows, const QString &unitName, const PasswordCheck &checkPassword);

private:
    bool CreateTemp();

    platform::Database &m_yearDb;
    TableMaker m_makeTables;
    QString m_strTempPath;
    std::unique_ptr<platform::Database> m_tempDb;
};
