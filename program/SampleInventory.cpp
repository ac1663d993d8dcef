// The sample inventory data file; see the header.
#include "program/SampleInventory.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "tests/support/InventoryFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <tuple>

namespace {

using L = TestInventoryFile::Line;

// The year of a year data file (its header row), 0 when it is none.
int YearOfYearFile(platform::Database &year) {
    if (!year.HasTable(QStringLiteral("SysTab")))
        return 0;
    platform::Recordset rs(&year);
    rs.Open(QStringLiteral("Select iif(Count(*)>0,Max(PY),0) From SysTab"));
    return rs.IsEOF() ? 0 : rs.GetText(0).trimmed().toInt();
}

// The business-month calendar of the year file (SysCsTab 4, months 1 to 12 and the year's last
// day), or the calendar months of the year when the file holds no whole one.
void CopyCalendar(platform::Database &year, int y, TestInventoryFile &inv) {
    QStringList days;
    if (year.HasTable(QStringLiteral("SysCsTab"))) {
        platform::Recordset rs(&year);
        rs.Open(QStringLiteral(
            "Select RTrim(CsVal) From SysCsTab Where CS=4 And CSN>=1 And CSN<=13 Order By CSN"));
        for (; !rs.IsEOF(); rs.MoveNext())
            days << rs.GetText(0).trimmed();
    }
    if (days.size() != 13) {
        inv.AddCalendar(y);
        return;
    }
    for (int m = 1; m <= 13; ++m)
        inv.SetParameter(4, m, QString(), days.at(m - 1));
}

// A bill line: quantity × unit price and the tax at the goods' rate (whole percent), worked out
// in cents with the tax rounded half away from zero; the file keeps them as the application does.
// salePrice (sales lines): the line's cost at price, its sale and tax at salePrice.
L Line(const char *warehouse, const char *goods, int quantity, double price, int taxRate, int f,
       double salePrice = 0) {
    const auto cents = [](double unitPrice) { return qRound64(unitPrice * 100); };
    const auto tax = [taxRate](qint64 amount) { return (amount * taxRate + 50) / 100; };
    L l;
    l.cno = QString::fromUtf8(warehouse);
    l.kno = QString::fromUtf8(goods);
    l.nu = quantity;
    l.f = f;
    const qint64 cost = quantity * cents(price);
    l.my = double(cost) / 100;
    if (salePrice > 0) {
        const qint64 sale = quantity * cents(salePrice);
        l.mys = double(sale) / 100;
        l.tax = double(tax(sale)) / 100;
    } else {
        l.tax = double(tax(cost)) / 100;
    }
    return l;
}

void Fill(TestInventoryFile &inv, const QFileInfo &yearFile) {
    platform::Database &db = inv.Db();
    const auto exec = [&db](const QString &sql, const QVariantList &values) {
        db.Execute(sql, values, platform::dbFailOnError);
    };
    // Operators besides 101 and 102: the store keeper who confirms the bills.
    inv.AddOperator(QStringLiteral("103"), QStringLiteral("李四"));

    // Options: purchase and sales vouchers get their tax lines, and the payable and receivable
    // take the tax (options 2 and 3 at 0, 6 and 7 at 1); the others as the application sets them.
    const int options[] = {0, 1, 0, 0, 1, 1, 1, 1, 0, 0, -1};
    for (int i = 0; i < 11; ++i)
        inv.SetOption(i, QString::number(options[i]));
    // The link to the accounting files, as the generator's set-up writes it.
    inv.SetParameter(0, 0, QStringLiteral("会计账套"),
                     QDir::toNativeSeparators(yearFile.absolutePath()) + QDir::separator() +
                         QStringLiteral("*.") + yearFile.suffix());

    inv.AddWarehouse(QStringLiteral("01"), QStringLiteral("一号仓库"));
    inv.AddWarehouse(QStringLiteral("02"), QStringLiteral("二号仓库"));

    // Goods in two class groups, with their tax rates (percent) and reference costs; two extra
    // fields, 规格 and 计量单位.
    inv.SetParameter(5, 11, QString(), QStringLiteral("2"));
    inv.SetParameter(11, 0, QString(), QStringLiteral("规格"));
    inv.SetParameter(11, 1, QString(), QStringLiteral("计量单位"));
    inv.AddGoodsGroup(QStringLiteral("1"), QStringLiteral("粮油"), 9);
    inv.AddGoods(QStringLiteral("1-1"), QStringLiteral("大米"), 9, 4.20);
    inv.AddGoods(QStringLiteral("1-2"), QStringLiteral("食用油"), 9, 58.00);
    inv.AddGoodsGroup(QStringLiteral("2"), QStringLiteral("办公用品"), 13);
    inv.AddGoods(QStringLiteral("2-1"), QStringLiteral("打印纸"), 13, 21.50);
    inv.AddGoods(QStringLiteral("2-2"), QStringLiteral("签字笔"), 13, 1.60);
    for (const auto &[code, size, unit] : {std::tuple{"1-1", "25kg/袋", "千克"},
                                           {"1-2", "5L/桶", "桶"},
                                           {"2-1", "A4 70g", "包"},
                                           {"2-2", "0.5mm", "支"}})
        exec(QStringLiteral("Update CH Set NT0=?,NT1=? Where KNO=?"),
             {QString::fromUtf8(size), QString::fromUtf8(unit), QString::fromUtf8(code)});

    // Suppliers (kind 0), customers (1) and using units (3), in class groups; suppliers and
    // customers with two extra fields, 联系人 and 电话.
    for (int kind : {0, 1}) {
        inv.SetParameter(5, 20 + kind, QString(), QStringLiteral("2"));
        inv.SetParameter(20 + kind, 0, QString(), QStringLiteral("联系人"));
        inv.SetParameter(20 + kind, 1, QString(), QStringLiteral("电话"));
    }
    inv.AddCustomer(0, QStringLiteral("1"), QStringLiteral("本地供应商"), true);
    inv.AddCustomer(0, QStringLiteral("1-1"), QStringLiteral("东城粮油公司"));
    inv.AddCustomer(0, QStringLiteral("1-2"), QStringLiteral("文达办公用品公司"));
    inv.AddCustomer(1, QStringLiteral("1"), QStringLiteral("机关单位"), true);
    inv.AddCustomer(1, QStringLiteral("1-1"), QStringLiteral("市第一中学"));
    inv.AddCustomer(1, QStringLiteral("1-2"), QStringLiteral("市人民医院"));
    inv.AddCustomer(3, QStringLiteral("1"), QStringLiteral("办公室"));
    inv.AddCustomer(3, QStringLiteral("2"), QStringLiteral("后勤科"));
    for (const auto &[kind, code, person, phone] : {std::tuple{"0", "1-1", "王军", "0571-8800001"},
                                                    {"0", "1-2", "刘芳", "0571-8800002"},
                                                    {"1", "1-1", "陈明", "0571-8600001"},
                                                    {"1", "1-2", "赵丽", "0571-8600002"}})
        exec(QStringLiteral("Update Frd Set NT0=?,NT1=? Where YW=? And KNO=?"),
             {QString::fromUtf8(person), QString::fromUtf8(phone), QString::fromUtf8(kind),
              QString::fromUtf8(code)});

    inv.AddCashAccount(QStringLiteral("0001"), QStringLiteral("现金"));
    inv.AddCashAccount(QStringLiteral("0002"), QStringLiteral("工商银行"));

    // Opening stock at the reference costs.
    inv.AddOpeningStock(QStringLiteral("01"), QStringLiteral("1-1"), 500, 2100.00);
    inv.AddOpeningStock(QStringLiteral("01"), QStringLiteral("1-2"), 40, 2320.00);
    inv.AddOpeningStock(QStringLiteral("02"), QStringLiteral("2-1"), 100, 2150.00);
    inv.AddOpeningStock(QStringLiteral("02"), QStringLiteral("2-2"), 500, 800.00);

    // Purchase bills (kind 0: stock comes in, F 1), made by 102 and confirmed by 103 but the last.
    const QString maker = QStringLiteral("102"), keeper = QStringLiteral("103");
    inv.AddBill(0, QStringLiteral("000001"), QStringLiteral("01"), QStringLiteral("1-1"),
                {Line("01", "1-1", 1000, 4.00, 9, 1), Line("01", "1-2", 50, 56.00, 9, 1)}, maker, keeper, 8);
    inv.AddBill(0, QStringLiteral("000002"), QStringLiteral("01"), QStringLiteral("1-2"),
                {Line("02", "2-1", 200, 21.00, 13, 1), Line("02", "2-2", 1000, 1.50, 13, 1)}, maker, keeper,
                15);
    inv.AddBill(0, QStringLiteral("000003"), QStringLiteral("02"), QStringLiteral("1-1"),
                {Line("01", "1-1", 800, 4.10, 9, 1)}, maker, QString(), 10);
    // Sales bills (kind 1, stock goes out: F -1), at the reference cost and a sale price.
    inv.AddBill(1, QStringLiteral("000001"), QStringLiteral("01"), QStringLiteral("1-1"),
                {Line("01", "1-1", 300, 4.20, 9, -1, 5.50)}, maker, keeper, 18);
    inv.AddBill(1, QStringLiteral("000002"), QStringLiteral("01"), QStringLiteral("1-2"),
                {Line("02", "2-1", 50, 21.50, 13, -1, 28.00), Line("02", "2-2", 200, 1.60, 13, -1, 2.50)},
                maker, keeper, 25);
    inv.AddBill(1, QStringLiteral("000003"), QStringLiteral("02"), QStringLiteral("1-1"),
                {Line("01", "1-2", 10, 58.00, 9, -1, 68.00)}, maker, keeper, 16);
}

} // namespace

