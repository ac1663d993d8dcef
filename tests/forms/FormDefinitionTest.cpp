// Form definitions on a real year data file: the column descriptor, storing and loading the
// four definition tables, the default form of a kind, and removing a form with renumbering.
#include "forms/FormDefinition.h"
#include "app/DataAccess.h"
#include "app/SysCsRecord.h"
#include "forms/FormPageSettings.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest.h>

namespace {

int Count(platform::Database &db, const QString &sql) {
    return QueryCount(db, sql);
}

// Builds a definition in memory with two columns, one top word and one head note; nothing reaches
// the database until the caller runs Store. Flag and form become the keys of the rows, so tests
// can store several samples side by side. The open mark is not set here, so a test that depends on
// it assigns nOpen itself.
CFormDefinition SampleDefinition(platform::Database &db, int flag, int form, const QString &name) {
    CFormDefinition def;
    def.SetKeys(&db, flag, form);
    def.sFna = name;
    def.nTopNum = 2;
    CFormColumn c;
    c.Set(101, 3040, 0, 0, QStringLiteral("摘要/MDBSTRING/LEFT"));
    def.m_columns << c;
    // In the fourth descriptor part the last digit is the kind and the digit before it the totals
    // mark, so 12 parses to kind 2 with totals 1.
    c.Set(102, 1515, 2, 2, QStringLiteral("金额/NUMBER/RIGHT/12"));
    def.m_columns << c;
    CFormTopWord w;
    w.Set(1, 1, 2, 1, QStringLiteral("凭证"));
    def.m_topWords << w;
    CFormHeadNote n;
    n.Set(0, 0, 1050, 1, 1, QStringLiteral("凭证号"), QStringLiteral("号：#pp"));
    def.m_headNotes << n;
    return def;
}

} // namespace

TEST(FormColumnTest, DescriptorPartsAndDefaults) {
    // The cases fix the parsing rules. The last character of part four is the kind: 112 gives kind
    // 2 and a9 gives kind 9. The character before it switches totals, so 02 gives 0, while a
    // NUMBER column without that character defaults to 1. A STRING column gets totals 0 even when
    // 10 is written. Part five is the scale, with an optional sign. Everything after the fifth
    // slash is the formula, so #c1/#c2/100 keeps its own slashes.
    struct Case {
        QString descriptor;
        QString name, pattern, alignment;
        int kind;
        QString formula;
        int scale, totals;
    } cases[] = {
        {"", "", "MDBSTRING", "LEFT", 0, "", 0, 0},
        {"操作内容/MDBSTRING/LEFT", "操作内容", "MDBSTRING", "LEFT", 0, "", 0, 0},
        {"借方金额/NUMBER/RIGHT", "借方金额", "NUMBER", "RIGHT", 0, "", 0, 1},
        {"金额/NUMBER/RIGHT/02/-2", "金额", "NUMBER", "RIGHT", 2, "", -2, 0},
        {"金额/NUMBER/RIGHT/2", "金额", "NUMBER", "RIGHT", 2, "", 0, 1},
        {"名称/STRING/LEFT/10", "名称", "STRING", "LEFT", 0, "", 0, 0},
        {"合计/NUMBER 9 2/MID/112/3/#c1+#c2", "合计", "NUMBER 9 2", "MID", 2, "#c1+#c2", 3, 1},
        {"比率/NUMBER/RIGHT/11/0/#c1/#c2/100", "比率", "NUMBER", "RIGHT", 1, "#c1/#c2/100", 0, 1},
        {"空//", "空", "MDBSTRING", "LEFT", 0, "", 0, 0},
        {"x/NUMBER//a9/+4/", "x", "NUMBER", "LEFT", 9, "", 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.descriptor.toStdString());
        CFormColumn col;
        col.sFormula = c.descriptor;
        QString name, pattern, alignment, formula;
        // No case expects -1, so an output that ParseDescriptor leaves unassigned fails the
        // comparison.
        int kind = -1, scale = -1, totals = -1;
        col.ParseDescriptor(name, pattern, alignment, kind, formula, scale, totals);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(pattern, c.pattern);
        EXPECT_EQ(alignment, c.alignment);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(formula, c.formula);
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(totals, c.totals);
    }
}

