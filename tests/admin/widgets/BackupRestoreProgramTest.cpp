// Backup, restore and the year-end transfer in the program with the real modules: the operator
// backs up, changes the file, restores and logs in again to the file as it was; and carries the
// chart of the previous year into the open one.
#include "admin/BackupRestore.h"
#include "admin/widgets/AdminServices.h"
#include "admin/widgets/BackupRestoreDlg.h"
#include "admin/widgets/YearEndTransferDlg.h"
#include "app/DataAccess.h"
#include "frame/widgets/OutBox.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/StatusBar.h"
#include "tests/frame/widgets/MainFrameFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FolderDlg.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

class BackupRestoreProgramTest : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        Db().Close();
        StartApp("101");
        InstallAdminCommands(*m_app);
    }
    platform::Database &YearDb() { return m_app->GetLoginSession().m_database; }
    int MarkRows() { return QueryIntValue(YearDb(), "Select Count(*) From SysCsTab Where CS=77"); }
    // The folder dialog opened by 浏览 picks folder.
    static platform::ScriptedDialogs::Step PickFolder(const QString &folder) {
        return [folder](QDialog &d) {
            static_cast<CFolderDlg &>(d).m_pEdit->setText(folder);
            d.accept();
        };
    }
    // The folder dialog opened by 浏览: the operator types folder into the field, another folder is
    // made beside the one the tree opened at (in madeIn, which the tree shows) while the dialog is
    // open, and once the tree has taken it in, he presses 确认.
    static platform::ScriptedDialogs::Step TypeFolderWhileTheTreeReloads(const QString &folder,
                                                                         const QString &madeIn) {
        return [folder, madeIn](QDialog &d) {
            auto &dlg = static_cast<CFolderDlg &>(d);
            const auto rows = [&dlg, madeIn] { return dlg.m_pModel->rowCount(dlg.IndexOf(madeIn)); };
            // The tree has taken in every folder there (they come in batches).
            const int before = int(QDir(madeIn).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
            ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == before; }));
            dlg.m_pEdit->setFocus();
            QTest::keyClick(dlg.m_pEdit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dlg.m_pEdit, QDir::toNativeSeparators(folder));
            ASSERT_TRUE(QDir(madeIn).mkpath(QStringLiteral("made-later")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == before + 1; }));
            bool settled = false; // a timer started after the reload's own has fired
            QTimer::singleShot(0, &dlg, [&settled] { settled = true; });
            ASSERT_TRUE(QTest::qWaitFor([&settled] { return settled; }));
            EXPECT_EQ(dlg.m_pEdit->text(), QDir::toNativeSeparators(folder));
            QTest::mouseClick(dlg.m_pOk, Qt::LeftButton);
        };
    }
};

