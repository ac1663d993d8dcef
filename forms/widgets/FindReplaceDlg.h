// The find and replace dialog of the grid views ("查找" / "替换"): the text to find, in replace
// mode the replacement, and the whole-cell option, with the histories of typed texts.
//
// It works for a view through IFindReplaceTarget: the view seeds the find text, names the year
// data file that holds the histories, and on OK receives the request (also sent as the signal
// findRequested), which it keeps and runs.
#pragma once

#include "forms/FindReplace.h"
#include "ui/widgets/TqDlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class CFindReplaceDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 851 };
    static constexpr int kMaxText = 200;

    // findOnly: the find dialog; otherwise the replace dialog.
    CFindReplaceDlg(IFindReplaceTarget *target, bool findOnly, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    IFindReplaceTarget *m_pTarget;
    bool m_bFindOnly;
    QString m_strFind;
    QString m_strReplace;
    CFindRequest m_request; // what OK handed over

    QComboBox *m_pFind = nullptr;      // 1000
    QComboBox *m_pReplace = nullptr;   // 1001
    QLabel *m_pReplaceLabel = nullptr; // 1005
    QCheckBox *m_pWholeCell = nullptr; // 1004
    QPushButton *m_pOk = nullptr;      // 1
    QPushButton *m_pCancel = nullptr;  // 2

signals:
    void findRequested(const CFindRequest &request);

private:
    void FillCombo(QComboBox *combo, int cs, const QString &text);
};
