// The report window's save while another copy commits a change of its own as the save waits for the
// write lock. A cell's layer, a sub-table value or the variables another copy stored are taken in
// under the lock: they stay as stored, the window's change is stored beside them, and the window
// shows them. Only a row the window changed that the other copy changed too refuses the save:
// nothing is written, the user is told, and the window keeps what was typed.
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "reports/BbDataType.h"
#include "reports/TqbbData.h"
#include "reports/TqbbDoc.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Report 1, 月报, 2 × 2: cell (0, 0) holds 项目, cell (1, 0) 100 with the fetch formula kmye(101);
// in sub-table 1 cell (1, 1) holds 100. Its variables are none.
void CwrReportStore(platform::Database &db) {
    CTqbbData report;
    report.sNa = QStringLiteral("月报");
    report.nRowNum = 2;
    report.nColNum = 2;
    report.ResetFormats();
    report.arCellText = QStringList{QStringLiteral("项目"), QStringLiteral("100") + QChar(1) + "kmye(101)",
                                    QString(), QString()};
    ASSERT_TRUE(report.SaveToDatabase(1, QString(), false, db));
    CTqbbData values = report;
    values.arCellText = QStringList{QString(), QString(), QString(), QStringLiteral("100")};
    values.sTitle = QStringLiteral("一月");
    values.WriteSubValues(1, QStringLiteral("1"), true, db);
}

// The rows of a query, each as its values joined by "|", the rows by "/".
QString CwrReportRows(platform::Database &db, const char *sql) {
    return testsupport::TrimmedRows(db, sql).join(QLatin1Char('/'));
}

QString CwrReportRefusal(const char *report) {
    return QStringLiteral("报表") + QString::fromUtf8(report) +
           QStringLiteral("已被其他窗口或其他程序修改，未存盘！请关闭后重新打开该报表，再录入修改。");
}

struct CwrReportStored {
    const char *sql;
    const char *rows; // as CwrReportRows gives them
};

// A layer of a cell and its text: 0 the main text, 1 the fetch formula, 3 the sub-table value.
struct CwrReportCell {
    int layer;
    int col;
    int row;
    const char *text;
};

struct CwrReportRow {
    const char *command;
    // The window: the main table (empty) or a sub-table; with firstSave, it stored that text in the
    // typed cell's layer before (the change is its own second save).
    const char *subNo;
    const char *firstSave;
    // With insertsRow the file holds no sub-table values yet, and the window inserts a row before
    // row 2 before typing: its save lays out every cell anew, and the sub-table values with them.
    bool insertsRow;
    // What this copy types.
    CwrReportCell typed;
    // The other copy's change, committed while this copy waits for the write lock.
    std::vector<const char *> other;
    // Whether the save goes through; refused, the report as the refusal names it.
    bool stored;
    const char *refusedReport;
    // The file afterwards.
    std::vector<CwrReportStored> file;
    // What the window shows afterwards: the other copy's text when stored, the typed one when refused.
    CwrReportCell shown;
};

const char *const kCwrMainText = "Select sValue From bbInfo5 Where nNo=1 And sFlg='0' And nx=2 And ny=1";
const char *const kCwrFetch = "Select sValue From bbInfo5 Where nNo=1 And sFlg='1' And nx=2 And ny=1";
const char *const kCwrOtherText = "Select sValue From bbInfo5 Where nNo=1 And sFlg='0' And nx=1 And ny=2";
const char *const kCwrSubValue = "Select sValue From bbInfo6 Where nNo=1 And sSubNo='1' And nx=2 And ny=2";
const char *const kCwrOtherSubValue =
    "Select sValue From bbInfo6 Where nNo=1 And sSubNo='1' And nx=1 And ny=2";
const char *const kCwrVariables = "Select SVAR,SEXP From TQVAR Where nSoft=3 And nNo=1";

