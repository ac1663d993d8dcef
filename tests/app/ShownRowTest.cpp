// A command acts only on the row its window showed: a row deleted and made anew under the same key
// by another copy while the command waits for its write lock is another row, and nothing is
// written; a change compared by the columns that name the row lets another copy's other fields be.
#include "app/ShownRow.h"
#include "app/DataAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/YearFileFixture.h"

namespace {

struct ShownTestRow {
    QString code, name, note;
    bool operator==(const ShownTestRow &) const = default;
};

std::optional<ShownTestRow> LoadShownTestRow(platform::Database &db, const QString &code) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select K,NA,NT From ShownT Where K=?"), {code});
    if (rs.IsEOF())
        return std::nullopt;
    return ShownTestRow{rs.GetText(0), rs.GetText(1), rs.GetText(2)};
}

class ShownRowTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        Db().Execute(QStringLiteral("Create Table ShownT(K Text, NA Text, NT Text)"),
                     platform::dbFailOnError);
        Db().Execute(QStringLiteral("Insert Into ShownT Values('05','华联商厦','工行')"),
                     platform::dbFailOnError);
    }
    CShownRow<ShownTestRow> Shown(CShownRow<ShownTestRow>::Same same = {}) {
        return CShownRow<ShownTestRow>(
            {QStringLiteral("05"), QStringLiteral("华联商厦"), QStringLiteral("工行")},
            [](platform::Database &db) { return LoadShownTestRow(db, QStringLiteral("05")); },
            std::move(same));
    }
    // Renames the row shown, only while it is as shown by the columns that name it.
    bool Rename(CWriteRefusal &refused) {
        const CShownRow<ShownTestRow> shown = Shown([](const ShownTestRow &a, const ShownTestRow &b) {
            return a.code == b.code && a.name == b.name;
        });
        return RunWhileShown(
            Db(), CWriteOutcome(), shown, QStringLiteral("客户“05”"), ShownRowAct::Save,
            [this] {
                Db().Execute(QStringLiteral("Update ShownT Set NA='华联商厦集团' Where K='05'"),
                             platform::dbFailOnError);
            },
            &refused);
    }
};

TEST_F(ShownRowTest, TheRefusalNamesWhatWasNotDone) {
    EXPECT_EQ(ChangedElsewhere(QStringLiteral("外币0002"), ShownRowAct::Delete),
              QStringLiteral("外币0002已被其他窗口或其他程序修改或删除，未删除！"));
    EXPECT_EQ(ChangedElsewhere(QStringLiteral("外币0002"), ShownRowAct::Save),
              QStringLiteral("外币0002已被其他窗口或其他程序修改或删除，未存盘！"));
    EXPECT_EQ(ChangedByOthers(QStringLiteral("操作员105"), QStringLiteral("未存盘！")),
              QStringLiteral("操作员105已被其他窗口或其他程序修改，未存盘！"));
}

