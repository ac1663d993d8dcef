// Operators and rights on a real year data file: the rights list, what each rights tab shows,
// grants and revokes with their log rows, the proposed code, adding, renaming, renumbering
// (every reference moves, or nothing does) and deleting operators.
#include "admin/OperatorRights.h"

#include "app/TqDataType.h"
#include "tests/admin/AdminFixture.h"

namespace {

// A module with rights of its own, a shared right and the columns that hold operator codes.
class RightsModule : public CTqDataType {
public:
    // tables and columns are parallel lists: entry i of one belongs with entry i of the other, so
    // they must have the same length. The three defaulted lists let a module declare rights
    // without sharing any or holding operator codes.
    RightsModule(int nModule, QStringList codes, QStringList names, QStringList shared = {},
                 QStringList tables = {}, QStringList columns = {})
        : m_codes(std::move(codes)), m_names(std::move(names)), m_shared(std::move(shared)),
          m_tables(std::move(tables)), m_columns(std::move(columns)) {
        m_nModuleNo = nModule;
    }
    // Appends instead of assigning, because the same two lists collect the rights of several
    // modules. Each code here has only two digits; the full list shows it behind the module
    // number, so "26" of module 1 becomes "0126".
    void GetRights(QStringList &codes, QStringList &names) override {
        codes += m_codes;
        names += m_names;
    }
    // These codes already have all four digits. The name is fixed, so two modules that pass the
    // same code offer an identical entry, which the combined list has to reduce to one.
    void AddSystemRights(QStringList &codes, QStringList &names) override {
        for (const QString &code : m_shared) {
            codes << code;
            names << QStringLiteral("外币账户设置");
        }
    }
    // Answers only for the key "OPR" and leaves both lists alone for anything else. A table with
    // two operator columns must appear twice, once beside each column name.
    void GetReferencingFields(QString key, QStringList &tables, QStringList &columns) override {
        if (key == QLatin1String("OPR")) {
            tables += m_tables;
            columns += m_columns;
        }
    }
    QStringList m_codes, m_names, m_shared, m_tables, m_columns;
};

// Runs the tests with two small modules in place of real ones. Their declared codes and columns
// are what the rights list, the renumbering and the deletion work from, so changing a module's
// arguments changes the expected values in several tests.
class OperatorRightsTest : public LoggedInAdminFixture {
protected:
    // Hands out the addresses of members, so the fixture keeps ownership and the receiver must not
    // delete them. Module 1 comes first, which puts "0126" and "0117" before "0204" and makes PX
    // the last referencing table.
    QList<CTqDataType *> AppModules() override { return {&m_accounting, &m_books}; }
    CRightsList Rights() {
        CRightsList list;
        m_app->GetRights(list.codes, list.names);
        return list;
    }
    // Marks a checked row with a trailing "+", so that comparing one string list covers the names,
    // their order and their check state together.
    static QStringList Names(const QList<CRightRow> &rows) {
        QStringList names;
        for (const CRightRow &row : rows)
            names << row.strName + (row.bChecked ? QStringLiteral("+") : QString());
        return names;
    }
    // The tables match what the two modules declare, and start empty. Tests that need references
    // call this first and then insert their own rows.
    void CreateReferencingTables() {
        for (const char *sql :
             {"CREATE TABLE CERDIR(CNO LONG,opp CHAR(3),opn CHAR(3))",
              "CREATE TABLE P0(CNO LONG,opno CHAR(3))", "CREATE TABLE PX(XNO LONG,opno CHAR(3))"})
            Db().Execute(QString::fromLatin1(sql), platform::dbFailOnError);
    }

