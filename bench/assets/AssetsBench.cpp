// Fixed-asset figures on a real year file of 10,000 cards (300 in quick mode), one asset subject
// each, bought in 2025 and posted in the opening rows, by the four methods in turn; their
// accumulated depreciation goes to 100 subjects that the cards share, and January and February
// are booked and posted already. Prints the time of the depreciation lines of March (the cards'
// depreciation, their voucher lines and the voucher's merge), whose amounts must be those worked
// out apart card by card in whole cents, and of opening the card list (the codes and names read,
// the list filled).
// Usage: bench_assets [--quick] [folder]   (a temporary folder by default)
#include "accounting/VoucherMake.h"
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "app/ModuleBroadcasts.h"
#include "assets/AssetCardRecord.h"
#include "assets/Depreciation.h"
#include "assets/widgets/AstCardFrmView.h"
#include "bench/BenchTiming.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

using platform::Database;

namespace {

int g_cards = 10000;

QString AssetCode(int i) {
    return QStringLiteral("1601-%1").arg(i + 1);
}
QString DepreciationCode(int i) {
    return QStringLiteral("1602-%1").arg(i % 100 + 1);
}

void Fill(Database &db) {
    platform::ScopedTransaction t(&db);
    const QString subject = QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                           "Values(?,?,?,'0','0','','0',0,0,'','','')");
    for (const auto &[code, name] : {std::pair{"1001", "现金"},
                                     {"1601", "固定资产"},
                                     {"1602", "累计折旧"},
                                     {"5001", "管理费用"},
                                     {"5001-1", "折旧费"}})
        db.Execute(subject, {QString::fromUtf8(code), QString::fromUtf8(name), code[4] ? 2 : 1},
                   platform::dbFailOnError);
    for (int i = 0; i < 100; ++i)
        db.Execute(subject, {DepreciationCode(i), QStringLiteral("折旧%1").arg(i), 2},
                   platform::dbFailOnError);
    const QString opening =
        QStringLiteral("Insert Into P0(T,TT,CER,MK,RN,MRY,KNO,OPNO,LY,bz,F,MY,NU) "
                       "Values('20260101','01','','4',1,'期初余额',?,'101','0','0',1,?,0)");
    for (int i = 0; i < g_cards; ++i) {
        const QString code = AssetCode(i);
        db.Execute(subject, {code, QStringLiteral("资产%1").arg(i), 2}, platform::dbFailOnError);
        db.Execute(opening, {code, 10000.0 + i}, platform::dbFailOnError);
        CAssetCardRecord card;
        card.KNO = code;
        card.method = i % 4;
        card.uy = CardMeasure::FromDouble(card.method == kWorkload ? 100000 : 5);
        card.zt = CardMeasure::FromDouble(card.method == kWorkload ? 1500 : 1);
        card.zy = Amount::FromDouble(100);
        card.nu = CardMeasure::FromDouble(1);
        card.dw = QStringLiteral("台");
        card.gb = card.method == kWorkload ? QStringLiteral("小时") : QString();
        card.BT = QStringLiteral("2025%1").arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
        card.MO = DepreciationCode(i);
        card.ZO = QStringLiteral("5001-1");
        card.Insert(db);
    }
    t.Commit();
}

// Books month tt's depreciation as a posted voucher with its cards recorded.
void Book(Database &db, const QString &tt) {
    QList<CardDepreciation> cards;
    QString message;
    bench::Check(ComputeMonthDepreciation(tt, 2026, db, cards, message), "a month was refused");
    CVoucherRecord rec;
    rec.T = QStringLiteral("2026") + tt + QStringLiteral("28");
    rec.TT = tt;
    rec.CER = QStringLiteral("0001");
    rec.OPP = QStringLiteral("101");
    CVoucherLineArray lines = DepreciationLines(tt, cards);
    MergeVoucherLines(lines);
    OrderVoucherLines(lines);
    const MadeVoucherSave saved =
        SaveMadeVoucher(rec, lines, db, [&] { RecordDepreciationVoucher(rec, cards, db); });
    bench::Check(saved == MadeVoucherSave::Saved, "a depreciation voucher was not stored");
    db.Execute(QStringLiteral("Update CerDir Set MK='4',OPN='102' Where TT=?"), {tt},
               platform::dbFailOnError);
    db.Execute(QStringLiteral("Update P0 Set MK='4' Where TT=?"), {tt}, platform::dbFailOnError);
}

// numerator / denominator in cents, rounded half away from zero (both positive here).
qint64 RoundedCents(qint64 numerator, qint64 denominator) {
    return (2 * numerator + denominator) / (2 * denominator);
}

