// The login dialog on real year data files: the year range scanned below the data root, the
// account sets of a year, the operator preselection, the password and version-stamp checks,
// and what OK hands back to start-up.
#include "frame/widgets/LoginDlg.h"

#include "app/DataAccess.h"
#include "app/PasswordHash.h"
#include "frame/widgets/LoginDialogs.h"
#include "frame/widgets/LoginServices.h"
#include "platform/db/SqlText.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/WindowSystem.h"
#include "tests/frame/widgets/LoginDialogFixture.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LoginDlgTest : public LoginDialogFixture {
protected:
    QString Root() const { return m_tmp.path() + QStringLiteral("/root"); }
    // A year data file at root/<relative> with the unit name given.
    QString MakeFile(const QString &relative, int year, const QString &unit = QString()) {
        const QString path = Root() + QLatin1Char('/') + relative;
        platform::Database db;
        CreateStampedYearFile(db, path, year, unit.isEmpty() ? relative : unit);
        return path;
    }
    void Exec(const QString &path, const QString &sql, const QVariantList &values = {}) {
        platform::Database db;
        db.Open(path);
        db.Execute(sql, values, platform::dbFailOnError);
    }
    // Shows the dialog (its start runs on showing), as the modal run does.
    static void Start(CLoginDlg &dlg) {
        dlg.show();
        QApplication::processEvents();
    }
};

TEST_F(LoginDlgTest, YearRangeComesFromTheFileNamesAndEachYearListsItsAccountSets) {
    MakeFile(QStringLiteral("甲/2003.hsd"), 2003, QStringLiteral("甲单位"));
    MakeFile(QStringLiteral("乙/2005.hsd"), 2005, QStringLiteral("乙单位"));
    MakeFile(QStringLiteral("丙/02005.hsd"), 2005); // not the decimal text of its number
    MakeFile(QStringLiteral("丁/1.hsd"), 1);        // no year a file could have
    // A link back to the root must not make the scan go round for ever.
    ASSERT_TRUE(QFile::link(Root(), Root() + QStringLiteral("/甲/loop")));

    const QMap<int, QStringList> yearFiles = CLoginDlg::FindYearFiles(Root(), QStringLiteral("hsd"));
    ASSERT_FALSE(yearFiles.isEmpty());
    EXPECT_EQ(yearFiles.firstKey(), 2003);
    EXPECT_EQ(yearFiles.lastKey(), 2005);
    EXPECT_EQ(yearFiles.value(2005), QStringList{Root() + QStringLiteral("/乙/2005.hsd")});

    CLoginDlg dlg(QString(), QString(), Root());
    Start(dlg);
    ASSERT_GT(QDate::currentDate().year(), 2005);
    EXPECT_EQ(Items(dlg.m_comboYear), (QStringList{"2003", "2004", "2005"}));
    EXPECT_EQ(dlg.m_comboYear->currentText(), "2005"); // the current year is beyond the range
    ASSERT_EQ(dlg.m_list->GetItemCount(), 1);
    EXPECT_EQ(dlg.m_list->GetItemText(0, 0), QStringLiteral("乙单位"));
    EXPECT_EQ(dlg.m_list->GetItemText(0, 2), Root() + QStringLiteral("/乙/2005.hsd"));
    EXPECT_EQ(Items(dlg.m_comboOperator),
              (QStringList{QStringLiteral("101 管理员"), QStringLiteral("102 ×××")}));

    // 2004 has no file: an empty list and no operators.
    dlg.m_comboYear->setCurrentIndex(1);
    emit dlg.m_comboYear->activated(1);
    EXPECT_EQ(dlg.m_list->GetItemCount(), 0);
    EXPECT_EQ(dlg.m_comboOperator->count(), 0);

    dlg.m_comboYear->setCurrentIndex(0);
    emit dlg.m_comboYear->activated(0);
    ASSERT_EQ(dlg.m_list->GetItemCount(), 1);
    EXPECT_EQ(dlg.m_list->GetItemText(0, 0), QStringLiteral("甲单位"));

    // An empty root has no years.
    QDir().mkpath(m_tmp.path() + QStringLiteral("/empty"));
    CLoginDlg empty(QString(), QString(), m_tmp.path() + QStringLiteral("/empty"));
    Start(empty);
    EXPECT_EQ(empty.m_comboYear->count(), 0);
    EXPECT_EQ(empty.m_comboYear->currentIndex(), -1);
}

