// System tables, default rows and the broadcasts to every module.
#include "app/SystemTables.h"
#include "app/DataAccess.h"
#include "app/ModuleBroadcasts.h"
#include "app/SysCsRecord.h"
#include "app/TqDataType.h"
#include "tests/support/YearFileFixture.h"

using platform::dbFailOnError;

namespace {

// A module that answers the broadcasts the way a test wants and notes being asked.
class TestModule : public CTqDataType {
public:
    // The number names the module's table and prefixes its rights, so modules used in one file
    // need different numbers.
    explicit TestModule(int no) {
        m_nModuleNo = no;
        AddFetchFamily();
    }
    void CreateOrUpgradeSchema(platform::Database &db) override {
        db.Execute(QStringLiteral("CREATE TABLE M%1(OPNO CHAR(3),N LONG)").arg(m_nModuleNo), dbFailOnError);
    }
    // Stores the year in N, so a test can see which year reached the module.
    void WriteDefaultRows(platform::Database &db, int year) override {
        db.Execute(QStringLiteral("Insert Into M%1(OPNO,N) Values('101',%2)").arg(m_nModuleNo).arg(year),
                   dbFailOnError);
    }
    // The codes have two digits here; the broadcast puts the module number before them, so 14
    // becomes 0114 for module 1 and 0614 for module 6.
    void GetRights(QStringList &codes, QStringList &names) override {
        codes << "14"
              << "15";
        names << "a"
              << "b";
    }
    // 0001 is already a system right and must not appear twice; 0002 is new, but is offered by
    // each test module and must still be listed once.
    void AddSystemRights(QStringList &codes, QStringList &names) override {
        codes << "0002"
              << "0001";
        names << QStringLiteral("外币账户设置") << "dup";
    }
    // Names the module's OPNO column as holding operator codes. For another key nothing is added,
    // so no value of that key counts as referenced here.
    void GetReferencingFields(QString key, QStringList &tables, QStringList &columns) override {
        if (key.compare("OPR", Qt::CaseInsensitive) == 0) {
            tables << QStringLiteral("M%1").arg(m_nModuleNo);
            columns << "OPNO";
        }
    }
    // 9 is already taken by a system operation and must lose to it, while 20 is free and must be
    // added.
    void AddSharedOperationNames(QList<int> &ids, QStringList &names) override {
        ids << 9 << 20;
        names << "module 9" << QStringLiteral("外币账户设置");
    }
    bool CanChangeBusinessMonths(int, QString, QString) override {
        ++asked;
        return allow;
    }
    void OnBusinessMonthsChanged(int month, QString, QString) override { changed = month; }
    // Knows the one function named by knows.
    void AddFetchFamily() {
        // The lambda reads knows when it is called, so a test can set it after construction.
        // Returning 0 passes the question on to the next module and 1 ends the search.
        m_fetchFunctions.AddFamily([this](const CFetchCall &c, QString &result, int *) {
            ++asked;
            if (c.name != knows)
                return 0;
            result = QStringLiteral("from %1").arg(m_nModuleNo);
            return 1;
        });
    }
    void CopyTablesToNewYear(platform::Database &, platform::Database &) override { ++copied; }

    bool allow = true;
    // Counts both the month questions and the fetch calls, so a test that needs the count of one
    // kind should use a fresh module.
    int asked = 0;
    int changed = 0;
    int copied = 0;
    QString knows;
};

} // namespace

class SystemTablesTest : public YearFileFixture {};

