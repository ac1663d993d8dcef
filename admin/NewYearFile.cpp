/*
 * Lists, creates and deletes the year files of an account folder. A new file is built under a
 * temporary name, filled from a neighbouring year or with default rows, stamped, closed and only
 * then moved to its final name, so a half-made file does not appear as a year. Listing comes
 * before the build because it supplies the candidate source years. Database errors met while
 * building are turned into an outcome with a message and a reason, and the temporary file is
 * removed.
 */
#include "admin/NewYearFile.h"

#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/DateText.h"
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "app/ModuleBroadcasts.h"
#include "app/SysCsRecord.h"
#include "app/TextChecks.h"
#include "app/VersionStamp.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/settings/Paths.h"
#include "platform/text/CFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using platform::CFormat;

namespace {

bool IsFourDigitYear(const QString &text) {
    return text.size() == 4 && IsAllDigits(text);
}

// The canonical path resolves links and dots, so two spellings of one file compare equal. It is
// empty for a file that does not exist, hence the fallback to the absolute path.
QString CanonicalOrAbsolute(const QString &path) {
    const QFileInfo info(platform::FromWindowsPath(path));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The files the database leaves beside a data file.
void RemoveSideFiles(const QString &path) {
    // These are SQLite's recovery files. One left behind could be taken for the journal of a new
    // database later given the same name. A missing file just makes remove return false, which is
    // ignored.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

void RemoveWithSideFiles(const QString &path) {
    QFile::remove(path);
    RemoveSideFiles(path);
}

} // namespace

// Cheap tests on the file's attributes and name come first, so the database is opened only for
// plausible candidates. The text in failure is set only when a database error stops the check; the
// other refusals leave it untouched, and the pointer may be null.
bool IsListableYearFile(const QFileInfo &info, const QString &extension, QString *failure) {
    if (!info.isFile() || info.isHidden() || !info.isWritable())
        return false;
    // For a superuser isWritable can be true whatever the mode says, so the mode bits are tested
    // as well: a file of mode 0444 is left out either way.
    constexpr QFile::Permissions kWriteBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!(info.permissions() & kWriteBits))
        return false;
    const QString title = info.completeBaseName();
    if (title.size() != 4 || info.suffix().compare(extension, Qt::CaseInsensitive) != 0)
        return false;
    if (!IsFourDigitYear(title) || title.toInt() < 1990)
        return false;
    try {
        platform::Database db;
        db.Open(info.absoluteFilePath(), true);
        platform::Recordset header(&db);
        header.Open(QStringLiteral("SELECT PY FROM SYSTAB"));
        // The year stored inside must equal the name: a 2023 file copied or renamed to 2024 is not
        // listed.
        if (header.IsEOF() || header.GetLong(0) != title.toInt())
            return false;
        header.Close();
        // The file must open for some operator; which one is the login's business, so a file
        // whose administrator row is gone is still a year file of the account set.
        return QueryCount(db, QStringLiteral("SELECT Count(*) FROM OPR")) > 0;
    } catch (const platform::DbError &e) {
        // Not listed; why is told where the file is in the way (creating its year).
        if (failure)
            *failure = DbErrorText(e);
        return false;
    }
}

QStringList ListYearFiles(const QString &folder, const QString &extension) {
    QStringList years;
    const QDir dir(platform::FromWindowsPath(folder));
    if (folder.isEmpty() || !dir.exists())
        return years;
    // Listing is not read-only: stale temporary databases are cleared from the folder before it is
    // scanned.
    RemoveStaleTemporaryDatabases(dir.path());
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.suffix().compare(extension, Qt::CaseInsensitive) != 0)
            continue;
        const QString title = info.completeBaseName();
        // Where names are case-sensitive, two files can differ only in the case of the extension;
        // the year is still listed once.
        if (!years.contains(title) && IsListableYearFile(info, extension))
            years << title;
    }
    years.sort();
    return years;
}

