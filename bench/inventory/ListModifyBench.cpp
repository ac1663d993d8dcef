// 修改 of one row in a long list of 客户 or 存货, against the dialog's own open, in processor time of
// the user-interface thread (median of 5):
//  - 客户: 10,000 and 100,000 customers of one level; the dialog opened on them, then the name of the
//    middle customer changed with 修改 and its editor's 确定, from the command until the list is
//    idle again (the save, its outcome, the list's reading);
//  - 存货: 10,000 and 100,000 goods items of one class group, the same.
// Target: each 修改 at most 0.15 of the dialog's open. The name shown after is checked.
// Usage: bench_list_modify [--quick] [folder]   (a temporary folder by default; --quick: 2,000 rows)
#include "bench/BenchTiming.h"
#include "inventory/widgets/CustomerDlg.h"
#include "inventory/widgets/GoodsDlg.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/InventoryFile.h"
#include "ui/widgets/ListServices.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace {

// count customers of kind 0 at the top level ("1" .. count), or count goods items "1-1" .. under
// the class group "1".
void Fill(const QString &path, int count, bool goods) {
    sqlite3 *h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    if (goods) {
        sqlite3_exec(h, "INSERT INTO CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) VALUES('1','类组',1,'0',0,17)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(h, "INSERT INTO CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) VALUES(?,?,2,'1',0,17)", -1,
                           &st, nullptr);
    } else {
        sqlite3_prepare_v2(h, "INSERT INTO Frd(CLAS,YW,KNO,NA,ISGOODS,FNO) VALUES(1,'0',?,?,'1','')", -1, &st,
                           nullptr);
    }
    for (int i = 1; i <= count; ++i) {
        const QByteArray code = goods ? "1-" + QByteArray::number(i) : QByteArray::number(i);
        const QByteArray name = (goods ? "商品" : "客户") + QByteArray::number(i).rightJustified(6, '0');
        sqlite3_bind_text(st, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, goods ? "CREATE INDEX CHKno ON CH(KNO)" : "CREATE INDEX FrdKno ON Frd(YW,KNO)", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

double LoadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

struct Figures {
    double open = 0, modify = 0;
};

// The dialog opened and one 修改 of the middle row, runs times: the medians.
Figures Measure(const QString &folder, int count, bool goods, int runs) {
    QFile::remove(folder + QStringLiteral("/2026.CHD"));
    auto inv = std::make_unique<TestInventoryFile>(folder, 2026);
    const QString path = inv->Path();
    inv.reset();
    Fill(path, count, goods);
    platform::Database db;
    db.Open(path);
    const CInvOperator op{QStringLiteral("102"), QStringLiteral("0702 0801 ")};
    const QString middle = goods ? QStringLiteral("1-%1").arg(count / 2) : QString::number(count / 2);
    std::vector<double> open, modify;
    for (int r = 0; r < runs; ++r) {
        const QString renamed = QStringLiteral("改名%1").arg(r);
        platform::ScriptedDialogs dialogs;
        if (goods) {
            dialogs.Then([&renamed](QDialog &d) {
                auto &edit = static_cast<CGoodsEditDlg &>(d);
                edit.m_name->setText(renamed);
                edit.OkButton()->click();
            });
            CGoodsDlg dlg(db, op, 0, middle, QString(), CGoodsDlgView::Plain);
            open.push_back(bench::OnceCpuMs([&] {
                dlg.OnInitDialog();
                QApplication::processEvents();
            }));
            dlg.m_list->clearSelection();
            dlg.m_list->SelectItemByText(middle, false);
            modify.push_back(bench::OnceCpuMs([&] {
                dlg.m_list->OnCommand(ListCmd::Modify);
                QApplication::processEvents();
            }));
            const int row = dlg.m_list->GetFirstSelectedItem();
            bench::Check(row >= 0 && dlg.m_list->GetItemText(row, 1) == renamed,
                         "the goods item shows its new name");
            bench::Check(dlg.m_list->GetItemCount() == count, "every goods item listed");
        } else {
            dialogs.Then([&renamed](QDialog &d) {
                auto &edit = static_cast<CCustomerEditDlg &>(d);
                edit.m_name->setText(renamed);
                edit.OkButton()->click();
            });
            CCustomerDlg dlg(db, op, 0, middle, 0);
            open.push_back(bench::OnceCpuMs([&] {
                dlg.OnInitDialog();
                QApplication::processEvents();
            }));
            dlg.m_list.clearSelection();
            dlg.m_list.SelectItemByText(middle, false);
            modify.push_back(bench::OnceCpuMs([&] {
                dlg.m_list.OnCommand(ListCmd::Modify);
                QApplication::processEvents();
            }));
            const int row = dlg.m_list.GetFirstSelectedItem();
            bench::Check(row >= 0 && dlg.m_list.GetItemText(row, 1) == renamed,
                         "the customer shows its new name");
            bench::Check(dlg.m_list.GetItemCount() == count, "every customer listed");
        }
    }
    return {bench::Median(open), bench::Median(modify)};
}

} // namespace

int main(int argc, char *argv[]) {
    bench::TakeQuick(argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(folder);
    platform::ScriptedMessageBoxes quiet;
    const int runs = bench::Quick() ? 1 : 5;
    struct Run {
        const char *what;
        int count;
        bool goods;
    };
    const Run all[] = {{"客户", bench::Size(10000, 2000), false},
                       {"客户", bench::Size(100000, 2000), false},
                       {"存货", bench::Size(10000, 2000), true},
                       {"存货", bench::Size(100000, 2000), true}};
    std::printf("修改 of one row against the dialog's open, CPU of this thread, median of %d\n", runs);
    for (const Run &r : all) {
        const double before = LoadAverage();
        const Figures f = Measure(folder, r.count, r.goods, runs);
        std::printf(
            "  %s %7d rows: open %9.1f ms, 修改 %8.1f ms, %.3f of the open (target 0.15), load %.1f-%.1f\n",
            r.what, r.count, f.open, f.modify, f.open > 0 ? f.modify / f.open : 0.0, before, LoadAverage());
    }
    return bench::ExitCode();
}
