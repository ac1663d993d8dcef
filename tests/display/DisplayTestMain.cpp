// The main of the tests that run on the virtual display (display-server.sh): it takes the display
// the server was started on, waits until the window manager has taken it, and runs the tests with
// Qt's X11 platform, every test in a home of its own.
#include "tests/display/XTestInput.h"
#include "tests/support/TestHome.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // The display named by the server's state file, else the one the caller set.
    const QByteArray stateFile = qgetenv("TQ_DISPLAY_FILE");
    if (!stateFile.isEmpty()) {
        QFile file(QString::fromLocal8Bit(stateFile));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no virtual display: %s cannot be read\n", stateFile.constData());
            return 1;
        }
        qputenv("DISPLAY", file.readAll().trimmed());
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (!WaitForWindowManager(30000)) {
        std::fprintf(stderr, "no window manager took the display %s\n", qgetenv("DISPLAY").constData());
        return 1;
    }
    InstallTestHomes();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
