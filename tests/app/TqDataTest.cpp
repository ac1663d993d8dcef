// Coded-table records on real year files: a small chart KM (level, balance, code, name) and the
// lines PZ that reference its codes. Covers the SQL the records build, code proposals, insert,
// modify with cascade, delete with merge, paste within and between files, all-or-nothing changes
// when a follow-up statement fails, reads that fail reaching the caller, and texts that stay data.
#include "app/TqData.h"

#include "app/DataAccess.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "tests/support/ListedBranch.h"
#include "tests/support/YearFileFixture.h"

#include <functional>
#include <memory>

using platform::Database;

namespace {

// The chart record: CLAS the level, YE a balance, KNO the code (separator "-"), NA the name.
class CTestSubt : public CTqData {
public:
    // Inside a constructor a virtual call reaches the class under construction at most, so each
    // record class sizes its own lists here rather than leaving it to the base.
    CTestSubt() { InitFieldCounts(); }
    // Delegating to the default constructor sizes the lists first; the assignments by index below
    // need them to exist.
    CTestSubt(const QString &code, const QString &name, double balance = 0.0) : CTestSubt() {
        m_texts[0] = code;
        m_texts[1] = name;
        m_doubles[0] = balance;
    }
    // Gives code that holds a CTqData a new record of this class, with its descriptor and its
    // overrides.
    std::unique_ptr<CTqData> CreateSameClass() const override { return std::make_unique<CTestSubt>(); }
    // The counts must add up to the descriptor's names: one integer, one double and two texts for
    // four columns. Texts are appended only while short, so texts already there survive a second
    // call.
    void InitFieldCounts() override {
        m_ints.resize(1);
        m_doubles.resize(1);
        while (m_texts.size() < 2)
            m_texts.append(QString());
    }
    // Names run in the order integers, doubles, texts, and are set by index, so the caller must
    // have sized the list. The marks are stripped when parsed: "|" is the level, "#" a key, "#-#"
    // the code key with its separator, "?" the name. Blanks around a name are dropped.
    void GetFieldDescriptor(QString &table, QStringList &names) override {
        table = QStringLiteral("KM");
        names[0] = QStringLiteral("|CLAS");
        names[1] = QStringLiteral("YE");
        names[2] = QStringLiteral(" #-#KNO ");
        names[3] = QStringLiteral("?NA");
    }
    void GetColumnDefs(QList<CDataColumnDef> &defs) override {
        // The indexes are those of the descriptor, so 2 is KNO and 3 is NA. The titles set here
        // turn up in the messages about an unfit code or an empty name.
        defs[2].Set(QStringLiteral("代码"), QStringLiteral("CLASSNOSTRING"), -1, 12, 0);
        defs[3].Set(QStringLiteral("名称"), QString(), 0, 0, 0);
    }
    // Each condition starts with the table's name. The separator in the pattern matters: "1-1-*"
    // finds what lies below 1-1 but not the neighbour 1-10.
    void GetReferencingConditions(QList<platform::SqlCondition> &conditions) override {
        const QString code = m_texts[0];
        conditions << platform::SqlCondition{QStringLiteral("PZ Where KNO=? Or ") +
                                                 platform::LikePattern(QStringLiteral("KNO"), code + "-*"),
                                             {code}};
    }
    void RenumberReferences(Database *db, CTqData &old) override {
        // A statement on a table that does not exist stands in for a follow-up that fails after
        // the change has begun.
        if (s_failRenumber)
            db->Execute(QStringLiteral("Update NoSuchTable Set X=1"), platform::dbFailOnError);
        const QString oldCode = old.m_texts[0];
        db->Execute(QStringLiteral("Update PZ Set KNO=?+Mid(KNO,%1) Where KNO=? Or ")
                            .arg(QString::number(oldCode.size() + 1)) +
                        platform::LikePattern(QStringLiteral("KNO"), oldCode + "-*"),
                    {m_texts[0], oldCode}, platform::dbFailOnError);
    }
    // Shared by all records of the class, because a test cannot reach the records that the base
    // code creates by itself. A value left set would reach the next test, so the fixture clears
    // it.
    static inline bool s_failRenumber = false;
};

// A record class without a level field and with a second key (the kind of row, as goods and
// customers have).
class CTestItem : public CTqData {
public:
    CTestItem() { InitFieldCounts(); }
    std::unique_ptr<CTqData> CreateSameClass() const override { return std::make_unique<CTestItem>(); }
    // This class has no double, so its descriptor has three names: the integer key, the code and
    // the name.
    void InitFieldCounts() override {
        m_ints.resize(1);
        while (m_texts.size() < 2)
            m_texts.append(QString());
    }
    void GetFieldDescriptor(QString &table, QStringList &names) override {
        table = QStringLiteral("ITEMS");
        // The integer is a key here and not a level, so the children of a code have to be found by
        // the shape of their codes.
        names[0] = QStringLiteral("#ISGOODS");
        names[1] = QStringLiteral("#-#CODE");
        names[2] = QStringLiteral("?NAME");
    }
};

// A record class whose rows are kept apart by a text key beside the code (a book of each kind).
class CTestKinded : public CTqData {
public:
    // The kind comes first among the texts, which puts the code at text index 1 here, not 0 as in
    // the other two classes.
    CTestKinded(const QString &kind = QString(), const QString &code = QString(),
                const QString &name = QString()) {
        InitFieldCounts();
        m_texts[0] = kind;
        m_texts[1] = code;
        m_texts[2] = name;
    }
    std::unique_ptr<CTqData> CreateSameClass() const override { return std::make_unique<CTestKinded>(); }
    void InitFieldCounts() override {
        m_ints.resize(1);
        while (m_texts.size() < 3)
            m_texts.append(QString());
    }
    void GetFieldDescriptor(QString &table, QStringList &names) override {
        table = QStringLiteral("KINDS");
        names[0] = QStringLiteral("|CLAS");
        // A plain "#" makes KIND part of the key without making it a code: it is compared whole
        // and has no levels.
        names[1] = QStringLiteral("#KIND");
        names[2] = QStringLiteral("#-#KNO");
        names[3] = QStringLiteral("?NA");
    }
};

// The widths are part of the tests: a code over 12 characters or a name over 20 must be refused. A
// second year file needs the same tables before anything is pasted into it.
void CreateTables(Database &db) {
    db.Execute("Create Table KM (CLAS LONG, YE DOUBLE, KNO CHAR(12), NA CHAR(20))", platform::dbFailOnError);
    db.Execute("Create Table PZ (KNO CHAR(12), MY DOUBLE)", platform::dbFailOnError);
}

class TqDataTest : public YearFileFixture {
protected:
    // The base opens the year file, so it must run before Db() is used to create the tables.
    void SetUp() override {
        YearFileFixture::SetUp();
        CreateTables(Db());
        CTestSubt::s_failRenumber = false;
    }
    void TearDown() override {
        CTestSubt::s_failRenumber = false;
        YearFileFixture::TearDown();
    }

