// The administration dialogs' guard around their database work: an error is shown in the
// system's words (platform::ShowDbError) and never thrown further into the window system, so
// the dialog stays usable.
#pragma once

#include "platform/db/DbError.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"

#include <QString>
#include <exception>

class QWidget;

// Runs work; false when it raised a database error (shown) or another failure (told).
template <class F> bool AdminGuarded(QWidget *parent, F &&work) {
    try {
        work();
        return true;
    } catch (const platform::DbError &e) {
        platform::ShowDbError(e);
    } catch (const std::exception &) {
        platform::MessageBox(QStringLiteral("操作失败！"), QString(),
                             platform::MB_OK | platform::MB_ICONERROR, parent);
    }
    return false;
}
