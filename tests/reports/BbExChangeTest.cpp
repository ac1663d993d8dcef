// Report data files: an export of reports and sub-tables loaded into a second year file under
// upload numbers, the checks of upload numbers, load plans with missing ancestors, a load that
// asks, honours modify passwords and writes in one transaction, and an export or load that names
// a report it cannot carry over and goes on without it or stops, as the operator chooses.
#include "reports/BbExChange.h"

#include "app/ModuleBroadcasts.h"
#include "app/TqMDBBak.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "tests/reports/ReportsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class BbExChangeTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        SaveTestReport(Db(), 5, "收入表", {"1", "2"});
        SaveTestReport(Db(), 3, "月报", {"1", "1\\4"});
        m_other = File().CreateSibling("2025.hsd", 2025, {&m_bb});
        SaveTestReport(*m_other, 4, "本地四", {}, "pw");
        m_path = File().Folder() + "上报.bbdata";
    }
    CBbExChange::TableMaker Tables() {
        return [this](platform::Database &db) { broadcast::CreateSystemTables(db, {&m_bb}); };
    }
    // Exports 5, 5\2 and 3\1\4 of this year file under the upload numbers 8, 8\2 and 4\1\4.
    void ExportThree() {
        CBbExChange exporter(Db(), Tables());
        QList<CBbExChangeRow> rows;
        const struct {
            int nNo;
            const char *sub;
            const char *rptNo;
        } picks[] = {{5, "", "8"}, {5, "2", "8\\2"}, {3, "1\\4", "4\\1\\4"}, {5, "", "9"}};
        for (const auto &p : picks) {
            CBbExChangeRow row;
            if (exporter.MakeExportRow(p.nNo, QString::fromUtf8(p.sub), rows, row)) {
                row.sRptNo = QString::fromUtf8(p.rptNo);
                rows << row;
            }
        }
        ASSERT_EQ(rows.size(), 3); // 5 is listed once
        EXPECT_EQ(rows.at(1).sName, "收入表");
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(exporter.Export(rows, "二分局", m_path, {2026, "分局", "张三(102)"}));
        EXPECT_EQ(boxes.Texts(), QStringList{"已成功地将报表卸出到文件：\n\t" + m_path + "！"});
        EXPECT_FALSE(QFile::exists(exporter.TempPath()));
    }
    // Opens the archive at m_path into the other year file's loader, its boxes answered.
    bool OpenReceived(CBbExChange &loader, QList<CBbExChangeRow> &rows, QString &unit) {
        platform::ScriptedMessageBoxes boxes;
        return loader.OpenDataFile(m_path, rows, unit);
    }
    QStringList OtherCatalogue() {
        return ::Rows(*m_other, "Select nNo,sSubNo,sNa,srptNo From bbInfo7 Order By nNo,sSubNo");
    }
    static QStringList Texts(const CBbCatalogRecordArray &records) {
        QStringList texts;
        for (const CBbCatalogRecord &r : records)
            texts << QStringLiteral("%1|%2|%3").arg(r.nNo).arg(r.sSubNo, r.sNa);
        return texts;
    }

    std::unique_ptr<platform::Database> m_other;
    QString m_path;
};