TEST(FormColumnTest, ComposeWritesEveryPartAndParsesBack) {
    CFormColumn col;
    col.nType = 105;
    // The empty alignment is written as LEFT, and totals 1 with kind 2 become the part 12.
    col.ComposeDescriptor(QStringLiteral("金额"), QStringLiteral("NUMBER"), QString(), 2,
                          QStringLiteral("#c1/2"), -3, 1);
    EXPECT_EQ(col.sFormula, QStringLiteral("金额/NUMBER/LEFT/12/-3/#c1/2"));
    EXPECT_EQ(col.nType, 100); // a computed column has no data of its own

    col.nType = 7;
    // An empty pattern is composed as STRING, whereas ParseDescriptor reads an empty one as
    // MDBSTRING. Totals 1 is passed but written as 0, because the column is not a number.
    col.ComposeDescriptor(QStringLiteral("名称"), QString(), QStringLiteral("MID"), 5, QString(), 0, 1);
    EXPECT_EQ(col.sFormula, QStringLiteral("名称/STRING/MID/00/0/"));
    EXPECT_EQ(col.nType, 7); // kind 5 is written as 0 and, like it, keeps the data code

    QString name, pattern, alignment, formula;
    int kind = 0, scale = 0, totals = 0;
    // The formula contains a slash itself, so this checks that reading does not cut it off at #c1.
    col.sFormula = QStringLiteral("金额/NUMBER/RIGHT/12/-3/#c1/2");
    col.ParseDescriptor(name, pattern, alignment, kind, formula, scale, totals);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(totals, 1);
    EXPECT_EQ(scale, -3);
    EXPECT_EQ(formula, QStringLiteral("#c1/2"));
}

class FormDefinitionTest : public YearFileFixture {};

TEST_F(FormDefinitionTest, StoreAndLoadRoundTripWithPageTotalsMarkerAndQuotes) {
    // The quotes in the name must survive being written to and read from the table.
    CFormDefinition def = SampleDefinition(Db(), 101, 0, QStringLiteral("汇总表 'A'"));
    def.bPageTotals = 1;
    def.nOpen = kOpenUserForm;
    def.Store();
    // The page totals flag has no column of its own in this check: it shows up as a tab in front
    // of the stored name. Trim leaves the tab in place because it strips spaces.
    EXPECT_EQ(QueryStringValue(Db(), "SELECT Trim(sFna) FROM TqFormList WHERE nFlag=101"),
              QStringLiteral("\t汇总表 'A'"));

    CFormDefinition back;
    back.SetKeys(&Db(), 101, 0);
    ASSERT_TRUE(back.LoadAll());
    EXPECT_EQ(back, def);
    // Loading has to turn the tab back into the flag and take it off the name; otherwise the next
    // Store would start from a name that already carries the marker.
    EXPECT_EQ(back.bPageTotals, 1);
    EXPECT_EQ(back.sFna, QStringLiteral("汇总表 'A'"));

    // Form 7 was never stored, so loading its list row reports false and leaves the name empty.
    CFormDefinition none;
    none.SetKeys(&Db(), 101, 7);
    EXPECT_FALSE(none.LoadListRow());
    EXPECT_TRUE(none.sFna.isEmpty());
}

