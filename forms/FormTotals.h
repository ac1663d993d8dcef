// The totals line under a grid form's table: which columns it sums, over which rows (the
// printed page, or everything up to the end of the page), the sums with the computed columns
// worked out again from them, and the caption and its column. Drawing is the view's; this is
// the arithmetic, so it is tested without a window.
#pragma once

#include "app/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

class CTqDoc;

namespace forms {

// The totals line counts in millionths, the most decimals a number column shows: each cell
// rounded once, half away from zero, and the sums exact.
using TotalsValue = ExactDecimal<6>;

// A number column, or a formula or computed column of any type.
bool IsTotalsNumericColumn(const CTqDoc &doc, int displayed);
// A numeric column whose totals flag is 1.
bool IsSummedColumn(const CTqDoc &doc, int displayed);
// A numeric column whose totals flag is not 0 shows a value on the totals line.
bool ShowsTotalsValue(const CTqDoc &doc, int displayed);

// The value of a number cell as the grid shows it: thousands separators and blanks around
// it allowed; anything else that is not a plain number reads as 0.
double CellNumber(const QString &text);
// A number cell read as CellNumber reads it, exact to the millionth; a value beyond the range of
// the type saturates.
TotalsValue CellValue(const QString &text);
// A number cell's text as the grid shows it: the column's decimals and thousands separators;
// zero and text that is not a number show empty.
QString FormatNumberCell(const CTqDoc &doc, int displayed, const QString &text);

// Rows [first, end) the totals cover. On the screen all rows; on paper the rows of the page
// (page totals) or every row up to the end of the page (cumulative).
struct TotalsRange {
    int first = 0;
    int end = 0;
};
TotalsRange TotalsRowRange(bool printing, bool pageTotals, int firstRowOfPage, int rowsPerPage, int rowCount);

// The displayed columns that are summed.
QList<int> SummedColumns(const CTqDoc &doc);
// Adds one row's numeric summed cells to sums (one per displayed column); summed as given by
// SummedColumns, worked out once for a run of rows.
void AddRowToTotals(const CTqDoc &doc, int row, const QList<int> &summed, QList<TotalsValue> &sums);
void AddRowToTotals(const CTqDoc &doc, int row, QList<TotalsValue> &sums);
// The plain texts of the totals line (one per displayed column) from its sums: computed
// columns are worked out from the other columns' totals, summed columns keep their sums.
QStringList TotalsTexts(CTqDoc &doc, const QList<TotalsValue> &sums);
// The totals line over a range of rows.
QStringList ComputeTotals(CTqDoc &doc, const TotalsRange &range);
// The text a totals value is drawn with (the column's decimals), empty for zero.
QString TotalsValueText(const CTqDoc &doc, int displayed, const QString &plain);

// The widest non-numeric column of the first run of non-numeric columns (leftmost on equal
// widths), -1 when there is none.
int TotalsCaptionColumn(const CTqDoc &doc);
// "合计" on the screen and on page totals, "累计" on cumulative prints, spread over a column
// seven or more characters wide.
QString TotalsCaption(bool pageTotalsOrScreen, int columnWidth);

} // namespace forms
