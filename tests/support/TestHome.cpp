#include "tests/support/TestHome.h"

#include "platform/db/Database.h"
#include "platform/message/MessageService.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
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
    // QSettings keeps the user's configuration folder it found first for the whole process; the
    // settings Qt itself writes (the file dialog's) follow the home too.
    const QString config = home + QStringLiteral("/.config");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
}

// Everything a run writes outside the build lies in one temporary folder of the run: it is the
// run's temporary folder (TMPDIR), so the tests' own temporary folders and files, the homes, Qt's
// runtime folder and the temporary folders of any test program the run starts are made inside it.
// A folder a test leaves behind (one not removed on a failed assertion, a child process that was
// killed, a file saved to the temporary folder) goes with it when the run ends, also when tests
// failed or the program leaves through exit().
class TestHomes : public ::testing::EmptyTestEventListener {
public:
    TestHomes()
        : m_run(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tq-test-home-XXXXXX"))) {
        if (!m_run->isValid()) {
            m_run.reset();
            m_suiteHome = QDir::tempPath();
            PointHomeAt(m_suiteHome);
            return;
        }
        qputenv("TMPDIR", QFile::encodeName(m_run->path()));
        // Qt makes its runtime folder in the temporary folder unless told where; it must be the
        // user's alone.
        const QString runtime = m_run->path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        m_suiteHome = m_run->path() + QStringLiteral("/home");
        PointHomeAt(m_suiteHome);
    }

    void OnTestStart(const ::testing::TestInfo &) override {
        m_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/test-home-XXXXXX"));
        if (m_home->isValid())
            PointHomeAt(m_home->path());
    }
    void OnTestEnd(const ::testing::TestInfo &) override {
        // Back to the run's home before this test's folder goes.
        PointHomeAt(m_suiteHome);
        m_home.reset();
    }
    // GoogleTest destroys its listeners as the process ends, also through exit(): after main has
    // returned and the application object, with whatever it writes on its way out, is gone.
    ~TestHomes() override {
        m_home.reset();
        m_run.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_run;
    // Between tests (suite set-up and tear-down, static objects) a home of the whole run.
    QString m_suiteHome;
    std::unique_ptr<QTemporaryDir> m_home;
};

// A box shown while the program holds a write lock keeps every other copy's write waiting for as
// long as the user takes to answer, and then failing: every test that meets a box checks that none
// is held. A test's own connection that plays another copy is marked (MarkAsAnotherCopy) and does
// not count.
void FailWhenAWriteLockIsHeld(const QString &text) {
    const QStringList files = platform::HeldWriteLocks();
    if (!files.isEmpty())
        ADD_FAILURE() << "A message was shown while a write lock was held on "
                      << files.join(QStringLiteral(", ")).toStdString() << ": " << text.toStdString();
}

} // namespace

void InstallTestHomes() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestHomes);
    platform::SetMessageCheck(&FailWhenAWriteLockIsHeld);
}

QString TestSourceDir() {
    return QString::fromUtf8(TQ_SOURCE_DIR);
}

QString ThisTestProgram() {
    // The kernel's link to the running image, never the name it was started under: a build that
    // relinks the test program while it runs must not start a half-written or newer program.
    return QStringLiteral("/proc/self/exe");
}
