// Tests that need a second running copy start this test program again as a child, running one
// test of its own (a TEST that skips itself unless its environment variable is set). The two
// keep in step by signals, never by waiting a while: the child writes a marked line to its
// standard output when it is ready or has done something, the parent writes a line to the
// child's standard input when the child may go on.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// --- the parent's side ---

// Starts this program again, running only `test` ("Suite.Name") with `env` as its environment;
// its standard error goes with its standard output.
bool StartChild(QProcess &child, const QString &test, const QProcessEnvironment &env);

// Waits until the child signals `word` (SignalParent) and gives what followed the word on that
// line; ok is false when the child ended first or the time ran out.
struct ChildSignal {
    bool ok = false;
    QByteArray text;
};
ChildSignal WaitForChild(QProcess &child, const QByteArray &word, int timeoutMs = 60000);

// Lets a child waiting in WaitForParent go on, or answers ParentHasSignalled.
void SignalChild(QProcess &child);

// --- the child's side ---

// Writes the marked line "<word> <text>" to standard output at once.
void SignalParent(const char *word, const QByteArray &text = QByteArray());

// Blocks until the parent signals; false when its input ended instead.
bool WaitForParent();

// Whether the parent has signalled, without waiting.
bool ParentHasSignalled();

} // namespace testsupport
