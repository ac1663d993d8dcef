// A dialog that opens where the user last left it (per template id), else in the main window's
// bottom-right corner (place mode 10) or in the middle of its owner, and remembers its place when
// closed with OK, or by default also when cancelled.
#pragma once
#include "ui/widgets/TqDlg.h"

class CPlacementDlg : public CTqDlg {
    Q_OBJECT
public:
    explicit CPlacementDlg(int templateId, QWidget *parent = nullptr, unsigned iconId = 128);

    // 10: without a remembered place, the main window's bottom-right corner; other modes: the
    // middle of the owner.
    int m_nPlaceMode = 0;
    bool m_bRememberOnCancel = true;

    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};