TEST_F(BackupRestoreProgramTest, BackUpChangeRestoreAndLogInAgain) {
    const QString media = File().Folder() + "media/";
    ASSERT_TRUE(QDir().mkpath(media));
    ASSERT_TRUE(Frame().QueryCommandState(43117).IsEnabled());
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto &dlg = static_cast<CBackupRestoreDlg &>(d);
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton); // 卸出数据
            ASSERT_EQ(dlg.m_nStep, 1);
            EXPECT_EQ(dlg.m_btnOk->text(), QStringLiteral("&S.拷贝"));
            QTest::mouseClick(dlg.m_btnBrowse, Qt::LeftButton);
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton); // 拷贝
            EXPECT_EQ(dlg.m_nStep, 2);
            d.reject();
        })
        .Then(PickFolder(media));
    EXPECT_TRUE(Frame().ExecuteCommand(43117));
    const QStringList copies = QDir(media).entryList({"*.bak"});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.first().endsWith("_2026_hsd.bak"));

    YearDb().Execute("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(77,1,'after','backup')",
                     platform::dbFailOnError);
    ASSERT_EQ(MarkRows(), 1);

    // The restore opens on the folder the copy went to without searching it: the list stays empty
    // and OK greyed until 浏览 names the folder. Then its backup is listed, chosen and described,
    // and 浏览 has done its work.
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dialogs
        .Then([media](QDialog &d) {
            auto &dlg = static_cast<CBackupRestoreDlg &>(d);
            EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(dlg.m_labelLocation->text())),
                      QDir::cleanPath(media));
            EXPECT_EQ(dlg.m_comboArchives->count(), 0);
            EXPECT_FALSE(dlg.m_btnOk->isEnabled());
            EXPECT_EQ(dlg.m_btnOk->text(), QStringLiteral("&S.拷贝"));
            EXPECT_TRUE(dlg.m_editHint->toPlainText().contains(QStringLiteral("请按“浏览”按扭")));
            ASSERT_TRUE(dlg.m_btnBrowse->isEnabled());
            QTest::mouseClick(dlg.m_btnBrowse, Qt::LeftButton);
            ASSERT_EQ(dlg.m_comboArchives->count(), 1);
            EXPECT_EQ(dlg.m_comboArchives->currentIndex(), 0);
            EXPECT_EQ(QFileInfo(dlg.m_comboArchives->currentData().toString()).dir(), QDir(media));
            EXPECT_TRUE(dlg.m_editHint->toPlainText().contains(QStringLiteral("这是一个可用备份件")));
            EXPECT_TRUE(dlg.m_btnOk->isEnabled());
            EXPECT_EQ(dlg.m_btnOk->text(), QStringLiteral("&S.恢复数据"));
            EXPECT_FALSE(dlg.m_btnBrowse->isEnabled());
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton); // 恢复数据
            ASSERT_EQ(dlg.m_nStep, 11);
            EXPECT_FALSE(dlg.m_btnCancel->isEnabled());
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton); // 重新注册
        })
        .Then(PickFolder(media));
    CLoginChoice again;
    again.strFile = File().Path();
    again.strOperatorNo = "101";
    m_login.m_script.push_back(again);
    EXPECT_TRUE(Frame().ExecuteCommand(43118));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("数据恢复成功！\n  请退出重新注册。")});
    ASSERT_TRUE(YearDb().IsOpen());
    EXPECT_EQ(MarkRows(), 0);
    EXPECT_EQ(m_app->GetLoginSession().GetOperatorNo(), "101");
}

// The folder typed in the chooser is the folder the copy goes to, though the chooser's tree takes
// in a folder made meanwhile beside the one it opened at.
TEST_F(BackupRestoreProgramTest, TheCopyGoesToTheTypedFolderWhileTheChooserReloads) {
    const QString start = File().Folder() + "start/";
    const QString media = File().Folder() + "media/";
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir().mkpath(media));
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([start, media](QDialog &d) {
            auto &dlg = static_cast<CBackupRestoreDlg &>(d);
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton); // 卸出数据
            ASSERT_EQ(dlg.m_nStep, 1);
            QTest::mouseClick(dlg.m_btnBrowse, Qt::LeftButton); // the chooser remembers start
            QTest::mouseClick(dlg.m_btnBrowse, Qt::LeftButton); // and opens there: media is typed
            EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(dlg.m_labelLocation->text())),
                      QDir::cleanPath(media));
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton); // 拷贝
            EXPECT_EQ(dlg.m_nStep, 2);
            d.reject();
        })
        .Then(PickFolder(start))
        .Then(TypeFolderWhileTheTreeReloads(media, File().Folder()));
    EXPECT_TRUE(Frame().ExecuteCommand(43117));
    EXPECT_EQ(dialogs.LeftOpen(), 0);
    EXPECT_EQ(QDir(media).entryList({"*.bak"}).size(), 1);
    EXPECT_TRUE(QDir(start).entryList({"*.bak"}).isEmpty());
}

