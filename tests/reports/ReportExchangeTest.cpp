// Reports in the standard-interface files: two reports, one 60 columns wide with two month
// sub-tables, exported and read into an empty year file give the same catalogue, sizes and cell
// texts; the files are GBK with CR LF; texts that could not come back are refused on export, and
// a damaged report file is refused with its line number and leaves the year file as it was.
#include "reports/ReportExchange.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "tests/reports/ReportsFixture.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>

namespace {

using platform::ScriptedMessageBoxes;

class ReportExchangeTest : public ReportsFixture {
protected:
    void SetUp() override {
        // The base class goes first because File() is used in the next line.
        ReportsFixture::SetUp();
        m_folder = File().Folder() + QStringLiteral("exchange/");
        QDir().mkpath(m_folder);
    }

    // Report nNo with the main texts given by (column, row) and the values of its sub-tables.
    void SaveReport(int nNo, const QString &name, int rows, int columns,
                    const QList<std::tuple<int, int, QString>> &texts,
                    const QList<std::tuple<QString, int, int, QString>> &values) {
        // The main report is saved under an empty sub-number, then each sub-table is written under
        // its own. Positions are column first and counted from 0.
        CTqbbData d;
        d.sNa = name;
        d.nRowNum = rows;
        d.nColNum = columns;
        d.ResetFormats();
        for (const auto &[c, r, t] : texts)
            d.SetCellText(c, r, t);
        // On failure ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(d.SaveToDatabase(nNo, QString(), false, Db()));
        QMap<QString, CTqbbData> subs;
        for (const auto &[sub, c, r, v] : values) {
            // The first value of a sub-number copies the report for its size and formats, then
            // blanks the texts, so that the sub-table holds nothing but its values.
            if (!subs.contains(sub)) {
                subs[sub] = d;
                subs[sub].arCellText = QStringList(qsizetype(rows) * columns, QString());
                subs[sub].sTitle = QStringLiteral("月");
            }
            subs[sub].SetCellText(c, r, v);
        }
        for (auto it = subs.cbegin(); it != subs.cend(); ++it)
            it.value().WriteSubValues(nNo, it.key(), true, Db());
    }

