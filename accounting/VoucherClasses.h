// Voucher classes (CERCLS) and the form of a voucher number: the class letters followed by
// zero-padded digits, four characters in all (A001, AB01; 0001 while no class exists).
#pragma once

#include "app/ShownRow.h"

#include <QList>
#include <QString>

class CTqDataType;

namespace platform {
class Database;
}

class CVoucherClassRecord {
public:
    QString CNO; // class letters
    QString NA;  // class name
    bool operator==(const CVoucherClassRecord &o) const { return CNO == o.CNO && NA == o.NA; }
    bool operator!=(const CVoucherClassRecord &o) const { return !(*this == o); }
};
// What names a voucher class to its user: its letters and name.
CRowName RowName(const CVoucherClassRecord &row);
using CVoucherClassArray = QList<CVoucherClassRecord>;

// Appends every class in CNO order; the number read.
int LoadVoucherClasses(CVoucherClassArray &out, platform::Database &db);
// True when the class exists; its name then goes into rec.NA.
bool LoadVoucherClass(const QString &letters, CVoucherClassRecord &rec, platform::Database &db);
// The given letters when they are a class, else the first class, else empty.
QString GetValidVoucherClass(const QString &letters, platform::Database &db);
// The first class (CNO order) the number begins with, case ignored; empty when none.
QString FindVoucherClassOfNumber(const QString &number, platform::Database &db);
// Rewrites a typed number into the voucher-number form (class letters matched without regard to
// case and written as the class spells them) and answers an empty text, or empties
// it and answers the refusal: "未录入有效分类号！" for a prefix that is no class, "凭证号超出范围！"
// when the digits do not fit into the number (they are never cut).
QString NormalizeVoucherNumber(QString &number, platform::Database &db);
// False (nothing written) for letters that exist already or while vouchers exist.
bool InsertVoucherClass(const CVoucherClassRecord &rec, platform::Database &db);
QString GetVoucherClassName(const QString &letters, platform::Database &db);
// The index of the letters in the array; 0 when absent.
int FindVoucherClassIndex(const QString &letters, const CVoucherClassArray &classes);

// The value of the leading decimal integer of text as a "%d" scan reads it (blanks skipped, a
// sign, digits): ok false when nothing could be read (value 0). Digits beyond an int saturate.
long long ScanDecimal(const QString &text, bool *ok = nullptr);
