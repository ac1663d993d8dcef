// A coded record's delete as a list that read the record and the rows below it at this moment
// would run it (CTqData::DeleteRecord compares both under its lock): for tests of what a delete
// does once the list's reading is the file's.
#pragma once

#include "app/TqData.h"
#include "platform/db/Database.h"

#include <memory>

namespace testsupport {

// The record's row and every row below it as a list reading them now would hold them.
inline QList<CTqData> RowsBelowNow(const CTqData &record, platform::Database &db) {
    QList<CTqData> rows;
    record.SameClassCopy()->LoadAll(&db, rows, CTqData::CodeAndBelow);
    return rows;
}

inline bool DeleteAsListedNow(CTqData &record, platform::Database &db, const QString &changedText = {}) {
    std::unique_ptr<CTqData> shown = record.SameClassCopy();
    shown->LoadFirst(&db, CTqData::ExactRecord, false);
    return record.DeleteRecord(&db, *shown, record.NamesOf(RowsBelowNow(record, db)), changedText);
}

} // namespace testsupport
