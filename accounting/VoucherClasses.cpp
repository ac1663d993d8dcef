// The voucher-class store and the voucher-number form.
#include "accounting/VoucherClasses.h"

#include "accounting/VoucherRecord.h"
#include "accounting/VoucherSourceLinks.h"
#include "app/DataAccess.h"
#include "app/VoucherLineStore.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

using platform::Database;
using platform::SqlNumber;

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
        if (!c.CNO.isEmpty() && number.startsWith(c.CNO, Qt::CaseInsensitive))
            return c.CNO;
    }
    return QString();
}

QString NormalizeVoucherNumber(QString &number, Database &db) {
    const QString refused = QStringLiteral("未录入有效分类号！");
    CVoucherClassArray classes;
    LoadVoucherClasses(classes, db);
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
    if (value <= 0)
        value = 1;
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
    if (same > 1 || vouchers >= 1)
        return false; // rolled back
    transaction.Commit();
    return true;
}

VoucherClassChange ModifyVoucherClass(const QString &oldLetters, const CVoucherClassRecord &rec, Database &db,
                                      IVoucherSourceLinks *links, const QList<CTqDataType *> &modules) {
    const QString o = oldLetters.trimmed();
    const QString k = rec.CNO;
    ScopedTransaction transaction(&db);
    const int n = int(o.size());
    if (k != o) {
        // Read under the write lock: a month closed by another copy meanwhile is seen here.
        platform::Recordset rs(&db);
        rs.Open(QStringLiteral("Select Count(*) From CerDir Where Left(Trim(CER),?)=? And Val(TT)<=?"),
                {n, o, CVoucherRecord::ClosedMonth(db)});
        if (rs.GetLong(0) > 0)
            return VoucherClassChange::ClosedVouchers;
    }
    db.Execute(QStringLiteral("Update CerCls Set CNO=?,NA=? Where Trim(CNO)=?"), {k, rec.NA, o},
               platform::dbFailOnError);
    if (QueryIntValue(db, QStringLiteral("Select Count(*) From CerCls Where Trim(CNO)=?"), {k.trimmed()}) > 1)
        return VoucherClassChange::Duplicate;
    bool linksRecorded = false;
    if (k != o) {
        // Generated vouchers take their documents along: each move is recorded in this unit of
        // work, before the numbers change.
        struct Moved {
            QString mark, tt, was, now;
        };
        QList<Moved> moved;
        {
            platform::Recordset rs(&db);
            rs.Open(QStringLiteral("Select LY,TT,CER,?+Right(CER,Len(CER)-?) From CerDir Where "
                                   "Left(Trim(CER),?)=?"),
                    {k, n, n, o});
            for (; !rs.IsEOF(); rs.MoveNext())
                if (IsGeneratedMark(rs.GetText(0)))
                    moved.append({rs.GetText(0).trimmed(), rs.GetText(1).trimmed(), rs.GetText(2).trimmed(),
                                  rs.GetText(3).trimmed()});
        }
        if (!moved.isEmpty() && !links)
            return VoucherClassChange::NoSourceLinks;
        for (const Moved &m : moved)
            links->RenumberSourceLinks(m.mark, m.tt, m.was, m.tt, m.now, db);
        linksRecorded = !moved.isEmpty();
        // The modules' tables that refer to the vouchers follow in the same unit of work.
        {
            QList<QPair<QString, QString>> renamed;
            platform::Recordset rs(&db);
            for (rs.Open(QStringLiteral("Select TT,CER From CerDir Where Left(Trim(CER),?)=?"), {n, o});
                 !rs.IsEOF(); rs.MoveNext())
                renamed.append({rs.GetText(0), rs.GetText(1)});
            rs.Close();
            for (const auto &[tt, cer] : renamed)
                CVoucherRecord::MoveReferences(tt, cer, tt, k + cer.mid(n), db, modules);
        }
        // The stored vouchers follow in the same unit of work: a failure leaves the class and
        // every voucher as they were.
        db.Execute(QStringLiteral("Update CerDir Set CER=?+Right(CER,Len(CER)-?) Where Left(Trim(CER),?)=?"),
                   {k, n, n, o}, platform::dbFailOnError);
        RenameVoucherLineClass(db, k, o);
    }
    transaction.Commit();
    if (linksRecorded)
        links->ApplyPendingLinks(db);
    return VoucherClassChange::Done;
}

QString GetVoucherClassName(const QString &letters, Database &db) {
    return QueryStringValue(db, QStringLiteral("Select RTrim(NA) From CerCls Where Trim(CNO)=?"),
                            {letters.trimmed()});
}

int FindVoucherClassIndex(const QString &letters, const CVoucherClassArray &classes) {
    for (int i = 0; i < classes.size(); ++i) {
        if (classes.at(i).CNO == letters)
            return i;
    }
    return 0;
}
