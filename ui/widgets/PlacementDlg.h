// A dialog that opens where the user last left it (per template id) and remembers its place
// when closed with OK, or by default also when cancelled.
#pragma once
#include "ui/widgets/TqDlg.h"

class CPlacementDlg : public CTqDlg {
    Q_OBJECT
public:
    explicit CPlacementDlg(int templateId, QWidget *parent = nullptr, unsigned iconId = 128);

    int m_nPlaceMode = 0; // 0 remembered place only, 10 bottom-right of the main window, 11 below it
    bool m_bRememberOnCancel = true;

    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};
