// The per-month summary of P0: its table, its triggers, its rebuild and its check.
#include "app/LineSummary.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/TriggerText.h"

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
const char *const kPostTrigger = "P0$Sum$Post";
const char *const kNewRowTrigger = "P0$Sum$NewRow";
// The update trigger of older files, which moved every updated line even when nothing the summary
// depends on had changed; the upgrade replaces it.
const char *const kOldUpdateTrigger = "P0$Sum$Update";

// The figures of a row over every line, in column order: six sums, then the number of lines.
// Those over the posted lines are named the same with a "P" before.
const char *const kFigureNames[7] = {"DMY", "CMY", "SMY", "DNU", "CNU", "SNU", "N"};
constexpr int kSums = 6;

// The figures of a row: those of every line, then those of the posted lines alone.
QString FigureColumns() {
    return LineSummaryFigures(false) + QLatin1Char(',') + LineSummaryFigures(true);
}

// True when the old and the new row give the same key and figures. Compared as stored (under the
// columns' own collation), so that any change of a value they come from counts: a change that
// leaves them equal after trimming or rounding only costs a needless move.
const char *const kSameFigures = "OLD.KNO IS NEW.KNO AND OLD.TT IS NEW.TT AND OLD.CER IS NEW.CER AND "
                                 "OLD.F IS NEW.F AND OLD.MY IS NEW.MY AND OLD.NU IS NEW.NU";

// X when the line of R is posted (its mark is "4", as every query of the lines selects them), else
// Y. The mark is compared once, as the CASE's operand: this is evaluated for every figure of every
// line written.
QString IfPosted(const QString &r, const QString &x, const QString &y) {
    return QStringLiteral("CASE %1MK COLLATE BINARY WHEN '4' THEN %2 ELSE %3 END").arg(r, x, y);
}

// The key of the row a line of R ("NEW." or "OLD." of a trigger, empty for a plain P0 row) adds to.
QStringList LineKey(const QString &r) {
    // rtrim(coalesce(X,'')), trimming only a text that holds a blank: the trim's copy of the text
    // costs more than the search.
    const auto trimmed = [&](const char *column) {
        return QStringLiteral("(CASE WHEN instr(%1%2,' ') THEN rtrim(%1%2) ELSE coalesce(%1%2,'') END)")
            .arg(r, QLatin1String(column));
    };
    return {
        trimmed("KNO"), trimmed("TT"),
        // An opening row: a voucher number NULL or blanks only (rtrim(coalesce(CER,''))=''). A
        // number from "!" on starts with a character that is not a blank: one comparison for
        // the lines of a voucher.
        QStringLiteral("(CASE WHEN %1CER>='!' THEN 0 WHEN rtrim(coalesce(%1CER,''))='' THEN 1 ELSE 0 END)")
            .arg(r)};
}

// The seven figures one line of R adds: debit, credit and signed cents, the same of its quantity,
// and one line.
QStringList LineFigures(const QString &r) {
    // By the money types' rounding, in SQLite's own functions (LineCentsSql, LineUnitsSql).
    const QString cents = QStringLiteral("coalesce(%1,0)").arg(LineCentsSql(r + QStringLiteral("MY")));
    const QString units = QStringLiteral("coalesce(%1,0)").arg(LineUnitsSql(r + QStringLiteral("NU")));
    const QString f = QStringLiteral("CAST(coalesce(%1F,0) AS INTEGER)").arg(r);
    const auto debit = [&](const QString &v) {
        return QStringLiteral("CASE WHEN %1F>0 THEN %2 ELSE 0 END").arg(r, v);
    };
    const auto credit = [&](const QString &v) {
        return QStringLiteral("CASE WHEN %1F<0 THEN %2 ELSE 0 END").arg(r, v);
    };
    return {debit(cents),       credit(cents), QStringLiteral("%1*%2").arg(f, cents),
            debit(units),       credit(units), QStringLiteral("%1*%2").arg(f, units),
            QStringLiteral("1")};
}

// The key and the fourteen figures one line of R adds, as the rebuild sums them; sign -1 takes the
// line away again.
QStringList LineValues(const QString &r, int sign) {
    const QString s = sign < 0 ? QStringLiteral("-") : QString();
    QStringList values = LineKey(r);
    const QStringList figures = LineFigures(r);
    for (const QString &x : figures)
        values << QStringLiteral("%1(%2)").arg(s, x);
    for (const QString &x : figures)
        values << IfPosted(r, QStringLiteral("%1(%2)").arg(s, x), QStringLiteral("0"));
    return values;
}

