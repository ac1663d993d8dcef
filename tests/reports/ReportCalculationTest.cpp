// Calculation and audit runs over a report's regions: passes by label, the pause at a failing
// formula, number formats of the results, region names, audit rows, and writing back as one
// undo step.
#include "reports/ReportCalculation.h"
#include "platform/db/Database.h"
#include "reports/ReportAudit.h"
#include "reports/ReportRegions.h"
#include "reports/ReportWorkCells.h"
#include "reports/TqbbDoc.h"
#include "ui/CaculateChild.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An evaluator with two functions of its own: seq() counts its calls, so a value shows when its
// cell was computed, and cell(i) reads the value of the i-th cell of the table being computed.
class RecordingEval : public CCaculateChild {
public:
    // Function names match without regard to case, and a name that is neither of the two goes on
    // to the base class, so ordinary formulas work as in the program.
    bool CallFunction(const QString &name, const QString &args, QString &result, int *type) override {
        if (name.compare(QLatin1String("seq"), Qt::CaseInsensitive) == 0) {
            result = QString::number(++calls);
            *type = kNumber;
            return true;
        }
        if (name.compare(QLatin1String("cell"), Qt::CaseInsensitive) == 0) {
            // The cast gives null when the main table is not a set of report work cells, and the
            // result is then empty. Cells are numbered from 0 row by row: in a table 3 columns
            // wide, cell(1) is column 1, row 0, that is B1.
            auto *table = dynamic_cast<const CReportWorkCells *>(m_mainTable.get());
            const int i = args.trimmed().toInt();
            result =
                table ? table->GetValueText(i % table->GetColCount(), i / table->GetColCount()) : QString();
            *type = kNumber;
            return true;
        }
        return CCaculateChild::CallFunction(name, args, result, type);
    }
    // Belongs to one evaluator and is never reset, so a test that expects seq() to start at 1
    // needs a fresh evaluator.
    int calls = 0;
};

// A sub-table of one row: the fetch formulas, the values and the audit formulas of each cell.
void FillRow(CTqbbDoc &doc, const QStringList &fetch, const QStringList &values = {},
             const QStringList &audit = {}) {
    // The main text of each cell stays empty, because a cell showing a main text would refuse the
    // sub-table value set last. Lists shorter than the fetch list are filled up with blanks by
    // value().
    CTqbbData &d = doc.m_data;
    d.nRowNum = 1;
    d.nColNum = int(fetch.size());
    d.ResetFormats();
    doc.m_bSubTable = 1;
    for (int c = 0; c < d.nColNum; ++c) {
        QString cell;
        CTqbbDoc::SetLayer(cell, fetch.at(c), CTqbbDoc::EditFetch);
        CTqbbDoc::SetLayer(cell, audit.value(c), CTqbbDoc::EditAudit);
        CTqbbDoc::SetLayer(cell, values.value(c), CTqbbDoc::EditSubTable);
        d.SetCellText(c, 0, cell);
    }
}

// Gives one entry for each cell, blank ones too, so the result can be compared by position.
QStringList Layer(const CTqbbDoc &doc, int layer) {
    QStringList texts;
    doc.GetLayerTexts(texts, layer);
    return texts;
}

