// A dialog that opens where the user last left it (per template id), else in the middle of its
// owner, and remembers its place when closed with OK, or by default also when cancelled.
#pragma once
#include "ui/widgets/TqDlg.h"

class CPlacementDlg : public CTqDlg {
    Q_OBJECT
public:
    explicit CPlacementDlg(int templateId, QWidget *parent = nullptr, unsigned iconId = 128);

    int m_nPlaceMode = 0; // kept for callers; every dialog opens at its place or its owner's middle
    bool m_bRememberOnCancel = true;

    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};
