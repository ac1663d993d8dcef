// Reading and extending a sub-ledger unit's chart of accounts.
#include "unified/UnitChart.h"

#include "app/ChartStore.h"
#include "app/DataAccess.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"

namespace unitchart {

// Looks up one subject code at a time in SUBT and P0 and adds subjects to SUBT. The listing and
// the count share the condition from CodeAndBelow, so they cover the same rows, while the name
// lookup walks the levels of the code itself. Nothing is kept between calls.
QStringList SubjectTree(platform::Database &db, const QString &code) {
    QStringList codes;
    if (code.isEmpty())
        return codes;
    const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select KNO From SUBT Where ") + tree.text + QStringLiteral(" Order By KNO"),
                 tree.values);
         !rs.IsEOF(); rs.MoveNext()) {
        const QString kno = rs.GetText(0).trimmed();
        // Wherever the sort puts the subject's own code, it goes to the front, so that callers
        // find it at index 0.
        if (kno == code)
            codes.prepend(kno);
        else
            codes << kno;
    }
    return codes;
}

int CountSubjectTree(platform::Database &db, const QString &code) {
    if (code.isEmpty())
        return 0;
    const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
    return QueryIntValue(db, QStringLiteral("Select Count(*) From SUBT Where ") + tree.text, tree.values);
}

QString SubjectFullName(platform::Database &db, const QString &code) {
    if (code.isEmpty())
        return QString();
    const QStringList parts = code.split(u'-');
    QStringList names;
    // "101-02-03" is looked up as "101", "101-02" and "101-02-03". One missing level gives an
    // empty name, not a partial path.
    for (int i = 1; i <= parts.size(); ++i) {
        const QString level = parts.mid(0, i).join(u'-');
        platform::Recordset rs(&db);
        rs.Open(QStringLiteral("Select NA From SUBT Where KNO=?"), {level});
        if (rs.IsEOF())
            return QString();
        names << rs.GetText(0).trimmed();
    }
    return names.join(u'/');
}

int CountBookLines(platform::Database &db, const QString &code) {
    return QueryIntValue(db, QStringLiteral("Select Count(*) From P0 Where KNO=?"), {code});
}

bool InsertSubject(platform::Database &db, const QString &code, const QString &name) {
    platform::ScopedTransaction transaction(&db);
    InsertChartSubject(db, code, name);
    // Counted inside the transaction, so the new row is seen. A code that ends up with two rows
    // gives 2 and leaves without the commit.
    if (QueryIntValue(db, QStringLiteral("Select Count(*) From SUBT Where KNO=?"), {code}) != 1)
        return false; // the transaction rolls back
    transaction.Commit();
    return true;
}

} // namespace unitchart