    // Rows go in through the record, which works out the level from the code and demands a stored
    // parent, so callers add parents first. A failed ASSERT leaves this helper only, not the test
    // that called it.
    static void AddRow(Database &db, const QString &code, const QString &name, double balance = 0.0) {
        CTestSubt row(code, name, balance);
        ASSERT_TRUE(row.InsertRecord(&db)) << qPrintable(code) << qPrintable(row.LastMessage());
    }
    void AddRow(const QString &code, const QString &name) { AddRow(Db(), code, name); }
    // The line is written straight to PZ, without asking whether the chart has the code.
    void AddRef(const QString &code, double amount) {
        Db().Execute(QStringLiteral("Insert Into PZ(KNO,MY) Values(?,%1)").arg(platform::SqlNumber(amount)),
                     {code}, platform::dbFailOnError);
    }
    // "code level name" of every row, in code order.
    static QStringList Rows(Database &db) {
        QStringList out;
        platform::Recordset rs(&db);
        for (rs.Open("Select KNO,CLAS,NA From KM Order By KNO"); !rs.IsEOF(); rs.MoveNext())
            out << QStringLiteral("%1 %2 %3")
                       .arg(rs.GetText(0), QString::number(rs.GetLong(1)), rs.GetText(2));
        return out;
    }
    QStringList Rows() { return Rows(Db()); }
    // "code amount" of every referencing line, in code and amount order.
    QStringList Refs() {
        QStringList out;
        platform::Recordset rs(&Db());
        for (rs.Open("Select KNO,MY From PZ Order By KNO,MY"); !rs.IsEOF(); rs.MoveNext())
            out << rs.GetText(0) + QLatin1Char(' ') + QString::number(rs.GetDouble(1));
        return out;
    }
    // A small chart: 1 A { 1-1 B { 1-1-1 C, 1-1-2 D } }, 2 E { 2-1 F, 2-2 G }.
    void Chart() {
        // Parents stand before their children in the list, since InsertRecord refuses a row whose
        // parent is not stored.
        for (const auto &[code, name] :
             std::initializer_list<std::pair<const char *, const char *>>{{"1", "A"},
                                                                          {"1-1", "B"},
                                                                          {"1-1-1", "C"},
                                                                          {"1-1-2", "D"},
                                                                          {"2", "E"},
                                                                          {"2-1", "F"},
                                                                          {"2-2", "G"}})
            AddRow(code, QString::fromUtf8(name));
    }
};

} // namespace

