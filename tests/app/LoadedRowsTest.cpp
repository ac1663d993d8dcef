// The one way a save replaces stored rows: only while they are stored as its window loaded them,
// checked under the write lock, the refusal told after the rollback, the rows read back becoming
// the window's copy.
#include "app/LoadedRows.h"
#include "app/DataAccess.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "tests/support/YearFileFixture.h"

namespace {

class LoadedRowsTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        Db().Execute(QStringLiteral("Create Table LoadedRowsT(K Integer, V Double)"), platform::dbFailOnError);
        Db().Execute(QStringLiteral("Insert Into LoadedRowsT(K,V) Values(1,100)"), platform::dbFailOnError);
    }
    static CLoadedRows<long long>::Reader Cents() {
        return [](platform::Database &db) {
            return static_cast<long long>(QueryIntValue(db, QStringLiteral("Select Money_Cents(V) From LoadedRowsT "
                                                                           "Where K=1")));
        };
    }
    std::function<void()> Store(double value) {
        return [this, value] {
            Db().Execute(QStringLiteral("Update LoadedRowsT Set V=? Where K=1"), {value}, platform::dbFailOnError);
        };
    }
    long long Stored() { return Cents()(Db()); }
};

TEST_F(LoadedRowsTest, AWindowStoresOverWhatItLoadedOrStoredLastAndNothingElse) {
    CLoadedRows<long long> a(Db(), Cents()), b(Db(), Cents());
    platform::ScriptedMessageBoxes boxes;
    // What a window stored is what its next save replaces, as the file hands it back.
    EXPECT_TRUE(b.Save(Db(), CWriteOutcome(), Store(200.004), QStringLiteral("changed")));
    EXPECT_EQ(b.Get(), 20000);
    EXPECT_TRUE(b.Save(Db(), CWriteOutcome(), Store(250), QStringLiteral("changed")));
    EXPECT_TRUE(boxes.Texts().isEmpty());
    // The window that loaded 100 neither writes nor asks; it is told once the lock is given back.
    boxes.OnShown([this](const platform::ShownMessage &) { EXPECT_FALSE(Db().InTransaction()); });
    EXPECT_TRUE(b.StillStored(Db()));
    EXPECT_FALSE(a.StillStored(Db()));
    EXPECT_FALSE(a.Save(Db(), CWriteOutcome(), Store(300), QStringLiteral("changed")));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("changed")});
    EXPECT_EQ(Stored(), 25000);
    EXPECT_EQ(a.Get(), 10000);
    // Handed a reason, it tells nothing.
    QString reason;
    EXPECT_FALSE(a.Save(Db(), CWriteOutcome(), Store(300), QStringLiteral("changed"), &reason));
    EXPECT_EQ(reason, QStringLiteral("changed"));
    EXPECT_EQ(boxes.Texts().size(), 1);
    // Opened afresh, it stores.
    a.Reload(Db());
    EXPECT_TRUE(a.Save(Db(), CWriteOutcome(), Store(400), QStringLiteral("changed")));
    EXPECT_EQ(Stored(), 40000);
}

TEST_F(LoadedRowsTest, AWriteThatDeclinesOrFailsLeavesFileAndCopyAsTheyWere) {
    CLoadedRows<long long> a(Db(), Cents());
    platform::ScriptedMessageBoxes boxes;
    const auto declining = [this] {
        Store(500)();
        return false;
    };
    EXPECT_FALSE(a.Save(Db(), CWriteOutcome(), declining, QStringLiteral("changed")));
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(Stored(), 10000);
    const auto failing = [this] {
        Store(500)();
        Db().Execute(QStringLiteral("Insert Into NoSuchTable(K) Values(1)"), platform::dbFailOnError);
    };
    EXPECT_THROW(a.Save(Db(), CWriteOutcome(), failing, QStringLiteral("changed")), platform::DbError);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Stored(), 10000);
    EXPECT_EQ(a.Get(), 10000);
    EXPECT_TRUE(a.Save(Db(), CWriteOutcome(), Store(600), QStringLiteral("changed")));
    // A write that knows what it stored hands it back in place of the reading.
    EXPECT_TRUE(a.Save(
        Db(), CWriteOutcome(),
        [this] {
            Store(700)();
            return 70000LL;
        },
        QStringLiteral("changed")));
    EXPECT_EQ(a.Get(), 70000);
    EXPECT_TRUE(a.StillStored(Db()));
}

} // namespace
