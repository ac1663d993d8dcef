// The report document's life cycle: opening from a report file or the year file with the
// password checks, the modified rule, titles, the question before closing, and saving to files,
// to the year file and as text.
#include "reports/TqbbDoc.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/GeneralTools.h"
#include "app/TextChecks.h"
#include "app/TextFields.h"
#include "forms/GridText.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "reports/BbCatalogRecord.h"
#include "reports/BbSaveTable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <type_traits>

namespace {

QString TqbbDocNative(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// A directory of that name does not count, and an empty path is answered without touching the file
// system.
bool FileExists(const QString &path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Builds the proposed name for SaveAsText. With sNa "Cost", sub-table "1\2" and sTitle "May" the
// result is "A:\Cost(1-2May).TXT"; the backslash between the levels becomes a hyphen because it
// would otherwise start a new folder in the path.
QString TextFileName(const CTqbbData &data, bool subTable, const QString &subNo) {
    if (data.sNa.isEmpty())
        return QStringLiteral("A:\\××表.TXT");
    if (subTable) {
        QString sub = subNo;
        sub.replace(QLatin1Char('\\'), QLatin1Char('-'));
        return QStringLiteral("A:\\") + data.sNa + QLatin1Char('(') + sub + data.sTitle +
               QStringLiteral(").TXT");
    }
    return QStringLiteral("A:\\") + data.sNa + QStringLiteral(".TXT");
}

// "(number)name".
QString NumberedName(int number, const QString &name) {
    return QLatin1Char('(') + QString::number(number) + QLatin1Char(')') + name;
}

// "path:n栏,m行" for the question about sizes that differ.
QString SizeLine(const QString &path, const CTqbbData &data) {
    return TqbbDocNative(path) + QLatin1Char(':') + QString::number(data.nColNum) + QStringLiteral("栏,") +
           QString::number(data.nRowNum) + QStringLiteral("行");
}

} // namespace

// The reader is bound to one report number and sub-table number, held by value so that it does not
// refer to this call's parameters after the return. A window that changes its number therefore
// needs a new object, as TakeCatalogChange and StoreNewSubTable make one.
CLoadedRows<CStoredReportCells> CTqbbDoc::RowsAsStored(platform::Database &db, int number,
                                                       const QString &subNo) {
    return CLoadedRows<CStoredReportCells>(db, [number, subNo](platform::Database &file) {
        return CTqbbData::ReadStoredCells(number, subNo, file);
    });
}

// Keeps an open window on its report after a catalogue row was changed. A row without a sub-table
// number stands for the whole report, so its number and name reach the report's sub-table windows
// too; a sub-table's row concerns only the windows on it or below it. Reports in files and other
// report numbers are left alone.
void CTqbbDoc::TakeCatalogChange(const CBbCatalogRecord &old, const CBbCatalogRecord &changed) {
    if (m_nStorage == StorageFile || m_nReportNo != old.nNo)
        return;
    const bool mainRow = old.sSubNo.isEmpty();
    QString subNo = m_strSubNo;
    if (!mainRow) {
        // The sub-table and those below it move with its number.
        if (subNo != old.sSubNo && !subNo.startsWith(old.sSubNo + QLatin1Char('\\')))
            return;
        // Only the changed front part is exchanged: with old "1\2", changed "3" and this window on
        // "1\2\4", the rest "\4" is kept and the result is "3\4". The backslash in the test above
        // keeps "1\20" from being taken for a level below "1\2".
        subNo = changed.sSubNo + subNo.mid(old.sSubNo.size());
    }
    const int number = mainRow ? changed.nNo : m_nReportNo;
    if (mainRow) {
        // The name goes into the snapshot as well, so that the next comparing save does not find a
        // difference here and take the rename for an edit made in this window.
        m_data.sNa = changed.sNa;
        m_stored.sNa = changed.sNa;
    }
    // The row's own window: its catalogue name and upload number, which its save writes back.
    if (mainRow ? !m_bSubTable : m_strSubNo == old.sSubNo) {
        for (CTqbbData *data : {&m_data, &m_stored}) {
            data->sTitle = changed.sNa;
            data->srptNo = changed.srptNo;
        }
    }
    // This must run before m_nReportNo and m_strSubNo change below, since it asks whether the
    // loaded rows belong to the window's present number. The rows' content is carried over without
    // a new read, so edits other copies stored since are still noticed at the save; only the
    // reader and the key move.
    if (m_loaded && m_nLoadedNo == m_nReportNo && m_strLoadedSubNo == m_strSubNo) {
        CStoredReportCells rows = m_loaded->Get();
        if (mainRow) {
            // As ReadStoredCells reads it: without trailing blanks.
            QString name = changed.sNa;
            while (name.endsWith(QLatin1Char(' ')))
                name.chop(1);
            rows.sName = name;
        }
        m_loaded.emplace(
            [number, subNo](platform::Database &file) {
                return CTqbbData::ReadStoredCells(number, subNo, file);
            },
            std::move(rows));
        m_nLoadedNo = number;
        m_strLoadedSubNo = subNo;
    }
    m_nReportNo = number;
    m_strSubNo = subNo;
    // Builds the titles from the number, sub-table number and name, so it comes after all three
    // are set.
    SetPathName(QString());
}

CTqbbDoc::CTqbbDoc(platform::Database *yearDb, IReportDocUi *ui) : m_pYearDb(yearDb), m_pUi(ui) {}

CTqbbDoc::~CTqbbDoc() = default;

bool CTqbbDoc::PasswordMatches(const QString &typed, const QString &expected) {
    const QByteArray a = typed.toUtf8();
    const QByteArray b = expected.toUtf8();
    // Every byte of the longer text is visited whatever the content, so the time taken tells
    // nothing about where the texts differ.
    const qsizetype n = std::max(a.size(), b.size());
    // Starting from the two lengths makes texts of different length unequal even where the missing
    // bytes, read as 0 below, would match: lengths 2 and 3 give 1, and the later OR steps can
    // never clear a bit.
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? uchar(a[i]) : 0;
        const unsigned char y = i < b.size() ? uchar(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

// --- Modified state and titles ---

bool CTqbbDoc::IsNew() const {
    // In the year file a negative number marks a report not stored yet; in file storage an empty
    // report path does.
    return m_nStorage != StorageFile ? m_nReportNo < 0 : m_strReportPath.isEmpty();
}

// Decides whether closing asks and whether DoFileSave writes. A report without rows or columns, or
// one opened read-only, is never modified; a new one with a grid is modified even before the first
// edit. Row and column operations are kept in m_structureChanges and checked apart from the
// counters.
bool CTqbbDoc::IsModified() const {
    if (m_data.nRowNum < 1 || m_data.nColNum < 1 || m_bReadOnly)
        return false;
    if (IsNew() || !m_structureChanges.isEmpty())
        return true;
    for (int counter : m_nChangeCounters)
        if (counter != 0)
            return true;
    return false;
}

bool CTqbbDoc::CanSave() const {
    return m_data.nRowNum > 0 && m_data.nColNum > 0 && !m_bReadOnly;
}

// Works on the GBK length rather than the count of characters. A title of 30 stays whole; one of
// 31 is cut to at most 28 and gets three dots.
void CTqbbDoc::SetTitle(const QString &title) {
    if (platform::GbkLength(title) > 30)
        m_strTitle = platform::GbkLeft(title, 28) + QStringLiteral("...");
    else
        m_strTitle = title;
}

// The argument is ignored: path name and title are derived from the storage kind, number,
// sub-table and file paths, so callers change those fields first and then call this. Sub-table
// "1\2" of report 3 named "月报" gives "(3)月报\1\2".
void CTqbbDoc::SetPathName(const QString & /*path*/) {
    if (m_nStorage != StorageFile) {
        QString name;
        if (m_nReportNo < 0)
            name = QStringLiteral("新报表");
        else if (m_bSubTable)
            name = NumberedName(m_nReportNo, m_data.sNa) + QLatin1Char('\\') + m_strSubNo;
        else
            name = NumberedName(m_nReportNo, m_data.sNa);
        m_strPathName = name;
        SetTitle(name);
        return;
    }
    if (m_strReportPath.isEmpty()) {
        m_strPathName = QStringLiteral("新报表文件");
        SetTitle(m_strPathName);
        return;
    }
    // DoFileSave later tests this path to see whether the document's file exists, so for a
    // sub-table it is the sub-table's own file that counts, not the report it belongs to.
    m_strPathName = m_bSubTable && !m_strSubTablePath.isEmpty() ? m_strSubTablePath : m_strReportPath;
    // Backslashes are turned round first because QFileInfo does not treat them as separators on
    // every platform and would then return the whole path as the file name.
    SetTitle(QFileInfo(QString(m_strPathName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
}

void CTqbbDoc::SetStorageKind(int kind) {
    m_nStorage = kind;
    SetPathName(QString());
}

// --- Editing state ---

void CTqbbDoc::NoteChange(int kind) {
    // A kind outside the counters is ignored instead of writing beyond the array.
    if (kind >= 0 && kind < int(m_nChangeCounters.size()))
        ++m_nChangeCounters[kind];
}

// Variables and passwords are kept with the report data; their changes count in the ninth
// counter, which no undo step takes back.
bool CTqbbDoc::TakeVariables(const CVarSet &edited) {
    // Equal variables leave the counter alone, so confirming the dialog without an edit does not
    // make the report modified.
    if (edited.IsEqual(m_data.varSet))
        return false;
    m_data.varSet = edited;
    NoteChange(8);
    return true;
}

bool CTqbbDoc::TakePasswords(const QString &read, const QString &write) {
    if (read == m_data.sReadPsd && write == m_data.sWritePsd)
        return false;
    m_data.sReadPsd = read;
    m_data.sWritePsd = write;
    NoteChange(8);
    return true;
}

// m_structureChanges is not emptied here; the places that finish a save, AfterYearFileSave and
// WriteReportFiles, clear it themselves.
void CTqbbDoc::ClearChangeCounters() {
    m_nChangeCounters.fill(0);
}

void CTqbbDoc::ResetEditingStates() {
    ClearChangeCounters();
    m_nHAlignState = 0;
    m_nVAlignState = 0;
    m_nBold = 0;
    m_nItalic = 0;
    m_nUnderline = 0;
}

// Records the state that later saves compare with, so it belongs after a completed load or save.
// Taken after a failed save, it would hide the unsaved edits from a comparing save.
void CTqbbDoc::TakeSnapshot() {
    m_stored = m_data;
    // The assignment of CTqbbData leaves the target's variables as they were, so they are copied
    // on their own. The same pair of statements is needed wherever a whole report is taken over in
    // this class.
    m_stored.varSet = m_data.varSet;
}

// Gives a new main report its variable set and clears the editing states; the grid itself is not
// touched. The number is read from m_nReportNo, which must be set before, and the old variables
// are cleared before the defaults are added.
void CTqbbDoc::ResetForNewReport() {
    m_nEditState = EditMain;
    m_bSubTable = 0;
    m_data.varSet.Clear();
    m_data.varSet.m_nSoft = 3;
    m_data.varSet.m_nNo = m_nReportNo;
    m_data.varSet.m_nFlag = 0;
    m_data.varSet.AddDefaults(m_pModule);
    ResetEditingStates();
}

bool CTqbbDoc::OnNewDocument() {
    m_strReportPath.clear();
    m_strSubTablePath.clear();
    ResetForNewReport();
    TakeSnapshot();
    return true;
}

// Returns the four sides in the order left, top, right, bottom. A node stores only the left and
// top segment of its cell, so the right side is the left segment of the next column's node and the
// bottom side the top segment of the next row's node. With 3 columns, cell (1,1) has cell index 4
// and uses nodes 5, 6 and 9.
void CTqbbDoc::GetCellAttributes(int col, int row, int styles[4], int colors[4], int &back, CBbPair &align,
                                 CBbPair &spanStart, CBbPair &spanEnd) const {
    const auto node = [this](const QList<CBbPair> &list, int c, int r) {
        // A row of nodes has one more entry than a row of cells. The index is computed in 64 bits
        // so that it cannot overflow before the range test, and a node outside the list reads as
        // (0, 0).
        const qint64 index = qint64(c) + qint64(r) * (m_data.nColNum + 1);
        return index >= 0 && index < list.size() ? list.at(index) : CBbPair();
    };
    const auto cell = [this, col, row](const auto &list) {
        const qint64 index = qint64(col) + qint64(row) * m_data.nColNum;
        using T = std::decay_t<decltype(list.at(0))>;
        // T() is value-initialised, so a cell outside the list reads as 0 for a colour and as (0,
        // 0) for a pair.
        return index >= 0 && index < list.size() ? list.at(index) : T();
    };
    styles[0] = node(m_data.arLineStyle, col, row).first;
    styles[1] = node(m_data.arLineStyle, col, row).second;
    styles[2] = node(m_data.arLineStyle, col + 1, row).first;
    styles[3] = node(m_data.arLineStyle, col, row + 1).second;
    colors[0] = node(m_data.arLineColor, col, row).first;
    colors[1] = node(m_data.arLineColor, col, row).second;
    colors[2] = node(m_data.arLineColor, col + 1, row).first;
    colors[3] = node(m_data.arLineColor, col, row + 1).second;
    back = cell(m_data.arBackColor);
    align = cell(m_data.arAlign);
    spanStart = cell(m_data.arSpanStart);
    spanEnd = cell(m_data.arSpanEnd);
}

// --- Opening ---

bool CTqbbDoc::AskPassword(const QString &expected, const QString &reportName) {
    // A report without a password opens without a question. With one, the interface must be there
    // to ask; without an interface the answer is no.
    if (expected.isEmpty())
        return true;
    return m_pUi && m_pUi->CheckPassword(reportName, expected);
}

// The path matters only for file storage; for the year file m_nReportNo and m_strSubNo must be set
// before the call. The snapshot is taken only after a successful load, so it equals what the
// window shows.
bool CTqbbDoc::OnOpenDocument(const QString &path) {
    const bool loaded = m_nStorage != StorageFile ? LoadFromYearFile() : LoadFromFile(path);
    if (!loaded)
        return false;
    TakeSnapshot();
    return true;
}

// Reads the report into a local object and checks the passwords before m_data is replaced, so a
// missing report, a database error or a refused password leaves the data shown before as it was.
bool CTqbbDoc::LoadFromYearFile() {
    m_bSubTable = m_strSubNo.isEmpty() ? 0 : 1;
    m_nEditState = m_bSubTable ? EditSubTable : EditMain;
    if (!m_pYearDb)
        return false;
    CTqbbData report;
    std::optional<CLoadedRows<CStoredReportCells>> loaded;
    try {
        // The cells and variables shown are those of the rows the window keeps as loaded, read on
        // the grid read with the rest of the report: a report another window or copy gave another
        // grid in between is read again.
        for (int attempt = 1;; ++attempt) {
            if (!report.LoadFromDatabase(m_nReportNo, m_strSubNo, false, *m_pYearDb))
                return false;
            loaded = RowsAsStored(*m_pYearDb, m_nReportNo, m_strSubNo);
            const CStoredReportCells &rows = loaded->Get();
            // The report and the rows kept for later saves come from two separate reads. They may
            // be combined only when name and grid agree and there is a text for every cell;
            // otherwise texts would land in the wrong cells, since the cell index depends on the
            // column count.
            if (rows.bStored && rows.sName == report.sNa && rows.nRowNum == report.nRowNum &&
                rows.nColNum == report.nColNum && rows.arCellText.size() == report.CellCount())
                break;
            // After the third mismatch the opening is given up with a message, as the loop has no
            // other bound.
            if (attempt == 3) {
                platform::ReportError(QStringLiteral("报表(%1)%2正被其他窗口或其他程序修改，请稍后重新打开。")
                                          .arg(QString::number(m_nReportNo), report.sNa));
                return false;
            }
        }
    } catch (const platform::DbError &e) {
        platform::ReportError(DbErrorText(e));
        return false;
    }
    // Texts and variables are taken from the second read, so that the window shows exactly the
    // rows its save will compare with the stored ones. Only the list of variables is exchanged;
    // the other fields of the set stay as LoadFromDatabase left them.
    report.arCellText = loaded->Get().arCellText;
    report.varSet.m_vars = loaded->Get().varSet.m_vars;
    // For editing, the write password is asked first; if it is not given, the operator may go on
    // read-only, which then needs the read password. A window already read-only asks for the read
    // password alone.
    if (!m_bReadOnly) {
        if (!AskPassword(report.sWritePsd, report.sNa)) {
            if (!platform::AskYesNo(QStringLiteral("你想以只读方式打开此报表吗？"),
                                    platform::MB_ICONQUESTION))
                return false;
            m_bReadOnly = 1;
            if (!AskPassword(report.sReadPsd, report.sNa))
                return false;
        }
    } else if (!AskPassword(report.sReadPsd, report.sNa)) {
        return false;
    }
    m_data = report;
    m_data.varSet = report.varSet;
    // The rows and the two key fields after them belong together: WriteToYearFile replaces stored
    // rows without a question only while this key equals the window's present number and
    // sub-table.
    m_loaded = std::move(loaded);
    m_nLoadedNo = m_nReportNo;
    m_strLoadedSubNo = m_strSubNo;
    ResetEditingStates();
    return true;
}

// A "QZV" file is a whole report. A "BSJ" file holds only the cell texts of a sub-table, so grid,
// formats and passwords come from the report file it belongs to, and its texts are laid over that
// report as the sub-table values.
bool CTqbbDoc::LoadFromFile(const QString &path) {
    const CGeneralTools tools;
    const QString ext = tools.GetFileExtUpper(path);
    if (ext != QLatin1String("QZV") && ext != QLatin1String("BSJ")) {
        platform::ShowMessage(TqbbDocNative(path) + QStringLiteral("\n\n该文件名无效!"));
        return false;
    }
    if (ext == QLatin1String("BSJ")) {
        const QString owner = tools.FindOwningReportFile(path);
        if (owner.isEmpty()) {
            platform::ShowMessage(TqbbDocNative(path) + QStringLiteral("\n\n无母表文件!"));
            return false;
        }
        m_strSubTablePath = path;
        m_strReportPath = owner;
        m_bSubTable = 1;
        m_nEditState = EditSubTable;
    } else {
        m_strReportPath = path;
        m_strSubTablePath.clear();
        m_bSubTable = 0;
        m_nEditState = EditMain;
        if (!FileExists(path)) {
            // A report file that does not exist yet: a new report under that name.
            ResetForNewReport();
            return true;
        }
    }

    // Only the signature and passwords are read first, so the question comes before the whole file
    // is loaded. For a sub-table the passwords are those of the report file it belongs to.
    CTqbbData header;
    if (!header.OpenFile(m_strReportPath, true))
        return false;
    // Unlike a report of the year file, a refused write password here ends the opening; no
    // read-only opening is offered.
    const QString expected = m_bReadOnly ? header.sReadPsd : header.sWritePsd;
    if (!AskPassword(expected, QFileInfo(m_strReportPath).fileName()))
        return false;
    CTqbbData report;
    if (!report.OpenFile(m_strReportPath))
        return false;

    if (m_bSubTable) {
        if (FileExists(m_strSubTablePath)) {
            CTqbbData values;
            if (!values.OpenFile(m_strSubTablePath))
                return false;
            if (values.nColNum != report.nColNum || values.nRowNum != report.nRowNum) {
                const QString question = SizeLine(m_strReportPath, report) + QLatin1Char('\n') +
                                         SizeLine(m_strSubTablePath, values) + QStringLiteral("\n\n") +
                                         QStringLiteral("该表和母表的栏、行数目不相等,打开吗?");
                if (platform::ShowMessage(question, platform::MB_YESNO) != platform::IDYES)
                    return false;
            }
            // Only the part both grids share is filled: a report of 8 columns and 20 rows with
            // values of 6 columns and 25 rows takes 6 columns and 20 rows. Cells outside it keep
            // what the report file holds.
            const int cols = std::min(values.nColNum, report.nColNum);
            const int rows = std::min(values.nRowNum, report.nRowNum);
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    QString cell = report.GetCellText(c, r);
                    // Layers count from 0 here, so 3 is the sub-table value; the texts and
                    // formulas in the first three come from the report file.
                    SetLayer(cell, values.GetCellText(c, r), 3);
                    report.SetCellText(c, r, cell);
                }
            }
        } else {
            // The sub-table file is made by the first save.
            m_bReadOnly = 0;
        }
    }
    // Copied before m_data.varSet is overwritten, because the number in the variable set belongs
    // to the document and not to the file: the set read from the file gets the former number back.
    const CVarSet keys = m_data.varSet;
    m_data = report;
    m_data.varSet = report.varSet;
    m_data.varSet.m_nSoft = 3;
    m_data.varSet.m_nNo = keys.m_nNo;
    ResetEditingStates();
    return true;
}

// --- Closing and saving ---

bool CTqbbDoc::SaveModified() {
    // True means that the window may close: nothing was changed, the save succeeded, or the
    // operator answered no. Cancelling, or a save that fails or is itself cancelled, gives false
    // and keeps the window open.
    if (!IsModified())
        return true;
    QString question;
    if (m_nStorage != StorageFile) {
        if (m_nReportNo < 0) {
            question = QStringLiteral("新建报表存盘吗？");
        } else {
            const QString sub = m_bSubTable ? QStringLiteral("\\") + m_strSubNo : QString();
            const QString head = QStringLiteral("当前报表：\n\n  ") + NumberedName(m_nReportNo, m_data.sNa) +
                                 sub + QStringLiteral("\n\n    ");
            question = head + (m_structureChanges.isEmpty() ? QStringLiteral("已被改变，存盘吗？")
                                                            : QStringLiteral("的行栏数已被改变，存盘吗？"));
        }
    } else if (m_strReportPath.isEmpty()) {
        question = QStringLiteral("新建报表存盘吗？");
    } else if (!m_structureChanges.isEmpty()) {
        question = QStringLiteral("当前报表：\n\n  ") + TqbbDocNative(m_strReportPath) +
                   QStringLiteral("\n\n    的行栏数已被改变，存盘吗？");
    } else if (m_bSubTable) {
        question = QStringLiteral("当前报表：\n\n  ") + TqbbDocNative(m_strReportPath) +
                   QStringLiteral("\n  ") + TqbbDocNative(m_strSubTablePath) +
                   QStringLiteral("\n\n    已被改变，存盘吗？");
    } else {
        question = QStringLiteral("当前报表：\n\n  ") + TqbbDocNative(m_strReportPath) +
                   QStringLiteral("\n\n    已被改变，存盘吗？");
    }
    switch (platform::AskYesNoCancel(question)) {
    case platform::IDYES:
        return DoFileSave();
    case platform::IDNO:
        return true;
    default:
        return false;
    }
}

// Chooses where to save and leaves the writing to SaveReport. Success with m_bStoredNothing set
// means that there was nothing to write; the mark is reset first so that it does not remain from
// an earlier call.
bool CTqbbDoc::DoFileSave() {
    m_bStoredNothing = false;
    if (!CanSave())
        return false;
    // Unchanged where it lives (the rows this window loaded or stored under its number, or its
    // file): nothing to store.
    const bool asStored = m_nStorage != StorageFile
                              ? m_loaded && m_nLoadedNo == m_nReportNo && m_strLoadedSubNo == m_strSubNo
                              : QFileInfo(m_strPathName).isFile();
    // A new sub-table is stored even without an edit, because its catalogue row does not exist
    // until the first save.
    if (!IsModified() && !m_bNewSubTable && asStored) {
        m_bStoredNothing = true;
        return true;
    }
    if (m_nStorage != StorageFile) {
        int stored = 0;
        if (m_pYearDb && m_nReportNo >= 0) {
            try {
                stored = QueryCount(*m_pYearDb, QStringLiteral("Select Count(*) From bbInfo Where nNo=?"),
                                    {m_nReportNo});
            } catch (const platform::DbError &e) {
                platform::ReportError(DbErrorText(e));
                return false;
            }
        }
        // A number of -1 makes SaveToYearFile ask for one. That happens for a new report and also
        // when the report's row is no longer in bbInfo, so a report deleted meanwhile does not
        // silently come back under its old number.
        return SaveReport(QString(), stored < 1 ? -1 : m_nReportNo);
    }
    if (m_bSubTable)
        return SaveReport(m_strReportPath, -1);
    const QFileInfo file(m_strPathName);
    // An empty path makes SaveToFile ask for a file name, so a report whose file is gone or cannot
    // be written can still be saved elsewhere.
    if (!file.isFile() || !file.isWritable())
        return SaveReport(QString(), -1);
    return SaveReport(m_strReportPath, -1);
}

// Only one argument counts: the number for the year file, the path for files.
bool CTqbbDoc::SaveReport(const QString &path, int number) {
    if (m_nStorage != StorageFile)
        return SaveToYearFile(number);
    return SaveToFile(path);
}

// A known number goes one of three ways: a new sub-table, a report whose rows or columns changed,
// or a plain write. A negative number asks the operator and writes the whole report under the
// number confirmed, which needs no separate step for row and column changes.
bool CTqbbDoc::SaveToYearFile(int number) {
    m_bSaveChangesOnly = 1;
    if (number >= 0 && number == m_nReportNo && m_bNewSubTable)
        return StoreNewSubTable();
    if (number >= 0 && !m_structureChanges.isEmpty()) {
        if (!SaveStructureChanges())
            return false;
        TakeSnapshot();
        m_bSaveChangesOnly = 1;
        return true;
    }
    // A save that is cancelled or fails leaves the report under its former number and name.
    const int formerNumber = m_nReportNo;
    const QString formerName = m_data.sNa;
    const QString formerSubNo = m_strSubNo;
    // Always returns false, so that it can stand behind a failed write as the result.
    // AskReportNumber's name and numbers are put into the document before the write, also in
    // rounds the operator declined, and all of them are taken back here.
    const auto keepFormer = [&] {
        m_nReportNo = formerNumber;
        m_data.sNa = formerName;
        m_strSubNo = formerSubNo;
        m_bSaveChangesOnly = 1;
        return false;
    };
    if (number >= 0) {
        m_nReportNo = number;
        return WriteToYearFile() || keepFormer();
    }
    // A report stored under the number confirmed is replaced only once the operator agreed to
    // replace that one; declined, the number is asked for again, as a file is.
    for (;;) {
        int newNumber = -1;
        QString name;
        QString subNo;
        if (!m_pUi || !m_pYearDb ||
            !m_pUi->AskReportNumber(*m_pYearDb, m_bSubTable ? 1 : 0, newNumber, name, subNo))
            return keepFormer();
        m_data.sNa = name;
        m_nReportNo = newNumber;
        if (m_bSubTable)
            m_strSubNo = subNo;
        // Matters when the confirmed number is the window's own: the write then goes through
        // WriteToYearFile, which passes this flag on, and 0 makes it write the whole report
        // instead of the differences.
        m_bSaveChangesOnly = 0;
        switch (WriteUnderConfirmedNumber()) {
        case NumberedSave::Stored:
            return true;
        case NumberedSave::Declined:
            continue;
        case NumberedSave::Failed:
            return keepFormer();
        }
    }
}

namespace {

// What a number of the year file holds, as the question before replacing it names it and as the
// save compares it under the write lock: the report's name and the rows its save replaces.
struct CReportUnderNumber {
    bool bHeld = false;
    QString sName;
    CStoredReportCells cells;
    bool operator==(const CReportUnderNumber &o) const {
        return bHeld == o.bHeld && sName == o.sName && cells == o.cells;
    }
};

// The name is the catalogue's where the report is listed, otherwise the one in bbInfo. The
// catalogue is read with an empty sub-table number, so the question names the report itself even
// when a sub-table is being saved.
CReportUnderNumber ReadReportUnderNumber(platform::Database &db, int number, const QString &subNo) {
    CReportUnderNumber under;
    under.cells = CTqbbData::ReadStoredCells(number, subNo, db);
    CBbCatalogRecord listed;
    if (listed.ReadOne(number, QString(), db))
        under.sName = listed.sNa;
    else
        under.sName =
            QueryStringValue(db, QStringLiteral("Select rtrim(sNa) From bbInfo Where nNo=?"), {number});
    // A catalogue row alone also holds the number, so a listed report without stored data is not
    // replaced unasked.
    under.bHeld = under.cells.bStored ||
                  QueryCount(db, QStringLiteral("Select Count(*) From bbInfo7 Where nNo=?"), {number}) > 0;
    return under;
}

} // namespace

// Stores under a number just chosen, asking before anything there is replaced. It and
// WriteToYearFile call each other without looping: this one passes on only when the loaded rows
// match the number, and that one comes here only when they do not.
CTqbbDoc::NumberedSave CTqbbDoc::WriteUnderConfirmedNumber() {
    if (!m_pYearDb || m_nReportNo < 0)
        return NumberedSave::Failed;
    // The window's own rows: its save replaces what it loaded or stored last.
    if (m_loaded && m_nLoadedNo == m_nReportNo && m_strLoadedSubNo == m_strSubNo)
        return WriteToYearFile() ? NumberedSave::Stored : NumberedSave::Failed;
    platform::Database &db = *m_pYearDb;
    const int number = m_nReportNo;
    const QString subNo = m_strSubNo;
    try {
        for (;;) {
            // Asked with no lock held; under the lock the number must still hold what the answer was
            // given for (nothing, or that report as it was), else the question is asked again.
            const CReportUnderNumber agreed = ReadReportUnderNumber(db, number, subNo);
            if (agreed.bHeld &&
                !platform::AskYesNo(QStringLiteral("报表") + NumberedName(number, agreed.sName) +
                                        QStringLiteral(" 已存在。\n要替换它吗？"),
                                    platform::MB_ICONWARNING | platform::MB_DEFBUTTON2))
                return NumberedSave::Declined;
            // Starts from the rows the operator was asked about, not from a new read, so that the
            // save replaces exactly what was agreed to.
            CLoadedRows<CStoredReportCells> loaded(
                [number, subNo](platform::Database &file) {
                    return CTqbbData::ReadStoredCells(number, subNo, file);
                },
                agreed.cells);
            // Runs again what was read before the question. Any difference in name or rows means
            // the answer no longer fits, so the write is refused with the mark to ask again
            // instead of a message.
            const auto check = [&]() -> CWriteRefusal {
                return ReadReportUnderNumber(db, number, subNo) == agreed ? CWriteRefusal()
                                                                          : CWriteRefusal::AskAgain();
            };
            // The whole report is written, without comparing with the snapshot. The reason for a
            // refusal is handed back rather than shown at once, so the message appears after
            // RunCheckedWrite has returned.
            const auto write = [&]() -> CWriteRefusal {
                QString reason;
                if (m_data.SaveChangedToDatabase(loaded, m_stored, false, number, subNo, db, &reason))
                    return CWriteRefusal();
                return CWriteRefusal(reason);
            };
            CWriteRefusal refused;
            if (RunCheckedWrite(db, CWriteOutcome(ReportRows(), {QString::number(number)}), check, write,
                                &refused)) {
                // The window takes over the number's rows only after a successful write;
                // SaveChangedToDatabase has by then put the rows as read back into them, which
                // makes them the basis of the next save.
                m_loaded = std::move(loaded);
                m_nLoadedNo = number;
                m_strLoadedSubNo = subNo;
                break;
            }
            if (refused.askAgain)
                continue;
            if (!refused.text.isEmpty())
                platform::ShowMessage(refused.text, refused.style);
            return NumberedSave::Failed;
        }
    } catch (const platform::DbError &e) {
        platform::ReportError(DbErrorText(e));
        return NumberedSave::Failed;
    }
    AfterYearFileSave();
    TakeSnapshot();
    m_bSaveChangesOnly = 1;
    return NumberedSave::Stored;
}

// For a window that is not a new sub-table this never refuses. It serves twice: as the check under
// the write lock, and without the lock in StoreNewSubTable to find out whether the number was the
// reason for a refusal.
CWriteRefusal CTqbbDoc::NewSubTableNumberTaken(platform::Database &db) const {
    CBbCatalogRecord listed;
    return m_bNewSubTable && listed.ReadOne(m_nReportNo, m_strSubNo, db) ? CWriteRefusal::AskAgain()
                                                                         : CWriteRefusal();
}

// Repeats until the sub-table is stored, another reason stops it, or the operator declines the
// next free number. Each new number is checked under the lock again, because it too may be taken
// while the question is open.
bool CTqbbDoc::StoreNewSubTable() {
    if (!m_pYearDb)
        return false;
    platform::Database &db = *m_pYearDb;
    for (;;) {
        // Noted before the save because a successful write empties m_structureChanges.
        // SaveStructureChanges leaves the snapshot to its caller, while WriteToYearFile takes its
        // own.
        const bool restructured = !m_structureChanges.isEmpty();
        if (restructured ? SaveStructureChanges() : WriteToYearFile()) {
            if (restructured) {
                TakeSnapshot();
                m_bSaveChangesOnly = 1;
            }
            return true;
        }
        // Refused under the lock because another window or copy made a sub-table under this number
        // meanwhile (any other refusal has been told): that sub-table stays, and this one may take
        // the next free number, asked with no lock held and looked at again under the lock.
        QString next;
        try {
            if (!NewSubTableNumberTaken(db).askAgain)
                return false;
            // The next number is sought at the same level: for "1\3" the parent is "1", and for
            // "4", which has no backslash, it is empty.
            const int cut = int(m_strSubNo.lastIndexOf(QLatin1Char('\\')));
            next =
                CBbSaveTable::NextSubTableNumber(m_nReportNo, cut > 0 ? m_strSubNo.left(cut) : QString(), db);
        } catch (const platform::DbError &e) {
            platform::ReportError(DbErrorText(e));
            return false;
        }
        if (!platform::AskYesNo(QStringLiteral("报表") + NumberedName(m_nReportNo, m_data.sNa) +
                                    QStringLiteral("的子表%1已被其他窗口或其他程序新建。\n存为子表%2吗？")
                                        .arg(m_strSubNo, next),
                                platform::MB_ICONQUESTION))
            return false;
        try {
            // Read before m_strSubNo changes, so a database error leaves the window under its
            // former number. With the key set below, the next round finds rows that match and does
            // not ask about replacing a report.
            m_loaded = RowsAsStored(db, m_nReportNo, next);
        } catch (const platform::DbError &e) {
            platform::ReportError(DbErrorText(e));
            return false;
        }
        m_strSubNo = next;
        m_nLoadedNo = m_nReportNo;
        m_strLoadedSubNo = next;
        SetPathName(QString());
    }
}

bool CTqbbDoc::WriteToYearFile() {
    if (!m_pYearDb || m_nReportNo < 0)
        return false;
    // Under a number this window did not load or store, nothing is replaced unasked.
    if (!m_loaded || m_nLoadedNo != m_nReportNo || m_strLoadedSubNo != m_strSubNo)
        return WriteUnderConfirmedNumber() == NumberedSave::Stored;
    try {
        // The save replaces what the window loaded or stored last.
        CLoadedRows<CStoredReportCells> loaded = *m_loaded;
        // The save works on a copy of the loaded rows, so a refusal or a database error leaves
        // m_loaded as it was and a later save still compares with the rows last loaded or stored.
        if (m_bNewSubTable) {
            // A new sub-table's catalogue row is written only while its number is still free.
            platform::Database &db = *m_pYearDb;
            const auto write = [&]() -> CWriteRefusal {
                QString reason;
                if (m_data.SaveChangedToDatabase(loaded, m_stored, m_bSaveChangesOnly != 0, m_nReportNo,
                                                 m_strSubNo, db, &reason))
                    return CWriteRefusal();
                return CWriteRefusal(reason, platform::MB_OK | platform::MB_ICONERROR);
            };
            CWriteRefusal refused;
            if (!RunCheckedWrite(
                    db, CWriteOutcome(ReportRows(), {QString::number(m_nReportNo)}),
                    [&] { return NewSubTableNumberTaken(db); }, write, &refused)) {
                // A number taken by another copy is not reported here; StoreNewSubTable finds that
                // case again and offers the next free number.
                if (!refused.askAgain && !refused.text.isEmpty())
                    platform::ShowMessage(refused.text, refused.style);
                return false;
            }
        } else if (!m_data.SaveChangedToDatabase(loaded, m_stored, m_bSaveChangesOnly != 0, m_nReportNo,
                                                 m_strSubNo, *m_pYearDb)) {
            return false;
        }
        m_loaded = std::move(loaded);
    } catch (const platform::DbError &e) {
        platform::ReportError(DbErrorText(e));
        return false;
    }
    AfterYearFileSave();
    TakeSnapshot();
    m_bSaveChangesOnly = 1;
    return true;
}

// The common end of both ways of writing to the year file. From here on the sub-table is no longer
// new and the report no longer modified; the snapshot and m_bSaveChangesOnly are left to the
// callers.
void CTqbbDoc::AfterYearFileSave() {
    m_bNewSubTable = false;
    if (m_pUi)
        m_pUi->ReportStored(m_nReportNo, m_strSubNo);
    ClearChangeCounters();
    m_structureChanges.clear();
    SetPathName(QString());
}

bool CTqbbDoc::SaveToFile(const QString &path) {
    // Row and column changes go their own way only when the present file is saved again. Under a
    // newly chosen name the whole file is written from the data, so nothing is left to carry over
    // and WriteReportFiles just clears the list.
    if (!path.isEmpty() && !m_structureChanges.isEmpty()) {
        const bool written = SaveStructureChanges();
        if (written) {
            TakeSnapshot();
            m_bSaveChangesOnly = 1;
        }
        return written;
    }
    // A failed save leaves the document where it was.
    const QString formerPath = m_strReportPath;
    const int formerEditState = m_nEditState;
    const int formerSubTable = m_bSubTable;
    if (path.isEmpty()) {
        const QString chosen = m_pUi ? m_pUi->ChooseSaveFile(QStringLiteral("Norvan报表文件(*.QZV)"),
                                                             QStringLiteral("QZV"), m_strReportPath)
                                     : QString();
        if (chosen.isEmpty())
            return false;
        // The file chosen is a whole report, so the document becomes a main report before writing;
        // WriteReportFiles looks at m_bSubTable to decide which files to write.
        m_strReportPath = chosen;
        m_nEditState = EditMain;
        m_bSubTable = 0;
    }
    const bool written = WriteReportFiles(true);
    if (!written) {
        // The titles are rebuilt after the fields are put back, since WriteReportFiles may already
        // have set them for the chosen path.
        m_strReportPath = formerPath;
        m_nEditState = formerEditState;
        m_bSubTable = formerSubTable;
        SetPathName(QString());
        return false;
    }
    TakeSnapshot();
    m_bSaveChangesOnly = 1;
    return true;
}

// Takes the sub-table value out of each cell and makes it the whole cell text, the reverse of what
// LoadFromFile does with a "BSJ" file. A cell with the layers "a", "b", "c" and "9" becomes just
// "9".
CTqbbData CTqbbDoc::SubTableFileData() const {
    CTqbbData values;
    values.nRowNum = m_data.nRowNum;
    values.nColNum = m_data.nColNum;
    values.SizeArrays();
    for (int r = 0; r < m_data.nRowNum; ++r)
        for (int c = 0; c < m_data.nColNum; ++c)
            values.SetCellText(c, r, GetDelimitedField(m_data.GetCellText(c, r), 3, 1, 0));
    return values;
}

void CTqbbDoc::ReportFileData(CTqbbData &report) const {
    // The report file holds no sub-table values.
    report = m_data;
    report.varSet = m_data.varSet;
    // Works on the copy, so the window keeps its sub-table values. Three separators are the sign
    // of a fourth layer: "a", "b", "c" and "9" lose the "9", while a cell with one or two
    // separators has nothing to remove.
    for (QString &cell : report.arCellText)
        if (cell.count(QChar(1)) >= 3) // cells without a sub-table field are written as they are
            SetLayer(cell, QString(), 3);
}

// Writes the sub-table's values first and the report only if that succeeded; for a sub-table the
// report is left out unless both is set. A read-only document counts as success with nothing
// written.
bool CTqbbDoc::WriteReportFiles(bool both) {
    if (m_bReadOnly)
        return true;
    bool ok = true;
    if (m_bSubTable) {
        ok = SubTableFileData().SaveFile(m_strSubTablePath);
        SetPathName(QString());
    }
    if (ok && (!m_bSubTable || both)) {
        CTqbbData report;
        ReportFileData(report);
        ok = report.SaveFile(m_strReportPath);
        if (!m_bSubTable)
            SetPathName(QString());
    }
    if (!ok)
        return false;
    // Reached only when every file was written, so after a failure the document still counts as
    // modified and can be saved again.
    ClearChangeCounters();
    m_structureChanges.clear();
    return true;
}

bool CTqbbDoc::Serialize(QIODevice &archive, bool storing) {
    return !storing || m_data.StoreAll(archive);
}

// Writes one line per row with tabs between the cells and without the inline format codes.
// Cancelling the file choice returns false just as a failed write does, but without a message.
bool CTqbbDoc::SaveAsText() {
    if (!CanSave())
        return false;
    const QString proposed = gridtext::ProposedPath(TextFileName(m_data, m_bSubTable, m_strSubNo));
    const QString path = m_pUi ? m_pUi->ChooseSaveFile(QStringLiteral("文本文档(*.TXT;*.XLS)"),
                                                       QStringLiteral("TXT"), proposed)
                               : QString();
    if (path.isEmpty())
        return false;
    QString text;
    for (int r = 0; r < m_data.nRowNum; ++r) {
        for (int c = 0; c < m_data.nColNum; ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            const QString cell = m_data.GetCellText(c, r);
            QString shown = StripCodes(GetDelimitedField(cell, 0, 1, 0));
            // The test for a blank text trims a copy, so a main text that is written out keeps its
            // own blanks. Where the test succeeds, the sub-table value is written in place of the
            // main text.
            QString blank = shown;
            if (TrimByMode(blank, 0))
                shown = GetDelimitedField(cell, 3, 1, 0);
            text += shown;
        }
        text += QLatin1Char('\n');
    }
    QString message;
    if (gridtext::WriteFile(path, text, &message) != gridtext::WriteResult::Written) {
        platform::ShowMessage(message, platform::MB_ICONWARNING);
        return false;
    }
    return true;
}