QString PlainFolderPath(const QString &folder) {
    QString f = platform::FromWindowsPath(folder);
    // Stopping at one character keeps the root folder "/" from becoming an empty path.
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

QString YearFilePath(const QString &folder, const QString &year, const QString &extension) {
    QString path = folder + QLatin1Char('/') + year + QLatin1Char('.') + extension;
    // The scan finds a file whose extension is stored in another case and returns its real name.
    // When none matches, the composed path stands, so the result need not exist.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files))
        if (info.completeBaseName() == year && info.suffix().compare(extension, Qt::CaseInsensitive) == 0)
            path = info.filePath();
    return path;
}

// Accepts an absolute path and creates its missing levels below the top folder. On success folder
// is rewritten in normal form with a closing slash, which callers rely on when they append a file
// name; on failure it is left as it was.
bool PrepareAccountFolder(QString &folder) {
    QString f = platform::FromWindowsPath(folder.trimmed());
    if (f.isEmpty() || !f.startsWith(QLatin1Char('/')))
        return false;
    for (QChar c : QStringLiteral("*:?\"<>|"))
        if (f.contains(c))
            return false;
    if (f.contains(QStringLiteral("//")))
        return false;
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    // The top-level folder plays the part of a drive: it must exist already.
    const int second = f.indexOf(QLatin1Char('/'), 1);
    // For "/data/a/" the second slash is at 5 and "/data" is tested. For "/" alone there is no
    // second slash, and the root itself is tested.
    const QString top = second > 0 ? f.left(second) : f;
    if (!QFileInfo(top).isDir())
        return false;
    if (!QDir().mkpath(f) || !QFileInfo(f).isDir())
        return false;
    folder = f;
    return true;
}

// The nearest earlier year wins, and the nearest later one serves only when there is no earlier:
// from 2019, 2021 and 2025, a new 2023 takes 2021 and a new 2018 takes 2019. Text comparison gives
// the right order because the years all have four digits. An empty list gives an empty result.
QString ChooseSourceYear(const QStringList &years, const QString &newYear) {
    QString before, after;
    for (const QString &y : years) {
        if (y < newYear && (before.isEmpty() || y > before))
            before = y;
        if (y > newYear && (after.isEmpty() || y < after))
            after = y;
    }
    return before.isEmpty() ? after : before;
}

// Needs dest to have its system tables already. Returns false when the source has no SYSTAB row; a
// failing statement is reported by an exception instead, so the caller must handle both.
bool CopyFromYearFile(platform::Database &source, platform::Database &dest, int sourceYear, int newYear,
                      const broadcast::ModuleList &modules) {
    QStringList header;
    {
        platform::Recordset rs(&source);
        rs.Open(QStringLiteral("SELECT TRIM(NA),TRIM(KJ),TRIM(AN),TRIM(JT),TRIM(T1),TRIM(T13) FROM SYSTAB"));
        if (rs.IsEOF())
            return false;
        for (int i = 0; i < 6; ++i)
            header << rs.GetText(i).trimmed();
    }
    // The new year and a zero MM sit between AN and JT, so header[3] goes to JT although it is the
    // fifth parameter.
    dest.Execute(QStringLiteral("INSERT INTO SYSTAB(NA,KJ,AN,PY,MM,JT,T1,T13) \t\tVALUES(?,?,?,?,0,?,?,?)"),
                 {header[0], header[1], header[2], newYear, header[3], header[4], header[5]},
                 platform::dbFailOnError);

    // Must precede the date changes below, which read their rows from dest and rewrite them there.
    broadcast::CopySystemTables(source, dest, modules);

    if (dest.HasTable(QStringLiteral("SysCsTab"))) {
        // Shifting by the difference keeps a date that lies in a neighbouring calendar year in its
        // place: from 2023 to 2024, 20221226 becomes 20231226.
        const int delta = newYear - sourceYear;
        CBusinessMonthArray rows;
        LoadBusinessMonths(rows, &dest);
        ScopedTransaction trans(&dest);
        for (const CBusinessMonthRow &row : rows) {
            if (row.strDate.size() != 8 || !IsAllDigits(row.strDate))
                continue; // a broken row is mended at the first login
            const int y = row.strDate.left(4).toInt() + delta;
            const int m = row.strDate.mid(4, 2).toInt();
            // 20240229 carried to 2025 ends as 20250228. A month outside 1 to 12 has no length to
            // look up, so its day is kept.
            int d = row.strDate.mid(6, 2).toInt();
            // 29 February has no place in a common year.
            if (m >= 1 && m <= 12)
                d = qMin(d, GetDaysInMonth(y, m));
            const QString date = CFormat("%04d%02d%02d", y, m, d);
            dest.Execute(QStringLiteral("Update SysCsTab Set CsVal=? Where CS=4 And CSN=?"),
                         {date, row.nMonth}, platform::dbFailOnError);
        }
        // Rows under codes 9000 and 6 are not carried into the new year. They go in the same
        // transaction as the shifted dates, so both changes are committed together.
        dest.Execute(QStringLiteral("Delete From SYSCSTAB Where CS=9000"), platform::dbFailOnError);
        dest.Execute(QStringLiteral("Delete From SYSCSTAB Where CS=6"), platform::dbFailOnError);
        trans.Commit();
    }
    return true;
}

NewYearFileOutcome CreateNewYearFile(const QString &folderIn, const QString &year, const QString &extension,
                                     const CNewYearFileContext &context) {
    NewYearFileOutcome out;
    // Returns a copy of out, so the folder, path, sourcePath and reason have to be filled in
    // before the call to reach the caller.
    const auto failed = [&out](NewYearFileOutcome::Result result, const QString &message) {
        out.result = result;
        out.message = message;
        return out;
    };
    QString folder = folderIn;
    if (!PrepareAccountFolder(folder))
        return failed(NewYearFileOutcome::InvalidFolder, QStringLiteral("账套文件夹名无效！"));
    out.folder = folder;
    out.path = folder + year + QLatin1Char('.') + extension;
    const QString createFailed = QStringLiteral("创建年度文件“%1%2.%3” 失败！").arg(folder, year, extension);
    if (!IsFourDigitYear(year) || year.toInt() < 1990)
        return failed(NewYearFileOutcome::CreateFailed, createFailed);
    if (QFileInfo::exists(out.path)) {
        // A file of that name is in the way, perhaps one the list leaves out because it does not
        // open: the operator is told so, with the database's reason.
        QString why;
        // Called just for the text it leaves in why; the result is ignored. The text stays empty
        // when the file opens without a database error or is refused by its name or attributes.
        IsListableYearFile(QFileInfo(out.path), extension, &why);
        out.reason = QStringLiteral("此文件已存在。") + (why.isEmpty() ? QString() : QLatin1Char('\n') + why);
        return failed(NewYearFileOutcome::CreateFailed, createFailed);
    }
    const int newYear = year.toInt();
    // Listing the folder also removes what creations killed half-way left in it.
    const QString source = ChooseSourceYear(ListYearFiles(folder, extension), year);
    const QString temp = TemporaryDatabasePath(folder, year + QLatin1Char('.') + extension);

    bool copied = false;
    {
        platform::Database db;
        // A failure once the temporary file exists leaves nothing of it behind.
        const auto abandon = [&](NewYearFileOutcome::Result result, const QString &message) {
            // The database is closed first so that it no longer holds the files about to be
            // removed.
            db.Close();
            RemoveWithSideFiles(temp);
            return failed(result, message);
        };
        try {
            db.Create(temp);
            broadcast::CreateSystemTables(db, context.modules);
        } catch (const platform::DbError &e) {
            out.reason = DbErrorText(e);
            return abandon(NewYearFileOutcome::CreateFailed, createFailed);
        }

        // With no other year in the folder the modules supply default rows; otherwise the chosen
        // year is opened and copied.
        if (source.isEmpty()) {
            try {
                broadcast::InsertDefaultRows(db, newYear, context.modules);
            } catch (const platform::DbError &e) {
                out.reason = DbErrorText(e);
                return abandon(NewYearFileOutcome::CreateFailed, createFailed);
            }
        } else {
            out.sourcePath = folder + source + QLatin1Char('.') + extension;
            platform::Database src;
            try {
                src.Open(out.sourcePath, true);
            } catch (const platform::DbError &e) {
                out.reason = DbErrorText(e);
                return abandon(NewYearFileOutcome::SourceOpenFailed,
                               QStringLiteral("打开年度文件“%1” 失败！").arg(out.sourcePath));
            }
            bool ok = false;
            try {
                // A plain false leaves the reason empty, while an exception fills it; both end as
                // CopyFailed.
                ok = CopyFromYearFile(src, db, source.toInt(), newYear, context.modules);
            } catch (const platform::DbError &e) {
                out.reason = DbErrorText(e);
                ok = false;
            }
            if (!ok) {
                src.Close();
                return abandon(NewYearFileOutcome::CopyFailed,
                               QStringLiteral("从年度文件“%1”拷贝信息失败！").arg(out.sourcePath));
            }
            copied = true;
        }
        try {
            // A file made by this program carries its stamp from the start, so that the login
            // does not take it for a file of an older version and offer to upgrade it.
            WriteVersionStampIfMissing(db, context.strVersionStamp);
        } catch (const platform::DbError &e) {
            out.reason = DbErrorText(e);
            return abandon(NewYearFileOutcome::CreateFailed, createFailed);
        }
        // Closing before the move lets the database finish its writing, so the renamed file is
        // complete by itself.
        db.Close();
    }
    // Only a complete file takes the year's name; a file made meanwhile by another copy of the
    // program wins, and ours goes.
    if (!MoveDatabaseIntoPlace(temp, out.path)) {
        RemoveWithSideFiles(temp);
        return failed(NewYearFileOutcome::CreateFailed, createFailed);
    }
    // Clears whatever may still stand under the temporary name after the move, side files
    // included.
    RemoveWithSideFiles(temp);
    // A file made from default rows gets no log entry; only a copied one does.
    if (copied) {
        try {
            context.log.Write(5, QStringLiteral("建立年数据文件：") + year);
        } catch (const platform::DbError &) {
            // The file is made and in place: a log that cannot take the row does not undo that.
        }
    }
    out.result = NewYearFileOutcome::Created;
    out.message = QStringLiteral("年度文件“%1%2.%3” 创建成功！").arg(folder, year, extension);
    return out;
}

// An empty openPath means that no year file is open, so nothing matches.
bool IsOpenYearFile(const QString &path, const QString &openPath) {
    return !openPath.isEmpty() && CanonicalOrAbsolute(openPath) == CanonicalOrAbsolute(path);
}

// On false, why holds the text to show; on true it is empty.
bool DeleteYearFile(const QString &path, const QString &openPath, QString &why) {
    why.clear();
    if (IsOpenYearFile(path, openPath)) {
        why = QStringLiteral("此年度数据文件正在使用，不能删除！");
        return false;
    }
    const QString p = platform::FromWindowsPath(path);
    if (!QFile::remove(p)) {
        // Existence is looked up after the failed removal, to tell a file that resists deletion
        // from one that was not there.
        why = QFile::exists(p) ? QStringLiteral("文件不能删除。") : QStringLiteral("文件不存在。");
        return false;
    }
    // Side files go only after the main file is gone: had its removal failed, the database might
    // still need them for recovery.
    RemoveSideFiles(p);
    return true;
}
