// The child frame of every form document: a tool bar of its module, a status bar that names
// the operator, the module's accelerators, and a menu bar that merges the document menus
// (file, edit, window) with the module's menu and the main menu's view and help menus.
#pragma once

#include "frame/widgets/TqChildFrm.h"

class CFormChildFrm : public CTqChildFrm {
    Q_OBJECT
public:
    CFormChildFrm();

    bool OnCreateFrame() override;
    bool CreateToolBar();
    bool CreateStatusBar();
    void ShowOperatorPane();
    // Builds the frame's menu bar; a bar that is merged already is left as it is.
    virtual void MergeModuleMenu();
};
