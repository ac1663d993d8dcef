/*
 * Runs the tidy as one pass over the open database: the summary is mended in a transaction,
 * misdated lines are collected, and only then is the file compacted. What is learned on the way
 * gathers in one result struct, which the report function turns into text without asking the
 * database again. A database error ends the pass early and leaves its message in strFailure, so a
 * caller tests that field before using the sizes. The command handler puts the wait box, log entry
 * and messages around the pass.
 */
#include "app/YearFileTidy.h"

#include "app/DbErrorText.h"
#include "app/LineSummary.h"
#include "app/LogWriter.h"
#include "platform/db/Compact.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Builds a missing summary, or rebuilds one that differs from the lines; one transaction.
void MendLineSummary(platform::Database &db, CYearFileTidyResult &result) {
    // The check and the rebuild share this transaction, so an exception before Commit undoes a
    // half-built summary.
    platform::ScopedTransaction transaction(&db);
    if (!HasLineSummary(db)) {
        CreateOrUpgradeLineSummary(db);
        result.bSummaryBuilt = true;
    } else {
        result.nSummaryDifferences = int(CheckLineSummary(db).size());
        if (result.nSummaryDifferences > 0)
            RebuildLineSummary(db);
    }
    // Checked a second time only when something was written. With 3 differing rows that the
    // rebuild cures, nSummaryDifferences stays 3 and nDifferencesLeft becomes 0.
    if (result.bSummaryBuilt || result.nSummaryDifferences > 0)
        result.nDifferencesLeft = int(CheckLineSummary(db).size());
    transaction.Commit();
}

} // namespace

CYearFileTidyResult TidyYearFile(platform::Database &db) {
    CYearFileTidyResult result;
    const QString path = db.IsOpen() ? db.GetName() : QString();
    if (!db.IsOpen()) {
        result.strFailure = QStringLiteral("数据库文件“") + path + QStringLiteral("” 不存在！");
        return result;
    }
    try {
        // The file's own size: what its write-ahead part holds of earlier versions of its pages
        // is no part of it, and a checkpoint gives that back whether or not the file is tidied.
        result.nSizeBefore = platform::FoldedFileSize(db);
        // Preset so that a failure in a later step leaves both sizes equal.
        result.nSizeAfter = result.nSizeBefore;
        result.bHasLines = db.HasTable(QStringLiteral("P0"));
        if (result.bHasLines) {
            MendLineSummary(db, result);
            result.linesOutsideMonth = FindLinesOutsideTheirMonth(db, kMaxLinesOutsideMonth);
        }
        // SQLite cannot rebuild a file inside an open transaction, so this must follow the commit
        // in MendLineSummary.
        platform::CompactInPlace(db);
    } catch (const platform::DbError &e) {
        result.strFailure =
            DbFailureText(QStringLiteral("整理数据文件“") + path + QStringLiteral("” 失败！"), e);
        return result;
    }
    // The file itself: another copy reading it may hold the rebuilt pages in the write-ahead
    // part for a while, and the file shrinks once it lets go.
    const QFileInfo file(path);
    // Capped at the size before, so the saving is never negative: 8000 bytes before and 9000 still
    // on disk give 8000, a saving of 0. A file that is not found counts as 0 bytes.
    result.nSizeAfter = std::min(file.exists() ? file.size() : qint64(0), result.nSizeBefore);
    return result;
}

QString YearFileTidyReport(const QString &path, const CYearFileTidyResult &result) {
    // The arg call applies to the last literal only, so a path that contains "%1" is left as it
    // is.
    QString text = QStringLiteral("当前年度文件：“") + path + QStringLiteral("”\n") +
                   QStringLiteral("\t整理前：%1个字节\n\t整理后：%2个字节\n\t压缩了：%3个字节")
                       .arg(QString::number(result.nSizeBefore), QString::number(result.nSizeAfter),
                            QString::number(result.nSizeBefore - result.nSizeAfter));
    if (!result.bHasLines)
        return text;
    // Tested first because a newly built summary leaves nSummaryDifferences at 0 and would
    // otherwise be reported as matching.
    if (result.bSummaryBuilt)
        text += QStringLiteral("\n科目月汇总原缺失，已按凭证分录建立。");
    else if (result.nSummaryDifferences > 0)
        text += QStringLiteral("\n科目月汇总与凭证分录不符%1处，已按凭证分录重建。")
                    .arg(result.nSummaryDifferences);
    else
        text += QStringLiteral("\n科目月汇总与凭证分录相符。");
    if (result.nDifferencesLeft > 0)
        text += QStringLiteral("\n重建后仍有%1处不符，请与软件供应商联系！").arg(result.nDifferencesLeft);
    const QStringList &outside = result.linesOutsideMonth;
    if (outside.isEmpty())
        return text;
    // The search stops at the limit, so a full list means "at least": 999 lines are given as an
    // exact count, 1000 as 1000 or more.
    const QString count = outside.size() >= kMaxLinesOutsideMonth
                              ? QStringLiteral("%1条以上").arg(kMaxLinesOutsideMonth)
                              : QStringLiteral("%1条").arg(outside.size());
    text += QStringLiteral("\n有") + count +
            QStringLiteral("凭证分录的日期不在其业务月内（账簿按业务月汇总，请在凭证中改正）：\n"
                           "\t月份 日期 科目 凭证号");
    for (const QString &line : outside.mid(0, kShownLinesOutsideMonth))
        text += QStringLiteral("\n\t") + line;
    if (outside.size() > kShownLinesOutsideMonth)
        text += QStringLiteral("\n\t……");
    return text;
}

void OnTidyYearFile(platform::Database &db, CLogWriter &log, const std::function<void(bool)> &showWait) {
    if (showWait)
        showWait(true);
    // Database errors come back in strFailure instead of as exceptions, so the wait box is also
    // hidden after a failure, before a message opens.
    const CYearFileTidyResult result = TidyYearFile(db);
    if (showWait)
        showWait(false);
    if (!result.strFailure.isEmpty()) {
        platform::ReportError(result.strFailure);
        return;
    }
    log.Write(8, QString());
    // Differences that the rebuild cured do not count as a problem; the warning icon is for what
    // the operator still has to act on.
    const bool problems = !result.linesOutsideMonth.isEmpty() || result.nDifferencesLeft > 0;
    platform::ShowMessage(YearFileTidyReport(db.GetName(), result),
                          platform::MB_OK |
                              (problems ? platform::MB_ICONWARNING : platform::MB_ICONINFORMATION));
    platform::ReportAction(
        QStringLiteral("整理完毕：“%1” 整理前%2个字节，整理后%3个字节")
            .arg(db.GetName(), QString::number(result.nSizeBefore), QString::number(result.nSizeAfter)));
}
