// Sub-tables follow the rows and columns inserted into or deleted from their report when the
// report is saved: in the year file and as sub-table files, all of them or none (a failure on
// any sub-table leaves every table and file as it was).
#include "reports/TqbbDoc.h"
#include "tests/reports/ReportsFixture.h"

#include "platform/message/MessageService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A grid of rows × cols whose cell (c, r) holds "<prefix>rc".
CTqbbData FilledGrid(int rows, int cols, const QString &prefix) {
    CTqbbData d;
    d.nRowNum = rows;
    d.nColNum = cols;
    // The counts must be set first, as ResetFormats sizes the cell and format arrays from them: 3
    // × 2 gives 6 cells.
    d.ResetFormats();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            d.SetCellText(c, r, prefix + QString::number(r) + QString::number(c));
    return d;
}

// The cells row by row, rows joined by "/", cells by ",".
QString Layout(const CTqbbData &d) {
    // Cells are read by their place in the row-major array, and a place past its end gives an
    // empty text, so a wrong size shows up as missing cells. A 2 × 2 grid with the prefix "a"
    // gives "a00,a01/a10,a11".
    QStringList rows;
    for (int r = 0; r < d.nRowNum; ++r) {
        QStringList cells;
        for (int c = 0; c < d.nColNum; ++c)
            cells << d.arCellText.value(qint64(r) * d.nColNum + c);
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char('/'));
}

} // namespace

// The document's grid already has the size the report has after the changes, while the sub-table
// starts at 3 × 2. ApplyStructureChangesTo replays the noted changes on it in order and returns 0
// or the code of the refusal.
TEST(SubTableRestructureRulesTest, ChangesMoveTheValuesOrAreRefused) {
    struct Case {
        const char *what;
        // A change is start column, start row, columns added, rows added; a negative count deletes
        // from the start on.
        QList<CBbStructureChange> changes;
        int reportRows, reportCols; // the report's grid after the changes
        int code;
        const char *layout; // of the 3 × 2 sub-table "00,01/10,11/20,21" afterwards
    };
    // An insertion may start one past the last row (row 3 of 3), but a deletion at (2, 3), past
    // both ends, is refused. In the mixed case the new row makes 4 × 2, then column 0 goes, which
    // leaves an empty first row and "01", "11", "21". In the last case 3 + 1 rows make 4 where the
    // report has 5.
    const Case cases[] = {
        {"two rows before row 1", {{0, 1, 0, 2}}, 5, 2, 0, "00,01/,/,/10,11/20,21"},
        {"rows at the end", {{1, 3, 0, 1}}, 4, 2, 0, "00,01/10,11/20,21/,"},
        {"a column before column 1", {{1, 0, 1, 0}}, 3, 3, 0, "00,,01/10,,11/20,,21"},
        {"the first row deleted", {{0, 0, 0, -1}}, 2, 2, 0, "10,11/20,21"},
        {"the last column deleted", {{1, 2, -1, 0}}, 3, 1, 0, "00/10/20"},
        {"a row inserted, a column deleted", {{0, 0, 0, 1}, {0, 2, -1, 0}}, 4, 1, 0, "/01/11/21"},
        {"inserted and taken out again", {{0, 1, 0, 1}, {0, 1, 0, -1}}, 3, 2, 0, "00,01/10,11/20,21"},
        {"a negative start", {{-1, 0, 1, 0}}, 3, 3, CTqbbDoc::StructureBadStart, nullptr},
        {"a start beyond the grid", {{0, 4, 0, 1}}, 4, 2, CTqbbDoc::StructureBadStart, nullptr},
        {"a deletion at the far corner", {{2, 3, 0, -1}}, 2, 2, CTqbbDoc::StructureBadStart, nullptr},
        {"a deletion too large", {{0, 2, 0, -2}}, 1, 2, CTqbbDoc::StructureTooLarge, nullptr},
        {"inserting and deleting in one record",
         {{0, 0, 1, -1}},
         2,
         3,
         CTqbbDoc::StructureBadCounts,
         nullptr},
        {"a grid the report does not have", {{0, 1, 0, 1}}, 5, 2, CTqbbDoc::StructureSizeDiffers, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CTqbbDoc doc(nullptr, nullptr);
        doc.m_data = FilledGrid(c.reportRows, c.reportCols, QString());
        doc.m_structureChanges = c.changes;
        // Rebuilt for each case, as the changes are made in the sub-table itself.
        CTqbbData sub = FilledGrid(3, 2, QString());
        EXPECT_EQ(doc.ApplyStructureChangesTo(sub), c.code);
        // A refusal is judged by its code alone; the cells it leaves are not compared.
        if (c.layout) {
            EXPECT_EQ(Layout(sub), QString::fromUtf8(c.layout));
        }
    }

    // ApplyStructureChanges puts the same rules behind a true or false and tells the user which
    // sub-table was refused. Row 5 lies beyond the 3 rows, so the message is the one for a bad
    // start, under the name passed in.
    CTqbbDoc doc(nullptr, nullptr);
    doc.m_data = FilledGrid(3, 2, QString());
    doc.m_structureChanges = {{0, 5, 0, -1}};
    CTqbbData sub = FilledGrid(3, 2, QString());
    platform::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(doc.ApplyStructureChanges(QStringLiteral("(3)月报/1"), sub));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("(3)月报/1\n\n行、栏起始坐标不合理，修改失败！")});
}

