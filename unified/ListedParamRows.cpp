// Units and items as their windows showed them.
#include "unified/ListedParamRows.h"

#include "app/CheckedWrite.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "unified/IncomeItems.h"
#include "unified/SubLedgerUnits.h"

// Deletes, clears and updates SysCsTab rows (units under Cs 9101, items otherwise) on the basis of
// what a window had listed. A listed row is wrapped in a CShownRow, which can read the stored row
// again and compare it with the listed one. The deletes and clears go through the list one row at
// a time, each with its own RunCheckedWrite, so a refused row stops neither the rows after it nor
// undoes those before it. They return the texts of the rows that were really written.
// WriteChangedParamRow stands apart: it compares two records handed in and makes no such check.
CRowName RowName(const CSysCsRecord &row) {
    return {QString::number(row.CsN), row.CsNa};
}

namespace {

// A Find result of zero or below counts as no stored row, so the comparison in ParamShownRow is
// given real records only.
std::optional<CSysCsRecord> ParamRowStored(platform::Database &db, int cs, int csn) {
    CSysCsRecord stored;
    if (CSysCsRecord(&db).Find(cs, csn, stored) <= 0)
        return std::nullopt;
    return stored;
}

// The reader captures Cs and CsN by value, so it looks under the listed number and does not depend
// on the caller's record staying alive. With whole set, CsVal must match as well as the name.
CShownRow<CSysCsRecord> ParamShownRow(const CSysCsRecord &shown, bool whole) {
    return CShownRow<CSysCsRecord>(
        shown,
        [cs = shown.Cs, csn = shown.CsN](platform::Database &db) { return ParamRowStored(db, cs, csn); },
        [whole](const CSysCsRecord &stored, const CSysCsRecord &row) {
            // Outer blanks in CsVal are no change: "12 " stored against "12" listed still matches.
            return SameRowName(stored, row) && (!whole || stored.CsVal.trimmed() == row.CsVal.trimmed());
        });
}

} // namespace

// Deletes use this strict form: a row whose CsVal was changed since it was listed no longer counts
// as the row shown.
CShownRow<CSysCsRecord> ListedParamRow(const CSysCsRecord &listed) {
    return ParamShownRow(listed, true);
}

// Leaves CsVal out of the comparison, so a clear still goes ahead when only that value has
// changed.
CShownRow<CSysCsRecord> NamedParamRow(const CSysCsRecord &shown) {
    return ParamShownRow(shown, false);
}

// Any Cs other than 9101 is worded as an item. Cs 9101, CsN 3 and CsNa " A " give "分户账套3 A".
QString ParamRowNoun(const CSysCsRecord &row) {
    return (row.Cs == 9101 ? QStringLiteral("分户账套") : QStringLiteral("收支项目")) +
           QString::number(row.CsN) + u' ' + row.CsNa.trimmed();
}

const platform::RowKind &ParamRows(const CSysCsRecord &row) {
    return row.Cs == 9101 ? CSubLedgerUnits::UnitRows() : CIncomeItems::ItemRows();
}

namespace {

// Deletes row in a write transaction of its own while shown (a CShownRow or CShownBranch of it)
// finds it as listed and inUse gives no refusal, under the lock; true when it went. The run of
// deletes reports its one outcome at its end.
template <class Shown>
bool DeleteListedParamRow(platform::Database &db, const CSysCsRecord &row, const Shown &shown,
                          const std::function<QString(const CSysCsRecord &)> &inUse,
                          const std::function<void(const CSysCsRecord &)> &erase,
                          CWriteRefusal *refused = nullptr) {
    return RunCheckedWrite(
        db, CWriteOutcome::InRun(ParamRows(row), {QString::number(row.CsN)}),
        [&]() -> CWriteRefusal {
            // The row is compared before inUse is asked, so a row changed since listing is refused
            // for that reason and inUse only judges a row that is still as listed.
            if (const CWriteRefusal changed = shown.Check(db, ParamRowNoun(row), ShownRowAct::Delete);
                changed.Refused())
                return changed;
            return CWriteRefusal(inUse(row));
        },
        [&] { erase(row); }, refused);
}

QString GoneName(const CSysCsRecord &row) {
    return QString::number(row.CsN) + u' ' + row.CsNa.trimmed();
}

} // namespace