TEST_F(LoginDlgTest, RememberedFileAndOperatorArePreselected) {
    MakeFile(QStringLiteral("甲/2026.hsd"), 2026, QStringLiteral("甲单位"));
    const QString second = MakeFile(QStringLiteral("乙/2026.hsd"), 2026, QStringLiteral("乙单位"));
    Exec(second, QStringLiteral("INSERT INTO OPR(OPNO,NA,PSD) VALUES('105','王五','')"));
    const QString alone = MakeFile(QStringLiteral("丙/2026.hsd"), 2026, QStringLiteral("丙单位"));
    Exec(alone, QStringLiteral("DELETE FROM OPR WHERE OPNO<>'101'"));

    struct Case {
        QString file;
        QString opno;
        QString unit;      // the row selected
        QString operator_; // the operator selected, empty for none
    } cases[] = {
        {second, "105", QStringLiteral("乙单位"), QStringLiteral("105 王五")},
        {second, "999", QStringLiteral("乙单位"), QStringLiteral("102 ×××")}, // unknown: the second entry
        {alone, "999", QStringLiteral("丙单位"), QString()},                  // one operator: none
        {QString(), "101", QStringLiteral("丙单位"), QStringLiteral("101 管理员")}, // no file: the first row
    };
    for (const Case &c : cases) {
        CLoginDlg dlg(c.opno, c.file, Root());
        Start(dlg);
        const int row = dlg.m_list->GetFirstSelectedItem();
        ASSERT_GE(row, 0) << c.opno.toStdString();
        EXPECT_EQ(dlg.m_list->GetItemText(row, 0), c.unit) << c.opno.toStdString();
        EXPECT_EQ(dlg.m_comboOperator->currentText(), c.operator_) << c.opno.toStdString();
        if (c.operator_.isEmpty()) {
            platform::ScriptedMessageBoxes boxes({platform::IDOK});
            dlg.accept();
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("未选择操作员！")});
        }
    }

    // Choosing another row refills the operators of that file.
    CLoginDlg dlg("105", second, Root());
    Start(dlg);
    for (int row = 0; row < dlg.m_list->GetItemCount(); ++row)
        if (dlg.m_list->GetItemText(row, 0) == QStringLiteral("甲单位"))
            dlg.m_list->setCurrentItem(dlg.m_list->topLevelItem(row));
    EXPECT_EQ(Items(dlg.m_comboOperator),
              (QStringList{QStringLiteral("101 管理员"), QStringLiteral("102 ×××")}));
    EXPECT_EQ(dlg.m_comboOperator->currentText(), QStringLiteral("102 ×××"));
}

TEST_F(LoginDlgTest, AFileWithoutTheAdministratorIsListedAndARememberedFileKeepsItsYear) {
    const QString older = MakeFile(QStringLiteral("甲/2025.hsd"), 2025, QStringLiteral("甲单位"));
    Exec(older, QStringLiteral("DELETE FROM OPR WHERE OPNO='101'"));
    Exec(older, QStringLiteral("INSERT INTO OPR(OPNO,NA,PSD) VALUES('105','王五','')"));
    MakeFile(QStringLiteral("乙/2026.hsd"), 2026, QStringLiteral("乙单位"));

    // The remembered operator is no longer in the remembered file.
    CLoginDlg dlg(QStringLiteral("999"), older, Root());
    Start(dlg);
    EXPECT_EQ(dlg.m_comboYear->currentText(), "2025");
    ASSERT_EQ(dlg.m_list->GetItemCount(), 1);
    EXPECT_EQ(dlg.m_list->GetItemText(0, 0), QStringLiteral("甲单位"));
    EXPECT_EQ(Items(dlg.m_comboOperator),
              (QStringList{QStringLiteral("102 ×××"), QStringLiteral("105 王五")}));
    EXPECT_EQ(dlg.m_comboOperator->currentText(), QStringLiteral("105 王五")); // unknown: the second entry
}