TEST(ReportCalculationTest, PassesByLabelFormatsAndBlankFormulas) {
    struct Case {
        const char *name;
        QStringList fetch;
        QList<CBbPair> formats; // empty: the default (2, 2)
        QStringList before;
        QStringList expected;
    };
    // The number before the colon is the pass, and a formula without one belongs to pass 0. In
    // "later passes" C1 therefore takes 1, B1 takes 2 in pass 1 and A1 takes 3 in pass 2. A blank
    // formula keeps the value the cell had. The second number of a format gives the decimals:
    // 1234.5 with none becomes 1235, -2.5 becomes -3, and no thousands commas are put in.
    const Case cases[] = {
        // A labelled formula waits for its pass: C1 (pass 0) before B1 (pass 1).
        {"passes", {"seq()", "1:seq()", "seq()"}, {{0, 0}, {0, 0}, {0, 0}}, {}, {"1", "3", "2"}},
        {"later passes", {"2:seq()", "1:seq()", "seq()"}, {{0, 0}, {0, 0}, {0, 0}}, {}, {"3", "2", "1"}},
        // A later pass reads what an earlier one stored.
        {"reads earlier result", {"1:cell(1)*2", "21", ""}, {}, {"", "", "7"}, {"42.00", "21.00", "7"}},
        {"formats",
         {"1234.5", "1234.5", "-2.5", "1/3"},
         {{2, 2}, {0, 0}, {0, 0}, {0, 4}},
         {},
         {"1234.50", "1235", "-3", "0.3333"}},
        {"text result kept", {"\"a,b\"", ""}, {}, {"", "9"}, {"a,b", "9"}},
    };
    for (const Case &c : cases) {
        // Stepping cell by cell and running in one go must end with the same values.
        for (const bool stepping : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (stepping ? " stepping" : " running"));
            CTqbbDoc doc(nullptr, nullptr);
            FillRow(doc, c.fetch, c.before);
            for (int i = 0; i < c.formats.size(); ++i)
                doc.m_data.arNumFormat[i] = c.formats.at(i);
            // Made anew for each round, since the expected numbers count seq() from 1.
            RecordingEval eval;
            CReportCalculation calc(doc, eval);
            calc.Prepare();
            EXPECT_TRUE(calc.AtStart());
            if (stepping) {
                // Next() does the work itself and returns false once the last pass is through, so
                // the loop needs no body.
                while (calc.Next()) {
                }
            } else {
                EXPECT_TRUE(calc.Run(false));
            }
            EXPECT_FALSE(calc.HasRegion());
            EXPECT_EQ(calc.Values(), c.expected);
            EXPECT_EQ(Layer(doc, CTqbbDoc::EditSubTable),
                      c.before.isEmpty() ? QStringList(c.fetch.size(), QString()) : c.before)
                << "the report changes only when written back";
        }
    }
}

// Label, hint and result describe the cell that the last Next() dealt with. Four cells in two
// passes give eight entries, because each pass visits the whole region and not only the cells it
// computes.
TEST(ReportCalculationTest, HintsOfEachCell) {
    CTqbbDoc doc(nullptr, nullptr);
    FillRow(doc, {"1+2", "", "1/0", "1:4"});
    RecordingEval eval;
    CReportCalculation calc(doc, eval);
    calc.Prepare();
    QStringList seen;
    while (calc.Next())
        seen << calc.CellLabel() + QLatin1Char(' ') + calc.Hint() + QLatin1Char(' ') + calc.Result();
    // D1 is passed over silently in pass 0 and computed in pass 1, where the others are passed
    // over (a blank formula still says so).
    const QStringList expected = {"A1 正确! 3.00", "B1 无公式! ", "C1 除数为零！ ", "D1  ",
                                  "A1  ",          "B1 无公式! ", "C1  ",           "D1 正确! 4.00"};
    EXPECT_EQ(seen, expected);
}

TEST(ReportCalculationTest, PauseStopsAtFailingCellAndContinuesWithTheEditedFormula) {
    CTqbbDoc doc(nullptr, nullptr);
    FillRow(doc, {"1/0", "5", "1:6"});
    RecordingEval eval;
    CReportCalculation calc(doc, eval);
    calc.Prepare();
    // The pause leaves the run standing on A1 with its region still open, which is what lets
    // SetCurrentFormula reach the failing cell and the next Run go on from there.
    EXPECT_FALSE(calc.Run(true));
    EXPECT_EQ(calc.CurrentCol(), 0);
    EXPECT_TRUE(calc.HasRegion());
    calc.SetCurrentFormula("4");
    // The corrected cell is computed again without counting twice, so pass 1 still runs.
    EXPECT_TRUE(calc.Run(true));
    EXPECT_EQ(calc.Values(), QStringList({"4.00", "5.00", "6.00"}));
    // The edited formula is held in the calculation, and C1 keeps its pass label in the list.
    EXPECT_EQ(calc.Formulas(), QStringList({"4", "5", "1:6"}));

    // Without pause the run goes past the failure.
    CTqbbDoc doc2(nullptr, nullptr);
    // A1 already holds 8, which shows that a failed formula leaves the old value in place.
    // Run(false) still returns true, so its result does not tell whether each formula succeeded.
    FillRow(doc2, {"1/0", "5"}, {"8", ""});
    CReportCalculation calc2(doc2, eval);
    calc2.Prepare();
    EXPECT_TRUE(calc2.Run(false));
    EXPECT_EQ(calc2.Values(), QStringList({"8", "5.00"}));
}

