// The calculation run over a report's regions in labelled passes.
#include "reports/ReportCalculation.h"

#include "app/AmountText.h"
#include "reports/BbUndo.h"
#include "reports/ReportRegions.h"
#include "reports/ReportWorkCells.h"
#include "reports/TqbbDoc.h"
#include "ui/CaculateChild.h"

namespace {
// Labels have at most two digits: no formula waits for a pass above this.
constexpr int kLastPass = 99;
} // namespace

CReportCalculation::CReportCalculation(CTqbbDoc &doc, CCaculateChild &eval) : m_doc(doc), m_eval(eval) {}

// Only this run's own table is taken out of the evaluator, which must still exist at this point.
CReportCalculation::~CReportCalculation() {
    if (m_eval.m_mainTable == m_table)
        m_eval.m_mainTable.reset();
}

// Formulas, number formats and working values share this row-by-row index: with 4 columns, column
// 1 of row 2 is cell 9.
int CReportCalculation::CellIndex(int col, int row) const {
    return col + row * m_doc.m_data.nColNum;
}

void CReportCalculation::Prepare() {
    m_regions = BuildCellRegions(m_doc.m_data);
    m_nRegion = 0;
    EnterRegion(m_regions, m_nRegion, m_nCol, m_nRow);
    m_doc.GetLayerTexts(m_formulas, CTqbbDoc::EditFetch);
    m_nPass = 0;
    m_nComputed = 0;
    m_bCounted = m_bComputed = false;
    m_table = StartReportEvaluator(m_doc, m_eval, true);
    LoadCell();
}

// The pass is tested too, because each further pass over the first region returns to the same
// top-left cell.
bool CReportCalculation::AtStart() const {
    return !m_regions.isEmpty() && m_nRegion == 0 && m_nCol == m_regions.first().left &&
           m_nRow == m_regions.first().top && !m_bComputed && m_nPass == 0;
}

void CReportCalculation::LoadCell() {
    m_strFormula = HasRegion() ? m_formulas.value(CellIndex(m_nCol, m_nRow)) : QString();
    m_strLabel = CellName(m_nCol, m_nRow);
    m_eval.m_nCalcCol = m_nCol;
    m_eval.m_nCalcRow = m_nRow;
    // Cleared here because ComputeCell returns early for a formula of another pass, which must not
    // show the previous cell's hint and result.
    m_strHint.clear();
    m_strResult.clear();
}

bool CReportCalculation::ComputeCell() {
    // Computing the cell again after a stop must not count it twice in the pass.
    if (m_bCounted)
        --m_nComputed;
    m_bCounted = false;
    m_bComputed = true;
    m_eval.m_nWantedLabel = m_nPass;
    m_eval.m_nFoundLabel = 0;
    int label = 0;
    bool ok = true;
    // A cell without a formula keeps label 0, so it is counted in pass 0 and not again in later
    // passes.
    if (!CCaculate::HasText(m_strFormula)) {
        m_strHint = QStringLiteral("无公式!");
    } else {
        QString result;
        int type = CCaculate::kNumber;
        ok = m_eval.Evaluate(result, &type, m_strFormula);
        label = m_eval.m_nFoundLabel;
        // Tested before ok, so a formula belonging to another pass neither stops the run nor is
        // counted, whatever Evaluate returned.
        if (label != m_nPass)
            return true; // a formula of another pass
        if (!ok) {
            int code = 0, position = 0;
            QString text;
            m_eval.GetError(&code, text, &position);
            m_strHint = text.isEmpty() ? QStringLiteral("错误!") : text;
        } else {
            m_strHint = QStringLiteral("正确!");
            if (type == CCaculate::kNumber) {
                // Numbers are stored as the cell's format shows them, but without the commas:
                // 1,234.50 becomes 1234.50. A cell without a format of its own takes the default.
                const CBbPair format =
                    m_doc.m_data.arNumFormat.value(CellIndex(m_nCol, m_nRow), CTqbbData::kDefaultNumFormat);
                result = FormatAmount(CCaculate::ScanNumber(result), 0, format.first, format.second)
                             .remove(QLatin1Char(','))
                             .trimmed();
            }
            m_strResult = result;
            m_table->SetValueText(CellIndex(m_nCol, m_nRow), result);
        }
    }
    // A failed formula of this pass is counted as well. Left out, it would keep the region below
    // its cell count and send the run through the remaining passes up to kLastPass.
    if (label == m_nPass) {
        ++m_nComputed;
        m_bCounted = true;
    }
    return ok;
}

bool CReportCalculation::Advance() {
    if (!HasRegion())
        return false;
    m_bCounted = m_bComputed = false;
    const CBbRect &r = m_regions.at(m_nRegion);
    if (StepInRegion(r, m_nCol, m_nRow))
        return true;
    // Both edges are inclusive: columns 2 to 4 and rows 1 to 5 make 15 cells. m_nComputed adds up
    // over the passes, so with 12 cells counted in pass 0 another pass follows, and the region
    // ends after the pass in which the total reaches 15. A label number nobody uses costs one idle
    // pass.
    const int cells = (r.right - r.left + 1) * (r.bottom - r.top + 1);
    if (m_nComputed < cells && m_nPass < kLastPass) {
        ++m_nPass;
        m_nCol = r.left;
        m_nRow = r.top;
        return true;
    }
    // Each region counts its own cells and starts again from pass 0.
    m_nPass = 0;
    m_nComputed = 0;
    return EnterRegion(m_regions, ++m_nRegion, m_nCol, m_nRow);
}

bool CReportCalculation::Run(bool pause) {
    while (HasRegion()) {
        // Loading again picks up a formula edited since the stop, as SetCurrentFormula stores it
        // in m_formulas.
        LoadCell();
        if (!ComputeCell() && pause)
            return false;
        Advance();
    }
    return true;
}

bool CReportCalculation::Next() {
    if (!HasRegion())
        return false;
    if (m_bComputed) {
        if (!Advance())
            return false;
        LoadCell();
    }
    ComputeCell();
    return true;
}

void CReportCalculation::SetCurrentFormula(const QString &formula) {
    if (!HasRegion())
        return;
    // Both copies must change: LoadCell and WriteBack read m_formulas, ComputeCell evaluates
    // m_strFormula. m_bComputed stays as it is, so after a computed cell Next moves on, while Run
    // computes the cell again with the new text.
    m_formulas[CellIndex(m_nCol, m_nRow)] = formula;
    m_strFormula = formula;
}

QString CReportCalculation::RegionText() const {
    return CellRegionText(m_regions, m_doc.m_data.nRowNum, m_doc.m_data.nColNum);
}

QStringList CReportCalculation::Values() const {
    // There is no working table before Prepare, and the list is then empty.
    return m_table ? m_table->Values() : QStringList();
}

void CReportCalculation::WriteBack() {
    CTqbbData &d = m_doc.m_data;
    // Taken before the values and formulas are written, so that one difference, and so one undo
    // step, covers both layers.
    const CTqbbData before = d;
    m_doc.m_nEditState = ValuesLayer(m_doc);
    m_doc.SetLayerTexts(Values(), m_doc.m_nEditState);
    m_doc.SetLayerTexts(m_formulas, CTqbbDoc::EditFetch);
    CBbRect changed;
    const QString old = d.DiffCells(before, changed);
    if (!old.isEmpty())
        m_doc.PushUndo(
            CBbUndoStep(0, changed.left, changed.top, m_doc.m_nEditState, CBbUndoStep::KindCalculation, old),
            false, true, true);
}
