// The budget code widths and budget subject dialogs over a central file and two unit files,
// driven by clicks and keys, checked in the files, on screen and in the operation log.
#include "platform/message/ActionReport.h"
#include "tests/unified/UnifiedFixture.h"

#include "app/DbErrorText.h"
#include "app/LoginSession.h"
#include "platform/db/Database.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"
#include "unified/widgets/BudgetSubjectDlg.h"
#include "unified/widgets/CodeLengthDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using platform::ScriptedDialogs;
using platform::ScriptedMessageBoxes;

class UnifiedDialogsTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        platform::EmptyClipboard();
        // 103 keeps the 目节 table only; 104 both tables.
        for (const auto &[opno, rights] :
             {std::pair{"103", QStringList{QStringLiteral("0408")}},
              std::pair{"104", QStringList{QStringLiteral("0407"), QStringLiteral("0408")}}}) {
            Exec(*m_central, "Insert Into OPR(OPNO,NA,PSD) Values(?,'操作员','')", {QLatin1String(opno)});
            for (const QString &right : rights)
                Exec(*m_central, "Insert Into PWR(OPNO,PWR) Values(?,?)", {QLatin1String(opno), right});
        }
    }
    void TearDown() override {
        m_login.CloseDatabase();
        platform::EmptyClipboard();
    }
    const CLoginSession *Login(const char *opno) {
        m_login.CloseDatabase();
        EXPECT_TRUE(m_login.Open(m_central->GetName(), QLatin1String(opno), false, QStringLiteral("hsd")));
        m_login.LoadRights();
        return &m_login;
    }
    std::unique_ptr<CBudgetSubjectDlg> OpenSubjects(int kind, const char *opno = "104", int mode = 0,
                                                    const QString &start = QString()) {
        auto dlg = std::make_unique<CBudgetSubjectDlg>(m_central.get(), mode, kind, start,
                                                       CBudgetCodeWidths(), Login(opno), &m_log);
        dlg->show();
        return dlg;
    }
    static QStringList Rows(CBudgetSubjectDlg &dlg) {
        QStringList out;
        for (int row = 0; row < dlg.m_list.GetItemCount(); ++row)
            out << dlg.m_list.GetItemText(row, 0) + u' ' + dlg.m_list.GetItemText(row, 1);
        return out;
    }
    static void Select(CBudgetSubjectDlg &dlg, const QStringList &codes) {
        dlg.m_list.clearSelection();
        dlg.m_list.SelectItems(codes);
    }
    QStringList LogNotes() const {
        QStringList notes;
        for (const CRecordedLog::Row &row : m_log.rows)
            notes << QString::number(row.nOpId) + u' ' + row.note;
        return notes;
    }

    CLoginSession m_login;
    CRecordedLog m_log;
};

TEST_F(UnifiedDialogsTest, MujieTableIsEditedWithItsOwnRight) {
    auto mujie = OpenSubjects(1, "103");
    EXPECT_EQ(mujie->windowTitle(), QStringLiteral("目节科目表"));
    for (QPushButton *b : {mujie->m_btnNew, mujie->m_btnModify, mujie->m_btnDelete})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(mujie->m_list.IsCommandEnabled(ListCmd::New));

    auto lkx = OpenSubjects(0, "103");
    EXPECT_EQ(lkx->windowTitle(), QStringLiteral("类款项科目表"));
    for (QPushButton *b : {lkx->m_btnNew, lkx->m_btnModify, lkx->m_btnDelete})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    for (int id : {int(ListCmd::New), int(ListCmd::Delete), int(ListCmd::Paste), int(ListCmd::Cut)})
        EXPECT_FALSE(lkx->m_list.IsCommandEnabled(id)) << id;
}

