// The runner of the table tests of the writers: one command run while another copy of the program
// commits a change of its own at the moment the command waits for the write lock (AnotherCopy),
// with what the command told its user gathered and the rules every such run keeps checked.
//
//   const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
//       db, file.Path(), row.otherCopy, [&] { refusal = row.run(db); });
//   EXPECT_EQ(told.boxes, row.boxes);
#pragma once

#include "platform/db/Database.h"
#include "tests/support/AnotherCopy.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace testsupport {

// What a command told its user: the boxes shown, in order, and the lines left (status bar and
// information box) beside the line each refusal box leaves of its own sentence; those are in
// boxLines, in order.
struct CTold {
    QStringList boxes;
    QStringList lines;
    QStringList boxLines;
    QStringList allLines; // every line left, in order: lines and boxLines together
};

// The lines beyond the one each refusal box of boxes leaves of its own sentence (taken out of
// lines, in order, into refusalLines when given).
QStringList LinesBeyondBoxes(QStringList lines, const QStringList &boxes, QStringList *refusalLines = nullptr);

// Runs command on db while another copy, a connection of its own to path, commits change at the
// command's first wait for the write lock; the boxes are answered from answers (then as
// ScriptedMessageBoxes answers). Checks that the other copy did commit (the command took the write
// lock), that no box was shown while db held a write transaction open, and that none is left open.
CTold RunBesideAnotherCopy(platform::Database &db, const QString &path, const AnotherCopy::Change &change,
                           const std::function<void()> &command, const QList<int> &answers = {});

} // namespace testsupport