TEST_F(TqDataTest, BuildsItsSqlFromTheDescriptor) {
    CTestSubt r(QStringLiteral("1-2"), QStringLiteral("O'Brien"), 2.5);
    QString table, sep;
    CDataFieldInfo info;
    QStringList names;
    QList<int> keys;
    r.ParseDescriptor(table, info, sep, names, keys);
    EXPECT_EQ(table, "KM");
    EXPECT_EQ(names, QStringList({"CLAS", "YE", "KNO", "NA"}));
    // One flag per name, set for the key columns.
    EXPECT_EQ(keys, QList<int>({0, 0, 1, 0}));
    EXPECT_EQ(sep, "-");
    // These indexes count within the list of their own type: KNO is the third column but the first
    // text.
    EXPECT_EQ(info.nCodeField, 0);
    EXPECT_EQ(info.nNameField, 1);
    EXPECT_EQ(info.nLevelField, 0);

    // Mode 0 is the record itself, 1 the record and all below it, 2 its direct children. '.'
    // follows '-' in the character order, so the range from "1-2-" up to "1-2." holds each code
    // that starts with "1-2-" and not 1-20. Children of 1-2 are on level 3. Without a code, mode 1
    // sets no condition and mode 2 takes level 1.
    struct Case {
        QString code;
        int mode;
        QString where;
        QVariantList values;
    } cases[] = {
        {"1-2", 0, "KNO=?", {"1-2"}},
        {"1-2", 1, "(KNO=? Or (KNO>=? And KNO<?))", {"1-2", "1-2-", "1-2."}},
        {"1-2", 2, "KNO Like '1-2-*' And CLAS=?", {3}},
        {"", 1, "", {}},
        {"", 2, "CLAS=1", {}},
    };
    for (const Case &c : cases) {
        r.m_texts[0] = c.code;
        const platform::SqlCondition where = r.BuildWhere(info, sep, names, keys, c.mode);
        EXPECT_EQ(where.text, c.where) << qPrintable(c.code) << c.mode;
        EXPECT_EQ(where.values, c.values) << qPrintable(c.code) << c.mode;
    }
    r.m_texts[0] = "1-2";
    EXPECT_EQ(r.BuildOrderBy(0, sep, names, 1).text, "Order By KNO");
    // Mode 2 sorts by the number in the child's own part. For 1-2 that part starts at 5, after
    // three characters and the separator, and ends before the next separator; without one, the
    // 1000 makes Mid take the rest. As plain text 1-2-10 would come before 1-2-9.
    const platform::SqlCondition order = r.BuildOrderBy(0, sep, names, 2);
    EXPECT_EQ(order.text,
              "Order By "
              "Val(Rtrim(Mid(Mid(KNO,?),1,iif(Instr(1,Mid(KNO,?),?,0)>0,Instr(1,Mid(KNO,?),?,0),1000)-1)))");
    EXPECT_EQ(order.values, QVariantList({5, 5, "-", 5, "-"}));
    r.m_doubles[0] = 0.1 + 0.2;
    // Values follow the descriptor's order and go out as they are: the double is not rounded, and
    // the level is still 0 because nothing here derives it from the code.
    EXPECT_EQ(r.BuildValueList(), QVariantList({0, 0.1 + 0.2, "1-2", "O'Brien"}));
    // A row compared as listed: the same figure is the same however the double came about; a
    // millionth apart is another figure.
    CTestItem listed;
    // The other record is of another class but has the same three lists, and the comparison goes
    // by these values.
    listed.m_ints = r.m_ints;
    listed.m_texts = r.m_texts;
    listed.m_doubles = {0.3};
    EXPECT_TRUE(r.HasSameValues(listed));
    listed.m_doubles = {0.300001};
    EXPECT_FALSE(r.HasSameValues(listed));
    // Where a double is coarser than a ten-millionth the sum still names the same figure.
    r.m_doubles[0] = 1e9 + 0.1 + 0.2;
    // Near 1e9 neighbouring doubles lie about 0.00000012 apart, so a fixed tolerance of a
    // ten-millionth would tell apart two neighbours that mean the same figure.
    listed.m_doubles = {1000000000.3};
    EXPECT_TRUE(r.HasSameValues(listed));

    CTestItem item;
    item.m_ints[0] = 1;
    item.m_texts[0] = "5";
    item.ParseDescriptor(table, info, sep, names, keys);
    const platform::SqlCondition children = item.BuildWhere(info, sep, names, keys, 2);
    // Without a level column the children are what starts with "5-" less what has a further
    // separator: 5-1 stays, 5-1-1 goes. The kind is bound as a value, so the other kind's codes
    // stay out.
    EXPECT_EQ(children.text, "ISGOODS=? And CODE Like '5-*' And CODE Not Like '5-*-*'");
    EXPECT_EQ(children.values, QVariantList({1}));
}

TEST_F(TqDataTest, ProposesTheNextChildCodeInNumericOrder) {
    Chart();
    AddRow("1-2", "H");
    AddRow("1-2-1", "I");
    AddRow("1-2-7", "J");
    AddRow("1-9", "K");
    AddRow("1-10", "L");
    struct Case {
        QString code;
        QString next;
    } cases[] = {{"1-2", "1-2-8"}, {"1", "1-11"}, {"2-1", "2-1-1"}, {"", "3"}};
    // The next code follows the largest number, not the last text and not the first gap: 1-2 has
    // children 1 and 7 and proposes 8, and under 1 the 10 counts above the 9. A code without
    // children starts at 1, and an empty code asks for the next top-level one.
    for (const Case &c : cases) {
        CTestSubt r(c.code, QString());
        QString next;
        r.GetNextChildCode(next, &Db());
        EXPECT_EQ(next, c.next) << qPrintable(c.code);
    }
    // Children come in the numeric order of their own part.
    CTestSubt parent(QStringLiteral("1"), QString());
    QList<CTqData> children;
    // The rows 1-2-1 and 1-2-7 are below 1 as well but not its direct children, so they are not
    // among the four.
    ASSERT_EQ(parent.LoadAll(&Db(), children, CTqData::DirectChildren), 4);
    QStringList codes;
    for (const CTqData &c : children)
        codes << c.m_texts[0];
    EXPECT_EQ(codes, QStringList({"1-1", "1-2", "1-9", "1-10"}));
}