TEST(CheckedWritesTest, ReportsCommands) {
    const CwrReportRow rows[] = {
        {"报表存盘: 另一程序存了另一单元格",
         "",
         nullptr,
         false,
         {0, 1, 0, "250"},
         {"Insert Into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(1,'0',1,2,'乙')"},
         true,
         nullptr,
         {{kCwrMainText, "250"}, {kCwrFetch, "kmye(101)"}, {kCwrOtherText, "乙"}},
         {0, 0, 1, "乙"}},
        {"报表存盘: 另一程序存了同一单元格的另一层",
         "",
         nullptr,
         false,
         {1, 1, 0, "kmye(102)"},
         {"Update bbInfo5 Set sValue='120' Where nNo=1 And sFlg='0' And nx=2 And ny=1"},
         true,
         nullptr,
         {{kCwrMainText, "120"}, {kCwrFetch, "kmye(102)"}},
         {0, 1, 0, "120"}},
        {"报表存盘: 另一程序存了变量",
         "",
         nullptr,
         false,
         {0, 1, 0, "250"},
         {"Insert Into TQVAR(nSoft,nNo,SVAR,SEXP,SNOTE,NTYPE) Values(3,1,'#rate','100','',4)"},
         true,
         nullptr,
         {{kCwrMainText, "250"}, {kCwrVariables, "#rate|100"}},
         {0, 1, 0, "250"}},
        {"报表第二次存盘: 另一程序存了另一单元格",
         "",
         "150",
         false,
         {0, 1, 0, "250"},
         {"Insert Into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(1,'0',1,2,'乙')"},
         true,
         nullptr,
         {{kCwrMainText, "250"}, {kCwrOtherText, "乙"}},
         {0, 0, 1, "乙"}},
        {"报表存盘: 另一程序改了同一单元格",
         "",
         nullptr,
         false,
         {0, 1, 0, "250"},
         {"Update bbInfo5 Set sValue='400' Where nNo=1 And sFlg='0' And nx=2 And ny=1",
          "Insert Into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(1,'0',1,2,'乙')"},
         false,
         "(1)月报",
         {{kCwrMainText, "400"}, {kCwrOtherText, "乙"}},
         {0, 1, 0, "250"}},
        {"子表存盘: 另一程序存了另一子表数据",
         "1",
         nullptr,
         false,
         {3, 1, 1, "250"},
         {"Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Values(1,'1',1,2,'80')"},
         true,
         nullptr,
         {{kCwrSubValue, "250"}, {kCwrOtherSubValue, "80"}},
         {3, 0, 1, "80"}},
        {"子表第二次存盘: 另一程序存了另一单元格的内容",
         "1",
         "150",
         false,
         {3, 1, 1, "250"},
         {"Insert Into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(1,'0',1,2,'乙')"},
         true,
         nullptr,
         {{kCwrSubValue, "250"}, {kCwrOtherText, "乙"}},
         {0, 0, 1, "乙"}},
        {"子表存盘: 另一程序改了同一子表数据",
         "1",
         nullptr,
         false,
         {3, 1, 1, "250"},
         {"Update bbInfo6 Set sValue='400' Where nNo=1 And sSubNo='1' And nx=2 And ny=2",
          "Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Values(1,'1',1,2,'80')"},
         false,
         "(1)月报\\1",
         {{kCwrSubValue, "400"}, {kCwrOtherSubValue, "80"}},
         {3, 1, 1, "250"}},
        {"报表插入行存盘: 另一程序存了第一个子表数据",
         "",
         nullptr,
         true,
         {0, 1, 0, "250"},
         {"Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'2','二月','')",
          "Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Values(1,'2',2,2,'80')"},
         true,
         nullptr,
         {{kCwrMainText, "250"}, {"Select nx,ny,sValue From bbInfo6 Where nNo=1", "2|3|80"}},
         {0, 1, 0, "250"}},
    };
    for (const CwrReportRow &row : rows) {
        SCOPED_TRACE(row.command);
        CBbDataType module;
        TestYearFile file(2026, {&module});
        platform::Database &db = file.Db();
        CwrReportStore(db);
        if (row.insertsRow)
            db.Execute(QStringLiteral("Delete From bbInfo6"), platform::dbFailOnError);

        CTqbbDoc doc(&db, nullptr);
        doc.m_nStorage = CTqbbDoc::StorageDatabase;
        doc.m_nReportNo = 1;
        doc.m_strSubNo = QString::fromUtf8(row.subNo);
        ASSERT_TRUE(doc.OnOpenDocument(QString()));
        doc.SetPathName(QString());
        // The layer's edit state is its number: 0 the main text, 1 the fetch formula, 3 the sub-table.
        const auto type = [&](const char *text) {
            doc.m_nEditState = row.typed.layer;
            doc.SetCellText(row.typed.col, row.typed.row, QString::fromUtf8(text));
            doc.NoteChange(0);
        };
        platform::ScriptedMessageBoxes boxes;
        if (row.firstSave) {
            type(row.firstSave);
            ASSERT_TRUE(doc.DoFileSave());
        }
        if (row.insertsRow) {
            platform::ScriptedMessageBoxes keepReferences({platform::IDYES});
            ASSERT_TRUE(doc.ChangeRowsColumns(0, 1, 0, 1));
        }
        type(row.typed.text);

        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
            db, file.Path(),
            [&row](platform::Database &otherDb) {
                for (const char *sql : row.other)
                    otherDb.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
            },
            [&] { EXPECT_EQ(doc.DoFileSave(), row.stored); });

        for (const CwrReportStored &stored : row.file)
            EXPECT_EQ(CwrReportRows(db, stored.sql).toStdString(), stored.rows) << stored.sql;
        EXPECT_EQ(doc.GetCellLayerText(row.shown.col, row.shown.row, row.shown.layer).toStdString(),
                  row.shown.text);
        EXPECT_EQ(doc.IsModified(), !row.stored);
        EXPECT_EQ((boxes.Texts() + told.boxes).join(QLatin1Char('\n')).toStdString(),
                  row.stored ? std::string() : CwrReportRefusal(row.refusedReport).toStdString());
    }
}