QString WriteSampleInventory(const QString &yearFilePath, QString &error) {
    error.clear();
    const QFileInfo yearFile(yearFilePath);
    if (!yearFile.isFile()) {
        error = QStringLiteral("年度数据文件“%1”不存在！").arg(QDir::toNativeSeparators(yearFilePath));
        return QString();
    }
    try {
        platform::Database year;
        year.Open(yearFile.absoluteFilePath(), true);
        const int y = YearOfYearFile(year);
        if (y <= 0) {
            error = QStringLiteral("文件“%1”不是年度数据文件！").arg(QDir::toNativeSeparators(yearFilePath));
            return QString();
        }
        // The generator takes any <year>.CHD of the folder, whatever the case of its name.
        const QDir folder = yearFile.absoluteDir();
        const QString name = QString::number(y) + QStringLiteral(".CHD");
        for (const QFileInfo &f :
             folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (f.fileName().compare(name, Qt::CaseInsensitive) == 0) {
                error = QStringLiteral("存货数据文件“%1”已存在，不覆盖！")
                            .arg(QDir::toNativeSeparators(f.absoluteFilePath()));
                return QString();
            }
        // Written in a folder of its own, then copied beside the year file in one piece with the
        // rollback journal: nothing half-written is ever found there.
        QTemporaryDir work;
        if (!work.isValid()) {
            error = QStringLiteral("不能建立临时文件夹！");
            return QString();
        }
        const QString target = folder.absoluteFilePath(name);
        {
            TestInventoryFile inv(work.path(), y);
            CopyCalendar(year, y, inv);
            Fill(inv, yearFile);
            inv.Db().BackupTo(target);
        }
        return target;
    } catch (const platform::DbError &e) {
        error = QStringLiteral("不能写入存货数据文件：%1").arg(e.Message());
        return QString();
    }
}