TEST_F(SystemTablesTest, NewYearFileHoldsEverySystemTableAndItsDefaultRows) {
    for (const char *table :
         {"SYSTAB", "SYSCSTAB", "OPR", "PWR", "TqFormList", "TqFormFormula", "TqFormTopWord",
          "TqFormHeadNote", "TQVAR", "TQPAGESET", "FIELDWIDTH", "TQFONT"})
        EXPECT_TRUE(Db().HasTable(table)) << table;
    EXPECT_EQ(Db().GetTableDef("TQPAGESET").fields.size(), 21);
    EXPECT_EQ(Db().GetTableDef("TQFONT").fields.size(), 17);

    EXPECT_EQ(QueryStringValue(Db(), "Select Rtrim(NA) From SYSTAB"), QStringLiteral("××单位"));
    EXPECT_EQ(QueryStringValue(Db(), "Select Rtrim(JT) From SYSTAB"), "031");
    EXPECT_EQ(QueryStringValue(Db(), "Select Rtrim(NA) From OPR Where OPNO='101'"), QStringLiteral("管理员"));
    // Both default operators start without a password; an empty text and Null are counted alike.
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From OPR Where Rtrim(PSD)='' Or PSD Is Null"), 2);
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From PWR Where OPNO='101'"), 1);
    EXPECT_EQ(QueryStringValue(Db(), "Select Rtrim(PWR) From PWR Where OPNO='101'"), "0001");
    // 102 holds every system right but the administrator's own.
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From PWR Where OPNO='102'"), 5);
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From PWR Where OPNO='102' And PWR='0001'"), 0);

    // The password column holds a salted hash text.
    const QString hash = QString(100, QLatin1Char('h'));
    Db().Execute("Update OPR Set PSD='" + hash + "' Where OPNO='102'", dbFailOnError);
    EXPECT_EQ(QueryStringValue(Db(), "Select Rtrim(PSD) From OPR Where OPNO='102'"), hash);
}

TEST_F(SystemTablesTest, BusinessMonthCalendar) {
    CSysCsRecord rec(&Db());
    CSysCsRecordArray rows;
    // Twelve first days, one for each month, and the last day of the year as number 13. The array
    // counts from 0, so rows[10] is November.
    ASSERT_EQ(rec.LoadGroup(4, rows), 13);
    EXPECT_EQ(rows[0].CsNa, QStringLiteral("一月起始日"));
    EXPECT_EQ(rows[0].CsVal, "20260101");
    EXPECT_EQ(rows[10].CsNa, QStringLiteral("十一月起始日"));
    EXPECT_EQ(rows[11].CsVal, "20261201");
    EXPECT_EQ(rows[12].CsNa, QStringLiteral("十二月结束日"));
    EXPECT_EQ(rows[12].CsVal, "20261231");
    // The file already has a calendar for 2026. Still 13 rows afterwards, now ending in 2030, show
    // that the old one is replaced and not added to.
    CreateDefaultBusinessMonths(Db(), 2030);
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From SysCsTab Where Cs=4"), 13);
    EXPECT_EQ(rec.GetValue(4, 13), "20301231");
}

TEST_F(SystemTablesTest, CreatingTwiceFailsAndCreatesNothing) {
    auto db = File().CreateEmpty("again.hsd");
    db->Execute("CREATE TABLE SYSTAB(NA CHAR(40))", dbFailOnError);
    // SYSTAB exists already, so creating the set must fail. The table list below shows that no
    // other system table is left behind by the attempt.
    EXPECT_THROW(broadcast::CreateSystemTables(*db, {}), platform::DbError);
    EXPECT_EQ(db->GetTableNames(), QStringList({"SYSTAB"}));
}

TEST_F(SystemTablesTest, RightsListDecidesOperator102) {
    auto db = File().CreateEmpty("one.hsd");
    CreateSystemTableSet(*db);
    // The only right in the list is 0001, which operator 102 is not given. He therefore ends with
    // no rights at all, though both operators are still created.
    InsertSystemDefaultRows(*db, 2026, {"0001"});
    EXPECT_EQ(QueryCount(*db.get(), "Select Count(*) From PWR Where OPNO='102'"), 0);
    EXPECT_EQ(QueryCount(*db.get(), "Select Count(*) From OPR"), 2);
}

TEST_F(SystemTablesTest, ModulesCreateAndFillTheirTablesInTheSameFile) {
    TestModule accounting(1), payroll(6);
    // The year file is built with both modules, so each creates its own table and writes its
    // default row into the one file.
    TestYearFile file(2026, {&accounting, &payroll});
    EXPECT_EQ(QueryIntValue(file.Db(), "Select Max(N) From M6"), 2026);

    QStringList codes, names;
    broadcast::GetRights(codes, names, {&accounting, &payroll});
    // The order is the six system rights, then the right the modules add to the system's, then
    // each module's own in module order.
    EXPECT_EQ(codes, QStringList({"0001", "0006", "0003", "0004", "0005", "0007", "0002", "0114", "0115",
                                  "0614", "0615"}));
    EXPECT_EQ(names.size(), codes.size());
    // Operator 102 gets module rights too: of the 11 codes only 0001 is held back, which leaves
    // 10.
    EXPECT_EQ(QueryCount(file.Db(), "Select Count(*) From PWR Where OPNO='102'"), codes.size() - 1);
}

