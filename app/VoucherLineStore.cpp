// The writing of voucher lines.
#include "app/VoucherLineStore.h"

#include "app/StorableValues.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"
#include "platform/db/TriggerText.h"

namespace {

// A write of at least this many lines that at least doubles the lines of the file is a bulk write.
// Each line goes into P0's indexes, most of them keyed by subject or by date, so its entries fall
// all over them: once the indexes outgrow the connection's page cache, nearly every line reads
// and writes pages of its own, and each 100,000 lines take longer than the last. A bulk write
// therefore takes the indexes down, appends the lines, and builds them again at the end, which
// sorts each index once.
constexpr qsizetype kBulkLines = 100000;

bool IsBulkWrite(platform::Database &db, qsizetype count) {
    if (count < kBulkLines)
        return false;
    qsizetype lines = 0;
    platform::Recordset(&db).Scan(QStringLiteral("Select Count(*) From P0"),
                                  [&](const platform::RowView &r) { lines = qsizetype(r.GetInt(0)); });
    return count >= lines;
}

// P0's indexes built again as they were made.
void RestoreIndexes(platform::Database &db, const QList<platform::IndexStatement> &indexes) {
    for (const platform::IndexStatement &index : indexes)
        db.ExecuteNativeSchema(index.sql);
}

// What a line belongs to, as the operator finds it, when its writer does not name it: the
// voucher and the line's number, or the subject of an opening row.
QString LineName(const CVoucherLineRow &row) {
    const QString cer = row.CER.trimmed();
    if (cer.isEmpty())
        return QStringLiteral("科目%1的期初余额").arg(row.KNO.trimmed());
    return QStringLiteral("凭证%1_%2第%3行").arg(row.TT.trimmed(), cer, QString::number(row.RN));
}

} // namespace

int InsertVoucherLineRows(platform::Database &db, qsizetype count,
                          const std::function<void(qsizetype, CVoucherLineRow &)> &fill,
                          const VoucherLineNamer &name) {
    if (count <= 0)
        return 0;
    // One unit of work: the lines, and for a bulk write the indexes taken down and built again,
    // commit together or not at all.
    platform::ScopedTransaction transaction(&db);
    QList<platform::IndexStatement> dropped;
    if (IsBulkWrite(db, count)) {
        dropped = platform::IndexesOf(db, QStringLiteral("P0"));
        for (const platform::IndexStatement &index : dropped)
            db.ExecuteNativeSchema(QStringLiteral("DROP INDEX ") + platform::SqlQuoteName(index.name));
    }
    CVoucherLineRow row;
    int written = 0;
    try {
        written = db.ExecuteForEach(
            QStringLiteral("Insert Into P0(T,TT,CER,MK,RN,MRY,KNO,OPNO,LY,bz,F,MY,NU) "
                           "Values(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            count, [&](qsizetype i, QVariantList &values) {
                fill(i, row);
                // The line is named only when it is refused.
                if (!IsStorable(row.MY) || !IsStorable(row.NU))
                    CheckStorableLine(name ? name(row) : LineName(row), row.MY, row.NU);
                values = {row.T,    row.TT, row.CER, row.MK,     int(row.RN),       row.MRY,          row.KNO,
                          row.OPNO, row.LY, row.bz,  int(row.F), row.MY.ToDouble(), row.NU.ToDouble()};
            });
    } catch (...) {
        // A caller whose transaction goes on after the failure must still find the indexes.
        if (!dropped.isEmpty()) {
            try {
                RestoreIndexes(db, dropped);
            } catch (...) {
            }
        }
        throw;
    }
    RestoreIndexes(db, dropped);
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

int MarkVoucherLineRows(platform::Database &db, const QString &tt, const QString &cer, const QString &mark) {
    return db.Execute(QStringLiteral("Update P0 Set MK=? Where TT=? And CER=?"), {mark, tt, cer},
                      platform::dbFailOnError);
}

int MoveVoucherLineCodes(platform::Database &db, const QString &newCode, const QString &oldCode) {
    const platform::SqlCondition below = platform::CodeAndBelow(QStringLiteral("KNO"), oldCode);
    return db.Execute(QStringLiteral("Update P0 Set KNO=?+Mid(KNO,?) Where ") + below.text,
                      QVariantList{newCode, int(oldCode.size()) + 1} + below.values, platform::dbFailOnError);
}

int RenameVoucherLineClass(platform::Database &db, const QString &newLetters, const QString &oldLetters) {
    const int n = int(oldLetters.size());
    return db.Execute(QStringLiteral("Update P0 Set CER=?+Right(CER,Len(CER)-?) Where Left(Trim(CER),?)=?"),
                      {newLetters, n, n, oldLetters}, platform::dbFailOnError);
}

int ReplaceVoucherLineOperator(platform::Database &db, const QVariant &newOperator,
                               const QVariant &oldOperator) {
    return db.Execute(QStringLiteral("Update P0 Set OPNO=? Where OPNO=?"), {newOperator, oldOperator},
                      platform::dbFailOnError);
}
