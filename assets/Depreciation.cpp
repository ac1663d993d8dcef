// Depreciation of the fixed-asset cards and the month's depreciation voucher; see the header.
#include "assets/Depreciation.h"

#include "accounting/VoucherList.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/LineSummary.h"
#include "app/ShownRow.h"
#include "assets/AssetCardRecord.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

using platform::Database;

namespace {

// x + 0.5 with its fraction dropped.
double N(double x) {
    return std::trunc(x + 0.5);
}

// Splits a run of W months at the next anniversary of the first month of depreciation M0, seen
// from the current month M1: Wc months of the current use-year, Wn of the next.
void SplitAtAnniversary(double W, int M0, int M1, double &Wc, double &Wn) {
    int left = 12; // months left in the current use-year, the current month included
    bool crosses = W > left;
    if (M0 > M1) {
        left = M0 - M1;
        crosses = W > left;
    } else if (M0 < M1) {
        left = M0 - M1 + 12;
        crosses = N(W) > left;
    }
    if (crosses) {
        Wn = W - left;
        Wc = N(W) - N(Wn);
    } else {
        Wc = W;
        Wn = 0;
    }
}

QString Text(const platform::RowView &r, int i) {
    return QString::fromUtf8(r.GetUtf8(i)).trimmed();
}

const QString kBooked = QStringLiteral("ASTZJ");
// The month of the rows that carry each card's accumulated depreciation from the years before.
const QString kOpeningMonth = QStringLiteral("00");

// The depreciation this system booked for each card, as seen from month tt.
struct Booked {
    // Carried from earlier years, and booked by vouchers of this year up to and including tt
    // that are posted: what the posted balances up to tt already hold.
    QHash<QString, Amount> posted;
    // Booked by vouchers that exist but are not in those balances: not yet posted, or of a
    // month after tt. It has left the asset all the same, so it counts against what is left.
    QHash<QString, Amount> pending;
};

Booked BookedDepreciation(const QString &tt, Database &db) {
    Booked booked;
    if (!db.HasTable(kBooked))
        return booked;
    struct Row {
        QString KNO, TT, CER;
        Amount my;
    };
    QList<Row> rows;
    QSet<QPair<QString, QString>> vouchers;
    platform::Recordset rs(&db);
    rs.Scan(QStringLiteral("Select KNO,TT,CER,MY From ASTZJ"), [&](const platform::RowView &r) {
        rows.append({Text(r, 0), Text(r, 1), Text(r, 2), Amount::FromDouble(r.GetDouble(3))});
        if (rows.last().TT != kOpeningMonth)
            vouchers.insert({rows.last().TT, rows.last().CER});
    });
    // Rows of a voucher deleted since book nothing.
    QSet<QPair<QString, QString>> existing, posted;
    for (const auto &key : vouchers) {
        if (QueryIntValue(db, QStringLiteral("Select Count(*) From CERDIR Where TT=? And CER=?"),
                          {key.first, key.second}) == 0)
            continue;
        existing.insert(key);
        if (QueryIntValue(db, QStringLiteral("Select Count(*) From P0 Where TT=? And CER=? And MK='4'"),
                          {key.first, key.second}) > 0)
            posted.insert(key);
    }
    for (const Row &row : rows) {
        const QPair<QString, QString> key{row.TT, row.CER};
        if (row.TT == kOpeningMonth || (row.TT <= tt && posted.contains(key)))
            booked.posted[row.KNO] += row.my;
        else if (existing.contains(key))
            booked.pending[row.KNO] += row.my;
    }
    return booked;
}

// The voucher of month tt's depreciation other than the one keyed except.
QString FindOtherDepreciationVoucher(const QString &tt, const QString &except, Database &db) {
    platform::Recordset rs(&db);
    QStringList numbers;
    if (db.HasTable(kBooked))
        rs.Scan(QStringLiteral("Select Distinct CER From ASTZJ Where TT=?"), {tt},
                [&](const platform::RowView &r) { numbers << Text(r, 0); });
    // A voucher of the month that carries the month's depreciation summary counts too, so that
    // a voucher renumbered since, or one made by hand, is not booked over.
    rs.Scan(QStringLiteral("Select Distinct CER From P0 Where TT=? And RTrim(MRY)=? And CER<>''"),
            {tt, DepreciationSummary(tt)}, [&](const platform::RowView &r) { numbers << Text(r, 0); });
    for (const QString &cer : numbers) {
        const QString key = tt + QLatin1Char('_') + cer;
        if (key != except &&
            QueryIntValue(db, QStringLiteral("Select Count(*) From CERDIR Where TT=? And CER=?"), {tt, cer}) >
                0)
            return key;
    }
    return QString();
}

} // namespace