TEST_F(BbExChangeTest, TheTemporaryDatabaseBelongsToThisProcess) {
    CBbExChange first(Db(), Tables()), second(Db(), Tables());
    EXPECT_NE(first.TempPath(), second.TempPath());
    EXPECT_EQ(QFileInfo(first.TempPath()).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(
        QFileInfo(first.TempPath()).fileName().contains(QString::number(QCoreApplication::applicationPid())));

    platform::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(first.Export({}, "u", m_path, {}));
    EXPECT_FALSE(first.Export({{"1", "5", "收入表"}}, "u", " ", {}));
    EXPECT_FALSE(first.Load({{"1", "5", "收入表"}}, "u", {}));
    EXPECT_EQ(boxes.Texts(), (QStringList{"未选择源报表！", "未指定备份件！", "未未打开指定备份件！"}));
}

TEST_F(BbExChangeTest, AnExportLoadsIntoASecondYearFile) {
    ExportThree();
    // The upload numbers typed are kept where the reports came from.
    EXPECT_EQ(Rows("Select srptNo From bbInfo7 Where nNo=5 Order By sSubNo"), (QStringList{"8", "", "8\\2"}));

    CBbExChange loader(*m_other, Tables());
    QList<CBbExChangeRow> rows;
    QString unit;
    ASSERT_TRUE(OpenReceived(loader, rows, unit));
    EXPECT_EQ(unit, "二分局");
    EXPECT_EQ(rows, (QList<CBbExChangeRow>{
                        {"4\\1\\4", "3\\1\\4", "月报"}, {"8", "5", "收入表"}, {"8\\2", "5\\2", "收入表"}}));

    int a = 0, b = 0;
    QString s, t;
    const struct {
        const char *source;
        const char *rptNo;
        bool ok;
    } checks[] = {
        {"5", "8", true},        {"5", "07", true},      {"5", "7\\1", false},  {"5\\2", "7", false},
        {"5\\2", "9\\2", false}, {"5\\2", "4\\2", true}, {"5", "7\\01", false}, {"5", "7a", false},
        {"5", "7\\\\1", false},  {"5", "7\\", false},    {"5", "", false},
    };
    for (const auto &c : checks)
        EXPECT_EQ(loader.CheckLoadTarget(c.source, QString::fromUtf8(c.rptNo), a, s, b, t), c.ok) << c.rptNo;

    // 8\2 waits for a local report 8; 4\1 is missing above 4\1\4 and comes as an empty "?".
    CBbCatalogRecordArray sources, targets, tree;
    loader.BuildLoadPlan(rows, unit, sources, targets, tree);
    EXPECT_EQ(Texts(sources), (QStringList{"3|1\\4|", "5||", "0||"}));
    EXPECT_EQ(Texts(targets), (QStringList{"4|1\\4|二分局", "8||收入表", "4|1|?"}));
    EXPECT_EQ(Texts(tree), (QStringList{"4||本地四", "4|1\\4|二分局", "8||收入表", "4|1|?"}));

    // Report 4 is protected: without its password nothing is written.
    const QStringList before = OtherCatalogue();
    EXPECT_FALSE(loader.Load(rows, unit, [](const QString &, const QString &) { return false; }));
    EXPECT_EQ(OtherCatalogue(), before);
    QStringList asked;
    {
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(loader.Load(rows, unit, [&asked](const QString &name, const QString &psd) {
            asked << name + "/" + psd;
            return true;
        }));
        EXPECT_EQ(boxes.Texts(), QStringList{"数据载入完毕！"});
    }
    EXPECT_EQ(asked, QStringList{"本地四/pw"});
    EXPECT_EQ(OtherCatalogue(), (QStringList{"4||本地四|", "4|1|?|", "4|1\\4|二分局|", "8||收入表|"}));
    EXPECT_EQ(::Rows(*m_other, "Select sValue From bbInfo6 Where nNo=4 Order By sSubNo"),
              QStringList{"1\\4"});
    EXPECT_EQ(::Rows(*m_other, "Select Count(*) From bbInfo5 Where nNo=8"),
              ::Rows(Db(), "Select Count(*) From bbInfo5 Where nNo=5"));

    // Now 8 exists: 8\2 loads into it after a question, and 8 keeps its local name.
    m_other->Execute("Update bbInfo7 Set sNa='本地八' Where nNo=8 And sSubNo=''", platform::dbFailOnError);
    m_other->Execute("Update bbInfo Set sNa='本地八' Where nNo=8", platform::dbFailOnError);
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        EXPECT_FALSE(loader.Load({rows.at(1), rows.at(2)}, unit, {}));
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_EQ(boxes.Texts().first(), "下列报表已存在，载入后将被替换：\n(8)本地八\n要载入吗？");
    }
    EXPECT_EQ(::Rows(*m_other, "Select Count(*) From bbInfo7 Where nNo=8"), QStringList{"1"});
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    ASSERT_TRUE(loader.Load({rows.at(1), rows.at(2)}, unit, {}));
    EXPECT_EQ(::Rows(*m_other, "Select sSubNo,sNa From bbInfo7 Where nNo=8 Order By sSubNo"),
              (QStringList{"|本地八", "2|二分局"}));
    EXPECT_EQ(::Rows(*m_other, "Select sValue From bbInfo6 Where nNo=8"), QStringList{"2"});
}

