// The voucher store: the one place where vouchers (one CERDIR header and its P0 lines,
// identified by business month TT and number CER) are numbered, written, deleted, reviewed
// and posted, un-reviewed and read back.
//
// Every operation that changes a voucher is one unit of work (joining a transaction the
// caller opened, as an import of many vouchers does): a voucher is never left half written
// or half marked. Writers take the file's write lock before they read what they check, so two
// running copies never both take one number.
#pragma once

#include "app/Money.h"
#include "platform/db/SqlText.h"

#include <QList>
#include <QString>
#include <QVariantList>

class CTqDataType;
namespace platform {
class Database;
}

class CVoucherLineRecord {
public:
    QString MRY;
    QString KNO;
    qint32 F = 0; // 1 debit, -1 credit
    Amount MY;    // to the cent
    Quantity NU;  // quantity or foreign amount, to 1/10,000
    QString OPNO;
    QString spare; // for callers; the store never reads or writes it

    void Clear() { *this = CVoucherLineRecord(); }
    // The amount with the sign of its side (debit positive), as balances add lines up.
    Amount SignedMY() const { return F > 0 ? MY : (F < 0 ? -MY : Amount()); }
    // No amount and no quantity: such a line is never stored.
    bool IsZero() const { return MY.IsZero() && NU.IsZero(); }
    // Texts, side, amount and quantity equal.
    bool operator==(const CVoucherLineRecord &o) const;
    bool operator!=(const CVoucherLineRecord &o) const { return !(*this == o); }
};
using CVoucherLineArray = QList<CVoucherLineRecord>;

class CVoucherRecord;
using CVoucherArray = QList<CVoucherRecord>;
struct CStoredVoucher;

// Why the store did not write a voucher.
enum class VoucherRefusal {
    None,
    MonthClosed,      // the voucher's month is at or before the closed month (SYSTAB.MM)
    NumberUsed,       // the month holds the number already
    NumberInvalid,    // no class's letters, not four characters, digits not canonical or all 0
    NumbersExhausted, // the class has no number left in the month
};
// The operator's words for a refusal (empty for None).
QString VoucherRefusalText(VoucherRefusal why);

class CVoucherRecord {
public:
    QString T;   // date YYYYMMDD
    QString TT;  // business month "01" to "12"
    QString CER; // number
    QString OPP; // maker
    QString OPN; // reviewer, empty while unreviewed
    qint32 PN = 0;
    QString LY = QStringLiteral("0");
    QString MK = QStringLiteral("0");
    QString bz = QStringLiteral("0");

    void Clear() { *this = CVoucherRecord(); }
    bool operator==(const CVoucherRecord &o) const;
    bool operator!=(const CVoucherRecord &o) const { return !(*this == o); }