bool ComputeDepreciation(double V, double R, double L, int method, double *result, int Y0, int M0, int Y1,
                         int M1, double W) {
    *result = 0;
    if (method == 3 && L < 2)
        return false;
    const int n = 12 * (Y1 - Y0) - M0 + M1; // months since the first month of depreciation
    // An asset with no value to the cent has nothing to depreciate.
    if (Amount::FromDouble(V).Sign() <= 0 || n + 1 <= 0)
        return true;
    const double T = 12 * L; // the life in months
    double Wc = 0, Wn = 0;
    switch (method) {
    case 0:
        if (n + 1 > T)
            return true;
        if (n + W > T)
            W = T - n;
        *result = (V - R) * W / T;
        return true;
    case 1:
        if (L <= 0 || W > L)
            return true;
        *result = (V - R) * W / L;
        return true;
    case 2: {
        if (n + 1 > T)
            return true;
        const double denominator = 12 * L * (L + 1);
        if (n + W > T) {
            *result = 2 * (V - R) * (T - n) / denominator;
            return true;
        }
        const double d = N(L - n / 12);
        SplitAtAnniversary(W, M0, M1, Wc, Wn);
        *result = 2 * (V - R) * (d * Wc + (d - 1) * Wn) / denominator;
        return true;
    }
    case 3: {
        if (n + 1 > T)
            return true;
        const double r = 2 / L;
        const double q = 1 - r;
        const double T2 = 12 * (L - 2); // months before the last two years
        double total = 0;
        if (n + W > T2) {
            // The last two years: the net value at their start less the residual value, evenly.
            const double S = n < T2 ? N(n + W - T2) : W;
            total += (V * std::pow(q, L - 2) - R) * S / 24;
            W -= S;
        }
        const int y = n / 12;
        SplitAtAnniversary(W, M0, M1, Wc, Wn);
        total += r * V * (std::pow(q, y) * Wc + std::pow(q, y + 1) * Wn) / 12;
        *result = total;
        return true;
    }
    default:
        return true;
    }
}

void FirstDepreciationMonth(const QString &bt, int &Y0, int &M0) {
    const int y = bt.left(4).toInt();
    const int m = bt.mid(4).toInt();
    Y0 = y + m / 12;
    M0 = m % 12 + 1;
}

QString DepreciationSummary(const QString &tt) {
    return QStringLiteral("计提%1月折旧").arg(tt);
}

void CreateOrUpgradeAssetSchema(Database &db) {
    if (db.HasTable(kBooked))
        return;
    db.Execute(
        QStringLiteral("Create Table ASTZJ (KNO CHAR(25),MO CHAR(25),TT CHAR(2),CER CHAR(4),MY DOUBLE)"),
        platform::dbFailOnError);
    db.Execute(QStringLiteral("Create Index ASTZJ On ASTZJ (TT,CER)"), platform::dbFailOnError);
}

QString FindDepreciationVoucher(const QString &tt, Database &db) {
    return FindOtherDepreciationVoucher(tt, {}, db);
}