TEST_F(UnifiedDialogsTest, PickModesReturnALeafOrAnySubject) {
    AddSubjects(*m_central, "Lkx", {"01", "0101", "02"});
    auto leaf = OpenSubjects(0, "103", 1);
    Select(*leaf, {"01"});
    QTest::keyClick(&leaf->m_list, Qt::Key_Return); // a group opens
    EXPECT_EQ(leaf->result(), 0);
    EXPECT_EQ(Rows(*leaf), QStringList{QStringLiteral("0101 科目0101")});
    QTest::keyClick(&leaf->m_list, Qt::Key_Return);
    EXPECT_EQ(leaf->result(), int(QDialog::Accepted));
    EXPECT_EQ(leaf->m_strCode, QStringLiteral("0101"));

    auto any = OpenSubjects(0, "103", 2);
    Select(*any, {"01"});
    QTest::keyClick(&any->m_list, Qt::Key_Return);
    EXPECT_EQ(any->result(), int(QDialog::Accepted));
    EXPECT_EQ(any->m_strCode, QStringLiteral("01"));
}

TEST_F(UnifiedDialogsTest, NewSubjectsUnderAParentWithTheirDigitsPadded) {
    AddSubjects(*m_central, "Lkx", {"01"});
    auto dlg = OpenSubjects(0, "104", 0, QStringLiteral("01"));
    EXPECT_EQ(Rows(*dlg), QStringList{QStringLiteral("01 科目01")});
    QTest::keyClick(&dlg->m_list, Qt::Key_Return); // into 01
    EXPECT_EQ(dlg->m_editParent->text(), QStringLiteral("01  科目01"));
    EXPECT_EQ(dlg->m_btnClose->text(), QStringLiteral("&X.后退"));

    QString suggested, typedName;
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    const auto enter = [](const char *digits, const char *name) {
        return [=](QDialog &d) {
            auto &edit = static_cast<CBudgetSubjectEditDlg &>(d);
            edit.m_editDigits->setText(QLatin1String(digits));
            edit.m_editName->setText(QString::fromUtf8(name));
            d.accept();
        };
    };
    dialogs
        .Then([&](QDialog &d) {
            auto &edit = static_cast<CBudgetSubjectEditDlg &>(d);
            suggested = edit.m_editDigits->text();
            QTest::keyClicks(edit.m_editName, QStringLiteral("a'b|c"));
            typedName = edit.m_editName->text();
            enter("0", "零")(d); // refused: the dialog stays open
            enter("5", "工资")(d);
        })
        .Reject();
    dlg->m_btnNew->click();
    EXPECT_EQ(suggested, QStringLiteral("01"));
    EXPECT_EQ(typedName, QStringLiteral("abc"));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("代码不合适!")});
    EXPECT_EQ(Rows(*dlg), QStringList{QStringLiteral("0105 工资")});
    EXPECT_EQ(LogNotes(), QStringList{QStringLiteral("405 增加科目：工资(05)")});

    // Back to the top level, on the row just left.
    dlg->m_btnClose->click();
    EXPECT_EQ(Rows(*dlg), QStringList{QStringLiteral("01 科目01")});
    EXPECT_EQ(dlg->m_btnClose->text(), QStringLiteral("&X.关闭"));
}

TEST_F(UnifiedDialogsTest, DeleteAndPasteWorkOnWholeSubtreesOfOneKind) {
    AddSubjects(*m_central, "Lkx", {"01", "0101", "02"});
    AddSubjects(*m_central, "Mujie", {"01"});
    AddP1(*m_central, 1, "01", 1, "02", "01", 1, 1);
    auto dlg = OpenSubjects(0);
    platform::ScopedActionReports reports;
    // A referenced subject with siblings stays.
    Select(*dlg, {"02"});
    {
        ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        dlg->m_btnDelete->click();
        EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("“02”已被引用，不能删除！"));
    }
    // A copy onto itself gets the next free code; a 类款项 copy never reaches the 目节 table.
    Select(*dlg, {"01"});
    dlg->m_list.OnCommand(ListCmd::Copy);
    dlg->m_list.OnCommand(ListCmd::Paste);
    EXPECT_EQ(Column(*m_central, "Select KNO&NA From Lkx Where KNO Like '03*' Order By KNO"),
              QStringLiteral("03复件：科目01 0301科目0101"));
    auto mujie = OpenSubjects(1);
    mujie->m_list.OnCommand(ListCmd::Paste);
    EXPECT_EQ(Column(*m_central, "Select KNO From Mujie"), QStringLiteral("01"));

    Select(*dlg, {"03"});
    {
        ScriptedMessageBoxes boxes({platform::IDYES});
        dlg->m_btnDelete->click();
    }
    EXPECT_EQ(Rows(*dlg), QStringList({QStringLiteral("01 科目01"), QStringLiteral("02 科目02")}));
    EXPECT_EQ(LogNotes(),
              QStringList({QStringLiteral("405 复制：科目：01->03"), QStringLiteral("405 删除科目：03")}));
    // What went and what came is said once each; the refused delete says only its refusal.
    EXPECT_EQ(reports.Texts(), QStringList({QStringLiteral("“02”已被引用，不能删除！"),
                                            QStringLiteral("已粘贴预算科目：03"),
                                            QStringLiteral("已删除预算科目：03 复件：科目01")}));
}

