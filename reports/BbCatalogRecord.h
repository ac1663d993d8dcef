// The catalogue of the reports stored in a year file (bbInfo7): one row per report (empty
// sub-table number) and one per sub-table, each with a name and an upload number (上报表号).
// A record is one row in memory, with the operations that read the catalogue, renumber or
// rename a report or sub-table, delete one, and copy a report or a sub-table structure into
// another (or the same) year file. Every change is one transaction: it happens whole or not at
// all, and a refusal is said before anything is written.
#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace platform {
class Database;
}

class CBbCatalogRecordArray;

class CBbCatalogRecord {
public:
    CBbCatalogRecord() = default;
    virtual ~CBbCatalogRecord() = default;
    CBbCatalogRecord(const CBbCatalogRecord &) = default;
    CBbCatalogRecord &operator=(const CBbCatalogRecord &) = default;
    // All four fields equal, texts compared exactly.
    bool operator==(const CBbCatalogRecord &other) const;
    bool operator!=(const CBbCatalogRecord &other) const { return !(*this == other); }

    void Clear();
    // True when the row exists; the record then holds it.
    bool ReadOne(int nNo, const QString &subNo, platform::Database &db);
    // Appends one record per catalogue row that the condition picks (a text such as
    // "Where sSubNo='' Order By nNo", with a ? for each of values) and returns the array's size.
    // The array is not emptied first.
    static int LoadCatalog(const QString &tail, const QVariantList &values, CBbCatalogRecordArray &array,
                           platform::Database &db);
    // The index of the first element with that number and exactly that sub-table number, which
    // this record becomes a copy of; -1 when none.
    int Find(int nNo, const QString &subNo, const CBbCatalogRecordArray &array);
    // "3\1\2" gives 3 and "1\2"; an empty number gives -1 and an empty rest.
    static void SplitFirstLevel(const QString &subNo, int &first, QString &rest);
    static bool HasSubTableValues(int nNo, platform::Database &db);
    // The item as the status bar names what was stored or deleted: "报表(3)资产负债表" for a report,
    // "报表(3)资产负债表\12 十二月" for a sub-table (reportName: the name of its report).
    QString Label(const QString &reportName) const;
    // The item as a refusal names it: "报表(3)资产负债表", a sub-table "报表(3)的子表12".
    QString ItemName() const;

    // Gives the report or sub-table that old describes this record's number, name and upload
    // number: a report with its tables and variables, a sub-table with its values and every
    // sub-table below it. False, with a message and nothing changed, when the new number is
    // taken, a moved sub-table number would grow beyond 15 characters or the item is no longer
    // stored as old holds it (another window or copy changed or deleted it); false without one
    // when old is not the same kind of item (or, for a sub-table, not of the same report).
    bool ApplyChange(const CBbCatalogRecord &old, platform::Database &db) const;
    // A sub-table with every sub-table below it (values and catalogue rows), or a whole report
    // with its variables.
    static void DeleteItem(int nNo, const QString &subNo, platform::Database &db);
    // Copies report srcNo of source with its sub-tables into target: under the same number when
    // target has no report of that number, else under the next free one with the name prefixed
    // "复件_" (once). False when the source report does not exist or the copy was refused (said
    // through the message service); newNo gets the number used.
    static bool CopyReport(int srcNo, int &newNo, platform::Database &target, platform::Database &source);
    // Copies the catalogue rows (names and upload numbers, no values) of the sub-tables below
    // srcPrefix of report srcNo to below tgtPrefix of report tgtNo. Rows whose new number would
    // be longer than 15 characters are left out; rows target has already get the names. The
    // number of rows written (0: the source has no sub-table that fits there).
    static int CopySubTableCatalogue(int srcNo, const QString &srcPrefix, int tgtNo, const QString &tgtPrefix,
                                     platform::Database &target, platform::Database &source);

    int nNo = 0;
    QString sSubNo; // empty for the report itself; levels joined by "\", at most 15 characters
    QString sNa;
    QString srptNo;
};

class CBbCatalogRecordArray : public QList<CBbCatalogRecord> {
public:
    int Add(const CBbCatalogRecord &record) {
        append(record);
        return int(size()) - 1;
    }
};
