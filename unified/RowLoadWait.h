// The span in which a unified-management table reads its rows. The tables read them on the
// user-interface thread, so the window side shows that work goes on (a wait box) for as long as
// the object BeginRowLoadWait returns lives; without windows nothing is shown.
#pragma once

#include <functional>
#include <memory>

// What the window side shows while rows load: an object whose lifetime is the wait.
using RowLoadWaitFactory = std::function<std::shared_ptr<void>()>;

void SetRowLoadWait(RowLoadWaitFactory factory);
const RowLoadWaitFactory &RowLoadWait();
// Starts the wait; it ends when the returned object goes (nothing without a factory).
std::shared_ptr<void> BeginRowLoadWait();
