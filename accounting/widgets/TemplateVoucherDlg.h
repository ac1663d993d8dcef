// Dialog 877 "利用凭证分录模板生成凭证": shows the evaluation of an entry template line by line
// (开始, 继续, 确认), optionally pausing after each line; on OK the lines made are ready for the
// caller (ResultLines).
#pragma once

#include "accounting/TemplateVoucher.h"
#include "frame/widgets/TqhsWinApp.h"
#include "ui/widgets/TqDlg.h"

class QPushButton;
class QRadioButton;
class QTreeWidget;

class CTemplateVoucherDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 877 };
    CTemplateVoucherDlg(const QString &n, int year, int month, int day, platform::Database &db,
                        QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;
    void OnCancel() override;

    const CVoucherLineArray &ResultLines() const { return m_generator.ResultLines(); }
    const CEntryTemplateRecord &Template() const { return m_generator.Template(); }
    CTemplateVoucherGenerator &Generator() { return m_generator; }

    QTreeWidget *m_list = nullptr;   // 1172
    QPushButton *m_ok = nullptr;     // IDOK
    QRadioButton *m_pause = nullptr; // 1171
    QPushButton *m_cancel = nullptr; // IDCANCEL

private:
    void ShowLine();
    // The log of the application the dialog belongs to, asked when the voucher is made.
    CWindowLog m_log{this};
    CTemplateVoucherGenerator m_generator;
    bool m_bOpened = false;
};

// Opens dialog 872 to choose a template, then dialog 877 for the date, and hands the lines over
// (the entry view when one is active, else a new voucher). The voucher entry view's command
// 43505 does the same with its own date.
void MakeVoucherFromTemplate(const QString &date, platform::Database &db, QWidget *parent = nullptr);
