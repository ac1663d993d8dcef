// The document window of the program: every document opens maximised in the main frame's MDI
// area. Form and report windows derive from it.
#pragma once

#include "platform/shell/ChildFrame.h"
#include "platform/shell/View.h"

class CTqChildFrm : public platform::ChildFrame {
    Q_OBJECT
public:
    CTqChildFrm();

    void ActivateFrame(bool maximised = true) override;

    // The frame's resource id as the form child frame keeps it.
    quint32 m_nFrameResId = 0;
};
