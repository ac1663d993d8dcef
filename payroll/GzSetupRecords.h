// The payroll set-up rows: pay formats (GzFmt), the pay items of each format (gzCol) and the
// departments (gzDw).
//
// Each record owns the SQL of its table. An insert or a change of code runs in one transaction
// with the count that proves its key unique; a refusal rolls back, tells the operator through the
// message service and returns false. A committed change of a format or item code is carried into
// the employee and value tables and the stored layouts of the payroll forms in the same
// transaction, so a failure there leaves the old code everywhere. Every value reaches SQL bound.
//
// A pay item's formula makes amounts: a change of an item replaces only the item as its dialog
// loaded it (CLoadedGzItem), so that a formula another window or copy stored since is never put
// back. Formats and departments hold codes and names only: a change acts only while the row under
// the write lock still has the code and name its dialog loaded (a row renamed meanwhile cannot be
// told from one deleted and made anew under the freed code) and writes only the one of the two its
// dialog changed. A delete takes the row as its list showed it and deletes nothing when the row is
// no longer stored so under the write lock: the row under that key may be another one by now.
#pragma once

#include "app/LoadedRows.h"
#include "app/ShownRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class Database;
}

class CGzColRecord;
// One pay item as stored (none once it is gone), as a window loaded or stored it last.
using CLoadedGzItem = CLoadedRows<std::optional<CGzColRecord>>;

// The form kinds whose stored layouts follow the formats and items: one layout per format,
// nForm the format number.
inline constexpr int kGzLayoutKinds[] = {145, 146, 147, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179};

class CGzFmtRecord {
public:
    void Clear() { *this = CGzFmtRecord(); }
    bool IsSameCodeName(const CGzFmtRecord &o) const {
        return m_strCode == o.m_strCode && m_strName == o.m_strName;
    }
    bool operator==(const CGzFmtRecord &o) const { return IsSameCodeName(o); }
    bool operator!=(const CGzFmtRecord &o) const { return !IsSameCodeName(o); }

    // "输入的内容太长：…" for the first text longer than its column, empty when all fit. Insert
    // and Modify refuse such a record with it before writing; dialogs ask it to refuse at once.
    QString LengthRefusal() const;
    bool Insert(platform::Database *db) const;
    // The record holds the new code and name, loaded the format as its dialog loaded it: only
    // the code or the name that differs from loaded is written (nothing when neither does).
    // Refused when the format under loaded.m_strCode no longer has loaded's code and name under the
    // write lock (renamed, or deleted and another made under its code, by another window or copy):
    // nothing is reported as stored. stored, given, receives the format
    // as the file holds it after the change.
    bool Modify(const CGzFmtRecord &loaded, platform::Database *db, CGzFmtRecord *stored = nullptr) const;
    // Deletes the format as the list showed it (the record) with its layouts as read when the
    // delete was asked for (LayoutRows): refused, with nothing deleted, when either is no longer
    // stored so, or when items or employees use it.
    bool Delete(platform::Database *db, const QList<CRowName> &layoutsRead) const;
    // Every stored row of the format's layouts (its pay sheet, slips and sums), each named by its
    // form kind, table and values: what the format's delete takes with it.
    static QList<CRowName> LayoutRows(const QString &code, platform::Database &db);
    bool Load(const QString &code, platform::Database *db);
    static int LoadAll(QList<CGzFmtRecord> &out, platform::Database *db);
    // Combo-box entries: the code, one blank and the name, in code order.
    static QStringList ComboEntries(platform::Database *db);

    QString m_strCode; // "1" to "9"
    QString m_strName;
};

class CGzColRecord {
public:
    void Clear() { *this = CGzColRecord(); }
    bool operator==(const CGzColRecord &o) const = default;

