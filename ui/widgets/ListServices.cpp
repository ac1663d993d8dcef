// Default services of lists and trees: icons from the program's icon resources, no help, and no list
// printing until the print jobs exist.
#include "ui/widgets/ListServices.h"

#include "platform/shell/ResourceRegistry.h"

#include <QIcon>

namespace {

ListServices MakeDefaults() {
    ListServices s;
    s.help = [](QWidget *) {};
    s.loadIcon = [](unsigned id) { return resources::LoadIcon(int(id)); };
    return s;
}

} // namespace

ListServices &GetListServices() {
    static ListServices services = MakeDefaults();
    return services;
}

void ResetListServices() {
    GetListServices() = MakeDefaults();
}