TEST_F(SystemTablesTest, ValueReferencesAcrossModules) {
    TestModule a(1), b(2);
    TestYearFile file(2026, {&a, &b});
    platform::Database &db = file.Db();
    const broadcast::ModuleList modules{&a, &b};
    // Both modules' default rows hold '101', so one row found in either table is enough to make
    // the value referenced.
    EXPECT_FALSE(broadcast::IsValueUnreferenced(db, "OPR", "101", nullptr, modules));
    EXPECT_TRUE(broadcast::IsValueUnreferenced(db, "OPR", "103", nullptr, modules));
    // Spliced in unquoted, this text would match every row and the value would seem to be in use.
    EXPECT_TRUE(broadcast::IsValueUnreferenced(db, "OPR", "x' Or 'a'='a", nullptr, modules));
    // With a number the column is compared with the bare number.
    db.Execute("Insert Into M2(OPNO,N) Values('7',1)", dbFailOnError);
    const int seven = 7, eight = 8;
    // When a number is given the text argument is left empty; the 7 finds the row whose OPNO was
    // stored as '7'.
    EXPECT_FALSE(broadcast::IsValueUnreferenced(db, "OPR", QString(), &seven, modules));
    EXPECT_TRUE(broadcast::IsValueUnreferenced(db, "OTHER", "101", nullptr, modules));

    // One call must change every module's table: M1 and M2 each had one row with 101 and each has
    // one with 105 afterwards.
    broadcast::UpdateValueReferences(db, "OPR", "101", "105", nullptr, nullptr, modules);
    EXPECT_EQ(QueryCount(db, "Select Count(*) From M1 Where OPNO='105'"), 1);
    EXPECT_EQ(QueryCount(db, "Select Count(*) From M2 Where OPNO='105'"), 1);
    broadcast::UpdateValueReferences(db, "OPR", QString(), QString(), &seven, &eight, modules);
    // The row now holds 8, so nothing refers to 7 any more.
    EXPECT_TRUE(broadcast::IsValueUnreferenced(db, "OPR", QString(), &seven, modules));
}

TEST_F(SystemTablesTest, ReferencesWithQuotesAndPatternCharactersFindOnlyTheirOwnRows) {
    TestModule a(1);
    TestYearFile file(2026, {&a});
    platform::Database &db = file.Db();
    const broadcast::ModuleList modules{&a};
    // A lone quote, a quote inside a text, a QString::arg placeholder and the wildcards of Like.
    // Each must be found and changed as plain text.
    const QStringList values{"'", "a'b", "%1", "*", "?", "1?"};
    for (const QString &v : values)
        db.Execute("Insert Into M1(OPNO,N) Values(?,0)", {v}, dbFailOnError);
    // None of these is stored, yet each would be found by a loose comparison: "a*" as a pattern
    // matches "a'b", and "1" is the start of "1?" and of the default 101.
    for (const char *absent : {"''", "%", "a*", "1"})
        EXPECT_TRUE(broadcast::IsValueUnreferenced(db, "OPR", absent, nullptr, modules)) << absent;
    for (int i = 0; i < values.size(); ++i) {
        EXPECT_FALSE(broadcast::IsValueUnreferenced(db, "OPR", values[i], nullptr, modules));
        // Each value is renamed to its index while the others are still in the table, so a match
        // too wide shows in the final list. Taken as a pattern, "?" at index 4 would also catch
        // the rows already renamed to 0 to 3.
        broadcast::UpdateValueReferences(db, "OPR", values[i], QString::number(i), nullptr, nullptr, modules);
    }
    QStringList left;
    platform::Recordset(&db).Scan("Select OPNO From M1 Order By OPNO", [&left](const platform::RowView &row) {
        left << row.GetTrimmedText(0).trimmed();
    });
    // The six indexes and the untouched 101 of the default row, in text order, which puts 101
    // between 1 and 2.
    EXPECT_EQ(left, QStringList({"0", "1", "101", "2", "3", "4", "5"}));
}