// Each of the administrator's file commands leaves its line in the status bar and the information
// box, done or refused, in place of the line of the command before: the tidy, the unload and the
// copy of a backup (a copy into a folder that is not there says so), a restore pointed at a folder
// with no backup of the year, and the export of the standard interface.
TEST_F(BackupRestoreProgramTest, EachFileCommandLeavesItsLine) {
    const QString media = File().Folder() + "media";
    const QString empty = File().Folder() + "empty";
    const QString exported = File().Folder() + "exported";
    for (const QString &folder : {media, empty, exported})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = File().Folder() + "missing";
    QString unloaded, copied; // the unload file and the copy, as the backup dialog names them
    const auto unload = [&unloaded](QDialog &d) {
        auto &dlg = static_cast<CBackupRestoreDlg &>(d);
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton); // 卸出数据
        unloaded = dlg.m_strUnloadFile;
        return &dlg;
    };
    const struct {
        const char *name;
        int command;
        std::function<void(platform::ScriptedDialogs &)> steps;
        std::function<QString()> line;
    } cases[] = {
        {"整理当前年度数据文件", 43113, [](platform::ScriptedDialogs &) {},
         [this] { return QStringLiteral("整理完毕：“%1” 整理前").arg(YearDb().GetName()); }},
        {"数据备份: 卸出", 43117,
         [&](platform::ScriptedDialogs &dialogs) {
             dialogs.Then([&](QDialog &d) {
                 unload(d);
                 d.reject();
             });
         },
         [&] { return QStringLiteral("卸出完毕：") + unloaded; }},
        {"数据备份: 拷贝", 43117,
         [&](platform::ScriptedDialogs &dialogs) {
             dialogs
                 .Then([&](QDialog &d) {
                     CBackupRestoreDlg *dlg = unload(d);
                     QTest::mouseClick(dlg->m_btnBrowse, Qt::LeftButton);
                     copied = dlg->m_editTarget->text();
                     QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton); // 拷贝
                     d.reject();
                 })
                 .Then(PickFolder(media));
         },
         [&] { return QStringLiteral("拷贝完毕：") + copied; }},
        {"数据备份: 拷贝 into a folder that is not there", 43117,
         [&](platform::ScriptedDialogs &dialogs) {
             dialogs
                 .Then([&](QDialog &d) {
                     CBackupRestoreDlg *dlg = unload(d);
                     QTest::mouseClick(dlg->m_btnBrowse, Qt::LeftButton);
                     dlg->m_editTarget->setText(missing + "/x_hsd.bak");
                     QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton); // 拷贝
                     d.reject();
                 })
                 .Then(PickFolder(media));
         },
         [&] { return QStringLiteral("拷贝失败！ 文件夹“%1”不存在。").arg(missing); }},
        {"数据恢复 from a folder without a backup", 43118,
         [&](platform::ScriptedDialogs &dialogs) {
             dialogs
                 .Then([](QDialog &d) {
                     auto &dlg = static_cast<CBackupRestoreDlg &>(d);
                     QTest::mouseClick(dlg.m_btnBrowse, Qt::LeftButton);
                     EXPECT_EQ(dlg.m_comboArchives->count(), 0);
                     EXPECT_TRUE(dlg.m_btnBrowse->isEnabled());
                     d.reject();
                 })
                 .Then(PickFolder(empty));
         },
         [&] { return QStringLiteral("文件夹“%1”及其下级文件夹中没有2026年度的可用备份件！").arg(empty); }},
        {"导出标准接口数据", 43132,
         [&](platform::ScriptedDialogs &dialogs) { dialogs.Then(PickFolder(exported)); },
         [&] { return QStringLiteral("导出完毕：") + exported; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ReportAction(QStringLiteral("此前的命令"));
        platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
        platform::ScriptedDialogs dialogs;
        c.steps(dialogs);
        EXPECT_TRUE(Frame().ExecuteCommand(c.command));
        EXPECT_EQ(dialogs.LeftOpen(), 0);
        const QString expected = c.line();
        const QString shown = Frame().GetStatusBar()->PaneText(0);
        EXPECT_TRUE(shown.startsWith(expected)) << shown.toStdString() << "\n"
                                                << boxes.Texts().join("|").toStdString();
        QListWidget *info = Frame().OutBox()->GetInfoList();
        EXPECT_EQ(info->item(info->count() - 1)->text(), shown);
    }
}

// A damaged backup is listed by its header but refused when restored: the operator is told why,
// the dialog stays ready for another archive and the open file keeps what it held.
TEST_F(BackupRestoreProgramTest, DamagedBackupIsRefusedAndTheFileKept) {
    const QString media = File().Folder() + "media/";
    ASSERT_TRUE(QDir().mkpath(media));
    const QString archive = media + "u20260301_2026_hsd.bak";
    ASSERT_TRUE(UnloadYearFile(m_app->GetLoginSession(), m_app->GetProductNo(), archive));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(file.size() - 60));
    const char byte = file.read(1).at(0);
    ASSERT_TRUE(file.seek(file.size() - 60));
    file.write(QByteArray(1, char(byte ^ 0x04)));
    file.close();
    YearDb().Execute("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(77,1,'after','backup')",
                     platform::dbFailOnError);

    platform::ScriptedMessageBoxes boxes;
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto &dlg = static_cast<CBackupRestoreDlg &>(d);
            QTest::mouseClick(dlg.m_btnBrowse, Qt::LeftButton);
            ASSERT_EQ(dlg.m_comboArchives->count(), 1);
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton); // 恢复数据
            EXPECT_EQ(dlg.m_nStep, 10);
            EXPECT_TRUE(dlg.m_btnCancel->isEnabled());
            d.reject();
        })
        .Then(PickFolder(media));
    EXPECT_TRUE(Frame().ExecuteCommand(43118));
    EXPECT_EQ(boxes.Texts(),
              (QStringList{
                  QStringLiteral("备份件“%1”已损坏：其内容与备份时记下的校验码不符，不能恢复！").arg(archive),
                  QStringLiteral("数据恢复失败！\n  当前数据文件未被改变。")}));
    ASSERT_TRUE(YearDb().IsOpen());
    EXPECT_EQ(MarkRows(), 1);
}

