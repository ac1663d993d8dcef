// Parent and child test processes signalling each other over the child's standard streams.
#include "tests/support/ChildProcess.h"
#include "tests/support/TestHome.h"

#include <QDeadlineTimer>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Marks the child's signal lines apart from GoogleTest's own output.
constexpr char kMark[] = "@@child-signal ";

} // namespace

bool StartChild(QProcess &child, const QString &test, const QProcessEnvironment &env) {
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(ThisTestProgram(), {QStringLiteral("--gtest_filter=") + test});
    return child.waitForStarted();
}

ChildSignal WaitForChild(QProcess &child, const QByteArray &word, int timeoutMs) {
    const QByteArray prefix = QByteArray(kMark) + word;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == prefix)
                return {true, QByteArray()};
            if (line.startsWith(prefix + ' '))
                return {true, line.mid(prefix.size() + 1)};
        }
        // Returns as soon as output arrives, false when the time ran out or the child ended;
        // lines it wrote before it ended are still read.
        if (deadline.hasExpired() ||
            (!child.waitForReadyRead(int(deadline.remainingTime())) && !child.canReadLine()))
            return {};
    }
}

void SignalChild(QProcess &child) {
    child.write("go\n");
    child.waitForBytesWritten();
}

void SignalParent(const char *word, const QByteArray &text) {
    std::fflush(stdout); // GoogleTest's own lines first, so the marked one starts a line
    std::printf("\n%s%s%s%s\n", kMark, word, text.isEmpty() ? "" : " ", text.constData());
    std::fflush(stdout);
}

bool WaitForParent() {
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1)
        if (c == '\n')
            return true;
    return false;
}

bool ParentHasSignalled() {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    return ::poll(&fd, 1, 0) == 1 && WaitForParent();
}

} // namespace testsupport
