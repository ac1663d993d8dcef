// What the formula evaluator needs of a report while report formulas run: the report's name,
// its size and, for the report functions, its cells. The report module's descriptor is the
// loader of the real report cell tables; without it among an evaluator's modules no report can
// be selected (-202), and tests hand in a loader of their own.
#pragma once

#include <QString>
#include <memory>

class IReportCells {
public:
    virtual ~IReportCells() = default;
    // The reference the report was loaded by: a report file path (".QZV" or ".BSJ"), or a year
    // data file's path with the report's name below it.
    virtual QString GetName() const = 0;
    virtual int GetRowCount() const = 0;
    virtual int GetColCount() const = 0;
    // What the report functions read of a cell (column and row from 0): its value text, the
    // empty text outside the grid.
    virtual QString GetValueText(int /*col*/, int /*row*/) const { return QString(); }
};

// Tables are shared between the evaluator's slots and its temporaries; a loaded table is
// never changed in place, a new load makes a new one.
using ReportCellsPtr = std::shared_ptr<const IReportCells>;

class IReportLoader {
public:
    virtual ~IReportLoader() = default;
    // The report named by reference; nullptr when it cannot be loaded.
    virtual ReportCellsPtr LoadReport(const QString &reference) = 0;
};
