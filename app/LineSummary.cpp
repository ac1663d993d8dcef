// The per-month summary of P0: its table, its triggers, its rebuild and its check.
#include "app/LineSummary.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"

#include <QHash>

#include <cmath>
#include <tuple>

using platform::Database;
using platform::dbFailOnError;
using platform::Recordset;
using platform::RowView;
using platform::ScopedTransaction;

namespace {

const char *const kInsertTrigger = "P0$Sum$Insert";
const char *const kDeleteTrigger = "P0$Sum$Delete";
const char *const kUpdateTrigger = "P0$Sum$Change";
// The update trigger of older files, which moved every updated line even when nothing the summary
// depends on had changed; the upgrade replaces it.
const char *const kOldUpdateTrigger = "P0$Sum$Update";

// True when the old and the new row give the same key, posting state and figures. Compared as
// stored (under the columns' own collation), so that any change of a value they come from counts:
// a change that leaves them equal after trimming or rounding only costs a needless move.
const char *const kSameLine = "OLD.KNO IS NEW.KNO AND OLD.TT IS NEW.TT AND OLD.CER IS NEW.CER AND "
                              "OLD.MK IS NEW.MK AND OLD.F IS NEW.F AND OLD.MY IS NEW.MY AND OLD.NU IS NEW.NU";

// The key and the figures one line adds, written over the row R ("NEW." or "OLD." of a trigger,
// empty for a plain P0 row); sign -1 takes the line away again.
QStringList LineValues(const QString &r, int sign) {
    const QString s = sign < 0 ? QStringLiteral("-") : QString();
    const QString cents = QStringLiteral("CAST(round(coalesce(%1MY,0)*100) AS INTEGER)").arg(r);
    const QString units = QStringLiteral("CAST(round(coalesce(%1NU,0)*10000) AS INTEGER)").arg(r);
    const QString f = QStringLiteral("CAST(coalesce(%1F,0) AS INTEGER)").arg(r);
    const auto debit = [&](const QString &v) {
        return QStringLiteral("%1(CASE WHEN %2F>0 THEN %3 ELSE 0 END)").arg(s, r, v);
    };
    const auto credit = [&](const QString &v) {
        return QStringLiteral("%1(CASE WHEN %2F<0 THEN %3 ELSE 0 END)").arg(s, r, v);
    };
    return {QStringLiteral("rtrim(coalesce(%1KNO,''))").arg(r),
            QStringLiteral("rtrim(coalesce(%1TT,''))").arg(r),
            QStringLiteral("(rtrim(coalesce(%1CER,''))='')").arg(r),
            QStringLiteral("(rtrim(coalesce(%1MK,''))='4')").arg(r),
            debit(cents),
            credit(cents),
            QStringLiteral("%1(%2*%3)").arg(s, f, cents),
            debit(units),
            credit(units),
            QStringLiteral("%1(%2*%3)").arg(s, f, units),
            s + QStringLiteral("1")};
}

QString Upsert(const QString &row, int sign) {
    return QStringLiteral("INSERT INTO \"P0$Sum\"(KNO,TT,OPN,PST,DMY,CMY,SMY,DNU,CNU,SNU,N) VALUES(%1) "
                          "ON CONFLICT(KNO,TT,OPN,PST) DO UPDATE SET DMY=DMY+excluded.DMY,"
                          "CMY=CMY+excluded.CMY,SMY=SMY+excluded.SMY,DNU=DNU+excluded.DNU,"
                          "CNU=CNU+excluded.CNU,SNU=SNU+excluded.SNU,N=N+excluded.N;")
        .arg(LineValues(row, sign).join(QLatin1Char(',')));
}

void CreateTriggers(Database &db) {
    if (!db.HasTrigger(QLatin1String(kInsertTrigger)))
        db.ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER \"%1\" AFTER INSERT ON P0 BEGIN %2 END")
                                   .arg(QLatin1String(kInsertTrigger), Upsert(QStringLiteral("NEW."), 1)));
    if (!db.HasTrigger(QLatin1String(kDeleteTrigger)))
        db.ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER \"%1\" AFTER DELETE ON P0 BEGIN %2 END")
                                   .arg(QLatin1String(kDeleteTrigger), Upsert(QStringLiteral("OLD."), -1)));
    // An update that leaves every value the summary depends on as it was (a review of a line
    // already posted, an edit of its summary text alone) does no summary work.
    if (!db.HasTrigger(QLatin1String(kUpdateTrigger)))
        db.ExecuteNativeSchema(
            QStringLiteral("CREATE TRIGGER \"%1\" AFTER UPDATE OF KNO,TT,CER,MK,F,MY,NU ON P0 "
                           "WHEN NOT (%2) BEGIN %3 %4 END")
                .arg(QLatin1String(kUpdateTrigger), QLatin1String(kSameLine),
                     Upsert(QStringLiteral("OLD."), -1), Upsert(QStringLiteral("NEW."), 1)));
}

