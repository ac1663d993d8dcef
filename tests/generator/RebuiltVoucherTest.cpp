// A generated voucher is saved exactly when the builder, run again with the same settings on its
// documents as they are now, would give the same lines. The builder itself is the judge: for every
// generator, under the tax options both ways, each column of a document's header and of each of its
// lines is changed alone by the inventory program (on its own connection), and this program's own
// moves and code changes of customers and warehouses are made; the voucher is built again and the
// save's check (CPzMakerLinks::CheckSourcesFree) must let the voucher through exactly when the lines
// came out the same. The relations tell some codes apart and not others: warehouse 02 has a stock
// subject of its own, goods 01 a cost of sales of its own, supplier 01-001 a payable of its own,
// while every customer under 01 books one receivable.
#include "generator/BillVoucherBuilder.h"
#include "generator/PzMakerLinks.h"
#include "inventory/Customers.h"
#include "inventory/InventoryRights.h"
#include "inventory/Warehouse.h"
#include "platform/message/MessageService.h"
#include "tests/generator/GeneratorFixture.h"
#include "tests/support/NoBillPicker.h"

#include <sqlite3.h>

#include <functional>
#include <map>

namespace {

using L = TestInventoryFile::Line;

// What each generator is built from, and the refusal its save gives for a changed document.
struct Source {
    int generator;
    QString sources;
    const char *header, *lines; // the tables changed, with the condition naming the document's rows
    QString where;
    QString changed;
};

const Source kSources[] = {
    {0, "000001", "GdDir", "P3", "Yw='0' And GNo='000001'",
     QStringLiteral("单据“000001”已被修改，凭证未存盘！请重新生成凭证。")},
    {1, "03", "GdDir", "P3", "Yw='1' And PTT='03'",
     QStringLiteral("03月份的销货单已有修改或增减，凭证未存盘！请重新生成凭证。")},
    {2, "03", "GdDir", "P3", "Yw='2' And PTT='03'", QString()},
    {3, "03", "GdDir", "P3", "Yw='3' And PTT='03'", QString()},
    {4, "03", "GdDir", "P3", "Yw='4' And PTT='03'", QString()},
    {5, "000006", "GdDir", "P3", "Yw='5' And GNo='000006'",
     QStringLiteral("单据“000006”已被修改，凭证未存盘！请重新生成凭证。")},
    {6, "000002", "GdDir", "P3", "Yw='1' And GNo='000002'",
     QStringLiteral("单据“000002”已被修改，凭证未存盘！请重新生成凭证。")},
    {7, "000007", "MoneySheetDir", "MoneySheet", "Yw='0' And JNo='000007'",
     QStringLiteral("结算单“000007”已被修改，凭证未存盘！请重新生成凭证。")},
    {8, "000008", "MoneySheetDir", "MoneySheet", "Yw='1' And JNo='000008'",
     QStringLiteral("结算单“000008”已被修改，凭证未存盘！请重新生成凭证。")},
};

// The inventory file's options 2, 3, 6 and 7: whether a purchase and a sale book a tax line, and
// whether the receivable and the payable take the tax.
struct Options {
    const char *name;
    const char *o2, *o3, *o6, *o7;
};
const Options kOptions[] = {
    {"no tax line (the defaults)", "1", "1", "1", "1"},
    {"tax lines, taken by receivable and payable", "0", "0", "1", "1"},
    {"tax lines, not taken by them", "0", "0", "0", "0"},
};

const QStringList kTables = {"GdDir", "P3", "MoneySheetDir", "MoneySheet", "Frd", "GdLib", "SysCsTab"};

class RebuiltVoucherTest : public GeneratorFixture {
protected:
    void SetUp() override {
        GeneratorFixture::SetUp();
        AddSubjects({{"1133", "其他应收款"},
                     {"1214", "调入商品"},
                     {"2122", "其他应付款"},
                     {"2172", "销项税额"},
                     {"5402", "领用成本"},
                     {"5403", "其他销售成本"}});
        Relate(0, "1211", "", "");
        Relate(0, "1212", "02", "");
        Relate(1, "5101", "");
        Relate(2, "5401", "01");
        Relate(2, "5403", "");
        Relate(3, "5402", "");
        Relate(4, "2171", "");
        Relate(5, "2172", "");
        Relate(6, "2121", "01-001");
        Relate(6, "2122", "");
        Relate(7, "1131", "01");
        Relate(7, "1133", "");
        Relate(8, "1001", "");
        Relate(9, "1214", "");
        Relate(10, "1213", "");
        m_inv->AddWarehouse("01", "一号库");
        m_inv->AddWarehouse("02", "二号库");
        for (int kind = 0; kind < 4; ++kind) {
            m_inv->AddCustomer(kind, "01", "本市", true);
            m_inv->AddCustomer(kind, "01-001", "甲");
            m_inv->AddCustomer(kind, "01-002", "东区", true);
        }
        m_inv->AddBill(0, "000001", "03", "01-001", {L{"01", "01", 100, 0, 17}, L{"02", "02", 50, 0, 8.5}});
        m_inv->AddBill(1, "000002", "03", "01-001", {L{"01", "01", 60, 100, 17}, L{"02", "02", 30, 50, 8.5}});
        m_inv->AddBill(2, "000003", "03", "01-001",
                       {L{"01", "01", 80, 100, 0, -1}, L{"02", "02", 40, 50, 0, -1}});
        m_inv->AddBill(3, "000004", "03", "01-001", {L{"01", "01", 30}, L{"02", "02", 10}});
        m_inv->AddBill(4, "000005", "03", "", {L{"01", "01", 20, 0, 0, -1}, L{"02", "01", 20, 0, 0, 1}});
        m_inv->AddBill(5, "000006", "03", "", {L{"01", "01", 20, 0, 0, 1}, L{"02", "02", 5, 0, 0, -1}});
        m_inv->AddSettlement(0, "000007", "03", "01-001", {{"1", 40, "000001"}, {"2", 10, "000001"}});
        m_inv->AddSettlement(1, "000008", "03", "01-001", {{"1", 60, "000002"}, {"2", 20, "000002"}});
        m_inv->AddCostSheet(3, "102");
        // Each case starts from these rows, kept on the inventory program's connection (whose
        // writes need not reach the disk).
        Sql(QStringLiteral("Pragma synchronous=OFF"));
        for (const QString &table : kTables)
            Sql(QStringLiteral("Create Temp Table Kept%1 As Select * From %1").arg(table));
    }
    // A statement of the inventory program, as SQLite takes it.
    void Sql(const QString &sql) {
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(m_inv->Db().Handle(), sql.toUtf8().constData(), nullptr, nullptr, &error),
                  SQLITE_OK)
            << error << " in " << sql.toStdString();
    }
    void Restore(const Options &o) {
        Sql(QStringLiteral("Begin"));
        for (const QString &table : kTables)
            Sql(QStringLiteral("Delete From %1; Insert Into %1 Select * From Kept%1").arg(table));
        Sql(QStringLiteral("Commit"));
        m_inv->SetOption(2, o.o2);
        m_inv->SetOption(3, o.o3);
        m_inv->SetOption(6, o.o6);
        m_inv->SetOption(7, o.o7);
    }

