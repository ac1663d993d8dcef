// The wait shown while a table reads its rows; see the header.
#include "unified/RowLoadWait.h"

namespace {
RowLoadWaitFactory &Factory() {
    static RowLoadWaitFactory factory;
    return factory;
}
} // namespace

void SetRowLoadWait(RowLoadWaitFactory factory) {
    Factory() = std::move(factory);
}

const RowLoadWaitFactory &RowLoadWait() {
    return Factory();
}

std::shared_ptr<void> BeginRowLoadWait() {
    return Factory() ? Factory()() : nullptr;
}
