// The report functions of formulas on real report files and sub-tables of a year file, read
// through the report module's cell tables, and the scaled addition the report summary uses.
#include "platform/db/DbError.h"
#include "reports/BbCellTable.h"
#include "reports/TqbbData.h"
#include "tests/reports/ReportsFixture.h"
#include "ui/CaculateChild.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Layers of a cell text written with "|" for the layer separator.
QString SepText(const char *text) {
    return QString::fromUtf8(text).replace(u'|', CTqbbData::kLayerSeparator);
}

CTqbbData Grid(int rows, int cols, const QStringList &texts) {
    CTqbbData d;
    d.nRowNum = rows;
    d.nColNum = cols;
    d.ResetFormats();
    d.arCellText = texts;
    return d;
}

class ReportFunctionsTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("2005/03"));
        m_report = m_dir.path() + "/2005/03/R.QZV";
        const QString esc(QChar(27));
        // A1 1, B1 2.5, C1 text; A2 a value under a format code with a formula layer, B2 text;
        // A3 a number with separators, B3 trailing zeros.
        CTqbbData report = Grid(
            3, 3, {"1", "2.5", "文本", esc + "B10" + SepText("|f()"), "x", "", "1,234.5", "1234.50", ""});
        ASSERT_TRUE(report.SaveFile(m_report));

        // Report 7 with sub-table 3\1 (values 100 and -3.5) and its own sub-table 3\1\2.
        CTqbbData stored =
            Grid(2, 2, {SepText("资产|||100"), SepText("|||"), SepText("|||"), SepText("|||-3.5")});
        ASSERT_TRUE(CTqbbData(stored).SaveToDatabase(7, QString(), false, Db()));
        stored.sTitle = QStringLiteral("三月");
        ASSERT_TRUE(CTqbbData(stored).SaveToDatabase(7, QStringLiteral("3/1"), false, Db()));
        stored.sTitle = QStringLiteral("二级");
        ASSERT_TRUE(CTqbbData(stored).SaveToDatabase(7, QStringLiteral("3/1/2"), false, Db()));
        m_subTable = File().Path() + "/7/3/1";

        m_eval.SetYearDatabase(&Db());
        m_eval.SetContext(nullptr, &m_modules);
    }

    struct Case {
        QString formula;
        QString result; // expected text, or nothing on a failure
        int type;       // 4 or 5; 0 for a failure with code `error`
        int error = 0;
    };
    void Check(const QList<Case> &cases) {
        for (const Case &c : cases) {
            m_eval.m_nError = 0;
            QString result;
            int type = 0;
            const bool ok = m_eval.Evaluate(result, &type, c.formula);
            const std::string name = c.formula.toStdString();
            if (c.type == 0) {
                EXPECT_FALSE(ok) << name;
                EXPECT_EQ(m_eval.m_nError, c.error) << name;
            } else {
                ASSERT_TRUE(ok) << name << " error " << m_eval.m_nError;
                EXPECT_EQ(result, c.result) << name;
                EXPECT_EQ(type, c.type) << name;
            }
        }
    }

    QTemporaryDir m_dir;
    QString m_report, m_subTable;
    QList<CTqDataType *> m_modules{&m_bb};
    CCaculateChild m_eval;
};

