// The cells of one report held in memory while formulas read them: a report file (".QZV" whole
// report, ".BSJ" cell texts) or the values of a sub-table in a year data file. The evaluator
// keeps these tables through the loader below; the report summary adds sources into a target
// table with AddScaledValues.
#pragma once

#include "reports/TqbbData.h"
#include "ui/ReportCellSource.h"

#include <QList>
#include <QString>
#include <QStringList>

class CBbCellTable : public IReportCells {
public:
    CBbCellTable() = default;
    ~CBbCellTable() override = default;

    QString GetName() const override { return m_strName; }
    int GetRowCount() const override { return m_nRows; }
    int GetColCount() const override { return m_nCols; }
    QString GetValueText(int col, int row) const override;

    bool IsLoaded() const { return m_bLoaded; }
    void Reset();
    // Loads the report a reference names: a ".QZV" or ".BSJ" file (the extension in any case)
    // or "<year file>\<report number>\<sub-table>" without an extension. Only the named file is
    // read; nothing is created or written. False (the table unchanged) when it cannot be read.
    bool LoadReport(const QString &reference);
    void SetCells(const QString &name, int rows, int cols, const QStringList &cells);
    // A cell text of this table turned into its value: for a ".QZV" table the first layer with
    // its format codes removed, otherwise the text as it is.
    void ToValueText(QString &text) const;
    QString GetCellText(int col, int row) const;
    const QStringList &GetCells() const { return m_cells; }

    // Adds the values of source into this table's number cells over the area both share: a
    // cell takes part when its number format's first figure is 0 or more; the source value
    // counts times 10^-scale; the target becomes the exact sum rounded half away from zero to
    // at most `decimals` places. A target holding text is left alone; an empty one counts 0.
    void AddScaledValues(const CBbCellTable &source, const QList<CBbPair> &numFormats, int scale,
                         int decimals);

private:
    bool m_bLoaded = false;
    QString m_strName;
    int m_nRows = 0;
    int m_nCols = 0;
    QStringList m_cells; // column + row × column count
};

// Loads report cell tables for the evaluator (the report module's descriptor loads through it).
class CBbReportLoader : public IReportLoader {
public:
    ReportCellsPtr LoadReport(const QString &reference) override;
};
