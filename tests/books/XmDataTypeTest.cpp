// The single-entry module's descriptor on real year files: the tables of a new file and the
// upgrade of an older one, the print defaults of its forms, the carry-over into a new year and
// the business-month hooks.
#include "books/XmDataType.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "forms/FormPageSettings.h"
#include "platform/message/MessageService.h"
#include "tests/support/YearFileFixture.h"

#include <QVariant>

namespace {

using platform::dbFailOnError;

// The texts come back in table order and in upper case, so a comparison also pins the column
// order, while a column created as bz matches "BZ CHAR(1)".
QStringList Columns(platform::Database &db, const QString &table) {
    QStringList names;
    for (const platform::FieldDef &f : db.GetTableDef(table).fields)
        names << f.name.toUpper() + QLatin1Char(' ') + f.declaredType.toUpper();
    return names;
}

// Rows of "Select <columns> From <from>" as "a|b|c" texts, every column read as trimmed text.
QStringList Rows(platform::Database &db, const QString &columns, const QString &from) {
    // The list is split at every comma, so a column expression must not contain one itself. The
    // from text is appended as it stands and may therefore carry Where or Order By clauses.
    const QStringList names = columns.split(QLatin1Char(','));
    QStringList exprs;
    for (const QString &c : names)
        exprs << QStringLiteral("RTrim(%1)").arg(c);
    QStringList rows;
    // The callback fills rows while Scan is still running, which is why it can capture the locals
    // by reference.
    platform::Recordset(&db).Scan(QStringLiteral("Select ") + exprs.join(QLatin1Char(',')) +
                                      QStringLiteral(" From ") + from,
                                  [&](const platform::RowView &row) {
                                      QStringList cells;
                                      // Cells are read by position, in the order of the names. An
                                      // empty column still yields its cell, so an account with
                                      // three blank columns reads "1001|||".
                                      for (int i = 0; i < names.size(); ++i)
                                          cells << row.GetTrimmedText(i);
                                      rows << cells.join(QLatin1Char('|'));
                                  });
    return rows;
}

class XmDataTypeTest : public YearFileFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_xm}; }
    void SetUp() override {
        // The base set-up has to come first, because the module is given the address of the
        // database that Db() returns.
        YearFileFixture::SetUp();
        m_xm.SetYearDatabase(&Db());
    }
    // Adds one PX row and derives two columns from the arguments. MK becomes "0" for the mark "1"
    // and "4" for any other mark, blank included; TT is the month cut from the date, "03" for
    // "20260305". The side is given by f, 1 or -1, with my as the amount.
    void Line(const char *t, const char *cer, int rn, const char *kno, int f, double my) {
        Db().Execute(
            QStringLiteral("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                           "Values(?,?,?,'摘要',?,?,?,0,?,?,'102','0','0')"),
            {QString::fromUtf8(t), QString::fromUtf8(cer), rn, QString::fromUtf8(kno), f, my,
             QString::fromUtf8(cer) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("4"),
             QString::fromUtf8(t).mid(4, 2)},
            dbFailOnError);
    }
    CXmDataType m_xm;
};

