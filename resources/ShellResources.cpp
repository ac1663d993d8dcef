// The shell's own strings.
#include "resources/ShellResources.h"

#include "resources/ResourceRegistry.h"

namespace resources {

// Fills the shared registry with the shell's texts under numeric ids; 128 and 57344 both take the
// result of ProductTitle, so window and application titles agree.
void RegisterShellResources() {
    ResourceRegistry &r = ResourceRegistry::Instance();
    r.AddString(128, ProductTitle());
    r.AddString(57344, ProductTitle()); // the application title
    r.AddString(57345, QStringLiteral("就绪"));
    r.AddString(59137, QStringLiteral("大写"));
    r.AddString(59138, QStringLiteral("数字"));
    r.AddString(61700, QStringLiteral("建立空文档失败。"));
}

} // namespace resources
