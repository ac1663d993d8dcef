// Input kept from the windows behind a running command: the windows there when the block began take
// no key, click, shortcut or title-bar close; a window shown after it (the command's box) takes
// them as usual; and once the block ends the first windows take input again.
#include "platform/shell/InputBlock.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Qt::ControlModifier;

// A window with a line edit, a button and a shortcut, counting what reaches them.
struct BlockedTestWindow {
    QDialog dialog;
    QLineEdit *edit = new QLineEdit(&dialog);
    QPushButton *button = new QPushButton(QStringLiteral("打开"), &dialog);
    QAction *shortcut = new QAction(&dialog);
    int clicks = 0;
    int shortcuts = 0;

    BlockedTestWindow() {
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(button);
        shortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        dialog.addAction(shortcut);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(shortcut, &QAction::triggered, [this] { ++shortcuts; });
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
    }
    // Two keys, a click, the shortcut and a close from the title bar;
    // what reached the window, as one text.
    QString Try() {
        const int clicksBefore = clicks, shortcutsBefore = shortcuts;
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_O, Qt::ControlModifier);
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close); // as the title bar's close comes
        QApplication::sendEvent(&dialog, &close);
        const bool closed = !dialog.isVisible();
        if (closed)
            dialog.show();
        return QStringLiteral("%1|%2|%3|%4")
            .arg(edit->text(), QString::number(clicks - clicksBefore),
                 QString::number(shortcuts - shortcutsBefore),
                 closed ? QStringLiteral("closed") : QStringLiteral("open"));
    }
};

TEST(InputBlockTest, WindowsThereBeforeTakeNoInputAndWindowsShownAfterDo) {
    BlockedTestWindow behind;
    const QString reached = QStringLiteral("ab|1|1|closed");
    // Control: without a block everything reaches it.
    EXPECT_EQ(behind.Try(), reached);
    {
        platform::ScopedInputBlock block;
        EXPECT_TRUE(block.Blocks(&behind.dialog));
        EXPECT_EQ(behind.Try(), QStringLiteral("|0|0|open"));
        // A window shown while the block lives (the command's box) takes its input.
        BlockedTestWindow box;
        EXPECT_FALSE(block.Blocks(&box.dialog));
        EXPECT_EQ(box.Try(), reached);
    }
    // A window allowed when the block begins (the progress box that starts it) keeps its input.
    {
        platform::ScopedInputBlock block({&behind.dialog});
        EXPECT_EQ(behind.Try(), reached);
    }
    EXPECT_EQ(behind.Try(), reached);
}

// A key posted while the block lives and not yet delivered when it ends is dropped with the rest:
// it does not reach the window once the command returned.
TEST(InputBlockTest, InputStillWaitingWhenTheBlockEndsIsDropped) {
    BlockedTestWindow behind;
    {
        platform::ScopedInputBlock block;
        QCoreApplication::postEvent(behind.edit,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_X, {}, QStringLiteral("x")));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(behind.edit->text(), QString());
    // Control: the same key posted with no block goes in.
    QCoreApplication::postEvent(behind.edit,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_X, {}, QStringLiteral("x")));
    QCoreApplication::processEvents();
    EXPECT_EQ(behind.edit->text(), QStringLiteral("x"));
}

// A key pressed while the block lives and held past its end goes on repeating: the repeats, the
// shortcut they would repeat and the release reach no window; the next press of the key goes as
// usual. A key first pressed after the block repeats into the window as usual (the control). The
// keys come as the window system gives them, to the window with the focus.
TEST(InputBlockTest, AKeyHeldPastTheBlockReachesNoWindowUntilItIsReleased) {
    BlockedTestWindow behind;
    QWindow *window = behind.dialog.windowHandle();
    ASSERT_NE(window, nullptr);
    const auto key = [window](bool press, Qt::Key code, bool repeat, Qt::KeyboardModifiers modifiers = {}) {
        const QString text = code == Qt::Key_O ? QString() : QString(QChar(code).toLower());
        QTest::simulateEvent(window, press, code, modifiers, text, repeat);
    };
    {
        platform::ScopedInputBlock block;
        key(true, Qt::Key_X, false);
        key(true, Qt::Key_X, true);
        key(true, Qt::Key_O, false, ControlModifier);
    }
    for (int i = 0; i < 3; ++i) {
        key(false, Qt::Key_X, true);
        key(true, Qt::Key_X, true);
        key(false, Qt::Key_O, true, ControlModifier);
        key(true, Qt::Key_O, true, ControlModifier);
    }
    EXPECT_EQ(behind.edit->text(), QString());
    EXPECT_EQ(behind.shortcuts, 0);
    key(true, Qt::Key_Y, false);
    key(true, Qt::Key_Y, true);
    key(false, Qt::Key_Y, false);
    EXPECT_EQ(behind.edit->text(), QStringLiteral("yy"));

    // Let go, and pressed again.
    key(false, Qt::Key_X, false);
    key(false, Qt::Key_O, false, ControlModifier);
    EXPECT_EQ(behind.edit->text(), QStringLiteral("yy"));
    key(true, Qt::Key_X, false);
    key(false, Qt::Key_X, false);
    key(true, Qt::Key_O, false, ControlModifier);
    key(false, Qt::Key_O, false, ControlModifier);
    EXPECT_EQ(behind.edit->text(), QStringLiteral("yyx"));
    EXPECT_EQ(behind.shortcuts, 1);
}

