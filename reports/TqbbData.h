// The whole content of one report in memory: the grid of cell texts with their layers, the
// per-cell formats, the per-node line styles and colours, the row heights and column widths,
// the page settings, the editing position and selection, and the report's formula variables.
//
// A plain value object. Lengths are tenths of a millimetre; rows and columns count from 0. A
// per-cell array is indexed by column + row × nColNum, a per-node array (the crossings of the
// grid lines) by column + row × (nColNum + 1). The arrays hold nRowNum × nColNum cells and
// (nRowNum + 1) × (nColNum + 1) nodes once the report has been loaded or built; the writers
// below grow an array when an index lies beyond its end.
//
// A cell text holds up to four layers separated by the character 1: the main text (which may
// carry inline format codes), the fetch formula, the audit formula and the sub-table value.
#pragma once

#include "platform/message/ActionReport.h"
#include "ui/VarSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QIODevice;
template <class Rows> class CLoadedRows;

namespace platform {
class Database;
}

// Two 32-bit integers: (horizontal, vertical) alignment, (column, row) of a span, (least, most)
// decimals, the (vertical, horizontal) line segments of a node.
// The rows the report writes report their outcome on (CWriteOutcome): the reports of the year file,
// keyed by the report's number (its sub-tables with it).
const platform::RowKind &ReportRows();

struct CBbPair {
    qint32 first = 0;
    qint32 second = 0;
    friend bool operator==(const CBbPair &a, const CBbPair &b) {
        return a.first == b.first && a.second == b.second;
    }
    friend bool operator!=(const CBbPair &a, const CBbPair &b) { return !(a == b); }
};

// Four 32-bit integers. Used both for margins and for cell areas (left and right columns, top
// and bottom rows, all inclusive).
struct CBbRect {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
    friend bool operator==(const CBbRect &a, const CBbRect &b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend bool operator!=(const CBbRect &a, const CBbRect &b) { return !(a == b); }
};

struct CBbSize {
    qint32 cx = 0;
    qint32 cy = 0;
    friend bool operator==(const CBbSize &a, const CBbSize &b) { return a.cx == b.cx && a.cy == b.cy; }
    friend bool operator!=(const CBbSize &a, const CBbSize &b) { return !(a == b); }
};

// What a report window may replace of a report in the year file, as read from it: whether the
// report is stored, its name, its grid, the texts of its cells (bbInfo5, the first three layers of
// each cell) with, for a sub-table, the sub-table's values as the fourth layer (bbInfo6), and its
// formula variables (TQVAR). The window shows the cells and variables of this read; its save replaces
// one of these rows only while it is still stored as read (CLoadedRows, app/LoadedRows.h). The name
// tells the report the window loaded or stored from one another copy put under its number since:
// cells other copies changed are taken in, a report renamed or put in its place is not written into.
struct CStoredReportCells {
    bool bStored = false;
    QString sName; // bbInfo's, without trailing blanks
    qint32 nRowNum = 0;
    qint32 nColNum = 0;
    QStringList arCellText; // per cell, as CTqbbData::ReadTexts and ReadSubValues put them
    CVarSet varSet;
    friend bool operator==(const CStoredReportCells &a, const CStoredReportCells &b) {
        return a.bStored == b.bStored && a.sName == b.sName && a.nRowNum == b.nRowNum &&
               a.nColNum == b.nColNum && a.arCellText == b.arCellText && a.varSet.IsEqual(b.varSet);
    }
};

class CTqbbData {
public:
    // The separator of the layers in a cell text, and the mark of a cell that keeps its text in
    // the tab and newline texts of cell blocks.
    static constexpr QChar kLayerSeparator = QChar(1);
    static constexpr QChar kUnchangedCell = QChar(3);
    // The signature that marks report data written by this system.
    static QString Signature() { return QStringLiteral("Tqbb-> 1.0"); }

    // Alignment codes, horizontal: 0 left, 1 right, 2 centre, 3 distributed, 4 to 7 the same
    // across the columns of a merged block; vertical: 0 centre, 1 bottom, 2 top, 4 merged rows.
    enum { AlignSpanColumns = 4, AlignSpanRows = 4 };

