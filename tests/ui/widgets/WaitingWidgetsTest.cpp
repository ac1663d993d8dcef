// The dialogs' popup menus and file choosers, answered in tests by handlers in place of the
// windows, are held to the rule of message boxes as the windows are: none may wait while this
// program holds a write lock.
#include "platform/db/ScopedTransaction.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/WidgetServices.h"

#include <QMenu>
#include <QPoint>
#include <functional>
#include <gtest/gtest-spi.h>

namespace {

class WaitingWidgetsTest : public YearFileFixture {
protected:
    void TearDown() override {
        uiw::SetMenuHandler({});
        uiw::SetOpenFileHandler({});
        uiw::SetSaveFileHandler({});
        YearFileFixture::TearDown();
    }
};

} // namespace

TEST_F(WaitingWidgetsTest, AHandledMenuOrFileChooserUnderAWriteLockFailsTheTest) {
    uiw::SetMenuHandler([](QMenu *, const QPoint &) { return 0; });
    const auto noFile = [](QWidget *, const QString &, const QString &, const QString &) {
        return QString();
    };
    uiw::SetOpenFileHandler(noFile);
    uiw::SetSaveFileHandler(noFile);
    QMenu menu;
    const std::function<void()> windows[] = {
        [&menu] { uiw::RunPopupMenu(&menu, QPoint()); },
        [] { uiw::AskOpenFile(nullptr, QStringLiteral("打开"), QString(), QString()); },
        [] { uiw::AskSaveFile(nullptr, QStringLiteral("另存为"), QString(), QString()); },
    };
    for (const auto &show : windows) {
        EXPECT_NONFATAL_FAILURE(
            {
                platform::ScopedTransaction transaction(&Db());
                show();
            },
            "while a write lock was held");
        show();
    }
}
