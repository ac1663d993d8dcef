// Every window that waits for the user is held to the rule of message boxes: none may wait while
// this program holds a write lock, for every other copy's write would wait behind it. The test
// programs' check sees a dialog, a file chooser, a popup menu and a print dialog as it sees a box,
// scripted or not.
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/FileChooser.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"

#include <QDialog>
#include <QPoint>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

struct WaitingWindow {
    const char *name;
    std::function<void()> show;
};

const WaitingWindow kWaitingWindows[] = {
    {"a scripted dialog",
     [] {
         platform::ScriptedDialogs dialogs;
         dialogs.Reject();
         QDialog dlg;
         platform::RunModalDialog(dlg);
     }},
    {"a dialog no script answers",
     [] {
         QDialog dlg;
         dlg.setWindowTitle(QStringLiteral("选项"));
         platform::RunModalDialog(dlg);
     }},
    {"an open-file chooser",
     [] {
         platform::ScriptedFileChoosers choosers;
         choosers.Cancel();
         platform::GetOpenFileName(
             {QStringLiteral("打开"), QStringLiteral("所有文件 (*.*)"), QString(), QString()});
     }},
    {"a save-file chooser",
     [] {
         platform::ScriptedFileChoosers choosers;
         choosers.Cancel();
         platform::GetSaveFileName(
             {QStringLiteral("另存为"), QStringLiteral("所有文件 (*.*)"), QString(), QString()});
     }},
    {"a popup menu",
     [] {
         platform::ScriptedPopupMenus menus({0});
         platform::TrackPopupMenu(
             resources::MenuItem::Popup(QStringLiteral("编辑"), {resources::MenuItem::Command(1, "复制")}),
             QPoint(), nullptr, nullptr);
     }},
    {"a print dialog",
     [] {
         platform::ScriptedPrintDialogs prints;
         prints.Cancel();
         platform::PrintInfo info;
         platform::PrinterSelection selection;
         platform::RunPrintDialog(info, selection);
     }},
};

} // namespace

TEST(WaitingWindowsTest, AWindowWaitingForTheUserWhileAWriteLockIsHeldFailsTheTest) {
    QTemporaryDir dir;
    platform::Database db;
    db.Create(dir.filePath(QStringLiteral("year.hsd")));
    db.Execute(QStringLiteral("Create Table T(K Integer)"), platform::dbFailOnError);
    for (const WaitingWindow &window : kWaitingWindows) {
        SCOPED_TRACE(window.name);
        EXPECT_NONFATAL_FAILURE(
            {
                platform::ScopedTransaction transaction(&db);
                window.show();
            },
            "while a write lock was held");
        // With no lock held it passes.
        window.show();
    }
    // Another copy's lock is not the program's.
    platform::Database other;
    other.Open(db.GetName());
    platform::MarkAsAnotherCopy(other);
    platform::ScopedTransaction otherTransaction(&other);
    for (const WaitingWindow &window : kWaitingWindows)
        window.show();
}
