// Goods dialog figures on a related inventory file of 50,000 goods items in 100 class groups of
// 500 (names 商品00000 ... 商品49999) with an opening row for every item in warehouse 01:
//  - the dialog opened at a goods item (its class group of 500 listed): median of 5;
//  - a search by part of a name ("123", 200 items over the whole table): median of 5;
//  - the same in the warehouse mode with every row's balance summed: median of 5;
//  - a search that matches every item (50,000 rows listed): once, for information.
// Target 0.3 s for each of the first three. The row counts are checked.
// Usage: bench_goods_dialog [--quick] [folder]   (a temporary folder by default; --quick: 2,000 goods)
#include "bench/BenchTiming.h"
#include "inventory/widgets/GoodsDlg.h"
#include "platform/message/MessageService.h"
#include "tests/support/InventoryFile.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace {

void FillGoods(const QString &path, int goods) {
    sqlite3 *h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "INSERT INTO GdLib(KNO,NA) VALUES('01','原料库')", nullptr, nullptr, nullptr);
    sqlite3_stmt *ch = nullptr, *p3 = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) VALUES(?,?,?,?,0,17)", -1, &ch,
                       nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO P3(Yw,GNo,CNo,KNo,Nu,F,My) VALUES('','','01',?,2,1,10.5)", -1, &p3,
                       nullptr);
    const int perGroup = 500;
    for (int g = 1; g <= (goods + perGroup - 1) / perGroup; ++g) {
        const QByteArray code = QByteArray::number(g), name = "类组" + code;
        sqlite3_bind_text(ch, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ch, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ch, 3, 1);
        sqlite3_bind_text(ch, 4, "0", -1, SQLITE_STATIC);
        sqlite3_step(ch);
        sqlite3_reset(ch);
    }
    for (int i = 0; i < goods; ++i) {
        const QByteArray code =
            QByteArray::number(1 + i / perGroup) + '-' + QByteArray::number(1 + i % perGroup);
        const QByteArray name = "商品" + QByteArray::number(i).rightJustified(5, '0');
        sqlite3_bind_text(ch, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ch, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ch, 3, 2);
        sqlite3_bind_text(ch, 4, "1", -1, SQLITE_STATIC);
        sqlite3_step(ch);
        sqlite3_reset(ch);
        sqlite3_bind_text(p3, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(p3);
        sqlite3_reset(p3);
    }
    sqlite3_finalize(ch);
    sqlite3_finalize(p3);
    sqlite3_exec(h, "CREATE INDEX CHKno ON CH(KNO)", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "CREATE INDEX P3Kno ON P3(KNO)", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

// Names among 0 .. goods-1 (five digits) that contain "123".
int Expected(int goods) {
    int n = 0;
    for (int i = 0; i < goods; ++i)
        n += QByteArray::number(i).rightJustified(5, '0').contains("123") ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char *argv[]) {
    bench::TakeQuick(argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(folder);
    QFile::remove(folder + QStringLiteral("/2026.CHD"));
    platform::ScriptedMessageBoxes quiet;

    const int goods = bench::Size(50000, 2000);
    auto inv = std::make_unique<TestInventoryFile>(folder, 2026);
    const QString path = inv->Path();
    inv.reset();
    FillGoods(path, goods);
    platform::Database db;
    db.Open(path);
    const CInvOperator op{QStringLiteral("102"), QStringLiteral("0702 0705 ")};
    const int runs = bench::Quick() ? 1 : 5;

    std::vector<double> open, search, warehouse;
    for (int r = 0; r < runs; ++r) {
        CGoodsDlg dlg(db, op, 0, QStringLiteral("3-7"), QString(), CGoodsDlgView::Plain);
        open.push_back(bench::OnceMs([&] { dlg.OnInitDialog(); }));
        bench::Check(dlg.m_list->GetItemCount() == qMin(500, goods), "the class group's 500 items listed");
        search.push_back(bench::OnceMs([&] { dlg.m_search->setText(QStringLiteral("123")); }));
        bench::Check(dlg.m_list->GetItemCount() == Expected(goods), "the search finds every matching name");
    }
    for (int r = 0; r < runs; ++r) {
        CGoodsDlg dlg(db, op, 0, QStringLiteral("3-7"), QStringLiteral("01"), CGoodsDlgView::Warehouse);
        warehouse.push_back(bench::OnceMs([&] { dlg.OnInitDialog(); }));
        bench::Check(dlg.m_list->GetItemText(6, 4) == QStringLiteral("10.50"), "the item's opening amount");
    }
    CGoodsDlg all(db, op, 0, QString(), QString(), CGoodsDlgView::Plain);
    all.OnInitDialog();
    const double everything = bench::OnceMs([&] { all.m_search->setText(QStringLiteral("商品")); });
    bench::Check(all.m_list->GetItemCount() == goods, "a search matching every name lists them all");

    std::printf("goods dialog, %d goods in groups of 500\n", goods);
    std::printf("  open at a goods item (500 listed):   %8.1f ms (median of %d, target 300)\n",
                bench::Median(open), runs);
    std::printf("  search \"123\" (%d found):           %8.1f ms (median of %d, target 300)\n",
                Expected(goods), bench::Median(search), runs);
    std::printf("  warehouse mode open (500 balances): %8.1f ms (median of %d, target 300)\n",
                bench::Median(warehouse), runs);
    std::printf("  search matching all %d:          %8.1f ms (once)\n", goods, everything);
    return bench::ExitCode();
}
