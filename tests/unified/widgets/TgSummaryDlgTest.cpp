// The module menu's commands by their rights, the ones this version lacks, and the summary, the
// ledger copy, the upload files, the environment, the check of the units' rows and the refresh of
// the table forms run from their menu commands through their dialogs,
// checked in the central file.
#include "tests/unified/UnifiedFixture.h"

#include "forms/FormDefinition.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/FileChooser.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/AnotherCopy.h"
#include "ui/widgets/FolderDlg.h"
#include "unified/TgUploadFile.h"
#include "unified/widgets/TgCopyLedgerDlg.h"
#include "unified/widgets/TgSettingDlg.h"
#include "unified/widgets/TgSummaryCheckDlg.h"
#include "unified/widgets/TgSummaryDlg.h"
#include "unified/widgets/TgUploadDlg.h"
#include "unified/widgets/UnifiedCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using platform::ScriptedDialogs;
using platform::ScriptedMessageBoxes;

class TgSummaryDlgTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        // One operator per right of the menu.
        for (const UnifiedMenuCommand &command : kUnifiedMenuCommands) {
            const QString opno = QStringLiteral("3") + QLatin1String(command.right).right(2);
            Exec(*m_central, "Insert Into OPR(OPNO,NA,PSD) Values(?,'操作员','')", {opno});
            Exec(*m_central, "Insert Into PWR(OPNO,PWR) Values(?,?)", {opno, QLatin1String(command.right)});
        }
        m_path = m_central->GetName();
    }
    void Login(const QString &opno) {
        ASSERT_TRUE(m_app.GetLoginSession().Open(m_path, opno, false, QStringLiteral("hsd")));
        m_app.GetLoginSession().LoadRights();
    }
    void TearDown() override { m_app.GetLoginSession().CloseDatabase(); }
    // Unit 1's month 05 of an income item whose lines can each be kept, their sum of 12 trillion
    // yuan cannot; the month holds 300.00 from before.
    void AddAMonthTooLargeToKeep() {
        AddSubjects(*m_central, "Lkx", {"01", "0101", "010101"});
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'拨款收入','00')");
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,1,'1','4010')");
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,1,'1','010101')");
        for (platform::Database *unit : {m_unit1.get(), m_unit2.get()}) {
            Exec(*unit, "Create Table SUBT (KNO CHAR(25),NA CHAR(30))");
            Exec(*unit, "Create Table P0 (KNO CHAR(25),F LONG,MY DOUBLE,MK CHAR(1),TT CHAR(2))");
        }
        AddSubjects(*m_unit1, "SUBT", {"4010"});
        AddP1(*m_central, 1, "05", 1, "010101", "", -1, 300);
        // Each line can be kept; their sum of 12 trillion cannot.
        Exec(*m_unit1, "Insert Into P0(KNO,F,MY,MK,TT) Values('4010',-1,6000000000000,'4','05')");
        Exec(*m_unit1, "Insert Into P0(KNO,F,MY,MK,TT) Values('4010',-1,6000000000000,'4','05')");
    }
    // What the operator is told when that month's summary fails.
    static QString MonthLeftText() {
        return QStringLiteral("汇总未能完成，05月的汇总数据未作任何改变。\n"
                              "统管单位1的05月收支项目1：金额12,000,000,000,000.00"
                              "超出了能精确保存的范围（须小于10万亿元），不能存盘！");
    }

    CTqhsWinApp m_app;
    QString m_path;
};

TEST_F(TgSummaryDlgTest, EachCommandFollowsItsOwnRight) {
    InstallUnifiedCommands(m_app);
    for (const UnifiedMenuCommand &holder : kUnifiedMenuCommands) {
        Login(QStringLiteral("3") + QLatin1String(holder.right).right(2));
        for (const UnifiedMenuCommand &command : kUnifiedMenuCommands)
            EXPECT_EQ(m_app.QueryCommandState(command.id).IsEnabled(),
                      command.id == holder.id && command.id != ID_SET_SHEET_TYPE)
                << holder.right << " " << command.id;
    }
    // The row-and-column type belongs to an open income and expenditure table: without one the
    // command is not offered, whatever the rights.
    Login(QStringLiteral("310"));
    EXPECT_FALSE(m_app.QueryCommandState(ID_SET_SHEET_TYPE).IsEnabled());
}

