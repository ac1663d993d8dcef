// Formula variable sets: the system's own variables, storage per module and set in TQVAR,
// lookup, comparison, and variables resolved by an evaluator.
#include "ui/VarSet.h"

#include "app/DataAccess.h"
#include "app/TqDataType.h"
#include "platform/db/DbError.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "tests/support/YearFileFixture.h"
#include "ui/Caculate.h"

namespace {

// Checks CVarSet in memory, then stored in a database, and last as the source of names for an
// evaluator. MakeSet builds a set under a module number and a set number, and LoadSet reads one
// back under the same two keys, so a test can save, reload and compare. The tests on VarSetTest
// use the fixture's database through Db(), those in VarSetDefaultsTest need none. VarCaculate
// looks names up in a loaded set and evaluates what it finds, so one stored variable can build on
// another.
QString U(const char *s) {
    return QString::fromUtf8(s);
}

// The order of the items is kept, which matters because IsEqual compares by position; the flag is
// left as the constructor sets it.
CVarSet MakeSet(int soft, int no, std::initializer_list<CVarItem> items) {
    CVarSet set;
    set.m_nSoft = soft;
    set.m_nNo = no;
    for (const CVarItem &item : items)
        set.m_vars.Add(item);
    return set;
}

// The keys must be set before Load, which uses them to choose the rows. The set starts empty
// because Load appends.
CVarSet LoadSet(platform::Database &db, int soft, int no) {
    CVarSet set;
    set.m_nSoft = soft;
    set.m_nNo = no;
    set.Load(&db);
    return set;
}

// googletest does not allow TEST and TEST_F in one suite, so the tests without a database go under
// a different suite name.
class VarSetTest : public YearFileFixture {};

TEST(VarSetDefaultsTest, SystemSetHasItsThreeVariables) {
    CVarSet set;
    // Set to other values first, so the zeros below prove that AddDefaults resets them.
    set.m_nNo = 7;
    set.m_nFlag = 1;
    set.AddDefaults(nullptr);
    EXPECT_EQ(set.m_nNo, 0);
    EXPECT_EQ(set.m_nFlag, 0);
    ASSERT_EQ(set.m_vars.GetSize(), 3);
    EXPECT_EQ(set.m_vars.GetAt(0), CVarItem(U("#z"), U("zw()"), 5, U("当前账务数据文件名")));
    EXPECT_EQ(set.m_vars.GetAt(1), CVarItem(U("#y"), U("pzt(1)"), 4, U("当前业务月")));
    EXPECT_EQ(set.m_vars.GetAt(2), CVarItem(U("#y1"), U("\"1:\"+str(pzt(1))"), 5, U("一月至当前业务月")));

    CVarItem found;
    EXPECT_TRUE(set.Lookup(U("#y1"), &found));
    EXPECT_EQ(found.m_strExp, U("\"1:\"+str(pzt(1))"));
    EXPECT_FALSE(set.Lookup(U("#Y"), &found)); // names are case-sensitive
    // Lookup accepts a null target, here with a name that does not exist.
    EXPECT_FALSE(set.Lookup(U("#"), nullptr));

    // A module's set is filled by the descriptor of the module it belongs to, handed in.
    struct OwnerModule : CTqDataType {
        // The name is built from the set's module number, so #m6 below proves that the descriptor
        // was given this very set with its key in place.
        void GetFormulaVariables(CVarSet *s) override {
            s->m_vars.Add(
                CVarItem(QStringLiteral("#m%1").arg(s->m_nSoft), QStringLiteral("1"), 4, QString()));
        }
    } owner;
    CVarSet module;
    module.m_nSoft = 6;
    // Without a descriptor a module's set stays empty; the three system variables belong to module
    // 0 alone.
    module.AddDefaults(nullptr);
    EXPECT_EQ(module.m_vars.GetSize(), 0);
    module.AddDefaults(&owner);
    ASSERT_EQ(module.m_vars.GetSize(), 1);
    EXPECT_EQ(module.m_vars.GetAt(0).m_strVar, U("#m6"));
}

TEST(VarSetDefaultsTest, CopyCompareAndClear) {
    CVarSet a = MakeSet(1, 2, {{U("#a"), U("1"), 4, U("x")}, {U("#b"), U("2"), 4, U("y")}});
    a.m_nFlag = 5;
    CVarSet copy(a);
    EXPECT_EQ(copy.m_nSoft, 1);
    EXPECT_EQ(copy.m_nNo, 2);
    EXPECT_EQ(copy.m_nFlag, 5);
    EXPECT_TRUE(copy.IsEqual(a));

    CVarSet other = MakeSet(9, 9, {{U("#a"), U("1"), 4, U("x")}, {U("#b"), U("2"), 4, U("y")}});
    EXPECT_TRUE(other.IsEqual(a)); // keys and flag are not compared
    // The same two items in another order count as a different set.
    CVarSet reversed = MakeSet(1, 2, {{U("#b"), U("2"), 4, U("y")}, {U("#a"), U("1"), 4, U("x")}});
    EXPECT_FALSE(reversed.IsEqual(a));
    CVarSet changed = a;
    changed.m_vars.ElementAt(1).m_nType = 100;
    EXPECT_FALSE(changed.IsEqual(a));
    CVarSet shorter = MakeSet(1, 2, {{U("#a"), U("1"), 4, U("x")}});
    EXPECT_FALSE(shorter.IsEqual(a));

    // Assignment replaces the items: the set had one and now has two, not three.
    shorter = a;
    EXPECT_EQ(shorter.m_vars.GetSize(), 2);
    a.Clear();
    EXPECT_EQ(a.m_nSoft, 0);
    EXPECT_EQ(a.m_nFlag, 0);
    EXPECT_EQ(a.m_vars.GetSize(), 0);
}

TEST_F(VarSetTest, StoredAndReloadedPerModuleAndSet) {
    CVarSet system;
    system.AddDefaults(nullptr);
    system.Save(&Db());
    // The texts carry quotes, a percent sign, %1 and //, which would come back changed if they
    // passed through QString::arg or went into SQL unescaped.
    CVarSet reports = MakeSet(3, 2,
                              {{U("#d"), U("\"资产负债表\""), 5, U("默认报表")},
                               {U("#c"), U("iif(#y>6, 2, 1) // half"), 100, U("it's 50% \"done\" %1")}});
    reports.Save(&Db());
    CVarSet payroll = MakeSet(6, 0, {{U("#base"), U("3500"), 4, U("起征点")}});
    payroll.Save(&Db());

    // Each set reads back only its own rows, ordered by name, texts unchanged.
    CVarSet loaded = LoadSet(Db(), 3, 2);
    // Rows come back sorted by name, so #c precedes #d and the indexes cross over against the
    // saved set.
    ASSERT_EQ(loaded.m_vars.GetSize(), 2);
    EXPECT_EQ(loaded.m_vars.GetAt(0), reports.m_vars.GetAt(1));
    EXPECT_EQ(loaded.m_vars.GetAt(1), reports.m_vars.GetAt(0));
    const CVarSet loadedSystem = LoadSet(Db(), 0, 0);
    ASSERT_EQ(loadedSystem.m_vars.GetSize(), 3);
    EXPECT_EQ(loadedSystem.m_vars.GetAt(0), system.m_vars.GetAt(1)); // #y, #y1, #z
    EXPECT_EQ(loadedSystem.m_vars.GetAt(1), system.m_vars.GetAt(2));
    EXPECT_EQ(loadedSystem.m_vars.GetAt(2), system.m_vars.GetAt(0));
    EXPECT_TRUE(LoadSet(Db(), 6, 0).IsEqual(payroll));
    // Module 3 has rows in set 2 only; both keys must match, not just the module.
    EXPECT_EQ(LoadSet(Db(), 3, 0).m_vars.GetSize(), 0);

    // Saving again replaces the rows of that set only; an empty set leaves none.
    reports.m_vars.RemoveAt(0);
    reports.Save(&Db());
    EXPECT_TRUE(LoadSet(Db(), 3, 2).IsEqual(reports));
    CVarSet empty = MakeSet(6, 0, {});
    empty.Save(&Db());
    EXPECT_EQ(LoadSet(Db(), 6, 0).m_vars.GetSize(), 0);
    EXPECT_EQ(LoadSet(Db(), 0, 0).m_vars.GetSize(), 3);
    // Three system variables, the one report variable left after the removal, and none for the
    // emptied set make 4.
    EXPECT_EQ(QueryIntValue(Db(), U("SELECT Count(*) FROM TQVAR")), 4);
}

TEST_F(VarSetTest, LoadAppendsAndTheFirstOfANameWins) {
    MakeSet(1, 0, {{U("#a"), U("2"), 4, U("stored")}}).Save(&Db());
    CVarSet set = MakeSet(1, 0, {{U("#a"), U("1"), 4, U("own")}});
    // Load does not clear first, so the stored #a lands behind the set's own one, and Lookup,
    // which returns the first match, finds the own.
    set.Load(&Db());
    ASSERT_EQ(set.m_vars.GetSize(), 2);
    CVarItem found;
    ASSERT_TRUE(set.Lookup(U("#a"), &found));
    EXPECT_EQ(found.m_strNote, U("own"));
}

TEST_F(VarSetTest, TooLongTextsFailAndKeepTheStoredRows) {
    CVarSet good = MakeSet(1, 1, {{U("#a"), U("1"), 4, U("")}});
    good.Save(&Db());
    // The first item is valid and only the second has too long a name. A save that went row by row
    // without undoing would already have replaced #a by #b when it failed.
    CVarSet bad =
        MakeSet(1, 1, {{U("#b"), U("2"), 4, U("")}, {U("#名字太长了啊啊啊啊啊"), U("1"), 4, U("")}});
    EXPECT_THROW(bad.Save(&Db()), platform::DbError);
    EXPECT_TRUE(LoadSet(Db(), 1, 1).IsEqual(good));
}

// A window's edit replaces the set only while it is stored as that window loaded it, under the
// loaded key whatever the edited copy's; inside a caller's transaction the refusal is handed back
// for the caller to roll back and tell.
TEST_F(VarSetTest, AGuardedSaveReplacesOnlyTheSetAsLoaded) {
    MakeSet(3, 4, {{U("#a"), U("1"), 4, U("")}}).Save(&Db());
    const QString refusal = U("变量表已被其他窗口或其他程序修改，未存盘！");
    // Both copies start from the same stored state. Once b has saved, a is out of date, which is
    // what the refusals below depend on.
    CLoadedRows<CVarSet> a = CVarSet::LoadStored(Db(), 3, 4), b = CVarSet::LoadStored(Db(), 3, 4);
    ASSERT_EQ(a.Get(), MakeSet(3, 4, {{U("#a"), U("1"), 4, U("")}}));
    // The edited copies carry the keys 0 and 0, so a save that used them would write into the
    // system's set; the check on set 0, 0 below rules that out.
    const CVarSet two = MakeSet(0, 0, {{U("#a"), U("2"), 4, U("")}});
    const CVarSet three = MakeSet(0, 0, {{U("#a"), U("3"), 4, U("")}});
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(two.Save(Db(), CWriteOutcome(), b, refusal));
    EXPECT_TRUE(three.Save(Db(), CWriteOutcome(), b, refusal)); // what b stored is what it replaces next
    EXPECT_TRUE(LoadSet(Db(), 3, 4).IsEqual(three));
    EXPECT_EQ(LoadSet(Db(), 0, 0).m_vars.GetSize(), 0);
    EXPECT_TRUE(boxes.Texts().isEmpty());

    // a still expects the value 1 while 3 is stored, so nothing is written and the refusal appears
    // in a box.
    EXPECT_FALSE(two.Save(Db(), CWriteOutcome(), a, refusal));
    EXPECT_EQ(boxes.Texts(), QStringList{refusal});
    QString reason;
    {
        ScopedTransaction caller(&Db());
        // Here the refusal goes into reason and no box opens, so the count of boxes stays at 1.
        EXPECT_FALSE(two.Save(Db(), CWriteOutcome(), a, refusal, &reason));
    }
    EXPECT_EQ(reason, refusal);
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(LoadSet(Db(), 3, 4).IsEqual(three));
}

// An evaluator that resolves "#" names from a variable set, each expression on a temporary
// evaluator with comments allowed, and checks the declared type.
class VarCaculate : public CCaculate {
public:
    // The expression runs on a temporary, so the evaluation that asked for the name keeps its own
    // state. For #seven*2 the lookup of #seven runs #six+1, which looks up #six as 2*3 = 6, giving
    // 7 and then 14.
    bool GetVariable(const QString &name, QString &result, int *type) override {
        CVarItem item;
        if (!m_vars.Lookup(name, &item))
            return CCaculate::GetVariable(name, result, type);
        if (!EvaluateOnTemporary(item.m_strExp, result, type, true))
            return false;
        // The declared type is checked against the type the expression really gave. #any is stored
        // with 100, which accepts either, while #wrong declares a number, yields a text and fails
        // with -14.
        if (item.m_nType != kAnyType && item.m_nType != *type) {
            SetError(kErrType);
            return false;
        }
        return true;
    }
    // Without the variables on the temporary, an expression that names another variable, such as
    // #six+1, would fail as unknown.
    void CopySettingsTo(CCaculate *other) const override {
        static_cast<VarCaculate *>(other)->m_vars = m_vars;
    }
    std::unique_ptr<CCaculate> CreateSameKind() const override { return std::make_unique<VarCaculate>(); }
    CVarSet m_vars;
};

TEST_F(VarSetTest, StoredVariablesEvaluate) {
    // #six ends in a // comment, so it evaluates only because GetVariable allows comments on the
    // temporary.
    MakeSet(3, 1,
            {{U("#six"), U("2*3 // six"), 4, U("")},
             {U("#seven"), U("#six+1"), 4, U("")},
             {U("#name"), U("\"a\"+\"b\""), 5, U("")},
             {U("#wrong"), U("\"x\""), 4, U("")},
             {U("#any"), U("\"x\""), 100, U("")}})
        .Save(&Db());
    VarCaculate ev;
    ev.m_vars = LoadSet(Db(), 3, 1);
    const struct {
        const char *expr;
        int error;
        const char *result;
    } cases[] = {
        {"#seven*2", 0, "14"}, {"#name+#six", 0, "ab6"}, {"len(#name)", 0, "2"},
        {"#any", 0, "x"},      {"#wrong", -14, ""},      {"#none", -6, ""},
    };
    for (const auto &c : cases) {
        QString result;
        int type = 0;
        const bool ok = ev.Evaluate(result, &type, U(c.expr));
        EXPECT_EQ(ok, c.error == 0) << c.expr;
        if (ok)
            EXPECT_EQ(result, U(c.result)) << c.expr;
        else
            EXPECT_EQ(ev.m_nError, c.error) << c.expr;
    }
}

} // namespace
