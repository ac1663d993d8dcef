// Resources of the shell itself: the class library's strings that frames, status bars and
// document templates show, and the product title.
#pragma once

namespace resources {

void RegisterShellResources();

} // namespace resources
