// A rule over the program's sources: a dialog waits for its user only through
// platform::RunModalDialog (or the file chooser), never through QDialog::exec() called by hand.
//
// The one door checks that no write lock is held while the window waits, and lets the tests
// script the dialog; a dialog run by its own exec() passes neither, so a box shown under a lock
// or a test that waits on a real event loop goes unnoticed. platform/shell, which holds the door
// itself, is left out.
#include "tests/support/SourceScan.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The lines (1-based) of source that run a dialog by its exec(): "x.exec()" or "x->exec()" with
// nothing between the brackets, a bare "exec()" (a dialog running itself) and "QDialog::exec()"
// (or of another Qt dialog or box class). An application's or event loop's exec() (an object
// declared of that type in the same file) and a menu's exec(pos) are no dialogs.
QList<int> DirectDialogRunLines(const QString &source) {
    static const QRegularExpression notADialog(QStringLiteral(
        R"x(\b(?:Q(?:Core|Gui)?Application|QEventLoop|QDrag|QThread)\s*[*&]?\s*(\w+)\s*[({;=])x"));
    static const QRegularExpression memberCall(QStringLiteral(R"x((\w+)\s*(?:\.|->)\s*exec\s*\(\s*\))x"));
    static const QRegularExpression selfCall(
        QStringLiteral(R"x((?<![\w.>:])exec\s*\(\s*\)|\bQ\w*(?:Dialog|Box)\s*::\s*exec\s*\()x"));
    const QString code = BlankComments(source, true);
    QSet<QString> others;
    for (auto it = notADialog.globalMatch(code); it.hasNext();)
        others.insert(it.next().captured(1));
    const QStringList lines = code.split(QLatin1Char('\n'));
    QList<int> found;
    for (int i = 0; i < lines.size(); ++i) {
        bool run = selfCall.match(lines[i]).hasMatch();
        for (auto it = memberCall.globalMatch(lines[i]); !run && it.hasNext();)
            run = !others.contains(it.next().captured(1));
        if (run)
            found << i + 1;
    }
    return found;
}

} // namespace

TEST(ModalDialogRule, ScanFindsDialogsRunByTheirOwnExec) {
    struct Case {
        const char *source;
        bool found;
    } cases[] = {
        {"CRowColumnDlg dlg(true, rows, cols, this);\nif (dlg.exec() != QDialog::Accepted)\n    return;",
         true},
        {"return confirm.exec() == QDialog::Accepted;", true},
        {"window.box->exec();", true},
        {"int CMyDlg::Run() { return exec(); }", true},
        {"return QDialog::exec();", true},
        {"QApplication qapp(argc, argv);\nexitCode = qapp.exec();", false},
        {"QEventLoop loop;\nloop.exec();", false},
        {"QAction *chosen = menu.exec(globalPos);", false},
        {"// dlg.exec() would skip the check\nx = \"dlg.exec()\";", false},
        {"if (platform::RunModalDialog(dlg) != platform::IDOK)\n    return;", false},
        {"exec(QStringLiteral(\"Update CH Set NT0=? Where KNO=?\"), {a, b});", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!DirectDialogRunLines(QString::fromUtf8(c.source)).isEmpty(), c.found) << c.source;
}

TEST(ModalDialogRule, NoDialogOutsideTheShellRunsByItsOwnExec) {
    QStringList found = FindInProgramSources(DirectDialogRunLines);
    found.removeIf([](const QString &place) { return place.startsWith(QLatin1String("platform/shell/")); });
    EXPECT_TRUE(found.isEmpty()) << "dialogs run by exec() (use platform::RunModalDialog):\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}
