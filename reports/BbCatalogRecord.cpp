// The report catalogue.
#include "reports/BbCatalogRecord.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/ShownRow.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "reports/TqbbData.h"

using platform::Database;
using platform::dbFailOnError;

namespace {

// The value of TQVAR's nSoft column that marks a variable as belonging to a report. Updates and
// deletes on TQVAR filter on it as well as on nNo, because rows with another nSoft may carry the
// same number.
constexpr int kReportModule = 3;
// The longest sub-table number in characters, level marks included: 1\2\3 counts as 5.
constexpr int kMaxSubNo = 15;
const QChar kLevel = QLatin1Char('\\');
const QString kCopyPrefix = QStringLiteral("复件_");

void Run(Database &db, const QString &sql, const QVariantList &values) {
    db.Execute(sql, values, dbFailOnError);
}

// The sub-table subNo and those below it (their numbers start with it and the level mark), or
// those below it alone.
platform::SqlCondition SubTreeCondition(const QString &subNo) {
    return platform::CodeAndBelow(QStringLiteral("sSubNo"), subNo, kLevel);
}

platform::SqlCondition BelowCondition(const QString &subNo) {
    return platform::CodesBelow(QStringLiteral("sSubNo"), subNo, kLevel);
}

} // namespace

// ApplyChange relies on this twice: to see that nothing was changed, and to see that the stored
// row still equals the one the caller started from. A field added to the record has to be compared
// here too, or changes to it go unnoticed.
bool CBbCatalogRecord::operator==(const CBbCatalogRecord &o) const {
    return nNo == o.nNo && sSubNo == o.sSubNo && sNa == o.sNa && srptNo == o.srptNo;
}

void CBbCatalogRecord::Clear() {
    *this = CBbCatalogRecord();
}

// An empty subNo reads the report's own row. When there is no such row the record keeps its former
// contents, so the result must be checked before the fields are used.
bool CBbCatalogRecord::ReadOne(int number, const QString &subNo, Database &db) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select rtrim(sNa),rtrim(srptNo) From bbInfo7 Where nNo=? And sSubNo=?"),
            {number, subNo});
    if (rs.IsEOF())
        return false;
    nNo = number;
    sSubNo = subNo;
    sNa = rs.GetText(0);
    srptNo = rs.GetText(1);
    return true;
}

// The tail is joined to the SQL as it stands, so it holds the Where or Order By text with ? marks,
// and values fills those marks in order. Rows are added behind whatever array already holds, and
// the result is the array's whole size, not the number of rows read.
int CBbCatalogRecord::LoadCatalog(const QString &tail, const QVariantList &values,
                                  CBbCatalogRecordArray &array, Database &db) {
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select nNo,rtrim(sSubNo),rtrim(sNa),rtrim(srptNo) From bbInfo7 ") + tail,
                 values);
         !rs.IsEOF(); rs.MoveNext()) {
        CBbCatalogRecord r;
        r.nNo = rs.GetLong(0);
        r.sSubNo = rs.GetText(1);
        r.sNa = rs.GetText(2);
        r.srptNo = rs.GetText(3);
        array.Add(r);
    }
    return int(array.size());
}

// Copies the match into this record and returns its index. On -1 the record is left as it was.
int CBbCatalogRecord::Find(int number, const QString &subNo, const CBbCatalogRecordArray &array) {
    for (int i = 0; i < array.size(); ++i) {
        if (array.at(i).nNo == number && array.at(i).sSubNo == subNo) {
            *this = array.at(i);
            return i;
        }
    }
    return -1;
}

// Cuts off the leading level: 2\1\3 gives first 2 and rest 1\3, while 2 alone gives first 2 and an
// empty rest. An empty number gives first -1, and a first level that is no number gives 0.
void CBbCatalogRecord::SplitFirstLevel(const QString &subNo, int &first, QString &rest) {
    if (subNo.isEmpty()) {
        first = -1;
        rest.clear();
        return;
    }
    const int mark = int(subNo.indexOf(kLevel));
    first = (mark < 0 ? subNo : subNo.left(mark)).toInt();
    rest = mark < 0 ? QString() : subNo.mid(mark + 1);
}

// Counts the values of the report's sub-tables at any level; a sub-table that is only in the
// catalogue does not count.
bool CBbCatalogRecord::HasSubTableValues(int number, Database &db) {
    return QueryCount(db, QStringLiteral("Select Count(*) From bbInfo6 Where nNo=?"), {number}) > 0;
}