TEST_F(XmDataTypeTest, ANewFileGetsTheModuleTablesAndPrintDefaultsAndOpeningItAgainChangesNothing) {
    const QStringList xm{"KNO CHAR(25)", "NA CHAR(30)",  "CLAS LONG",  "OP CHAR(1)",
                         "FZ CHAR(1)",   "FZN CHAR(10)", "DL CHAR(1)", "DLF LONG",
                         "DLW LONG",     "K0 CHAR(1)",   "K1 CHAR(1)", "DW CHAR(1)"};
    const QStringList px{"T CHAR(8)",    "CER CHAR(4)", "RN LONG",   "MRY CHAR(40)", "KNO CHAR(25)",
                         "F LONG",       "MY DOUBLE",   "NU DOUBLE", "MK CHAR(1)",   "TT CHAR(2)",
                         "OPNO CHAR(3)", "LY CHAR(1)",  "BZ CHAR(1)"};
    // The first pass looks at the file as it was created, the second at the same file after the
    // schema step has run over it again.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(Columns(Db(), QStringLiteral("XM")), xm);
        EXPECT_EQ(Columns(Db(), QStringLiteral("PX")), px);
        EXPECT_EQ(Columns(Db(), QStringLiteral("WBR")),
                  QStringList({"WNO CHAR(4)", "T CHAR(8)", "MY1 DOUBLE", "MY2 DOUBLE"}));
        EXPECT_TRUE(TableExists(&Db(), QStringLiteral("WBT")));
        for (const auto &[table, index] : {std::pair{"XM", "XM"},
                                           {"XM", "XM1"},
                                           {"PX", "PX"},
                                           {"PX", "PX1"},
                                           {"PX", "PX2"},
                                           {"WBR", "WBR"}})
            EXPECT_TRUE(Db().HasIndex(QString::fromLatin1(table), QString::fromLatin1(index))) << index;
        // This also runs at the end of the second pass, so the print settings below are read after
        // two repeated upgrades and must have survived both.
        m_xm.CreateOrUpgradeSchema(Db());
    }
    // The default print settings of the forms were stored with the file.
    struct Case {
        int kind;
        int width;
        QList<int> widths;
    } cases[] = {{120, 2100, {3, 50, 12, 12, 4}},           {121, 2100, {30, 40, 12, 12, 4}},
                 {122, 2970, {3, 3, 4, 40, 12, 12, 2, 12}}, {126, 2970, {3, 3, 4, 40, 12, 12, 2, 12}},
                 {127, 2100, {3, 3, 4, 30, 35, 2, 12}},     {130, 2100, {14, 42, 4, 4, 8, 10}}};
    // A fresh object for each form keeps the values of one form from hiding a missing record of
    // the next. The column widths need their own load call besides the page settings.
    for (const Case &c : cases) {
        CFormPageSettings stored;
        stored.Load(&Db(), c.kind, QStringLiteral("0"));
        stored.LoadColumnWidths(&Db(), c.kind, QStringLiteral("0"));
        EXPECT_EQ(stored.PageWidth, c.width) << c.kind;
        EXPECT_EQ(stored.m_widths, c.widths) << c.kind;
    }
}

// The narrow layout has eight columns with widths adding up to 88, the wide one fourteen adding up
// to 156. Both go on the same 2970 page, so the wide one is expected with the smaller font, height
// -10 instead of -14.
TEST_F(XmDataTypeTest, TheBookFormsGetTheNarrowOrWideLayoutByFieldMode) {
    const QList<int> narrow{3, 3, 4, 40, 12, 12, 2, 12};
    const QList<int> wide{3, 3, 4, 36, 12, 12, 12, 12, 12, 12, 2, 12, 12, 12};
    struct Case {
        int kind;
        const char *mode;
        bool narrow;
    } cases[] = {{122, "0", true},  {122, "9", true},   {122, "10", true}, {122, "12", true},
                 {122, "1", false}, {122, "13", false}, {126, "3", true},  {126, "4", false},
                 {126, "0", true},  {126, "11", false}};
    for (const Case &c : cases) {
        CFormPageSettings s;
        // The general defaults are set first, as the module then fills in its own values over an
        // initialised object.
        s.SetDefaults();
        m_xm.GetDefaultPageSettings(c.kind, QString::fromLatin1(c.mode), &s);
        const std::string at = std::to_string(c.kind) + " mode " + c.mode;
        EXPECT_EQ(s.m_widths, c.narrow ? narrow : wide) << at;
        EXPECT_EQ(s.PageWidth, 2970) << at;
        EXPECT_EQ(s.PageLength, 2100) << at;
        EXPECT_EQ(s.PageCopies, 0) << at;
        EXPECT_EQ(s.PageBottom, 150) << at;
        EXPECT_EQ(s.PageRow, 22) << at;
        EXPECT_EQ(s.m_fonts[2].lfHeight, c.narrow ? -14 : -10) << at;
    }
}