// A held key as X11 delivers it: a first press, then, while it is held, a release and a press of
// the same moment every 40 ms, some of them not marked as repeats; the last release is the key
// let go. Each case feeds one key's events, some while a block lives and the rest after it, at
// the window system's own times: a key pressed while the block lived reaches no window until it
// has been let go, that is until a release no press follows within the repeat interval.
TEST(InputBlockTest, AKeyHeldAsX11RepeatsItReachesNoWindowUntilTrulyLetGo) {
    BlockedTestWindow behind;
    QWindow *window = behind.dialog.windowHandle();
    ASSERT_NE(window, nullptr);
    struct Event {
        char kind;   // 'P' press, 'R' release
        bool repeat; // marked as a repeat
        quint64 at;  // milliseconds from the case's start
    };
    struct Case {
        const char *what;
        std::vector<Event> during; // while the block lives
        std::vector<Event> after;  // once it ended
        const char *typed;         // what reached the window behind
    };
    const std::vector<Event> pairs = {{'R', false, 700}, {'P', false, 700}, {'R', true, 740},
                                      {'P', true, 740},  {'R', false, 780}, {'P', false, 780}};
    const auto then = [](std::vector<Event> events, std::initializer_list<Event> more) {
        events.insert(events.end(), more);
        return events;
    };
    const Case cases[] = {
        {"held through the end, its repeats partly unmarked",
         {{'P', false, 0}},
         then(pairs, {{'R', false, 800}}),
         ""},
        {"let go in mid-run and pressed again, held past the end",
         {{'P', false, 0}, {'R', false, 100}, {'P', false, 250}},
         {{'R', false, 910}, {'P', false, 910}, {'R', true, 950}, {'P', true, 950}, {'R', false, 990}},
         ""},
        {"a repeat's release inside the run, its press after",
         {{'P', false, 0}, {'R', false, 700}},
         {{'P', false, 700}, {'R', false, 740}, {'P', false, 740}, {'R', false, 760}},
         ""},
        {"let go past the end, pressed afresh later",
         {{'P', false, 0}},
         then(pairs, {{'R', false, 800}, {'P', false, 900}, {'R', false, 950}}),
         "x"},
        {"let go in the run, pressed afresh after it",
         {{'P', false, 0}, {'R', false, 100}},
         {{'P', false, 500}, {'R', false, 560}},
         "x"},
        {"first pressed after the run: it repeats as usual",
         {},
         {{'P', false, 0}, {'R', false, 660}, {'P', false, 660}, {'R', false, 700}},
         "xx"},
    };
    quint64 start = 10'000'000;
    for (const Case &c : cases) {
        behind.edit->clear();
        behind.edit->setFocus();
        const auto deliver = [&](const Event &e) {
            QKeyEvent event(e.kind == 'P' ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier,
                            53, 0, 0, QStringLiteral("x"), e.repeat);
            event.setTimestamp(start + e.at);
            QSpontaneKeyEvent::setSpontaneous(&event);
            QApplication::sendEvent(window, &event);
        };
        {
            platform::ScopedInputBlock block;
            for (const Event &e : c.during)
                deliver(e);
        }
        for (const Event &e : c.after)
            deliver(e);
        EXPECT_EQ(behind.edit->text(), QString::fromLatin1(c.typed)) << c.what;
        // Any key still counted as held is let go long before the next case.
        deliver({'P', false, 5000});
        deliver({'R', false, 5001});
        start += 10'000;
    }
}

} // namespace
