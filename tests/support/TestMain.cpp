// The main of the test suites without windows: GoogleTest with a home of its own for every
// test. An object of its own, linked into each such suite in place of GoogleTest's main.
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    InstallTestHomes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