TEST_F(XmDataTypeTest, AnOlderFileGetsItsMissingColumnsAndLineMakersOnceAndNoCurrencyTables) {
    // No module is passed here, so the file starts without the module's tables and the test can
    // build the older ones by hand.
    std::unique_ptr<platform::Database> old = File().CreateSibling(QStringLiteral("old.hsd"), 2026);
    platform::Database &db = *old;
    // This older form of XM lacks K0, K1 and DW; the PX below lacks OPNO, LY and bz.
    db.Execute(QStringLiteral("Create Table XM (KNO CHAR(25),NA CHAR(30),CLAS LONG,OP CHAR(1),FZ CHAR(1),"
                              "FZN CHAR(10),DL CHAR(1),DLF LONG,DLW LONG)"),
               dbFailOnError);
    db.Execute(
        QStringLiteral("Create Table PX (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,"
                       "MY DOUBLE,NU DOUBLE,MK CHAR(1),TT CHAR(2))"),
        dbFailOnError);
    // The rows are entered before the upgrade, since the test is about what existing rows receive
    // in the added columns.
    db.Execute(QStringLiteral("Insert Into XM(KNO,NA,CLAS) Values('1001','现金',1)"), dbFailOnError);
    db.Execute(QStringLiteral("Insert Into PX(T,CER,RN,KNO,F,MY) Values('20260101','',0,'1001',1,5)"),
               dbFailOnError);
    db.Execute(QStringLiteral("Insert Into PX(T,CER,RN,KNO,F,MY) Values('20260105','0',1,'1001',1,7)"),
               dbFailOnError);
    // Makes sure the currency table is absent beforehand; otherwise the later checks that the
    // upgrade adds none would prove nothing.
    ASSERT_FALSE(TableExists(&db, QStringLiteral("WBT")));
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass repeats the upgrade on columns that now exist, and must neither fail nor
        // alter the rows.
        CXmDataType::CreateOrUpgradeXmSchema(db);
        EXPECT_EQ(Rows(db, QStringLiteral("T,OPNO,LY,bz"), QStringLiteral("PX Order By T")),
                  QStringList({"20260101|102|0|0", "20260105|102|0|0"}));
        EXPECT_EQ(Rows(db, QStringLiteral("KNO,K0,K1,DW"), QStringLiteral("XM")), QStringList({"1001|||"}));
        EXPECT_FALSE(TableExists(&db, QStringLiteral("WBT")));
        EXPECT_FALSE(TableExists(&db, QStringLiteral("WBR")));
    }
    // A line entered after the upgrade keeps its own maker at the next opening.
    db.Execute(QStringLiteral("Update PX Set OPNO='103' Where RN=1"), dbFailOnError);
    // With OPNO already present and filled, the upgrade must leave it alone: filling in "102"
    // again would overwrite the "103" just stored.
    CXmDataType::CreateOrUpgradeXmSchema(db);
    EXPECT_EQ(QueryStringValue(db, QStringLiteral("Select OPNO From PX Where RN=1")), QStringLiteral("103"));
}

// The refusal covers both ends of the range. From 1 to 5 March is refused for the line on the 5th,
// from 6 to 7 March for the line on the 6th, while 1 to 3 March holds no line and passes.
TEST_F(XmDataTypeTest, BusinessMonthChangesAreRefusedOverMarkedLinesAndTheYearStartMovesTheOpenings) {
    Line("20260101", "", 0, "1001", 1, 100.00);
    Line("20260305", "0", 1, "1001", 1, 10.00);
    Line("20260306", "1", 2, "1001", -1, 20.00);
    struct Case {
        const char *newDate, *oldDate;
        bool allowed;
    } cases[] = {{"20260303", "20260301", true}, // no marked line in between
                 {"20260305", "20260301", false},
                 {"20260301", "20260306", false}, // either date may be the earlier one
                 {"20260307", "20260306", false},
                 {"20260101", "20251226", true}}; // the opening row carries no mark
    for (const Case &c : cases) {
        // A new script for each case, so that Texts() holds just the messages of that one call. An
        // allowed change must show no message at all.
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_EQ(
            m_xm.CanChangeBusinessMonths(3, QString::fromLatin1(c.newDate), QString::fromLatin1(c.oldDate)),
            c.allowed)
            << c.newDate << " " << c.oldDate;
        EXPECT_EQ(boxes.Texts(),
                  c.allowed ? QStringList()
                            : QStringList({QStringLiteral("在修改的范围内已有单式账账簿记录，修改失败!")}))
            << c.newDate;
    }
    // Moving the start of month 2 leaves the rows as they are. Moving that of month 1 takes the
    // opening row from 20260101 to 20251226 and touches neither of the marked lines.
    m_xm.OnBusinessMonthsChanged(2, QStringLiteral("20260205"), QStringLiteral("20260201"));
    m_xm.OnBusinessMonthsChanged(1, QStringLiteral("20251226"), QStringLiteral("20260101"));
    EXPECT_EQ(Rows(Db(), QStringLiteral("T,RN"), QStringLiteral("PX Order By RN")),
              QStringList({"20251226|0", "20260305|1", "20260306|2"}));
}