TEST_F(FormDefinitionTest, NotesAreReadByLineThenPositionAcrossThePage) {
    CFormDefinition def = SampleDefinition(Db(), 120, 0, QStringLiteral("表"));
    def.m_headNotes.clear();
    CFormHeadNote n;
    // The expected order follows the last three digits: 1005, 2050 and 1095 sort as 5, 50 and 95.
    // Sorting by the whole number would put 2050 last.
    for (int pecent : {1095, 2050, 1005}) {
        n.Set(0, 0, pecent, 1, 1, QString::number(pecent), QString());
        def.m_headNotes << n;
    }
    // This note goes in at the front of the list but must come back last, although its 1001 has
    // the smallest position. Its first argument, 1, therefore outranks the position when the notes
    // are ordered.
    n.Set(1, 0, 1001, 0, 0, QStringLiteral("foot"), QString());
    def.m_headNotes.prepend(n);
    def.Store();
    CFormDefinition back;
    back.SetKeys(&Db(), 120, 0);
    ASSERT_EQ(back.LoadHeadNotes(), 4);
    QStringList order;
    for (const CFormHeadNote &note : back.m_headNotes)
        order << note.sNote;
    EXPECT_EQ(order, (QStringList{"1005", "2050", "1095", "foot"}));
    EXPECT_EQ(back.CountNoteLines(1, false), 0); // the foot note is not in use
    EXPECT_EQ(back.CountNoteLines(1, true), 1);
}

TEST_F(FormDefinitionTest, ASaveThatFailsHalfWayLeavesTheOldRows) {
    CFormDefinition def = SampleDefinition(Db(), 100, 0, QStringLiteral("记账凭证"));
    def.Store();

    CFormDefinition changed = def;
    // The new name would show up in the reloaded form if the list row were kept while the column
    // rows failed.
    changed.sFna = QStringLiteral("新名称");
    CFormColumn tooLong;
    tooLong.Set(103, 1010, 0, 0, QString(300, QLatin1Char('x'))); // wider than the column
    changed.m_columns << tooLong;
    EXPECT_THROW(changed.Store(), platform::DbError);
    // The failed Store must also close its transaction, or later writes on this connection would
    // join it.
    EXPECT_FALSE(Db().InTransaction());

    CFormDefinition back;
    back.SetKeys(&Db(), 100, 0);
    ASSERT_TRUE(back.LoadAll());
    EXPECT_EQ(back, def);
}

TEST_F(FormDefinitionTest, OneDefaultFormPerKindWithoutTouchingTheUserMarks) {
    // No stored form: form 0 is made the default.
    CFormDefinition fresh = SampleDefinition(Db(), 140, 9, QStringLiteral("收支表"));
    // The object starts on form 9, which has no row. SelectOpenForm moves it to form 0 and writes
    // the list row that the query below reads.
    fresh.SelectOpenForm();
    EXPECT_EQ(fresh.nForm, 0);
    EXPECT_EQ(QueryIntValue(Db(), "SELECT nOpen+0 FROM TqFormList WHERE nFlag=140 AND nForm=0"),
              kOpenDefault);

    // Forms 0, 1 and 2 all marked as the default (1 and 2 also the operator's own): the first
    // found keeps the mark, the others lose it and stay user forms.
    for (int form : {0, 1, 2}) {
        CFormDefinition d = SampleDefinition(Db(), 101, form, QStringLiteral("表%1").arg(form));
        // The marks add up: the default counts 2 and the user form 1. Form 0 is stored with 2,
        // forms 1 and 2 with 3.
        d.nOpen = kOpenDefault + (form ? kOpenUserForm : 0);
        d.Store();
    }
    CFormDefinition def;
    // The keys name form 2, yet LoadOpenForm switches the object to the form that holds the
    // default mark.
    def.SetKeys(&Db(), 101, 2);
    ASSERT_TRUE(def.LoadOpenForm());
    EXPECT_EQ(def.nForm, 0);
    // A value of 2 or more means the default mark is set, with or without the user mark. Forms 1
    // and 2 drop from 3 to 1.
    EXPECT_EQ(Count(Db(), "SELECT Count(*) FROM TqFormList WHERE nFlag=101 AND nOpen>=2"), 1);
    EXPECT_EQ(Count(Db(), "SELECT Count(*) FROM TqFormList WHERE nFlag=101 AND nOpen=1"), 2);

    // Nothing marked: form 0 becomes the default.
    Db().Execute("UPDATE TqFormList SET nOpen=1 WHERE nFlag=101", platform::dbFailOnError);
    def.SelectOpenForm();
    EXPECT_EQ(def.nForm, 0);
    // The default mark is added to the user mark already there: 1 + 2 = 3.
    EXPECT_EQ(QueryIntValue(Db(), "SELECT nOpen+0 FROM TqFormList WHERE nFlag=101 AND nForm=0"), 3);
}

