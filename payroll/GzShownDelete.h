// The delete of a payroll row (a format, an item, a department, an employee of a month) as its list
// showed it. The code of a deleted row comes back at once for the next new one, so that a row under
// the listed key is not the listed row: under the write lock the row is read again by its key and
// compared with the list's (CShownRow), then each use that forbids the delete is counted; the first
// that finds a row refuses with its own words. A refusal deletes nothing and is told once the write
// lock is given back.
#pragma once

#include "app/DataAccess.h"
#include "app/ShownRow.h"
#include "platform/message/MessageService.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

#include <functional>

// A count of rows that use the row (bound to the delete's values) and the refusal when it is above 0.
using GzDeleteUse = QPair<QString, QString>;

// Deletes the row shown (what names it in the refusal: "工资表格式2", "03月份员工0002") through del,
// only while it is stored as shown and no use in uses counts a row. True when deleted.
template <class Row>
bool GzDeleteShown(platform::Database &db, const CShownRow<Row> &shown, const QString &what,
                   const QList<GzDeleteUse> &uses, const QVariantList &values,
                   const std::function<void()> &del) {
    CWriteRefusal refused;
    if (RunWhileShown(
            db, shown, what, ShownRowAct::Delete,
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
