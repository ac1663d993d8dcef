// The span in which a unified-management table reads its rows. The tables read them on the
// user-interface thread, so the window side shows that work goes on (a wait box) for as long as
// the object BeginRowLoadWait returns lives; without windows nothing is shown.
#pragma once

#include "app/WindowServices.h"

#include <memory>

// What the window side shows while rows load, installed in the window services: an object whose
// lifetime is the wait.
struct RowLoadWaitTag;
using RowLoadWaitFactory = WindowHook<RowLoadWaitTag, std::shared_ptr<void>()>;

// Starts the wait the window services show; it ends when the returned object goes (nothing
// without windows or a factory among them).
std::shared_ptr<void> BeginRowLoadWait(const CWindowServices *windows);
