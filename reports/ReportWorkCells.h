// The values a calculation or audit works on, as the evaluator's main table: report functions
// read the cells (col, row, sum ... over the open report) while the run stores its results.
#pragma once

#include "ui/ReportCellSource.h"

#include <QStringList>

class CReportWorkCells : public IReportCells {
public:
    CReportWorkCells(const QString &name, int rows, int cols, const QStringList &values)
        : m_strName(name), m_nRows(rows), m_nCols(cols), m_values(values) {}

    QString GetName() const override { return m_strName; }
    int GetRowCount() const override { return m_nRows; }
    int GetColCount() const override { return m_nCols; }
    QString GetValueText(int col, int row) const override {
        const int i = col + row * m_nCols;
        return col >= 0 && row >= 0 && col < m_nCols && i < m_values.size() ? m_values.at(i) : QString();
    }

    void SetValueText(int index, const QString &text) {
        if (index >= 0 && index < m_values.size())
            m_values[index] = text;
    }
    const QStringList &Values() const { return m_values; }

private:
    QString m_strName;
    int m_nRows = 0;
    int m_nCols = 0;
    QStringList m_values;
};
