// The file-dialog login and the operator queries: operators in number order with the
// remembered one preselected, files that are not year files refused, the password, the
// next-time style, and the search and new buttons with the administration's real dialogs.
#include "frame/widgets/FileLoginDlg.h"

#include "admin/widgets/AdminServices.h"
#include "admin/widgets/NewAccountSetDlg.h"
#include "app/PasswordHash.h"
#include "frame/widgets/LoginDialogs.h"
#include "frame/widgets/LoginServices.h"
#include "frame/widgets/OperatorList.h"
#include "platform/db/SqlText.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "tests/frame/widgets/LoginDialogFixture.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs CTqzwFileDlg and the operator queries against real year files made in the fixture's
// temporary folder. Most tests construct the dialog themselves and read its widgets and m_login
// directly; the password test goes through CLoginDialogs instead, to see what is handed back to
// the caller. Message boxes and dialogs that open on the way are answered by scripts, which have
// to be set up before the call that opens them.
const QString kFilter = QStringLiteral("普通版零户统管财务数据文件(*.hsd)|*.hsd||");

class FileLoginDlgTest : public LoginDialogFixture {
protected:
    // extraOperators: rows of (OPNO, NA, PSD) added to OPR.
    QString MakeFile(const QString &relative, int year, const QList<QVariantList> &extraOperators = {}) {
        // The relative path may name a folder that does not exist yet; CreateStampedYearFile makes
        // it.
        const QString path = m_tmp.path() + QLatin1Char('/') + relative;
        platform::Database db;
        CreateStampedYearFile(db, path, year, QStringLiteral("东山学校"));
        // The three placeholders are filled by position, so a row must hold number, name and
        // password in that order. The password goes in as given: a test that wants a hash passes
        // one.
        for (const QVariantList &row : extraOperators)
            db.Execute(QStringLiteral("INSERT INTO OPR(OPNO,NA,PSD) VALUES(?,?,?)"), row,
                       platform::dbFailOnError);
        return path;
    }
};

TEST_F(FileLoginDlgTest, OperatorQueries) {
    TestYearFile file(2026);
    file.AddOperator("105", "王五", {"0101", "0102"});
    file.AddOperator("099", "钱七", {});
    COperatorArray all;
    all.append(COperatorRecord("900", "已有", ""));
    // Appends to what is there; in number order.
    EXPECT_EQ(COperatorRecord::LoadAll(all, file.Db(), false), 4);
    // The 4 is the size of the array afterwards: 900 was there, 099, 102 and 105 came in, and
    // false kept 101 out.
    EXPECT_EQ(all[1].m_strNo, "099");
    EXPECT_EQ(all[2].m_strNo, "102");
    EXPECT_EQ(all[3].m_strNo, "105");
    COperatorArray withAdmin;
    // With true 101 is loaded too, so the empty array gets 099, 101, 102 and 105: again 4, with
    // 101 at index 1.
    EXPECT_EQ(COperatorRecord::LoadAll(withAdmin, file.Db(), true), 4);
    EXPECT_EQ(withAdmin[1].m_strNo, "101");

    COperatorRecord one;
    EXPECT_TRUE(COperatorRecord::LoadByNo("105", &one, file.Db()));
    EXPECT_EQ(one.m_strName, QStringLiteral("王五"));
    COperatorRecord missing;
    // Pasted into the SQL text, this number would close the literal and its Or would match every
    // row. Finding nothing shows that it is compared as one plain value.
    EXPECT_FALSE(COperatorRecord::LoadByNo("1' Or '1'='1", &missing, file.Db()));
    // The record carries the number asked for even when no row was found, so the number alone does
    // not tell that loading succeeded.
    EXPECT_EQ(missing.m_strNo, "1' Or '1'='1");

    // Index 3 counts from zero in 099, 101, 102, 105.
    EXPECT_EQ(COperatorRecord::FindInArray("105", &withAdmin), 3);
    EXPECT_EQ(COperatorRecord::FindInArray("777", &withAdmin), 0); // the same as the first
    EXPECT_EQ(CountOperatorRight("105", "0102", file.Db()), 1);
    EXPECT_EQ(CountOperatorRight("105", "0001", file.Db()), 0);
    // With the quote taking effect, the condition could match rights rows of 105 and the count
    // would not be 0.
    EXPECT_EQ(CountOperatorRight("105' Or '1'='1", "0102", file.Db()), 0);
}

