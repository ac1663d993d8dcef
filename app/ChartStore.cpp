// The chart-of-accounts store.
#include "app/ChartStore.h"

#include "platform/db/SqlText.h"

using platform::Database;

int InsertChartSubject(Database &db, const QString &code, const QString &name, const QString &fz,
                       const QString &fzn, int options) {
    return db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                     "Values(?,?,?,'0',?,?,'0',0,0,'','','')"),
                      {code, name, int(code.count(u'-')) + 1, fz, fzn}, options);
}

void ClearChartMissingCurrencies(Database &db) {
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
    db.Execute(QStringLiteral("Update SUBT Set OP='0',K0='',K1='',DW='' Where ") + subjects.text,
               subjects.values, platform::dbFailOnError);
}
