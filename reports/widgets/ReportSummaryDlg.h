// The report summary dialog (F8): the summary program or the list of source reports in one
// edit, generating the list from the program, the scale, decimals and clearing of the target,
// and the summary itself. On OK the target table holds the sums; the report changes only when
// the caller writes them back.
#pragma once

#include "reports/BbCellTable.h"
#include "reports/ReportSummary.h"
#include "ui/widgets/TqDlg.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class CReportSummaryDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 839 };
    CReportSummaryDlg(CTqbbDoc &doc, const CSummaryContext &context, QWidget *parent = nullptr);
    ~CReportSummaryDlg() override;

    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Runs the dialog; on OK the sums go into the report's values as one undo step.
    static bool RunSummary(CTqbbDoc &doc, const CSummaryContext &context, QWidget *parent);

    CBbCellTable m_target;
    CSummarySettings m_settings;
    QString m_strSources;
    int m_nMode = 0; // 0 the edit shows the program, 1 the source list

    QLabel *m_pTarget = nullptr;        // 1137
    QPlainTextEdit *m_pEdit = nullptr;  // 1135
    QPushButton *m_pProgram = nullptr;  // 1094
    QPushButton *m_pGenerate = nullptr; // 1093
    QPushButton *m_pSources = nullptr;  // 1096
    QSpinBox *m_pScale = nullptr;       // 1045 with 1069
    QSpinBox *m_pDecimals = nullptr;    // 1070 with 1071
    QCheckBox *m_pClear = nullptr;      // 1067
    QPushButton *m_pOk = nullptr;
    QPushButton *m_pCancel = nullptr;

private:
    void TakeEdit();
    void SetMode(int mode);
    void OnGenerate();
    void TakeSettings();

    CTqbbDoc &m_doc;
    CSummaryContext m_context;
    QString m_strOpening;
};
