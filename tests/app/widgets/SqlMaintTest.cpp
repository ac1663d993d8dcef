// The SQL maintenance dialog on a real year data file: a failing statement is undone and its
// message shown, the operator's answer keeps or drops a change, and the SQL files.
#include "app/SqlMaintenance.h"
#include "app/TqDbset.h"
#include "app/widgets/SqlMaintDlg.h"
#include "platform/shell/MessageBox.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/WidgetServices.h"

#include <QPlainTextEdit>
#include <QTest>

namespace {

// Drives the SQL maintenance dialog by filling its edit, running its handlers directly or by a key
// press, and reading the database or a second dialog to see what was kept. Scripted message boxes
// and replaced file dialogs supply the operator's answers.
class SqlMaintTest : public YearFileFixture {
protected:
    // Reads through the connection the dialog works on, so a change in a still open transaction
    // would show too; hence the separate InTransaction checks.
    QString Name102() {
        return QueryStringValue(&Db(), QStringLiteral("Select RTrim(NA) From OPR Where OPNO='102'"))
            .trimmed();
    }
};

} // namespace

TEST_F(SqlMaintTest, FailingStatementIsUndoneAndTheDatabaseSaysWhy) {
    const QString before = Name102();
    CSqlMaintDlg dlg(&Db());
    // The first update is valid and the second names a missing table, so an unchanged name proves
    // the earlier statement was undone as well.
    dlg.m_editSql->setPlainText(
        QStringLiteral("Update OPR Set NA='x' Where OPNO='102'; Update NoSuchTable Set A=1"));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dlg.OnOK();

    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
    EXPECT_TRUE(boxes.Shown()[0].text.contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive))
        << boxes.Shown()[0].text.toStdString();
    EXPECT_EQ(Name102(), before);
    EXPECT_FALSE(Db().InTransaction());
    // The dialog is not accepted and keeps its text, so the statement can be corrected and run
    // again.
    EXPECT_NE(dlg.result(), int(QDialog::Accepted));
    EXPECT_TRUE(dlg.m_editSql->toPlainText().contains(QStringLiteral("NoSuchTable")));
}

TEST_F(SqlMaintTest, TheAnswerKeepsOrDropsTheChange) {
    CSqlMaintDlg dlg(&Db());
    const QString before = Name102();
    dlg.m_editSql->setPlainText(QStringLiteral("Update OPR Set NA='赵六' Where OPNO='102'"));
    {
        // The question comes after the update has run, so No has to roll it back. The block ends
        // this script before the next one answers Yes.
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        dlg.OnOK();
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Shown()[0].text, QStringLiteral("SQL语句处理完毕！提交吗？"));
        EXPECT_EQ(boxes.Shown()[0].style, unsigned(platform::MB_YESNO | platform::MB_ICONQUESTION));
    }
    EXPECT_EQ(Name102(), before);
    {
        // Enter in the edit runs the statement as the default button does.
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        QTest::keyClick(dlg.m_editSql, Qt::Key_Return);
        EXPECT_EQ(boxes.Shown().size(), 1);
    }
    EXPECT_EQ(Name102(), QStringLiteral("赵六"));
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_NE(dlg.result(), int(QDialog::Accepted));
    // Ctrl+Enter starts a new line instead.
    QTest::keyClick(dlg.m_editSql, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(dlg.m_editSql->toPlainText().contains(QLatin1Char('\n')));
}

TEST_F(SqlMaintTest, SaveAndReadTheStatement) {
    CSqlMaintDlg dlg(&Db());
    int asked = 0;
    const QString path = File().Folder() + QStringLiteral("repair.sql");
    // The handler stays installed after the call and refers to locals of this test, so it is
    // cleared once the saves are done.
    uiw::SetSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &filter) {
        ++asked;
        EXPECT_EQ(filter, QStringLiteral("SQL语句(*.sql)"));
        return path;
    });
    dlg.OnSave(); // an empty edit asks for no file
    EXPECT_EQ(asked, 0);

    dlg.m_editSql->setPlainText(QStringLiteral("Update OPR\nSet NA='孙七'"));
    dlg.OnSave();
    EXPECT_EQ(asked, 1);
    uiw::SetSaveFileHandler({});

    // A fresh dialog has no text of its own, so the line break and the Chinese characters must
    // have come through the file.
    CSqlMaintDlg other(&Db());
    uiw::SetOpenFileHandler(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    other.OnRead();
    uiw::SetOpenFileHandler({});
    EXPECT_EQ(other.m_editSql->toPlainText(), QStringLiteral("Update OPR\nSet NA='孙七'"));
}