// With Caps Lock on the password comes in capitals, which the field cannot take: it says so at
// once and holds nothing of what was typed, so no login is tried with what is left ("1" of "ABC1").
TEST_F(LoginDlgTest, APasswordCharacterTheFieldCannotTakeIsSaid) {
    const QString file = MakeFile(QStringLiteral("甲/2026.hsd"), 2026);
    CLoginDlg dlg(QStringLiteral("101"), file, Root());
    Start(dlg);
    platform::ScopedKeyLocks caps(platform::KeyLocks{true, false});
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK, platform::IDOK});
    dlg.m_editPassword->setFocus();
    QTest::keyClicks(dlg.m_editPassword, QStringLiteral("AB"));
    EXPECT_TRUE(dlg.m_editPassword->text().isEmpty());
    const QString said = QStringLiteral("“口令”不能接受刚才输入的字符（大写锁定键已按下）：口令只能由数字和"
                                        "小写英文字母组成。此栏已清空，请重新输入！");
    EXPECT_EQ(boxes.Texts(), (QStringList{said, said}));
}

TEST_F(LoginDlgTest, PasswordIsCheckedForEveryLogin) {
    const QString file = MakeFile(QStringLiteral("甲/2026.hsd"), 2026);
    Exec(file, QStringLiteral("INSERT INTO OPR(OPNO,NA,PSD) VALUES('105','王五',?)"),
         {HashPassword(QStringLiteral("abc1"))});
    Exec(file,
         QStringLiteral("INSERT INTO OPR(OPNO,NA,PSD) VALUES('106','赵六','xyz')")); // stored in clear before

    struct Case {
        QString opno;
        QString typed;
        bool accepted;
    } cases[] = {
        {"105", "", false},   {"105", "abc2", false}, {"105", "abc1", true},
        {"106", "xy", false}, {"106", "xyz", true},
    };
    for (const Case &c : cases) {
        CLoginDlg dlg(c.opno, file, Root());
        Start(dlg);
        ASSERT_TRUE(dlg.m_comboOperator->currentText().startsWith(c.opno));
        dlg.m_editPassword->setText(c.typed);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        dlg.accept();
        EXPECT_EQ(!dlg.isVisible(), c.accepted) << c.opno.toStdString() << " " << c.typed.toStdString();
        if (c.accepted) {
            EXPECT_TRUE(boxes.Shown().isEmpty());
            EXPECT_EQ(dlg.m_login.GetOperatorNo(), c.opno);
            EXPECT_FALSE(dlg.m_login.m_database.IsOpen());
        } else {
            EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("操作员口令不正确！")});
            EXPECT_EQ(dlg.focusWidget(), dlg.m_editPassword);
        }
    }
    // The password stored in clear was replaced by its hash at the successful login.
    platform::Database db;
    db.Open(file);
    const QString stored = QueryStringValue(db, QStringLiteral("SELECT Trim(PSD) FROM OPR WHERE OPNO='106'"));
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(VerifyPassword(stored, QStringLiteral("xyz")));
}

TEST_F(LoginDlgTest, VersionStampDecidesWhetherTheFileMayBeOpened) {
    const QString file = MakeFile(QStringLiteral("甲/2026.hsd"), 2026);
    struct Case {
        const char *stamp; // CSNA,CSVAL of row 9133/1; nullptr: no row
        QList<int> answers;
        bool accepted;
        QString firstText;
    } cases[] = {
        {"'0','4'",
         {platform::IDNO},
         false,
         QStringLiteral("这是低版本软件“旧版”创建的数据文件，要升级数据吗？")},
        {"'0','4'",
         {platform::IDCANCEL},
         false,
         QStringLiteral("这是低版本软件“旧版”创建的数据文件，要升级数据吗？")},
        {"'0','4'",
         {platform::IDYES},
         true,
         QStringLiteral("这是低版本软件“旧版”创建的数据文件，要升级数据吗？")},
        {nullptr,
         {platform::IDYES},
         true,
         QStringLiteral("这是低版本软件“旧版”创建的数据文件，要升级数据吗？")},
        {"'0','6'", {platform::IDOK}, false, QStringLiteral("这是高版本软件“旧版”创建的数据文件,不能打开！")},
        {"'1','5'",
         {platform::IDOK},
         true,
         QStringLiteral("此文件中的数据原来是SQL "
                        "Server数据库格式的，用此版软件打开后，需要手工修改部份公式，方可正常使用！")},
        {"'0','5'", {}, true, QString()},
    };
    Exec(file, QStringLiteral("INSERT INTO SysCsTab(CS,CSN,CSNA,CSVAL) VALUES(9133,2,'','旧版')"));
    for (const Case &c : cases) {
        Exec(file, QStringLiteral("DELETE FROM SysCsTab WHERE CS=9133 And CSN=1"));
        if (c.stamp)
            Exec(file,
                 QStringLiteral("INSERT INTO SysCsTab(CS,CSN,CSNA,CSVAL) VALUES(9133,1,%1)").arg(c.stamp));
        CLoginDlg dlg("102", file, Root());
        Start(dlg);
        platform::ScriptedMessageBoxes boxes(c.answers);
        dlg.accept();
        EXPECT_EQ(!dlg.isVisible(), c.accepted) << (c.stamp ? c.stamp : "none");
        EXPECT_EQ(boxes.Texts().value(0), c.firstText) << (c.stamp ? c.stamp : "none");
        EXPECT_EQ(boxes.Unexpected(), 0);
    }
}

