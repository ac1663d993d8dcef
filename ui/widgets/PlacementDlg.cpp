// Dialogs that reopen where the user left them.
#include "ui/widgets/PlacementDlg.h"

#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/WindowPosStore.h"

CPlacementDlg::CPlacementDlg(int templateId, QWidget *parent, unsigned iconId)
    : CTqDlg(templateId, parent, iconId) {}

void CPlacementDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // The place the user left the dialog at; without one, or when that place is no longer
    // wholly on the screen, the base opens it in the main window's bottom-right corner (mode 10)
    // or in the middle of its owner.
    if (m_nPlaceMode == 10) {
        QRect remembered;
        CWindowPosStore::Instance()->Find(m_nTemplateId, &remembered);
        PlaceSelf(remembered);
        return;
    }
    CWindowPosStore::Instance()->Restore(m_nTemplateId, this);
}

void CPlacementDlg::OnOK() {
    if (RefuseUnfitFields(this))
        return;
    if (!DoDataExchange(true))
        return;
    if (!CommitData())
        return;
    CWindowPosStore::Instance()->Remember(m_nTemplateId, this);
    EndOK();
}

void CPlacementDlg::OnCancel() {
    if (m_bRememberOnCancel)
        CWindowPosStore::Instance()->Remember(m_nTemplateId, this);
    CTqDlg::OnCancel();
}