    struct Built {
        bool built = false;
        QStringList lines; // "side subject amount summary"
        QString read;      // what the save compares
    };
    // The voucher as the builder makes it now, its refusal box answered.
    Built Build(int g, const QString &sources) {
        if (m_nInUse != g) {
            UseGenerator(g);
            m_nInUse = g;
        }
        CPzMakerSettings &s = Settings();
        platform::Database related;
        Built out;
        if (!s.OpenGeneratorInUse(related))
            return out;
        testsupport::NoBillPicker picker;
        CBillVoucherBuilder builder(s, related, picker);
        platform::ScriptedMessageBoxes boxes;
        out.built = builder.BuildFromResult(sources);
        for (const CBillVoucherBuilder::Line &l : builder.m_lines)
            out.lines << QStringLiteral("%1 %2 %3 %4").arg(l.F > 0 ? "借" : "贷", l.KNO, l.MY.Text(), l.MRY);
        out.read = builder.m_strSourcesRead;
        return out;
    }
    // The save's check of the documents under the inventory file's write lock; told gets its box.
    bool Saves(int g, const QString &sources, const QString &read, QString &told) {
        CPzMakerLinks links;
        QString mark;
        platform::ScriptedMessageBoxes boxes;
        const bool free = links.CheckSourcesFree(g, sources, read, mark, Db());
        links.ReleaseSources();
        told = boxes.Texts().join(QLatin1Char('|'));
        return free;
    }

