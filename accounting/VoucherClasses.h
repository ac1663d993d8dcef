// Voucher classes (CERCLS) and the form of a voucher number: the class letters followed by
// zero-padded digits, four characters in all (A001, AB01; 0001 while no class exists).
#pragma once

#include <QList>
#include <QString>

class CTqDataType;
class IVoucherSourceLinks;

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
enum class VoucherClassChange {
    Done,
    Duplicate,      // the new letters exist already
    ClosedVouchers, // new letters while vouchers of the class lie in closed months
    NoSourceLinks,  // new letters for generated vouchers while no generator is installed
};
// Changes a class and renames its letters in the stored vouchers, all in one unit of work;
// nothing is written when it is refused. The numbers of vouchers in closed months are never
// rewritten: new letters are refused while the class has any there. The documents of vouchers a
// generator made follow their new numbers through links (recorded in the same unit of work,
// carried into the documents' file once it committed); without links new letters are refused
// while the class has such vouchers. The tables of modules that refer to vouchers
// (modules) follow in the same unit of work.
VoucherClassChange ModifyVoucherClass(const QString &oldLetters, const CVoucherClassRecord &rec,
                                      platform::Database &db, IVoucherSourceLinks *links,
                                      const QList<CTqDataType *> &modules = {});
QString GetVoucherClassName(const QString &letters, platform::Database &db);
// The index of the letters in the array; 0 when absent.
int FindVoucherClassIndex(const QString &letters, const CVoucherClassArray &classes);

// The value of the leading decimal integer of text as a "%d" scan reads it (blanks skipped, a
// sign, digits): ok false when nothing could be read (value 0). Digits beyond an int saturate.
long long ScanDecimal(const QString &text, bool *ok = nullptr);
