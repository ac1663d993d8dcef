// Resources of the application core: the main frame's menu, tool bar, accelerators and command
// prompts (all number 128), the frame's context menu 303, and the module menus the template
// box installs as "设置(&S)".
#pragma once

namespace resources {

void RegisterAppResources();

} // namespace resources
