// Fills a report's values from its fetch formulas, cell by cell over the regions of the
// selection, and writes the result back as one undo step.
//
// Formulas may carry a label "n:" in front; a run goes over each region in passes numbered from
// 0 and computes in pass n only the formulas labelled n (unlabelled ones in pass 0), so a cell
// that depends on others is computed after them. Results are stored in the working table the
// evaluator reads as its main table, so later formulas of the same run see them.
#pragma once

#include "reports/TqbbData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class CCaculateChild;
class CTqbbDoc;
class CReportWorkCells;

class CReportCalculation {
public:
    // The evaluator comes with its context (login, modules, year file) set by the caller.
    CReportCalculation(CTqbbDoc &doc, CCaculateChild &eval);
    ~CReportCalculation();

    // Regions, formulas, the working values and the evaluator's switches; the first cell is
    // loaded, not yet computed.
    void Prepare();

    bool HasRegion() const { return m_nRegion < m_regions.size(); }
    // The current cell is the first region's top-left cell.
    bool AtStart() const;
    // Runs from the current cell (computed again) to the end; false when it stopped at a
    // failing cell with pause set (that cell stays current).
    bool Run(bool pause);
    // Computes the current cell when it has not been computed, else the next one. False when
    // there is none.
    bool Next();
    // The operator's edit of the current cell's formula.
    void SetCurrentFormula(const QString &formula);

    // Writes the values and the formulas into the document as one undo step (when anything
    // changed) and shows the values layer.
    void WriteBack();

    QString RegionText() const;
    const QList<CBbRect> &Regions() const { return m_regions; }
    int CurrentCol() const { return m_nCol; }
    int CurrentRow() const { return m_nRow; }
    int Pass() const { return m_nPass; }
    QString CellLabel() const { return m_strLabel; }
    QString Formula() const { return m_strFormula; }
    QString Hint() const { return m_strHint; }
    QString Result() const { return m_strResult; }
    QStringList Values() const;
    const QStringList &Formulas() const { return m_formulas; }

private:
    void LoadCell();
    // False when the cell's formula failed.
    bool ComputeCell();
    bool Advance();
    int CellIndex(int col, int row) const;

    CTqbbDoc &m_doc;
    CCaculateChild &m_eval;
    std::shared_ptr<CReportWorkCells> m_table;
    QList<CBbRect> m_regions;
    QStringList m_formulas;
    int m_nRegion = 0;
    int m_nCol = 0;
    int m_nRow = 0;
    int m_nPass = 0;
    int m_nComputed = 0;
    // The current cell was computed and counted in this pass (computing it again does not
    // count it twice).
    bool m_bCounted = false;
    bool m_bComputed = false;
    QString m_strLabel, m_strFormula, m_strHint, m_strResult;
};