TEST_F(TqDataTest, LoadsFullNamesSubtreesAndLongestCodes) {
    // Braces are needed here: with parentheses this line would declare a function instead of a
    // record.
    CTestSubt empty{QString(), QString()};
    EXPECT_EQ(empty.GetMaxCodeLength(&Db()), 0); // an empty table, not the NULL marker
    Chart();
    CTestSubt r(QStringLiteral("1-1-2"), QString());
    QString full;
    QStringList codes, names;
    // The path is made of the code's own prefixes, 1, 1-1 and 1-1-2, and the names found for them
    // are joined from the top down.
    EXPECT_EQ(r.GetFullName(&Db(), full, codes, names), 1);
    EXPECT_EQ(full, "A/B/D");
    EXPECT_EQ(codes, QStringList({"1", "1-1", "1-1-2"}));

    CTestSubt top(QStringLiteral("1"), QString());
    // The result counts the rows that match (1, 1-1, 1-1-1 and 1-1-2), while the record takes the
    // values of the first.
    EXPECT_EQ(top.LoadFirst(&Db(), CTqData::CodeAndBelow, true), 4);
    EXPECT_EQ(top.GetName(), "A");
    EXPECT_EQ(top.GetMaxCodeLength(&Db()), 5);

    QList<CTqData> tree;
    // An empty code collects the whole chart, each parent directly before its children. The names
    // come back indented by two blanks for each level below the first.
    empty.CollectSubtree(&Db(), tree);
    QStringList shown;
    for (const CTqData &row : tree)
        shown << row.m_texts[1];
    EXPECT_EQ(shown, QStringList({"A", "  B", "    C", "    D", "E", "  F", "  G"}));
}

TEST_F(TqDataTest, InsertUnderALeafMovesItsReferencesToTheFirstChild) {
    Chart();
    AddRef("2-1", 10);
    // 2-1 has no children yet, so its line moves down to the new 2-1-1. When 2-1-2 follows, 2-1
    // already has a child and no line moves.
    CTestSubt child(QStringLiteral("2-1-1"), QStringLiteral("新"));
    ASSERT_TRUE(child.InsertRecord(&Db()));
    EXPECT_EQ(Refs(), QStringList({"2-1-1 10"}));
    CTestSubt second(QStringLiteral("2-1-2"), QStringLiteral("又"));
    ASSERT_TRUE(second.InsertRecord(&Db()));
    EXPECT_EQ(Refs(), QStringList({"2-1-1 10"}));
    // The level 3 comes from the code: the record was built with level 0.
    EXPECT_TRUE(Rows().contains("2-1-2 3 又"));

    CTestSubt duplicate(QStringLiteral("2-1-2"), QStringLiteral("重"));
    EXPECT_FALSE(duplicate.InsertRecord(&Db()));
    EXPECT_EQ(duplicate.LastMessage(), "产生重码，不能插入！");
    // The name is longer than the 20 characters of NA. This refusal comes back as false with a
    // message, not as an exception.
    CTestSubt tooLong(QStringLiteral("2-1-3"),
                      QStringLiteral("名称太长太长太长太长太长太长太长太长太长太长"));
    EXPECT_FALSE(tooLong.InsertRecord(&Db()));
    EXPECT_EQ(tooLong.LastMessage(), "插入失败，可能是某些字段不合要求！");
    CTestSubt noName(QStringLiteral("2-1-3"), QString());
    EXPECT_FALSE(noName.InsertRecord(&Db()));
    EXPECT_EQ(noName.LastMessage(), "“名称”不能为空！");
    // A row is never stored under a parent that is not.
    CTestSubt orphan(QStringLiteral("7-1"), QStringLiteral("孤"));
    EXPECT_FALSE(orphan.InsertRecord(&Db()));
    EXPECT_EQ(orphan.LastMessage(), QStringLiteral("上级代码“7”已被其他窗口或其他程序修改或删除，未存盘！"));
    // Seven rows of the chart and the two children accepted; none of the four refused rows left a
    // trace.
    EXPECT_EQ(Rows().size(), 9);
}

TEST_F(TqDataTest, ModifyCascadesANewCodeToDescendantsAndReferences) {
    Chart();
    AddRef("1-1", 1);
    AddRef("1-1-2", 2);
    AddRef("1", 3);
    // ModifyRecord needs the record as it was and as it shall be. Loading the old one first also
    // gives the copy the fields that do not change.
    CTestSubt old(QStringLiteral("1-1"), QString());
    ASSERT_EQ(old.LoadFirst(&Db(), CTqData::ExactRecord, true), 1);
    CTestSubt changed(old);
    changed.m_texts[0] = "3";
    changed.m_texts[1] = "B2";
    ASSERT_TRUE(changed.ModifyRecord(&Db(), old)) << qPrintable(changed.LastMessage());
    // 1-1 becomes 3, so 1-1-1 and 1-1-2 become 3-1 and 3-2, and their level falls from 3 to 2
    // along with the shorter code. The line on 1 keeps its code, as 1 is not part of what moved.
    EXPECT_EQ(Rows(), QStringList({"1 1 A", "2 1 E", "2-1 2 F", "2-2 2 G", "3 1 B2", "3-1 2 C", "3-2 2 D"}));
    EXPECT_EQ(Refs(), QStringList({"1 3", "3 1", "3-2 2"}));

    struct Case {
        QString from, to, message;
    } refusals[] = {
        {"3", "2", "目标代码“2”产生重码，不能修改！"},
        {"3", "3-5", "目标代码“3-5”在源对象“3”之下，不能修改！"},
        {"3", "2-2-1-1-1-1", "源对象“3”修改成“2-2-1-1-1-1”后代码超长，不能修改！"},
        {"9", "8", "源对象“9”已不存在，不能修改！"},
        {"3", "3-", "代码 ：“3-”不合适！"},
    };
    const QStringList before = Rows();
    // The over-long case is about the rows below: 2-2-1-1-1-1 has 11 characters and would fit into
    // 12, but the child 3-1 would become 2-2-1-1-1-1-1 with 13. For the missing 9 the load finds
    // nothing, and the record keeps its code for ModifyRecord to refuse.
    for (const Case &c : refusals) {
        CTestSubt from(c.from, QString());
        from.LoadFirst(&Db(), CTqData::ExactRecord, false);
        CTestSubt to(from);
        to.m_texts[0] = c.to;
        to.m_texts[1] = "X";
        EXPECT_FALSE(to.ModifyRecord(&Db(), from));
        EXPECT_EQ(to.LastMessage(), c.message);
    }
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Refs(), QStringList({"1 3", "3 1", "3-2 2"}));
}

