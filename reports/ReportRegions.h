// The cells a calculation, an audit or a summary works on: the rectangles taken from a report's
// selection, the text that names them, and the reference that names the report being worked on.
#pragma once

#include "reports/TqbbData.h"

#include <QList>
#include <QString>
#include <memory>

class CCaculateChild;
class CReportWorkCells;
class CTqbbDoc;

// The regions of the selection: the whole table when a cell is current, the current cell while
// its text is edited, else the further areas in their order and then the selected rectangle.
QList<CBbRect> BuildCellRegions(const CTqbbData &data);
// "全部：A1 至 F20", "单区域：B2 至 C3", "单元格：B2" or "多区域：共 3 个区域".
QString CellRegionText(const QList<CBbRect> &regions, int rows, int cols);
// A cell's name: its column letters and its row counted from 1.
QString CellName(int col, int row);
// The layer that holds a report's values: the sub-table values for a sub-table, else the main text.
int ValuesLayer(const CTqbbDoc &doc);
// The report named in the calculation and audit captions: for a report in a year file
// "<year file>\<report number>\<sub-table>", else the sub-table file or the report file.
QString CalcReportReference(const CTqbbDoc &doc);
// The same reference for a caption, at most maxChars characters: the folders in the middle of
// the path give way to "…", the first folder and the file's name (with the report's number
// and sub-table) stay whole.
QString CaptionReportReference(const CTqbbDoc &doc, int maxChars = 48);

// Puts the cell position on the top-left cell of a region; false when there is no such region.
bool EnterRegion(const QList<CBbRect> &regions, int region, int &col, int &row);
// Moves the cell position one cell on in row order; false when it left the region's last row.
bool StepInRegion(const CBbRect &r, int &col, int &row);
// Starts an evaluator on a report's cells: the values layer goes into a working table the
// evaluator reads as its main table, comments are stripped, and labels choose a formula's pass
// only with labelFilter. Returns the working table.
std::shared_ptr<CReportWorkCells> StartReportEvaluator(CTqbbDoc &doc, CCaculateChild &eval, bool labelFilter);