// A parent goes with the subjects below it, so only while they are the ones the list read with
// it: after another copy added 0102 under 01 the delete leaves all three; read again, the list's
// delete takes 01 with both.
TEST_F(UnifiedDialogsTest, DeleteOfAParentTakesOnlyTheSubjectsTheListReadBelowIt) {
    AddSubjects(*m_central, "Lkx", {"01", "0101", "02"});
    auto dlg = OpenSubjects(0);
    Select(*dlg, {"01"});
    AddSubjects(*m_central, "Lkx", {"0102"});
    {
        ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        dlg->m_btnDelete->click();
        EXPECT_EQ(boxes.Texts().value(1),
                  QStringLiteral("类款项科目01 科目01已被其他窗口或其他程序修改或删除，未删除！"));
    }
    EXPECT_EQ(Column(*m_central, "Select KNO From Lkx Order By KNO"), QStringLiteral("01 0101 0102 02"));
    dlg->FillList();
    Select(*dlg, {"01"});
    {
        ScriptedMessageBoxes boxes({platform::IDYES});
        dlg->m_btnDelete->click();
        EXPECT_EQ(boxes.Texts().size(), 1);
    }
    EXPECT_EQ(Column(*m_central, "Select KNO From Lkx Order By KNO"), QStringLiteral("02"));
    EXPECT_EQ(Rows(*dlg), QStringList{QStringLiteral("02 科目02")});
}

// A new code typed onto a taken one, and a code changed onto a taken one, are refused with no
// write lock held (a box under the lock fails the test by itself), and nothing changes.
TEST_F(UnifiedDialogsTest, ATakenCodeIsRefusedWithNoLockHeld) {
    AddSubjects(*m_central, "Lkx", {"01", "02"});
    AddP1(*m_central, 1, "01", 1, "01", "", 1, 5);
    auto dlg = OpenSubjects(0);
    const auto enter = [](const char *digits) {
        return [=](QDialog &d) {
            auto &edit = static_cast<CBudgetSubjectEditDlg &>(d);
            edit.m_editDigits->clear();
            QTest::keyClicks(edit.m_editDigits, QLatin1String(digits));
            edit.m_editName->clear();
            QTest::keyClicks(edit.m_editName, QStringLiteral("New"));
            d.accept(); // refused: the dialog stays open, then is cancelled
        };
    };
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_FALSE(m_central->InTransaction()); });
    dialogs.Then(enter("02"));
    dlg->m_btnNew->click();
    Select(*dlg, {"01"});
    dialogs.Then(enter("02"));
    dlg->m_btnModify->click();
    EXPECT_EQ(boxes.Texts(), (QStringList{QStringLiteral("产生重码，不能插入！"),
                                          QStringLiteral("目标代码“02”产生重码，不能修改！")}));
    EXPECT_EQ(dialogs.LeftOpen(), 2);
    EXPECT_EQ(Column(*m_central, "Select KNO&NA From Lkx Order By KNO"), QStringLiteral("01科目01 02科目02"));
    EXPECT_EQ(Column(*m_central, "Select KNO1 From P1"), QStringLiteral("01"));
    EXPECT_TRUE(LogNotes().isEmpty());
}

