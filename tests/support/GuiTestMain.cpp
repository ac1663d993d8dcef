// The main of the test suites whose widgets need a QApplication; they run offscreen unless told
// otherwise, and every test in a home of its own. An object of its own, linked into each such
// suite, so this main is the one that runs and GoogleTest's own is never pulled from its library.
#include "platform/print/PrinterSelection.h"
#include "tests/support/TestHome.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The application's printer selection lives as long as the process, as in the program. A test
// that chose a printer (its own fake one, or the PDF printer) must not leave it chosen for the
// next, whose print would go there rather than to the printers that test installed: every test
// starts as a program does, with no printer chosen.
class FreshPrinterSelection : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &) override { platform::ApplicationPrinter().Clear(); }
    void OnTestEnd(const ::testing::TestInfo &) override { platform::ApplicationPrinter().Clear(); }
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InstallTestHomes();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshPrinterSelection);
    return RUN_ALL_TESTS();
}
