// One command run beside another copy committing at its lock wait, with what it told gathered.
#include "tests/support/BesideAnotherCopy.h"

#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <gtest/gtest.h>

namespace testsupport {

QStringList LinesBeyondBoxes(QStringList lines, const QStringList &boxes, QStringList *refusalLines) {
    // A refusal box leaves its sentence as a line; what the command said beyond it is compared apart.
    for (const QString &box : boxes) {
        const qsizetype at = lines.indexOf(platform::RefusalLine(box));
        if (at < 0)
            continue;
        const QString line = lines.takeAt(at);
        if (refusalLines)
            *refusalLines << line;
    }
    return lines;
}

CTold RunBesideAnotherCopy(platform::Database &db, const QString &path, const AnotherCopy::Change &change,
                           const std::function<void()> &command, const QList<int> &answers) {
    CTold told;
    platform::ScopedActionReports reports;
    {
        AnotherCopy other(path, change);
        other.WaitOn(db);
        platform::ScriptedMessageBoxes boxes(answers);
        boxes.OnShown([&db](const platform::ShownMessage &shown) {
            EXPECT_FALSE(db.InTransaction())
                << "a box shown with the write lock held: " << shown.text.toStdString();
        });
        command();
        EXPECT_TRUE(other.Committed()) << "the command never waited for the write lock";
        told.boxes = boxes.Texts();
    }
    EXPECT_FALSE(db.InTransaction());
    told.allLines = reports.Texts();
    told.lines = LinesBeyondBoxes(told.allLines, told.boxes, &told.boxLines);
    return told;
}

} // namespace testsupport