    // Defaults a freshly read format table gives every cell and node.
    static constexpr qint32 kDefaultBackColor = 0xFFFFFF;
    static constexpr CBbPair kDefaultNumFormat{2, 2};
    static constexpr CBbPair kDefaultLineStyle{1, 1};
    static constexpr CBbPair kDefaultLineColor{0, 0};
    // The line colour a new object carries until it is first sized.
    static constexpr qint32 kNewLineColor = 0xC0C0C0;

    CTqbbData();
    virtual ~CTqbbData() = default;
    // Copies every field but the variables: a copy starts with an empty set, an assignment
    // keeps the target's own.
    CTqbbData(const CTqbbData &other);
    CTqbbData &operator=(const CTqbbData &other);

    // Copies every field except varSet, which keeps its own content.
    void CopyFrom(const CTqbbData &other);

    // Every field equal, the variables included (same variables in the same order).
    bool IsSameAs(const CTqbbData &other) const;

    // --- Sizes ---
    // The largest grid a report has: the row and column operations stop there, and a stored
    // report that claims more is damaged.
    static constexpr qint32 kMaxRows = 900;
    static constexpr qint32 kMaxColumns = 60;
    // rows × columns and (rows + 1) × (columns + 1) for counts of 0 or more, computed without
    // overflow; -1 when a count is negative or the product exceeds what an array can hold.
    static qint64 CellCountFor(qint64 rows, qint64 columns);
    static qint64 NodeCountFor(qint64 rows, qint64 columns);
    qint64 CellCount() const { return CellCountFor(nRowNum, nColNum); }
    qint64 NodeCount() const { return NodeCountFor(nRowNum, nColNum); }
    int CellIndex(int column, int row) const { return column + row * nColNum; }
    int NodeIndex(int column, int row) const { return column + row * (nColNum + 1); }
    bool IsCellInGrid(int column, int row) const {
        return column >= 0 && row >= 0 && column < nColNum && row < nRowNum;
    }

    // Sizes every per-cell, per-node, width and height array to the grid, keeping what they
    // hold and filling new elements with 0 or empty texts. Counts below 0 count as 0. False
    // (nothing changed) when the grid is too large to hold.
    bool SizeArrays();
    // Sizes the arrays to the grid and gives every cell and node the defaults of a freshly read
    // format table: background 0xFFFFFF, alignment and spans (0, 0), number format (2, 2), line
    // style (1, 1) and line colour (0, 0). Texts, widths and heights are kept. False as above.
    bool ResetFormats();

    // The text of a cell; empty outside the array.
    QString GetCellText(int column, int row) const;
    // Stores a cell text, growing the array when the index lies beyond its end; negative
    // positions are ignored.
    void SetCellText(int column, int row, const QString &text);

    // --- Cell blocks ---
    // Pastes a tab/newline text at (col, row), clipped to the grid; a field that is the single
    // character 3 leaves its cell alone. Returns the same layout holding the previous text of
    // every cell that changed and the character 3 for every other, so that pasting it back
    // restores the grid.
    QString PasteText(const QString &text, int col, int row);
    // The cells that differ from other within the grid both share: rect becomes their bounding
    // rectangle and the result lists, row by row over it, other's text where a cell differs and
    // the character 3 where it is equal. Empty when nothing differs (rect then holds the
    // shared size less one as left and top, 0 as right and bottom) or when either grid is empty
    // (rect untouched).
    QString DiffCells(const CTqbbData &other, CBbRect &rect) const;

    // --- Report files (ReportFile.cpp) ---
    // Reads a report file ("QZV" whole report, "BSJ" cell texts), chosen by the extension; with
    // headerOnly only the signature and passwords. A file that cannot be read, is damaged or is
    // not a report file is refused with a message and leaves the object unchanged; an empty
    // file is refused silently.
    bool OpenFile(const QString &path, bool headerOnly = false);
    // Writes a report file chosen by the extension ("QZV" or "BSJ"; any other is refused with a
    // message). The whole file is built first and replaces the old one only once complete; a
    // failure says why and leaves the old file as it was.
    bool SaveFile(const QString &path);
    // The bytes SaveFile would write, with the same refusals.
    bool BuildFile(const QString &path, QByteArray &bytes) const;

