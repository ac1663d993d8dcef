// The rows a line-by-line account book gets only on paper: the page carry rows "  过  次  页" on
// the last row of a page and "  承  前  页" on the first row of the next, which carry the sums of
// the lines since the last opening or total row, and the red rules under the book's rows.
//
// Both work on the book document's rows: the displayed cells, then the hidden date YYYYMMDD and
// the hidden voucher number.
#pragma once

#include <QList>

class CTqDoc;

namespace bookprint {

// Inserts the carry rows into the document for pages of rowsPerPage body rows. Where the last
// row of a page is a line that follows another line, the two carry rows are inserted before
// it; where it follows an opening or total row, an empty row. Returns the indices of the
// inserted rows in insertion order.
QList<int> InsertPageCarryRows(CTqDoc &doc, int rowsPerPage);
// Removes the inserted rows again (the last first) and empties the list.
void RemovePageCarryRows(CTqDoc &doc, QList<int> &inserted);
// How many red rules are drawn under a row: 0, 1, or 2 (under "结转下年", and under "本年累计"
// among the last two rows).
int RedRuleCount(const CTqDoc &doc, int row);

} // namespace bookprint