TEST(ReportCalculationTest, RegionsFromTheSelection) {
    struct Case {
        int selMode;
        QList<CBbRect> areas;
        int anchorCol, anchorRow, endCol, endRow;
        QString text;
        QList<CBbRect> regions;
    };
    // Rectangles are left, top, right, bottom, counted from 0. Anchor and end may come in either
    // order: anchor (2,3) with end (1,1) gives {1,1,2,3}, shown as B2 to C4. Mode 1 takes the
    // current cell and mode 0 the whole grid. Areas selected earlier come before the one from
    // anchor to end, and a single area that covers the grid is named as the whole.
    const Case cases[] = {
        {0, {}, 0, 0, 0, 0, "全部：A1 至 F20", {{0, 0, 5, 19}}},
        {1, {}, 0, 0, 0, 0, "单元格：B2", {{1, 1, 1, 1}}},
        {2, {}, 2, 3, 1, 1, "单区域：B2 至 C4", {{1, 1, 2, 3}}},
        {2, {}, 0, 0, 5, 19, "全部：A1 至 F20", {{0, 0, 5, 19}}},
        {2, {{4, 4, 4, 6}}, 0, 0, 0, 0, "多区域：共 2 个区域", {{4, 4, 4, 6}, {0, 0, 0, 0}}},
        // Parts outside the grid are cut off.
        {2, {}, 4, 18, 9, 30, "单区域：E19 至 F20", {{4, 18, 5, 19}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        CTqbbData d;
        d.nRowNum = 20;
        d.nColNum = 6;
        d.nCurCol = d.nCurRow = 1;
        d.nSelMode = c.selMode;
        d.arAreas = c.areas;
        d.nAnchorCol = c.anchorCol;
        d.nAnchorRow = c.anchorRow;
        d.nEndCol = c.endCol;
        d.nEndRow = c.endRow;
        const QList<CBbRect> regions = BuildCellRegions(d);
        EXPECT_EQ(regions, c.regions);
        // The grid size is passed as rows, then columns, the reverse of the column-first order in
        // the rectangles.
        EXPECT_EQ(CellRegionText(regions, 20, 6), c.text);
    }
}

TEST(ReportCalculationTest, OnlyTheSelectedCellsAreComputedAndWrittenBackAsOneUndoStep) {
    CTqbbDoc doc(nullptr, nullptr);
    FillRow(doc, {"1", "2", "3", "4"}, {"a", "b", "c", "d"});
    CTqbbData &d = doc.m_data;
    // The anchor lies right of the end, so the region is B1 to C1.
    d.nSelMode = 2;
    d.nAnchorCol = 2;
    d.nEndCol = 1;
    RecordingEval eval;
    CReportCalculation calc(doc, eval);
    calc.Prepare();
    // Before the run the current cell is the first of the region, so this replaces the formula of
    // B1 and not of A1.
    calc.SetCurrentFormula("22");
    ASSERT_TRUE(calc.Run(false));
    // Stores values and edited formulas together and switches the document to the sub-table layer.
    // The single Undo below must bring back both layers.
    calc.WriteBack();
    EXPECT_EQ(Layer(doc, CTqbbDoc::EditSubTable), QStringList({"a", "22.00", "3.00", "d"}));
    EXPECT_EQ(Layer(doc, CTqbbDoc::EditFetch), QStringList({"1", "22", "3", "4"}));
    EXPECT_EQ(doc.m_nEditState, CTqbbDoc::EditSubTable);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Layer(doc, CTqbbDoc::EditSubTable), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(Layer(doc, CTqbbDoc::EditFetch), QStringList({"1", "2", "3", "4"}));
    EXPECT_FALSE(doc.CanUndo());
}

// The text in braces becomes the note of the row. A1 holds 5, so cell(0)>1 is true; 0.9 counts as
// wrong and -1.5 as right, so being other than zero is not enough. The blank D1 and the labelled
// E1 leave no row.
TEST(ReportAuditTest, RowsNotesResultsAndPause) {
    CTqbbDoc doc(nullptr, nullptr);
    FillRow(doc, {"", "", "", "", "", ""}, {"5", "", "", "", "", ""},
            {"cell(0)>1 {合计大于一}", "0.9 {差额}", "1/0", "", "1:0", "-1.5"});
    RecordingEval eval;
    CReportAudit audit(doc, eval);
    audit.Prepare();
    const QList<CReportAuditRow> expected = {
        {"A1", "合计大于一", "正确!", "cell(0)>1 {合计大于一}"},
        {"B1", "差额", "错误!", "0.9 {差额}"},
        {"C1", "", "公式错误：除数为零！", "1/0"},
        {"F1", "", "正确!", "-1.5"},
    };
    for (const bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "pause" : "run");
        // Puts the audit back at its first cell, as both rounds use the same object.
        audit.Prepare();
        if (pause) {
            // Only a formula that cannot be computed pauses the audit. B1 gives a wrong result and
            // is passed, and the stop comes at C1.
            EXPECT_FALSE(audit.Run(true));
            EXPECT_EQ(audit.CurrentCol(), 2);
            // Nothing was corrected, yet the second call goes on behind C1, whose error row stays
            // in the list.
            EXPECT_TRUE(audit.Run(true));
        } else {
            EXPECT_TRUE(audit.Run(false));
        }
        // A second run replaces the rows of the cells it audits again.
        ASSERT_EQ(audit.Rows().size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(audit.Rows().at(i), expected.at(i)) << i;
    }
    audit.WriteBack();
    EXPECT_FALSE(doc.CanUndo()) << "unchanged audit formulas make no undo step";
}

} // namespace

namespace {

TEST(ReportCaptionTest, ALongPathGivesWayInItsMiddleAndKeepsTheReportsName) {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/一个很长的文件夹名称用来放年度数据文件-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString yearFile = dir.filePath(QStringLiteral("2026.hsd"));
    platform::Database db;
    db.Create(yearFile);
    // An empty expected text marks a reference that has to be shortened; the others must come back
    // unchanged.
    struct Case {
        int storage;
        QString path; // the report file (file storage)
        QString expected;
        QString ending;
    } cases[] = {
        {CTqbbDoc::StorageFile, "/r/表.QZV", "/r/表.QZV", "/r/表.QZV"},
        {CTqbbDoc::StorageFile, "/home/user/Norvan数据/账套1/报表文件/二〇二六年/第一季度/收入支出决算表.QZV",
         "", "/收入支出决算表.QZV"},
        {CTqbbDoc::StorageDatabase, "", "", "/2026.hsd\\3\\1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        CTqbbDoc doc(nullptr, nullptr);
        doc.m_nStorage = c.storage;
        doc.m_strReportPath = c.path;
        // Set in all cases, but with file storage the caption is made from the report path alone.
        // With database storage it ends in the year file, the report number and the sub-table
        // number.
        doc.m_pYearDb = &db;
        doc.m_nReportNo = 3;
        doc.m_strSubNo = QStringLiteral("1");
        const QString full = CalcReportReference(doc);
        const QString caption = CaptionReportReference(doc);
        EXPECT_LE(caption.size(), 48);
        EXPECT_TRUE(caption.endsWith(c.ending)) << caption.toStdString();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(caption, c.expected);
        } else {
            // Without this the checks for the ellipsis would say nothing about shortening.
            ASSERT_GT(full.size(), 48);
            EXPECT_TRUE(caption.contains(QStringLiteral("…")));
            EXPECT_EQ(caption.left(4), full.left(4)); // the path's start stays
        }
    }
}

} // namespace
