// The step-through calculation of a report (F5): shows each cell's formula, hint and result while
// the calculation goes over the selection; "开始"/"继续" runs to the end (or to the first failing
// formula when 在公式错误处暂停 is checked), "下一个" computes one cell, "确认" ends with OK. The
// formula of the current cell can be corrected before going on.
#pragma once

#include "reports/ReportCalculation.h"
#include "ui/widgets/TqDlg.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CReportCalcDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 834 };
    CReportCalcDlg(CTqbbDoc &doc, CCaculateChild &eval, QWidget *parent = nullptr);
    ~CReportCalcDlg() override;

    void OnInitDialog() override;
    void OnOK() override;

    // Runs the dialog over the report; on OK the values and formulas go into the report as one
    // undo step. True when the report changed hands that step.
    static bool RunCalculation(CTqbbDoc &doc, CCaculateChild &eval, QWidget *parent);

    CReportCalculation m_calc;
    QLabel *m_pCell = nullptr;          // 1051
    QLineEdit *m_pFormula = nullptr;    // 1045
    QLabel *m_pHint = nullptr;          // 1054
    QLabel *m_pResult = nullptr;        // 1053
    QLabel *m_pRegion = nullptr;        // 1055
    QCheckBox *m_pPause = nullptr;      // 1050
    QPushButton *m_pNext = nullptr;     // 1052
    QPushButton *m_pContinue = nullptr; // 1049
    QPushButton *m_pCancel = nullptr;

private:
    void OnNext();
    void ShowCell();
    void SetButtonTexts();

    CTqbbDoc &m_doc;
};