TEST_F(FileLoginDlgTest, OperatorsInNumberOrderWithTheRememberedOnePreselected) {
    // The new file already has 101 and 102, so these two rows give four operators, one sorting
    // before 101 and one after 102.
    const QString file = MakeFile("甲/2026.hsd", 2026, {{"099", "钱七", ""}, {"103", "孙八", ""}});
    const QString alone = MakeFile("乙/2025.hsd", 2025);
    {
        platform::Database db;
        db.Open(alone);
        // Only 101 is left, so there is no second entry to fall back on.
        db.Execute("DELETE FROM OPR WHERE OPNO<>'101'", platform::dbFailOnError);
    }
    struct Case {
        QString file;
        QString opno;
        QString selected;
    } cases[] = {
        {file, "103", QStringLiteral("103  孙八")},
        {file, "777", QStringLiteral("101  管理员")}, // not in the file: the second entry
        {alone, "777", QString()},
    };
    for (const Case &c : cases) {
        CTqzwFileDlg dlg(c.opno, true, "hsd", c.file, 6, kFilter);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("打开普通版零户统管财务数据文件"));
        // The fallback goes by position: in 099, 101, 102, 103 the second entry is 101, while a
        // list of one leaves the selection empty.
        EXPECT_EQ(dlg.m_comboOperator->currentText(), c.selected) << c.opno.toStdString();
        EXPECT_EQ(dlg.m_labelUnit->text(), QStringLiteral("东山学校"));
        EXPECT_EQ(dlg.m_labelYear->text(), QFileInfo(c.file).completeBaseName());
        if (c.file == file) {
            EXPECT_EQ(Items(dlg.m_comboOperator),
                      (QStringList{QStringLiteral("099  钱七"), QStringLiteral("101  管理员"),
                                   QStringLiteral("102  ×××"), QStringLiteral("103  孙八")}));
        }
        if (c.selected.isEmpty()) {
            // The refusal opens a message box inside accept(), so its answer has to be queued
            // first.
            platform::ScriptedMessageBoxes boxes({platform::IDOK});
            dlg.accept();
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("没有选择操作员！")});
        }
    }
}

TEST_F(FileLoginDlgTest, AFileThatIsNoYearFileIsNotTaken) {
    const QString file = MakeFile("甲/2026.hsd", 2026);
    // The name is that of a proper year file, 2027.hsd, so only the content can give the refusal
    // its reason.
    QFile junk(m_tmp.path() + "/甲/2027.hsd");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    junk.close();

    CTqzwFileDlg nothing("102", true, "hsd", QString(), 6, kFilter);
    nothing.show();
    EXPECT_FALSE(nothing.m_btnOk->isEnabled());
    EXPECT_FALSE(nothing.m_comboOperator->isEnabled());
    EXPECT_TRUE(nothing.m_editFileName->isReadOnly());

    nothing.OnFileNameChange(file);
    EXPECT_TRUE(nothing.m_btnOk->isEnabled());
    EXPECT_EQ(nothing.m_editFileName->text(), file);
    // No answer is queued because the refusal is silent; the last check of this test holds it to
    // that.
    platform::ScriptedMessageBoxes boxes;
    nothing.OnFileNameChange(junk.fileName());
    EXPECT_EQ(nothing.m_editFileName->text(), file); // back to the last good file
    // The session's path must go back together with the text shown, or OK would open a file other
    // than the one displayed.
    EXPECT_EQ(nothing.m_login.GetFilePath(), file);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(FileLoginDlgTest, PasswordAndNextTimeStyle) {
    const QString file = MakeFile("甲/2026.hsd", 2026, {{"105", "王五", HashPassword("k9")}});
    CLoginRequest request;
    request.strFile = file;
    request.strOperatorNo = "105";
    request.strExtension = "hsd";
    request.strFilter = kFilter;
    request.strRootDir = m_tmp.path();

    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    platform::ScriptedDialogs dialogs;
    // This runs while RunFileDialogLogin below shows its dialog; the first accept() has to leave
    // it open for the second try.
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CTqzwFileDlg &>(d);
        QTest::keyClicks(dlg.m_editPassword, "k8");
        dlg.accept(); // refused
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.focusWidget(), dlg.m_editPassword);
        // Emptied by hand so that the second try is k9 and not k8k9, whatever the refusal leaves
        // in the field.
        dlg.m_editPassword->clear();
        QTest::keyClicks(dlg.m_editPassword, "k9");
        dlg.m_checkLoginDlg->setChecked(true);
        dlg.accept();
    });
    CLoginDialogs impl;
    CLoginChoice choice;
    ASSERT_TRUE(impl.RunFileDialogLogin(request, choice));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("操作员口令不正确！")});
    EXPECT_EQ(choice.strFile, file);
    EXPECT_EQ(choice.strOperatorNo, "105");
    // The choice carries the password as typed, not the hash stored in the file.
    EXPECT_EQ(choice.strPassword, "k9");
    EXPECT_EQ(choice.nFileDialogMode, 0); // the login dialog next time
}

