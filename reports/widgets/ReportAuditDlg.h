// The step-through audit of a report (F7): each audit formula of the selection gives a row of the
// list (cell, note, result, formula); "开始"/"继续" runs to the end (or to the first failing formula
// when 在公式错误处暂停 is checked), "下一个" audits one cell, "确认" ends with OK.
#pragma once

#include "reports/ReportAudit.h"
#include "ui/widgets/TqDlg.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class CReportAuditDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 838 };
    CReportAuditDlg(CTqbbDoc &doc, CCaculateChild &eval, QWidget *parent = nullptr);
    ~CReportAuditDlg() override;

    void OnInitDialog() override;
    void OnOK() override;

    // Runs the dialog over the report; on OK the audit formulas go back into the report (one
    // undo step when they changed). True on OK.
    static bool RunAudit(CTqbbDoc &doc, CCaculateChild &eval, QWidget *parent);

    CReportAudit m_audit;
    QTreeWidget *m_pList = nullptr; // 1058
    QLabel *m_pRegion = nullptr;    // 1059
    QCheckBox *m_pPause = nullptr;  // 1060
    QPushButton *m_pNext = nullptr; // 1062
    QPushButton *m_pOk = nullptr;   // 1063
    QPushButton *m_pCancel = nullptr;

private:
    void OnNext();
    void ShowRows();
    void SetButtonTexts();

    CTqbbDoc &m_doc;
};