// The record knows only its own name, so for a sub-table the caller supplies the report's name.
// For a report itself reportName is ignored.
QString CBbCatalogRecord::Label(const QString &reportName) const {
    const QString report = QStringLiteral("报表(%1)").arg(nNo);
    if (sSubNo.isEmpty())
        return report + sNa;
    return report + reportName + kLevel + sSubNo + QLatin1Char(' ') + sNa;
}

// Both texts go into one arg call, so a % sign followed by a digit in a report's name is not taken
// for a place marker.
QString CBbCatalogRecord::ItemName() const {
    return sSubNo.isEmpty() ? QStringLiteral("报表(%1)%2").arg(QString::number(nNo), sNa)
                            : QStringLiteral("报表(%1)的子表%2").arg(QString::number(nNo), sSubNo);
}

// This record is the wanted state and old the state the caller read earlier. An unchanged record
// succeeds without touching the database. A change of number carries everything filed under the
// old one along with it.
bool CBbCatalogRecord::ApplyChange(const CBbCatalogRecord &old, Database &db) const {
    if (*this == old)
        return true;
    // A sub-table stays within its report, and a report cannot become a sub-table nor the other
    // way round. Such calls fail without a message. The sub-table statements below rely on this
    // when they use nNo for the old and new rows alike.
    if (!sSubNo.isEmpty() && (nNo != old.nNo || old.sSubNo.isEmpty()))
        return false;
    if (sSubNo.isEmpty() && !old.sSubNo.isEmpty())
        return false;
    // The checks run inside the transaction, before anything is written, so that another
    // running copy cannot take the number, nor change or delete the item, in between; the
    // message waits until it is closed. The item must still be as old holds it: a change would
    // otherwise write over another's, or write nothing and still count as done.
    const auto check = [&]() -> QString {
        CBbCatalogRecord now;
        const bool listed = now.ReadOne(old.nNo, old.sSubNo, db);
        // A report exists through its bbInfo row and may have no catalogue row, so it is compared
        // with old only when it is listed. A sub-table exists through its catalogue row alone.
        const bool present =
            old.sSubNo.isEmpty()
                ? QueryCount(db, QStringLiteral("Select Count(*) From bbInfo Where nNo=?"), {old.nNo}) > 0
                : listed;
        if (!present || (listed && now != old))
            return ChangedElsewhere(old.ItemName(), ShownRowAct::Save);
        if (!sSubNo.isEmpty()) {
            // Built from the old number, since the rows still carry it when the check runs.
            const platform::SqlCondition tree = SubTreeCondition(old.sSubNo);
            if (sSubNo != old.sSubNo &&
                QueryCount(db, QStringLiteral("Select Count(*) From bbInfo7 Where nNo=? And sSubNo=?"),
                           {nNo, sSubNo}) > 0)
                return QStringLiteral("该子表已存在！");
            // The longest number that moves with it: its own or one below it.
            int longest = QueryIntValue(
                db,
                QStringLiteral(
                    "Select iif(Count(*)>0,max(Len(Rtrim(sSubNo))),0) From bbInfo7 Where nNo=? And ") +
                    tree.text,
                QVariantList{nNo} + tree.values);
            if (longest < 1)
                longest = int(old.sSubNo.size());
            // Every number below grows by the same amount as the item's own. Changing 1 to 10 when
            // the longest number has 15 characters gives 2 + 15 - 1 = 16, which is refused; with a
            // longest of 14 it gives 15 and passes.
            if (sSubNo.size() + longest - old.sSubNo.size() > kMaxSubNo)
                return QStringLiteral("修改成目标表号后表号超长！");
            return QString();
        }
        if (nNo != old.nNo &&
            QueryCount(db, QStringLiteral("Select Count(*) From bbInfo Where nNo=?"), {nNo}) > 0)
            return QStringLiteral("该报表已存在！");
        return QString();
    };
    const auto write = [&] {
        if (!sSubNo.isEmpty()) {
            const platform::SqlCondition tree = SubTreeCondition(old.sSubNo);
            Run(db, QStringLiteral("Update bbInfo7 Set sSubNo=?,sNa=?,srptNo=? Where nNo=? And sSubNo=?"),
                {sSubNo, sNa, srptNo, nNo, old.sSubNo});
            if (sSubNo != old.sSubNo) {
                // Mid counts from 1, so this is the position just behind the old number. Moving
                // 1\2 to 1\4 gives start 4: 1\2\5 keeps \5 and becomes 1\4\5, and 1\2 itself keeps
                // nothing and becomes 1\4.
                const int start = int(old.sSubNo.size()) + 1;
                Run(db,
                    QStringLiteral("Update bbInfo6 Set sSubNo=?+Mid(sSubNo,?,15) Where nNo=? And ") +
                        tree.text,
                    QVariantList{sSubNo, start, nNo} + tree.values);
                // The item's own catalogue row got its new number in the first update, so only the
                // rows below it are left to move. In bbInfo6 nothing had moved yet, which is why
                // the whole tree is updated there.
                const platform::SqlCondition below = BelowCondition(old.sSubNo);
                Run(db,
                    QStringLiteral("Update bbInfo7 Set sSubNo=?+Mid(sSubNo,?,15) Where nNo=? And ") +
                        below.text,
                    QVariantList{sSubNo, start, nNo} + below.values);
            }
            return;
        }
        // The names are written under the old number, so this has to come before the renumbering.
        Run(db, QStringLiteral("Update bbInfo Set sNa=? Where nNo=?"), {sNa, old.nNo});
        Run(db, QStringLiteral("Update bbInfo7 Set sNa=?,srptNo=? Where nNo=? And sSubNo=''"),
            {sNa, srptNo, old.nNo});
        if (nNo != old.nNo) {
            // Every table of the report, its catalogue and sub-table values included, and its
            // variables follow the new number.
            for (const char *table :
                 {"bbInfo", "bbInfo1", "bbInfo2", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7"})
                Run(db, QStringLiteral("Update %1 Set nNo=? Where nNo=?").arg(QString::fromLatin1(table)),
                    {nNo, old.nNo});
            Run(db, QStringLiteral("Update TQVAR Set nNo=? Where nSoft=? And nNo=?"),
                {nNo, kReportModule, old.nNo});
        }
    };
    // Inside a caller's transaction the refusal is handed back untold: the caller's lock is held.
    CWriteRefusal refused;
    if (RunCheckedWrite(db, CWriteOutcome(ReportRows(), {QString::number(old.nNo)}), check, write, &refused))
        return true;
    if (!db.InTransaction() && !refused.text.isEmpty())
        platform::ShowMessage(refused.text, platform::MB_OK);
    return false;
}

// Deletes without asking or checking. A sub-table takes those below it along, values and catalogue
// rows both; a report takes all its tables and its variables. Commit is reached only when every
// delete has run.
void CBbCatalogRecord::DeleteItem(int number, const QString &subNo, Database &db) {
    platform::ScopedTransaction transaction(&db);
    if (!subNo.isEmpty()) {
        const platform::SqlCondition tree = SubTreeCondition(subNo);
        const QVariantList values = QVariantList{number} + tree.values;
        Run(db, QStringLiteral("Delete From bbInfo6 Where nNo=? And ") + tree.text, values);
        Run(db, QStringLiteral("Delete From bbInfo7 Where nNo=? And ") + tree.text, values);
    } else {
        for (const char *table :
             {"bbInfo", "bbInfo1", "bbInfo2", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7"})
            Run(db, QStringLiteral("Delete From %1 Where nNo=?").arg(QString::fromLatin1(table)), {number});
        Run(db, QStringLiteral("Delete From TQVAR Where nSoft=? And nNo=?"), {kReportModule, number});
    }
    transaction.Commit();
}

// Copies a report with its sub-tables' values, keeping its number if target has it free. newNo is
// meaningful only when the result is true: it is already set when a length check refuses the copy.
bool CBbCatalogRecord::CopyReport(int srcNo, int &newNo, Database &target, Database &source) {
    CTqbbData report;
    if (!report.LoadFromDatabase(srcNo, QString(), false, source))
        return false;
    // The sub-tables are read before anything is written: source may be target itself.
    QList<CTqbbData> subTables;
    QStringList subNumbers;
    platform::Recordset(&source).Scan(
        QStringLiteral("Select rtrim(sSubNo) From bbInfo7 Where nNo=? And sSubNo<>''"), {srcNo},
        [&subNumbers](const platform::RowView &row) { subNumbers << row.GetTrimmedText(0); });
    // One entry is added for each number, whatever the load returns, so the same index fits
    // subTables and subNumbers in the loops below.
    for (const QString &subNo : subNumbers) {
        CTqbbData values;
        values.LoadFromDatabase(srcNo, subNo, true, source);
        subTables << values;
    }

    // A refusal is said once the transaction is closed, so that no message waits while the
    // year file's write lock is held.
    QString refusal;
    {
        platform::ScopedTransaction transaction(&target);
        // A number target uses, in its catalogue or its report table, is never written over.
        CBbCatalogRecord present;
        const bool taken =
            present.ReadOne(srcNo, QString(), target) ||
            QueryCount(target, QStringLiteral("Select Count(*) From bbInfo Where nNo=?"), {srcNo}) > 0;
        newNo = srcNo;
        if (taken) {
            // One above the highest number in bbInfo, so 13 after 12, or 1 when the table is
            // empty. It is read inside the transaction that also writes the copy.
            newNo = QueryIntValue(target, QStringLiteral("Select 1+iif(Count(*)>0,max(nNo),0) From bbInfo"));
            if (!report.sNa.startsWith(kCopyPrefix))
                report.sNa = kCopyPrefix + report.sNa;
            report.sTitle = report.sNa;
        }
        // Checked after the renaming, because the prefix makes the name longer. The first refusal
        // ends the checks, and the block is then left with nothing written and no commit.
        refusal = report.CheckColumnLengths(QString(), false);
        for (int i = 0; i < subTables.size() && refusal.isEmpty(); ++i)
            refusal = subTables.at(i).CheckColumnLengths(subNumbers.at(i), false);
        if (refusal.isEmpty()) {
            report.SaveToDatabase(newNo, QString(), false, target);
            for (int i = 0; i < subTables.size(); ++i)
                subTables.at(i).WriteSubValues(newNo, subNumbers.at(i), true, target);
            transaction.Commit();
        }
    }
    if (!refusal.isEmpty()) {
        platform::Warn(refusal);
        return false;
    }
    return true;
}

// Copies catalogue rows only, not the sub-tables' values. Returns how many rows were dealt with,
// whether added or already present; rows skipped for their length are not counted.
int CBbCatalogRecord::CopySubTableCatalogue(int srcNo, const QString &srcPrefix, int tgtNo,
                                            const QString &tgtPrefix, Database &target, Database &source) {
    // All rows are collected before the first write, so rows added to target cannot turn up in the
    // list when source is the same database.
    CBbCatalogRecordArray rows;
    if (srcPrefix.isEmpty())
        LoadCatalog(QStringLiteral("Where nNo=? And sSubNo<>''"), {srcNo}, rows, source);
    else {
        // The sub-table srcPrefix itself is not copied, only those below it.
        const platform::SqlCondition below = BelowCondition(srcPrefix);
        LoadCatalog(QStringLiteral("Where nNo=? And ") + below.text, QVariantList{srcNo} + below.values, rows,
                    source);
    }

    platform::ScopedTransaction transaction(&target);
    int written = 0;
    for (const CBbCatalogRecord &row : rows) {
        QString number;
        // Puts the target prefix in place of the source prefix. For row 1\2 with source prefix 1
        // and target prefix 3\4, the rest \2 gives 3\4\2. Without a target prefix the level mark
        // goes too, leaving 2. With only target prefix 3 the mark is put in, giving 3\1\2. With
        // neither the number stays.
        if (!srcPrefix.isEmpty() && !tgtPrefix.isEmpty())
            number = tgtPrefix + row.sSubNo.mid(srcPrefix.size());
        else if (!srcPrefix.isEmpty())
            number = row.sSubNo.mid(srcPrefix.size() + 1);
        else if (!tgtPrefix.isEmpty())
            number = tgtPrefix + kLevel + row.sSubNo;
        else
            number = row.sSubNo;
        if (number.size() > kMaxSubNo)
            continue;
        CBbCatalogRecord existing;
        if (existing.ReadOne(tgtNo, number, target)) {
            // The copy keeps the existing number, so ApplyChange rewrites only this row's name and
            // srptNo and moves nothing below it.
            CBbCatalogRecord named = existing;
            named.sNa = row.sNa;
            named.srptNo = row.srptNo;
            named.ApplyChange(existing, target);
        } else {
            Run(target, QStringLiteral("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(?,?,?,?)"),
                {tgtNo, number, row.sNa, row.srptNo});
        }
        ++written;
    }
    transaction.Commit();
    return written;
}
