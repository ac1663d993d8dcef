/*
 * Keeps the stamp in two rows: the format row holds the source in CsNa and the format in CsVal,
 * the program row its text in CsVal. Both writers look first and open a transaction only when
 * something must change. They then replace whole rows through ReplaceRow.
 */
#include "app/VersionStamp.h"

#include "app/DataAccess.h"
#include "app/SysCsCodes.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"

namespace {

// Text that is no whole number counts as 0: " 5 " gives 5, "5a" gives 0.
int VersionStampTextToIntOrZero(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Callers hold a transaction around this, since a failed insert would otherwise lose the deleted
// row.
void ReplaceRow(CSysCsRecord &access, int csn, const QString &name, const QString &value) {
    access.Delete(syscs::kVersionStamp, csn);
    CSysCsRecord fresh;
    fresh.Set(syscs::kVersionStamp, csn, name, value);
    access.Insert(fresh, nullptr, platform::dbFailOnError);
}

} // namespace

YearFileStamp ReadYearFileStamp(platform::Database &db) {
    YearFileStamp stamp;
    CSysCsRecord access(&db);
    CSysCsRecord row;
    if (access.Find(syscs::kVersionStamp, syscs::kVersionStampFormat, row) > 0) {
        // Unreadable text gives 0 here, while a missing row keeps -1.
        stamp.nSource = row.CsNa.trimmed().toInt();
        stamp.nFormat = row.CsVal.trimmed().toInt();
    }
    row.Clear();
    if (access.Find(syscs::kVersionStamp, syscs::kVersionStampProgram, row) > 0)
        stamp.strProgram = row.CsVal.trimmed();
    return stamp;
}

void WriteVersionStamp(platform::Database &db, const QString &programStamp) {
    CSysCsRecord access(&db);
    CSysCsRecord row;
    // A blank source passes as 0, but a blank format also reads as 0, differs from 5 and has the
    // row rewritten.
    const bool bFormatOk = access.Find(syscs::kVersionStamp, syscs::kVersionStampFormat, row) > 0 &&
                           VersionStampTextToIntOrZero(row.CsNa) == 0 &&
                           VersionStampTextToIntOrZero(row.CsVal) == kYearFileFormat;
    row.Clear();
    const bool bStampOk = access.Find(syscs::kVersionStamp, syscs::kVersionStampProgram, row) > 0 &&
                          row.CsVal.trimmed().compare(programStamp, Qt::CaseInsensitive) == 0;
    if (bFormatOk && bStampOk)
        return;
    ScopedTransaction trans(&db);
    if (!bFormatOk)
        ReplaceRow(access, syscs::kVersionStampFormat, QStringLiteral("0"), QString::number(kYearFileFormat));
    if (!bStampOk)
        ReplaceRow(access, syscs::kVersionStampProgram, QString(), programStamp);
    trans.Commit();
}

void WriteVersionStampIfMissing(platform::Database &db, const QString &programStamp) {
    CSysCsRecord access(&db);
    CSysCsRecord row;
    // The format row alone decides: a file with format 4 keeps it, even without a program row.
    if (access.Find(syscs::kVersionStamp, syscs::kVersionStampFormat, row) > 0)
        return;
    ScopedTransaction trans(&db);
    ReplaceRow(access, syscs::kVersionStampFormat, QStringLiteral("0"), QString::number(kYearFileFormat));
    ReplaceRow(access, syscs::kVersionStampProgram, QString(), programStamp);
    trans.Commit();
}
