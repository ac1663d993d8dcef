// The audit run over a report's regions.
#include "reports/ReportAudit.h"

#include "reports/BbUndo.h"
#include "reports/ReportRegions.h"
#include "reports/ReportWorkCells.h"
#include "reports/TqbbDoc.h"
#include "ui/CaculateChild.h"

#include <cmath>

CReportAudit::CReportAudit(CTqbbDoc &doc, CCaculateChild &eval) : m_doc(doc), m_eval(eval) {}

// The evaluator is borrowed and must outlive this object. Its main table is released only while it
// is still the one this audit installed, so a table set by another run stays in place.
CReportAudit::~CReportAudit() {
    if (m_eval.m_mainTable == m_table)
        m_eval.m_mainTable.reset();
}

void CReportAudit::Prepare() {
    m_regions = BuildCellRegions(m_doc.m_data);
    m_nRegion = 0;
    EnterRegion(m_regions, m_nRegion, m_nCol, m_nRow);
    m_doc.GetLayerTexts(m_formulas, CTqbbDoc::EditAudit);
    m_bAudited = false;
    m_table = StartReportEvaluator(m_doc, m_eval, false);
    LoadCell();
}

bool CReportAudit::AtStart() const {
    return !m_regions.isEmpty() && m_nRegion == 0 && m_nCol == m_regions.first().left &&
           m_nRow == m_regions.first().top && !m_bAudited;
}

void CReportAudit::LoadCell() {
    // Cells are numbered row by row: in a report of 5 columns, column 2 of row 3 is cell 17. An
    // index outside the list gives an empty formula.
    m_strFormula = HasRegion() ? m_formulas.value(m_nCol + m_nRow * m_doc.m_data.nColNum) : QString();
    m_eval.m_nCalcCol = m_nCol;
    m_eval.m_nCalcRow = m_nRow;
}

// False means that the formula could not be evaluated. One that evaluates but yields 错误! still
// returns true, so a pausing run does not stop at it.
bool CReportAudit::AuditCell() {
    m_bAudited = true;
    if (!CCaculate::HasText(m_strFormula))
        return true;
    // Cleared first, so that the test below sees only a label found by this evaluation.
    m_eval.m_nFoundLabel = 0;
    const QString cell = CellName(m_nCol, m_nRow);
    double value = 0;
    const bool ok = m_eval.EvaluateNumber(&value, m_strFormula);
    if (m_eval.m_nFoundLabel != 0)
        return true; // a labelled formula is not an audit statement
    CReportAuditRow row{cell, m_eval.GetBraceText(), QString(), m_strFormula};
    if (!ok) {
        int code = 0, position = 0;
        QString text;
        m_eval.GetError(&code, text, &position);
        row.strResult = QStringLiteral("公式错误：") + text;
    } else {
        // The fraction is cut off before the test: 0.9 and -0.5 count as 错误!, 1 and -1.2 as 正确!.
        row.strResult = std::trunc(value) != 0 ? QStringLiteral("正确!") : QStringLiteral("错误!");
    }
    // A cell audited again keeps its place in the list, and m_nLastRow points at its row whether
    // replaced or appended.
    m_nLastRow = -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).strCell == cell)
            m_nLastRow = i;
    if (m_nLastRow >= 0) {
        m_rows[m_nLastRow] = row;
    } else {
        m_rows.append(row);
        m_nLastRow = int(m_rows.size()) - 1;
    }
    return ok;
}

bool CReportAudit::Advance() {
    if (!HasRegion())
        return false;
    m_bAudited = false;
    if (StepInRegion(m_regions.at(m_nRegion), m_nCol, m_nRow))
        return true;
    // Stepping past the last region makes HasRegion false, which ends Run and Next.
    return EnterRegion(m_regions, ++m_nRegion, m_nCol, m_nRow);
}

bool CReportAudit::Run(bool pause) {
    // The formulas cannot be changed here, so going on from a cell that stopped the run starts
    // after it instead of stopping there again.
    if (m_bAudited)
        Advance();
    while (HasRegion()) {
        LoadCell();
        // Returning before Advance leaves m_bAudited set, which the next Run uses to go past this
        // cell.
        if (!AuditCell() && pause)
            return false;
        Advance();
    }
    return true;
}

bool CReportAudit::Next() {
    if (!HasRegion())
        return false;
    if (m_bAudited) {
        if (!Advance())
            return false;
        LoadCell();
    }
    AuditCell();
    return true;
}

QString CReportAudit::RegionText() const {
    return CellRegionText(m_regions, m_doc.m_data.nRowNum, m_doc.m_data.nColNum);
}

void CReportAudit::WriteBack() {
    CTqbbData &d = m_doc.m_data;
    // The copy must precede both changes below: DiffCells takes the former texts for the undo step
    // from it, and an empty difference adds no step.
    const CTqbbData before = d;
    m_doc.m_nEditState = ValuesLayer(m_doc);
    m_doc.SetLayerTexts(m_formulas, CTqbbDoc::EditAudit);
    CBbRect changed;
    const QString old = d.DiffCells(before, changed);
    if (!old.isEmpty())
        m_doc.PushUndo(
            CBbUndoStep(0, changed.left, changed.top, m_doc.m_nEditState, CBbUndoStep::KindAudit, old), false,
            true, true);
}