TEST_F(TqDataTest, DeleteMergesAReferencedOnlyChildIntoItsParent) {
    Chart();
    AddRow("1-1-2-1", "DD");
    AddRef("1-1", 1);
    AddRef("1-1-2-1", 2);
    AddRef("2-1", 3);

    // 1-1 is the one child of 1, so it can dissolve into its parent: its own line goes to 1, and
    // the rows below move up a level, 1-1-1 to 1-1, 1-1-2 to 1-2 and 1-1-2-1 to 1-2-1, with their
    // lines.
    CTestSubt onlyChild(QStringLiteral("1-1"), QString());
    ASSERT_TRUE(testsupport::DeleteAsListedNow(onlyChild, Db())) << qPrintable(onlyChild.LastMessage());
    // After the merge the record stands on the parent, so a caller can go on from a row that still
    // exists.
    EXPECT_EQ(onlyChild.GetCode(), "1");
    EXPECT_EQ(Rows(),
              QStringList({"1 1 A", "1-1 2 C", "1-2 2 D", "1-2-1 3 DD", "2 1 E", "2-1 2 F", "2-2 2 G"}));
    EXPECT_EQ(Refs(), QStringList({"1 1", "1-2-1 2", "2-1 3"}));

    // 2-1 has the sibling 2-2, so it is not merged, and its line keeps it from being deleted.
    CTestSubt withSibling(QStringLiteral("2-1"), QString());
    EXPECT_FALSE(testsupport::DeleteAsListedNow(withSibling, Db()));
    EXPECT_EQ(withSibling.LastMessage(), "“2-1”已被引用，不能删除！");

    CTestSubt unreferenced(QStringLiteral("2-2"), QString());
    EXPECT_TRUE(testsupport::DeleteAsListedNow(unreferenced, Db()));
    CTestSubt subtree(QStringLiteral("1-2"), QString());
    // The line on 1-2-1 has to go first: a reference below the record counts as much as one on it.
    // Without references 1-2 is deleted together with its child.
    Db().Execute("Delete From PZ Where KNO Like '1-2*'", platform::dbFailOnError);
    EXPECT_TRUE(testsupport::DeleteAsListedNow(subtree, Db()));
    EXPECT_EQ(Rows(), QStringList({"1 1 A", "1-1 2 C", "2 1 E", "2-1 2 F"}));

    // An empty code must be refused outright, because as a condition for "the code and below" it
    // means the whole table.
    CTestSubt noCode{QString(), QString()};
    EXPECT_FALSE(testsupport::DeleteAsListedNow(noCode, Db()));
    EXPECT_EQ(noCode.LastMessage(), "代码为空，不能删除！");
    EXPECT_EQ(Rows().size(), 4);
}

TEST_F(TqDataTest, AReferencedOnlyTopLevelRecordIsNotMergedIntoNothing) {
    AddRow("1", "A");
    AddRow("1-1", "B");
    AddRef("1-1", 5);
    // The line hangs on 1-1, below the record, and still counts. 1 has no sibling, which would
    // lead to a merge, but there is no code above it to take the line.
    CTestSubt top(QStringLiteral("1"), QString());
    EXPECT_FALSE(testsupport::DeleteAsListedNow(top, Db()));
    EXPECT_EQ(top.LastMessage(), "“1”已被引用，且没有上级代码可以并入，不能删除！");
    EXPECT_EQ(Rows(), QStringList({"1 1 A", "1-1 2 B"}));
    EXPECT_EQ(Refs(), QStringList({"1-1 5"}));
}