// The triggers' upserts. The posting state is tested once a line, for PN: the other posted
// figures are added as PN times the line's own, in the row the line joins. A row the upsert makes
// holds the line's posted figures as 0; the trigger on the table's inserts (kNewRowTrigger) fills
// them in when every line of the row is posted.
QString Upsert(const QStringList &values, const QStringList &sets) {
    return QStringLiteral(
               "INSERT INTO \"P0$Sum\"(KNO,TT,OPN,%1) VALUES(%2) ON CONFLICT(KNO,TT,OPN) DO UPDATE SET %3;")
        .arg(FigureColumns(), values.join(QLatin1Char(',')), sets.join(QLatin1Char(',')));
}

// Adds the line of R to its row; sign -1 takes it away again.
QString Upsert(const QString &r, int sign) {
    const QString s = sign < 0 ? QStringLiteral("-") : QString();
    const QString op = sign < 0 ? QStringLiteral("-") : QStringLiteral("+");
    QStringList values = LineKey(r);
    const QStringList figures = LineFigures(r);
    for (int i = 0; i < kSums; ++i)
        values << QStringLiteral("%1(%2)").arg(s, figures[i]);
    values << s + QStringLiteral("1");
    for (int i = 0; i < kSums; ++i)
        values << QStringLiteral("0");
    values << IfPosted(r, s + QStringLiteral("1"), QStringLiteral("0"));
    QStringList sets;
    for (const char *name : kFigureNames)
        sets << QStringLiteral("%1=%1+excluded.%1").arg(QLatin1String(name));
    // For a line taken away, excluded.PN is -1 and its figures negative: the product is their
    // amount, which is taken away.
    for (int i = 0; i < kSums; ++i)
        sets << QStringLiteral("P%1=P%1%2excluded.PN*excluded.%1").arg(QLatin1String(kFigureNames[i]), op);
    sets << QStringLiteral("PN=PN+excluded.PN");
    return Upsert(values, sets);
}

void CreateTriggers(Database &db) {
    if (!db.HasTrigger(QLatin1String(kInsertTrigger)))
        db.ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER \"%1\" AFTER INSERT ON P0 BEGIN %2 END")
                                   .arg(QLatin1String(kInsertTrigger), Upsert(QStringLiteral("NEW."), 1)));
    if (!db.HasTrigger(QLatin1String(kDeleteTrigger)))
        db.ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER \"%1\" AFTER DELETE ON P0 BEGIN %2 END")
                                   .arg(QLatin1String(kDeleteTrigger), Upsert(QStringLiteral("OLD."), -1)));
    // A line whose key or figures change leaves its row and joins its new one. An update that
    // leaves every value the summary depends on as it was (an edit of its summary text alone) does
    // no summary work.
    if (!db.HasTrigger(QLatin1String(kUpdateTrigger)))
        db.ExecuteNativeSchema(
            QStringLiteral("CREATE TRIGGER \"%1\" AFTER UPDATE OF KNO,TT,CER,F,MY,NU ON P0 "
                           "WHEN NOT (%2) BEGIN %3 %4 END")
                .arg(QLatin1String(kUpdateTrigger), QLatin1String(kSameFigures),
                     Upsert(QStringLiteral("OLD."), -1), Upsert(QStringLiteral("NEW."), 1)));
    // A review or its cancel changes the mark alone: the line stays in its row, whose posted
    // figures take it in or give it back, in one write.
    if (!db.HasTrigger(QLatin1String(kPostTrigger))) {
        const QString n = QStringLiteral("NEW.");
        QStringList values = LineKey(n);
        for (int i = 0; i < 7; ++i)
            values << QStringLiteral("0");
        const QStringList figures = LineFigures(n);
        for (int i = 0; i < kSums; ++i)
            values << figures[i];
        values << IfPosted(n, QStringLiteral("1"), QStringLiteral("-1"));
        QStringList sets;
        for (int i = 0; i < kSums; ++i)
            sets << QStringLiteral("P%1=P%1+excluded.PN*excluded.P%1").arg(QLatin1String(kFigureNames[i]));
        sets << QStringLiteral("PN=PN+excluded.PN");
        db.ExecuteNativeSchema(
            QStringLiteral("CREATE TRIGGER \"%1\" AFTER UPDATE OF MK ON P0 "
                           "WHEN (%2) AND %3<>%4 BEGIN %5 END")
                .arg(QLatin1String(kPostTrigger), QLatin1String(kSameFigures),
                     IfPosted(QStringLiteral("OLD."), QStringLiteral("1"), QStringLiteral("0")),
                     IfPosted(n, QStringLiteral("1"), QStringLiteral("0")), Upsert(values, sets)));
    }
    // A row made for a line (or by the rebuild) whose lines are all posted: its posted figures
    // are those of every line.
    if (!db.HasTrigger(QLatin1String(kNewRowTrigger)))
        db.ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER \"%1\" AFTER INSERT ON \"P0$Sum\" "
                                              "WHEN NEW.PN<>0 AND NEW.PN=NEW.N BEGIN UPDATE \"P0$Sum\" SET "
                                              "PDMY=DMY,PCMY=CMY,PSMY=SMY,PDNU=DNU,PCNU=CNU,PSNU=SNU "
                                              "WHERE rowid=NEW.rowid; END")
                                   .arg(QLatin1String(kNewRowTrigger)));
}