// An empty outOfReach function keeps nothing back. The result holds number and name of the deleted
// rows only, in list order.
QStringList DeleteListedParamRows(platform::Database &db, const QList<CSysCsRecord> &listed,
                                  const std::function<QString(const CSysCsRecord &)> &inUse,
                                  const std::function<void(const CSysCsRecord &)> &erase,
                                  const std::function<QString(const CSysCsRecord &)> &outOfReach) {
    QStringList gone;
    for (const CSysCsRecord &row : listed) {
        // Asked before the row's write begins, so a row kept back here costs no transaction.
        if (const QString kept = outOfReach ? outOfReach(row) : QString(); !kept.isEmpty()) {
            platform::ShowMessage(kept);
            continue;
        }
        if (DeleteListedParamRow(db, row, ListedParamRow(row), inUse, erase))
            gone << GoneName(row);
    }
    return gone;
}

QStringList
DeleteListedParamRows(platform::Database &db, const QList<CListedBranch<CSysCsRecord>> &listed,
                      const std::function<QList<CRowName>(platform::Database &, int)> &storedBelow,
                      const std::function<QString(const CSysCsRecord &)> &inUse,
                      const std::function<void(const CSysCsRecord &)> &erase, QStringList *refusals) {
    QStringList gone;
    for (const CListedBranch<CSysCsRecord> &branch : listed) {
        // The rows below are read again through storedBelow when the check runs and compared with
        // branch.below. The reference captured is good because shown lives only within this pass
        // of the loop.
        const CShownBranch<CSysCsRecord> shown(
            ListedParamRow(branch.row), branch.below,
            [&storedBelow, csn = branch.row.CsN](platform::Database &file) {
                return storedBelow(file, csn);
            });
        // Declared anew for each branch, so the text of an earlier refusal cannot be told for a
        // later one.
        CWriteRefusal refused;
        // A refusal to tell goes into refusals when the caller gave a list, which leaves the
        // showing to the caller, and otherwise is shown at once. One that is not to tell leaves
        // only the missing entry in gone.
        if (DeleteListedParamRow(db, branch.row, shown, inUse, erase, &refused))
            gone << GoneName(branch.row);
        else if (refused.ToTell() && refusals)
            *refusals << refused.text;
        else if (refused.ToTell())
            platform::ShowMessage(refused.text, refused.style);
    }
    return gone;
}

// Returns the rows whose clear ran; a row renamed or gone since it was shown is refused with the
// text that its data was not cleared.
QStringList ClearListedParamRows(platform::Database &db, const QList<CSysCsRecord> &listed,
                                 const std::function<void(const CSysCsRecord &)> &clear) {
    QStringList cleared;
    for (const CSysCsRecord &row : listed) {
        const CShownRow<CSysCsRecord> shown = NamedParamRow(row);
        if (RunCheckedWrite(
                db, CWriteOutcome::InRun(ParamRows(row), {QString::number(row.CsN)}),
                [&] {
                    return shown.Check(
                        db, ChangedElsewhere(ParamRowNoun(row), QStringLiteral("其收支表数据未清空！")));
                },
                [&] { clear(row); }))
            cleared << QString::number(row.CsN) + u' ' + row.CsNa.trimmed();
    }
    return cleared;
}

// Returns whether row differs from start, not whether a stored row was found.
bool WriteChangedParamRow(platform::Database &db, int cs, const CSysCsRecord &row,
                          const CSysCsRecord &start) {
    platform::ChangedColumns changes;
    changes.Set("CsN", row.CsN, start.CsN);
    changes.Set("CsNa", row.CsNa, start.CsNa);
    changes.Set("CsVal", row.CsVal, start.CsVal);
    // The row is sought by its old number because CsN itself may be among the changes: renumbering
    // 5 to 7 must find the row still stored under 5.
    changes.Update(db, "SysCsTab", "Cs=? And CsN=?", {cs, start.CsN});
    return !changes.IsEmpty();
}
