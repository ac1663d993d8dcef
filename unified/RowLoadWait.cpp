// The wait shown while a table reads its rows; see the header.
#include "unified/RowLoadWait.h"

std::shared_ptr<void> BeginRowLoadWait(const CWindowServices *windows) {
    const RowLoadWaitFactory *factory = FindWindowHook<RowLoadWaitFactory>(windows);
    return factory ? (*factory)() : nullptr;
}