TEST_F(TqDataTest, PastesWithinOneFileAsACopyAndIntoAnother) {
    Chart();
    CTestSubt source(QStringLiteral("1-1"), QString());
    ASSERT_EQ(source.LoadFirst(&Db(), CTqData::ExactRecord, false), 1);
    // The target code is the source's own, so within one file the paste moves on to the next free
    // code, 1-2, and marks the name as a copy. The rows below keep their names.
    CTestSubt target(QStringLiteral("1-1"), QString());
    ASSERT_TRUE(target.PasteRecord(&Db(), &Db(), source)) << qPrintable(target.LastMessage());
    EXPECT_EQ(target.GetCode(), "1-2");
    EXPECT_TRUE(Rows().contains("1-2 2 复件：B"));
    EXPECT_TRUE(Rows().contains("1-2-1 3 C"));
    EXPECT_TRUE(Rows().contains("1-2-2 3 D"));
    // From the copy again: no second prefix.
    CTestSubt copy(QStringLiteral("1-2"), QString());
    copy.LoadFirst(&Db(), CTqData::ExactRecord, false);
    CTestSubt again(QStringLiteral("1-2"), QString());
    ASSERT_TRUE(again.PasteRecord(&Db(), &Db(), copy));
    EXPECT_TRUE(Rows().contains("1-3 2 复件：B"));

    // Into another year file, under a parent there, then onto a code that exists there.
    std::unique_ptr<Database> other = File().CreateSibling("2027.hsd", 2027);
    CreateTables(*other);
    AddRow(*other, "5", "Z");
    // In another file a free code is taken as given and the name gets no copy mark; an occupied
    // one is refused below, where the same file would have moved on to the next code.
    CTestSubt into(QStringLiteral("5-1"), QString());
    ASSERT_TRUE(into.PasteRecord(other.get(), &Db(), source));
    EXPECT_EQ(Rows(*other), QStringList({"5 1 Z", "5-1 2 B", "5-1-1 3 C", "5-1-2 3 D"}));
    CTestSubt existing(QStringLiteral("5"), QString());
    EXPECT_FALSE(existing.PasteRecord(other.get(), &Db(), source));
    EXPECT_EQ(existing.LastMessage(), "目标对象“5”已存在，不能覆盖！");
    CTestSubt gone(QStringLiteral("8"), QString());
    CTestSubt missing(QStringLiteral("7"), QString());
    EXPECT_FALSE(missing.PasteRecord(other.get(), &Db(), gone));
    EXPECT_EQ(missing.LastMessage(), "源对象“8”已不存在，不能粘贴！");
    EXPECT_EQ(Rows(*other).size(), 4);

    // A row below that cannot go in (stored by another tool under no parent of its own) is left
    // out, and the paste's message names it.
    AddRow("3", "H");
    // Written by SQL, past the parent check of InsertRecord, which would refuse 3-1-1 while 3-1 is
    // missing.
    Db().Execute(QStringLiteral("Insert Into KM(KNO,CLAS,NA) Values('3-1-1',3,'I')"), {},
                 platform::dbFailOnError);
    CTestSubt second(QStringLiteral("3"), QString());
    ASSERT_EQ(second.LoadFirst(&Db(), CTqData::ExactRecord, false), 1);
    CTestSubt six(QStringLiteral("6"), QString());
    // The paste counts as done even though a row was left out, so a caller must look at the
    // message after a success too.
    ASSERT_TRUE(six.PasteRecord(other.get(), &Db(), second));
    EXPECT_EQ(Rows(*other).size(), 5);
    EXPECT_EQ(six.LastMessage(), "“6-1-1”未粘贴：其上级代码“6-1”未粘贴");
}

// A read the database refuses (here the table is gone, as in a damaged file; a file another
// program holds fails the same way) reaches the caller: no record is taken for missing, no
// subtree for empty.
TEST_F(TqDataTest, AReadThatFailsIsNeverTakenForNoRows) {
    Chart();
    AddRef("1-1-1", 5);
    // Renaming the table makes each later read of KM fail, while PZ and its line remain readable.
    Db().ExecuteNativeSchema(QStringLiteral("ALTER TABLE KM RENAME TO KM_UNREADABLE"));
    const struct {
        const char *what;
        std::function<void()> run;
    } reads[] = {
        {"LoadFirst", [&] { CTestSubt("1-1", QString()).LoadFirst(&Db(), CTqData::ExactRecord, false); }},
        {"LoadAll",
         [&] {
             QList<CTqData> rows;
             CTestSubt("1", QString()).LoadAll(&Db(), rows, CTqData::DirectChildren);
         }},
        {"CheckDeletable",
         [&] {
             QString message;
             CTestSubt("1-1-1", QStringLiteral("C")).CheckDeletable(&Db(), message);
         }},
        {"ModifyRecord",
         [&] {
             // The code stays the same and only the name changes, so even a plain edit has to pass
             // the failed read on.
             CTestSubt old("2-1", QStringLiteral("F")), changed("2-1", QStringLiteral("F2"));
             changed.ModifyRecord(&Db(), old);
         }},
        {"PasteRecord",
         [&] {
             CTestSubt source("2", QStringLiteral("E")), target("3", QString());
             target.PasteRecord(&Db(), &Db(), source);
         }},
    };
    // A result of 0 or false here would look like a record that is gone or a code that is free,
    // and the caller would act on it.
    for (const auto &r : reads)
        EXPECT_THROW(r.run(), platform::DbError) << r.what;
}

TEST_F(TqDataTest, AFailingFollowUpStatementLeavesTheOldStateWhole) {
    Chart();
    AddRef("1-1", 1);
    AddRef("2-2", 2);
    const QStringList rows = Rows();
    const QStringList refs = Refs();
    // Set after the chart and its lines are in place, so that building them cannot fail and the
    // snapshots hold the full state.
    CTestSubt::s_failRenumber = true;

    // Each of the three changes has lines to move and so reaches RenumberReferences: a new code
    // for 1-1, a merge of 1-1 into 1, and a first child under the referenced 2-2.
    CTestSubt old(QStringLiteral("1-1"), QString());
    old.LoadFirst(&Db(), CTqData::ExactRecord, false);
    CTestSubt renamed(old);
    renamed.m_texts[0] = "3";
    EXPECT_THROW(renamed.ModifyRecord(&Db(), old), platform::DbError);

    CTestSubt merged(QStringLiteral("1-1"), QString());
    EXPECT_THROW(testsupport::DeleteAsListedNow(merged, Db()), platform::DbError);

    CTestSubt firstChild(QStringLiteral("2-2-1"), QStringLiteral("新"));
    EXPECT_THROW(firstChild.InsertRecord(&Db()), platform::DbError);

    // A transaction left open would swallow later writes, so it must be closed by the time the
    // exception arrives. The rows are compared after all three changes, so a remnant of any of
    // them shows.
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Refs(), refs);
}