namespace {

// The prompts answer as if cancelled, so a save that depended on one would fail. The list holds
// plain pointers to the documents a test declares open, so these must outlive the save that looks
// at them.
class OtherWindowsUi : public IReportDocUi {
public:
    bool CheckPassword(const QString &, const QString &) override { return false; }
    bool AskReportNumber(platform::Database &, int, int &, QString &, QString &) override { return false; }
    QString ChooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
    QList<const CTqbbDoc *> OpenDocuments() const override { return open; }
    QList<const CTqbbDoc *> open;
};

class SubTableYearFileTest : public ReportsFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, as Db() is used right after.
        ReportsFixture::SetUp();
        CTqbbData report = FilledGrid(3, 2, QStringLiteral("m"));
        report.sNa = QStringLiteral("月报");
        ASSERT_TRUE(report.SaveToDatabase(3, QString(), false, Db()));
        for (const QString &subNo : {QStringLiteral("1"), QStringLiteral("1\\2")}) {
            // The number goes before each text, so cell (1, 2) of sub-table 1 holds "1:21" and a
            // value landing in the wrong table can be told apart.
            CTqbbData values = FilledGrid(3, 2, subNo + QLatin1Char(':'));
            values.sNa = report.sNa;
            values.sTitle = QStringLiteral("月") + subNo;
            values.WriteSubValues(3, subNo, true, Db());
        }
    }
    // Storage kind and report number are set before OnOpenDocument, which gets an empty path and
    // has to find the report by them. Gives null when the opening is refused.
    std::unique_ptr<CTqbbDoc> OpenMain() {
        auto doc = std::make_unique<CTqbbDoc>(&Db(), &m_ui);
        doc->m_nStorage = CTqbbDoc::StorageDatabase;
        doc->m_nReportNo = 3;
        if (!doc->OnOpenDocument(QString()))
            return nullptr;
        return doc;
    }
    // The rows of eight tables as texts, sorted by their first three columns, so that one
    // comparison of two calls shows a change in any of these tables.
    QStringList Stored() {
        QStringList all;
        for (const char *table :
             {"bbInfo", "bbInfo1", "bbInfo2", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7"})
            all << Rows(QStringLiteral("Select * From %1 Order By 1,2,3").arg(QLatin1String(table)));
        return all;
    }
    // The values are read with the grid size stored for the report, so a sub-table that had not
    // moved along would show its texts in the wrong cells.
    QStringList SubValues(const QString &subNo) {
        CTqbbData d;
        d.nRowNum = Rows(QStringLiteral("Select nRowNum From bbInfo Where nNo=3")).value(0).toInt();
        d.nColNum = Rows(QStringLiteral("Select nColNum From bbInfo Where nNo=3")).value(0).toInt();
        d.ReadSubValues(3, subNo, true, Db());
        return {Layout(d), d.sTitle};
    }
    OtherWindowsUi m_ui;
};

} // namespace