TEST_F(ReportFunctionsTest, CellsOfTheMainReport) {
    ASSERT_TRUE(m_eval.SelectReport(m_report));
    m_eval.m_nMainCol = 2;
    m_eval.m_nMainRow = 4;
    Check({
        // Layer 0 with its format codes removed; text cells count nothing.
        {"sum(A1:B2)", "13.5", 4},
        {"sum(B2:A1)", "13.5", 4},
        {"sum(A1;B1;A1)", "4.5", 4},
        {"sum(A1:Z99)", "2482.5", 4}, // only the cells inside the grid
        {"sum(A3)", "1234.5", 4},     // a figure with thousands separators counts in full
        {"count(A1:B2,,horz()=1)", "2", 4},
        {"count(A1:C3,,vert()=3)", "3", 4},
        {"sum(A1:C3,,horz()=2)", "1237", 4},
        {"sum(A1:B2,\"\")", "13.5", 4},
        {"sum(A1:B2,,\"x\")", "", 0, CCaculate::kErrType},
        {"sum(A0)", "", 0, CCaculateChild::kErrCellArea},
        {"sum(A1,\"none.qzv\")", "", 0, CCaculateChild::kErrNoSuchReport},
        {"get(A1)", "1", 4},
        {"get(A2)", "10", 4},
        {"get(C1)", "文本", 5},
        {"get(A3)", "1,234.5", 5},
        {"get(B3)", "1234.5", 4},
        {"get(A1:B2)", "", 0, CCaculateChild::kErrCellArea},
        {"get(A1;B1)", "", 0, CCaculateChild::kErrCellArea},
        {"get(A1,\"a\";\"b\")", "", 0, CCaculateChild::kErrTooManyFiles},
        {"col()", "3", 4},
        {"row()", "5", 4},
        {"horz()", "1", 4},
        {"char(1)", "A", 5},
        {"char(28)", "AB", 5},
        {"char(0)", "", 5},
        {"char(\"a\")", "", 0, CCaculate::kErrType},
        {"page()", QString(QChar(20)), 5},
        {"totalpage()", QString(QChar(21)), 5},
        {"page(1)", "", 0, CCaculate::kErrTooManyArguments},
    });
}

TEST_F(ReportFunctionsTest, PathsOfTheMainReport) {
    ASSERT_TRUE(m_eval.SelectReport(m_report));
    const QString folder = m_dir.path() + "/2005/03";
    Check({
        {"dir()", m_report, 5},
        {"dir(1)", folder, 5},
        {"dir(0)", m_report, 5},
        {"dir(2,\"D:\\A\\B\\C\")", "D:/A", 5},
        {"dirt(1)", "03", 5},
        {"dirt()", "R.QZV", 5},
        {"dirn(1)", "3", 4},
        {"dirn(1,\"/x/ABC/r.qzv\")", "", 0, CCaculate::kErrType},
        {"dir(\"a\")", "", 0, CCaculate::kErrType},
        {"dir(1,2,3)", "", 0, CCaculate::kErrTooManyArguments},
    });
}

TEST_F(ReportFunctionsTest, SubTablesOfAYearFile) {
    const QString quoted = '"' + m_subTable + '"';
    Check({
        {"sum(A1:B2," + quoted + ")", "96.5", 4},
        {"get(B2," + quoted + ")", "-3.5", 4},
        {"bbna(" + quoted + ")", "三月", 5},
        {"bbna(\"" + File().Path() + "/7/9\")", "", 5},
        {"sum(A1,\"" + File().Path() + "/8/1\")", "", 0, CCaculateChild::kErrNoSuchReport},
    });
    // While a sub-table's own sub-table is calculated, bbna() names the one above it.
    CCaculateChild eval;
    eval.SetYearDatabase(&Db());
    eval.SetContext(nullptr, &m_modules);
    ASSERT_TRUE(eval.SelectReport(m_subTable + "/2"));
    QString result;
    int type = 0;
    ASSERT_TRUE(eval.Evaluate(result, &type, "bbna()"));
    EXPECT_EQ(result, "三月");
    // A blank report is the main one, which is missing here.
    CCaculateChild none;
    none.SetContext(nullptr, &m_modules);
    EXPECT_FALSE(none.Evaluate(result, &type, "sum(A1)"));
    EXPECT_EQ(none.m_nError, CCaculateChild::kErrNoDefaultReport);
}

// A column comparing with last year reads the same sub-table of last year's file through the
// default variable #d1 ("<this year's file>\..\<last year>.hsd" and the sub-table's numbers).
// A reference to a year file that does not open fails with the database's reason in its message.
TEST_F(ReportFunctionsTest, YearFileThatDoesNotOpenGivesTheReason) {
    const QString damaged = File().Folder() + "2024.hsd";
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    Check({{"sum(A1,\"" + damaged + "/7/3/1\")", "", 0, CCaculateChild::kErrOpenDatabase}});
    QString text;
    int code = 0;
    m_eval.GetError(&code, text, nullptr);
    EXPECT_TRUE(text.startsWith(QStringLiteral("打开数据库失败！\n")) &&
                text.contains(QLatin1String("is not a database")))
        << text.toStdString();
}