TEST_F(TgSummaryDlgTest, SummaryFromTheMenuWritesTheChosenMonth) {
    // One income item linked to subject 4010 of unit 1, whose month 5 has a posted and an
    // unposted line.
    AddSubjects(*m_central, "Lkx", {"01", "0101", "010101"});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'拨款收入','00')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,1,'1','4010')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,1,'1','010101')");
    Exec(*m_unit1, "Create Table SUBT (KNO CHAR(25),NA CHAR(30))");
    Exec(*m_unit1, "Create Table P0 (KNO CHAR(25),F LONG,MY DOUBLE,MK CHAR(1),TT CHAR(2))");
    AddSubjects(*m_unit1, "SUBT", {"4010"});
    Exec(*m_unit1, "Insert Into P0(KNO,F,MY,MK,TT) Values('4010',-1,300,'4','05')");
    Exec(*m_unit1, "Insert Into P0(KNO,F,MY,MK,TT) Values('4010',-1,20.5,'0','05')");
    m_unit2->Close();
    InstallUnifiedCommands(m_app);
    Login(QStringLiteral("311"));
    QStringList shown;
    platform::ScopedActionReports reports;
    ScriptedMessageBoxes boxes; // unit 2 has no lines table: the month is not summarised
    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CTgSummaryDlg &>(d);
        EXPECT_TRUE(dlg.m_radioAll->isChecked());
        dlg.m_comboMonth->setCurrentIndex(4);
        QTest::mouseClick(dlg.m_radioPosted, Qt::LeftButton);
        QTest::mouseClick(dlg.m_btnSummarise, Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible()); // open for another month
        shown << dlg.m_editUnit->text();
        platform::Database unit2;
        unit2.Open(Folder("unit2") + QStringLiteral("/2026.hsd"));
        Exec(unit2, "Create Table SUBT (KNO CHAR(25),NA CHAR(30))");
        Exec(unit2, "Create Table P0 (KNO CHAR(25),F LONG,MY DOUBLE,MK CHAR(1),TT CHAR(2))");
        unit2.Close();
        QTest::mouseClick(dlg.m_radioAll, Qt::LeftButton);
        QTest::mouseClick(dlg.m_btnSummarise, Qt::LeftButton);
        shown << dlg.m_editUnit->text();
        d.reject();
    });
    m_app.ExecuteCommand(ID_SUMMARISE_UNITS);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs()[0].title, QStringLiteral("从分户账套中汇总数据"));
    EXPECT_EQ(shown, QStringList({QStringLiteral("未汇总"), QStringLiteral("汇总结束")}));
    // The refused run leaves its refusal as its line, the finished run its own, once.
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(reports.Texts(),
              (QStringList{platform::RefusalLine(boxes.Texts()[0]), QStringLiteral("汇总结束：05月")}));
    EXPECT_TRUE(boxes.Texts()[0].endsWith(QStringLiteral("2 二号单位：账套文件已损坏或不是年度数据文件")));
    EXPECT_EQ(Column(*m_central, "Select Round(My*100,0) From P1 Where TT='05' And Dw=1 And F=-1"), "32050");
    EXPECT_EQ(Column(*m_central, "Select CsVal From SysCsTab Where Cs=9106"), "0");
}

