// Tidying the open year data file (system command 43113): the per-month summary of the
// accounting lines is checked against the lines and rebuilt from them where it differs or is
// missing, lines dated outside their business month are listed for the operator to correct, and
// the file is then compacted in place.
//
// The compaction is SQLite's own rebuild of the open file under its locking: other running
// copies keep the file open and wait for it; no second file replaces the first.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class CLogWriter;

namespace platform {
class Database;
}

struct CYearFileTidyResult {
    QString strFailure; // empty on success: the message to show otherwise
    qint64 nSizeBefore = 0;
    qint64 nSizeAfter = 0;
    bool bHasLines = false;        // the file keeps accounting lines (P0)
    bool bSummaryBuilt = false;    // the summary or one of its triggers was missing and was made
    int nSummaryDifferences = 0;   // summary rows that did not match the lines (rebuilt)
    int nDifferencesLeft = 0;      // rows that still differ after the rebuild
    QStringList linesOutsideMonth; // "TT T KNO CER" of the lines dated outside their month
};

// How many lines outside their month the tidy looks for at most.
inline constexpr int kMaxLinesOutsideMonth = 1000;
// How many of them the report names.
inline constexpr int kShownLinesOutsideMonth = 10;

// Checks and mends the summary, then compacts db in place. The size before is the file's with
// its write-ahead part folded in (its pages), the size after the file's on disk. Database
// failures end in strFailure; the summary work is one transaction.
CYearFileTidyResult TidyYearFile(platform::Database &db);

// What the operator is told after a successful tidy of the file at path.
QString YearFileTidyReport(const QString &path, const CYearFileTidyResult &result);

// Command 43113 with its messages: showWait(true/false) shows and hides the wait box; a
// successful tidy writes operation 8 to the log.
void OnTidyYearFile(platform::Database &db, CLogWriter &log, const std::function<void(bool)> &showWait = {});
