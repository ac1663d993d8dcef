// A report in the tables of the year file: a whole round trip, the stored rows of the edge
// cases, the save of the changed parts only, sub-table values, a text too long for its column
// and a save that fails half-way.
#include "app/LoadedRows.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "reports/TqbbData.h"
#include "tests/reports/ReportsFixture.h"

namespace {

// Report nNo's rows as a window that opens it now keeps them.
CLoadedRows<CStoredReportCells> ReportTablesLoaded(platform::Database &db, int nNo,
                                                   const QString &subNo = {}) {
    return CLoadedRows<CStoredReportCells>(
        db, [nNo, subNo](platform::Database &file) { return CTqbbData::ReadStoredCells(nNo, subNo, file); });
}

const QChar kSep = QChar(1);

// "|" stands for the layer separator.
QString TableText(const char *text) {
    return QString::fromUtf8(text).replace(QLatin1Char('|'), kSep);
}

// A 3-row, 2-column report with something in every part.
CTqbbData SampleReport() {
    CTqbbData d;
    d.sNa = QStringLiteral("资产负债表");
    d.srptNo = QStringLiteral("A01");
    d.sWritePsd = QStringLiteral("w'1");
    d.nRowNum = 3;
    d.nColNum = 2;
    d.ResetFormats();
    d.arCellText = QStringList{TableText("资产||"),           TableText("12||a'b"), TableText("||"),
                               TableText("x|kmye(\"101\")|"), TableText("||"),      TableText("  lead|f|")};
    d.arRowHeight = {60, 70, 80};
    d.arColWidth = {300, 250};
    d.arLineStyle[0] = CBbPair{0, 2};
    d.arLineColor[11] = CBbPair{255, 0};
    d.arBackColor[1] = 0xFF0000;
    d.arAlign[2] = CBbPair{4, 0};
    d.arAlign[3] = CBbPair{4, 0};
    d.arSpanStart[3] = CBbPair{0, 1};
    d.arSpanEnd[2] = CBbPair{1, 1};
    d.arNumFormat[5] = CBbPair{0, 4};
    d.sLongText = QString(26, QLatin1Char('s')) + QStringLiteral("汇总 ") + QString(40, QLatin1Char('t'));
    d.rectBound = CBbRect{100, 150, 120, 130};
    d.rectStatic = CBbRect{0, 3, 0, 1};
    d.bIsRowFirst = 3;
    d.sizePaper = CBbSize{2970, 2100};
    d.nScrFact = 80;
    d.nLpFact = 90;
    d.arColBreak = {1};
    d.arRowBreak = {2, 3};
    d.varSet.m_vars.Add(
        CVarItem(QStringLiteral("#a"), QStringLiteral("get(\"A1\")"), 4, QStringLiteral("甲")));
    return d;
}

class ReportTablesTest : public ReportsFixture {
protected:
    // The change stamps of every table a report is written to.
    QList<platform::Database::ChangeStamp> Stamps() {
        QList<platform::Database::ChangeStamp> stamps;
        for (const char *t : kTables)
            stamps << Db().GetChangeStamp(QString::fromLatin1(t));
        return stamps;
    }
    static constexpr const char *kTables[] = {"bbInfo",  "bbInfo1", "bbInfo2", "bbInfo3", "bbInfo4",
                                              "bbInfo5", "bbInfo6", "bbInfo7", "TQVAR"};
};

TEST_F(ReportTablesTest, ARoundTripGivesTheSameReport) {
    CTqbbData saved = SampleReport();
    ASSERT_TRUE(saved.SaveToDatabase(7, QString(), false, Db()));

    CTqbbData loaded;
    ASSERT_TRUE(loaded.LoadFromDatabase(7, QString(), false, Db()));
    CTqbbData expected = saved;
    expected.varSet = saved.varSet;
    expected.sTitle = saved.sNa;
    EXPECT_TRUE(loaded.IsSameAs(expected));
    EXPECT_EQ(loaded.arCellText, saved.arCellText);
    EXPECT_EQ(loaded.sLongText, saved.sLongText);
    EXPECT_EQ(loaded.sizePaper, (CBbSize{2970, 2100}));
    EXPECT_EQ(loaded.srptNo, QStringLiteral("A01"));
    EXPECT_EQ(loaded.varSet.m_nSoft, 3);
    EXPECT_EQ(loaded.varSet.m_nNo, 7);

    // The rows as stored: quotes of cell texts as the character 15, only non-empty layers,
    // the paper in portrait order, the long text in pieces of whole characters.
    EXPECT_EQ(Rows("Select ny,nx,sFlg,sValue From bbInfo5 Order By ny,nx,sFlg"),
              (QStringList{"1|1|0|资产", "1|2|0|12", "1|2|2|a" + QString(QChar(15)) + "b", "2|2|0|x",
                           "2|2|1|kmye(\"101\")", "3|2|0|  lead", "3|2|1|f"}));
    EXPECT_EQ(Rows("Select rectBound,rectStatic,sizePaper,bIsRowFirst From bbInfo1"),
              QStringList{"100 150 120 130|0 3 0 1|2100 2970|3"});
    const QString end = QStringLiteral(" ") + QChar(15);
    EXPECT_EQ(Rows("Select nx,ny,sValue From bbInfo4 Where sFlg='7' Order By ny"),
              (QStringList{"0|0|" + QString(26, 's') + "汇" + end, "0|1|总 " + QString(24, 't') + end,
                           "0|2|" + QString(16, 't') + end}));
    EXPECT_EQ(Rows("Select sFlg,nx,ny,sValue From bbInfo4 Where sFlg<>'7' Order By sFlg,ny,nx"),
              (QStringList{"0|1|1|0 2", "1|3|4|255 0", "2|2|1|16711680", "3|1|2|4 0", "3|2|2|4 0",
                           "4|2|2|0 1", "5|1|2|1 1", "6|2|3|0 4"}));
    EXPECT_EQ(Rows("Select sFlg,sValue From bbInfo2 Order By sFlg,sValue"),
              (QStringList{"0|1", "1|2", "1|3"}));
    EXPECT_EQ(Rows("Select nNo,sSubNo,sNa,srptNo From bbInfo7"), QStringList{"7||资产负债表|A01"});

    // A report with default formats only writes no format rows; a missing report loads nothing.
    CTqbbData plain;
    plain.nRowNum = 2;
    plain.nColNum = 2;
    plain.ResetFormats();
    ASSERT_TRUE(plain.SaveToDatabase(8, QString(), false, Db()));
    EXPECT_TRUE(Rows("Select nNo From bbInfo4 Where nNo=8").isEmpty());
    CTqbbData missing;
    missing.sNa = QStringLiteral("kept");
    EXPECT_FALSE(missing.LoadFromDatabase(9, QString(), false, Db()));
    EXPECT_EQ(missing.sNa, QStringLiteral("kept"));

    // Without its text rows every cell reads as its two separators.
    Exec("Delete From bbInfo5 Where nNo=7");
    ASSERT_TRUE(loaded.LoadFromDatabase(7, QString(), false, Db()));
    EXPECT_EQ(loaded.arCellText, QStringList(6, TableText("||")));
}

TEST_F(ReportTablesTest, SavesOnlyTheChangedParts) {
    const CTqbbData old = SampleReport();
    ASSERT_TRUE(CTqbbData(old).SaveToDatabase(7, QString(), false, Db()));
    CTqbbData copy = old;
    copy.varSet = old.varSet;
    ASSERT_TRUE(copy.SaveToDatabase(7, QString(), false, Db()));

    struct Case {
        const char *name;
        void (*change)(CTqbbData &);
        QList<const char *> written;
    };
    const Case cases[] = {
        {"nothing", [](CTqbbData &) {}, {}},
        {"a cell text", [](CTqbbData &d) { d.arCellText[4] = TableText("新||"); }, {"bbInfo5"}},
        {"the name", [](CTqbbData &d) { d.sNa = QStringLiteral("负债表"); }, {"bbInfo", "bbInfo7"}},
        {"the zoom", [](CTqbbData &d) { d.nScrFact = 120; }, {"bbInfo1"}},
        {"a break", [](CTqbbData &d) { d.arRowBreak = {2}; }, {"bbInfo2"}},
        {"a width", [](CTqbbData &d) { d.arColWidth[1] = 10; }, {"bbInfo3"}},
        {"the long text", [](CTqbbData &d) { d.sLongText.clear(); }, {"bbInfo4"}},
        {"a variable",
         [](CTqbbData &d) { d.varSet.m_vars.ElementAt(0).m_strNote = QStringLiteral("乙"); },
         {"TQVAR"}},
    };
    for (const Case &c : cases) {
        CTqbbData now = old;
        now.varSet = old.varSet;
        c.change(now);
        CLoadedRows<CStoredReportCells> rows = ReportTablesLoaded(Db(), 7);
        const QList<platform::Database::ChangeStamp> before = Stamps();
        ASSERT_TRUE(now.SaveChangedToDatabase(rows, old, true, 7, QString(), Db())) << c.name;
        const QList<platform::Database::ChangeStamp> after = Stamps();
        for (int i = 0; i < before.size(); ++i) {
            const bool expected = c.written.contains(QString::fromLatin1(kTables[i]));
            EXPECT_EQ(before.at(i) != after.at(i), expected) << c.name << " " << kTables[i];
        }
        CTqbbData loaded;
        ASSERT_TRUE(loaded.LoadFromDatabase(7, QString(), false, Db()));
        now.sTitle = now.sNa;
        EXPECT_TRUE(loaded.IsSameAs(now)) << c.name;
        // Back to the old report for the next case.
        ASSERT_TRUE(copy.SaveToDatabase(7, QString(), false, Db()));
    }
}

TEST_F(ReportTablesTest, SubTableValuesAndTheirCatalogue) {
    CTqbbData report = SampleReport();
    ASSERT_TRUE(report.SaveToDatabase(7, QString(), false, Db()));
    // The fourth layer of a cell is its sub-table value; a slash in the number is stored as "\".
    report.arCellText[0] = TableText("资产|||100");
    report.arCellText[5] = TableText("  lead|f||-3.5");
    report.sTitle = QStringLiteral("三月");
    ASSERT_TRUE(report.SaveToDatabase(7, QStringLiteral("3/1"), false, Db()));
    EXPECT_EQ(Rows("Select sSubNo,nx,ny,sValue From bbInfo6 Order By ny"),
              (QStringList{"3\\1|1|1|100", "3\\1|2|3|-3.5"}));
    EXPECT_EQ(Rows("Select sSubNo,sNa From bbInfo7 Order By sSubNo"),
              (QStringList{"|资产负债表", "3\\1|三月"}));

    CTqbbData whole;
    ASSERT_TRUE(whole.LoadFromDatabase(7, QStringLiteral("3\\1"), false, Db()));
    EXPECT_EQ(whole.arCellText.at(0), TableText("资产|||100"));
    EXPECT_EQ(whole.arCellText.at(2), TableText("|||"));
    EXPECT_EQ(whole.sTitle, QStringLiteral("三月"));

    const QStringList values{"100", "", "", "", "", "-3.5"};
    CTqbbData only;
    ASSERT_TRUE(only.LoadFromDatabase(7, QStringLiteral("3\\1"), true, Db()));
    EXPECT_EQ(only.arCellText, values);
    EXPECT_EQ(only.varSet.m_vars.GetSize(), 0);

    // By name: in the given year file, or in another named by its path.
    struct Case {
        QString reference;
        bool ok;
    };
    const Case cases[] = {{"7\\3\\1", true},
                          {File().Path() + "\\7\\3\\1", true},
                          {File().Path() + "/7/3/1", true},
                          {File().Folder() + "nofile.hsd\\7\\3\\1", false},
                          {"7\\3\\1.QZV", false},
                          {"9\\3", false}};
    for (const Case &c : cases) {
        CTqbbData byName;
        EXPECT_EQ(byName.LoadValuesByName(c.reference, &Db()), c.ok) << c.reference.toStdString();
        if (c.ok) {
            EXPECT_EQ(byName.arCellText, values) << c.reference.toStdString();
        }
    }
    CTqbbData noDb;
    EXPECT_FALSE(noDb.LoadValuesByName("7\\3\\1", nullptr));
}

// A stored size too large to hold is refused, and reading formats for it touches no array.
TEST_F(ReportTablesTest, AGridTooLargeIsNotRead) {
    Exec("Insert Into bbInfo Values(3,'大表','Tqbb-> 1.0','','',1000000,1000000)");
    Exec("Insert Into bbInfo4 Values(3,'2',1,1,'255')");
    platform::ScriptedMessageBoxes boxes;
    CTqbbData d;
    EXPECT_FALSE(d.LoadFromDatabase(3, QString(), false, Db()));
    EXPECT_EQ(boxes.Texts(), QStringList{"报表“大表”的行数或栏数已损坏，不能打开！"});

    CTqbbData partly;
    partly.arCellText = QStringList(4);
    partly.nRowNum = 1000000;
    partly.nColNum = 1000000;
    EXPECT_EQ(partly.ReadFormats(3, Db()), 0);
    EXPECT_TRUE(partly.arBackColor.isEmpty());
}

// A save either stores the whole report or leaves the stored one as it was.
TEST_F(ReportTablesTest, ASaveIsAllOrNothing) {
    const CTqbbData stored = SampleReport();
    ASSERT_TRUE(CTqbbData(stored).SaveToDatabase(7, QString(), false, Db()));
    const QStringList before = Rows("Select sFlg,nx,ny,sValue From bbInfo5 Order By sFlg,ny,nx") +
                               Rows("Select sFlg,nx,ny,sValue From bbInfo4 Order By sFlg,ny,nx") +
                               Rows("Select sNa From bbInfo");

    // A layer of 126 Chinese characters is 252 bytes: more than its column holds, though fewer
    // characters. Refused with a message before anything is deleted.
    struct Case {
        const char *name;
        void (*change)(CTqbbData &);
        const char *message;
    };
    const Case cases[] = {
        {"a long text", [](CTqbbData &d) { d.arCellText[3] = QString(126, QChar(0x6C49)); },
         "第2行第2栏的内容超过250个字节（现有252个字节），报表未存盘！"},
        {"a long formula", [](CTqbbData &d) { d.arCellText[1] = TableText("1|") + QString(251, 'f'); },
         "第1行第2栏的取数公式超过250个字节（现有251个字节），报表未存盘！"},
        {"a long name", [](CTqbbData &d) { d.sNa = QString(31, QChar(0x8868)); },
         "报表名称超过60个字节（现有62个字节），报表未存盘！"},
    };
    for (const Case &c : cases) {
        CTqbbData changed = stored;
        changed.sNa = QStringLiteral("改");
        changed.arCellText[0] = QStringLiteral("改");
        c.change(changed);
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(changed.SaveToDatabase(7, QString(), false, Db())) << c.name;
        CLoadedRows<CStoredReportCells> loaded = ReportTablesLoaded(Db(), 7);
        EXPECT_FALSE(changed.SaveChangedToDatabase(loaded, stored, true, 7, QString(), Db())) << c.name;
        EXPECT_EQ(boxes.Texts(), QStringList(2, QString::fromUtf8(c.message))) << c.name;
        EXPECT_EQ(Rows("Select sFlg,nx,ny,sValue From bbInfo5 Order By sFlg,ny,nx") +
                      Rows("Select sFlg,nx,ny,sValue From bbInfo4 Order By sFlg,ny,nx") +
                      Rows("Select sNa From bbInfo"),
                  before)
            << c.name;
    }

    // A statement that fails after the first tables were written takes all of it back.
    Db().ExecuteNativeSchema(
        "CREATE TRIGGER NoTexts BEFORE INSERT ON bbInfo5 BEGIN SELECT RAISE(ABORT,'locked'); END");
    CTqbbData changed = stored;
    changed.sNa = QStringLiteral("改");
    changed.arBackColor[0] = 0;
    EXPECT_THROW(changed.SaveToDatabase(7, QString(), false, Db()), platform::DbError);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Rows("Select sFlg,nx,ny,sValue From bbInfo5 Order By sFlg,ny,nx") +
                  Rows("Select sFlg,nx,ny,sValue From bbInfo4 Order By sFlg,ny,nx") +
                  Rows("Select sNa From bbInfo"),
              before);
}

} // namespace