// A year file of millions of lines takes seconds to open at OK: the wait box is on the screen
// meanwhile, not a dialog that seems to hang.
TEST_F(LoginDlgTest, OkOpensTheYearFileUnderTheWaitBox) {
    struct WaitBoxWatch : QObject {
        bool shown = false;
        bool eventFilter(QObject *watched, QEvent *event) override {
            shown = shown ||
                    (event->type() == QEvent::Show && watched->objectName() == QLatin1String("CWaitBox"));
            return false;
        }
    };
    const QString file = MakeFile(QStringLiteral("甲/2026.hsd"), 2026);
    CLoginDlg dlg(QStringLiteral("101"), file, Root());
    Start(dlg);
    WaitBoxWatch watch;
    qApp->installEventFilter(&watch);
    platform::ScriptedMessageBoxes boxes;
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(watch.shown);
}

TEST_F(LoginDlgTest, OkHandsTheChoiceToStartUp) {
    const QString file = MakeFile(QStringLiteral("甲/2026.hsd"), 2026);
    CLoginRequest request;
    request.strFile = file;
    request.strOperatorNo = "102";
    request.strRootDir = Root();
    request.strExtension = "hsd";
    request.nListStyle = 1; // report view

    platform::ScriptedMessageBoxes boxes;
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CLoginDlg &>(d);
        EXPECT_EQ(dlg.m_list->GetViewType(), CTqListCtrl::Report);
        dlg.m_list->SetViewType(CTqListCtrl::SmallIcon);
        dlg.m_checkFileDialog->setChecked(true);
        dlg.accept();
    });
    CLoginDialogs dialogsImpl;
    CLoginChoice choice;
    ASSERT_TRUE(dialogsImpl.RunLoginDialog(request, choice));
    EXPECT_EQ(choice.strFile, file);
    EXPECT_EQ(choice.strOperatorNo, "102");
    EXPECT_EQ(choice.strRootDir, Root());
    EXPECT_EQ(choice.nFileDialogMode, 1);
    EXPECT_EQ(choice.nListStyle, 2);
    EXPECT_TRUE(choice.strPassword.isEmpty());
    EXPECT_TRUE(boxes.Shown().isEmpty());

    // No row at all: refused with its message.
    QDir().mkpath(m_tmp.path() + QStringLiteral("/none"));
    CLoginDlg none(QString(), QString(), m_tmp.path() + QStringLiteral("/none"));
    Start(none);
    platform::ScriptedMessageBoxes refused({platform::IDOK});
    none.accept();
    EXPECT_TRUE(none.isVisible());
    EXPECT_EQ(refused.Texts(), QStringList{QStringLiteral("未选择年度文件！")});
}

