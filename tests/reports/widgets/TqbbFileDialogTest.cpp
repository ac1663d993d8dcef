// The open-report-files dialog: several files chosen at once, in the order typed, and the state
// of its read-only check box at the moment the choice was confirmed.
#include "reports/widgets/TqbbFileDialog.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "reports/BbDataType.h"
#include "reports/TqbbData.h"
#include "reports/TqbbDoc.h"
#include "reports/TqbbDocTemplate.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the file dialog over real files in a temporary folder, first through ChooseReportFiles,
// which hands back paths and the read-only state, then through OpenReportFilesCommand, which turns
// the choice into open documents. The dialog is modal, so its step is queued before the call and
// runs while the call is waiting. Both tests type the names out of alphabetical order, so a sorted
// result would fail.
TEST(TqbbFileDialogTest, ChoosesSeveralFilesAndTheReadOnlyBox) {
    QTemporaryDir dir;
    for (const char *name : {"a.QZV", "b.BSJ", "c.QZV"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        bool tick;
        bool cancel;
    };
    // Ticked and confirmed, unticked and confirmed, ticked and cancelled. After a cancel just the
    // false return value is checked.
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
        platform::ScriptedDialogs script;
        script.Then([&](QDialog &dlg) {
            auto &files = static_cast<CTqbbFileDialog &>(dlg);
            EXPECT_EQ(files.windowTitle(), QStringLiteral("打开报表文件"));
            EXPECT_EQ(files.fileMode(), QFileDialog::ExistingFiles);
            files.setDirectory(dir.path());
            // The folder's list is read in the background; the names typed are matched against it.
            const QAbstractItemView *list = files.findChild<QAbstractItemView *>("listView");
            ASSERT_NE(list, nullptr);
            // Waits at most 200 × 25 ms = 5 s for the three files to be listed; qWait keeps events
            // running, without which the background listing could not arrive.
            for (int i = 0; i < 200 && list->model()->rowCount(list->rootIndex()) < 3; ++i)
                QTest::qWait(25);
            QCheckBox *box = files.findChild<QCheckBox *>("readOnly");
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QStringLiteral("以只读方式打开"));
            // The second and third rounds follow a ticked one, so this also shows that the tick is
            // not carried over to the next dialog.
            EXPECT_FALSE(box->isChecked());
            if (c.tick)
                box->click();
            QLineEdit *name = files.findChild<QLineEdit *>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            // Each name is quoted and separated by a space, which is how a Qt file dialog takes
            // several names in one line.
            QTest::keyClicks(name, "\"c.QZV\" \"a.QZV\" \"b.BSJ\"");
            if (c.cancel)
                files.reject();
            else
                files.accept();
        });
        QStringList paths;
        // Starts as the opposite of the expected state: with the box ticked it is false before the
        // call, so a call that leaves it unset fails the check below.
        bool readOnly = !c.tick;
        EXPECT_EQ(ChooseReportFiles(paths, readOnly), !c.cancel);
        if (!c.cancel) {
            EXPECT_EQ(paths,
                      (QStringList{dir.filePath("c.QZV"), dir.filePath("a.QZV"), dir.filePath("b.BSJ")}));
            EXPECT_EQ(readOnly, c.tick);
        }
    }
}

// The command opens a window for every chosen file, read-only when the box was ticked; a file
// that cannot be read is said and does not stop the others.
TEST(TqbbFileDialogTest, OpensEveryChosenFile) {
    QTemporaryDir dir;
    CTqbbData report;
    report.nRowNum = 2;
    report.nColNum = 2;
    report.ResetFormats();
    report.arCellText = QStringList{"甲", "乙", "丙", "丁"};
    ASSERT_TRUE(report.SaveFile(dir.filePath("a.QZV")));
    ASSERT_TRUE(report.SaveFile(dir.filePath("b.QZV")));
    {
        // The inner scope closes the file, so its text is written out before the dialog lists the
        // folder and the command reads it.
        QFile bad(dir.filePath("bad.QZV"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a report");
    }
    CBbDataType bb;
    bb.InitTemplates();
    CTqbbDocTemplate *reports = bb.GetReportTemplate();
    ASSERT_NE(reports, nullptr);

    platform::ScriptedDialogs script;
    script.Then([&](QDialog &dlg) {
        auto &files = static_cast<CTqbbFileDialog &>(dlg);
        files.setDirectory(dir.path());
        const QAbstractItemView *list = files.findChild<QAbstractItemView *>("listView");
        // The same wait as above, for a.QZV, b.QZV and bad.QZV.
        for (int i = 0; i < 200 && list->model()->rowCount(list->rootIndex()) < 3; ++i)
            QTest::qWait(25);
        files.findChild<QCheckBox *>("readOnly")->click();
        QLineEdit *name = files.findChild<QLineEdit *>("fileNameEdit");
        name->clear();
        // The unreadable file stands between two good ones, so a.QZV opens only if the command
        // carries on after the failure.
        QTest::keyClicks(name, "\"b.QZV\" \"bad.QZV\" \"a.QZV\"");
        files.accept();
    });
    platform::ScriptedMessageBoxes boxes;
    // The result counts the reports opened, not the files chosen: three names, one unreadable,
    // gives 2 and a single message.
    EXPECT_EQ(OpenReportFilesCommand(bb, nullptr), 2);
    EXPECT_EQ(boxes.Texts().size(), 1);
    // No window service is set on this template, so the opened documents are looked up in its
    // headless list, in the order they were opened.
    ASSERT_EQ(reports->HeadlessDocuments().size(), 2u);
    QStringList opened;
    for (const auto &doc : reports->HeadlessDocuments()) {
        opened << QFileInfo(doc->m_strReportPath).fileName();
        EXPECT_EQ(doc->m_bReadOnly, 1);
        EXPECT_EQ(doc->m_data.arCellText, report.arCellText);
    }
    EXPECT_EQ(opened, (QStringList{"b.QZV", "a.QZV"}));

    // Cancelled: nothing more.
    platform::ScriptedDialogs cancel;
    cancel.Reject();
    EXPECT_EQ(OpenReportFilesCommand(bb, nullptr), 0);
    // The two documents from the first run stay open, so a cancelled command neither adds nor
    // closes one.
    EXPECT_EQ(reports->HeadlessDocuments().size(), 2u);
}

} // namespace
