// Edits of a working form definition as the document properties pages make them: the checks of
// the column-header blocks, the search for a free header cell, moving and rebuilding a column,
// the texts the pages show for kinds, totals and scale factors, and the clipboard texts of
// header blocks and head/foot fields.
//
// Header cells are numbered from 1: columns count the displayed columns (kind code 100 or more)
// from the left, rows are the header lines 1 to nTopNum. Blocks are compared as rectangles, so
// that blocks of any size (pasted ones are not limited by a dialog) cost the same to check.
#pragma once

#include "forms/FormDefinition.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace formedit {

// --- Column-header blocks ---
int DisplayedColumnCount(const CFormDefinition &def);
// The highest header line any block uses (top or bottom), at least 1.
int HighestBlockRow(const CFormDefinition &def);
// true when the blocks are well formed, do not overlap and cover every header cell exactly
// once; otherwise false with the warning to put to the operator (a question ending in "存盘吗？").
bool CheckHeaderBlocks(const CFormDefinition &def, QString &warning);
// The first header cell that no block covers, line by line from the top, within a line from the
// left; false when every cell is covered.
bool FindFreeHeaderCell(const CFormDefinition &def, int &column, int &row);
// Whether any cell of the block lies inside another block (the block at skip does not count).
bool BlockOverlaps(const CFormDefinition &def, const CFormTopWord &block, int skip = -1);

// --- Columns ---
// Moves the column at from to position to (both from 0); those between shift by one place
// toward from. Positions outside the columns leave the definition as it is.
void MoveColumn(CFormDefinition &def, int from, int to);

// What the column dialog hands back for one column.
struct CColumnEdit {
    QString caption;
    QString formula;
    bool numeric = true; // 数值, else 文字
    QString alignment;   // "LEFT", "MID" or "RIGHT"
    int kind = 1;        // 0 固定栏, 1 公式栏, 2 运算栏
    int totals = 0;      // 0 none, 1 vertical sum, 2 horizontal computation; -1 none chosen
    int scale = 0;       // -6 .. 6
    int displayWidth = 10;
    int editWidth = 10;
    int least = 2;
    int most = 2;
};
// Rebuilds column from the dialog's values. A new column, or a formula or computed column,
// takes the kind and the value type from the dialog; a data column (kind 0) keeps its own. A
// text column keeps no totals, and a horizontal computation belongs to computed columns only
// (others get the vertical sum).
void ApplyColumnEdit(CFormColumn &column, const CColumnEdit &edit, bool newColumn);
// The greatest length of a column descriptor.
inline constexpr int kMaxDescriptorLength = 200;

// Texts of the column list.
QString KindLabel(int kind);    // "固定栏", "公式栏", "运算栏" (any other kind shows "运算栏")
QString TotalsMark(int totals); // "", "√↓", "√→"
QString AlignmentLabel(const QString &alignment);
QStringList ScaleLabels();     // from -6 to 6
QString ScaleLabel(int scale); // empty outside -6 .. 6
QStringList TotalsLabels();    // "不需要", "垂直求和产生", "水平运算产生"

// --- Clipboard texts ---
// Limits a pasted item must keep: they are those of the dialogs and the tables.
inline constexpr int kMaxHeaderColumn = 255;
inline constexpr int kMaxHeaderRow = 10;
inline constexpr int kMaxBlockCaption = 100;
inline constexpr int kMaxNoteLine = 15;   // nRow from 0 below it
inline constexpr int kMaxNoteLength = 99; // edit length, the hundreds of nColPecent
inline constexpr int kMaxNotePrompt = 20;
inline constexpr int kMaxNoteWords = 200;
inline constexpr int kMaxPastedItems = 500;

// Two lines per block: the caption, then "nCol1,nRow1,nCol2,nRow2"; each line ends with "\n".
QString BuildTopWordClipText(const QList<CFormTopWord> &blocks);
// Seven lines per field: sNote, sWords, bIsTail, nRow, nColPecent, bIsUse, bIsSystem.
QString BuildHeadNoteClipText(const QList<CFormHeadNote> &notes);
// Reads a clipboard text back. A text that is not made of whole items, or whose numbers are
// not plain decimals within the limits above, gives false, no items and the reason in error.
bool ParseTopWordClipText(const QString &text, QList<CFormTopWord> &blocks, QString &error);
bool ParseHeadNoteClipText(const QString &text, QList<CFormHeadNote> &notes, QString &error);

} // namespace formedit
