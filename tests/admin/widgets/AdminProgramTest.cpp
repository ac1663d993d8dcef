// The administration in the running program: the administrator adds an operator with two
// rights, the operator sets a password, and the next login asks for it and opens only the
// commands of those rights.
#include "admin/TqLogDoc.h"
#include "admin/widgets/AdminServices.h"
#include "admin/widgets/LogQueryDlg.h"
#include "admin/widgets/OperatorEditDlg.h"
#include "admin/widgets/OperatorRightsDlg.h"
#include "admin/widgets/PasswordDlg.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/ForthView.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/ModalDialog.h"
#include "tests/frame/widgets/MainFrameFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QApplication>
#include <QDir>
#include <QTabBar>
#include <QTest>

namespace {

class AdminProgramTest : public MainFrameFixture {
protected:
    void Relogin(const QString &opno, const QString &password) {
        CLoginChoice choice;
        choice.strFile = File().Path();
        choice.strOperatorNo = opno;
        choice.strPassword = password;
        m_login.m_script.push_back(choice);
    }
    bool Enabled(int id) { return Frame().QueryCommandState(id).IsEnabled(); }
};

TEST_F(AdminProgramTest, AnOperatorAddedWithRightsAndAPasswordLogsInWithThem) {
    Db().Close();
    StartApp("101");
    InstallAdminCommands(*m_app);
    ASSERT_TRUE(Enabled(43104));

    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto &dlg = static_cast<COperatorRightsDlg &>(d);
            dlg.m_operatorList->OnCommand(ListCmd::New);
            ASSERT_EQ(dlg.m_operatorList->GetItemText(2, 0), "103");
            dlg.m_operatorList->SelectRow(2);
            dlg.m_tab->setCurrentIndex(0);
            for (int row : {0, 4}) // 数据备份, SQL语言数据维护
                dlg.m_rightsList->topLevelItem(row)->setCheckState(0, Qt::Checked);
            d.reject();
        })
        .Then([](QDialog &d) {
            auto &dlg = static_cast<COperatorEditDlg &>(d);
            EXPECT_EQ(dlg.m_editCode->text(), "103");
            dlg.m_editName->setText(QStringLiteral("王会计"));
            d.accept();
        })
        .Reject();
    EXPECT_TRUE(Frame().ExecuteCommand(43104));
    EXPECT_EQ(dialogs.Runs().size(), 3);

    // 103 logs in without a password yet and sets one.
    Relogin("103", QString());
    EXPECT_TRUE(Frame().ExecuteCommand(43100));
    ASSERT_EQ(m_app->GetLoginSession().GetOperatorNo(), "103");
    EXPECT_TRUE(Enabled(43105));
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CPasswordDlg &>(d);
        d.accept(); // no old password
        QTest::keyClicks(dlg.m_editFirst, "pw103");
        QTest::keyClicks(dlg.m_editSecond, "pw103");
        d.accept();
    });
    EXPECT_TRUE(Frame().ExecuteCommand(43105));
    EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("您的口令设置成功，请牢记之！"));

    // The next login asks for it: a wrong one is refused, the right one opens.
    Relogin("103", "wrong");
    Relogin("103", "pw103");
    EXPECT_TRUE(Frame().ExecuteCommand(43100));
    EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("操作员口令不正确！"));
    ASSERT_EQ(m_app->GetLoginSession().GetOperatorNo(), "103");
    EXPECT_EQ(m_app->GetLoginSession().GetOperatorName(), QStringLiteral("王会计"));

    struct Case {
        int id;
        bool enabled;
    };
    const Case cases[] = {{43117, true},  {43130, true},  {43105, true},  {43104, false},
                          {43115, false}, {43123, false}, {43124, false}, {43107, false}};
    for (const Case &c : cases)
        EXPECT_EQ(Enabled(c.id), c.enabled) << c.id;
}