TEST_F(TqDataTest, QuotesInNamesStayDataAndCodesThatAreNoCodesReachNoSql) {
    Chart();
    // The quote would end a text literal in SQL, and "%1" would be replaced if the name passed
    // through QString::arg.
    const QString name = QStringLiteral("O'Brien %1 ')--");
    CTestSubt quoted(QStringLiteral("3"), name, 12.345678912345);
    ASSERT_TRUE(quoted.InsertRecord(&Db())) << qPrintable(quoted.LastMessage());
    CTestSubt read(QStringLiteral("3"), QString());
    ASSERT_EQ(read.LoadFirst(&Db(), CTqData::ExactRecord, false), 1);
    EXPECT_EQ(read.GetName(), name);
    // The double is compared exactly: it must come back with all its digits, not rounded by way of
    // a text.
    EXPECT_EQ(read.m_doubles[0], 12.345678912345);

    const QStringList before = Rows();
    // In a Like pattern "*" would match each row and "1-*" a whole branch. Such codes are refused
    // before deleting, find nothing when loaded and cannot be the source of a paste.
    for (const QString &code : {QStringLiteral("1' Or '1'='1"), QStringLiteral("*"), QStringLiteral("1-*")}) {
        CTestSubt bad(code, QString());
        EXPECT_FALSE(testsupport::DeleteAsListedNow(bad, Db()));
        EXPECT_EQ(bad.LastMessage(), QStringLiteral("代码“") + code + QStringLiteral("”不合适！"));
        EXPECT_EQ(bad.LoadFirst(&Db(), CTqData::CodeAndBelow, false), 0);
        CTestSubt target(QStringLiteral("4"), QString());
        EXPECT_FALSE(target.PasteRecord(&Db(), &Db(), bad));
    }
    EXPECT_EQ(Rows(), before);
}

// Every statement of a record carries its values bound: a key text with quotes, "%1", "*" or
// "?" finds its own rows only, whatever the other kinds hold.
TEST_F(TqDataTest, TextKeysWithQuotesAndPatternCharactersFindOnlyTheirOwnRows) {
    Db().Execute("Create Table KINDS (CLAS LONG, KIND CHAR(10), KNO CHAR(12), NA CHAR(20))",
                 platform::dbFailOnError);
    // Used as a pattern, "*" would match each of the other kinds and "?" each one-character kind;
    // pasted into SQL, the quotes would break or widen the condition.
    const QStringList kinds{"'", "a'b", "%1", "*", "?", "1?", "x' Or 'a"};
    // All seven kinds hold the same three codes, so a statement that loses its kind finds 21 rows
    // instead of 3.
    for (const QString &kind : kinds) {
        for (const char *code : {"1", "1-1", "1-1-1"}) {
            CTestKinded row(kind, QString::fromLatin1(code), kind + QLatin1Char('/') + QLatin1String(code));
            ASSERT_TRUE(row.InsertRecord(&Db())) << qPrintable(kind) << code << qPrintable(row.LastMessage());
        }
    }
    // Reads the table by its own SQL and not through the record class, so a fault in the class's
    // conditions cannot hide itself.
    auto rowsOf = [&](const QString &kind) {
        QStringList out;
        platform::Recordset rs(&Db());
        for (rs.Open("Select KNO,CLAS,NA From KINDS Where KIND=? Order By KNO", {kind}); !rs.IsEOF();
             rs.MoveNext())
            out << QStringLiteral("%1 %2 %3")
                       .arg(rs.GetText(0).trimmed(), QString::number(rs.GetLong(1)), rs.GetText(2).trimmed());
        return out;
    };
    for (int i = 0; i < kinds.size(); ++i) {
        const QString &kind = kinds[i];
        SCOPED_TRACE(qPrintable(kind));
        CTestKinded top(kind, "1");
        EXPECT_EQ(top.LoadFirst(&Db(), CTqData::CodeAndBelow, true), 3);
        EXPECT_EQ(top.GetName(), kind + "/1");
        QString next;
        top.GetNextChildCode(next, &Db());
        // 1-1 exists in each kind, so the next child is 1-2.
        EXPECT_EQ(next, "1-2");
        EXPECT_EQ(top.GetMaxCodeLength(&Db()), 5);
        CTestKinded leaf(kind, "1-1-1");
        QString full;
        QStringList codes, names;
        EXPECT_EQ(leaf.GetFullName(&Db(), full, codes, names), 1);
        EXPECT_EQ(full, kind + "/1/" + kind + "/1-1/" + kind + "/1-1-1");
        // Every other kind moves its middle row up one level, or drops its leaf.
        if (i % 2 == 0) {
            CTestKinded old(kind, "1-1");
            ASSERT_EQ(old.LoadFirst(&Db(), CTqData::ExactRecord, true), 1);
            CTestKinded moved(old);
            moved.m_texts[1] = "2";
            ASSERT_TRUE(moved.ModifyRecord(&Db(), old)) << qPrintable(moved.LastMessage());
        } else {
            ASSERT_TRUE(testsupport::DeleteAsListedNow(leaf, Db())) << qPrintable(leaf.LastMessage());
        }
    }
    // A second pass after all changes, so that a change made for a later kind that touched an
    // earlier one is seen too.
    for (int i = 0; i < kinds.size(); ++i) {
        const QString &kind = kinds[i];
        const QStringList expected =
            i % 2 == 0 ? QStringList{"1 1 " + kind + "/1", "2 1 " + kind + "/1-1", "2-1 2 " + kind + "/1-1-1"}
                       : QStringList{"1 1 " + kind + "/1", "1-1 2 " + kind + "/1-1"};
        EXPECT_EQ(rowsOf(kind), expected) << qPrintable(kind);
    }
}