TEST_F(ShownRowTest, ARowMadeAnewUnderItsKeyIsNotTheRowShown) {
    struct Case {
        const char *otherCopy;
        bool renamed;
        const char *stored;
    } cases[] = {
        // The control: another copy changed nothing.
        {"Update ShownT Set NT=NT", true, "05华联商厦集团工行"},
        // Another copy changed a column this change does not write: it stays.
        {"Update ShownT Set NT='建行'", true, "05华联商厦集团建行"},
        // Another copy deleted the row and stored a new one under the same code.
        {"Delete From ShownT; Insert Into ShownT Values('05','新华书店','建行 2002')", false,
         "05新华书店建行 2002"},
        // Another copy deleted it.
        {"Delete From ShownT", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.otherCopy);
        Db().Execute(QStringLiteral("Delete From ShownT"), platform::dbFailOnError);
        Db().Execute(QStringLiteral("Insert Into ShownT Values('05','华联商厦','工行')"),
                     platform::dbFailOnError);
        CWriteRefusal refused;
        bool renamed = false;
        {
            testsupport::AnotherCopy other(Db().GetName(), [&c](platform::Database &db) {
                for (const QString &sql : QString::fromUtf8(c.otherCopy).split(QStringLiteral("; ")))
                    db.Execute(sql, platform::dbFailOnError);
            });
            other.WaitOn(Db());
            renamed = Rename(refused);
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(renamed, c.renamed);
        EXPECT_EQ(testsupport::TrimmedRows(Db(), "Select K & NA & NT From ShownT"),
                  c.stored ? QStringList{QString::fromUtf8(c.stored)} : QStringList());
        EXPECT_EQ(refused.text, c.renamed
                                    ? QString()
                                    : QStringLiteral("客户“05”已被其他窗口或其他程序修改或删除，未存盘！"));
    }
}

TEST_F(ShownRowTest, ADeleteComparesEveryColumnAsListed) {
    Db().Execute(QStringLiteral("Update ShownT Set NT='建行'"), platform::dbFailOnError);
    CWriteRefusal refused;
    EXPECT_FALSE(RunWhileShown(
        Db(), CWriteOutcome(), Shown(), QStringLiteral("客户“05”"), ShownRowAct::Delete,
        [this] { Db().Execute(QStringLiteral("Delete From ShownT"), platform::dbFailOnError); }, &refused));
    EXPECT_EQ(refused.text, QStringLiteral("客户“05”已被其他窗口或其他程序修改或删除，未删除！"));
    EXPECT_EQ(QueryIntValue(Db(), QStringLiteral("Select Count(*) From ShownT")), 1);
}

// The check reads the row once and answers with it: the same row, another under the key (handed
// back as stored, so that the command can name it), or none.
TEST_F(ShownRowTest, TheComparisonAnswersWithTheRowStored) {
    struct Case {
        const char *stored; // K,NA,NT; empty: no row
        ShownRowState state;
    } cases[] = {
        {"05,华联商厦,工行", ShownRowState::Same},
        {"05,新华书店,工行", ShownRowState::Changed},
        {"", ShownRowState::Gone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        Db().Execute(QStringLiteral("Delete From ShownT"), platform::dbFailOnError);
        const QStringList columns = QString::fromUtf8(c.stored).split(u',', Qt::SkipEmptyParts);
        if (!columns.isEmpty())
            Db().Execute(QStringLiteral("Insert Into ShownT Values(?,?,?)"),
                         {columns[0], columns[1], columns[2]}, platform::dbFailOnError);
        int reads = 0;
        const CShownRow<ShownTestRow> shown(
            {QStringLiteral("05"), QStringLiteral("华联商厦"), QStringLiteral("工行")},
            [&reads](platform::Database &db) {
                ++reads;
                return LoadShownTestRow(db, QStringLiteral("05"));
            });
        const CShownRowNow<ShownTestRow> now = shown.Compare(Db());
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(now.state, c.state);
        EXPECT_EQ(now.stored.has_value(), !columns.isEmpty());
        if (now.stored) {
            EXPECT_EQ(now.stored->name, columns[1]);
        }
        EXPECT_EQ(now.Refusal(QStringLiteral("客户“05”已被修改"), QStringLiteral("客户“05”已不存在")).text,
                  c.state == ShownRowState::Same      ? QString()
                  : c.state == ShownRowState::Changed ? QStringLiteral("客户“05”已被修改")
                                                      : QStringLiteral("客户“05”已不存在"));
    }
}

// What names a row compares with blanks at either end counting for nothing: a code kept padded in
// the file is the code its list shows trimmed; another name is another row.
TEST(RowNameTest, BlanksAtEitherEndCountForNothing) {
    EXPECT_EQ(CRowName(QStringLiteral("  101 "), QStringLiteral("现金 ")),
              CRowName(QStringLiteral("101"), QStringLiteral("现金")));
    EXPECT_NE(CRowName(QStringLiteral("101"), QStringLiteral("现金")),
              CRowName(QStringLiteral("101"), QStringLiteral("银行")));
    EXPECT_NE(CRowName(QStringLiteral("101"), QStringLiteral("现金")),
              CRowName(QStringLiteral("1011"), QStringLiteral("现金")));
    EXPECT_NE(CRowName(QStringLiteral("10 1"), QStringLiteral("现金")),
              CRowName(QStringLiteral("101"), QStringLiteral("现金")));
}

} // namespace
