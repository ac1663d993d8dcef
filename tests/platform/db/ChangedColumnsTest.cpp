// An update of the changed fields only: a field the user left alone keeps what another copy
// stored there meanwhile, and an update with nothing changed runs no statement at all.
#include "platform/db/ChangedColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QString StoredRow(Database &db) {
    Recordset rs(&db);
    rs.Open(QStringLiteral("Select NA,HO,N From T Where K=?"), {QStringLiteral("0002")});
    return rs.GetText(0) + u'|' + rs.GetText(1) + u'|' + QString::number(rs.GetLong(2));
}

} // namespace

TEST(ChangedColumnsTest, OnlyTheFieldsThatDifferFromTheLoadedOnesAreWritten) {
    QTemporaryDir dir;
    Database db;
    db.Create(dir.filePath(QStringLiteral("t.hsd")));
    db.Execute(QStringLiteral("Create Table T(K CHAR(4), NA CHAR(20), HO CHAR(20), N INTEGER)"),
               dbFailOnError);
    db.Execute(QStringLiteral("Insert Into T(K,NA,HO,N) Values('0002','美元','5001-1',1)"), dbFailOnError);
    // Loaded: 美元, 5001-1, 1. Another copy then sets HO to 5001-2; this user renames only.
    db.Execute(QStringLiteral("Update T Set HO='5001-2' Where K='0002'"), dbFailOnError);

    ChangedColumns rename;
    rename.Set("NA", QStringLiteral("美金"), QStringLiteral("美元"));
    rename.Set("HO", QStringLiteral("5001-1"), QStringLiteral("5001-1"));
    rename.Set("N", 1, 1);
    EXPECT_EQ(rename.Columns(), QStringList{QStringLiteral("NA")});
    EXPECT_EQ(rename.Update(db, "T", "K=?", {QStringLiteral("0002")}), 1);
    EXPECT_EQ(StoredRow(db), QStringLiteral("美金|5001-2|1"));

    ChangedColumns unchanged;
    unchanged.Set("NA", QStringLiteral("美金"), QStringLiteral("美金"));
    EXPECT_TRUE(unchanged.IsEmpty());
    db.Close();
    // Nothing changed: no statement runs, so even a closed file is never touched.
    EXPECT_EQ(unchanged.Update(db, "T", "K=?", {QStringLiteral("0002")}), 0);
}