bool ComputeMonthDepreciation(const QString &tt, int year, Database &db, QList<CardDepreciation> &cards,
                              QString &message) {
    cards.clear();
    struct Card {
        double zy, uy, zt;
        QString KNO, MO, ZO, BT;
        int method;
    };
    QList<Card> all;
    QHash<QString, int> cardsOfMO;
    platform::Recordset rs(&db);
    rs.Scan(QStringLiteral("Select zy,uy,zt,KNO,K,BT,MO,ZO From AST"), [&](const platform::RowView &r) {
        all.append({r.GetDouble(0), r.GetDouble(1), r.GetDouble(2), Text(r, 3), Text(r, 6), Text(r, 7),
                    Text(r, 5), Text(r, 4).toInt()});
        ++cardsOfMO[all.last().MO];
    });
    // Posted balances up to and including the month, per subject, in cents.
    QHash<QString, qint64> balance;
    rs.Scan(QStringLiteral("Select KNO,Sum(PSMY) From %1 Where TT<=? Group By KNO")
                .arg(QLatin1String(kLineSummaryTable)),
            {tt}, [&](const platform::RowView &r) { balance.insert(Text(r, 0), r.GetInt(1)); });
    // Each card's own depreciation booked by posted earlier runs and carried from earlier years
    // (what counts for cards sharing their MO subject), and what runs not yet in the posted
    // balances booked for it (what counts for every card).
    const Booked booked = BookedDepreciation(tt, db);

    // What the cards sharing a subject may still depreciate together: their values less their
    // residual values less the subject's whole posted balance, which also holds what was booked
    // before any card's own depreciation was recorded, less what they booked besides.
    QHash<QString, Amount> room;
    for (const Card &c : all)
        if (cardsOfMO.value(c.MO) > 1)
            room[c.MO] += Amount::FromCents(balance.value(c.KNO)) - Amount::FromDouble(c.zy) -
                          booked.pending.value(c.KNO);
    for (auto it = room.begin(); it != room.end(); ++it)
        it.value() += Amount::FromCents(balance.value(it.key()));

    const int M1 = tt.toInt();
    for (const Card &c : all) {
        const bool shared = cardsOfMO.value(c.MO) > 1;
        const Amount V = Amount::FromCents(balance.value(c.KNO));
        const Amount R = Amount::FromDouble(c.zy);
        const Amount A = (shared ? booked.posted.value(c.KNO) : -Amount::FromCents(balance.value(c.MO))) +
                         booked.pending.value(c.KNO);
        int Y0 = 0, M0 = 0;
        FirstDepreciationMonth(c.BT, Y0, M0);
        double d = 0;
        if (!ComputeDepreciation(V.ToDouble(), R.ToDouble(), c.uy, c.method, &d, Y0, M0, year, M1, c.zt)) {
            message = QStringLiteral("固定资产卡片%1按双倍余额递减法折旧，使用年限应不小于2年，"
                                     "请修改卡片后再计提折旧！")
                          .arg(c.KNO);
            cards.clear();
            return false;
        }
        Amount D = Amount::FromDouble(d);
        // Never more than what is left to depreciate.
        if (V - R < D + A)
            D = V - R - A;
        if (shared && D > room.value(c.MO))
            D = room.value(c.MO);
        if (D >= Amount::FromCents(1)) {
            cards.append({c.KNO, c.MO, c.ZO, D});
            if (shared)
                room[c.MO] -= D;
        }
    }
    return true;
}

CVoucherLineArray DepreciationLines(const QString &tt, const QList<CardDepreciation> &cards) {
    CVoucherLineArray lines;
    lines.reserve(cards.size() * 2);
    const QString summary = DepreciationSummary(tt);
    for (const CardDepreciation &c : cards) {
        CVoucherLineRecord line;
        line.MRY = summary;
        line.KNO = c.ZO;
        line.F = 1;
        line.MY = c.amount;
        lines.append(line);
        line.KNO = c.MO;
        line.F = -1;
        lines.append(line);
    }
    return lines;
}

void AssetReferencingFields(const QString &key, QStringList &tables, QStringList &columns) {
    if (key.compare(QLatin1String("SUBT"), Qt::CaseInsensitive) == 0) {
        tables << kBooked << kBooked;
        columns << QStringLiteral("KNO") << QStringLiteral("MO");
    } else if (key == QLatin1String("CERDIR_MOVE") || key == QLatin1String("CERDIR_REMOVE")) {
        tables << kBooked;
        columns << QStringLiteral("TT,CER");
    }
}