// A new subject goes only under the parent the list showed: with the dialog open under 01, another
// program deletes 01, or makes another 01; S.确认 stores nothing, says why with no lock held, and
// leaves the "未存盘" line, the dialog kept open.
TEST_F(UnifiedDialogsTest, ANewSubjectGoesOnlyUnderTheParentShown) {
    const struct Case {
        const char *meanwhile;
        const char *stored;
    } cases[] = {
        {"Delete From Lkx Where KNO='01'", "02科目02"},
        {"Update Lkx Set NA='外交' Where KNO='01'", "01外交 02科目02"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.meanwhile);
        Exec(*m_central, "Delete From Lkx");
        AddSubjects(*m_central, "Lkx", {"01", "02"});
        auto dlg = OpenSubjects(0, "104", 0, QStringLiteral("01"));
        QTest::keyClick(&dlg->m_list, Qt::Key_Return); // into 01
        ScriptedDialogs dialogs;
        ScriptedMessageBoxes boxes;
        boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_FALSE(m_central->InTransaction()); });
        platform::ScopedActionReports reports;
        dialogs.Then([&](QDialog &d) {
            auto &edit = static_cast<CBudgetSubjectEditDlg &>(d);
            edit.m_editName->setText(QStringLiteral("新项"));
            Exec(*m_central, c.meanwhile);
            d.accept();
        });
        dlg->m_btnNew->click();
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("上级科目01 科目01已被其他窗口或其他程序修改或删除，未存盘！")});
        EXPECT_EQ(reports.Texts(), (QStringList{QStringLiteral("上级科目01 科目01已被其他窗口或其他程序修改或删除，未存盘！"),
                                                QStringLiteral("未存盘：类款项科目0101 新项")}));
        EXPECT_EQ(dialogs.LeftOpen(), 1);
        EXPECT_EQ(Column(*m_central, "Select KNO&NA From Lkx Order By KNO"), QString::fromUtf8(c.stored));
    }
    EXPECT_TRUE(LogNotes().isEmpty());
}

// 修改 writes only what its operator changed: an OK that changed nothing writes and logs nothing and
// says so; a new name is stored and said. A subject another window renamed while the dialog was open
// is not the one typed over: the change is refused and the other window's name stays.
TEST_F(UnifiedDialogsTest, AModifyWritesOnlyWhatItsOperatorChanged) {
    AddSubjects(*m_central, "Lkx", {"01", "0101", "0102"});
    auto dlg = OpenSubjects(0, "104", 0, QStringLiteral("01"));
    QTest::keyClick(&dlg->m_list, Qt::Key_Return); // into 01
    const auto change = [&](const char *digits, const char *name, const char *meanwhile = nullptr) {
        ScriptedDialogs dialogs;
        dialogs.Then([=, this](QDialog &d) {
            auto &edit = static_cast<CBudgetSubjectEditDlg &>(d);
            if (digits)
                edit.m_editDigits->setText(QLatin1String(digits));
            if (name)
                edit.m_editName->setText(QString::fromUtf8(name));
            if (meanwhile)
                Exec(*m_central, meanwhile);
            d.accept();
        });
        dlg->m_btnModify->click();
    };
    platform::ScopedActionReports reports;
    Select(*dlg, {"0102"});
    change(nullptr, nullptr);
    EXPECT_TRUE(LogNotes().isEmpty());
    change(nullptr, "办公费");
    Select(*dlg, {"0102"});
    {
        ScriptedMessageBoxes boxes;
        change("03", nullptr, "Update Lkx Set NA='公用经费' Where KNO='0102'");
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral(
                                     "类款项科目0102 办公费已被其他窗口或其他程序修改或删除，未存盘！")});
    }
    EXPECT_EQ(Column(*m_central, "Select KNO&NA From Lkx Order By KNO"),
              QStringLiteral("01科目01 0101科目0101 0102公用经费"));
    EXPECT_EQ(reports.Texts(), (QStringList{QStringLiteral("未存盘：类款项科目0102 科目0102（未修改）"),
                                            QStringLiteral("已存盘：类款项科目0102 办公费"),
                                            QStringLiteral("类款项科目0102 办公费已被其他窗口或其他程序修改或删除，未存盘！"),
                                            QStringLiteral("未存盘：类款项科目0103 办公费")}));
    EXPECT_EQ(LogNotes(), (QStringList{QStringLiteral("405 修改科目：办公费(02)")}));
}