    // "输入的内容太长：…" for the first text longer than its column, empty when all fit. Insert
    // and Modify refuse such a record with it before writing; dialogs ask it to refuse at once.
    QString LengthRefusal() const;
    // Refused, with nothing written, when the record's format is gone ("无此工资表格式!") or, with
    // shownFormat (the format as the window that adds the item showed it), when the format under its
    // code no longer has the code and name shown: another copy may have made another under it.
    // The refusal is told, or with refusal handed back there untold.
    bool Insert(platform::Database *db, const CGzFmtRecord *shownFormat = nullptr,
                QString *refusal = nullptr) const;
    // The record holds the format and the new values; loaded is the item as its window loaded or
    // stored it last, under its old number. Refused, with nothing written, when the item is no
    // longer stored so (changed or deleted by another window or copy). After a change of number
    // loaded reads the old number, which is gone: a window changes an item's number once.
    bool Modify(CLoadedGzItem &loaded, platform::Database *db) const;
    // Deletes the item as the list showed it (the record, every field) with its columns in the
    // format's layouts as read when the delete was asked for (LayoutColumns): refused, with
    // nothing deleted, when either is no longer stored so, or when it has pay values.
    bool Delete(platform::Database *db, const QList<CRowName> &columnsRead) const;
    // The item's columns in the stored layouts of its format, each named by its form kind and
    // values: what the item's delete takes with it.
    QList<CRowName> LayoutColumns(platform::Database &db) const;
    bool Load(const QString &fmt, const QString &code, platform::Database *db);
    static int LoadForFormat(const QString &fmt, QList<CGzColRecord> &out, platform::Database *db);
    // One record per item code over all formats (the lowest format holding it).
    static int LoadAllCodes(QList<CGzColRecord> &out, platform::Database *db);
    // Every month's values of this item of the record's format.
    void DeleteValues(const QString &code, platform::Database *db) const;
    // Every month's values of the item as its list showed it, only while the item under its number
    // has the number and name shown under the write lock: refused, told, with nothing deleted,
    // otherwise (another copy may have made another item under the number). True when cleared.
    bool ClearValues(platform::Database *db) const;
    int Number() const { return m_strCode.toInt(); }

    QString m_strCode;    // "01" to "96"
    QString m_strName;    // column caption
    QString m_strFormat;  // GzFmt code
    QString m_strFormula; // may be empty
    QString m_strCopy;    // "1": carried into another month or year
    int m_nText = 0;      // 1 text item (values in SY), 0 numeric item (values in My)
};

class CGzDwRecord {
public:
    void Clear() { *this = CGzDwRecord(); }
    bool IsSameCodeName(const CGzDwRecord &o) const {
        return m_strCode == o.m_strCode && m_strName == o.m_strName;
    }
    bool operator==(const CGzDwRecord &o) const { return IsSameCodeName(o); }

    // "输入的内容太长：…" for the first text longer than its column, empty when all fit. Insert
    // and Modify refuse such a record with it before writing; dialogs ask it to refuse at once.
    QString LengthRefusal() const;
    bool Insert(platform::Database *db) const;
    // As a format's change: only the code or name that differs from loaded is written; refused
    // when the department under loaded.m_strCode no longer has loaded's code and name.
    bool Modify(const CGzDwRecord &loaded, platform::Database *db, CGzDwRecord *stored = nullptr) const;
    // Deletes the department as the list showed it: refused, with nothing deleted, when it is no
    // longer stored so, or when employees belong to it.
    bool Delete(platform::Database *db) const;
    bool Load(const QString &code, platform::Database *db);
    // With a format: only the departments that have an employee of that format in the month.
    static int LoadAll(QList<CGzDwRecord> &out, platform::Database *db, const QString &fmt = QString(),
                       const QString &month = QString());
    static void DeleteMonthValues(const QString &dw, const QString &fmt, const QString &month,
                                  platform::Database *db);
    // The month's values of format fmt of the department as its list showed it, only while the
    // department under its code has the code and name shown under the write lock: refused, told, with
    // nothing deleted, otherwise. True when cleared.
    bool ClearMonthValues(const QString &fmt, const QString &month, platform::Database *db) const;
    // Combo-box entries: the code directly followed by the name.
    static QStringList ComboEntries(platform::Database *db);
    // The largest code plus one, two digits; once "99" is taken the lowest code not in use;
    // empty when 01 to 99 are all taken (no code is left).
    static QString NextCode(platform::Database *db);

    QString m_strCode; // "01" to "99"
    QString m_strName;
};

// The item code of format fmt as stored now, kept as loaded: what its change may replace.
CLoadedGzItem LoadGzItem(platform::Database &db, const QString &fmt, const QString &code);
