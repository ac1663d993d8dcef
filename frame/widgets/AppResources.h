// Resources of the application core: the main frame's menu, tool bar, accelerators and command
// prompts (all number 128), the frame's context menu 303, the module menus the template box
// installs as "设置(&S)" (309, 310, 311, 313), and the menu 307, tool bars and accelerators of
// the form document windows (308 the log query form's), and the pictures of AppIcons.h.
#pragma once

namespace resources {

void RegisterAppResources();

} // namespace resources