TEST_F(LoginDlgTest, TheListFollowsATypedRootAndWhatIsShownOpens) {
    const QString first = MakeFile(QStringLiteral("甲/2026.hsd"), 2026, QStringLiteral("甲单位"));
    const QString other = MakeFile(QStringLiteral("乙/2026.hsd"), 2026, QStringLiteral("乙单位"));
    CLoginDlg dlg("101", first, Root() + QStringLiteral("/甲"));
    Start(dlg);
    ASSERT_EQ(dlg.m_list->GetItemText(0, 0), QStringLiteral("甲单位"));

    // Typed and confirmed at once with O.打开: the dialog first shows the sets of that root.
    dlg.m_editRoot->setText(Root() + QStringLiteral("/乙"));
    platform::ScriptedMessageBoxes boxes;
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(dlg.m_list->GetItemCount(), 1);
    EXPECT_EQ(dlg.m_list->GetItemText(0, 0), QStringLiteral("乙单位"));
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.m_login.GetFilePath(), other);
    EXPECT_EQ(dlg.m_login.m_strDataRoot, Root() + QStringLiteral("/乙"));

    // Leaving the field is enough for the list to follow it.
    CLoginDlg again("101", other, Root() + QStringLiteral("/乙"));
    Start(again);
    again.m_editRoot->setText(Root() + QStringLiteral("/甲"));
    emit again.m_editRoot->editingFinished();
    ASSERT_EQ(again.m_list->GetItemCount(), 1);
    EXPECT_EQ(again.m_list->GetItemText(0, 0), QStringLiteral("甲单位"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(LoginDlgTest, SearchAndNewTakeTheFileTheyReport) {
    const QString found = MakeFile(QStringLiteral("远处/账套/2024.hsd"), 2024, QStringLiteral("远处单位"));
    MakeFile(QStringLiteral("近处/2026.hsd"), 2026, QStringLiteral("近处单位"));
    LoginServices().searchAccountSets = [&](QWidget *, QString &path, QString &location) {
        path = found;
        location = Root() + QStringLiteral("/远处");
        return true;
    };
    CLoginDlg dlg("102", QString(), Root() + QStringLiteral("/近处"));
    Start(dlg);
    ASSERT_TRUE(dlg.m_btnSearch->isEnabled());
    EXPECT_FALSE(dlg.m_btnNew->isEnabled()); // no slot filled
    dlg.m_btnSearch->click();
    EXPECT_EQ(dlg.m_editRoot->text(), Root() + QStringLiteral("/远处"));
    EXPECT_EQ(dlg.m_comboYear->currentText(), "2024"); // the current year brought into the range
    ASSERT_EQ(dlg.m_list->GetItemCount(), 1);
    EXPECT_EQ(dlg.m_list->GetItemText(0, 0), QStringLiteral("远处单位"));
    EXPECT_EQ(dlg.m_comboOperator->currentText(), QStringLiteral("101 管理员"));
}

TEST_F(LoginDlgTest, AccountSetListOffersOpenWhichPressesOk) {
    const QString file = MakeFile(QStringLiteral("甲/2026.hsd"), 2026);
    CLoginDlg dlg("101", file, Root());
    Start(dlg);
    QStringList texts;
    for (QAction *action : dlg.m_list->GetPopupMenu()->actions())
        texts << action->text();
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("打开(&O)...\tCtrl+O"));
    EXPECT_TRUE(texts[1].isEmpty()); // the separator after it
    EXPECT_EQ(texts[2], QStringLiteral("反向选择(&F)\tCtrl+R"));
    EXPECT_FALSE(texts.contains(QStringLiteral("新增(&N)...\tCtrl+N")));

    EXPECT_TRUE(dlg.m_list->IsCommandAllowed(43005));
    dlg.m_list->clearSelection();
    EXPECT_FALSE(dlg.m_list->IsCommandAllowed(43005));
    dlg.m_list->setCurrentItem(dlg.m_list->topLevelItem(0));
    dlg.m_comboOperator->setCurrentIndex(0);
    platform::ScriptedMessageBoxes boxes;
    dlg.m_list->OnOpenItem(); // as a double click or Enter
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.m_login.GetOperatorNo(), "101");
}

} // namespace

