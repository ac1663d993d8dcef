// The span in which the application opens a year file at a login. A file of millions of lines
// takes seconds to open on the user-interface thread, so the window side shows that work goes on
// (the wait box) for as long as the object the hook returns lives; without windows nothing is
// shown.
#pragma once

#include "app/WindowServices.h"

#include <memory>

struct YearFileOpenWaitTag;
using YearFileOpenWaitFactory = WindowHook<YearFileOpenWaitTag, std::shared_ptr<void>()>;