// A sum the central file cannot keep ends the run: the month keeps its rows, the dialog no longer
// names the unit it stopped at, and the box says why in the system's words; the next run goes on.
TEST_F(TgSummaryDlgTest, ASummaryThatFailsLeavesTheMonthAndSaysSo) {
    AddAMonthTooLargeToKeep();
    InstallUnifiedCommands(m_app);
    Login(QStringLiteral("311"));
    struct Shown {
        QString unit, name;
        bool enabled;
        QStringList boxes, reports;
        QString rows; // the month's amounts in P1, in cents
    };
    QList<Shown> shown;
    platform::ScopedActionReports reports;
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CTgSummaryDlg &>(d);
        dlg.m_comboMonth->setCurrentIndex(4);
        const auto summarise = [&] {
            QTest::mouseClick(dlg.m_btnSummarise, Qt::LeftButton);
            shown.append({dlg.m_editUnit->text(), dlg.m_editName->text(), dlg.m_btnSummarise->isEnabled(),
                          boxes.Texts(), reports.Texts(),
                          Column(*m_central, "Select Round(My*100,0) From P1 Where TT='05'")});
        };
        summarise();
        Exec(*m_unit1, "Update P0 Set MY=60");
        summarise();
        EXPECT_TRUE(dlg.isVisible());
        d.reject();
    });
    m_app.ExecuteCommand(ID_SUMMARISE_UNITS);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].unit, QStringLiteral("未汇总"));
    EXPECT_EQ(shown[0].name, QString());
    EXPECT_TRUE(shown[0].enabled);
    EXPECT_EQ(shown[0].boxes, QStringList{MonthLeftText()});
    EXPECT_EQ(shown[0].reports, QStringList{platform::RefusalLine(MonthLeftText())});
    EXPECT_EQ(shown[0].rows, "30000");
    EXPECT_EQ(shown[1].unit, QStringLiteral("汇总结束"));
    EXPECT_EQ(shown[1].name, QString());
    EXPECT_EQ(shown[1].boxes, shown[0].boxes);
    EXPECT_EQ(shown[1].reports,
              (QStringList{platform::RefusalLine(MonthLeftText()), QStringLiteral("汇总结束：05月")}));
    EXPECT_EQ(shown[1].rows, "12000");
}

// The upload file's summary that fails says, as the summary's own command does, that the month
// was left as it was, then why; the dialog stays open and writes no file.
TEST_F(TgSummaryDlgTest, AnUploadWhoseSummaryFailsSaysTheMonthWasLeftAsItWas) {
    AddAMonthTooLargeToKeep();
    InstallUnifiedCommands(m_app);
    Login(QStringLiteral("312"));
    const QString path = m_dir.path() + QStringLiteral("/五月.szh");
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CMakeUploadFileDlg &>(d);
        dlg.m_editPath->setText(path);
        dlg.m_comboMonth->setCurrentIndex(4);
        QTest::mouseClick(dlg.m_checkSummary, Qt::LeftButton);
        ASSERT_TRUE(dlg.m_checkSummary->isChecked());
        QTest::mouseClick(dlg.m_btnWrite, Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        d.reject();
    });
    m_app.ExecuteCommand(ID_MAKE_UPLOAD);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(boxes.Texts(), QStringList{MonthLeftText()});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(Column(*m_central, "Select Round(My*100,0) From P1 Where TT='05'"), "30000");
}

TEST_F(TgSummaryDlgTest, LedgerCopyFromTheMenuCopiesTheChosenUnitAndMonth) {
    for (platform::Database *db : {m_central.get(), m_unit1.get(), m_unit2.get()}) {
        Exec(*db, "Create Table SUBT (KNO CHAR(25),NA CHAR(30))");
        Exec(*db, "Create Table P0 (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,"
                  "MY DOUBLE,NU DOUBLE,MK CHAR(1),TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))");
        Exec(*db, "Create Table CerDir (CER CHAR(4))");
        AddSubjects(*db, "SUBT", {"101", "102"});
    }
    for (int unit : {1, 2})
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,?,'101','102')", {unit});
    for (platform::Database *db : {m_unit1.get(), m_unit2.get()})
        for (const char *tt : {"02", "03"})
            Exec(*db,
                 "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT) "
                 "Values('20260301','0001',1,'拨款','102',-1,8,0,'4',?)",
                 {QLatin1String(tt)});
    InstallUnifiedCommands(m_app);
    Login(QStringLiteral("303"));
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CTgCopyLedgerDlg &>(d);
        EXPECT_EQ(dlg.m_comboUnit->count(), 3);
        EXPECT_EQ(dlg.m_comboUnit->itemText(2), QStringLiteral("2  二号单位"));
        dlg.m_comboUnit->setCurrentIndex(2);
        dlg.m_comboMonth->setCurrentIndex(3);
        QTest::mouseClick(dlg.m_btnCopy, Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        d.reject();
    });
    m_app.ExecuteCommand(ID_COPY_LEDGER);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(Column(*m_central, "Select TT+' '+KNO+' '+MRY From P0"), "03 101 2:拨款");
    // With vouchers of its own the central account set says why and opens no dialog.
    Exec(*m_central, "Insert Into CerDir(CER) Values('0001')");
    m_app.ExecuteCommand(ID_COPY_LEDGER);
    EXPECT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(boxes.Texts(),
              QStringList({QStringLiteral("本账套中您已用复式借贷记账法处理账务，不能执行此功能！")}));
}