// The previous year is not finished (its months are not closed): the transfer asks first, and
// carries nothing when told no.
TEST_F(BackupRestoreProgramTest, YearEndTransferCarriesTheChart) {
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDNO, platform::IDYES, platform::IDOK});
    // Without a file of the ten years before, the dialog does not open.
    EXPECT_TRUE(Frame().ExecuteCommand(43109));
    EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("无最近十年内的年度数据文件，无法结转!"));

    std::unique_ptr<platform::Database> previous =
        File().CreateSibling("2024.hsd", 2024, m_app->GetDataTypes());
    previous->Execute("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                      "Values('1001','现金',1,'0','0','','0',0,0,'','','')",
                      platform::dbFailOnError);
    previous->Close();
    const auto transfer = [](QDialog &d) {
        auto &dlg = static_cast<CYearEndTransferDlg &>(d);
        EXPECT_EQ(dlg.m_labelPrevious->text(), "2024");
        QTreeWidgetItem *chart = dlg.m_list->findItems(QStringLiteral("会计科目"), Qt::MatchExactly).value(0);
        ASSERT_TRUE(chart);
        chart->setSelected(true);
        d.show();
        const QSize before = d.size();
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
        // The progress and the item names come and go inside the dialog: it keeps its size.
        EXPECT_EQ(d.size(), before);
        d.reject();
    };
    platform::ScriptedDialogs dialogs;
    dialogs.Then(transfer).Then(transfer);
    EXPECT_TRUE(Frame().ExecuteCommand(43109));
    EXPECT_TRUE(boxes.Texts().value(1).startsWith(QStringLiteral("上年度（2024）的账务尚未处理完毕：\n\n"
                                                                 "未结账的月份：01月至12月")))
        << boxes.Texts().value(1).toStdString();
    EXPECT_EQ(QueryIntValue(YearDb(), "Select Count(*) From SUBT Where KNO='1001'"), 0);
    EXPECT_TRUE(Frame().ExecuteCommand(43109));
    EXPECT_EQ(boxes.Texts().value(3), QStringLiteral("结转完毕！"));
    // The information box keeps what the run did.
    QListWidget *info = Frame().OutBox()->GetInfoList();
    ASSERT_GT(info->count(), 0);
    EXPECT_TRUE(info->item(info->count() - 1)->text().startsWith(QStringLiteral("结转完毕：2024年 → ")))
        << info->item(info->count() - 1)->text().toStdString();
    EXPECT_EQ(QueryStringValue(YearDb(), "Select RTrim(NA) From SUBT Where KNO='1001'"),
              QStringLiteral("现金"));
}

// With 2026 open, a 2025 file that is there but damaged is named before anything opens: 否 (the
// default) carries nothing, 是 opens the transfer from 2024.
TEST_F(BackupRestoreProgramTest, YearEndTransferAsksBeforePassingOverADamagedNearerYear) {
    File().CreateSibling("2024.hsd", 2024, m_app->GetDataTypes())->Close();
    QFile damaged(File().Folder() + "2025.hsd");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a database");
    damaged.close();
    int opened = 0;
    platform::ScriptedDialogs dialogs;
    dialogs.Then([&opened](QDialog &d) {
        ++opened;
        EXPECT_EQ(static_cast<CYearEndTransferDlg &>(d).m_labelPrevious->text(), "2024");
        d.reject();
    });
    platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDYES});
    EXPECT_TRUE(Frame().ExecuteCommand(43109));
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(
        boxes.Texts()[0].startsWith(QStringLiteral("下列较近年度的数据文件无法打开：\n“%1”：无法打开此文件！")
                                        .arg(QDir::toNativeSeparators(File().Folder() + "2025.hsd"))))
        << boxes.Texts()[0].toStdString();
    EXPECT_TRUE(Frame().ExecuteCommand(43109));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(boxes.Unexpected(), 0);
}

} // namespace
