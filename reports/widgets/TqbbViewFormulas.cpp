// The report view's formula commands: calculation (F5), audit (F7) and summary (F8). Each runs
// its dialog over the view's report and, on confirmation, redraws the panes; the report changes
// as one undo step. The summary is offered only for a sub-table stored in a year file, the one
// target it can go into. Beside them the report's variables (变量表), its passwords (报表加密)
// and the calculator, whose result can go into the current cell.
#include "reports/widgets/TqbbView.h"

#include "app/TqDataType.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "platform/shell/ModalDialog.h"
#include "reports/ReportSummary.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/BbPasswordDlgs.h"
#include "reports/widgets/ReportAuditDlg.h"
#include "reports/widgets/ReportCalcDlg.h"
#include "reports/widgets/ReportSummaryDlg.h"
#include "reports/widgets/ReportWindows.h"
#include "ui/CaculateChild.h"
#include "ui/widgets/CalculatorDlg.h"
#include "ui/widgets/VarTableDlg.h"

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
    const auto editable = [this](platform::CmdUI &ui) { ui.Enable(HasCells() && !m_pDoc->m_bReadOnly); };
    OnCommand(ID_REPORT_VARIABLES, [this] { OnReportVariables(); });
    OnUpdateCommand(ID_REPORT_VARIABLES, editable);
    OnCommand(ID_REPORT_PASSWORDS, [this] { OnReportPasswords(); });
    OnUpdateCommand(ID_REPORT_PASSWORDS, editable);
    OnCommand(ID_REPORT_CALCULATOR, [this] { OnCalculator(); });
    OnUpdateCommand(ID_REPORT_CALCULATOR, [](platform::CmdUI &ui) { ui.Enable(true); });
}

void CTqbbView::RunFormulaCommand(int command) {
    if (!m_pDoc || !QueryCommandState(command).IsEnabled())
        return;
    CCaculateChild eval;
    // Formulas read the login and modules of the application the report's module belongs to.
    CFrameworkApp *app = m_pDoc->m_pModule ? m_pDoc->m_pModule->GetApplication() : nullptr;
    if (!app)
        app = AppOf(this);
    if (app)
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

void CTqbbView::OnReportVariables() {
    if (!m_pDoc || !QueryCommandState(ID_REPORT_VARIABLES).IsEnabled())
        return;
    CVarTableDlg dlg(m_pDoc->m_data.varSet, m_pDoc->m_pModule, this);
    if (platform::RunModalDialog(dlg) == platform::IDOK)
        m_pDoc->TakeVariables(dlg.m_resultSet);
}

void CTqbbView::OnReportPasswords() {
    if (!m_pDoc || !QueryCommandState(ID_REPORT_PASSWORDS).IsEnabled())
        return;
    const QString name =
        m_pDoc->m_nStorage == CTqbbDoc::StorageDatabase ? m_pDoc->GetPathName() : m_pDoc->m_strReportPath;
    CPasswordSetDlg dlg(name, m_pDoc->m_data.sReadPsd, m_pDoc->m_data.sWritePsd, this);
    if (platform::RunModalDialog(dlg) == platform::IDOK)
        m_pDoc->TakePasswords(dlg.m_newRead, dlg.m_newWrite);
}

void CTqbbView::OnCalculator() {
    if (!m_pDoc)
        return;
    setFocus();
    m_pDoc->ClampSelection();
    const bool canSend = HasCells() && !m_pDoc->m_bReadOnly;
    QString result;
    if (!CCalculatorDlg::Run(this, canSend, m_pDoc->GetCalculatorExpression(), &result) || !canSend)
        return;
    m_pDoc->PutCalculatorResult(result);
    const CTqbbData &d = m_pDoc->m_data;
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 0);
    RedrawAllPanes(false);
}