// An outcome naming subjects reads those alone. Under 01, 0102 changed or deleted, or 0103 added, is
// put in its place; 010102 added below 0101 changes no row but goes with 0101's delete; 02, on
// another branch, changes nothing shown; the other rows keep their items, and 0104 renamed behind
// the list's back, named by no outcome, stays as listed. An outcome naming none, or the parent
// shown, reads the level whole. The list's own
// delete of 0101 then takes what is stored below it, with no false refusal, and reads again only
// what it deleted.
TEST_F(UnifiedDialogsTest, AnOutcomeNamingSubjectsReadsThoseSubjectsAlone) {
    const QString unseen = QStringLiteral("0104 科目0104");
    const struct Case {
        const char *name;
        const char *change; // behind the list's back, then named by the outcome
        QStringList keys;
        QStringList rows; // the level's rows after the outcome
        QString parent;   // the parent as shown after it
    } cases[] = {
        {"changed",
         "Update Lkx Set NA='改名' Where KNO='0102'",
         {"0102"},
         {"0101 科目0101", "0102 改名", unseen},
         "01  科目01"},
        {"deleted", "Delete From Lkx Where KNO='0102'", {"0102"}, {"0101 科目0101", unseen}, "01  科目01"},
        {"added",
         "Insert Into Lkx(KNO,NA) Values('0103','新项')",
         {"0103"},
         {"0101 科目0101", "0102 科目0102", "0103 新项", unseen},
         "01  科目01"},
        {"below",
         "Insert Into Lkx(KNO,NA) Values('010102','新目')",
         {"010102"},
         {"0101 科目0101", "0102 科目0102", unseen},
         "01  科目01"},
        {"another branch",
         "Update Lkx Set NA='外交' Where KNO='02'",
         {"02"},
         {"0101 科目0101", "0102 科目0102", unseen},
         "01  科目01"},
        {"none",
         "Update Lkx Set NA='改名' Where KNO='0102'",
         {},
         {"0101 科目0101", "0102 改名", "0104 暗改"},
         "01  科目01"},
        {"parent",
         "Update Lkx Set NA='外交' Where KNO='01'",
         {"01"},
         {"0101 科目0101", "0102 科目0102", "0104 暗改"},
         "01  外交"},
    };
    constexpr int kMark = Qt::UserRole + 1000; // set on the rows first read
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(*m_central, "Delete From Lkx");
        AddSubjects(*m_central, "Lkx", {"01", "0101", "010101", "0102", "0104", "02"});
        auto dlg = OpenSubjects(0, "104", 0, QStringLiteral("0101"));
        ASSERT_EQ(Rows(*dlg), (QStringList{"0101 科目0101", "0102 科目0102", unseen}));
        for (int row = 0; row < dlg->m_list.GetItemCount(); ++row)
            dlg->m_list.topLevelItem(row)->setData(0, kMark, true);
        Exec(*m_central, c.change);
        Exec(*m_central, "Update Lkx Set NA='暗改' Where KNO='0104'");
        platform::ReportWriteOutcome({BudgetSubjectRows(0), c.keys, QString()});
        EXPECT_EQ(Rows(*dlg), c.rows);
        EXPECT_EQ(dlg->m_editParent->text(), c.parent);
        const bool whole = c.keys.isEmpty() || c.keys.contains("01");
        const auto itemsKept = [&] {
            for (int row = 0; row < dlg->m_list.GetItemCount(); ++row) {
                // A row named may keep its item when it stays at its place; every other row keeps
                // its item unless the list was read whole.
                const QString code = dlg->m_list.GetItemText(row, 0);
                if (whole || !c.keys.contains(code)) {
                    EXPECT_EQ(dlg->m_list.topLevelItem(row)->data(0, kMark).toBool(), !whole)
                        << code.toStdString();
                }
            }
        };
        itemsKept();
        // What a delete compares is what is stored below the level, but for the change no outcome named.
        QStringList listed;
        for (const CTqsx &subject : std::as_const(dlg->m_listedTree))
            listed << subject.KNO + u' ' + subject.NA;
        QString stored = Column(*m_central, "Select KNO&' '&NA From Lkx Where KNO Like '01*' Order By KNO");
        if (!whole)
            stored.replace(QStringLiteral("0104 暗改"), unseen);
        EXPECT_EQ(listed.join(u' '), stored);

        Select(*dlg, {"0101"});
        {
            ScriptedMessageBoxes boxes({platform::IDYES});
            dlg->m_btnDelete->click();
            EXPECT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join(u'|').toStdString();
        }
        EXPECT_EQ(Count(*m_central, "Select Count(*) From Lkx Where KNO Like '0101*'"), 0);
        EXPECT_EQ(Rows(*dlg), c.rows.mid(1));
        QStringList selected;
        dlg->m_list.GetSelectedKeys(selected);
        EXPECT_EQ(selected, QStringList{c.rows.at(1).left(4)});
        itemsKept();
    }
}