struct Key {
    QString kno, tt;
    bool opening = false;
    bool operator==(const Key &o) const { return kno == o.kno && tt == o.tt && opening == o.opening; }
};
size_t qHash(const Key &k, size_t seed = 0) {
    return qHashMulti(seed, k.kno, k.tt, k.opening);
}
// DMY CMY SMY DNU CNU SNU N of every line, then the same of the posted lines.
struct Figures {
    qint64 v[14] = {};
    bool operator==(const Figures &o) const { return std::equal(v, v + 14, o.v); }
    bool IsZero() const {
        return std::all_of(v, v + 14, [](qint64 x) { return x == 0; });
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

// A stored value scaled by a hair above 10^decimals and rounded by round(), which rounds half away
// from zero. The hair (about 10^-15 of the value, four times the most that storing the decimal as
// a double and scaling it can lose) takes a value written as a half over it, as the money types
// count it: 1.005 is the double 1.00499999999999989..., whose product with 100 is a hair below
// 100.5 (round(MY*100) made 100 of it, and CAST(round(MY,2)*100 AS INTEGER) makes 28 of 0.285).
// It moves no value written to the cent or to the ten-thousandth off its own figure below 4 x 10^12
// (amounts) and 6 x 10^10 (quantities); the money types' own figures agree there.
QString LineCentsSql(const QString &value) {
    return QStringLiteral("CAST(round((%1)*%2) AS INTEGER)").arg(value, QLatin1String(kLineCentsScale));
}
QString LineUnitsSql(const QString &value) {
    return QStringLiteral("CAST(round((%1)*%2) AS INTEGER)").arg(value, QLatin1String(kLineUnitsScale));
}

namespace {

// The rule a summary trigger of the file rounds money by, read from its text.
enum class TriggerRule {
    Missing,
    SqliteRound,    // round(MY*100), of the oldest files: a stored 1.005 counts as 1.00
    MoneyFunctions, // money_cents and money_units, which only this program registers
    BuiltIn,        // LineCentsSql and LineUnitsSql: the figures of the money functions
};

TriggerRule RuleOf(Database &db, const char *trigger) {
    const QString sql = platform::TriggerSql(db, QLatin1String(trigger));
    if (sql.isEmpty())
        return TriggerRule::Missing;
    if (sql.contains(QLatin1String(kLineCentsScale)))
        return TriggerRule::BuiltIn;
    if (sql.contains(QLatin1String("money_cents("), Qt::CaseInsensitive))
        return TriggerRule::MoneyFunctions;
    return TriggerRule::SqliteRound;
}

// Whether every trigger that rounds money is in SQLite's own functions.
bool HasBuiltInTriggers(Database &db) {
    for (const char *trigger : {kInsertTrigger, kDeleteTrigger, kUpdateTrigger, kPostTrigger})
        if (RuleOf(db, trigger) != TriggerRule::BuiltIn)
            return false;
    return true;
}

} // namespace

bool HasLineSummary(Database &db) {
    // Triggers of the money functions keep the same figures: a file last written by a build that
    // made them, and opened here only to be read, is read from its summary too.
    const TriggerRule rule = db.HasTable(QStringLiteral("P0$Sum")) ? RuleOf(db, kInsertTrigger) : TriggerRule::Missing;
    return (rule == TriggerRule::BuiltIn || rule == TriggerRule::MoneyFunctions) &&
           db.HasTrigger(QLatin1String(kDeleteTrigger)) && db.HasTrigger(QLatin1String(kUpdateTrigger)) &&
           db.HasTrigger(QLatin1String(kPostTrigger)) && db.HasTrigger(QLatin1String(kNewRowTrigger));
}

void RebuildLineSummary(Database &db) {
    ScopedTransaction transaction(&db);
    db.ExecuteNativeSchema(QStringLiteral("DELETE FROM \"P0$Sum\""));
    // Grouped as the table's key compares: codes and months without regard to case.
    const QStringList values = LineValues(QString(), 1);
    QStringList select, sums;
    for (int i = 0; i < values.size(); ++i) {
        select << QStringLiteral("%1 AS c%2").arg(values[i], QString::number(i));
        if (i >= 3)
            sums << QStringLiteral("sum(c%1)").arg(i);
    }
    db.ExecuteNativeSchema(
        QStringLiteral("INSERT INTO \"P0$Sum\"(KNO,TT,OPN,%1) SELECT c0,c1,c2,%2 FROM "
                       "(SELECT %3 FROM P0) GROUP BY c0 COLLATE NOCASE,c1 COLLATE NOCASE,c2")
            .arg(FigureColumns(), sums.join(QLatin1Char(',')), select.join(QLatin1Char(','))));
    transaction.Commit();
}

namespace {

// Whether the file's summary table has this layout: one row per subject, month and kind of row,
// the posted figures beside those of every line. Older files kept a row per posting state.
bool HasCurrentLayout(Database &db) {
    Recordset rs(&db);
    rs.Open(QStringLiteral("Select * From [P0$Sum] Where 1=0"));
    return rs.FindField(QStringLiteral("PN")) >= 0 && rs.FindField(QStringLiteral("PST")) < 0;
}

} // namespace

void CreateOrUpgradeLineSummary(Database &db) {
    if (!db.HasTable(QStringLiteral("P0")))
        return;
    const bool covered = db.HasIndex(QStringLiteral("P0"), QStringLiteral("P04"));
    const auto hasMonthIndex = [&] {
        return db.HasIndex(QStringLiteral("P0$Sum"), QLatin1String(kLineSummaryMonthIndex));
    };
    if (covered && HasLineSummary(db) && HasBuiltInTriggers(db) && hasMonthIndex())
        return;
    // Read by month (a summary of every subject's month), the table would be read whole without it.
    // New rows alone write it: the triggers' updates of a row's figures leave it as it is.
    const auto addMonthIndex = [&] {
        if (!hasMonthIndex())
            db.Execute(QStringLiteral("Create Index %1 On [P0$Sum] (TT,KNO)")
                           .arg(QLatin1String(kLineSummaryMonthIndex)),
                       dbFailOnError);
    };
    ScopedTransaction transaction(&db);
    // The lines of a month a period cuts are read by date from this index alone: it holds every
    // column the sums need. It takes the place of the plain (TT,T) index of older files.
    if (!covered) {
        db.Execute(QStringLiteral("Create Index P04 On P0 (TT,T,KNO,CER,MK,F,MY,NU)"), dbFailOnError);
        if (db.HasIndex(QStringLiteral("P0"), QStringLiteral("P03")))
            db.Execute(QStringLiteral("Drop Index P03 On P0"), dbFailOnError);
    }
    if (HasLineSummary(db) && HasBuiltInTriggers(db)) {
        addMonthIndex();
        transaction.Commit();
        return;
    }
    // A table of the older layout is made again, and its triggers with it.
    bool rebuild = false;
    if (db.HasTable(QStringLiteral("P0$Sum")) && !HasCurrentLayout(db)) {
        for (const char *trigger : {kInsertTrigger, kDeleteTrigger, kUpdateTrigger, kPostTrigger})
            if (db.HasTrigger(QLatin1String(trigger)))
                db.ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"%1\"").arg(QLatin1String(trigger)));
        db.ExecuteNativeSchema(QStringLiteral("DROP TABLE \"P0$Sum\""));
    }
    if (!db.HasTable(QStringLiteral("P0$Sum"))) {
        rebuild = true;
        // The posted figures, which most reads take, come first in the record.
        QStringList columns;
        for (const QString &c : LineSummaryFigures(true).split(QLatin1Char(',')) +
                                    LineSummaryFigures(false).split(QLatin1Char(',')))
            columns << c + QStringLiteral(" LONG");
        db.Execute(QStringLiteral("Create Table [P0$Sum] (KNO CHAR(25),TT CHAR(2),OPN LONG,%1)")
                       .arg(columns.join(QLatin1Char(','))),
                   dbFailOnError);
        db.Execute(QStringLiteral("Create Unique Index K On [P0$Sum] (KNO,TT,OPN)"), dbFailOnError);
    }
    addMonthIndex();
    if (db.HasTrigger(QLatin1String(kOldUpdateTrigger)))
        db.ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"%1\"").arg(QLatin1String(kOldUpdateTrigger)));
    // Triggers of another text are made again. Those of the money functions gave the figures these
    // give, so the table stays as it is (a file opened by turns in a build that makes those and in
    // this one stays right); after those of round(MY*100), or lines written with a trigger missing,
    // the table is filled again from the lines.
    for (const char *trigger : {kInsertTrigger, kDeleteTrigger, kUpdateTrigger, kPostTrigger}) {
        const TriggerRule rule = RuleOf(db, trigger);
        if (rule == TriggerRule::SqliteRound || rule == TriggerRule::MoneyFunctions)
            db.ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"%1\"").arg(QLatin1String(trigger)));
        if (rule == TriggerRule::SqliteRound || rule == TriggerRule::Missing)
            rebuild = true;
    }
    if (!db.HasTrigger(QLatin1String(kNewRowTrigger)))
        rebuild = true;
    CreateTriggers(db);
    if (rebuild)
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
        const bool posted = r.GetUtf8(3) == QByteArrayView("4");
        const qint64 f = r.GetInt(4);
        const qint64 cents = LineCents(r.GetDouble(5));
        const qint64 units = LineUnits(r.GetDouble(6));
        const qint64 line[7] = {f > 0 ? cents : 0, f < 0 ? cents : 0, f * cents, f > 0 ? units : 0,
                                f < 0 ? units : 0, f * units,         1};
        Figures &x = lines[k];
        for (int i = 0; i < 7; ++i) {
            x.v[i] += line[i];
            x.v[7 + i] += posted ? line[i] : 0;
        }
    });
    QHash<Key, Figures> summary;
    if (db.HasTable(QStringLiteral("P0$Sum")) && HasCurrentLayout(db)) {
        rs.Scan(QStringLiteral("Select KNO,TT,OPN,%1 From [P0$Sum]").arg(FigureColumns()),
                [&](const RowView &r) {
                    Key k;
                    k.kno = KeyText(r.GetUtf8(0));
                    k.tt = KeyText(r.GetUtf8(1));
                    k.opening = r.GetInt(2) != 0;
                    Figures &x = summary[k];
                    for (int i = 0; i < 14; ++i)
                        x.v[i] += r.GetInt(3 + i);
                });
    }
    QList<LineSummaryDifference> out;
    // Every line's figures and the posted ones each give a difference of their own.
    const auto compare = [&](const Key &k, const Figures &want, const Figures &have) {
        for (const bool posted : {false, true}) {
            const int at = posted ? 7 : 0;
            if (std::equal(want.v + at, want.v + at + 7, have.v + at))
                continue;
            LineSummaryDifference d{k.kno, k.tt, k.opening, posted, QString()};
            for (int i = 0; i < 7; ++i)
                if (want.v[at + i] != have.v[at + i])
                    d.what += QStringLiteral("%1%2 %3 / %4 ")
                                  .arg(QLatin1String(posted ? "P" : ""), QLatin1String(kFigureNames[i]),
                                       QString::number(want.v[at + i]), QString::number(have.v[at + i]));
            d.what = d.what.trimmed();
            out << d;
        }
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
