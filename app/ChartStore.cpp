// The chart-of-accounts store.
#include "app/ChartStore.h"

#include "app/DatabaseCopy.h"
#include "platform/db/SqlText.h"

using platform::Database;

int InsertChartSubject(Database &db, const QString &code, const QString &name, const QString &fz,
                       const QString &fzn, int options) {
    // The level is the number of hyphens in the code plus one, so 1002 gets CLAS 1 and 1002-01-03
    // gets CLAS 3. Only the five values in the list are bound; the other columns are literals in
    // the statement.
    return db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                     "Values(?,?,?,'0',?,?,'0',0,0,'','','')"),
                      {code, name, int(code.count(u'-')) + 1, fz, fzn}, options);
}

void ClearChartMissingCurrencies(Database &db) {
    // With Wbt empty, Not In holds for every subject with FZ '2', so all of them lose their
    // currency.
    db.Execute(
        QStringLiteral("Update SUBT Set FZ='0',FZN='' Where FZ='2' And FZN Not In (Select WNO From Wbt)"));
}

void MoveChartCurrency(Database &db, const QString &newCurrency, const QString &oldCurrency) {
    db.Execute(QStringLiteral("Update SUBT Set FZN=? Where FZN=?"), {newCurrency, oldCurrency},
               platform::dbFailOnError);
}

void SetChartGeneratorMark(Database &db, const QString &code, QChar mark) {
    db.Execute(QStringLiteral("Update SUBT Set OP=? Where KNO=?"), {QString(mark), code},
               platform::dbFailOnError);
}

void ResetChartSubjectMarks(Database &db, const platform::SqlCondition &subjects) {
    // The Where is already written here, so subjects.text must be a bare, non-empty condition.
    db.Execute(QStringLiteral("Update SUBT Set OP='0',K0='',K1='',DW='' Where ") + subjects.text,
               subjects.values, platform::dbFailOnError);
}

int InsertChartRecord(Database &db, const QVariantList &values, int options) {
    // Values are bound by position and CLAS is taken as given, not worked out from KNO as in
    // InsertChartSubject.
    return db.Execute(QStringLiteral("Insert Into SUBT(CLAS,DLF,DLW,KNO,NA,OP,FZ,FZN,DL,K0,K1,DW) "
                                     "Values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                      values, options);
}

int DeleteChartRecords(Database &db, const platform::SqlCondition &where, int options) {
    // The -1 lets a caller tell a refused delete from one that matched no rows.
    if (where.text.isEmpty())
        return -1;
    return db.Execute(QStringLiteral("Delete From SUBT ") + platform::WhereClause(where), where.values,
                      options);
}

void UpdateChartRecords(Database &db, const platform::SqlCondition &set,
                        const platform::SqlCondition &where) {
    if (set.text.isEmpty() || where.text.isEmpty())
        return;
    // The placeholders of the Set part come first in the statement, so its values must precede
    // those of the condition.
    db.Execute(QStringLiteral("Update SUBT ") + set.text + QLatin1Char(' ') + platform::WhereClause(where),
               set.values + where.values, platform::dbFailOnError);
}

bool CopyChartSubjects(Database &source, Database &dest, QString *failure) {
    return CopyTableRows(&source, &dest, QStringLiteral("SUBT"), {}, {QStringLiteral("KNO")}, failure);
}