// The list's own delete and paste read again the subjects they wrote. A delete that removes a
// level (0201 is 02's only child, and a subject below it is referenced) shows in its place the
// subjects it moved up, the first selected; a copy of 0202 pasted onto itself comes in as 0203,
// selected, and the rows left keep their items. What a later delete compares follows each.
TEST_F(UnifiedDialogsTest, TheListsOwnDeleteAndPasteShowTheSubjectsTheyWrote) {
    AddSubjects(*m_central, "Lkx", {"01", "02", "0201", "020101", "020102"});
    AddP1(*m_central, 1, "01", 1, "020101", "", 1, 1);
    auto dlg = OpenSubjects(0, "104", 0, QStringLiteral("0201"));
    ASSERT_EQ(Rows(*dlg), QStringList{"0201 科目0201"});
    const auto listedAsStored = [&] {
        QStringList listed;
        for (const CTqsx &subject : std::as_const(dlg->m_listedTree))
            listed << subject.KNO + u' ' + subject.NA;
        EXPECT_EQ(listed.join(u' '),
                  Column(*m_central, "Select KNO&' '&NA From Lkx Where KNO Like '02*' Order By KNO"));
    };
    const auto selected = [&] {
        QStringList codes;
        dlg->m_list.GetSelectedKeys(codes);
        return codes;
    };
    Select(*dlg, {"0201"});
    {
        ScriptedMessageBoxes boxes({platform::IDYES});
        dlg->m_btnDelete->click();
        EXPECT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join(u'|').toStdString();
    }
    EXPECT_EQ(Rows(*dlg), (QStringList{"0201 科目020101", "0202 科目020102"}));
    EXPECT_EQ(selected(), QStringList{"0201"});
    EXPECT_EQ(Column(*m_central, "Select KNO1 From P1"), QStringLiteral("0201"));
    listedAsStored();

    constexpr int kMark = Qt::UserRole + 1000;
    for (int row = 0; row < dlg->m_list.GetItemCount(); ++row)
        dlg->m_list.topLevelItem(row)->setData(0, kMark, true);
    Select(*dlg, {"0202"});
    dlg->m_list.OnCommand(ListCmd::Copy);
    dlg->m_list.OnCommand(ListCmd::Paste);
    EXPECT_EQ(Rows(*dlg), (QStringList{"0201 科目020101", "0202 科目020102", "0203 复件：科目020102"}));
    EXPECT_EQ(selected(), QStringList{"0203"});
    EXPECT_TRUE(dlg->m_list.topLevelItem(0)->data(0, kMark).toBool());
    EXPECT_TRUE(dlg->m_list.topLevelItem(1)->data(0, kMark).toBool());
    listedAsStored();
}