    // The parts of the two layouts, on a byte stream. The loaders read into this object and
    // return false for a stream that is short, damaged or has counts the stream cannot hold;
    // they say why through the message service when the reason is the content (signature,
    // empty grid), and leave the stream's failure to the caller otherwise.
    bool StoreHeader(QIODevice &out) const;
    bool LoadHeader(QIODevice &in);
    bool StoreCellTexts(QIODevice &out) const;
    bool LoadCellTexts(QIODevice &in);
    bool StoreAll(QIODevice &out) const;
    bool LoadAll(QIODevice &in);

    // --- Report tables of the year file (ReportTables.cpp) ---
    // A report is its number nNo in bbInfo to bbInfo5 and the catalogue bbInfo7; a sub-table's
    // values are in bbInfo6 under the report number and the sub-table number (levels joined by
    // "\"). Database errors reach the caller. The readers leave a field alone when its row is
    // missing; the writers replace the rows of their table for nNo.
    bool ReadInfo(int nNo, platform::Database &db);
    void WriteInfo(int nNo, platform::Database &db) const;
    bool IsInfoEqual(const CTqbbData &other) const;
    bool ReadPage(int nNo, platform::Database &db);
    void WritePage(int nNo, platform::Database &db) const;
    bool IsPageEqual(const CTqbbData &other) const;
    int ReadBreaks(int nNo, platform::Database &db);
    void WriteBreaks(int nNo, platform::Database &db) const;
    bool IsBreaksEqual(const CTqbbData &other) const;
    int ReadSizes(int nNo, platform::Database &db);
    void WriteSizes(int nNo, platform::Database &db) const;
    bool IsSizesEqual(const CTqbbData &other) const;
    int ReadFormats(int nNo, platform::Database &db);
    void WriteFormats(int nNo, platform::Database &db) const;
    bool IsFormatsEqual(const CTqbbData &other) const;
    void ReadTexts(int nNo, platform::Database &db);
    void WriteTexts(int nNo, platform::Database &db) const;
    bool IsTextsEqual(const CTqbbData &other) const;
    // valuesOnly: the cells hold the sub-table's values alone; otherwise the value is the fourth
    // layer of each cell.
    void ReadSubValues(int nNo, const QString &subNo, bool valuesOnly, platform::Database &db);
    void WriteSubValues(int nNo, const QString &subNo, bool valuesOnly, platform::Database &db) const;
    void ReadCatalog(int nNo, const QString &subNo, platform::Database &db);
    void WriteCatalog(int nNo, const QString &subNo, platform::Database &db) const;
    bool IsVariablesEqual(const CTqbbData &other) const;