struct Key {
    QString kno, tt;
    bool opening = false, posted = false;
    bool operator==(const Key &o) const {
        return kno == o.kno && tt == o.tt && opening == o.opening && posted == o.posted;
    }
};
size_t qHash(const Key &k, size_t seed = 0) {
    return qHashMulti(seed, k.kno, k.tt, k.opening, k.posted);
}
struct Figures {
    qint64 v[7] = {0, 0, 0, 0, 0, 0, 0}; // DMY CMY SMY DNU CNU SNU N
    bool operator==(const Figures &o) const { return std::equal(v, v + 7, o.v); }
    bool IsZero() const {
        return std::all_of(v, v + 7, [](qint64 x) { return x == 0; });
    }
};

QString Utf8(QByteArrayView v) {
    return QString::fromUtf8(v.data(), v.size());
}
// The stored texts are right-trimmed and compared without regard to case by the files' own
// collation; the key is folded the same way.
QString KeyText(QByteArrayView v) {
    QString s = Utf8(v);
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s.toUpper();
}

} // namespace

std::int64_t RoundLikeSqlite(double product) {
    if (!std::isfinite(product))
        return 0;
    // SQLite's round() with no digits: the whole part of |x| + 0.5, with the sign of x.
    if (product >= 0)
        return product < 9.2e18 ? std::int64_t(product + 0.5) : INT64_MAX;
    return -product < 9.2e18 ? -std::int64_t(-product + 0.5) : -INT64_MAX;
}

bool HasLineSummary(Database &db) {
    return db.HasTable(QStringLiteral("P0$Sum")) && db.HasTrigger(QLatin1String(kInsertTrigger)) &&
           db.HasTrigger(QLatin1String(kDeleteTrigger)) && db.HasTrigger(QLatin1String(kUpdateTrigger));
}

void RebuildLineSummary(Database &db) {
    ScopedTransaction transaction(&db);
    db.ExecuteNativeSchema(QStringLiteral("DELETE FROM \"P0$Sum\""));
    // Grouped as the table's key compares: codes and months without regard to case.
    const QStringList values = LineValues(QString(), 1);
    static const char *const aliases[11] = {"k", "t", "o", "p", "a", "b", "c", "d", "e", "g", "n"};
    QStringList select;
    for (int i = 0; i < 11; ++i)
        select << values[i] + QStringLiteral(" AS ") + QLatin1String(aliases[i]);
    db.ExecuteNativeSchema(
        QStringLiteral("INSERT INTO \"P0$Sum\"(KNO,TT,OPN,PST,DMY,CMY,SMY,DNU,CNU,SNU,N) "
                       "SELECT k,t,o,p,sum(a),sum(b),sum(c),sum(d),sum(e),sum(g),sum(n) FROM "
                       "(SELECT %1 FROM P0) GROUP BY k COLLATE NOCASE,t COLLATE NOCASE,o,p")
            .arg(select.join(QLatin1Char(','))));
    transaction.Commit();
}

void CreateOrUpgradeLineSummary(Database &db) {
    if (!db.HasTable(QStringLiteral("P0")))
        return;
    const bool covered = db.HasIndex(QStringLiteral("P0"), QStringLiteral("P04"));
    if (covered && HasLineSummary(db))
        return;
    ScopedTransaction transaction(&db);
    // The lines of a month a period cuts are read by date from this index alone: it holds every
    // column the sums need. It takes the place of the plain (TT,T) index of older files.
    if (!covered) {
        db.Execute(QStringLiteral("Create Index P04 On P0 (TT,T,KNO,CER,MK,F,MY,NU)"), dbFailOnError);
        if (db.HasIndex(QStringLiteral("P0"), QStringLiteral("P03")))
            db.Execute(QStringLiteral("Drop Index P03 On P0"), dbFailOnError);
    }
    if (HasLineSummary(db)) {
        transaction.Commit();
        return;
    }
    if (!db.HasTable(QStringLiteral("P0$Sum"))) {
        db.Execute(QStringLiteral("Create Table [P0$Sum] (KNO CHAR(25),TT CHAR(2),OPN LONG,PST LONG,DMY LONG,"
                                  "CMY LONG,SMY LONG,DNU LONG,CNU LONG,SNU LONG,N LONG)"),
                   dbFailOnError);
        db.Execute(QStringLiteral("Create Unique Index K On [P0$Sum] (KNO,TT,OPN,PST)"), dbFailOnError);
    }
    if (db.HasTrigger(QLatin1String(kOldUpdateTrigger)))
        db.ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"%1\"").arg(QLatin1String(kOldUpdateTrigger)));
    CreateTriggers(db);
    RebuildLineSummary(db);
    transaction.Commit();
}