// Another copy renames the report while this window's save waits for the write lock. Renamed and
// nothing else, it is still the report the window loaded: the save goes through, the window takes
// the new name, and the file keeps it beside the typed cell (a second save too). Renamed beside a
// cell changed, or deleted and made anew under the number, it is not: the save is refused, nothing
// is written, and the window keeps its typed cell, which 另存为 stores under a free number.
TEST(CheckedWritesTest, ReportWindowSaveAfterAnotherCopyRenamedItsReport) {
    const auto rename = [](platform::Database &db) {
        db.Execute(QStringLiteral("Update bbInfo Set sNa='资产表' Where nNo=1"), platform::dbFailOnError);
        db.Execute(QStringLiteral("Update bbInfo7 Set sNa='资产表' Where nNo=1 And sSubNo=''"),
                   platform::dbFailOnError);
    };
    const auto remake = [](platform::Database &db) {
        for (const char *table :
             {"bbInfo", "bbInfo1", "bbInfo2", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7"})
            db.Execute(QStringLiteral("Delete From %1 Where nNo=1").arg(QString::fromLatin1(table)),
                       platform::dbFailOnError);
        CTqbbData report;
        report.sNa = QStringLiteral("资产表");
        report.nRowNum = 2;
        report.nColNum = 2;
        report.ResetFormats();
        report.arCellText = QStringList{QStringLiteral("资产"), QStringLiteral("100") + QChar(1) + "kmye(101)",
                                        QString(), QString()};
        ASSERT_TRUE(report.SaveToDatabase(1, QString(), false, db));
    };
    struct Case {
        const char *command;
        const char *subNo;
        CwrReportCell typed;
        std::function<void(platform::Database &)> other;
        bool stored;
        const char *typedRow; // the query that reads the typed cell's row
    };
    const Case cases[] = {
        {"报表存盘: 另一程序只改了报表名称", "", {0, 1, 0, "250"}, rename, true, kCwrMainText},
        {"子表存盘: 另一程序只改了报表名称", "1", {3, 1, 1, "250"}, rename, true, kCwrSubValue},
        {"报表存盘: 另一程序改了报表名称和另一单元格",
         "",
         {0, 1, 0, "250"},
         [&rename](platform::Database &db) {
             rename(db);
             db.Execute(QStringLiteral("Insert Into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(1,'0',1,2,'乙')"),
                        platform::dbFailOnError);
         },
         false,
         kCwrMainText},
        {"报表存盘: 另一程序删除了报表并在同一表号下新建", "", {0, 1, 0, "250"}, remake, false, kCwrMainText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        CBbDataType module;
        TestYearFile file(2026, {&module});
        platform::Database &db = file.Db();
        CwrReportStore(db);
        const QString before = CwrReportRows(db, c.typedRow);

        CTqbbDoc doc(&db, nullptr);
        doc.m_nStorage = CTqbbDoc::StorageDatabase;
        doc.m_nReportNo = 1;
        doc.m_strSubNo = QString::fromUtf8(c.subNo);
        ASSERT_TRUE(doc.OnOpenDocument(QString()));
        doc.SetPathName(QString());
        const auto type = [&](const char *text) {
            doc.m_nEditState = c.typed.layer;
            doc.SetCellText(c.typed.col, c.typed.row, QString::fromUtf8(text));
            doc.NoteChange(0);
        };
        type(c.typed.text);
        platform::ScriptedMessageBoxes boxes; // the boxes after the save
        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
            db, file.Path(), c.other, [&] { EXPECT_EQ(doc.DoFileSave(), c.stored); });
        EXPECT_EQ(doc.GetCellLayerText(c.typed.col, c.typed.row, c.typed.layer), "250");
        EXPECT_EQ(doc.IsModified(), !c.stored);
        const QString name = CwrReportRows(db, "Select sNa From bbInfo Where nNo=1");
        EXPECT_EQ(name, "资产表");
        if (c.stored) {
            EXPECT_TRUE(told.boxes.isEmpty()) << told.boxes.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(CwrReportRows(db, c.typedRow), "250");
            EXPECT_EQ(CwrReportRows(db, "Select sNa From bbInfo7 Where nNo=1 And sSubNo=''"), "资产表");
            EXPECT_EQ(doc.m_data.sNa, "资产表");
            EXPECT_TRUE(doc.GetTitle().startsWith("(1)资产表")) << doc.GetTitle().toStdString();
            // The window's next save goes through as well, and keeps the name.
            type("260");
            EXPECT_TRUE(doc.DoFileSave());
            EXPECT_EQ(CwrReportRows(db, c.typedRow), "260");
            EXPECT_EQ(CwrReportRows(db, "Select sNa From bbInfo Where nNo=1"), "资产表");
            EXPECT_EQ(CwrReportRows(db, "Select sNa From bbInfo7 Where nNo=1 And sSubNo=''"), "资产表");
            EXPECT_TRUE(boxes.Texts().isEmpty());
            continue;
        }
        EXPECT_EQ(told.boxes, QStringList{CwrReportRefusal("(1)月报")});
        EXPECT_EQ(CwrReportRows(db, c.typedRow), before);
        EXPECT_EQ(doc.m_data.sNa, "月报");
        // 另存为 under a free number stores the report as the window holds it, typed cell included.
        ASSERT_TRUE(doc.SaveReport(QString(), 2));
        EXPECT_EQ(CwrReportRows(db, "Select sValue From bbInfo5 Where nNo=2 And sFlg='0' And nx=2 And ny=1"),
                  "250");
        EXPECT_EQ(CwrReportRows(db, "Select sNa From bbInfo Where nNo=2"), "月报");
        EXPECT_EQ(CwrReportRows(db, c.typedRow), before);
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