TEST_F(TgSummaryDlgTest, UploadFileWrittenAndReceivedThroughTheMenu) {
    AddSubjects(*m_central, "Lkx", {"01", "0101", "010101"});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'拨款收入','00')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9109,2,'','C01')");
    Exec(*m_central, "Update SYSTAB Set AN='C01'");
    AddP1(*m_central, 1, "07", 1, "010101", "", -1, 250.5);
    // Operator 312 writes and 313 receives; one operator may hold both rights.
    Exec(*m_central, "Insert Into PWR(OPNO,PWR) Values('312','0413')");
    InstallUnifiedCommands(m_app);
    Login(QStringLiteral("312"));
    const QString path = m_dir.path() + QStringLiteral("/七月.szh");
    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CMakeUploadFileDlg &>(d);
        EXPECT_EQ(dlg.m_comboScale->currentText(), QStringLiteral("原数"));
        dlg.m_editPath->setText(path);
        dlg.m_comboMonth->setCurrentIndex(6);
        dlg.m_comboScale->setCurrentIndex(7); // 十倍
        QTest::mouseClick(dlg.m_btnWrite, Qt::LeftButton);
    });
    m_app.ExecuteCommand(ID_MAKE_UPLOAD);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs()[0].result, QDialog::Accepted);
    ASSERT_TRUE(QFile::exists(path));

    platform::ScriptedFileChoosers files;
    files.Choose(path);
    ScriptedMessageBoxes boxes({platform::IDYES});
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CReceiveUploadFileDlg &>(d);
        QTest::mouseClick(dlg.m_btnFile, Qt::LeftButton);
        EXPECT_EQ(dlg.m_editUnit->text(), QStringLiteral("2")); // by the sender's code
        QTest::mouseClick(dlg.m_btnReceive, Qt::LeftButton);
    });
    m_app.ExecuteCommand(ID_RECEIVE_UPLOAD);
    ASSERT_EQ(dialogs.Runs().size(), 2);
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("上报文件中的表是07月份的表，继续吗？")}));
    EXPECT_EQ(Column(*m_central, "Select Round(My*100,0) From P1 Where Dw=2 And TT='07'"), "250500");
    EXPECT_EQ(Column(*m_central, "Select CsVal From SysCsTab Where Cs=9106 And CsN=2"), "0");
}

// The operator was asked about a month unit 2 had no rows of; another copy receives that month
// while this one waits for the write lock. The receipt asks again, now whether to replace, and a
// No keeps the other copy's rows.
TEST_F(TgSummaryDlgTest, AReceiptAsksAgainForAMonthAnotherCopyFilledMeanwhile) {
    AddSubjects(*m_central, "Lkx", {"01", "0101", "010101"});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'拨款收入','00')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9109,2,'','C01')");
    Exec(*m_central, "Update SYSTAB Set AN='C01'");
    AddP1(*m_central, 1, "07", 1, "010101", "", -1, 250.5);
    const QString path = m_dir.path() + QStringLiteral("/七月.szh");
    ASSERT_TRUE(
        CTgUploadFile(*m_central, nullptr).Write(path, QStringLiteral("07"), {1}, CTgUploadFile::kUnchanged));
    testsupport::AnotherCopy other(
        m_path, [](platform::Database &db) { AddP1(db, 2, "07", 1, "010101", "", -1, 9); });
    other.WaitOn(*m_central);
    platform::ScriptedFileChoosers files;
    files.Choose(path);
    ScriptedMessageBoxes boxes({platform::IDYES, platform::IDNO});
    CReceiveUploadFileDlg dlg(*m_central, nullptr, nullptr);
    dlg.show();
    QTest::mouseClick(dlg.m_btnFile, Qt::LeftButton);
    QTest::mouseClick(dlg.m_btnReceive, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible()); // nothing received: the dialog stays
    EXPECT_TRUE(other.Committed());
    EXPECT_EQ(
        boxes.Texts(),
        QStringList({QStringLiteral("上报文件中的表是07月份的表，继续吗？"),
                     QStringLiteral("上报文件中的表是07月份的表，但该单位此月份的数据已存在，覆盖吗？")}));
    EXPECT_EQ(Column(*m_central, "Select Round(My*100,0) From P1 Where Dw=2 And TT='07'"), "900");
}