TEST_F(ReportFunctionsTest, SameSubTableOfLastYearsFile) {
    auto lastYear = File().CreateSibling("2025.hsd", 2025, Modules());
    CTqbbData stored =
        Grid(2, 2, {SepText("资产|||80"), SepText("|||"), SepText("|||"), SepText("|||1,000")});
    ASSERT_TRUE(CTqbbData(stored).SaveToDatabase(7, QStringLiteral("3/1"), false, *lastYear));
    lastYear->Close();
    m_bb.GetFormulaVariables(&m_eval.m_vars);
    ASSERT_TRUE(m_eval.SelectReport(m_subTable));
    Check({
        {"#d1", File().Path() + "\\..\\2025.hsd" + "/7/3/1", 5},
        {"get(A1,#d1)", "80", 4},
        {"sum(A1:B2,#d1)", "1080", 4},
        {"get(A1,#d1)-get(A1)", "-20", 4},
        {"get(A1,\"" + File().Folder().toUpper() + "2025.HSD/7/3/1\")", "80", 4},
    });
}

TEST_F(ReportFunctionsTest, LoadingTables) {
    CTqbbData texts = Grid(1, 2, {SepText("5|f()"), "x"});
    ASSERT_TRUE(texts.SaveFile(m_dir.path() + "/t.bsj"));
    QFile other(m_dir.path() + "/t.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("1");
    other.close();

    CBbCellTable table;
    EXPECT_FALSE(table.LoadReport(m_dir.path() + "/t.txt"));
    EXPECT_FALSE(table.LoadReport(m_dir.path() + "/missing.QZV"));
    // Not a year file: the database's reason comes back, for the formula's message to give.
    EXPECT_THROW(table.LoadReport(m_dir.path() + "/t.txt/7/1"), platform::DbError);
    EXPECT_FALSE(table.IsLoaded());
    // A cell-text file keeps its layers: only whole reports are reduced to their first layer.
    ASSERT_TRUE(table.LoadReport(m_dir.path() + "/t.bsj"));
    EXPECT_EQ(table.GetValueText(0, 0), SepText("5|f()"));
    EXPECT_EQ(table.GetValueText(2, 0), "");
    ASSERT_TRUE(table.LoadReport(m_report));
    EXPECT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(table.GetValueText(0, 1), "10");
}

TEST(ReportCellTableTest, AddScaledValues) {
    struct Case {
        QString source, target;
        CBbPair format;
        int scale, decimals;
        QString expected;
    };
    const Case cases[] = {
        {"1234567", "", {2, 2}, 3, 3, "1234.567"}, {"1234567", "abc", {2, 2}, 3, 3, "abc"},
        {"1234567", "", {-1, 0}, 3, 3, ""},        {"0.0005", "1", {0, 0}, 0, 3, "1.001"},
        {"-0.0005", "", {0, 0}, 0, 3, "-0.001"},   {"0.1", "0.2", {0, 0}, 0, 6, "0.3"},
        {"12.5", "-2.5", {0, 0}, -2, 2, "1247.5"}, {"text", "7", {0, 0}, 0, 2, "7"},
        {"1.25", "", {0, 0}, 0, 0, "1"},
    };
    for (const Case &c : cases) {
        CBbCellTable source, target;
        source.SetCells("s.bsj", 1, 2, {c.source, "9"});
        target.SetCells("t.bsj", 2, 1, {c.target, "keep"});
        target.AddScaledValues(source, {c.format, c.format}, c.scale, c.decimals);
        EXPECT_EQ(target.GetCells(), (QStringList{c.expected, "keep"})) << c.source.toStdString();
    }
}

} // namespace