TEST_F(BbExChangeTest, ALoadThatFailsHalfWayWritesNothing) {
    ExportThree();
    CBbExChange loader(*m_other, Tables());
    QList<CBbExChangeRow> rows;
    QString unit;
    ASSERT_TRUE(OpenReceived(loader, rows, unit));
    const QStringList before = OtherCatalogue();
    m_other->ExecuteNativeSchema(
        "CREATE TRIGGER Injected BEFORE INSERT ON bbInfo6 BEGIN SELECT RAISE(ABORT,'disk full'); END");
    EXPECT_THROW(loader.Load(rows, unit, [](const QString &, const QString &) { return true; }),
                 platform::DbError);
    EXPECT_EQ(OtherCatalogue(), before);
    EXPECT_EQ(::Rows(*m_other, "Select Count(*) From bbInfo Where nNo=8"), QStringList{"0"});
}

// A report that cannot be exported is named in a question: 是 goes on without it and the
// closing message names it beside the file written, 否 stops and writes no file.
TEST_F(BbExChangeTest, AnExportGoesOnWithoutADamagedReportOrStopsAsTheOperatorChooses) {
    Db().Execute("Update bbInfo Set nRowNum=-1 Where nNo=3", platform::dbFailOnError);
    const QList<CBbExChangeRow> rows = {
        {"8", "5", "收入表"}, {"4\\1\\4", "3\\1\\4", "月报"}, {"8\\2", "5\\2", "收入表"}};
    const QString damaged = "报表“月报”的行数或栏数已损坏，不能打开！";
    const QString question =
        "报表(3\\1\\4)月报不能卸出。\n要跳过这张报表，继续卸出其余报表吗？\n（选“否”停止卸出，不写备份件）";
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "go on" : "stop");
        QFile::remove(m_path);
        CBbExChange exporter(Db(), Tables());
        platform::ScriptedMessageBoxes boxes({platform::IDOK, goOn ? platform::IDYES : platform::IDNO});
        EXPECT_EQ(exporter.Export(rows, "二分局", m_path, {2026, "分局", "张三(102)"}), goOn);
        EXPECT_EQ(boxes.Texts(), (QStringList{damaged, question,
                                              goOn ? "已将报表卸出到文件：\n\t" + m_path +
                                                         "，\n下列报表未能卸出：\n(3\\1\\4)月报"
                                                   : QString("报表卸出已停止，没有写备份件！")}));
        EXPECT_FALSE(QFile::exists(exporter.TempPath()));
        EXPECT_EQ(QFile::exists(m_path), goOn);
    }
    // The file written holds the two reports that could be read.
    CBbExChange loader(*m_other, Tables());
    QList<CBbExChangeRow> received;
    QString unit;
    ASSERT_TRUE(OpenReceived(loader, received, unit));
    EXPECT_EQ(received, (QList<CBbExChangeRow>{{"8", "5", "收入表"}, {"8\\2", "5\\2", "收入表"}}));
}

