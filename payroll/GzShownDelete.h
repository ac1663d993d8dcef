// The delete of a payroll row (a format, an item, a department, an employee of a month) as its list
// showed it. The code of a deleted row comes back at once for the next new one, so that a row under
// the listed key is not the listed row: under the write lock the row is read again by its key and
// compared with the list's (CShownRow), then each use that forbids the delete is counted; the first
// that finds a row refuses with its own words. A refusal deletes nothing and is told once the write
// lock is given back. The same comparison serves the clears of pay values and what an add or a move
// is stored under (an item's format, an employee's department and format).
#pragma once

#include "app/DataAccess.h"
#include "app/ShownRow.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

// What names a payroll row to its user (a format, an item, a department, an employee): its code and
// name.
template <class Record>
requires requires(const Record &row) {
    row.m_strCode;
    row.m_strName;
}
CRowName RowName(const Record &row) {
    return {row.m_strCode, row.m_strName};
}

// A payroll row named by its code alone (a format, a department) as its window showed it, read again
// by that code: the same row while its code and name are. A row of that code with another name may
// be one another copy made anew under a freed code.
template <class Record> CShownRow<Record> GzShownCodeName(const Record &shown) {
    const QString code = shown.m_strCode;
    return CShownRow<Record>(
        shown,
        [code](platform::Database &from) -> std::optional<Record> {
            Record stored;
            if (!stored.Load(code, &from))
                return std::nullopt;
            return stored;
        },
        SameRowName<Record>);
}

// A payroll row read again by its keys (an item by format and code, an employee by month and code)
// as its window showed it: the same row while its code and name are, whatever else another copy
// changed meanwhile.
template <class Record, class... Keys>
CShownRow<Record> GzShownByCodeAndName(const Record &shown, Keys... keys) {
    return CShownRow<Record>(
        shown,
        [keys...](platform::Database &from) -> std::optional<Record> {
            Record stored;
            if (!stored.Load(keys..., &from))
                return std::nullopt;
            return stored;
        },
        SameRowName<Record>);
}

// Why what a new or moved row is stored under is not as its window showed it, read under the write
// lock: gone is told in the command's own words (gone), another row under its key by
// ChangedElsewhere(what, 未存盘); empty while it is as shown.
template <class Row>
QString GzStoredUnderRefusal(platform::Database &db, const CShownRow<Row> &shown, const QString &gone,
                             const QString &what) {
    return shown.Compare(db).Refusal(ChangedElsewhere(what, ShownRowAct::Save), gone).text;
}

// The rows the payroll's writes report their outcome on (CWriteOutcome): formats keyed by their
// number, items by "<format>-<item>", departments by their number, a month's employees by
// "<month>-<code>".
inline constexpr platform::RowKind kGzFormatRows{u"工资表格式"};
inline constexpr platform::RowKind kGzItemRows{u"工资项目"};
inline constexpr platform::RowKind kGzDepartmentRows{u"工资部门"};
inline constexpr platform::RowKind kGzEmployeeRows{u"工资员工"};
// The rows of the pay data (工资数据), keyed by month and code or by format and item.
inline constexpr platform::RowKind kGzPayDataRows{u"工资数据"};
inline const platform::RowKind &GzFormatRows() {
    return kGzFormatRows;
}
inline const platform::RowKind &GzItemRows() {
    return kGzItemRows;
}
inline const platform::RowKind &GzDepartmentRows() {
    return kGzDepartmentRows;
}
inline const platform::RowKind &GzEmployeeRows() {
    return kGzEmployeeRows;
}

// A count of rows that use the row (bound to the delete's values) and the refusal when it is above 0.
using GzDeleteUse = QPair<QString, QString>;

// Deletes the row shown (what names it in the refusal: "工资表格式2", "03月份员工0002") through del,
// only while it is stored as shown (a CShownRow, or a CShownBranch with the rows the delete takes
// below it) and no use in uses counts a row. True when deleted.
template <class Shown>
bool GzDeleteShown(platform::Database &db, const CWriteOutcome &outcome, const Shown &shown,
                   const QString &what, const QList<GzDeleteUse> &uses, const QVariantList &values,
                   const std::function<void()> &del) {
    CWriteRefusal refused;
    if (RunCheckedWrite(
            db, outcome, [&] { return shown.Check(db, what, ShownRowAct::Delete); },
            [&]() -> QString {
                for (const auto &[count, text] : uses)
                    if (QueryIntValue(db, count, values) > 0)
                        return text;
                del();
                return QString();
            },
            &refused))
        return true;
    platform::ReportError(refused.text);
    return false;
}