    // "26" stands before "17" on purpose of order: the list must keep the declared sequence, not
    // sort it. CERDIR is named twice because both opp and opn hold operator codes.
    RightsModule m_accounting{1,
                              {"26", "17"},
                              {QStringLiteral("凭证录入"), QStringLiteral("凭证复核")},
                              {"0002"},
                              {"CERDIR", "CERDIR", "P0"},
                              {"opp", "opn", "opno"}};
    // Shares "0002" with the first module, which gives the rights list a duplicate to drop.
    RightsModule m_books{2, {"04"}, {QStringLiteral("记账")}, {"0002"}, {"PX"}, {"opno"}};
};

TEST_F(OperatorRightsTest, TheRightsListKeepsTheFirstSharedCodeThenAddsModuleCodes) {
    const CRightsList list = Rights();
    // "0002" is offered by both modules but appears once, after the six other "00" codes. The
    // module codes follow in module order, each as two digits of module number plus two of its
    // own: 2 and "04" give "0204".
    EXPECT_EQ(list.codes,
              (QStringList{"0001", "0006", "0003", "0004", "0005", "0007", "0002", "0126", "0117", "0204"}));
    // Codes and names are matched by index, so a duplicate dropped from one list must be dropped
    // from the other. Index 9 is the last entry and would show a shift.
    EXPECT_EQ(list.names.size(), list.codes.size());
    EXPECT_EQ(list.names[0], QStringLiteral("系统管理"));
    EXPECT_EQ(list.names[6], QStringLiteral("外币账户设置"));
    EXPECT_EQ(list.names[9], QStringLiteral("记账"));
}

TEST_F(OperatorRightsTest, EachTabShowsItsCodesAndTheAdministratorOnlyItsOwnRight) {
    File().AddOperator("103", QStringLiteral("李四"), {"0006", "0117"});
    const CRightsList list = Rights();
    struct Case {
        const char *prefix;
        const char *opno;
        QStringList names;
    };
    // A tab takes the codes that begin with its prefix. For 103 the "00" tab leaves out 系统管理
    // (0001), which is not offered to ordinary operators. For 101 the prefix makes no difference,
    // and a prefix without codes, such as "04", gives an empty tab.
    const Case cases[] = {
        {"00",
         "103",
         {QStringLiteral("数据备份+"), QStringLiteral("数据关系检测"), QStringLiteral("数据关系主题操纵"),
          QStringLiteral("特殊打印设置"), QStringLiteral("SQL语言数据维护"), QStringLiteral("外币账户设置")}},
        {"01", "103", {QStringLiteral("凭证录入"), QStringLiteral("凭证复核+")}},
        {"02", "103", {QStringLiteral("记账")}},
        {"04", "103", {}},
        {"00", "101", {QStringLiteral("系统管理+")}},
        {"02", "101", {QStringLiteral("系统管理+")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Names(BuildRightsTab(list, c.prefix, c.opno, Db())), c.names) << c.prefix << " " << c.opno;
}

TEST_F(OperatorRightsTest, GrantsAndRevokesAreWholeCodesAndLoggedOnceWritten) {
    File().AddOperator("103", QStringLiteral("李四"), {});
    EXPECT_TRUE(
        SetOperatorRight(Db(), "103", QStringLiteral("李四"), "0104", QStringLiteral("甲"), true, Log()));
    EXPECT_TRUE(
        SetOperatorRight(Db(), "103", QStringLiteral("李四"), "0203", QStringLiteral("乙"), true, Log()));
    // Starts as true so that the false expected below can only come from the call. The return
    // value is still true: the operator holds the right as asked, even though nothing was written.
    bool changed = true;
    EXPECT_TRUE(SetOperatorRight(Db(), "103", QStringLiteral("李四"), "0203", QStringLiteral("乙"), true,
                                 Log(), &changed)); // held already: nothing written, nothing logged
    EXPECT_FALSE(changed);
    EXPECT_EQ(Column("SELECT PWR FROM PWR WHERE OPNO='103' ORDER BY PWR"), (QStringList{"0104", "0203"}));

    // The session must belong to 103 before HasRight can answer for that operator.
    Login("103");
    EXPECT_TRUE(Session().HasRight("0104"));
    EXPECT_TRUE(Session().HasRight("0203"));
    // Written together the two codes read "01040203", which contains "0402" from the third
    // character on. A plain substring search would therefore report a right that was never
    // granted.
    EXPECT_FALSE(Session().HasRight("0402")); // not a piece of "0104 0203"
    EXPECT_FALSE(Session().HasRight("04"));

    EXPECT_TRUE(
        SetOperatorRight(Db(), "103", QStringLiteral("李四"), "0104", QStringLiteral("甲"), false, Log()));
    EXPECT_EQ(Column("SELECT PWR FROM PWR WHERE OPNO='103'"), QStringList{"0203"});
    // The administrator's rights, a code that is no code and the administrator's right stay.
    EXPECT_FALSE(SetOperatorRight(Db(), "101", QStringLiteral("管理员"), "0001", QStringLiteral("系统管理"),
                                  false, Log()));
    // A right is stored as a four-digit code, so the two digits of a tab prefix are refused.
    EXPECT_FALSE(
        SetOperatorRight(Db(), "103", QStringLiteral("李四"), "01", QStringLiteral("x"), true, Log()));
    EXPECT_FALSE(SetOperatorRight(Db(), "103", QStringLiteral("李四"), "0001", QStringLiteral("系统管理"),
                                  true, Log()));
    EXPECT_EQ(Column("SELECT PWR FROM PWR WHERE OPNO='101'"), QStringList{"0001"});

    // Seven calls leave three notes: the repeated grant and the three refusals add none. The
    // argument of LogNotes is not a row limit, since LogNotes(3) yields four notes in the password
    // test.
    EXPECT_EQ(LogNotes(10),
              (QStringList{QStringLiteral("为操作员(103)授权：甲"), QStringLiteral("为操作员(103)授权：乙"),
                           QStringLiteral("取消操作员(103)的操作权：甲")}));

    // A grant that fails is not logged.
    Db().Execute("DROP TABLE PWR", platform::dbFailOnError);
    EXPECT_THROW(SetOperatorRight(Db(), "103", QStringLiteral("李四"), "0006", QStringLiteral("数据备份"),
                                  true, Log()),
                 platform::DbError);
    EXPECT_EQ(LogNotes(10).size(), 3);
}

TEST_F(OperatorRightsTest, TheNextCodeFollowsTheHighest) {
    EXPECT_EQ(ProposeNextOperatorCode(Db()), "103");
    File().AddOperator("105", QStringLiteral("王五"), {});
    // The proposal is the highest code plus one, so 105 leads to 106 and the free codes 103 and
    // 104 are passed over.
    EXPECT_EQ(ProposeNextOperatorCode(Db()), "106");
    File().AddOperator("998", QStringLiteral("甲"), {});
    EXPECT_EQ(ProposeNextOperatorCode(Db()), "999");
    File().AddOperator("999", QStringLiteral("乙"), {});
    // The codes in use are now 101, 102, 105, 998 and 999. With no three-digit number left above
    // the highest, the search starts from the low end and finds 103.
    EXPECT_EQ(ProposeNextOperatorCode(Db()), "103"); // past 999 the first gap
    Db().Execute("DELETE FROM OPR", platform::dbFailOnError);
    // An empty table has no highest code to count from, and numbering begins at 101.
    EXPECT_EQ(ProposeNextOperatorCode(Db()), "101");
}

TEST_F(OperatorRightsTest, AddingAndChangingAreCheckedInOrder) {
    const broadcast::ModuleList modules = m_app->GetDataTypes();
    struct Case {
        bool bNew;
        const char *oldCode;
        const char *code;
        QString name;
        OperatorEditResult expected;
        // Used by each case that gives no old name, which suits the edits of 103. The edit of 101
        // must supply its own.
        QString oldName = QStringLiteral("O'Brien"); // as the dialog loaded it
    };
    // The cases share one data file and depend on their order: 103 has to be added before the rows
    // that edit it. Code "99" with an empty name yields CodeTooSmall, which shows that the code is
    // checked before the name. Text that is not a number also counts as too small, and a name of
    // blanks counts as empty.
    const Case cases[] = {
        {true, "", "99", QStringLiteral("张三"), OperatorEditResult::CodeTooSmall},
        {true, "", "abc", QStringLiteral("张三"), OperatorEditResult::CodeTooSmall},
        {true, "", "99", QString(), OperatorEditResult::CodeTooSmall},
        {true, "", "103", QStringLiteral("  "), OperatorEditResult::NameEmpty},
        {true, "", "103", QStringLiteral("张三李四王五赵六钱"), OperatorEditResult::NameTooWide},
        {true, "", "102", QStringLiteral("张三"), OperatorEditResult::CodeExists},
        {true, "", "103", QStringLiteral("O'Brien"), OperatorEditResult::Written},
        {false, "103", "102", QStringLiteral("O'Brien"), OperatorEditResult::CodeExists},
        {false, "103", "103", QStringLiteral("O'Brien"), OperatorEditResult::Unchanged},
        {false, "101", "105", QStringLiteral("老板"), OperatorEditResult::Written,
         QStringLiteral("管理员")}, // keeps 101
    };
    for (const Case &c : cases)
        EXPECT_EQ(SaveOperator(Db(), c.bNew, c.oldCode, c.oldName, c.code, c.name, modules, Log()),
                  c.expected)
            << c.code << " " << c.name.toStdString();
    // Three rows in code order, 101 to 103, show that no refused case left a row behind. The
    // apostrophe in O'Brien must come back unchanged from the SQL.
    EXPECT_EQ(Column("SELECT NA FROM OPR ORDER BY OPNO"),
              (QStringList{QStringLiteral("老板"), QStringLiteral("×××"), QStringLiteral("O'Brien")}));
    EXPECT_EQ(Column("SELECT PSD FROM OPR WHERE OPNO='103'"), QStringList{QString()});
    // Only the two Written cases are logged. The second note has 101 on both sides, because the
    // requested 105 was not applied.
    EXPECT_EQ(LogNotes(10), (QStringList{QStringLiteral("增加操作员：O'Brien(103)"),
                                         QStringLiteral("修改操作员(101)为：老板(101)")}));
}

TEST_F(OperatorRightsTest, RenumberingMovesRightsAndEveryReferenceTogether) {
    CreateReferencingTables();
    // The two CERDIR rows hold the codes in opposite columns, so an update that touched whole
    // columns, or only one of them, would show.
    Db().Execute("INSERT INTO CERDIR VALUES(1,'102','101')", platform::dbFailOnError);
    Db().Execute("INSERT INTO CERDIR VALUES(2,'101','102')", platform::dbFailOnError);
    Db().Execute("INSERT INTO P0 VALUES(1,'102')", platform::dbFailOnError);
    Db().Execute("INSERT INTO PX VALUES(1,'102')", platform::dbFailOnError);
    const int nRights = Column("SELECT PWR FROM PWR WHERE OPNO='102'").size();
    // With no rights to begin with, the later count comparison would hold as 0 equals 0 and prove
    // nothing.
    ASSERT_GT(nRights, 0);

    EXPECT_EQ(SaveOperator(Db(), false, "102", QStringLiteral("×××"), "110", QStringLiteral("赵六"),
                           m_app->GetDataTypes(), Log()),
              OperatorEditResult::Written);
    EXPECT_EQ(Column("SELECT OPNO FROM OPR ORDER BY OPNO"), (QStringList{"101", "110"}));
    EXPECT_EQ(Column("SELECT PWR FROM PWR WHERE OPNO='110'").size(), nRights);
    // Together with the count for 110 this shows that the rights were moved, not copied.
    EXPECT_TRUE(Column("SELECT PWR FROM PWR WHERE OPNO='102'").isEmpty());
    // Row 1 changes from 102 to 110, while row 2 keeps 101: only values equal to the old code are
    // replaced.
    EXPECT_EQ(Column("SELECT opp FROM CERDIR ORDER BY CNO"), (QStringList{"110", "101"}));
    EXPECT_EQ(Column("SELECT opn FROM CERDIR ORDER BY CNO"), (QStringList{"101", "110"}));
    EXPECT_EQ(Column("SELECT opno FROM P0"), QStringList{"110"});
    EXPECT_EQ(Column("SELECT opno FROM PX"), QStringList{"110"});
    EXPECT_EQ(LogNotes(10), QStringList{QStringLiteral("修改操作员(102)为：赵六(110)")});
}

TEST_F(OperatorRightsTest, ARenumberingThatFailsMovesNothing) {
    CreateReferencingTables();
    Db().Execute("INSERT INTO CERDIR VALUES(1,'102','102')", platform::dbFailOnError);
    Db().Execute("INSERT INTO P0 VALUES(1,'102')", platform::dbFailOnError);
    // PX lacks the declared column: the last reference cannot move.
    Db().Execute("DROP TABLE PX", platform::dbFailOnError);
    Db().Execute("CREATE TABLE PX(XNO LONG)", platform::dbFailOnError);
    // Taken before the attempt, so that the rights can be compared code by code afterwards and not
    // just counted.
    const QStringList rights = Column("SELECT PWR FROM PWR WHERE OPNO='102' ORDER BY PWR");

    EXPECT_THROW(SaveOperator(Db(), false, "102", QStringLiteral("×××"), "110", QStringLiteral("赵六"),
                              m_app->GetDataTypes(), Log()),
                 platform::DbError);
    // The failed call must end its own transaction before the exception leaves it; otherwise later
    // work on this connection would still run inside it.
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Column("SELECT OPNO FROM OPR ORDER BY OPNO"), (QStringList{"101", "102"}));
    EXPECT_EQ(Column("SELECT PWR FROM PWR WHERE OPNO='102' ORDER BY PWR"), rights);
    // CERDIR and P0 have the declared columns and could be updated, so finding 102 in them shows
    // that the whole renumbering was undone.
    EXPECT_EQ(Column("SELECT opp FROM CERDIR"), QStringList{"102"});
    EXPECT_EQ(Column("SELECT opno FROM P0"), QStringList{"102"});
    EXPECT_TRUE(LogNotes(10).isEmpty());
}

TEST_F(OperatorRightsTest, AnOperatorInUseOrTheAdministratorIsNotDeleted) {
    CreateReferencingTables();
    // Both operators hold the same right, and only 103 gets a reference below. A right alone
    // therefore does not count as use.
    File().AddOperator("103", QStringLiteral("李四"), {"0006"});
    File().AddOperator("104", QStringLiteral("王五"), {"0006"});
    Db().Execute("INSERT INTO PX VALUES(1,'103')", platform::dbFailOnError);
    const broadcast::ModuleList modules = m_app->GetDataTypes();

    EXPECT_EQ(
        DeleteOperator(Db(), "103", QStringLiteral("李四"), OperatorRightsBelow(Db(), "103"), modules, Log()),
        OperatorDeleteResult::InUse);
    // No table refers to 101 here, so the refusal comes from its being the administrator and not
    // from use.
    EXPECT_EQ(DeleteOperator(Db(), "101", QStringLiteral("管理员"), OperatorRightsBelow(Db(), "101"), modules,
                             Log()),
              OperatorDeleteResult::NotAllowed);
    EXPECT_EQ(
        DeleteOperator(Db(), "104", QStringLiteral("王五"), OperatorRightsBelow(Db(), "104"), modules, Log()),
        OperatorDeleteResult::Deleted);
    EXPECT_EQ(Column("SELECT OPNO FROM OPR ORDER BY OPNO"), (QStringList{"101", "102", "103"}));
    // The rights must go with the operator, or a later operator given the code 104 would inherit
    // them.
    EXPECT_TRUE(Column("SELECT PWR FROM PWR WHERE OPNO='104'").isEmpty());
    EXPECT_EQ(LogNotes(10), QStringList{QStringLiteral("删除操作员：王五(104)")});

    // Files without the modules' tables have no references there.
    for (const char *table : {"CERDIR", "P0", "PX"})
        Db().Execute(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(table)),
                     platform::dbFailOnError);
    // The same call for 103 was refused as InUse above because of its row in PX. With that table
    // gone the deletion goes through instead of raising an error.
    EXPECT_EQ(
        DeleteOperator(Db(), "103", QStringLiteral("李四"), OperatorRightsBelow(Db(), "103"), modules, Log()),
        OperatorDeleteResult::Deleted);
}

} // namespace
