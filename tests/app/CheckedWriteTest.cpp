// A write that relies on a check runs the check after its write lock is taken: another copy's
// commit that lands while the write waits for the lock is seen by the check, the refusal writes
// nothing and is told once the lock is given back; the scripted boxes themselves fail a test that
// shows a box while a write lock is held.
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest-spi.h>

#include <utility>

namespace {

constexpr platform::RowKind kTestRows{u"测试行"};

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
    bool DeleteRow(CWriteRefusal *refused = nullptr, const CWriteOutcome &outcome = CWriteOutcome()) {
        return RunCheckedWrite(
            Db(), outcome,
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
        Db(), CWriteOutcome(), [] { return QString(); },
        [&]() -> CWriteRefusal {
            update();
            return QStringLiteral("重码！");
        }));
    EXPECT_EQ(QueryIntValue(Db(), QStringLiteral("Select V From CheckedT")), 100);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("重码！")});
    // A question to ask again is for the caller, never a box.
    EXPECT_FALSE(RunCheckedWrite(
        Db(), CWriteOutcome(), [] { return CWriteRefusal::AskAgain(); }, update));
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

// What the runner tells of a write, in the order told: "box:" and "line:" texts, and "rows:" with
// the keys a list of the write's rows was handed. Every one is told with no transaction open.
class ToldInOrder {
public:
    explicit ToldInOrder(platform::Database &db)
        : m_listener(kTestRows, [this, &db](const QStringList &keys) {
              EXPECT_FALSE(db.InTransaction());
              m_told << QStringLiteral("rows:") + keys.join(u',');
          }) {
        m_boxes.OnShown(
            [this](const platform::ShownMessage &shown) { m_told << QStringLiteral("box:") + shown.text; });
        platform::SetActionReceiver([this, &db](const QString &text, bool) {
            EXPECT_FALSE(db.InTransaction());
            m_told << QStringLiteral("line:") + text;
        });
    }
    ~ToldInOrder() { platform::SetActionReceiver({}); }
    QStringList Take() { return std::exchange(m_told, {}); }

private:
    QStringList m_told;
    platform::ScriptedMessageBoxes m_boxes;
    platform::RowsListener m_listener;
};

TEST_F(CheckedWriteTest, TheRunnerPublishesEveryOutcomeOnceTheTransactionHasEnded) {
    const CWriteOutcome outcome(kTestRows, {QStringLiteral("1")}, QStringLiteral("已删除：行1"));
    const QString refusal = QStringLiteral("还在使用，不能删除！");
    const auto use = [this](bool stored) {
        Db().Execute(stored ? QStringLiteral("Insert Into CheckedUse(K) Values(1)")
                            : QStringLiteral("Delete From CheckedUse"),
                     platform::dbFailOnError);
    };
    const auto restore = [this] {
        Db().Execute(QStringLiteral("Delete From CheckedT"), platform::dbFailOnError);
        Db().Execute(QStringLiteral("Insert Into CheckedT(K,V) Values(1,100)"), platform::dbFailOnError);
    };
    ToldInOrder told(Db());
    struct Case {
        const char *name;
        bool used, handBack, inRun;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"done", false, false, false, {QStringLiteral("line:已删除：行1"), QStringLiteral("rows:1")}},
        {"refused, told here: its box, then its line",
         true,
         false,
         false,
         {QStringLiteral("box:") + refusal, QStringLiteral("line:") + refusal, QStringLiteral("rows:1")}},
        {"refused, handed back: its line, the box the caller's",
         true,
         true,
         false,
         {QStringLiteral("line:") + refusal, QStringLiteral("rows:1")}},
        {"done within a run: the run tells it", false, false, true, {}},
        {"refused within a run, told here",
         true,
         false,
         true,
         {QStringLiteral("box:") + refusal, QStringLiteral("line:") + refusal, QStringLiteral("rows:1")}},
        {"refused within a run, handed back to it", true, true, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        use(c.used);
        CWriteRefusal refused;
        const CWriteOutcome asked = c.inRun ? CWriteOutcome::InRun(*outcome.rows, outcome.keys) : outcome;
        EXPECT_EQ(DeleteRow(c.handBack ? &refused : nullptr, asked), !c.used);
        EXPECT_EQ(told.Take(), c.expected);
        use(false);
    }
    // An ask again is the caller's to ask: nothing is told.
    EXPECT_FALSE(RunCheckedWrite(
        Db(), outcome, [] { return CWriteRefusal::AskAgain(); }, [] {}));
    EXPECT_TRUE(told.Take().isEmpty());
    // Inside the caller's transaction nothing is told, done or refused: the caller may still roll
    // back, and tells what came of it once its own transaction has ended.
    {
        platform::ScopedTransaction transaction(&Db());
        CWriteRefusal refused;
        EXPECT_TRUE(DeleteRow(&refused, outcome));
        use(true);
        EXPECT_FALSE(DeleteRow(&refused, outcome));
    }
    EXPECT_TRUE(told.Take().isEmpty());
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