TEST_F(UnifiedDialogsTest, CodeLengthChangeRecodesEveryFileAndShowsTheNewWidth) {
    AddSubjects(*m_central, "Lkx", {"01", "0102"});
    AddP1(*m_unit1, 0, "01", 1, "0102", "", 1, 1);
    CTgDataType module;
    CCodeLengthDlg dlg(*m_central, &module);
    dlg.show();
    const auto widthOf = [&](int row) { return dlg.m_list.GetItemText(row, 1); };
    ASSERT_EQ(dlg.m_list.GetItemCount(), 5);
    EXPECT_EQ(dlg.m_list.GetItemText(1, 0), QStringLiteral("款"));
    EXPECT_FALSE(dlg.m_list.IsCommandEnabled(ListCmd::New));
    EXPECT_FALSE(dlg.m_list.IsCommandEnabled(ListCmd::Delete));

    dlg.m_list.clearSelection();
    dlg.m_list.SelectItemByText(QStringLiteral("款"), false);
    QString label;
    ScriptedDialogs dialogs;
    const auto width = [&](const char *text) {
        return [&, text](QDialog &d) {
            auto &edit = static_cast<CCodeLengthEditDlg &>(d);
            label = edit.m_editLabel->text();
            edit.m_editWidth->setText(QLatin1String(text));
            d.accept();
        };
    };
    dialogs.Then([&](QDialog &d) {
        width("9")(d); // refused: the dialog stays open
        width("3")(d);
    });
    ScriptedMessageBoxes boxes({platform::IDOK, platform::IDYES});
    dlg.m_btnModify->click();
    EXPECT_EQ(label, QStringLiteral("“款”科目代码长度："));
    EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("“款”科目代码长度\n\n\t其值范围应在：1～6之间！"));
    EXPECT_EQ(widthOf(1), QStringLiteral("3"));
    EXPECT_EQ(module.SumCodeWidths({0, 1}), 5);
    EXPECT_EQ(Column(*m_central, "Select KNO From Lkx Order By KNO"), QStringLiteral("01 01002"));
    EXPECT_EQ(Column(*m_unit1, "Select KNO1 From P1"), QStringLiteral("01002"));
}

// The central file held by another connection when the new width is to be stored: the program's
// busy question is answered 取消, and the dialog stays open with the typed width; once the file
// is free, OK stores it.
TEST_F(UnifiedDialogsTest, CodeLengthOnAHeldCentralFileKeepsTheTypedWidth) {
    AddSubjects(*m_central, "Lkx", {"01", "0102"});
    struct AsTheProgramAsks {
        AsTheProgramAsks() {
            platform::SetDbErrorWording(&DbErrorText);
            platform::SetDbErrorHandler(&AskRetryWhenBusy);
        }
        ~AsTheProgramAsks() {
            platform::SetDbErrorHandler(nullptr);
            platform::SetDbErrorWording(nullptr);
        }
    } asked;
    CTgDataType module;
    CCodeLengthDlg dlg(*m_central, &module);
    dlg.show();
    dlg.m_list.clearSelection();
    dlg.m_list.SelectItemByText(QStringLiteral("款"), false);
    platform::Database holder;
    holder.OpenForeign(m_central->GetName());
    platform::MarkAsAnotherCopy(holder);
    holder.BeginTrans();
    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &edit = static_cast<CCodeLengthEditDlg &>(d);
        edit.m_editWidth->setText(QStringLiteral("3"));
        {
            ScriptedMessageBoxes boxes({platform::IDYES, platform::IDCANCEL});
            d.accept();
            EXPECT_EQ(boxes.Texts().value(1), DbBusyText());
        }
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(edit.m_editWidth->text(), QStringLiteral("3"));
        EXPECT_EQ(Column(*m_central, "Select KNO From Lkx Order By KNO"), QStringLiteral("01 0102"));
        holder.Rollback();
        ScriptedMessageBoxes boxes({platform::IDYES});
        d.accept();
        EXPECT_FALSE(d.isVisible());
    });
    dlg.m_btnModify->click();
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(dlg.m_list.GetItemText(1, 1), QStringLiteral("3"));
    EXPECT_EQ(Column(*m_central, "Select KNO From Lkx Order By KNO"), QStringLiteral("01 01002"));
}

} // namespace