TEST_F(FormDefinitionTest, DeleteAndRenumberMovesLaterFormsWithTheirSettingsAndOpenParameters) {
    // The open parameters live in a second database, so DeleteAndRenumber is handed it separately
    // and must renumber in both.
    std::unique_ptr<platform::Database> params = File().CreateSibling(QStringLiteral("norvan.PST"), 2026);
    for (int form : {0, 1, 2}) {
        CFormDefinition d = SampleDefinition(Db(), 145, form, QStringLiteral("格式%1").arg(form));
        d.Store();
        CFormPageSettings s;
        // Row count, widths, font height and parameter text all include the form number, so the
        // values found later under number 1 show which form they came from.
        s.PageRow = 20 + form;
        s.SetColumnWidths({10 + form, 20 + form});
        s.m_fonts[2].lfHeight = -10 - form;
        s.Save(&Db(), 145, QString::number(form));
        CSysCsRecord(params.get())
            .SaveOrderedList(9000, 145, form, {QStringLiteral("参数%1").arg(form)}, params.get());
    }
    // Another kind's form 2 stays where it is.
    SampleDefinition(Db(), 146, 2, QStringLiteral("别的")).Store();
    CSysCsRecord(params.get()).SaveOrderedList(9000, 146, 2, {QStringLiteral("别的")}, params.get());

    CFormDefinition def;
    // The object stands on form 2 while form 1 is removed, so its own number has to follow the
    // shift down to 1.
    def.SetKeys(&Db(), 145, 2);
    def.DeleteAndRenumber(1, params.get());
    EXPECT_EQ(def.nForm, 1);

    EXPECT_EQ(Count(Db(), "SELECT Count(*) FROM TqFormList WHERE nFlag=145"), 2);
    EXPECT_EQ(QueryStringValue(Db(), "SELECT Trim(sFna) FROM TqFormList WHERE nFlag=145 AND nForm=1"),
              QStringLiteral("格式2"));
    // Form 2's rows now belong to number 1, so none may remain under the old number in the tables
    // that hold the form's parts.
    for (const char *table : {"TqFormFormula", "TqFormTopWord", "TqFormHeadNote"})
        EXPECT_EQ(
            Count(Db(), QStringLiteral("SELECT Count(*) FROM %1 WHERE nFlag=145 AND nForm=2").arg(table)), 0)
            << table;
    CFormPageSettings moved;
    moved.Load(&Db(), 145, QStringLiteral("1"));
    // 22 is 20 + 2, the value saved for the former form 2; the removed form 1 had 21.
    EXPECT_EQ(moved.PageRow, 22);
    EXPECT_EQ(moved.m_widths, (QList<int>{12, 22}));
    EXPECT_EQ(moved.m_fonts[2].lfHeight, -12);
    EXPECT_EQ(Count(Db(), "SELECT Count(*) FROM TQPAGESET WHERE nFlag=145"), 2);
    EXPECT_EQ(Count(Db(), "SELECT Count(*) FROM TQFONT WHERE nFlag=145 AND sFieldMode='2'"), 0);
    EXPECT_EQ(Count(Db(), "SELECT Count(*) FROM TqFormList WHERE nFlag=146 AND nForm=2"), 1);

    QStringList texts;
    CSysCsRecord access(params.get());
    access.LoadOrderedList(9000, 145, 1, texts);
    EXPECT_EQ(texts, QStringList{QStringLiteral("参数2")});
    // The list still holds the text from the previous call, so a load that finds nothing must
    // empty it.
    access.LoadOrderedList(9000, 145, 2, texts);
    EXPECT_TRUE(texts.isEmpty());
    access.LoadOrderedList(9000, 146, 2, texts);
    EXPECT_EQ(texts, QStringList{QStringLiteral("别的")});
}