    // Reads report nNo (with the values of sub-table subNo when one is given); valuesOnly reads
    // the report's name and size and the sub-table's values only. False when the report does
    // not exist, or when its stored size cannot be held (said through the message service).
    bool LoadFromDatabase(int nNo, const QString &subNo, bool valuesOnly, platform::Database &db);
    // Writes the whole report under nNo, with the sub-table's values when subNo is given, in one
    // transaction (or within the caller's). A text longer than its column is refused with a
    // message before anything is written, and the result is false; a database error rolls
    // everything back and reaches the caller. It compares nothing with what is stored: for work
    // that puts a report in place of whatever is there by the operator's choice (the report data
    // load, a copy under a free number). A report window saves through SaveChangedToDatabase.
    bool SaveToDatabase(int nNo, const QString &subNo, bool valuesOnly, platform::Database &db);
    // The rows of report nNo (with the values of sub-table subNo when one is given) that a report
    // window shows and its save may replace, as stored now; a damaged grid reads no cells.
    static CStoredReportCells ReadStoredCells(int nNo, const QString &subNo, platform::Database &db);
    // Writes the report under nNo, with the values of sub-table subNo when one is given, through
    // loaded: the rows of that report its window loaded or stored last (read by ReadStoredCells).
    // With compare, only the parts that differ from old are written, and of the cells' layers, the
    // sub-table's values and the variables only what differs from loaded, each while it is still
    // stored as loaded, looked at under the write lock in the transaction of the write: what other
    // windows or copies stored since beside it (even while this save waited for the lock) stays, and
    // this data takes it. With compare, a report another window or copy only renamed (grid, cells and
    // variables as loaded) is still this one: unless this data renamed it too, it takes the stored
    // name and the save goes on, keeping that name. Without compare the whole report is written, while
    // everything loaded is still stored so. Afterwards loaded, and this data's cells and variables,
    // hold the rows as read back. Refused
    // (changed elsewhere), nothing is written and the result is false; the refusal is said, or with reason
    // (inside the caller's transaction) put there. A text too long for its column is refused as
    // SaveToDatabase refuses it; a database error rolls back and reaches the caller, loaded as it was.
    bool SaveChangedToDatabase(CLoadedRows<CStoredReportCells> &loaded, const CTqbbData &old, bool compare,
                               int nNo, const QString &subNo, platform::Database &db,
                               QString *reason = nullptr);
    // The refusal of a save that would replace rows of report nNo (or of its sub-table subNo) that
    // another window or copy changed: "报表(3)月报已被其他窗口或其他程序修改，未存盘！…".
    QString ChangedElsewhereText(int nNo, const QString &subNo) const;
    // The values of a sub-table named by a reference "<year file>\<report number>\<sub-table>"
    // (an empty year file: db, which must be open). False when the reference is no such path or
    // names a missing file; a year file that is there but cannot be opened raises the database's
    // DbError.
    bool LoadValuesByName(const QString &reference, platform::Database *db);
    // Empty when every text fits its column, else the message that says which does not.
    QString CheckColumnLengths(const QString &subNo, bool withSubValues) const;

    // --- Fields ---
    QString sTitle;    // name of the table loaded from the year file (report or sub-table)
    QString srptNo;    // upload number of the loaded report or sub-table
    QString sLongText; // report-wide text (the summary settings and program)
    QString sNa;       // report name, at most 60 bytes
    QString sCopyRight;
    QString sWritePsd; // edit locks of the report, at most 20 bytes each; empty: none
    QString sReadPsd;
    qint32 nRowNum = 0;
    qint32 nColNum = 0;
    QList<qint32> arRowHeight;
    QList<qint32> arColWidth;
    QList<CBbPair> arLineStyle; // per node: (left vertical, top horizontal) segment of its cell
    QList<CBbPair> arLineColor; // per node, RGB of the same two segments
    QList<qint32> arBackColor;  // per cell, RGB
    QList<CBbPair> arAlign;     // per cell: (horizontal, vertical) alignment code
    QList<CBbPair> arSpanStart; // per cell: (first column, first row) of its merged block
    QList<CBbPair> arSpanEnd;   // per cell: (last column, last row)
    QList<CBbPair> arNumFormat; // per cell: (least, most) decimals
    QStringList arCellText;     // per cell
    CBbRect rectBound;          // page margins
    CBbRect rectStatic;         // fixed columns left, rows top, columns right, rows bottom
    CBbSize sizePaper;          // in the current orientation
    QList<qint32> arColBreak;
    QList<qint32> arRowBreak;
    qint32 bIsRowFirst = 0; // bit 0: columns first; bit 1: landscape
    qint32 nScrFact = 100;
    qint32 nLpFact = 100;
    qint32 nCurCol = 0;
    qint32 nCurRow = 0;
    qint32 nFirstChar = 0;
    qint32 nCaret = 0;
    qint32 nSelMode = 0; // 0 a cell, 1 its text edited, 2 a rectangle selected
    QList<CBbRect> arAreas;
    qint32 nAnchorCol = 0;
    qint32 nAnchorRow = 0;
    qint32 nEndCol = 0;
    qint32 nEndRow = 0;
    qint32 nTextSelStart = 0;
    qint32 nTextSelEnd = 0;
    CVarSet varSet;
};