TEST_F(SubTableYearFileTest, InsertedRowsMoveEverySubTable) {
    auto doc = OpenMain();
    ASSERT_NE(doc, nullptr);
    // Two rows before row 1 make 5 rows of the 3; the old row 1 becomes row 3 in both sub-tables.
    ASSERT_TRUE(doc->ChangeRowsColumns(0, 1, 0, 2));
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(SubValues(QStringLiteral("1")), (QStringList{"1:00,1:01/,/,/1:10,1:11/1:20,1:21", "月1"}));
    EXPECT_EQ(SubValues(QStringLiteral("1\\2")),
              (QStringList{"1\\2:00,1\\2:01/,/,/1\\2:10,1\\2:11/1\\2:20,1\\2:21", "月1\\2"}));
}

TEST_F(SubTableYearFileTest, AFailureOnAnySubTableStoresNothing) {
    const QStringList before = Stored();
    // The trigger refuses the rows of sub-table 1\2 and lets those of sub-table 1 through, so
    // whatever the save has written before it fails must be taken back.
    Db().ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON bbInfo6 WHEN "
                                            "NEW.sSubNo='1\\2' BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    auto doc = OpenMain();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ChangeRowsColumns(1, 0, -1, 0));
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(doc->DoFileSave());
        // One message for the whole save, not one for each sub-table.
        EXPECT_EQ(boxes.Texts().size(), 1);
    }
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(doc->IsModified());

    // The changes stay noted, so the next save moves the sub-tables.
    Db().ExecuteNativeSchema(QStringLiteral("DROP TRIGGER injected"));
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(SubValues(QStringLiteral("1")), (QStringList{"1:00/1:10/1:20", "月1"}));
}

TEST_F(SubTableYearFileTest, AnotherWindowOfTheReportBlocksTheSave) {
    auto doc = OpenMain();
    ASSERT_NE(doc, nullptr);
    // This document and the next are not opened, just filled with what identifies them. The
    // sub-table of report 3 must block the save; report 4 must not, and neither must the document
    // being saved, although it is in the list too.
    CTqbbDoc sub(&Db(), nullptr);
    sub.m_nStorage = CTqbbDoc::StorageDatabase;
    sub.m_nReportNo = 3;
    sub.m_strSubNo = QStringLiteral("1\\2");
    sub.m_bSubTable = 1;
    sub.m_data.sNa = QStringLiteral("月报");
    CTqbbDoc other(&Db(), nullptr);
    other.m_nStorage = CTqbbDoc::StorageDatabase;
    other.m_nReportNo = 4;
    m_ui.open = {doc.get(), &sub, &other};
    const QStringList before = Stored();
    ASSERT_TRUE(doc->ChangeRowsColumns(0, 0, 0, 1));
    platform::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("    请关闭下列已打开的报表后，\n才可以将当前的报表存盘！\n"
                                         "\n    (3)月报/1\\2")});
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(doc->IsModified());
}

namespace {

// One report file with four sub-table files: beside it under the same name, in the folder named
// after it, and one and two folders further down.
class SubTableFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("月报/分/下")));
        // Cells that show a main text hold no sub-table values: the report's cells are empty.
        CTqbbData report = FilledGrid(2, 2, QString());
        // Filling without a size keeps the four cells and empties them.
        report.arCellText.fill(QString());
        ASSERT_TRUE(report.SaveFile(Path(QStringLiteral("月报.QZV"))));
        // The texts start with the file's base name ("a00", "b00"), so a layout tells which file
        // it came from.
        for (const QString &name : m_subs)
            ASSERT_TRUE(FilledGrid(2, 2, QFileInfo(name).baseName()).SaveFile(Path(name)));
    }
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    QString FileLayout(const QString &name) const {
        CTqbbData d;
        return d.OpenFile(Path(name)) ? Layout(d) : QStringLiteral("<unreadable>");
    }
    // Raw contents, with a marker for a file that cannot be opened, so that a vanished file counts
    // as a difference too.
    QMap<QString, QByteArray> Bytes() const {
        QMap<QString, QByteArray> all;
        for (const QString &name : m_subs + QStringList{QStringLiteral("月报.QZV")}) {
            QFile file(Path(name));
            all[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
        }
        return all;
    }
    // Opens the report or one of its sub-tables and inserts a column before column 1. The 2 × 2
    // grid becomes 2 rows of 3, and the next save has to move the sub-table files.
    std::unique_ptr<CTqbbDoc> OpenWithAColumn(const QString &name) {
        auto doc = std::make_unique<CTqbbDoc>(nullptr, nullptr);
        doc->m_nStorage = CTqbbDoc::StorageFile;
        if (!doc->OnOpenDocument(Path(name)))
            return nullptr;
        // With an empty path the document makes its title from its own storage fields.
        doc->SetPathName(QString());
        doc->ChangeRowsColumns(1, 0, 1, 0);
        return doc;
    }

    QTemporaryDir m_dir;
    const QStringList m_subs{QStringLiteral("月报.BSJ"), QStringLiteral("月报/a.BSJ"),
                             QStringLiteral("月报/分/b.BSJ"), QStringLiteral("月报/分/下/c.BSJ")};
};

} // namespace