void RecordDepreciationVoucher(const CVoucherRecord &rec, const QList<CardDepreciation> &cards,
                               Database &db) {
    CreateOrUpgradeAssetSchema(db);
    const QString key = rec.TT + QLatin1Char('_') + rec.CER;
    const QString other = FindOtherDepreciationVoucher(rec.TT, key, db);
    if (!other.isEmpty())
        throw platform::DbError(QStringLiteral("%1月的固定资产折旧已生成凭证%2，不能重复计提！")
                                    .arg(rec.TT, other.section(QLatin1Char('_'), 1)));
    // Rows of vouchers deleted since are no booking any more.
    db.Execute(QStringLiteral("Delete From ASTZJ Where TT=?"), {rec.TT}, platform::dbFailOnError);
    for (const CardDepreciation &c : cards)
        db.Execute(QStringLiteral("Insert Into ASTZJ(KNO,MO,TT,CER,MY) Values(?,?,?,?,?)"),
                   {c.KNO, c.MO, rec.TT, rec.CER, c.amount.ToDouble()}, platform::dbFailOnError);
}

void CarryAssetDepreciation(Database &srcDb, Database &newDb) {
    CreateOrUpgradeAssetSchema(newDb);
    // A repeated carry replaces what the earlier one wrote.
    newDb.Execute(QStringLiteral("Delete From ASTZJ Where TT=?"), {kOpeningMonth}, platform::dbFailOnError);
    if (!srcDb.HasTable(QStringLiteral("AST")))
        return;
    QList<QPair<QString, QString>> cards; // KNO, MO
    QHash<QString, int> cardsOfMO;
    platform::Recordset rs(&srcDb);
    rs.Scan(QStringLiteral("Select KNO,MO From AST"), [&](const platform::RowView &r) {
        cards.append({Text(r, 0), Text(r, 1)});
        ++cardsOfMO[cards.last().second];
    });
    const QHash<QString, Amount> own = BookedDepreciation(QStringLiteral("99"), srcDb).posted;
    for (const auto &[kno, mo] : cards) {
        if (kno.isEmpty() || mo.isEmpty())
            continue;
        // A card alone on its subject has depreciated what the subject holds, whoever booked it.
        const Amount accumulated = cardsOfMO.value(mo) > 1 ? own.value(kno) : -PostedBalance(mo, srcDb);
        if (accumulated.Sign() == 0)
            continue;
        newDb.Execute(QStringLiteral("Insert Into ASTZJ(KNO,MO,TT,CER,MY) Values(?,?,?,'',?)"),
                      {kno, mo, kOpeningMonth, accumulated.ToDouble()}, platform::dbFailOnError);
    }
}

void RecordCheckedDepreciationVoucher(const CVoucherRecord &rec, const QList<CardDepreciation> &cards,
                                      int year, Database &db) {
    CWriteRefusal refused;
    if (RunCheckedWrite(
            db, CWriteOutcome(VoucherRows(), {rec.TT + QLatin1Char('_') + rec.CER}),
            [&]() -> QString {
                const QString other =
                    FindOtherDepreciationVoucher(rec.TT, rec.TT + QLatin1Char('_') + rec.CER, db);
                if (!other.isEmpty())
                    return QStringLiteral("%1月的固定资产折旧已生成凭证%2，不能重复计提！")
                        .arg(rec.TT, other.section(QLatin1Char('_'), 1));
                // The lines were made from the cards and books as read before the lock; a card
                // another copy changed since, or depreciation it booked for another month, would
                // make them more or less than what is left to depreciate.
                QList<CardDepreciation> now;
                QString message;
                if (!ComputeMonthDepreciation(rec.TT, year, db, now, message))
                    return message;
                if (now != cards)
                    return ChangedByOthers(QStringLiteral("固定资产卡片或已提折旧"),
                                           QStringLiteral("%1月的折旧凭证未生成！请重新生成。").arg(rec.TT));
                return QString();
            },
            [&] { RecordDepreciationVoucher(rec, cards, db); }, &refused))
        return;
    throw CDepreciationVoucherRefused(refused.text);
}
