// Whether anyone can answer a window. Under the offscreen platform (tests, CI) nobody can, so
// every service that would wait for a user (message boxes, modal runs, popup menus, file
// choosers) answers at once as Escape would and reports the unscripted use as a warning.
#pragma once

namespace platform {

// True under the offscreen platform.
bool IsHeadless();

} // namespace platform