namespace {

TEST_F(LoginDlgTest, NewKeepsTheGroupFolderAndTellsSetsOfOneNameApart) {
    const QString first = MakeFile(QStringLiteral("账套1/2026.hsd"), 2026, QStringLiteral("××单位"));
    QString made;
    LoginServices().newYearFile = [&](QWidget *, const QString &, QString &folder, QString &year) {
        made = MakeFile(QStringLiteral("账套2/2026.hsd"), 2026, QStringLiteral("××单位"));
        folder = Root() + QStringLiteral("/账套2/");
        year = QStringLiteral("2026");
    };
    CLoginDlg dlg("101", first, Root());
    Start(dlg);
    ASSERT_TRUE(dlg.m_btnNew->isEnabled());
    dlg.m_btnNew->click();
    // The group folder stays; the new set is listed beside the first and chosen.
    EXPECT_EQ(dlg.m_editRoot->text(), Root());
    ASSERT_EQ(dlg.m_list->GetItemCount(), 2);
    QStringList names{dlg.m_list->GetItemText(0, 0), dlg.m_list->GetItemText(1, 0)};
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("××单位（账套1）"), QStringLiteral("××单位（账套2）")}));
    const int chosen = dlg.m_list->GetFirstSelectedItem();
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(QDir::cleanPath(dlg.m_list->GetItemText(chosen, 2)), made);
    if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
        dlg.grab().save(QDir(pictures).absoluteFilePath(QStringLiteral("login_two_sets.png")));
}

} // namespace

namespace {

// Two sets whose names differ only at their ends are told apart in the first view the list
// shows: each name is there whole, wrapped when longer than the list is wide, and the pointer
// on a set names it with its person in charge and its file. 详细资料 gives the first column its
// width back beside 主管 and 文件名.
TEST_F(LoginDlgTest, TheIconViewShowsEveryNameWhole) {
    // Unit names of the longest kind a file holds (40 characters).
    const QString stem = QStringLiteral("某某省某某市某某区财政局国库集中支付中心行政事业单位会计核算中心");
    const QString first =
        MakeFile(QStringLiteral("甲/2026.hsd"), 2026, stem + QStringLiteral("第一预算单位"));
    MakeFile(QStringLiteral("乙/2026.hsd"), 2026, stem + QStringLiteral("第二预算单位"));
    Exec(first, QStringLiteral("Update SYSTAB Set KJ=?"), {QStringLiteral("王会计")});
    CLoginDlg dlg("101", first, Root());
    Start(dlg);
    CLoginSetList &list = *dlg.m_list;
    ASSERT_EQ(list.GetViewType(), CTqListCtrl::LargeIcon);
    ASSERT_EQ(list.GetItemCount(), 2);
    const QFontMetrics metrics(list.font());
    // At the dialog's size and in a narrower one, where the names wrap.
    for (const int width : {620, 420}) {
        dlg.resize(width, 420);
        QApplication::processEvents();
        for (int row = 0; row < 2; ++row) {
            QTreeWidgetItem *item = list.topLevelItem(row);
            const QString name = item->text(0);
            const QRect rect = list.visualItemRect(item);
            // The column fills the list; a name wider than that takes as many lines as it needs.
            EXPECT_GE(list.columnWidth(0), list.viewport()->width() - 1) << width;
            const int textWidth = rect.width() - list.iconSize().width() - 12;
            const int needed =
                metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, name).height();
            EXPECT_GE(rect.height(), needed) << width << ' ' << name.toStdString();
        }
        if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
            dlg.grab().save(
                QDir(pictures).absoluteFilePath(QStringLiteral("login_long_names_%1.png").arg(width)));
    }
    // The pointer on a set names it whole, with its person in charge and its file.
    for (int row = 0; row < 2; ++row) {
        const QTreeWidgetItem *item = list.topLevelItem(row);
        EXPECT_EQ(item->toolTip(0),
                  QStringLiteral("账套名：%1\n主管：%2\n文件名：%3")
                      .arg(item->text(0), item->text(1), QDir::toNativeSeparators(item->text(2))));
    }
    const int firstRow = QDir::cleanPath(list.GetItemText(0, 2)) == first ? 0 : 1;
    EXPECT_EQ(list.GetItemText(firstRow, 1), QStringLiteral("王会计"));

    list.SetViewType(CTqListCtrl::Report);
    EXPECT_TRUE(list.header()->isVisible());
    EXPECT_EQ(list.columnWidth(0), 130);
    EXPECT_FALSE(list.isColumnHidden(1));
    EXPECT_FALSE(list.isColumnHidden(2));
}

} // namespace
