// Saving a report whose rows or columns were inserted or deleted: the values of its sub-tables
// are laid out on the report's grid, so every sub-table is moved onto the new grid in the same
// save. Either all of them and the report are stored, or nothing is: a sub-table never keeps
// the old grid size beside a report of the new one.
#include "reports/TqbbDoc.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/GeneralTools.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace {

QString TqbbDocSubTablesNative(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// Paths may come with either separator; the code here joins and compares them with forward
// slashes.
QString Slashed(const QString &path) {
    return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// An empty path matches nothing, not even another empty one, so a window without a sub-table path
// is never taken for the owner of a file. The comparison is on absolute path text and links are
// not resolved.
bool SamePath(const QString &a, const QString &b) {
    return !a.isEmpty() && !b.isEmpty() &&
           QFileInfo(Slashed(a)).absoluteFilePath() == QFileInfo(Slashed(b)).absoluteFilePath();
}

// Number 12 named X with sub-number 3 gives "(12)X/3"; without a sub-number the slash is left out.
QString DatabaseName(int number, const QString &name, const QString &subNo) {
    QString text = QLatin1Char('(') + QString::number(number) + QLatin1Char(')') + name;
    if (!subNo.isEmpty())
        text += QLatin1Char('/') + subNo;
    return text;
}

// Appends the file or replaces the one already listed for the same path.
void PutFile(CTqbbDoc::FileList &files, const QString &path, const QByteArray &bytes) {
    // One entry per path matters because ReplaceFilesTogether derives the temporary name from the
    // path. Two entries would share one temporary file, and the second rename would find it gone.
    for (auto &file : files) {
        if (SamePath(file.first, path)) {
            file.second = bytes;
            return;
        }
    }
    files.append({path, bytes});
}

} // namespace

// Returns true when the save must stop, after listing the other windows that show the same report
// or one of its sub-tables. Such a window would still hold the old grid. Without m_pUi there is
// nothing to ask and the result is false.
bool CTqbbDoc::CheckOpenWindows() const {
    if (!m_pUi)
        return false;
    QString list;
    for (const CTqbbDoc *doc : m_pUi->OpenDocuments()) {
        // Only windows with the same kind of storage are compared: files by report path, database
        // reports by number.
        if (!doc || doc == this || (doc->m_nStorage == StorageFile) != (m_nStorage == StorageFile))
            continue;
        if (m_nStorage == StorageFile) {
            if (m_strReportPath.isEmpty() || doc->m_strReportPath != m_strReportPath)
                continue;
            list += QStringLiteral("\n    ") +
                    TqbbDocSubTablesNative(doc->m_bSubTable ? doc->m_strSubTablePath : doc->m_strReportPath);
        } else {
            if (m_nReportNo == -1 || doc->m_nReportNo != m_nReportNo)
                continue;
            list += QStringLiteral("\n    ") + DatabaseName(doc->m_nReportNo, doc->m_data.sNa,
                                                            doc->m_bSubTable ? doc->m_strSubNo : QString());
        }
    }
    if (list.isEmpty())
        return false;
    platform::ShowMessage(QStringLiteral("    请关闭下列已打开的报表后，\n才可以将当前的报表存盘！\n") + list,
                          platform::MB_ICONERROR);
    return true;
}

// Replays the recorded insertions and deletions, in order, on a table that still has the old grid.
// Returns 0 on success or a Structure code. After a failure d may be half changed, so callers drop
// it and store nothing from it.
int CTqbbDoc::ApplyStructureChangesTo(CTqbbData &d) const {
    const qint64 cells = CTqbbData::CellCountFor(d.nRowNum, d.nColNum);
    if (cells < 0)
        return StructureUnreadable;
    // Brings the list to exactly rows times columns, so the positions computed below fall inside
    // it even when fewer values were stored.
    d.arCellText.resize(cells);
    for (const CBbStructureChange &change : m_structureChanges) {
        const int c0 = change.nCol;
        const int r0 = change.nRow;
        int dc = change.nColChange;
        int dr = change.nRowChange;
        if (c0 < 0 || r0 < 0)
            return StructureBadStart;
        // One record either inserts or deletes.
        if ((dc > 0 && dr < 0) || (dc < 0 && dr > 0))
            return StructureBadCounts;
        // Mixed signs were refused above, so the sign of the sum tells the direction. A record of
        // 0 and 0 counts as an insertion and changes nothing.
        const bool inserting = dc + dr >= 0;
        if (!inserting) {
            dc = -dc;
            dr = -dr;
        }
        // A start equal to the count is allowed, as an insertion there appends after the last row
        // or column.
        if (c0 > d.nColNum || r0 > d.nRowNum)
            return StructureBadStart;
        if (!inserting) {
            if (c0 == d.nColNum && r0 == d.nRowNum)
                return StructureBadStart;
            // With 10 rows, deleting 3 from row 8 would reach 11 and is refused.
            if (qint64(c0) + dc > d.nColNum || qint64(r0) + dr > d.nRowNum)
                return StructureTooLarge;
        } else if (CTqbbData::CellCountFor(qint64(d.nRowNum) + dr, qint64(d.nColNum) + dc) < 0) {
            return StructureBadCounts;
        }
        // Rows go first, while the list still has the old width. With 4 columns, inserting 2 rows
        // at row 3 puts 8 empty cells at index 12.
        if (dr > 0) {
            const qint64 at = qint64(d.nColNum) * r0;
            const qint64 n = qint64(dr) * d.nColNum;
            if (inserting) {
                d.arCellText.insert(at, n, QString());
                d.nRowNum += dr;
            } else {
                d.arCellText.remove(at, n);
                d.nRowNum -= dr;
            }
        }
        if (dc > 0) {
            // The new width is set before the loop because the rows above the current one have
            // already been changed. Inserting one column at 1 into 3 columns works at 1, 5, 9;
            // deleting it works at 1, 3, 5. Walking the rows from the bottom up would need the old
            // width instead.
            d.nColNum += inserting ? dc : -dc;
            for (qint64 i = 0; i < d.nRowNum; ++i) {
                const qint64 at = c0 + i * d.nColNum;
                if (inserting)
                    d.arCellText.insert(at, dc, QString());
                else
                    d.arCellText.remove(at, dc);
            }
        }
    }
    // After the replay the table must match the grid in the window, or its values would land in
    // the wrong cells.
    if (d.nColNum != m_data.nColNum || d.nRowNum != m_data.nRowNum)
        return StructureSizeDiffers;
    return 0;
}

// Shows the error itself, so it serves the file path. The database path calls
// ApplyStructureChangesTo directly and hands its text back, because it runs under the write lock.
bool CTqbbDoc::ApplyStructureChanges(const QString &name, CTqbbData &data) const {
    const int code = ApplyStructureChangesTo(data);
    if (code == 0)
        return true;
    ReportStructureError(name, code);
    return false;
}

void CTqbbDoc::ReportStructureError(const QString &name, int code) {
    const QString text = StructureErrorText(name, code);
    if (!text.isEmpty())
        platform::ShowMessage(text, platform::MB_ICONERROR);
}

// A code not listed here gives an empty text, and ReportStructureError then shows no message.
QString CTqbbDoc::StructureErrorText(const QString &name, int code) {
    QString text;
    switch (code) {
    case StructureUnreadable:
        text = QStringLiteral("\n\n无法读出该表的数据！");
        break;
    case StructureBadCounts:
        text = QStringLiteral("\n\n行栏增减数目不合理，修改失败！");
        break;
    case StructureBadStart:
        text = QStringLiteral("\n\n行、栏起始坐标不合理，修改失败！");
        break;
    case StructureTooLarge:
        text = QStringLiteral("\n\n删除区域过大，修改失败！");
        break;
    case StructureSizeDiffers:
        text = QStringLiteral("\n\n该表和母表的栏、行数目不相等，修改失败！");
        break;
    default:
        return QString();
    }
    return name + text;
}

// Must run before the report's own rows are saved: ReadInfo supplies the old grid size from which
// the changes are replayed. Errors go back in refusal and are not shown here.
bool CTqbbDoc::RestructureDatabaseSubTables(QString &refusal) {
    platform::Database &db = *m_pYearDb;
    CTqbbData stored;
    if (!stored.ReadInfo(m_nReportNo, db)) {
        refusal = StructureErrorText(DatabaseName(m_nReportNo, m_data.sNa, QString()), StructureUnreadable);
        return false;
    }
    QStringList subNos;
    {
        // The numbers are collected first and the recordset is closed at the end of this block, so
        // the writes below don't run against an open query.
        platform::Recordset rs(&db);
        for (rs.Open(QStringLiteral("Select distinct sSubNo From bbInfo6 Where nNo=?"), {m_nReportNo});
             !rs.IsEOF(); rs.MoveNext())
            subNos << rs.GetText(0);
    }
    for (const QString &subNo : subNos) {
        // The sub-table open in this window is skipped, as its values are saved from the window.
        // Its number is compared with backslashes in place of slashes, for example "a/b" as "a\b".
        if (m_bSubTable && subNo == QString(m_strSubNo).replace(QLatin1Char('/'), QLatin1Char('\\')))
            continue;
        CTqbbData sub;
        sub.sNa = stored.sNa;
        // The values are read onto the stored grid, not the window's, because the recorded changes
        // start from the old size.
        sub.nRowNum = stored.nRowNum;
        sub.nColNum = stored.nColNum;
        sub.ReadSubValues(m_nReportNo, subNo, true, db);
        const int code = ApplyStructureChangesTo(sub);
        if (code != 0) {
            refusal = StructureErrorText(DatabaseName(m_nReportNo, m_data.sNa, subNo), code);
            return false;
        }
        sub.WriteSubValues(m_nReportNo, subNo, true, db);
    }
    return true;
}

// Nothing is written to disk here: the rebuilt bytes only join the list, so a later sub-table that
// fails leaves every file as it was.
bool CTqbbDoc::RestructureSubTableFile(const QString &path, FileList &files) const {
    CTqbbData data;
    if (!data.OpenFile(path)) {
        ReportStructureError(TqbbDocSubTablesNative(path), StructureUnreadable);
        return false;
    }
    if (!ApplyStructureChanges(TqbbDocSubTablesNative(path), data))
        return false;
    QByteArray bytes;
    if (!data.BuildFile(path, bytes))
        return false;
    PutFile(files, path, bytes);
    return true;
}

// Walks the folder and its subfolders and stops at the first file that fails. A folder that does
// not exist counts as success, since there is nothing in it to move.
bool CTqbbDoc::RestructureFolder(const QString &pattern, const QString &folder, FileList &files) const {
    QString path = Slashed(folder);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QDir dir(path);
    if (path.isEmpty() || !dir.exists())
        return true;
    // Hidden and system files are included; one left out would keep the old grid size.
    for (const QString &name :
         dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString file = path + QLatin1Char('/') + name;
        // The sub-table open in this window is written from the window's values.
        if (m_bSubTable && SamePath(file, m_strSubTablePath))
            continue;
        if (!RestructureSubTableFile(file, files))
            return false;
    }
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        if (!RestructureFolder(pattern, path + QLatin1Char('/') + sub, files))
            return false;
    return true;
}

// Works in two passes: all contents are first written to temporary files beside their targets, and
// only then are these renamed over the targets. A full disk or a refused write thus shows up
// before the first target is touched.
bool CTqbbDoc::ReplaceFilesTogether(const FileList &files) {
    QStringList written;
    const auto failed = [&written](const QString &path) {
        for (const QString &temp : written)
            QFile::remove(temp);
        platform::ShowMessage(
            QStringLiteral("写入文件“%1”失败，报表未保存！").arg(TqbbDocSubTablesNative(path)),
            platform::MB_ICONWARNING);
        return false;
    };
    for (const auto &[path, bytes] : files) {
        const QString temp = Slashed(path) + QStringLiteral(".~new");
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return failed(path);
        // Listed as soon as it is open, so that a failed write removes it too. The order matches
        // files, which lets the rename loop pair them by index.
        written << temp;
        // The flush is part of the test, because buffered data can still fail to reach the file
        // after write has accepted it.
        if (file.write(bytes) != bytes.size() || !file.flush())
            return failed(path);
        file.close();
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        std::error_code error;
        // This rename replaces an existing target, which QFile::rename refuses to do.
        std::filesystem::rename(std::filesystem::path(written.at(i).toStdU16String()),
                                std::filesystem::path(Slashed(files.at(i).first).toStdU16String()), error);
        if (error) {
            // The temporary files before i have already become their targets, so only those from i
            // on are left to remove.
            written = written.mid(i);
            return failed(files.at(i).first);
        }
    }
    return true;
}

// Refusals come first, then the save takes one of two ways. File reports gather all contents in
// memory and replace the files together; database reports do the check and the write inside
// RunCheckedWrite. The state of the window is updated only after the storing has succeeded.
bool CTqbbDoc::SaveStructureChanges() {
    bool hasSubTables = false;
    if (m_nStorage == StorageFile) {
        hasSubTables = !m_strReportPath.isEmpty() && CGeneralTools().ReportHasDataFile(m_strReportPath);
    } else {
        if (!m_pYearDb || m_nReportNo < 0)
            return false;
        try {
            hasSubTables = QueryCount(*m_pYearDb, QStringLiteral("Select Count(*) From bbInfo6 Where nNo=?"),
                                      {m_nReportNo}) > 0;
        } catch (const platform::DbError &e) {
            platform::ReportError(DbErrorText(e));
            return false;
        }
    }
    if (hasSubTables && CheckOpenWindows())
        return false;

    if (m_nStorage == StorageFile) {
        if (!hasSubTables)
            return WriteReportFiles(true);
        // A read-only window stores nothing here and still returns true.
        if (m_bReadOnly)
            return true;
        const CGeneralTools tools;
        // The base is used twice: base.BSJ is a sub-table file beside the report, and base itself
        // is a folder whose .BSJ files are searched.
        const QString base =
            tools.GetFolderOfPath(m_strReportPath) + QLatin1Char('/') + tools.GetFileTitle(m_strReportPath);
        FileList files;
        const QString own = base + QStringLiteral(".BSJ");
        if (QFileInfo(own).isFile() && !(m_bSubTable && SamePath(own, m_strSubTablePath)) &&
            !RestructureSubTableFile(own, files))
            return false;
        if (!RestructureFolder(QStringLiteral("*.BSJ"), base, files))
            return false;
        QByteArray bytes;
        // The open sub-table was passed over above. Its values already have the new grid, and
        // replaying the changes on them would shift them a second time.
        if (m_bSubTable) {
            if (!SubTableFileData().BuildFile(m_strSubTablePath, bytes))
                return false;
            PutFile(files, m_strSubTablePath, bytes);
        }
        CTqbbData report;
        ReportFileData(report);
        if (!report.BuildFile(m_strReportPath, bytes))
            return false;
        // The report is added after the sub-tables, so its rename comes last.
        PutFile(files, m_strReportPath, bytes);
        if (!ReplaceFilesTogether(files))
            return false;
        // Cleared only once the files are replaced. Changes left in the list would be replayed by
        // the next save on sub-tables that already have the new grid.
        ClearChangeCounters();
        m_structureChanges.clear();
        SetPathName(QString());
        return true;
    }

    // Every cell and sub-table value is laid out anew: the report's rows are replaced whole, and
    // only while everything the window loaded is still stored so. Whether there are sub-tables to
    // lay out with them is asked again under the write lock: another copy may have stored the first
    // sub-table value while this save waited for it. Nothing is said while the lock is held.
    const QString tooLong = m_data.CheckColumnLengths(m_strSubNo, !m_strSubNo.isEmpty());
    if (!tooLong.isEmpty()) {
        platform::Warn(tooLong);
        return false;
    }
    std::optional<CLoadedRows<CStoredReportCells>> loaded;
    bool stored = false;
    try {
        // The loaded rows can serve for comparison only if they belong to the same report and
        // sub-number. Otherwise the rows stored now are read and take their place.
        const bool sameRows = m_loaded && m_nLoadedNo == m_nReportNo && m_strLoadedSubNo == m_strSubNo;
        loaded = sameRows ? *m_loaded : RowsAsStored(*m_pYearDb, m_nReportNo, m_strSubNo);
        platform::Database &db = *m_pYearDb;
        const auto check = [&]() -> CWriteRefusal {
            if (const CWriteRefusal taken = NewSubTableNumberTaken(db); taken.Refused())
                return taken;
            if (!loaded->StillStored(db))
                return CWriteRefusal(m_data.ChangedElsewhereText(m_nReportNo, m_strSubNo),
                                     platform::MB_OK | platform::MB_ICONERROR);
            return CWriteRefusal();
        };
        const auto write = [&]() -> CWriteRefusal {
            const bool subTablesNow =
                QueryCount(db, QStringLiteral("Select Count(*) From bbInfo6 Where nNo=?"), {m_nReportNo}) > 0;
            QString structureError;
            // The sub-tables are moved before the report is saved, because the move reads the old
            // grid size from the stored report. A refusal here returns before the report's rows
            // are written.
            if (subTablesNow && !RestructureDatabaseSubTables(structureError))
                return CWriteRefusal(structureError, platform::MB_ICONERROR);
            QString changed;
            if (!m_data.SaveChangedToDatabase(*loaded, m_stored, false, m_nReportNo, m_strSubNo, db,
                                              &changed))
                return CWriteRefusal(changed, platform::MB_OK | platform::MB_ICONERROR);
            return CWriteRefusal();
        };
        stored =
            RunCheckedWrite(db, CWriteOutcome(ReportRows(), {QString::number(m_nReportNo)}), check, write);
    } catch (const platform::DbError &e) {
        platform::ReportError(DbErrorText(e));
        return false;
    }
    if (!stored)
        return false;
    // Reached only after a completed save. A refused or failed one keeps m_loaded, so the next try
    // is still compared with what this window loaded.
    m_loaded = std::move(loaded);
    m_nLoadedNo = m_nReportNo;
    m_strLoadedSubNo = m_strSubNo;
    AfterYearFileSave();
    TakeSnapshot();
    m_bSaveChangesOnly = 1;
    return true;
}
