// The rules behind the furniture of a printed form that need no window: the lines of a
// column-header block's words, the placeholders of head and foot notes (unit, supervisor,
// operator, today's date, accounting year, page number and page count), the pages printed when
// only odd or only even pages are wanted, and the cells that system notes occupy on the head
// and foot lines. The view levels call them while drawing and printing.
#pragma once

#include "forms/FormDefinition.h"
#include "forms/FormLayout.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The lines of a block's words: a line ends at every "\"; a doubled "\\" stands for one
// backslash inside a line.
QStringList SplitBlockText(const QString &words);

// Where a note is drawn: on the screen, on a normal printout, or onto a pre-printed form.
enum class NoteTarget { Screen, Print, Preprinted };

// What the placeholders of notes are filled from.
struct CNoteContext {
    QString unitName;     // the account set's unit
    QString supervisor;   // the supervisor (主管)
    QString operatorName; // the logged-in operator
    QString operatorNo;
    QDate today;
    int fiscalYear = 0; // the accounting year of the open year data file
    NoteTarget target = NoteTarget::Screen;
    int pageNumber = 0; // from 1; 0 when not known (no row fits a page)
    int pageCount = 0;
};

// The words of a note with its placeholders filled, chosen by the beginning of its name:
// "页码"/"套打页码" page numbers, "主体名" the unit, "主管名" the supervisor, "操作员" the operator
// with his number, "当前时间" the date codes #yy, #mm, #dd and #fy; other notes keep their words.
QString FillNoteWords(const QString &name, const QString &words, const CNoteContext &context);

// The page-number note's words: empty on the screen and for a note of the other kind ("页码" is
// printed on normal printouts, "套打页码" onto pre-printed forms); otherwise the words (or "第 #pp
// 页", or "#pp" on pre-printed forms, when empty) with #pp the page number and #pt the count.
QString FillPageNumberWords(const QString &name, const QString &words, const CNoteContext &context);

// Pages of a table of rows at rowsPerPage rows a page (0 when no row fits), and the page that
// starts at firstRow.
int NotePageCount(int rows, int rowsPerPage);
int NotePageNumber(int firstRow, int rowsPerPage);

// Printing only odd pages (filter 1) or only even pages (filter 2) of the range from..to (either
// direction): the page printed in pass n of the print loop (n counts from `from`), or 0 when
// printing ends before it. Filter 0 prints page n.
int FilteredPrintPage(int filter, int from, int to, int pass);
// Every page the filter prints of the range, in print order.
QList<int> FilteredPrintPages(int filter, int from, int to);

// The cell a system note takes on its line: nColPecent's last two digits are the position in
// percent of the page width (kept in thousandths), the hundreds its width in characters.
CLineCell NoteLineCell(int nColPecent);
// The position of a free note's words across the page, in thousandths.
int NotePosition(int nColPecent);
// The cells of every line of one side's system notes (foot notes when tail is set), in note
// order; lines count from 0 up to the largest nRow of the side's notes.
QList<QList<CLineCell>> NoteLinesCells(const QList<CFormHeadNote> &notes, bool tail);