// For 1001 the carried balance is 0.10 + 0.20 - 0.05 = 0.25, without the 99.00. For 1002 a single
// credit line gives -1234567.89.
TEST_F(XmDataTypeTest, ANewYearGetsTheAccountsAndTheBalancesToTheCent) {
    Db().Execute(QStringLiteral("Insert Into XM(KNO,NA,CLAS,FZ) Values('1001','现金',1,'0')"), dbFailOnError);
    Db().Execute(QStringLiteral("Insert Into XM(KNO,NA,CLAS,FZ) Values('1002','银行',1,'0')"), dbFailOnError);
    Line("20260101", "", 0, "1001", 1, 0.10);
    Line("20260105", "0", 1, "1001", 1, 0.20);
    Line("20260106", "2", 2, "1001", -1, 0.05);
    Line("20260107", "1", 3, "1001", 1, 99.00); // recorded by the other party only: not counted
    Line("20260108", "0", 4, "1002", -1, 1234567.89);
    // The next year's file is created with the module, so its tables are ready to receive the
    // copied rows.
    std::unique_ptr<platform::Database> next =
        File().CreateSibling(QStringLiteral("2027.hsd"), 2027, {&m_xm});
    QList<int> codes;
    QStringList names, tables;
    m_xm.GetCopyableItems(codes, names, tables);
    // An item code packs two numbers: 1 splits into 0 and 1, the pair passed directly in the
    // repeated copy further down.
    for (int code : codes)
        m_xm.CopyItemFrom(code / 100, code % 100, Db(), *next, nullptr);
    EXPECT_EQ(Rows(*next, QStringLiteral("KNO,NA"), QStringLiteral("XM Order By KNO")),
              QStringList({"1001|现金", "1002|银行"}));
    // Opening rows carry the first day of the new year, a blank mark and line number 0. F is 1
    // even for 1002, whose credit balance shows in the sign of MY instead.
    EXPECT_EQ(Rows(*next, QStringLiteral("T,CER,RN,MRY,KNO,F,MK,TT"), QStringLiteral("PX Order By KNO")),
              QStringList({"20270101||0|上年结转|1001|1|4|01", "20270101||0|上年结转|1002|1|4|01"}));
    // The comparison is exact on purpose: adding 0.10, 0.20 and -0.05 as doubles ends slightly
    // above 0.25, so an unrounded sum would fail here.
    EXPECT_EQ(QueryDoubleValue(*next.get(), QStringLiteral("Select MY From PX Where KNO='1001'")), 0.25);
    EXPECT_EQ(QueryDoubleValue(*next.get(), QStringLiteral("Select MY From PX Where KNO='1002'")),
              -1234567.89);
    // Carrying again replaces the opening rows.
    m_xm.CopyItemFrom(0, 1, Db(), *next, nullptr);
    // Two accounts, two rows; a second copy that merely added its rows would leave four.
    EXPECT_EQ(QueryIntValue(*next.get(), QStringLiteral("Select Count(*) From PX")), 2);
}

} // namespace
