// The SQL maintenance dialog on a real year data file: one click runs a statement once, a
// failing statement is undone and the reason shown in the system's words, a busy file can be
// retried, the operator's answer keeps or drops a change, and the SQL files.
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/SqlMaintenance.h"
#include "frame/widgets/SqlMaintDlg.h"
#include "platform/shell/MessageBox.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/WidgetServices.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class SqlMaintTest : public YearFileFixture {
protected:
    CRecordedLog m_log;

    QString Name102() {
        return QueryStringValue(Db(), QStringLiteral("Select RTrim(NA) From OPR Where OPNO='102'")).trimmed();
    }
};

} // namespace

TEST_F(SqlMaintTest, FailingStatementIsUndoneAndTheDatabaseSaysWhy) {
    const QString before = Name102();
    CSqlMaintDlg dlg(&Db(), m_log);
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
    EXPECT_NE(dlg.result(), int(QDialog::Accepted));
    EXPECT_TRUE(dlg.m_editSql->toPlainText().contains(QStringLiteral("NoSuchTable")));
}

TEST_F(SqlMaintTest, TheAnswerKeepsOrDropsTheChange) {
    CSqlMaintDlg dlg(&Db(), m_log);
    const QString before = Name102();
    dlg.m_editSql->setPlainText(QStringLiteral("Update OPR Set NA='赵六' Where OPNO='102'"));
    {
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

// The question is asked with the file given back: another copy may write meanwhile, and the
// statement is then asked about again, so that what is kept is what the operator agreed to.
TEST_F(SqlMaintTest, AFileAnotherCopyWroteWhileTheQuestionWasOpenIsAskedAboutAgain) {
    CSqlMaintDlg dlg(&Db(), m_log);
    dlg.m_editSql->setPlainText(QStringLiteral("Update OPR Set NA='赵六'"));
    platform::Database other;
    other.Open(File().Path());
    platform::MarkAsAnotherCopy(other);
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDYES});
    boxes.OnShown([&](const platform::ShownMessage &) {
        if (boxes.Shown().size() == 1)
            other.Execute(QStringLiteral("Insert Into OPR(OPNO,NA,PSD) Values('109','钱八','')"),
                          platform::dbFailOnError);
    });
    dlg.OnOK();
    EXPECT_EQ(boxes.Texts(), QStringList(2, QStringLiteral("SQL语句处理完毕！提交吗？")));
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(QueryStringValue(Db(), QStringLiteral("Select Count(*) From OPR Where NA='赵六'")),
              QueryStringValue(Db(), QStringLiteral("Select Count(*) From OPR")));
    EXPECT_EQ(QueryStringValue(Db(), QStringLiteral("Select Trim(NA) From OPR Where OPNO='109'")),
              QStringLiteral("赵六"));
}

TEST_F(SqlMaintTest, SaveAndReadTheStatement) {
    CSqlMaintDlg dlg(&Db(), m_log);
    int asked = 0;
    const QString path = File().Folder() + QStringLiteral("repair.sql");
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

    CSqlMaintDlg other(&Db(), m_log);
    uiw::SetOpenFileHandler(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    other.OnRead();
    uiw::SetOpenFileHandler({});
    EXPECT_EQ(other.m_editSql->toPlainText(), QStringLiteral("Update OPR\nSet NA='孙七'"));
}

// One click on the real button runs the statement once: one question, one row, and a new table
// that is created without a second run saying it exists.
TEST_F(SqlMaintTest, OneClickOnExecuteRunsTheStatementOnce) {
    CSqlMaintDlg dlg(&Db(), m_log);
    dlg.show();
    struct Case {
        const char *name;
        QString sql;
    } cases[] = {
        {"insert", QStringLiteral("Insert Into OPR(OPNO,NA,PSD) Values('109','钱八','')")},
        {"create", QStringLiteral("Create Table Repair(A Long)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dlg.m_editSql->setPlainText(c.sql);
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        QTest::mouseClick(dlg.m_btnExecute, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("SQL语句处理完毕！提交吗？")});
    }
    EXPECT_EQ(QueryStringValue(Db(), QStringLiteral("Select Count(*) From OPR Where OPNO='109'")),
              QStringLiteral("1"));
    EXPECT_TRUE(Db().HasTable(QStringLiteral("Repair")));
}

// What the database says reaches the operator in the system's words: a failing statement, a
// query that only reads, and a year file that another running copy holds.
TEST_F(SqlMaintTest, ErrorsAreToldInChineseAndABusyFileCanBeRetried) {
    CSqlMaintDlg dlg(&Db(), m_log);
    dlg.show();
    struct Case {
        QString sql;
        QString starts;
    } cases[] = {
        {QStringLiteral("Update NoSuchTable Set A=1"), QStringLiteral("SQL语句执行出错：")},
        {QStringLiteral("Create Table OPR(A Long)"), QStringLiteral("SQL语句执行出错：")},
        {QStringLiteral("  select * from OPR"), CSqlScriptRunner::SelectRefusedText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        dlg.m_editSql->setPlainText(c.sql);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        QTest::mouseClick(dlg.m_btnExecute, Qt::LeftButton);
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_TRUE(boxes.Shown()[0].text.startsWith(c.starts)) << boxes.Shown()[0].text.toStdString();
        EXPECT_FALSE(Db().InTransaction());
    }

    // Another copy holds the write lock: the operator is asked at once instead of waiting, may
    // retry, and cancelling changes nothing.
    platform::Database other;
    other.Open(File().Path());
    platform::MarkAsAnotherCopy(other);
    other.BeginTrans();
    dlg.m_editSql->setPlainText(QStringLiteral("Update OPR Set NA='周十' Where OPNO='102'"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDRETRY, platform::IDCANCEL});
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(dlg.m_btnExecute, Qt::LeftButton);
        EXPECT_LT(timer.elapsed(), 10000);
        ASSERT_EQ(boxes.Shown().size(), 2);
        for (const platform::ShownMessage &shown : boxes.Shown()) {
            EXPECT_EQ(shown.text, DbBusyText());
            EXPECT_EQ(shown.style & platform::MB_TYPEMASK, unsigned(platform::MB_RETRYCANCEL));
        }
    }
    other.Rollback();
    EXPECT_NE(Name102(), QStringLiteral("周十"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        QTest::mouseClick(dlg.m_btnExecute, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("SQL语句处理完毕！提交吗？")});
    }
    EXPECT_EQ(Name102(), QStringLiteral("周十"));
}