    QString m_folder;
};

TEST_F(ReportExchangeTest, RoundTripIntoAnEmptyYearFileGivesTheSameReportsAndCells) {
    // The literals are split after \x1b because A and B are hexadecimal digits and would otherwise
    // be read as part of the escape. The cell at column 2 holds only a code and shows nothing, so
    // the month's value is exported there; the codes inside the title next to it are dropped.
    SaveReport(1, QStringLiteral("收入支出表"), 4, 60,
               {{0, 0, QStringLiteral("项目")},
                {1, 0,
                 QStringLiteral("\x1b"
                                "A标\x1b"
                                "B题")},
                {2, 0,
                 QStringLiteral("\x1b"
                                "A")},
                {59, 0, QStringLiteral("合计")}},
               {{"1", 0, 1, "100.25"},
                {"1", 2, 0, "月值"},
                {"1", 59, 3, "甲乙"},
                {"3", 5, 2, "-7"},
                {"3\\1", 1, 1, "下级"}});
    SaveReport(2, QStringLiteral("简表"), 2, 2, {}, {{"12", 1, 1, "结余"}});
    // This name does not travel: the imported catalogue below shows 月 for month 1 again.
    Exec("Update bbInfo7 Set sNa='一月' Where nNo=1 And sSubNo='1'");

    const QString description = m_bb.GetExchangeDescription(Db());
    EXPECT_EQ(description,
              QStringLiteral("[报表]\n报表数=2\n报表名=收入支出表,报表1.txt\n报表名=简表,报表2.txt\n"
                             "字段数=6\n字段=会计年度,0,2\n字段=会计期间,1,2\n字段=行号,2,2\n"
                             "字段=列号,3,2\n字段=类型,4,2\n字段=值,5,2\n"));
    ASSERT_TRUE(m_bb.ExportExchangeData({Db(), m_folder, 2026, QString()}));

    // Every cell of both month sub-tables, blank ones too; the sub-table below 3 stays home.
    const QByteArray bytes = "\r\n" + ReadBytes(m_folder + QStringLiteral("报表1.txt"));
    EXPECT_EQ(bytes.count("\r\n"), 1 + 2 * 4 * 60);
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // Fields are year, month, row, column, type and value, with rows and columns counted from 1.
    // Type 2 is text, type 1 a number or a blank cell. The main texts are repeated in the month's
    // lines.
    for (const char *line : {"2026\t1\t1\t1\t2\t项目", "2026\t1\t1\t2\t2\t标题", "2026\t1\t1\t3\t2\t月值",
                             "2026\t1\t1\t60\t2\t合计", "2026\t1\t2\t1\t1\t100.25", "2026\t1\t4\t60\t2\t甲乙",
                             "2026\t3\t3\t6\t1\t-7", "2026\t3\t4\t59\t1\t"}) {
        EXPECT_TRUE(bytes.contains("\r\n" + platform::ToGbk(QString::fromUtf8(line)) + "\r\n")) << line;
    }
    EXPECT_FALSE(bytes.contains(platform::ToGbk(QStringLiteral("下级"))));

    auto other = File().CreateSibling(QStringLiteral("other.hsd"), 2026, {&m_bb});
    ASSERT_TRUE(m_bb.ImportExchangeData(description, {*other, m_folder, 2026, QString()}));
    // The leading :: picks the global Rows, which takes the database to read, here the second file
    // and not Db().
    EXPECT_EQ(::Rows(*other, "Select nNo,sSubNo,sNa,srptNo From bbInfo7 Order By nNo,sSubNo"),
              QStringList({"1||收入支出表|", "1|1|月|", "1|3|月|", "2||简表|", "2|12|月|"}));
    // The description carries no sizes, so they have to come from the row and column numbers in
    // the lines. Writing blank cells as well keeps empty outer rows and columns from being lost.
    EXPECT_EQ(::Rows(*other, "Select nNo,sNa,nRowNum,nColNum From bbInfo Order By nNo"),
              QStringList({"1|收入支出表|4|60", "2|简表|2|2"}));
    // Widths and heights are not exchanged either. The import gives each of the 60 columns 400 and
    // each of the 4 rows 70, numbered from 1.
    EXPECT_EQ(
        ::Rows(*other, "Select nNo,sFlg,Count(*),min(nxy),max(nxy),min(nValue),max(nValue) From bbInfo3 "
                       "Group By nNo,sFlg Order By nNo,sFlg"),
        QStringList({"1|0|60|1|60|400|400", "1|1|4|1|4|70|70", "2|0|2|1|2|400|400", "2|1|2|1|2|70|70"}));
    CTqbbData loaded;
    ASSERT_TRUE(loaded.LoadFromDatabase(1, QStringLiteral("1"), true, *other));
    EXPECT_EQ(loaded.GetCellText(59, 3), QStringLiteral("甲乙"));
    EXPECT_EQ(loaded.GetCellText(1, 0), QStringLiteral("标题"));

    // The imported file exports the very same bytes.
    const QString again = File().Folder() + QStringLiteral("again/");
    QDir().mkpath(again);
    ASSERT_TRUE(m_bb.ExportExchangeData({*other, again, 2026, QString()}));
    EXPECT_EQ(m_bb.GetExchangeDescription(*other), description);
    for (const char *name : {"报表1.txt", "报表2.txt"}) {
        EXPECT_EQ(ReadBytes(again + QString::fromUtf8(name)), ReadBytes(m_folder + QString::fromUtf8(name)))
            << name;
    }
}

TEST_F(ReportExchangeTest, ExportRefusesWhatCouldNotComeBack) {
    struct Case {
        const char *name;
        const char *subNo;
        const char *value;
        const char *expected;
    };
    // The message counts from 1, so the value at column 1, row 0 is reported as row 1, column 2. A
    // comma in the name is refused because the description separates name and file name with one.
    const Case cases[] = {
        {"表", "1", "一\t二", "报表“表”子表1第1行第2列的内容含有制表符或换行符"},
        {"表", "2", "一\r\n二", "报表“表”子表2第1行第2列的内容含有制表符或换行符"},
        {"表,甲", "1", "1", "名称含有逗号"},
    };
    for (const Case &c : cases) {
        // Takes the sub-table of the round before out of the catalogue, so that only the current
        // case can cause the refusal.
        Exec("Delete From bbInfo7");
        SaveReport(1, QString::fromUtf8(c.name), 1, 2, {}, {{QString::fromUtf8(c.subNo), 1, 0, c.value}});
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(m_bb.ExportExchangeData({Db(), m_folder, 2026, QString()})) << c.value;
        EXPECT_TRUE(boxes.Texts().join('\n').contains(QString::fromUtf8(c.expected)))
            << boxes.Texts().join('\n').toStdString();
        // The refusal must come before anything is left in the folder.
        EXPECT_FALSE(QFile::exists(m_folder + QStringLiteral("报表1.txt")));
    }
}

TEST_F(ReportExchangeTest, DamagedReportFileIsRefusedWithItsLineAndChangesNothing) {
    const QString description = QStringLiteral(
        "[报表]\r\n报表数=1\r\n报表名=表,报表1.txt\r\n字段数=6\r\n字段=会计年度,0,2\r\n字段=会计期间,1,2\r\n"
        "字段=行号,2,2\r\n字段=列号,3,2\r\n字段=类型,4,2\r\n字段=值,5,2\r\n");
    // A valid line, a blank one and one of another year. The last two are passed over without an
    // error but still count, which makes the damaged line number 4.
    const QString good = QStringLiteral("2026\t1\t1\t1\t2\t甲\r\n\r\n2025\t1\t1\t1\t2\t别年\r\n");
    struct Case {
        const char *line;
        int number;
    };
    const Case cases[] = {
        {"2026\t1\t1\t2\t2", 4},       {"2026\t1\t1\t61\t2\t宽", 4}, {"2026\t1\t1000\t1\t2\t长", 4},
        {"2026\t1\t901\t1\t2\t长", 4}, {"2026\t甲\t1\t1\t2\t月", 4}, {"2026\t1\tA\t1\t2\t字", 4},
        {"2026\t1\t1\t1\t2\t重", 4},
    };
    const QStringList tables{"bbInfo", "bbInfo3", "bbInfo6", "bbInfo7"};
    QStringList before;
    for (const QString &t : tables)
        before << Rows("Select * From " + t);
    for (const Case &c : cases) {
        WriteBytes(m_folder + QStringLiteral("报表1.txt"),
                   platform::ToGbk(good + QString::fromUtf8(c.line) + QStringLiteral("\r\n")));
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(m_bb.ImportExchangeData(description, {Db(), m_folder, 2026, QString()})) << c.line;
        EXPECT_TRUE(boxes.Texts().join('\n').contains(QStringLiteral("报表1.txt第%1行").arg(c.number)))
            << c.line << boxes.Texts().join('\n').toStdString();
        QStringList after;
        for (const QString &t : tables)
            after << Rows("Select * From " + t);
        EXPECT_EQ(after, before) << c.line;
    }
    // A listed file that is missing is refused too: the report would be lost.
    QFile::remove(m_folder + QStringLiteral("报表1.txt"));
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(m_bb.ImportExchangeData(description, {Db(), m_folder, 2026, QString()}));
    EXPECT_TRUE(boxes.Texts().join('\n').contains(QStringLiteral("数据文件不存在")));
}

// A sub-table that is no month (a unit's sub-table such as 101, a quarter) has no period in the
// exchange: the export passes over it with a notice instead of stopping, and the import passes
// over such periods the same way.
TEST_F(ReportExchangeTest, SubTablesThatAreNoMonthArePassedOverWithANotice) {
    SaveReport(1, QStringLiteral("表"), 1, 2, {},
               {{QStringLiteral("1"), 1, 0, QStringLiteral("月值")},
                {QStringLiteral("101"), 1, 0, QStringLiteral("单位值")}});
    {
        // Lives in its own block, so the collector made later for the import sees the import's
        // notice alone.
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(m_bb.ExportExchangeData({Db(), m_folder, 2026, QString()}));
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts().at(0).contains(QStringLiteral("报表“表”的子表“101”")))
            << boxes.Texts().at(0).toStdString();
    }
    // The whole file is compared: the blank A1 has its line, and nothing of sub-table 101 appears.
    const QString written = platform::FromGbk(ReadBytes(m_folder + QStringLiteral("报表1.txt")));
    EXPECT_EQ(written, QStringLiteral("2026\t1\t1\t1\t1\t\r\n2026\t1\t1\t2\t2\t月值\r\n"));

    // Adds two lines with numeric periods outside 1 to 12. These are counted and passed over,
    // whereas a period that is no number stops the import, as in the test above.
    WriteBytes(m_folder + QStringLiteral("报表1.txt"),
               platform::ToGbk(written +
                               QStringLiteral("2026\t101\t1\t2\t2\t单位值\r\n2026\t13\t1\t2\t2\t十三\r\n")));
    ScriptedMessageBoxes boxes;
    // Has to be read before the tables are emptied, as it is made from the reports stored there.
    const QString description = m_bb.GetExchangeDescription(Db());
    Exec("Delete From bbInfo6");
    Exec("Delete From bbInfo7");
    Exec("Delete From bbInfo");
    Exec("Delete From bbInfo3");
    ASSERT_TRUE(m_bb.ImportExchangeData(description, {Db(), m_folder, 2026, QString()}));
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts().at(0).contains(QStringLiteral("有2行的会计期间不是1至12")))
        << boxes.Texts().at(0).toStdString();
    // The blank A1 was in the file but leaves no value row, so only the month's one value is
    // stored.
    EXPECT_EQ(Rows("Select sSubNo,sValue From bbInfo6"), QStringList{"1|月值"});
}

} // namespace
