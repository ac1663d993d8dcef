// Default services of lists and trees: icons from the program's icon resources, no help, and no list
// printing until the print jobs exist.
#include "ui/widgets/ListServices.h"

#include "platform/shell/ResourceRegistry.h"

#include <QIcon>
#include <QPixmap>

namespace {

ListServices MakeDefaults() {
    ListServices s;
    s.help = [](QWidget *) {};
    s.loadIcon = [](unsigned id) {
        const QImage image = resources::ResourceRegistry::Instance().Icon(int(id));
        return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
    };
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
