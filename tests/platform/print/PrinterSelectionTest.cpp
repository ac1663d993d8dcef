// The application's printer selection ends with the application object: a system printer holds
// Qt's print device, which must not outlive Qt's print support at exit.
#include "platform/print/PrinterSelection.h"
#include "platform/print/FakePrinter.h"
#include "tests/support/TestHome.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Says on its way out whether the application object still existed.
class ExitWitness : public platform::FakePrinter {
public:
    ExitWitness() : FakePrinter(QStringLiteral("witness")) {}
    ~ExitWitness() override {
        std::printf("printer ended %s the application\n", QCoreApplication::instance() ? "before" : "after");
        std::fflush(stdout);
    }
};

TEST(PrinterSelectionTest, ThePrinterEndsBeforeTheApplicationObject) {
    if (qEnvironmentVariableIsSet("TQ_PRINTER_EXIT_CHILD")) {
        // The child: choose a printer and leave; the process ends as the program does.
        platform::ApplicationPrinter().SetPrinter(std::make_shared<ExitWitness>());
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TQ_PRINTER_EXIT_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(
        ThisTestProgram(),
        {QStringLiteral("--gtest_filter=PrinterSelectionTest.ThePrinterEndsBeforeTheApplicationObject")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("printer ended before the application"))) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0);
}

} // namespace