TEST_F(AdminProgramTest, TheLogViewerListsWhatTheAdministratorJustDid) {
    Db().Close();
    StartApp("101");
    InstallAdminCommands(*m_app);
    InstallFormWidgets(*m_app);
    ASSERT_TRUE(m_app->GetLog().IsOn());
    ASSERT_TRUE(Enabled(43115));

    // A logged action: operator 103 is added.
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            static_cast<COperatorRightsDlg &>(d).m_operatorList->OnCommand(ListCmd::New);
            d.reject();
        })
        .Then([](QDialog &d) {
            static_cast<COperatorEditDlg &>(d).m_editName->setText(QStringLiteral("王会计"));
            d.accept();
        })
        .Reject();
    EXPECT_TRUE(Frame().ExecuteCommand(43104));

    // 查看日志: the query lists this run's task; opening it shows its entries in a document window.
    const QString running = QString::number(m_app->GetLog().GetTask().nTask);
    dialogs.Then([running](QDialog &d) {
        auto &dlg = static_cast<CLogQueryDlg &>(d);
        ASSERT_GE(dlg.m_list->SelectItemByText(running, false), 0);
        d.accept();
    });
    // The viewer shows no information box, as the other read-only forms.
    Frame().Bars().Show(CTqMainFrm::ID_INFO_BOX, true);
    EXPECT_TRUE(Frame().ExecuteCommand(43115));
    EXPECT_FALSE(Frame().Bars().IsVisible(CTqMainFrm::ID_INFO_BOX));
    EXPECT_EQ(dialogs.Runs().size(), 4);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    platform::ChildFrame *child = Frame().MDIGetActive();
    ASSERT_NE(child, nullptr);
    auto *doc = dynamic_cast<CTqLogDoc *>(FormModelOf(child->GetActiveDocument()));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_task.nTask, m_app->GetLog().GetTask().nTask);
    QStringList notes;
    const int noteColumn = doc->FindDisplayedColumn(23);
    ASSERT_GE(noteColumn, 0);
    for (int r = 0; r < doc->RowCount(); ++r) {
        QString text, type;
        int s1 = 0, s2 = 0;
        doc->GetCellInfo(r, noteColumn, "TEXT", text, type, s1, s2);
        notes << text;
    }
    EXPECT_TRUE(notes.filter(QStringLiteral("103")).size() >= 1) << notes.join('\n').toStdString();
    QString number = QStringLiteral("任务号");
    EXPECT_TRUE(doc->LookupHeadFootValue(number));
    EXPECT_EQ(number, running);
    // The window's head shows the task's values where the form has placeholders for them.
    auto *view = qobject_cast<CForthView *>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    const CLogTask &task = m_app->GetLog().GetTask();
    const QMap<QString, QString> shown{
        {QStringLiteral("任务号"), running},
        {QStringLiteral("线程号"), QString::number(quint32(task.nThreadID))},
        {QStringLiteral("机器名"), task.sComputer},
        {QStringLiteral("用户名"), task.sUser},
        {QStringLiteral("操作时间"), doc->GetHeadFootText(QStringLiteral("操作时间"))}};
    int found = 0;
    for (const CFormHeadNote &stored : view->m_definition.m_headNotes) {
        if (!shown.contains(stored.sNote))
            continue;
        ++found;
        CFormHeadNote note = stored;
        view->FillHeadNote(note);
        EXPECT_EQ(note.sWords, shown.value(stored.sNote)) << stored.sNote.toStdString();
        EXPECT_NE(note.sWords, QStringLiteral("系统生成"));
    }
    EXPECT_EQ(found, shown.size());
    EXPECT_TRUE(shown.value(QStringLiteral("操作时间")).contains(QStringLiteral("至")));
    if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty()) {
        child->showMaximized();
        QApplication::processEvents();
        Frame().grab().save(QDir(pictures).absoluteFilePath(QStringLiteral("log_viewer_head.png")));
    }
    // The view cannot change it.
    EXPECT_TRUE(doc->m_bReadOnly || doc->IsReadOnly());
}

// What the administration's commands hooked into the log viewer ends with the program that
// installed them: a later program without them says the viewer is missing in this version and
// never calls into the one that is gone.
TEST_F(AdminProgramTest, TheLogViewersHooksEndWithTheirProgram) {
    Db().Close();
    StartApp("101");
    InstallAdminCommands(*m_app);
    StopApp();

    StartApp("101");
    ASSERT_TRUE(Enabled(43115));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_TRUE(Frame().ExecuteCommand(43115));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("本版本未提供此功能！")});
}

} // namespace
