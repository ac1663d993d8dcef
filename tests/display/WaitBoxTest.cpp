// The wait box on a real display: the work under it keeps the event loop busy from the moment the
// box is made, so the box must be on the screen, painted with its words, before the work starts.
// What the X server shows at the box's place is read while the work holds the thread.
#include "ui/widgets/WaitBox.h"
#include "tests/display/XTestInput.h"

#include <QSet>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QSet<QRgb> Colours(const QImage &image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xffffff);
    return colours;
}

TEST(WaitBoxOnDisplay, TheBoxIsOnTheScreenWithItsWordsBeforeTheWorkStarts) {
    // A white window under the box's place, as a dialog's pane would be.
    QWidget behind;
    behind.setAutoFillBackground(true);
    behind.setPalette(QPalette(Qt::white));
    behind.setGeometry(300, 200, 680, 400);
    behind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));

    CWaitBox wait;
    // The work starts here: nothing lets Qt's event loop run until it ends.
    const QRect place = wait.Box()->frameGeometry();
    const QImage shown = GrabScreen(place);
    ASSERT_FALSE(shown.isNull());
    // The box's grey, and words drawn on it: the screen there is neither the pane behind nor a
    // blank box.
    const QSet<QRgb> colours = Colours(shown);
    EXPECT_FALSE(colours.contains(0xffffff) && colours.size() == 1) << "the pane behind shows through";
    EXPECT_TRUE(colours.contains(0xc0c0c0)) << "no box";
    EXPECT_GT(colours.size(), 2) << "a box without its words";

    // Control: once the event loop runs, the box is seen painted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Colours(GrabScreen(place)).contains(0xc0c0c0); }, 5000));
}

} // namespace