// A received report that the year file cannot keep (a name of 40 Chinese characters, 80 bytes
// where 60 are kept) is named in a question: 是 loads the rest and names it at the end, 否
// loads nothing.
TEST_F(BbExChangeTest, ALoadGoesOnWithoutAReportItCannotSaveOrStopsAsTheOperatorChooses) {
    ExportThree();
    const QString longName = QString(40, QChar(0x8868)); // 表
    CBbExChange loader(*m_other, Tables());
    QList<CBbExChangeRow> rows;
    QString unit;
    ASSERT_TRUE(OpenReceived(loader, rows, unit));
    ASSERT_EQ(rows.size(), 3);
    rows[1].sName = longName; // 8 from 5, between 4\1\4 and the "?" made for 4\1
    const QStringList before = OtherCatalogue();
    const auto givePassword = [](const QString &, const QString &) { return true; };
    const QString question =
        "报表(8)" + longName +
        "不能载入。\n要跳过这张报表，继续载入其余报表吗？\n（选“否”停止载入，不载入任何报表）";
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDNO});
        EXPECT_FALSE(loader.Load({rows.at(0), rows.at(1)}, unit, givePassword));
        ASSERT_EQ(boxes.Texts().size(), 3) << boxes.Texts().join('\n').toStdString();
        EXPECT_TRUE(boxes.Texts().at(0).contains("报表名称")) << boxes.Texts().at(0).toStdString();
        EXPECT_EQ(boxes.Texts().at(1), question);
        EXPECT_EQ(boxes.Texts().at(2), "数据载入已停止，没有载入任何报表！");
        EXPECT_EQ(OtherCatalogue(), before);
    }
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDYES});
    EXPECT_TRUE(loader.Load({rows.at(0), rows.at(1)}, unit, givePassword));
    ASSERT_EQ(boxes.Texts().size(), 3) << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(boxes.Texts().at(1), question);
    EXPECT_EQ(boxes.Texts().at(2), "数据载入完毕，下列报表未能载入：\n(8)" + longName);
    EXPECT_EQ(OtherCatalogue(), (QStringList{"4||本地四|", "4|1|?|", "4|1\\4|二分局|"}));
    EXPECT_EQ(::Rows(*m_other, "Select Count(*) From bbInfo Where nNo=8"), QStringList{"0"});
}

// While the load tells why report 8 cannot be loaded and asks whether to go on, another copy
// writes the year file at once: the load has not locked it yet. A report that copy changes or
// deletes meanwhile, into which a received sub-table (4\1\4) goes, stops the load with nothing
// written, instead of values placed by a grid that is no longer there.
TEST_F(BbExChangeTest, AnotherCopyWritesWhileTheLoadAsksAboutAReport) {
    ExportThree();
    const QString longName = QString(40, QChar(0x8868)); // 表
    struct Case {
        const char *name;
        const char *write;
        bool loads;
    };
    const Case cases[] = {
        {"report 4 marked", "Update bbInfo Set sCopyRight='其他' Where nNo=4", true},
        {"report 4 grows", "Update bbInfo Set nRowNum=3 Where nNo=4", false},
        {"report 4 deleted", "Delete From bbInfo Where nNo=4", false},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<platform::Database> year =
            File().CreateSibling(QStringLiteral("copy%1.hsd").arg(++made), 2025, {&m_bb});
        SaveTestReport(*year, 4, "本地四");
        CBbExChange loader(*year, Tables());
        QList<CBbExChangeRow> rows;
        QString unit;
        ASSERT_TRUE(OpenReceived(loader, rows, unit));
        ASSERT_EQ(rows.size(), 3);
        rows[1].sName = longName; // 8 cannot keep its name
        const QStringList before = ::Rows(*year, "Select nNo,sSubNo From bbInfo7 Order By nNo,sSubNo");

        platform::Database other;
        other.Open(year->GetName());
        other.SetBusyTimeout(50);
        QStringList refused;
        platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDYES, platform::IDOK});
        boxes.OnShown([&](const platform::ShownMessage &m) {
            if (!m.text.contains("不能载入") && !m.text.contains("报表名称"))
                return;
            try {
                other.Execute(QString::fromUtf8(c.write), platform::dbFailOnError);
            } catch (const platform::DbError &e) {
                refused << m.text.left(12) + ": " + e.Message();
            }
        });
        EXPECT_EQ(loader.Load({rows.at(0), rows.at(1)}, unit, {}), c.loads);
        EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
        ASSERT_EQ(boxes.Texts().size(), 3) << boxes.Texts().join('\n').toStdString();
        EXPECT_EQ(boxes.Texts().at(1), "报表(8)" + longName +
                                           "不能载入。\n要跳过这张报表，继续载入其余报表吗？\n"
                                           "（选“否”停止载入，不载入任何报表）");
        if (c.loads) {
            EXPECT_EQ(boxes.Texts().at(2), "数据载入完毕，下列报表未能载入：\n(8)" + longName);
            EXPECT_EQ(::Rows(*year, "Select sSubNo,sNa From bbInfo7 Where nNo=4 Order By sSubNo"),
                      (QStringList{"|本地四", "1|?", "1\\4|二分局"}));
            EXPECT_EQ(::Rows(*year, "Select sCopyRight From bbInfo Where nNo=4"), QStringList{"其他"});
        } else {
            EXPECT_EQ(boxes.Texts().at(2),
                      "报表(4)本地四已被其他窗口或其他程序修改或删除，没有载入任何报表！请重新载入。");
            EXPECT_EQ(::Rows(*year, "Select nNo,sSubNo From bbInfo7 Order By nNo,sSubNo"), before);
            EXPECT_EQ(::Rows(*year, "Select Count(*) From bbInfo6"), QStringList{"0"});
        }
    }
}

