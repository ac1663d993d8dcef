// One report of the year file open in two windows, of one program or of two copies: a save
// replaces the cell layers and sub-table values its window changed, only while each is still
// stored as the window loaded or stored it last. What the other window stored beside them stays
// and is taken into the saving window; a cell the other window changed since is refused, nothing
// written and the typed text kept. A save of a new grid replaces every cell, so any cell changed
// elsewhere refuses it.
#include "app/LoginSession.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "reports/TqbbDoc.h"
#include "tests/reports/ReportsFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kReportWindowsOperator = QStringLiteral("108");

QString ChangedElsewhere(const char *report) {
    return QStringLiteral("报表") + QString::fromUtf8(report) +
           QStringLiteral("已被其他窗口或其他程序修改，未存盘！请关闭后重新打开该报表，再录入修改。");
}

class ReportTwoWindowsTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        StoreReport();
    }

    // Report 1, 月报, 2 × 2: cell (1, 0) holds 100 with a fetch formula; cell (1, 1), which shows no
    // text, holds 100 in sub-table 1.
    void StoreReport() {
        CTqbbData report;
        report.sNa = QStringLiteral("月报");
        report.nRowNum = 2;
        report.nColNum = 2;
        report.ResetFormats();
        report.arCellText = QStringList{QStringLiteral("项目"),
                                        QStringLiteral("100") + QChar(1) + "kmye(101)", QString(), QString()};
        ASSERT_TRUE(report.SaveToDatabase(1, QString(), false, Db()));
        CTqbbData values = report;
        values.arCellText = QStringList{QString(), QString(), QString(), QStringLiteral("100")};
        values.sTitle = QStringLiteral("一月");
        values.WriteSubValues(1, QStringLiteral("1"), true, Db());
        File().AddOperator(kReportWindowsOperator, QStringLiteral("保存员"), {});
    }

    std::unique_ptr<CLoginSession> Login() {
        auto login = std::make_unique<CLoginSession>();
        EXPECT_TRUE(login->Open(File().Path(), kReportWindowsOperator, false, QStringLiteral("hsd")));
        return login;
    }

    // The report (or its sub-table) in a window of the copy logged in as login.
    static std::unique_ptr<CTqbbDoc> OpenReport(CLoginSession &login, const QString &subNo) {
        auto doc = std::make_unique<CTqbbDoc>(&login.m_database, nullptr);
        doc->m_nStorage = CTqbbDoc::StorageDatabase;
        doc->m_nReportNo = 1;
        doc->m_strSubNo = subNo;
        EXPECT_TRUE(doc->OnOpenDocument(QString()));
        doc->SetPathName(QString());
        return doc;
    }

    // Types text into the cell's layer as the window edits it.
    static void Type(CTqbbDoc &doc, int col, int row, int editState, const QString &text) {
        doc.m_nEditState = editState;
        doc.SetCellText(col, row, text);
        doc.NoteChange(0);
    }

    // A layer of a cell as stored: 0 to 2 in bbInfo5, 3 the value of sub-table 1.
    QString StoredLayer(int col, int row, int layer) {
        platform::Recordset rs(&Db());
        if (layer < 3)
            rs.Open(QStringLiteral("Select sValue From bbInfo5 Where nNo=1 And sFlg=? And nx=? And ny=?"),
                    {QString::number(layer), col + 1, row + 1});
        else
            rs.Open(QStringLiteral("Select sValue From bbInfo6 Where nNo=1 And sSubNo='1' And nx=? And ny=?"),
                    {col + 1, row + 1});
        QStringList values;
        for (; !rs.IsEOF(); rs.MoveNext())
            values << rs.GetText(0);
        return values.join(QLatin1Char('/'));
    }

    // The report's cells, sub-table values and grid as stored.
    QStringList StoredCells() {
        return Rows("Select * From bbInfo5 Order By 1,2,3,4") +
               Rows("Select * From bbInfo6 Order By 1,2,3,4") + Rows("Select * From bbInfo");
    }
};

