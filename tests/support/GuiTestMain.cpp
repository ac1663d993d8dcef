// The main of the test suites whose widgets need a QApplication; they run offscreen unless told
// otherwise, and every test in a home of its own. An object of its own, linked into each such
// suite, so this main is the one that runs and GoogleTest's own is never pulled from its library.
#include "tests/support/TestHome.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InstallTestHomes();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
