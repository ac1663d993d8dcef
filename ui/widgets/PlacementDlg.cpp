// Dialogs that reopen where the user left them.
#include "ui/widgets/PlacementDlg.h"

#include "ui/widgets/WidgetServices.h"
#include "ui/widgets/WindowPosStore.h"

CPlacementDlg::CPlacementDlg(int templateId, QWidget *parent, unsigned iconId)
    : CTqDlg(templateId, parent, iconId) {}

void CPlacementDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    CWindowPosStore *store = CWindowPosStore::Instance();
    if (m_nPlaceMode != 0)
        store->Place(m_nTemplateId, this, m_nPlaceMode, false, nullptr);
    else
        store->Restore(m_nTemplateId, this);
    // A place outside the main window (the screen changed since) is not kept: the dialog goes
    // to the middle of its owner instead of somewhere the user cannot see it.
    if (QWidget *main = uiw::MainWindow()) {
        if (testAttribute(Qt::WA_Moved) && !main->geometry().contains(geometry().topLeft()))
            CentreOnOwner();
    }
}

void CPlacementDlg::OnOK() {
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