TEST_F(ReportTwoWindowsTest, ASaveReplacesOnlyTheCellsItsWindowChangedWhileStoredAsLoaded) {
    struct Case {
        const char *name;
        QString subNo;
        int editState;
        int layer;
        int col; // the cell both windows type into
        int row;
        const char *refused; // the report as the refusal names it
    };
    const Case cases[] = {
        {"a cell", QString(), CTqbbDoc::EditMain, 0, 1, 0, "(1)月报"},
        {"a sub-table value", QStringLiteral("1"), CTqbbDoc::EditSubTable, 3, 1, 1, "(1)月报\\1"},
    };
    for (const Case &c : cases)
        for (const bool otherCopy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (otherCopy ? " (two copies)" : " (one program)"));
            m_file = std::make_unique<TestYearFile>(Year(), Modules());
            StoreReport();
            const std::unique_ptr<CLoginSession> login = Login();
            const std::unique_ptr<CLoginSession> otherLogin = otherCopy ? Login() : nullptr;
            {
                const std::unique_ptr<CTqbbDoc> a = OpenReport(*login, c.subNo);
                const std::unique_ptr<CTqbbDoc> b = OpenReport(otherCopy ? *otherLogin : *login, c.subNo);
                platform::ScriptedMessageBoxes boxes;

                // B stores 250; A, opened before, changes another cell: B's 250 stays, and A shows it.
                Type(*b, c.col, c.row, c.editState, QStringLiteral("250"));
                ASSERT_TRUE(b->DoFileSave());
                Type(*a, 0, 1, c.editState, QStringLiteral("甲"));
                ASSERT_TRUE(a->DoFileSave());
                EXPECT_EQ(StoredLayer(c.col, c.row, c.layer), QStringLiteral("250"));
                EXPECT_EQ(StoredLayer(0, 1, c.layer), QStringLiteral("甲"));
                EXPECT_EQ(a->GetCellLayerText(c.col, c.row, c.layer), QStringLiteral("250"));
                EXPECT_FALSE(a->IsModified());
                EXPECT_EQ(StoredLayer(1, 0, 1), QStringLiteral("kmye(101)"));
                EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();

                // B, which did not load A's cell, stores 400 beside it; A, which stored 250 last,
                // does not write 300 over 400.
                Type(*b, c.col, c.row, c.editState, QStringLiteral("400"));
                ASSERT_TRUE(b->DoFileSave());
                EXPECT_EQ(b->GetCellLayerText(0, 1, c.layer), QStringLiteral("甲"));
                Type(*a, c.col, c.row, c.editState, QStringLiteral("300"));
                EXPECT_FALSE(a->DoFileSave());
                EXPECT_EQ(boxes.Texts(), QStringList{ChangedElsewhere(c.refused)});
                EXPECT_EQ(StoredLayer(c.col, c.row, c.layer), QStringLiteral("400"));
                EXPECT_EQ(StoredLayer(0, 1, c.layer), QStringLiteral("甲"));
                EXPECT_EQ(a->GetCellLayerText(c.col, c.row, c.layer), QStringLiteral("300"));
                EXPECT_TRUE(a->IsModified());
                EXPECT_FALSE(login->m_database.InTransaction());
                // Refused again while nothing changed: the window keeps what it loaded.
                EXPECT_FALSE(a->DoFileSave());
                EXPECT_EQ(boxes.Texts().size(), 2);

                // Opened again, the window shows 400 and stores what is typed.
                const std::unique_ptr<CTqbbDoc> again = OpenReport(*login, c.subNo);
                EXPECT_EQ(again->GetCellLayerText(c.col, c.row, c.layer), QStringLiteral("400"));
                Type(*again, c.col, c.row, c.editState, QStringLiteral("300"));
                EXPECT_TRUE(again->DoFileSave());
                EXPECT_EQ(StoredLayer(c.col, c.row, c.layer), QStringLiteral("300"));
                EXPECT_EQ(boxes.Texts().size(), 2);
            }
            if (otherLogin)
                otherLogin->CloseDatabase();
            login->CloseDatabase();
        }
}

// Layers of one cell are rows of their own: a formula another window stored stays beside the
// text this window typed into the same cell.
TEST_F(ReportTwoWindowsTest, ALayerAnotherWindowStoredStaysBesideTheOneTyped) {
    const std::unique_ptr<CLoginSession> login = Login();
    const std::unique_ptr<CTqbbDoc> a = OpenReport(*login, QString());
    const std::unique_ptr<CTqbbDoc> b = OpenReport(*login, QString());
    platform::ScriptedMessageBoxes boxes;
    Type(*b, 1, 0, CTqbbDoc::EditFetch, QStringLiteral("kmye(102)"));
    ASSERT_TRUE(b->DoFileSave());
    Type(*a, 1, 0, CTqbbDoc::EditMain, QStringLiteral("120"));
    ASSERT_TRUE(a->DoFileSave());
    EXPECT_EQ(StoredLayer(1, 0, 0), QStringLiteral("120"));
    EXPECT_EQ(StoredLayer(1, 0, 1), QStringLiteral("kmye(102)"));
    EXPECT_EQ(a->GetCellLayerText(1, 0, 1), QStringLiteral("kmye(102)"));
    EXPECT_TRUE(boxes.Texts().isEmpty());
    login->CloseDatabase();
}

// Rows inserted lay every cell out anew: the save is refused when another copy stored any cell
// since, and nothing moves, the sub-tables included.
TEST_F(ReportTwoWindowsTest, ANewGridIsStoredOnlyOverTheCellsAsLoaded) {
    const std::unique_ptr<CLoginSession> login = Login();
    const std::unique_ptr<CLoginSession> otherLogin = Login();
    const std::unique_ptr<CTqbbDoc> a = OpenReport(*login, QString());
    const std::unique_ptr<CTqbbDoc> b = OpenReport(*otherLogin, QString());
    platform::ScriptedMessageBoxes boxes;
    Type(*b, 0, 1, CTqbbDoc::EditMain, QStringLiteral("乙"));
    ASSERT_TRUE(b->DoFileSave());
    const QStringList before = StoredCells();
    {
        platform::ScriptedMessageBoxes go({platform::IDYES}); // cell references in formulas stay
        ASSERT_TRUE(a->ChangeRowsColumns(0, 1, 0, 1));
    }
    EXPECT_FALSE(a->DoFileSave());
    EXPECT_EQ(boxes.Texts(), QStringList{ChangedElsewhere("(1)月报")});
    EXPECT_EQ(StoredCells(), before);
    EXPECT_TRUE(a->IsModified());
    EXPECT_FALSE(login->m_database.InTransaction());

    // A window that loaded the stored cells moves them and the sub-table.
    const std::unique_ptr<CTqbbDoc> again = OpenReport(*login, QString());
    {
        platform::ScriptedMessageBoxes go({platform::IDYES});
        ASSERT_TRUE(again->ChangeRowsColumns(0, 1, 0, 1));
    }
    ASSERT_TRUE(again->DoFileSave());
    EXPECT_EQ(StoredLayer(0, 2, 0), QStringLiteral("乙"));
    EXPECT_EQ(Rows("Select nx,ny,sValue From bbInfo6 Where nNo=1"), QStringList{"2|3|100"});
    EXPECT_EQ(boxes.Texts().size(), 1);
    otherLogin->CloseDatabase();
    login->CloseDatabase();
}

} // namespace
