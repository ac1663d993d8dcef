// The report view's formula commands: calculation (F5), audit (F7) and summary (F8). Each runs
// its dialog over the view's report and, on confirmation, redraws the panes; the report changes
// as one undo step. The summary is offered only for a sub-table stored in a year file, the one
// target it can go into.
#include "reports/widgets/TqbbView.h"

#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "reports/ReportSummary.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/ReportAuditDlg.h"
#include "reports/widgets/ReportCalcDlg.h"
#include "reports/widgets/ReportSummaryDlg.h"
#include "reports/widgets/ReportWindows.h"
#include "ui/CaculateChild.h"

#include <QFileInfo>

void CTqbbView::RegisterFormulaCommands() {
    for (const int id : {ID_REPORT_CALCULATE, ID_REPORT_AUDIT, ID_REPORT_SUMMARY}) {
        OnCommand(id, [this, id] { RunFormulaCommand(id); });
        OnUpdateCommand(id, [this, id](platform::CmdUI &ui) {
            bool enabled = HasCells() && !m_pDoc->m_bReadOnly && m_pDoc->m_bSubTable;
            if (enabled && m_pDoc->m_nStorage == CTqbbDoc::StorageDatabase)
                enabled = m_pDoc->m_nReportNo > 0 && !m_pDoc->m_strSubNo.isEmpty();
            if (id == ID_REPORT_CALCULATE)
                enabled = enabled && m_pDoc->m_nEditState != CTqbbDoc::EditAudit;
            else if (id == ID_REPORT_AUDIT)
                enabled = enabled && m_pDoc->m_nEditState != CTqbbDoc::EditFetch;
            else
                enabled = enabled && CReportSummary::CanSummarise(*m_pDoc);
            ui.Enable(enabled);
        });
    }
}

void CTqbbView::RunFormulaCommand(int command) {
    if (!m_pDoc || !QueryCommandState(command).IsEnabled())
        return;
    CCaculateChild eval;
    // The command reaches the running program for what formulas read: the login and modules.
    if (CFrameworkApp *app = GetTheApp())
        eval.SetContext(&app->GetLoginSession(), &app->GetDataTypes());
    if (m_pDoc->m_pYearDb && m_pDoc->m_pYearDb->IsOpen())
        eval.SetYearDatabase(m_pDoc->m_pYearDb);
    bool changed = false;
    if (command == ID_REPORT_CALCULATE) {
        changed = CReportCalcDlg::RunCalculation(*m_pDoc, eval, this);
    } else if (command == ID_REPORT_AUDIT) {
        changed = CReportAuditDlg::RunAudit(*m_pDoc, eval, this);
    } else {
        const QString yearFile = m_pDoc->m_pYearDb ? m_pDoc->m_pYearDb->GetName() : QString();
        const CSummaryContext context{QFileInfo(yearFile).suffix(), yearFile, m_pDoc->m_nReportNo,
                                      m_pDoc->m_strSubNo};
        changed = CReportSummaryDlg::RunSummary(*m_pDoc, context, this);
    }
    if (changed)
        RedrawAllPanes(false);
}