    // Generates, lets change run, builds again and saves: the save must go through exactly when the
    // lines came out the same. Answers whether they did (nullopt: no voucher to begin with).
    std::optional<bool> Judge(const Source &src, const Options &o, const std::function<void()> &change) {
        Restore(o);
        const Built before = Build(src.generator, src.sources);
        if (!before.built)
            return std::nullopt;
        change();
        const Built after = Build(src.generator, src.sources);
        const bool same = after.built && after.lines == before.lines;
        QString told;
        const bool saved = Saves(src.generator, src.sources, before.read, told);
        EXPECT_EQ(saved, same) << "before: " << before.lines.join(", ").toStdString()
                               << "\nafter: " << after.lines.join(", ").toStdString()
                               << "\ntold: " << told.toStdString();
        // A document still there and free is refused in the save's own words.
        if (!saved && told.contains(QStringLiteral("修改")) && !src.changed.isEmpty()) {
            EXPECT_EQ(told, src.changed);
        }
        return same;
    }

    // The columns of a table and whether each holds numbers.
    QList<std::pair<QString, bool>> Columns(const QString &table) {
        QList<std::pair<QString, bool>> out;
        sqlite3_stmt *st = nullptr;
        const QByteArray sql =
            QStringLiteral("Select name, type From pragma_table_info('%1')").arg(table).toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(m_inv->Db().Handle(), sql.constData(), -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString type =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            out.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))),
                        type == "DOUBLE" || type == "LONG"});
        }
        sqlite3_finalize(st);
        return out;
    }
    // The statement that changes column alone in rows of table matching where (and rowid).
    static QString ChangeOf(const QString &table, const QString &column, bool number, const QString &where) {
        QString set;
        const QString c = column.toUpper();
        if (c == "F")
            set = "F=-F";
        else if (c == "RN")
            set = "RN=RN+10";
        else if (number)
            set = column + "=" + column + "+1";
        else {
            // A value of the column's own sort: another code, operator, month or date.
            static const std::map<QString, QString> values = {
                {"YW", "9"},        {"GNO", "000099"}, {"JNO", "000099"},  {"CNO", "03"},
                {"KNO", "03"},      {"FNO", "01-003"}, {"TT", "03"},       {"STT", "03"},
                {"CER", "0009"},    {"SCER", "0009"},  {"PTT", "04"},      {"JTT", "04"},
                {"PT", "20260401"}, {"T", "20260401"}, {"ST", "20260401"}, {"JT", "20260401"},
                {"OP0", "103"},     {"OP1", "103"},    {"OP2", "103"},     {"OP3", "103"}};
            const auto it = values.find(c);
            set = column + "='" + (it != values.end() ? it->second : QStringLiteral("x")) + "'";
        }
        return QStringLiteral("Update %1 Set %2 Where %3").arg(table, set, where);
    }

    int m_nInUse = -1;
    static inline const CInvOperator kKeeper{QStringLiteral("102"), QStringLiteral("0701 0801 ")};
};

// Every column of the header and of each line, changed alone by the inventory program.
TEST_F(RebuiltVoucherTest, EachColumnChangedAloneIsSavedExactlyWhenTheVoucherComesOutTheSame) {
    // A few outcomes the relations and options fix, beside the builder's word: generator, options,
    // the table, column and line changed, and whether the voucher stays the same.
    const std::map<QString, bool> known = {
        {"0/0/P3.Tax/1", true},         {"0/1/P3.Tax/1", false},        {"0/0/P3.My/1", false},
        {"0/0/P3.Mys/1", true},         {"0/0/P3.F/1", true},           {"0/0/P3.CNo/1", true},
        {"0/0/P3.CNo/2", false},        {"0/0/P3.FNo/1", false},        {"0/0/GdDir.Op1/0", true},
        {"6/0/P3.Tax/1", true},         {"6/1/P3.Tax/1", false},        {"6/0/P3.CNo/2", true},
        {"6/0/P3.My/1", true},          {"6/0/P3.Mys/1", false},        {"1/0/P3.FNo/1", true},
        {"1/0/P3.KNo/1", false},        {"1/0/P3.KNo/2", true},         {"1/0/GdDir.PTT/0", true},
        {"1/0/P3.PTT/1", false},        {"4/0/P3.F/1", false},          {"7/0/MoneySheet.My/1", false},
        {"7/0/MoneySheet.Op3/1", true}, {"8/0/MoneySheet.FNo/1", true},
    };
    int checked = 0;
    for (const Source &src : kSources)
        for (int oi = 0; oi < int(std::size(kOptions)); ++oi) {
            const Options &o = kOptions[oi];
            for (int line = 0; line <= 2; ++line) {
                const QString table = QLatin1String(line == 0 ? src.header : src.lines);
                for (const auto &[column, number] : Columns(table)) {
                    const QString key = QStringLiteral("%1/%2/%3.%4/%5")
                                            .arg(src.generator)
                                            .arg(oi)
                                            .arg(table, column)
                                            .arg(line);
                    SCOPED_TRACE(key.toStdString() + " " + o.name);
                    // Line 1 or 2 of the document (of the month's bill for a month's cost).
                    const QString where =
                        line == 0 ? src.where
                                  : src.where + QStringLiteral(" And rowid=(Select rowid From %1 Where %2 "
                                                               "Order By rowid Limit 1 Offset %3)")
                                                    .arg(table, src.where)
                                                    .arg(line - 1);
                    const std::optional<bool> same =
                        Judge(src, o, [&] { Sql(ChangeOf(table, column, number, where)); });
                    if (const auto it = known.find(key); it != known.end()) {
                        ASSERT_TRUE(same.has_value());
                        EXPECT_EQ(*same, it->second);
                        ++checked;
                    }
                }
            }
        }
    EXPECT_EQ(checked, int(known.size()));
}