    static bool Load(const QString &tt, const QString &cer, CVoucherRecord &out, platform::Database &db);
    // Prepares this record for a new voucher of the operator: the date (today's month and day
    // in the accounting year when date is not eight characters) moved into the business year,
    // its month, and the first free number.
    void InitNew(platform::Database &db, const QString &date, const QString &operatorNo, int year);
    // The number after the highest of the class in the month; empty when the class has no
    // number left (A999 is the last of a one-letter class).
    static QString NextNumber(const QString &letters, const QString &tt, platform::Database &db);
    // The lowest unused number of the class in the month; empty when none is left.
    static QString FirstFreeNumber(const QString &letters, const QString &tt, platform::Database &db);
    // The last closed business month (SYSTAB.MM, 0 when none is closed). Read inside a write
    // transaction, no closing can move it before that transaction ends.
    static int ClosedMonth(platform::Database &db);
    // Writes the header; false (nothing written, the reason in why) for a month at or before
    // the closed month, a number used in the month, one that does not begin with a class, is
    // not four characters, not in its canonical form or has only zeros as digits.
    static bool Insert(const CVoucherRecord &rec, platform::Database &db, VoucherRefusal *why = nullptr);
    // Writes the lines with RN 1, 2, ... (lines without amount and quantity are left out), the
    // amount rounded to the cent, the quantity to four places, both half away from zero.
    static void InsertLines(const CVoucherRecord &rec, const CVoucherLineArray &lines,
                            platform::Database &db);
    // Header and lines in one unit of work. With bTakeNumber the number is the next one of
    // rec's class in its month, taken under the write lock (rec.CER then holds it).
    static bool InsertVoucher(CVoucherRecord &rec, const CVoucherLineArray &lines, platform::Database &db,
                              bool bTakeNumber, VoucherRefusal *why = nullptr);
    // Deletes an unreviewed voucher of the operator with its lines; false when its month is
    // closed or the header exists but may not be deleted. modules are asked for the tables that
    // refer to vouchers (GetReferencingFields), which follow the change in the same unit of work;
    // bClearReferences says the voucher is gone for good (not about to be written again).
    static bool Delete(const QString &tt, const QString &cer, platform::Database &db, bool bClearReferences,
                       const QString &operatorNo, const QList<CTqDataType *> &modules);
    // Inside the unit of work that gives a voucher another month or number: the modules' tables
    // that refer to vouchers follow it.
    static void MoveReferences(const QString &oldTT, const QString &oldCer, const QString &newTT,
                               const QString &newCer, platform::Database &db,
                               const QList<CTqDataType *> &modules);
    // Review and its cancel refuse a voucher of a closed month, saying so in message; the
    // referring tables of modules take the new reviewer and mark.
    static bool Review(QString &message, const QString &tt, const QString &cer, platform::Database &db,
                       const QString &operatorNo, const QList<CTqDataType *> &modules);
    static bool CancelReview(QString &message, const QString &tt, const QString &cer, platform::Database &db,
                             const QString &operatorNo, const QList<CTqDataType *> &modules);
    // The same from a window that shows the voucher: it goes through only while the voucher is
    // stored as shown, its review marks aside (whose change the checks above tell), checked
    // under the write lock, so that what is posted or taken back is what the operator saw.
    // Otherwise nothing is marked and message says that another window or program changed or
    // deleted it. Done, shown becomes the voucher as it is then stored.
    static bool Review(QString &message, const QString &tt, const QString &cer, CStoredVoucher &shown,
                       platform::Database &db, const QString &operatorNo,
                       const QList<CTqDataType *> &modules);
    static bool CancelReview(QString &message, const QString &tt, const QString &cer, CStoredVoucher &shown,
                             platform::Database &db, const QString &operatorNo,
                             const QList<CTqDataType *> &modules);

private:
    static bool LoadForReview(QString &message, const QString &prefix, const QString &tt, const QString &cer,
                              CVoucherRecord &header, platform::Database &db);
};

// A voucher as the store holds it under one key: whether it is there, its header and its lines in
// line order. A window keeps the one it loaded or last stored; what it does to the stored voucher
// goes through only while the store still holds that.
struct CStoredVoucher {
    bool found = false;
    CVoucherRecord header;
    CVoucherLineArray lines;

    bool operator==(const CStoredVoucher &) const = default;
    // Equal but for the review marks (the header's reviewer and mark): the voucher's content is
    // the same, only reviewed or un-reviewed since.
    bool EqualsButReview(const CStoredVoucher &other) const;
    // The voucher stored under the key now; not found: an empty one.
    static CStoredVoucher Read(const QString &tt, const QString &cer, platform::Database &db);
};

// The headers the filter lets through (every voucher for an empty one), in month and number
// order; the filter's values are bound to its "?" marks.
int LoadVouchers(const platform::SqlCondition &filter, CVoucherArray &out, platform::Database &db);
int LoadVoucherLines(const QString &tt, const QString &cer, CVoucherLineArray &out, platform::Database &db);