TEST_F(SubTableFileTest, EverySubTableFileFollowsTheReport) {
    auto doc = OpenWithAColumn(QStringLiteral("月报/分/b.BSJ"));
    ASSERT_NE(doc, nullptr);
    // The value that stood in column 1 now shows in column 2.
    ASSERT_EQ(doc->GetCellDisplayText(2, 1, false, false), QStringLiteral("b11"));
    doc->SetCellText(0, 0, QStringLiteral("新"));
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(FileLayout(QStringLiteral("月报.BSJ")), QStringLiteral("月报00,,月报01/月报10,,月报11"));
    EXPECT_EQ(FileLayout(QStringLiteral("月报/a.BSJ")), QStringLiteral("a00,,a01/a10,,a11"));
    // The window's own sub-table is written from its values.
    EXPECT_EQ(FileLayout(QStringLiteral("月报/分/b.BSJ")), QStringLiteral("新,,b01/b10,,b11"));
    EXPECT_EQ(FileLayout(QStringLiteral("月报/分/下/c.BSJ")), QStringLiteral("c00,,c01/c10,,c11"));
    // The window was opened on a sub-table, yet the report's own file gets the third column too.
    CTqbbData report;
    ASSERT_TRUE(report.OpenFile(Path(QStringLiteral("月报.QZV"))));
    EXPECT_EQ(report.nColNum, 3);
    // The save makes files ending in .~new on its way, which the failure test below relies on;
    // none may stay behind.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.~new")}, QDir::Files).isEmpty());
}

TEST_F(SubTableFileTest, AFailureOnAnyFileLeavesEveryFileAsItWas) {
    struct Case {
        const char *what;
        // Returns nothing, as ASSERT_TRUE needs a void function; a failed assertion in it leaves
        // the function, not the test.
        std::function<void(const QString &)> inject; // given the path of the last sub-table file
    };
    // The second case puts a folder where the save would create the last file's .~new, so that
    // file cannot be made.
    const Case cases[] = {
        {"a damaged sub-table file",
         [](const QString &path) {
             QFile file(path);
             // Opening for writing empties the file, so "damaged" is all it then holds.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("damaged");
         }},
        {"a sub-table file that cannot be written",
         [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".~new"))); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Run again by hand so that each case starts from newly saved files; the damage done by
        // the first would otherwise reach the second.
        SetUp();
        c.inject(Path(QStringLiteral("月报/分/下/c.BSJ")));
        // Taken after the injection, so the damaged file is expected to stay just as damaged.
        const QMap<QString, QByteArray> before = Bytes();
        auto doc = OpenWithAColumn(QStringLiteral("月报.QZV"));
        ASSERT_NE(doc, nullptr);
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(doc->DoFileSave());
        EXPECT_FALSE(boxes.Texts().isEmpty());
        EXPECT_EQ(Bytes(), before);
        EXPECT_TRUE(doc->IsModified());
        // The names are gathered over the folders so that a failure tells which files were left.
        QStringList left;
        for (const QString &sub : {QString(), QStringLiteral("月报"), QStringLiteral("月报/分")})
            left << QDir(Path(sub)).entryList({QStringLiteral("*.~new")}, QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
        // Takes away the injected folder, which SetUp does not do; in the case without one there
        // is nothing to remove.
        QDir(Path(QStringLiteral("月报/分/下/c.BSJ.~new"))).removeRecursively();
    }
}
