// The shell's own strings.
#include "platform/shell/ShellResources.h"

#include "platform/shell/ResourceRegistry.h"

namespace resources {

void RegisterShellResources() {
    ResourceRegistry &r = ResourceRegistry::Instance();
    r.AddString(57345, QStringLiteral("就绪"));
    r.AddString(59137, QStringLiteral("大写"));
    r.AddString(59138, QStringLiteral("数字"));
    r.AddString(61700, QStringLiteral("建立空文档失败。"));
}

} // namespace resources
