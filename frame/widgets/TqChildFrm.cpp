/*
 * Document windows activate maximised even when the caller passes false.
 */
#include "frame/widgets/TqChildFrm.h"

CTqChildFrm::CTqChildFrm() = default;

void CTqChildFrm::ActivateFrame(bool /*maximised*/) {
    platform::ChildFrame::ActivateFrame(true);
}
