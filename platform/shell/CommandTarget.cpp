// Message maps and command routing.
#include "platform/shell/CommandTarget.h"

#include "platform/db/DbError.h"
#include "platform/shell/DbErrorBoundary.h"

#include <QtGlobal>

namespace platform {

// Keeps the handlers and update handlers of one target and runs them by command number. Entries
// for a single id sit in a hash, ranges in a list, and DispatchOwn tries the single ids first.
// QueryCommandState and ExecuteCommand send their requests through the virtual OnCmdMsg, so an
// override decides how far they travel.
void CommandTarget::OnCommand(int id, Handler handler) {
    m_handlers.insert(id, std::move(handler));
}

void CommandTarget::OnCommandRange(int first, int last, RangeHandler handler) {
    // Ranges are searched in the order they were added and the first match wins: with 100 to 110
    // and then 105 to 120, id 107 goes to the first.
    m_ranges.append({first, last, std::move(handler)});
}

void CommandTarget::OnUpdateCommand(int id, UpdateHandler handler) {
    m_updates.insert(id, std::move(handler));
}

void CommandTarget::OnUpdateCommandRange(int first, int last, std::function<void(CmdUI &)> handler) {
    m_updateRanges.append({first, last, std::move(handler)});
}

namespace {

// An update handler runs whenever menus and bars refresh: a failing one disables its command
// quietly instead of showing the same error again and again.
void RunUpdate(const CommandTarget::UpdateHandler &handler, CmdUI &ui) {
    try {
        handler(ui);
    } catch (const DbError &e) {
        qWarning("Update handler of command %d failed: %s", ui.Id(), qPrintable(e.Text()));
        ui.Enable(false);
    }
}

} // namespace

bool CommandTarget::DispatchOwn(int id, CmdMsg kind, CmdUI *ui) {
    if (kind == CmdMsg::Update) {
        if (auto it = m_updates.constFind(id); it != m_updates.constEnd()) {
            if (ui) {
                const UpdateHandler handler = it.value(); // the handler may change the map
                RunUpdate(handler, *ui);
            }
            return true;
        }
        for (const UpdateRange &r : m_updateRanges)
            if (id >= r.first && id <= r.last) {
                if (ui) {
                    // Copied because the handler may register more ranges, which can move the
                    // list's entries.
                    const UpdateHandler handler = r.handler;
                    RunUpdate(handler, *ui);
                }
                return true;
            }
        return false;
    }
    if (auto it = m_handlers.constFind(id); it != m_handlers.constEnd()) {
        if (kind == CmdMsg::Command) {
            // Every command ends here: its database errors are shown and stop with it.
            const Handler handler = it.value();
            // A command that ends in a database error still counts as handled, so the route stops
            // here.
            GuardDbErrors(handler);
        }
        return true;
    }
    for (const Range &r : m_ranges)
        if (id >= r.first && id <= r.last) {
            if (kind == CmdMsg::Command) {
                const RangeHandler handler = r.handler;
                GuardDbErrors([&handler, id] { handler(id); });
            }
            return true;
        }
    return false;
}

bool CommandTarget::OnCmdMsg(int id, CmdMsg kind, CmdUI *ui) {
    return DispatchOwn(id, kind, ui);
}

CmdUI CommandTarget::QueryCommandState(int id) {
    CmdUI ui(id);
    // An update handler that never calls Enable leaves the command enabled, the default of CmdUI.
    // The second request is made only when no update handler was found.
    if (!OnCmdMsg(id, CmdMsg::Update, &ui))
        ui.Enable(OnCmdMsg(id, CmdMsg::HasHandler, nullptr));
    return ui;
}

bool CommandTarget::ExecuteCommand(int id) {
    // The update handlers run afresh before every command sent this way, so the decision does not
    // rest on what a menu last showed.
    if (!QueryCommandState(id).IsEnabled())
        return false;
    return OnCmdMsg(id, CmdMsg::Command, nullptr);
}

} // namespace platform