// The dialog proposes unit 2 by the sender's code and shows its name beside the number; another copy
// deletes unit 2 and makes 2 三号单位 while this one waits for the write lock. Nothing is received
// under the unit made anew, and the refusal names the unit shown.
TEST_F(TgSummaryDlgTest, AReceiptGoesOnlyUnderTheUnitShownBesideItsNumber) {
    AddSubjects(*m_central, "Lkx", {"01", "0101", "010101"});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'拨款收入','00')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9109,2,'','C01')");
    Exec(*m_central, "Update SYSTAB Set AN='C01'");
    AddP1(*m_central, 1, "07", 1, "010101", "", -1, 250.5);
    const QString path = m_dir.path() + QStringLiteral("/七月.szh");
    ASSERT_TRUE(
        CTgUploadFile(*m_central, nullptr).Write(path, QStringLiteral("07"), {1}, CTgUploadFile::kUnchanged));
    platform::ScriptedFileChoosers files;
    files.Choose(path);
    ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    CReceiveUploadFileDlg dlg(*m_central, nullptr, nullptr);
    dlg.show();
    QTest::mouseClick(dlg.m_btnFile, Qt::LeftButton);
    EXPECT_EQ(dlg.m_editUnit->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg.m_labelUnitName->text(), QStringLiteral("二号单位"));
    testsupport::AnotherCopy other(m_path, [](platform::Database &db) {
        Exec(db, "Delete From SysCsTab Where Cs=9101 And CsN=2");
        Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,2,'三号单位','')");
    });
    other.WaitOn(*m_central);
    QTest::mouseClick(dlg.m_btnReceive, Qt::LeftButton);
    EXPECT_TRUE(other.Committed());
    EXPECT_TRUE(dlg.isVisible()); // nothing received: the dialog stays
    EXPECT_EQ(boxes.Texts(),
              QStringList({QStringLiteral("上报文件中的表是07月份的表，继续吗？"),
                           QStringLiteral(
                               "分户账套2 二号单位已被其他窗口或其他程序修改或删除，没有接受任何数据！")}));
    EXPECT_EQ(Count(*m_central, "Select Count(*) From P1 Where Dw=2"), 0);
}

// The unit shown is renamed while its picker is open, and the picker is cancelled: the dialog shows
// the unit as stored now, and the receipt goes on under it.
TEST_F(TgSummaryDlgTest, AUnitRenamedWhileItsPickerIsOpenIsShownAsStoredAndReceived) {
    AddSubjects(*m_central, "Lkx", {"01", "0101", "010101"});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'拨款收入','00')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9109,2,'','C01')");
    Exec(*m_central, "Update SYSTAB Set AN='C01'");
    AddP1(*m_central, 1, "07", 1, "010101", "", -1, 250.5);
    const QString path = m_dir.path() + QStringLiteral("/七月.szh");
    ASSERT_TRUE(
        CTgUploadFile(*m_central, nullptr).Write(path, QStringLiteral("07"), {1}, CTgUploadFile::kUnchanged));
    platform::ScriptedFileChoosers files;
    files.Choose(path);
    CReceiveUploadFileDlg dlg(*m_central, nullptr, nullptr);
    dlg.show();
    QTest::mouseClick(dlg.m_btnFile, Qt::LeftButton);
    ASSERT_EQ(dlg.m_labelUnitName->text(), QStringLiteral("二号单位"));
    ScriptedDialogs dialogs;
    dialogs.Then([this](QDialog &picker) {
        Exec(*m_central, "Update SysCsTab Set CsNa='第二单位' Where Cs=9101 And CsN=2");
        picker.reject();
    });
    QTest::mouseClick(dlg.m_btnUnit, Qt::LeftButton);
    EXPECT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dlg.m_editUnit->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg.m_labelUnitName->text(), QStringLiteral("第二单位"));
    ScriptedMessageBoxes boxes({platform::IDYES});
    QTest::mouseClick(dlg.m_btnReceive, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("上报文件中的表是07月份的表，继续吗？")});
    EXPECT_FALSE(dlg.isVisible()); // received
    EXPECT_EQ(Column(*m_central, "Select Round(My*100,0) From P1 Where Dw=2 And TT='07'"), "25050");
}

