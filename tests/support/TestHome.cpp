#include "tests/support/TestHome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

const char *const kFolderVariables[][2] = {
    {"XDG_CONFIG_HOME", ".config"},
    {"XDG_DATA_HOME", ".local/share"},
    {"XDG_CACHE_HOME", ".cache"},
    {"XDG_STATE_HOME", ".local/state"},
};

void PointHomeAt(const QString &home) {
    qputenv("HOME", QFile::encodeName(home));
    for (const auto &variable : kFolderVariables) {
        const QString folder = home + QLatin1Char('/') + QLatin1String(variable[1]);
        QDir().mkpath(folder);
        qputenv(variable[0], QFile::encodeName(folder));
    }
}

class TestHomes : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &) override {
        m_home = std::make_unique<QTemporaryDir>();
        if (m_home->isValid())
            PointHomeAt(m_home->path());
    }
    void OnTestEnd(const ::testing::TestInfo &) override {
        // Back to the run's home before this test's folder goes.
        PointHomeAt(m_suiteHome);
        m_home.reset();
    }
    // The test framework never destroys its listeners, so the run's home goes when the run ends.
    void OnTestProgramEnd(const ::testing::UnitTest &) override { m_runHome.reset(); }
    TestHomes()
        : m_runHome(
              std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tq-test-home-XXXXXX"))),
          m_suiteHome(m_runHome->isValid() ? m_runHome->path() : QDir::tempPath()) {
        PointHomeAt(m_suiteHome);
    }

private:
    // Between tests (suite set-up and tear-down, static objects) a home of the whole run.
    std::unique_ptr<QTemporaryDir> m_runHome;
    QString m_suiteHome;
    std::unique_ptr<QTemporaryDir> m_home;
};

} // namespace

void InstallTestHomes() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestHomes);
}

QString TestSourceDir() {
    return QString::fromUtf8(TQ_SOURCE_DIR);
}
