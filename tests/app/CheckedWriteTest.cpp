// A write that relies on a check runs the check after its write lock is taken: another copy's
// commit that lands while the write waits for the lock is seen by the check, the refusal writes
// nothing and is told once the lock is given back; the scripted boxes themselves fail a test that
// shows a box while a write lock is held.
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest-spi.h>

namespace {

class CheckedWriteTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        Db().Execute(QStringLiteral("Create Table CheckedT(K Integer, V Integer)"), platform::dbFailOnError);
        Db().Execute(QStringLiteral("Create Table CheckedUse(K Integer)"), platform::dbFailOnError);
        Db().Execute(QStringLiteral("Insert Into CheckedT(K,V) Values(1,100)"), platform::dbFailOnError);
    }
    int Count(const QString &table) {
        return QueryIntValue(Db(), QStringLiteral("Select Count(*) From ") + table);
    }
    // The delete of row 1, refused while a use of it is stored.
    bool DeleteRow(CWriteRefusal *refused = nullptr) {
        return RunCheckedWrite(
            Db(),
            [this]() -> QString {
                return Count(QStringLiteral("CheckedUse")) > 0 ? QStringLiteral("还在使用，不能删除！")
                                                               : QString();
            },
            [this] {
                Db().Execute(QStringLiteral("Delete From CheckedT Where K=1"), platform::dbFailOnError);
            },
            refused);
    }
};

TEST_F(CheckedWriteTest, AUseStoredWhileTheDeleteWaitsForTheLockRefusesIt) {
    platform::ScriptedMessageBoxes boxes;
    {
        // Nothing uses the row when the command starts; another copy stores a use while it waits.
        ASSERT_EQ(Count(QStringLiteral("CheckedUse")), 0);
        testsupport::AnotherCopy other(File().Path(), [](platform::Database &db) {
            db.Execute(QStringLiteral("Insert Into CheckedUse(K) Values(1)"), platform::dbFailOnError);
        });
        other.WaitOn(Db());
        EXPECT_FALSE(DeleteRow());
        EXPECT_TRUE(other.Committed());
    }
    EXPECT_EQ(Count(QStringLiteral("CheckedT")), 1);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("还在使用，不能删除！")});
    EXPECT_FALSE(Db().InTransaction());
    // Handed back, it is told by nobody; once the use is gone the delete runs.
    CWriteRefusal refused;
    EXPECT_FALSE(DeleteRow(&refused));
    EXPECT_EQ(refused.text, QStringLiteral("还在使用，不能删除！"));
    EXPECT_EQ(boxes.Texts().size(), 1);
    Db().Execute(QStringLiteral("Delete From CheckedUse"), platform::dbFailOnError);
    EXPECT_TRUE(DeleteRow());
    EXPECT_EQ(Count(QStringLiteral("CheckedT")), 0);
}

TEST_F(CheckedWriteTest, AWriteRefusingUnderTheLockAndAnAskAgainWriteNothingAndTellNothingUnderIt) {
    platform::ScriptedMessageBoxes boxes;
    const auto update = [this] {
        Db().Execute(QStringLiteral("Update CheckedT Set V=200 Where K=1"), platform::dbFailOnError);
    };
    // The write finds its refusal under the lock, after it has written: rolled back, then told.
    EXPECT_FALSE(RunCheckedWrite(
        Db(), [] { return QString(); },
        [&]() -> CWriteRefusal {
            update();
            return QStringLiteral("重码！");
        }));
    EXPECT_EQ(QueryIntValue(Db(), QStringLiteral("Select V From CheckedT")), 100);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("重码！")});
    // A question to ask again is for the caller, never a box.
    EXPECT_FALSE(RunCheckedWrite(
        Db(), [] { return CWriteRefusal::AskAgain(); }, update));
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(QueryIntValue(Db(), QStringLiteral("Select V From CheckedT")), 100);
}

TEST_F(CheckedWriteTest, InsideTheCallersTransactionARefusalIsAlwaysHandedBack) {
    platform::ScriptedMessageBoxes boxes;
    Db().Execute(QStringLiteral("Insert Into CheckedUse(K) Values(1)"), platform::dbFailOnError);
    platform::ScopedTransaction transaction(&Db());
    // Without a place to hand the refusal back to, the call fails before it does anything: it
    // could not tell the refusal under the caller's lock, and dropping it would lose it.
    EXPECT_THROW(DeleteRow(), std::logic_error);
    EXPECT_TRUE(Db().InTransaction());
    CWriteRefusal refused;
    EXPECT_FALSE(DeleteRow(&refused));
    EXPECT_EQ(refused.text, QStringLiteral("还在使用，不能删除！"));
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("CheckedT")), 1);
}

TEST_F(CheckedWriteTest, ABoxShownWhileAWriteLockIsHeldFailsTheTest) {
    platform::ScriptedMessageBoxes boxes;
    EXPECT_NONFATAL_FAILURE(
        {
            platform::ScopedTransaction transaction(&Db());
            platform::Warn(QStringLiteral("under the lock"));
        },
        "A message was shown while a write lock was held");
    // Another copy's lock is not the program's.
    testsupport::AnotherCopy other(File().Path(), [](platform::Database &) {});
    platform::Warn(QStringLiteral("beside another copy's lock"));
    EXPECT_EQ(boxes.Texts().size(), 2);
}

} // namespace