QList<LineSummaryDifference> CheckLineSummary(Database &db) {
    QHash<Key, Figures> lines;
    Recordset rs(&db);
    rs.Scan(QStringLiteral("Select KNO,TT,CER,MK,F,MY,NU From P0"), [&](const RowView &r) {
        Key k;
        k.kno = KeyText(r.GetUtf8(0));
        k.tt = KeyText(r.GetUtf8(1));
        k.opening = KeyText(r.GetUtf8(2)).isEmpty();
        k.posted = KeyText(r.GetUtf8(3)) == QLatin1String("4");
        const qint64 f = r.GetInt(4);
        const qint64 cents = LineCents(r.GetDouble(5));
        const qint64 units = LineUnits(r.GetDouble(6));
        Figures &x = lines[k];
        x.v[0] += f > 0 ? cents : 0;
        x.v[1] += f < 0 ? cents : 0;
        x.v[2] += f * cents;
        x.v[3] += f > 0 ? units : 0;
        x.v[4] += f < 0 ? units : 0;
        x.v[5] += f * units;
        x.v[6] += 1;
    });
    QHash<Key, Figures> summary;
    if (db.HasTable(QStringLiteral("P0$Sum"))) {
        rs.Scan(QStringLiteral("Select KNO,TT,OPN,PST,DMY,CMY,SMY,DNU,CNU,SNU,N From [P0$Sum]"),
                [&](const RowView &r) {
                    Key k;
                    k.kno = KeyText(r.GetUtf8(0));
                    k.tt = KeyText(r.GetUtf8(1));
                    k.opening = r.GetInt(2) != 0;
                    k.posted = r.GetInt(3) != 0;
                    Figures &x = summary[k];
                    for (int i = 0; i < 7; ++i)
                        x.v[i] += r.GetInt(4 + i);
                });
    }
    static const char *const names[7] = {"DMY", "CMY", "SMY", "DNU", "CNU", "SNU", "N"};
    QList<LineSummaryDifference> out;
    const auto compare = [&](const Key &k, const Figures &want, const Figures &have) {
        if (want == have)
            return;
        LineSummaryDifference d{k.kno, k.tt, k.opening, k.posted, QString()};
        for (int i = 0; i < 7; ++i)
            if (want.v[i] != have.v[i])
                d.what +=
                    QStringLiteral("%1 %2 / %3 ")
                        .arg(QLatin1String(names[i]), QString::number(want.v[i]), QString::number(have.v[i]));
        d.what = d.what.trimmed();
        out << d;
    };
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        compare(it.key(), it.value(), summary.value(it.key()));
    for (auto it = summary.cbegin(); it != summary.cend(); ++it)
        if (!lines.contains(it.key()) && !it.value().IsZero())
            compare(it.key(), Figures(), it.value());
    return out;
}

QStringList FindLinesOutsideTheirMonth(Database &db, int limit) {
    QStringList firstDays;
    Recordset rs(&db);
    rs.Scan(QStringLiteral("Select RTrim(CsVal) From SysCsTab Where CS=4 Order By CSN"),
            [&](const RowView &r) { firstDays << Utf8(r.GetUtf8(0)); });
    QStringList out;
    if (firstDays.size() < 13)
        return out;
    // Month m runs from row m's date to the day before row m+1's (row 13 is the last day itself).
    rs.Scan(QStringLiteral("Select TT,T,KNO,CER From P0"), [&](const RowView &r) {
        if (out.size() >= limit)
            return;
        const QString tt = KeyText(r.GetUtf8(0));
        const QString t = KeyText(r.GetUtf8(1));
        bool ok = false;
        const int m = tt.toInt(&ok);
        bool inside = ok && m >= 1 && m <= 12 && t >= firstDays[m - 1] &&
                      (m == 12 ? t <= firstDays[12] : t < firstDays[m]);
        if (!inside)
            out << QStringLiteral("%1 %2 %3 %4").arg(tt, t, KeyText(r.GetUtf8(2)), KeyText(r.GetUtf8(3)));
    });
    return out;
}