// Two records' numbers are common when they are the same figure, however the doubles came about,
// and not when they are two figures, however close.
TEST_F(TqDataTest, CommonNumbersAreTheSameFigureExactly) {
    const struct Case {
        double first, second;
        bool common;
    } cases[] = {
        {0.1 + 0.2, 0.3, true},
        {1e9 + 0.1 + 0.2, 1000000000.3, true},
        {0.1234564, 0.1234566, false},
        {0.3, 0.300001, false},
    };
    for (const Case &c : cases) {
        Db().Execute("Delete From KM", platform::dbFailOnError);
        AddRow(Db(), "5", "甲", c.first);
        AddRow(Db(), "6", "乙", c.second);
        // The list holds plain CTqData, so only the values of these records are kept and the
        // overrides are lost; proto supplies the descriptor for reading them again.
        QList<CTqData> items{CTestSubt("5", ""), CTestSubt("6", "")};
        CTestSubt proto, common, first;
        proto.ReloadAndMarkCommon(&Db(), common, first, items);
        ASSERT_EQ(items.size(), 2);
        // A mark is kept in the field's own type, so for a double "common" is 1.0 and "different"
        // is 0.0. The pair 0.1234564 and 0.1234566 shows that a gap of 0.0000002 is still a
        // difference.
        EXPECT_EQ(common.m_doubles[0], c.common ? 1.0 : 0.0) << c.first << " " << c.second;
    }
}

TEST_F(TqDataTest, CommonChangesWriteOnlyTheMarkedFields) {
    Chart();
    QList<CTqData> items{CTestSubt("2-1", ""), CTestSubt("2-2", ""), CTestSubt("9", "")};
    CTestSubt proto;
    CTestSubt common, first;
    // The items carry just their codes; the call reads the rest from the file, drops the codes it
    // does not find and puts the first row's values into first.
    proto.ReloadAndMarkCommon(&Db(), common, first, items);
    ASSERT_EQ(items.size(), 2); // 9 does not exist
    EXPECT_EQ(first.GetName(), "F");
    EXPECT_EQ(common.m_ints[0], 1);             // both on level 2
    EXPECT_EQ(common.m_texts[1], QString("0")); // names differ

    // The mask has the same form as common: "1" in the name's place marks the name. The other
    // fields stay unmarked, so the empty code and the zero balance in values are not written.
    CTestSubt mask;
    mask.m_texts[1] = "1";
    CTestSubt values(QString(), QStringLiteral("同名"));
    EXPECT_TRUE(proto.ApplyCommonChanges(&Db(), mask, values, items));
    EXPECT_TRUE(Rows().contains("2-1 2 同名"));
    EXPECT_TRUE(Rows().contains("2-2 2 同名"));
}

TEST_F(TqDataTest, AClassWithoutLevelFieldFindsItsTopLevelAndChildrenByPattern) {
    Db().Execute("Create Table ITEMS (ISGOODS LONG, CODE CHAR(12), NAME CHAR(20))", platform::dbFailOnError);
    struct Row {
        int goods;
        const char *code;
    } rows[] = {{1, "1"}, {1, "1-1"}, {1, "1-1-1"}, {1, "2"}, {0, "7"}};
    // The parents come before their children here too, within their own kind.
    for (const Row &row : rows) {
        CTestItem item;
        item.m_ints[0] = row.goods;
        item.m_texts[0] = QString::fromLatin1(row.code);
        item.m_texts[1] = QStringLiteral("品");
        ASSERT_TRUE(item.InsertRecord(&Db())) << row.code;
    }
    struct Case {
        int goods;
        QString code;
        QString next;
        int children;
    } cases[] = {{1, "", "3", 2}, {0, "", "8", 1}, {1, "1", "1-2", 1}, {1, "2", "2-1", 0}};
    // An empty code takes the codes without a separator: 1 and 2 for goods, so the next is 3,
    // while the other kind sees only its 7 and proposes 8. Under 1 the row 1-1-1 is a grandchild
    // and is not counted.
    for (const Case &c : cases) {
        CTestItem item;
        item.m_ints[0] = c.goods;
        item.m_texts[0] = c.code;
        QString next;
        item.GetNextChildCode(next, &Db());
        EXPECT_EQ(next, c.next) << c.goods << qPrintable(c.code);
        QList<CTqData> children;
        EXPECT_EQ(item.LoadAll(&Db(), children, CTqData::DirectChildren), c.children);
    }
}