// A report row that claims a grid beyond 900 rows and 60 columns is refused before anything is
// sized for it: read from the year file, and loaded from a report data file alike.
TEST_F(BbExChangeTest, AReportClaimingTooLargeAGridIsRefused) {
    const struct {
        qint32 rows;
        qint32 columns;
        bool loads;
    } cases[] = {{4000, 4000, false}, {901, 60, false}, {900, 61, false}, {-1, 2, false}, {900, 60, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
        Db().Execute("Update bbInfo Set nRowNum=?,nColNum=? Where nNo=5", {c.rows, c.columns},
                     platform::dbFailOnError);
        platform::ScriptedMessageBoxes boxes;
        CTqbbData report, values;
        EXPECT_EQ(report.LoadFromDatabase(5, QString(), false, Db()), c.loads);
        EXPECT_EQ(values.LoadFromDatabase(5, "2", true, Db()), c.loads);
        if (!c.loads) {
            EXPECT_TRUE(report.arCellText.isEmpty());
            EXPECT_TRUE(values.arCellText.isEmpty());
            ASSERT_EQ(boxes.Texts().size(), 2);
            EXPECT_EQ(boxes.Texts().first(), QStringLiteral("报表“收入表”的行数或栏数已损坏，不能打开！"));
        }
    }
    Db().Execute("Update bbInfo Set nRowNum=2,nColNum=2 Where nNo=5", platform::dbFailOnError);
    ExportThree();
    // A data file from elsewhere whose report 5 claims 4,000 × 4,000.
    {
        std::unique_ptr<platform::Database> scratch = File().CreateEmpty("scratch.db");
        CTqMDBBak reader(scratch.get(), CTqMDBBak::kProductNo, 0, QString(), QString());
        reader.SetSchemaBuilder(Tables());
        ASSERT_TRUE(reader.RestoreFromFile(m_path, 3));
        scratch->Execute("Update bbInfo Set nRowNum=4000,nColNum=4000 Where nNo=5", platform::dbFailOnError);
        CTqMDBBak writer(scratch.get(), CTqMDBBak::kProductNo, 2026, "分局", "张三(102)");
        ASSERT_TRUE(writer.BackupToFile(m_path));
    }
    CBbExChange loader(*m_other, Tables());
    QList<CBbExChangeRow> rows;
    QString unit;
    ASSERT_TRUE(OpenReceived(loader, rows, unit));
    ASSERT_EQ(rows.size(), 3);
    platform::ScriptedMessageBoxes boxes;
    boxes.Answer(platform::IDOK).Answer(platform::IDYES);
    EXPECT_FALSE(loader.Load({rows.at(1)}, unit, [](const QString &, const QString &) { return true; }));
    EXPECT_TRUE(boxes.Texts().contains(QStringLiteral("报表“收入表”的行数或栏数已损坏，不能打开！")))
        << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(boxes.Texts().last(), "所选报表都不能载入，没有载入任何报表！");
    EXPECT_EQ(::Rows(*m_other, "Select Count(*) From bbInfo Where nNo=8"), QStringList{"0"});
}

} // namespace
