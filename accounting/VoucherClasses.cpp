// The voucher-class store and the voucher-number form.
#include "accounting/VoucherClasses.h"

#include "app/DataAccess.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

// Reads and adds rows of CerCls and turns typed text into a voucher number. The lookups build on
// LoadVoucherClasses, whose CNO order decides which class serves as the fallback or wins a match.
// NormalizeVoucherNumber takes the length of the letters from the first class alone, so it relies
// on all classes having letters of one length. No class list is kept between calls.
CRowName RowName(const CVoucherClassRecord &row) {
    return {row.CNO, row.NA};
}

using platform::Database;

// Reading stops at the first character that is no digit: "-12x" gives -12, while "x" or a lone
// sign gives 0 with ok false.
long long ScanDecimal(const QString &text, bool *ok) {
    int i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    bool any = false;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        any = true;
        // Once value reaches twelve digits, further digits are still consumed but no longer added,
        // so a long input cannot overflow the long long.
        if (value < 100000000000LL)
            value = value * 10 + (text.at(i).unicode() - '0');
    }
    if (ok)
        *ok = any;
    return negative ? -value : value;
}

int LoadVoucherClasses(CVoucherClassArray &out, Database &db) {
    return int(platform::Recordset(&db).Scan(
        QStringLiteral("Select RTrim(CNo),RTrim(Na) From CerCls Order By CNo"),
        [&out](const platform::RowView &row) {
            out.append(CVoucherClassRecord{row.GetTrimmedText(0).trimmed(), row.GetTrimmedText(1).trimmed()});
        }));
}

bool LoadVoucherClass(const QString &letters, CVoucherClassRecord &rec, Database &db) {
    // Set before the query, so rec carries the letters even when no class is found; NA then keeps
    // what it held.
    rec.CNO = letters;
    return platform::Recordset(&db).Scan(
               QStringLiteral("Select RTrim(Na) From CerCls Where RTrim(CNo)=?"), {letters},
               [&rec](const platform::RowView &row) { rec.NA = row.GetTrimmedText(0).trimmed(); }) > 0;
}

QString GetValidVoucherClass(const QString &letters, Database &db) {
    CVoucherClassRecord rec;
    if (!letters.isEmpty() && LoadVoucherClass(letters, rec, db))
        return letters;
    CVoucherClassArray classes;
    LoadVoucherClasses(classes, db);
    return classes.isEmpty() ? QString() : classes.first().CNO;
}

QString FindVoucherClassOfNumber(const QString &number, Database &db) {
    CVoucherClassArray classes;
    LoadVoucherClasses(classes, db);
    for (const CVoucherClassRecord &c : classes) {
        // Every number starts with an empty text, so a class with blank letters has to be skipped
        // or it would match them all.
        if (!c.CNO.isEmpty() && number.startsWith(c.CNO, Qt::CaseInsensitive))
            return c.CNO;
    }
    return QString();
}

QString NormalizeVoucherNumber(QString &number, Database &db) {
    const QString refused = QStringLiteral("未录入有效分类号！");
    CVoucherClassArray classes;
    LoadVoucherClasses(classes, db);
    // Without classes c is 0: no prefix is asked for and all four places are digits, so "7"
    // becomes "0007".
    const int c = classes.isEmpty() ? 0 : int(classes.first().CNO.size());
    if (number.size() < c) {
        number.clear();
        return refused;
    }
    // The class letters are matched without regard to case, as FindVoucherClassOfNumber does,
    // and written as the class spells them: "a0001" is voucher A0001 of class A.
    QString prefix = number.left(c);
    if (!classes.isEmpty()) {
        bool found = false;
        for (const CVoucherClassRecord &k : classes) {
            if (k.CNO.compare(prefix, Qt::CaseInsensitive) == 0) {
                prefix = k.CNO;
                found = true;
                break;
            }
        }
        if (!found) {
            number.clear();
            return refused;
        }
    }
    long long value = ScanDecimal(number.mid(c));
    // Letters without a usable number get the first one: with class A, both "A" and "A-5" become
    // A001.
    if (value <= 0)
        value = 1;
    // Two class letters leave two digits, so AB7 becomes AB07 and AB100 is refused.
    const int width = 4 - c;
    QString digits = QString::number(value);
    // A number whose digits do not fit is refused rather than cut to its last digits, which
    // would silently name another voucher (A12345 is not A345).
    if (digits.size() > width) {
        number.clear();
        return QStringLiteral("凭证号超出范围！");
    }
    digits = digits.rightJustified(width, QLatin1Char('0'));
    number = prefix + digits;
    return QString();
}

bool InsertVoucherClass(const CVoucherClassRecord &rec, Database &db) {
    ScopedTransaction transaction(&db);
    db.Execute(QStringLiteral("Insert Into CerCls(CNO,NA) Values(?,?)"), {rec.CNO, rec.NA},
               platform::dbFailOnError);
    const int same = QueryIntValue(db, QStringLiteral("Select Count(*) From CerCls Where Trim(CNO)=?"),
                                   {rec.CNO.trimmed()});
    const int vouchers = QueryIntValue(db, QStringLiteral("Select Count(*) From CerDir"));
    // The new row is already in the table and counts itself, so same is 1 for letters that are
    // unique and 2 for a duplicate.
    if (same > 1 || vouchers >= 1)
        return false; // rolled back
    transaction.Commit();
    return true;
}

QString GetVoucherClassName(const QString &letters, Database &db) {
    return QueryStringValue(db, QStringLiteral("Select RTrim(NA) From CerCls Where Trim(CNO)=?"),
                            {letters.trimmed()});
}

// Compares with case. A result of 0 can also mean absent letters or an empty array, so check the
// size before using it as an index.
int FindVoucherClassIndex(const QString &letters, const CVoucherClassArray &classes) {
    for (int i = 0; i < classes.size(); ++i) {
        if (classes.at(i).CNO == letters)
            return i;
    }
    return 0;
}