// What card i must give in March 2026, worked out apart from the program in whole cents: value V
// (its opening balance), residual value R 100.00, a life of 5 years (workload 100,000 of which
// 1,500 this month), depreciated from the month after its purchase; month n of its use (0 the
// first) is in use-year n / 12.
qint64 ExpectedMarchCents(int i) {
    const qint64 V = (10000 + i) * 100LL, R = 10000;
    const int bought = i % 12 + 1; // 2025, month
    const int Y0 = 2025 + bought / 12, M0 = bought % 12 + 1;
    const int n = 12 * (2026 - Y0) - M0 + 3, y = n / 12;
    switch (i % 4) {
    case 0: // straight line: (V - R) / 60 a month
        return RoundedCents(V - R, 60);
    case 1: // workload: (V - R) × 1,500 / 100,000
        return RoundedCents((V - R) * 1500, 100000);
    case 2: // sum of the years' digits: (V - R) × (5 - y) / 15 a year
        return RoundedCents(2 * (V - R) * (5 - y), 12 * 5 * 6);
    default: { // double declining balance: V × 2/5 × (3/5)^y a year, before the last two years
        qint64 three = 1, five = 5;
        for (int k = 0; k < y; ++k) {
            three *= 3;
            five *= 5;
        }
        return RoundedCents(V * 2 * three, five * 12);
    }
    }
}

// March's cards and voucher lines against the amounts worked out apart: each card's amount, the
// one debit line the sum of them, each credit line the sum of its subject's cards. The number of
// differences.
int CompareMarch(const QList<CardDepreciation> &cards, const CVoucherLineArray &voucher) {
    int differences = 0;
    const auto differ = [&](const QString &what) {
        if (++differences <= 3)
            std::printf("  differs: %s\n", qPrintable(what));
    };
    QHash<QString, qint64> expected, credit;
    qint64 total = 0;
    for (int i = 0; i < g_cards; ++i) {
        const qint64 cents = ExpectedMarchCents(i);
        expected.insert(AssetCode(i), cents);
        credit[DepreciationCode(i)] += cents;
        total += cents;
    }
    if (cards.size() != expected.size())
        differ(QStringLiteral("%1 cards of %2")
                   .arg(QString::number(cards.size()), QString::number(expected.size())));
    for (const CardDepreciation &c : cards)
        if (c.amount.Cents() != expected.value(c.KNO, -1))
            differ(QStringLiteral("card %1: %2, worked out %3")
                       .arg(c.KNO, c.amount.Text(), Amount::FromCents(expected.value(c.KNO, -1)).Text()));
    for (const CVoucherLineRecord &l : voucher) {
        const qint64 want =
            l.F > 0 ? (l.KNO == QStringLiteral("5001-1") ? total : -1) : credit.value(l.KNO, -1);
        if (l.MY.Cents() != want)
            differ(QStringLiteral("line %1 %2: %3, worked out %4")
                       .arg(l.KNO, QString::number(l.F), l.MY.Text(), Amount::FromCents(want).Text()));
    }
    return differences;
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QApplication app(argc, argv);
    g_cards = bench::Size(10000, 300);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = folder + QStringLiteral("/assets-2026.hsd");
    QFile::remove(path);
    CZwDataType zw;
    QList<CTqDataType *> none;
    Database db;
    db.Create(path);
    broadcast::CreateSystemTables(db, {&zw});
    broadcast::InsertDefaultRows(db, 2026, {&zw});
    Fill(db);
    Book(db, QStringLiteral("01"));
    Book(db, QStringLiteral("02"));
    std::printf("year file: %s, cards %d, lines %d\n", qPrintable(path),
                QueryIntValue(db, "Select Count(*) From AST"), QueryIntValue(db, "Select Count(*) From P0"));

    const int runs = bench::Size(5, 1);
    std::vector<double> times;
    int cards = 0, lines = 0;
    QList<CardDepreciation> march;
    CVoucherLineArray marchLines;
    for (int r = 0; r < runs; ++r)
        times.push_back(bench::OnceMs([&] {
            QList<CardDepreciation> list;
            QString message;
            bench::Check(ComputeMonthDepreciation(QStringLiteral("03"), 2026, db, list, message),
                         "March was refused");
            CVoucherLineArray voucher = DepreciationLines(QStringLiteral("03"), list);
            MergeVoucherLines(voucher);
            OrderVoucherLines(voucher);
            cards = int(list.size());
            lines = int(voucher.size());
            march = list;
            marchLines = voucher;
        }));
    std::printf(
        "depreciation lines of March (%d cards, %d voucher lines after the merge): %.1f ms (median of %d)\n",
        cards, lines, bench::Median(times), runs);
    bench::Check(cards == g_cards, "a card gave no depreciation");
    bench::Check(lines == 101, "the voucher's lines are not one debit and 100 credits");
    bench::Check(CompareMarch(march, marchLines) == 0, "March's amounts differ from those worked out apart");

    times.clear();
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("代码"), QStringLiteral("名称")});
    int rows = 0;
    for (int r = 0; r < runs; ++r)
        times.push_back(bench::OnceMs([&] {
            QStringList codes, names;
            LoadAssetCodes(QStringLiteral("1601"), codes, names, db);
            FillAssetList(&list, codes, names);
            rows = list.topLevelItemCount();
        }));
    std::printf("opening the card list (%d cards): %.1f ms (median of %d)\n", rows, bench::Median(times),
                runs);
    bench::Check(rows == g_cards, "the list does not hold every card");
    return bench::ExitCode();
}