// A file with three rows the receiving file cannot take: each is said in a box of its own with
// 确定 and 停止. 停止 at the first receives nothing, the unit's month stays as it was and the dialog
// stays; 确定 at every box receives the rest (the control).
TEST_F(TgSummaryDlgTest, AReceiptStoppedAtTheBoxOfARowLeftOutReceivesNothing) {
    AddSubjects(*m_central, "Lkx", {"01", "0101", "010101"});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'拨款收入','00')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9109,2,'','C01')");
    Exec(*m_central, "Update SYSTAB Set AN='C01'");
    AddP1(*m_central, 1, "07", 1, "010101", "", -1, 250.5);
    for (const char *code : {"010102", "010103", "010104"})
        AddP1(*m_central, 1, "07", 1, code, "", -1, 1);
    const QString path = m_dir.path() + QStringLiteral("/七月.szh");
    ASSERT_TRUE(
        CTgUploadFile(*m_central, nullptr).Write(path, QStringLiteral("07"), {1}, CTgUploadFile::kUnchanged));
    AddP1(*m_central, 2, "07", 1, "010101", "", -1, 9); // unit 2's month before
    const QString question =
        QStringLiteral("上报文件中的表是07月份的表，但该单位此月份的数据已存在，覆盖吗？");
    const QStringList refusals{QStringLiteral("上报表中类款项科目：010102不存在！"),
                               QStringLiteral("上报表中类款项科目：010103不存在！"),
                               QStringLiteral("上报表中类款项科目：010104不存在！")};
    struct Case {
        const char *name;
        QList<int> answers; // the question's, then each box's
        int boxes;          // refusal boxes shown
        const char *month;  // unit 2's month after, in cents
        bool received;
        const char *line;
    };
    const Case cases[] = {
        {"停止", {platform::IDYES, platform::IDCANCEL}, 1, "900", false, "上报数据未接受：单位 2，07月"},
        {"确定",
         {platform::IDYES, platform::IDOK, platform::IDOK, platform::IDOK},
         3,
         "25050",
         true,
         "上报数据接受完毕：单位 2，07月，1行，3行未接受"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedFileChoosers files;
        files.Choose(path);
        ScriptedMessageBoxes boxes(c.answers);
        platform::ScopedActionReports reports;
        CReceiveUploadFileDlg dlg(*m_central, nullptr, nullptr);
        dlg.show();
        QTest::mouseClick(dlg.m_btnFile, Qt::LeftButton);
        ASSERT_EQ(dlg.m_editUnit->text(), QStringLiteral("2"));
        QTest::mouseClick(dlg.m_btnReceive, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{question} + refusals.mid(0, c.boxes));
        for (qsizetype i = 1; i < boxes.Shown().size(); ++i)
            EXPECT_EQ(boxes.Shown()[i].style & platform::MB_TYPEMASK, unsigned(platform::MB_OKSTOP));
        EXPECT_EQ(boxes.Remaining(), 0);
        EXPECT_EQ(Column(*m_central, "Select Round(My*100,0) From P1 Where Dw=2 And TT='07'"),
                  QString::fromLatin1(c.month));
        EXPECT_EQ(dlg.isVisible(), !c.received);
        EXPECT_EQ(reports.Last(), QString::fromUtf8(c.line));
    }
}