// This program's own moves and code changes of customers and warehouses, made on its connection.
TEST_F(RebuiltVoucherTest, ThisProgramsMovesAndCodeChangesAreSavedExactlyWhenTheVoucherComesOutTheSame) {
    struct Change {
        const char *what;
        std::function<void(platform::Database &)> make;
    };
    const auto move = [this](int kind) {
        return [this, kind](platform::Database &inv) {
            const CInvItemSeries series = PasteCustomers(kind, {QStringLiteral("01-001")}, m_inv->Path(),
                                                         kind, true, QStringLiteral("01-002"), kKeeper, inv);
            EXPECT_EQ(series.done.size(), 1);
        };
    };
    const auto recode = [](int kind) {
        return [kind](platform::Database &inv) {
            CFrd old;
            ASSERT_TRUE(LoadCustomer(kind, QStringLiteral("01-001"), old, inv));
            CFrd changed = old;
            changed.KNO = QStringLiteral("01-005");
            QString reason;
            EXPECT_TRUE(ModifyCustomer(changed, old, kKeeper, reason, inv)) << reason.toStdString();
        };
    };
    const auto warehouse = [](const char *from) {
        return [from](platform::Database &inv) {
            CWarehouseRecord old;
            ASSERT_TRUE(LoadWarehouse(QLatin1String(from), old, inv));
            CWarehouseRecord changed = old;
            changed.code = QStringLiteral("03");
            QString reason;
            EXPECT_TRUE(UpdateWarehouse(old, changed, kKeeper, reason, inv)) << reason.toStdString();
        };
    };
    const Change changes[] = {
        {"supplier 01-001 moved into 01-002", move(0)},     {"customer 01-001 moved into 01-002", move(1)},
        {"retail point 01-001 moved into 01-002", move(2)}, {"using unit 01-001 moved into 01-002", move(3)},
        {"supplier 01-001 becomes 01-005", recode(0)},      {"customer 01-001 becomes 01-005", recode(1)},
        {"warehouse 01 becomes 03", warehouse("01")},       {"warehouse 02 becomes 03", warehouse("02")},
    };
    // Outcomes the relations fix, beside the builder's word: generator and change.
    const std::map<QString, bool> known = {
        {"0/supplier 01-001 moved into 01-002", false}, // its payable has a subject of its own
        {"7/supplier 01-001 becomes 01-005", false},
        {"6/customer 01-001 moved into 01-002", true}, // every customer under 01 books one receivable
        {"8/customer 01-001 becomes 01-005", true},
        {"1/customer 01-001 moved into 01-002", true}, // a month's cost of sales books no customer
        {"6/warehouse 01 becomes 03", true},           // a sales revenue books no warehouse
        {"6/warehouse 02 becomes 03", true},
        {"0/warehouse 01 becomes 03", true}, // both stock subjects' relations cover it as before
        {"0/warehouse 02 becomes 03", false},
        {"1/warehouse 02 becomes 03", false},
    };
    int checked = 0;
    for (const Source &src : kSources)
        for (const Options &o : kOptions)
            for (const Change &c : changes) {
                const QString key = QStringLiteral("%1/%2").arg(src.generator).arg(QString::fromUtf8(c.what));
                SCOPED_TRACE(key.toStdString() + " " + o.name);
                const std::optional<bool> same = Judge(src, o, [&] { c.make(CodeInv()); });
                if (const auto it = known.find(key); it != known.end() && same) {
                    EXPECT_EQ(*same, it->second);
                    ++checked;
                }
            }
    EXPECT_GT(checked, 0);
}

} // namespace
