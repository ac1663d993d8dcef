// Numbered commands with handlers and update handlers, routed as the class library routes
// them: active view -> its document -> its child frame -> the main frame -> the application.
//
// A target registers handlers in its constructor (its message map). Routing asks each target
// in turn through OnCmdMsg; a target that overrides OnCmdMsg decides where to route next.
//
// The enabled state of a command follows the first update handler found along the route,
// even when an earlier target handles the command itself; without any update handler a
// command is enabled when some target handles it and disabled otherwise.
//
// Dispatch is the boundary for database errors: a handler that throws platform::DbError has its
// error shown (DbErrorBoundary.h) and the route ends there, so handlers need no guard of their
// own and no error reaches Qt's event loop.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

// The state an update handler gives to one command (menu item, tool-bar button ...).
class CmdUI {
public:
    explicit CmdUI(int id) : m_id(id) {}
    int Id() const { return m_id; }

    void Enable(bool on = true) {
        m_enabled = on;
        m_enableChanged = true;
    }
    void SetCheck(int check = 1) { m_check = check; } // 0 unchecked, 1 checked, 2 indeterminate
    void SetRadio(bool on = true) { m_check = on ? 1 : 0; }
    void SetText(const QString &text) { m_text = text; }

    bool IsEnabled() const { return m_enabled; }
    bool EnableChanged() const { return m_enableChanged; }
    std::optional<int> Check() const { return m_check; }
    std::optional<QString> Text() const { return m_text; }

private:
    int m_id;
    bool m_enabled = true;
    bool m_enableChanged = false;
    std::optional<int> m_check;
    std::optional<QString> m_text;
};

enum class CmdMsg {
    Command,    // run the handler
    Update,     // run the update handler
    HasHandler, // only ask whether a handler exists
};

class CommandTarget {
public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(int id)>;
    using UpdateHandler = std::function<void(CmdUI &)>;

    CommandTarget() = default;
    virtual ~CommandTarget() = default;
    CommandTarget(const CommandTarget &) = delete;
    CommandTarget &operator=(const CommandTarget &) = delete;

    // Message-map entries. A later entry for the same id replaces the earlier one.
    void OnCommand(int id, Handler handler);
    void OnCommandRange(int first, int last, RangeHandler handler);
    void OnUpdateCommand(int id, UpdateHandler handler);
    void OnUpdateCommandRange(int first, int last, std::function<void(CmdUI &)> handler);

    // Routes one request. Returns true when a target handled it. The default looks at this
    // target's own entries only; views, documents and frames override it to route further.
    virtual bool OnCmdMsg(int id, CmdMsg kind, CmdUI *ui);

    // Sends a command along the route starting here, as a menu choice would: it is first
    // checked with the update handlers and dropped when disabled. Returns true when handled.
    bool ExecuteCommand(int id);
    // The state the command would show in a menu, starting the route here.
    CmdUI QueryCommandState(int id);

protected:
    // This target's own entries.
    bool DispatchOwn(int id, CmdMsg kind, CmdUI *ui);

private:
    struct Range {
        int first, last;
        RangeHandler handler;
    };
    struct UpdateRange {
        int first, last;
        UpdateHandler handler;
    };
    QHash<int, Handler> m_handlers;
    QList<Range> m_ranges;
    QHash<int, UpdateHandler> m_updates;
    QList<UpdateRange> m_updateRanges;
};

} // namespace platform