TEST_F(TgSummaryDlgTest, EnvironmentExportedThroughTheMenu) {
    AddSubjects(*m_central, "Lkx", {"01"});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'拨款收入','00')");
    InstallUnifiedCommands(m_app);
    Login(QStringLiteral("317"));
    const QString path = m_dir.path() + QStringLiteral("/环境");
    ScriptedMessageBoxes boxes({platform::IDNO, platform::IDYES});
    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CTgSettingDlg &>(d);
        // The reports' structure is not carried, and the dialog says so.
        EXPECT_FALSE(dlg.m_checks[3]->isEnabled());
        EXPECT_FALSE(dlg.m_checks[3]->isChecked());
        EXPECT_TRUE(dlg.m_note->text().contains(QStringLiteral("报表")));
        dlg.m_editPath->setText(path);
        QTest::mouseClick(dlg.m_checks[0], Qt::LeftButton); // items off
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);     // No: stays open
        EXPECT_TRUE(dlg.isVisible());
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    });
    m_app.ExecuteCommand(ID_EXPORT_ENVIRONMENT);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs()[0].result, QDialog::Accepted);
    ASSERT_EQ(boxes.Texts().size(), 2);
    // The question promises only what travels.
    EXPECT_FALSE(boxes.Texts()[0].contains(QStringLiteral("报表结构")));
    EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("收支表结构")));
    platform::Database file;
    file.Open(path + QStringLiteral(".tgj"), true);
    EXPECT_EQ(Column(file, "Select KNO From Lkx"), "01");
    EXPECT_EQ(Count(file, "Select Count(*) From SYSCSTAB Where CS=9102"), 0);
}

TEST_F(TgSummaryDlgTest, CheckOfTheUnitsRowsAndRefreshOfTheForms) {
    AddP1(*m_central, 2, "03", 1, "010101", "", -1, 5);
    CFormDefinition def;
    def.SetKeys(m_central.get(), 140, 1);
    def.SetStoredName(QStringLiteral("收支表一"));
    def.Store();
    Exec(*m_central, "Insert Into PWR(OPNO,PWR) Values('314','0415')");
    InstallUnifiedCommands(m_app);
    Login(QStringLiteral("314"));
    QStringList with, without;
    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CTgSummaryCheckDlg &>(d);
        dlg.m_comboMonth->setCurrentIndex(2);
        emit dlg.m_comboMonth->activated(2);
        with << dlg.m_comboWith->itemText(0);
        without << dlg.m_comboWithout->itemText(0);
        d.reject();
    });
    m_app.ExecuteCommand(ID_SUMMARY_CHECK);
    EXPECT_EQ(with, QStringList({QStringLiteral("2： 二号单位")}));
    EXPECT_EQ(without, QStringList({QStringLiteral("1： 一号单位")}));
    // No changes nothing; Yes copies the form into both units.
    ScriptedMessageBoxes boxes({platform::IDNO, platform::IDYES});
    m_app.ExecuteCommand(ID_REFRESH_STRUCTURE);
    EXPECT_EQ(Count(*m_unit1, "Select Count(*) From TqFormList Where nFlag=140"), 0);
    m_app.ExecuteCommand(ID_REFRESH_STRUCTURE);
    EXPECT_EQ(Column(*m_unit1, "Select sFna From TqFormList Where nFlag=140"), "收支表一");
    EXPECT_EQ(Column(*m_unit2, "Select sFna From TqFormList Where nFlag=140"), "收支表一");
    EXPECT_EQ(boxes.Texts().size(), 2);
}

TEST_F(TgSummaryDlgTest, BackupOfAllAccountSetsIntoOneFolder) {
    ASSERT_TRUE(m_app.OpenSystemDatabase()); // where the folder is remembered
    InstallUnifiedCommands(m_app);
    Login(QStringLiteral("319"));
    QTemporaryDir target;
    ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CFolderDlg &>(d);
        dlg.m_pEdit->setText(target.path());
        QTest::mouseClick(dlg.m_pOk, Qt::LeftButton);
    });
    m_app.ExecuteCommand(ID_BACKUP_ALL_SETS);
    EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("备份完毕！"));
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 3); // the central and both units
}

} // namespace
