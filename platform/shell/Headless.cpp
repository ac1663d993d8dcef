// Whether anyone can answer a window; see the header.
#include "platform/shell/Headless.h"

#include <QGuiApplication>

namespace platform {

bool IsHeadless() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

} // namespace platform
