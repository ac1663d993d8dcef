// The sample inventory data file (scripts/sample-inventory), written by the tool beside a year
// file of another year than the tests' usual one: found and opened by the generator and by the
// inventory settings, dated in that year, with the rollback journal, holding only codes the
// program's dialogs open and write back as they are, and never overwritten.
#include "app/DataAccess.h"
#include "app/TextChecks.h"
#include "generator/PzMakerSettings.h"
#include "inventory/CashAccount.h"
#include "inventory/ChSubt.h"
#include "inventory/InvDataSettings.h"
#include "inventory/Warehouse.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

ToolRun RunTool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(TQ_SAMPLE_INVENTORY_TOOL), args);
    ToolRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

class SampleInventoryTest : public AccountingFixture {
protected:
    int Year() const override { return 2031; }
    QString SamplePath() { return QDir(File().Folder()).absoluteFilePath(QStringLiteral("2031.CHD")); }
};

TEST_F(SampleInventoryTest, WritesAFileTheGeneratorAndTheInventorySettingsOpen) {
    const ToolRun run = RunTool({File().Path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QDir::toNativeSeparators(SamplePath()))) << run.out.toStdString();
    // The rollback journal, as the inventory application leaves its file: SQLite's header says
    // 1 for it (2 for WAL), and nothing lies beside the file.
    const QByteArray header = ReadBytes(SamplePath()).left(20);
    ASSERT_EQ(header.size(), 20);
    EXPECT_EQ(int(header.at(18)), 1);
    EXPECT_EQ(int(header.at(19)), 1);
    EXPECT_FALSE(QFileInfo::exists(SamplePath() + QStringLiteral("-wal")));

    {
        platform::Database sample;
        sample.Open(SamplePath(), true);
        const auto count = [&](const char *sql) { return QueryIntValue(sample, QString::fromUtf8(sql)); };
        // Dated in the year file's year, on several days; quantities other than 1; confirmed bills
        // of two kinds; class groups of goods with tax rates and reference costs.
        EXPECT_EQ(count("Select Count(*) From GdDir Where Left(PT,4)<>'2031'"), 0);
        EXPECT_EQ(count("Select Count(*) From P3 Where Left(PT,4)<>'2031'"), 0);
        EXPECT_GT(count("Select Count(*) From GdDir Where Yw='0' And Op1<>''"), 0);
        EXPECT_GT(count("Select Count(*) From GdDir Where Yw='1' And Op1<>''"), 0);
        EXPECT_GT(count("Select Count(*) From P3 Where Yw<>'' And Nu<>1"), 0);
        EXPECT_GT(count("Select Count(*) From P3 Where Yw='' And GNo=''"), 0); // opening stock
        EXPECT_GT(count("Select Count(*) From CH Where ISGOODS='0'"), 0);
        EXPECT_EQ(count("Select Count(*) From CH Where ISGOODS='1' And (TAXRATE<=0 Or BEN<=0)"), 0);
        EXPECT_GT(count("Select Count(*) From Frd Where ISGOODS='0'"), 0);
        // The year file's business months.
        EXPECT_EQ(count("Select Count(*) From SysCsTab Where Cs=4"), 13);
    }

    // The generator finds it beside the year file and opens it; its settings find the year file.
    CPzMakerSettings settings;
    settings.Load(Db());
    platform::Database related;
    ASSERT_TRUE(settings.OpenRelatedDataFile(0, related));
    EXPECT_EQ(settings.m_dataSources.at(0).path, SamplePath());
    CInvDataSettings inv;
    EXPECT_TRUE(inv.LoadAndValidate(related, 2031));
    EXPECT_EQ(QFileInfo(inv.m_strPath).canonicalFilePath(), QFileInfo(File().Path()).canonicalFilePath());
    // Purchase and sales vouchers get their tax lines, and payable and receivable take the tax.
    EXPECT_EQ(inv.m_options[2], 0);
    EXPECT_EQ(inv.m_options[3], 0);
    EXPECT_EQ(inv.m_options[6], 1);
    EXPECT_EQ(inv.m_options[7], 1);
}

