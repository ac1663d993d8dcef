// The clipboard text of a block of grid cells: the cells of a row separated by tabs, every row
// ended by a line feed. The same format is read back when a block is pasted, and is what
// spreadsheets and text editors exchange.
#pragma once

#include <QString>
#include <functional>

// The text of the cells from (row1, col1) to (row2, col2), corners in any order.
QString BuildBlockText(int row1, int col1, int row2, int col2,
                       const std::function<QString(int, int)> &cellText);
// Rows (line feeds) and columns (1 + the most tabs on one line) of a text; a text with neither
// is one cell; tabs without a line feed make no row.
void MeasureClipboardText(const QString &text, int &rows, int &cols);
// The text between the col-th tab of line row and the next tab or line feed.
QString GetTabbedCell(const QString &text, int row, int col);
