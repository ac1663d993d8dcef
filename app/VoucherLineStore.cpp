// The writing of voucher lines.
#include "app/VoucherLineStore.h"

#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"

int InsertVoucherLineRows(platform::Database &db, qsizetype count,
                          const std::function<void(qsizetype, CVoucherLineRow &)> &fill) {
    if (count <= 0)
        return 0;
    platform::ScopedTransaction transaction(&db);
    CVoucherLineRow row;
    const int written = db.ExecuteForEach(
        QStringLiteral("Insert Into P0(T,TT,CER,MK,RN,MRY,KNO,OPNO,LY,bz,F,MY,NU) "
                       "Values(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        count, [&](qsizetype i, QVariantList &values) {
            fill(i, row);
            values = {row.T,    row.TT, row.CER, row.MK,     int(row.RN),       row.MRY,          row.KNO,
                      row.OPNO, row.LY, row.bz,  int(row.F), row.MY.ToDouble(), row.NU.ToDouble()};
        });
    transaction.Commit();
    return written;
}

int DateOpeningRows(platform::Database &db, const QString &date) {
    return db.Execute(QStringLiteral("Update P0 Set T=? Where Cer=''"), {date}, platform::dbFailOnError);
}

int DeleteVoucherLineRows(platform::Database &db, const platform::SqlCondition &filter) {
    return db.Execute(QStringLiteral("Delete From P0 ") + platform::WhereClause(filter), filter.values,
                      platform::dbFailOnError);
}
