// Tests a report's values with its audit formulas, cell by cell over the regions of the
// selection: each audited cell gives a row (cell, note, result, formula), a cell audited again
// replaces its row.
#pragma once

#include "reports/TqbbData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class CCaculateChild;
class CTqbbDoc;
class CReportWorkCells;

struct CReportAuditRow {
    QString strCell;
    QString strNote;   // the formula's last note in braces
    QString strResult; // "正确!", "错误!" or "公式错误：" and the evaluator's error
    QString strFormula;
    friend bool operator==(const CReportAuditRow &, const CReportAuditRow &) = default;
};

class CReportAudit {
public:
    CReportAudit(CTqbbDoc &doc, CCaculateChild &eval);
    ~CReportAudit();

    void Prepare();
    bool HasRegion() const { return m_nRegion < m_regions.size(); }
    bool AtStart() const;
    // Runs from the current cell to the end; false when it stopped at a failing formula with
    // pause set (that cell stays current).
    bool Run(bool pause);
    // Audits the current cell when it has not been audited, else the next one.
    bool Next();
    // Writes the audit formulas back into the document as one undo step when they changed.
    void WriteBack();

    QString RegionText() const;
    int CurrentCol() const { return m_nCol; }
    int CurrentRow() const { return m_nRow; }
    QString Formula() const { return m_strFormula; }
    const QList<CReportAuditRow> &Rows() const { return m_rows; }
    // The row of the last audited cell (-1: none).
    int LastRow() const { return m_nLastRow; }

private:
    void LoadCell();
    bool AuditCell();
    bool Advance();

    CTqbbDoc &m_doc;
    CCaculateChild &m_eval;
    std::shared_ptr<CReportWorkCells> m_table;
    QList<CBbRect> m_regions;
    QStringList m_formulas;
    QList<CReportAuditRow> m_rows;
    int m_nLastRow = -1;
    int m_nRegion = 0;
    int m_nCol = 0;
    int m_nRow = 0;
    bool m_bAudited = false;
    QString m_strFormula;
};
