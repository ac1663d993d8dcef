// The program's entry point: the shell's main frame with its MDI area.
#include "platform/shell/CommandIds.h"
#include "platform/shell/MdiFrame.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ShellApp.h"
#include "platform/shell/StatusBar.h"
#include "resources/ResourceRegistry.h"
#include "resources/ShellResources.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    // Must exist before any widget is made; declared first, it is also destroyed last, after the
    // frame and app.
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvan"));
    resources::RegisterShellResources();
    const QString title = resources::ProductTitle();
    QApplication::setApplicationDisplayName(title);
    platform::SetMessageBoxCaption(title);

    platform::ShellApp app;
    platform::MdiFrame frame;
    app.SetMainFrame(&frame);
    // A failed load does not end the program: the frame gets its title here and is still shown.
    if (!frame.LoadFrame(128))
        frame.setWindowTitle(title);
    frame.CreateStatusBar(platform::ID_VIEW_STATUS_BAR,
                          {platform::ID_SEPARATOR, platform::ID_INDICATOR_CAPS, platform::ID_INDICATOR_NUM});
    frame.showMaximized();
    // Blocks until the program quits, which keeps the local app and frame alive meanwhile.
    return qapp.exec();
}