// The goods and party dialogs write each part of a code as a whole number above 0 without leading
// zeros ("007" is stored as 7), and the goods list opens no code with a part after the first
// starting with 0; warehouses have two digits, cash accounts four. A sample code of another form
// opens with blank fields or is renamed by an OK that changed nothing. The bills, lines and opening
// stock name codes that are there.
TEST_F(SampleInventoryTest, EveryCodeIsOneTheDialogsOpenAndWriteBackAsItIs) {
    ASSERT_EQ(RunTool({File().Path()}).exitCode, 0);
    platform::Database sample;
    sample.Open(SamplePath(), true);
    const auto column = [&](const char *sql) {
        QStringList out;
        platform::Recordset rs(&sample);
        for (rs.Open(QString::fromUtf8(sql)); !rs.IsEOF(); rs.MoveNext())
            out << rs.GetText(0);
        return out;
    };
    const auto asTheEditDialogWrites = [](const QString &code) {
        QStringList parts;
        for (const QString &part : code.split(u'-')) {
            bool isNumber = IsAllDigits(part);
            const qlonglong n = isNumber ? part.toLongLong(&isNumber) : 0;
            parts << (isNumber && n > 0 ? QString::number(n) : QStringLiteral("?"));
        }
        return parts.join(u'-');
    };
    const QStringList goods = column("Select Rtrim(KNO) From CH");
    const QStringList parties = column("Select Rtrim(KNO) From Frd");
    ASSERT_FALSE(goods.isEmpty());
    ASSERT_FALSE(parties.isEmpty());
    for (const QString &code : goods + parties) {
        EXPECT_EQ(asTheEditDialogWrites(code).toStdString(), code.toStdString());
        EXPECT_TRUE(IsValidLevelCode(code, -1, '-')) << code.toStdString();
    }
    for (const QString &code : goods) {
        CChSubt item;
        item.Text(CChSubt::KNO) = code;
        EXPECT_EQ(item.LoadFirst(&sample, CTqData::ExactRecord, false), 1)
            << code.toStdString() << " " << item.LastMessage().toStdString();
        EXPECT_EQ(item.Text(CChSubt::KNO).toStdString(), code.toStdString());
    }
    for (const QString &code : column("Select Rtrim(KNO) From GdLib")) {
        QString typed = code;
        EXPECT_TRUE(NormaliseWarehouseCode(typed)) << code.toStdString();
        EXPECT_EQ(typed.toStdString(), code.toStdString());
    }
    const QStringList accounts = column("Select Rtrim(KNO) From MoneyDir");
    ASSERT_FALSE(accounts.isEmpty());
    for (const QString &code : accounts) {
        QString typed = code;
        EXPECT_TRUE(CCashAccountRecord::NormaliseCode(typed)) << code.toStdString();
        EXPECT_EQ(typed.toStdString(), code.toStdString());
    }
    const auto count = [&](const char *sql) { return QueryIntValue(sample, QString::fromUtf8(sql)); };
    EXPECT_EQ(count("Select Count(*) From P3 Where KNO Not In (Select KNO From CH Where ISGOODS='1')"), 0);
    EXPECT_EQ(count("Select Count(*) From P3 Where CNO Not In (Select KNO From GdLib)"), 0);
    EXPECT_EQ(count("Select Count(*) From GdDir Where FNO Not In "
                    "(Select KNO From Frd Where Frd.YW=GdDir.YW And ISGOODS='1')"),
              0);
}

TEST_F(SampleInventoryTest, RefusesToOverwriteAFileAndAFileThatIsNoYearFile) {
    // An existing file of the year, whatever the case of its name, stays as it is.
    const QString existing = QDir(File().Folder()).absoluteFilePath(QStringLiteral("2031.chd"));
    WriteBytes(existing, "not touched");
    ToolRun run = RunTool({File().Path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("已存在"))) << run.err.toStdString();
    EXPECT_EQ(ReadBytes(existing), QByteArray("not touched"));
    EXPECT_FALSE(QFileInfo::exists(SamplePath()));

    run = RunTool({existing});
    EXPECT_EQ(run.exitCode, 1);
    run = RunTool({QDir(File().Folder()).absoluteFilePath(QStringLiteral("nothere.hsd"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("不存在"))) << run.err.toStdString();
    run = RunTool({});
    EXPECT_EQ(run.exitCode, 2);
}

} // namespace