TEST_F(SystemTablesTest, OperationNamesKeepTheFirstOfEachNumber) {
    TestModule m(1);
    QList<int> ids;
    QStringList names;
    broadcast::GetOperationNames(ids, names, {&m});
    ASSERT_EQ(ids.size(), names.size());
    // The module offers two numbers, but 9 is already taken, so only 20 raises the 22 to 23.
    EXPECT_EQ(ids.size(), 23); // the system's 22 operations and the module's own
    EXPECT_EQ(ids.count(9), 1);
    EXPECT_EQ(names[ids.indexOf(9)], QStringLiteral("整理日志文件"));
    // The system's operations keep their listed order and are not sorted by number: 19 follows 7.
    // What the module adds comes last.
    EXPECT_EQ(ids.mid(0, 8), QList<int>({0, 1, 2, 3, 5, 6, 7, 19}));
    EXPECT_EQ(ids.last(), 20);
}

TEST_F(SystemTablesTest, BusinessMonthAndFetchBroadcastsStopAtTheFirstAnswer) {
    TestModule a(1), b(2), c(3);
    b.allow = false;
    EXPECT_FALSE(broadcast::CanChangeBusinessMonths(3, "20260305", "20260301", {&a, &b, &c}));
    // b refuses, so c behind it is never asked. Without b the same question is allowed.
    EXPECT_EQ(c.asked, 0);
    EXPECT_TRUE(broadcast::CanChangeBusinessMonths(3, "20260305", "20260301", {&a, &c}));
    broadcast::OnBusinessMonthsChanged(4, "20260405", "20260401", {&a, &c});
    // A notice of a change has no answer to stop at, so it must reach the last module as well.
    EXPECT_EQ(c.changed, 4);

    TestModule d(1), e(2), f(3);
    e.knows = "fs";
    f.knows = "fs";
    QString result;
    int type = 0;
    EXPECT_EQ(broadcast::EvaluateFetchFunction(nullptr, "nobody", "", result, &type, {&d, &e, &f}), 0);
    // d does not know the function and passes it on. Both e and f do, and "from 2" shows that the
    // earlier one in the list answered.
    EXPECT_EQ(broadcast::EvaluateFetchFunction(nullptr, "fs", "", result, &type, {&d, &e, &f}), 1);
    EXPECT_EQ(result, "from 2");
    EXPECT_TRUE(broadcast::AllowSubjectCode("SUBT", "1001"));

    // The lists start filled. They come back empty because the broadcast clears them first and
    // this module adds no print fields.
    QList<int> ids{1};
    QStringList names{"x"};
    broadcast::CollectPrintFields(0, -1, ids, names, Db(), {&d});
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(SystemTablesTest, CopySystemTablesIntoANewYearFile) {
    TestModule m(1);
    // Makes the source differ from the defaults: a third operator with two rights, so the counts
    // below can only come from copying.
    File().AddOperator("103", QStringLiteral("张三"), {"0003", "0114"});
    CSysCsRecord rec(&Db());
    CSysCsRecord row;
    // The value begins with two blanks, which must survive the copy; trimming on the way would
    // change the stored text.
    row.Set(9000, 5, "0", "  0abc");
    rec.Insert(row);

    auto target = File().CreateEmpty("2027.hsd");
    // The tables must exist before the copy, but no default rows are written, so every row found
    // in the target was copied.
    CreateSystemTableSet(*target);
    broadcast::CopySystemTables(Db(), *target, {&m});
    EXPECT_EQ(m.copied, 1);
    EXPECT_EQ(QueryCount(*target.get(), "Select Count(*) From OPR"), 3);
    EXPECT_EQ(QueryCount(*target.get(), "Select Count(*) From PWR Where OPNO='103'"), 2);
    EXPECT_EQ(QueryCount(*target.get(), "Select Count(*) From SysCsTab Where Cs=4"), 13);
    EXPECT_EQ(CSysCsRecord(target.get()).GetValue(9000, 5), "  0abc");
    EXPECT_EQ(QueryCount(*target.get(), "Select Count(*) From SYSTAB"), 0); // the header is not copied
}