TEST_F(FileLoginDlgTest, SearchRunsTheAccountSetSearchAndTakesItsFile) {
    MakeFile("甲/2026.hsd", 2026);
    // This file and the 2024 one below share a folder, which makes them two years of one account
    // set: one row in the search's sets and two in its years.
    const QString far = MakeFile("远处/乙/2025.hsd", 2025);
    MakeFile("远处/乙/2024.hsd", 2024);
    // Fills the service slots that the fixture's SetUp emptied; TearDown puts the earlier ones
    // back.
    RegisterAdminServices();

    CTqzwFileDlg dlg("102", true, "hsd", m_tmp.path() + "/甲/2026.hsd", 6, kFilter);
    dlg.show();
    platform::ScriptedMessageBoxes boxes;
    platform::ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto *search = qobject_cast<CNewAccountSetDlg *>(&d);
        // A failed ASSERT leaves only this lambda, not the test, so the checks after the click
        // still run.
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->windowTitle(), QStringLiteral("建立新账套"));
        // The search is limited to this folder, so the set in 甲, which the dialog already has
        // open, is not among the results.
        search->m_editLocation->setText(m_tmp.path() + "/远处");
        search->m_btnSearch->click();
        ASSERT_EQ(search->m_listSets->count(), 1);
        search->m_listSets->setCurrentRow(0);
        ASSERT_EQ(search->m_listYears->count(), 2);
        EXPECT_EQ(search->m_listYears->currentItem()->text(), "2025"); // the latest
        search->accept();
    });
    // The scripted search dialog opens and closes within this click, so its result can be checked
    // on the next line.
    dlg.m_btnSearch->click();
    EXPECT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dlg.m_login.GetFilePath(), far);
    EXPECT_EQ(dlg.m_labelYear->text(), "2025");
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(FileLoginDlgTest, NewTakesTheFileJustCreated) {
    const QString made = MakeFile("甲/2026.hsd", 2026);
    QString suggested;
    // Stands in for the creation dialog and reports a file that already exists. The folder ends in
    // a slash and the year has no extension: folder, 2026 and .hsd together give the path in made.
    LoginServices().newYearFile = [&](QWidget *, const QString &offer, QString &folder, QString &year) {
        suggested = offer;
        folder = QFileInfo(made).path() + "/";
        year = "2026";
    };
    CTqzwFileDlg dlg(QString(), true, "hsd", QString(), 6, kFilter);
    dlg.show();
    ASSERT_TRUE(dlg.m_btnNew->isEnabled());
    dlg.m_btnNew->click();
    EXPECT_EQ(suggested, platform::DataRoot() + QStringLiteral("/账套1"));
    EXPECT_EQ(dlg.m_login.GetFilePath(), made);
    EXPECT_EQ(dlg.m_editFileName->text(), made);
    // No operator was remembered, so the second entry is taken, here 102 after 101.
    EXPECT_EQ(dlg.m_comboOperator->currentText(), QStringLiteral("102  ×××"));
}

} // namespace
