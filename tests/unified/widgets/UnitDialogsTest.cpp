// The windows of units, items, item links, their check and subject links over a central file
// and two unit files, driven by clicks and keys and checked in the files and on screen.
#include "tests/unified/UnifiedFixture.h"

#include "app/LoginSession.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/RecordedLog.h"
#include "tests/unified/ChartTables.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "unified/IncomeItems.h"
#include "unified/ItemLinks.h"
#include "unified/SubLedgerUnits.h"
#include "unified/widgets/BudgetSubjectDlg.h"
#include "unified/widgets/CodeLengthDlg.h"
#include "unified/widgets/SubjectLinkDlg.h"
#include "unified/widgets/TgItemDlg.h"
#include "unified/widgets/TgItemLinkDlg.h"
#include "unified/widgets/TgLinkCheckDlg.h"
#include "unified/widgets/TgUnitDlg.h"
#include "unified/widgets/UnitSubjectPicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <functional>

namespace {

// Rows no list here shows.
constexpr platform::RowKind kOtherRows{u"其他行"};

using platform::ScriptedDialogs;
using platform::ScriptedMessageBoxes;

// The central file keeps this module's data in SysCsTab, told apart by Cs. As the statements in
// these tests show, 9101 holds units (CsN number, CsNa name, CsVal folder) and 9102 holds items.
// 9103 and 9104 hold the two halves of an item's link, with the item in CsN and the unit in CsNa:
// for item 1 in unit 1, '401' under 9103 and '010101' under 9104. 9108 holds subject links, with
// the unit in CsN.
class UnitDialogsTest : public UnifiedFixture {
protected:
    // The base SetUp has to run first, because everything after it writes into m_central, m_unit1
    // and m_unit2. The clipboard outlives a test, so it is emptied here and again in TearDown;
    // otherwise a copy left by one test could enable Paste in the next.
    void SetUp() override {
        UnifiedFixture::SetUp();
        platform::EmptyClipboard();
        // 105 keeps units, items and links; 106 only looks.
        Exec(*m_central, "Insert Into OPR(OPNO,NA,PSD) Values('105','操作员','')");
        // Operator 106 gets no PWR row at all, which lets the pick-mode test show that choosing a
        // unit needs no editing right while New stays disabled.
        Exec(*m_central, "Insert Into OPR(OPNO,NA,PSD) Values('106','查看','')");
        // Rights are read by LoadRights during Login, so a test that needs another one (0407 or
        // 0420 below) inserts it before it calls Login.
        for (const char *right : {"0404", "0405", "0406"})
            Exec(*m_central, "Insert Into PWR(OPNO,PWR) Values('105',?)", {QLatin1String(right)});
        // Both units get the same two subjects, so a link made in unit 1 can be pasted into unit 2
        // and still name a subject of that unit's chart.
        AddChart(*m_unit1, {"401", "501"});
        AddChart(*m_unit2, {"401", "501"});
        // One chain of three levels, two digits each: the links below use the lowest code, 010101,
        // and the budget subject list shows the single top row 01.
        AddSubjects(*m_central, "Lkx", {"01", "0101", "010101"});
        AddSubjects(*m_central, "Mujie", {"05", "0501"});
    }
    // The picker is set globally and one test installs a lambda that captures its own locals by
    // reference, so it must be taken out before another test can call it. The login is closed
    // here, after the dialogs, which are locals of the test body, are gone.
    void TearDown() override {
        SetUnitSubjectPicker(nullptr);
        m_login.CloseDatabase();
        platform::EmptyClipboard();
    }
    // Returns the one m_login each time, so a second call closes and reopens the login that
    // dialogs already on screen point to; the tests that do so keep the same operator. The result
    // is checked with EXPECT because the ASSERT macros need a function returning void.
    const CLoginSession *Login(const char *opno) {
        m_login.CloseDatabase();
        EXPECT_TRUE(m_login.Open(m_central->GetName(), QLatin1String(opno), false, QStringLiteral("hsd")));
        m_login.LoadRights();
        return &m_login;
    }
    // One string per row with all columns joined by a bar, so an empty cell stays visible:
    // "1|工资||" is item 1 with neither a subject nor a budget code.
    static QStringList Rows(const CTqListCtrl &list) {
        QStringList out;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < list.columnCount(); ++col)
                cells << list.GetItemText(row, col);
            out << cells.join(u'|');
        }
        return out;
    }
    // Clearing first makes the given keys the whole selection, whatever was selected before.
    static void Select(CTqListCtrl &list, const QStringList &keys) {
        list.clearSelection();
        list.SelectItems(keys);
    }

    // Must outlive the dialogs, which keep the pointer returned by Login.
    CLoginSession m_login;
    // Rows pile up over a whole test, so a test with several commands looks at the last row or at
    // the growth since a noted size.
    CRecordedLog m_log;
};

// Runs New with one refused and one accepted number, then closes the window and looks into unit
// 1's own file. The refused accept() returns with the edit dialog still open, which is why a
// single script step can correct the number and accept again; the Reject step answers the dialog
// that follows the stored unit.
TEST_F(UnitDialogsTest, UnitsAreAddedAndClosingWritesEachUnitsOwnRows) {
    CTgUnitDlg dlg(m_central.get(), 0, Login("105"), &m_log);
    dlg.show();
    EXPECT_EQ(dlg.m_editFile->text(), m_central->GetName());
    // The columns are number, folder, name and code; neither unit of the fixture has a code, so
    // both rows end in an empty cell.
    EXPECT_EQ(Rows(dlg.m_list),
              (QStringList{"1|" + Folder("unit1") + "|一号单位|", "2|" + Folder("unit2") + "|二号单位|"}));
    // Mode 0 picks nothing.
    QTest::keyClick(&dlg.m_list, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());

    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    dialogs
        .Then([](QDialog &d) {
            // The cast is unchecked, so the steps of a script must follow the order in which the
            // commands open their dialogs.
            auto &edit = static_cast<CTgUnitEditDlg &>(d);
            EXPECT_EQ(edit.m_editName->text(), QStringLiteral("二号单位")); // from the selected unit
            edit.m_editNumber->setText(QStringLiteral("2"));
            d.accept(); // refused: the number exists
            edit.m_editNumber->setText(QStringLiteral("3"));
            edit.m_editName->setText(QStringLiteral("三号单位"));
            edit.m_editFolder->setText(QString());
            edit.m_editCode->setText(QStringLiteral("C3"));
            d.accept();
        })
        .Reject();
    Select(dlg.m_list, {"2"});
    dlg.m_list.OnCommand(ListCmd::New);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("序号：“2” 已存在，重输入一个数")});
    EXPECT_EQ(dlg.m_list.GetItemCount(), 3);
    EXPECT_EQ(Rows(dlg.m_list).value(2), QStringLiteral("3||三号单位|C3"));
    // The selection moves from unit 2 to the unit just added, the third row.
    EXPECT_EQ(listsupport::FirstSelectedRow(&dlg.m_list), 2);

    // Closing with Escape writes each unit's own rows into its file.
    Exec(*m_unit1, "Delete From SysCsTab Where Cs=9100");
    // The row with Cs=9100 was deleted from unit 1 just before, so finding it again below proves
    // that closing wrote it and that it is not left over from the setup.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    // Ordered by Cs, 9100 comes first with the central folder and 9101 second with the unit's own
    // folder. Units 2 and 3 do not appear: a unit's file receives its own row, not the whole list.
    EXPECT_EQ(Column(*m_unit1, "Select CsN&'|'&CsVal From SysCsTab Where Cs=9101 Or Cs=9100 Order By Cs"),
              QStringLiteral("1|") + Folder("central") + QStringLiteral(" 1|") + Folder("unit1"));
}

// Mode 1 accepts exactly one unit, mode 2 several. The chosen numbers come back in m_strResult,
// joined by semicolons when there is more than one: units 1 and 2 give "1;2".
TEST_F(UnitDialogsTest, PickModesReturnTheSelectedUnits) {
    CTgUnitDlg one(m_central.get(), 1, Login("106"), nullptr);
    one.show();
    EXPECT_FALSE(one.m_list.IsCommandEnabled(ListCmd::New));
    // With both units selected Open does nothing in mode 1; the window stays for the operator to
    // narrow the selection, as the next lines do.
    one.m_list.SelectAll();
    one.m_btnOpen->click(); // one unit only
    EXPECT_TRUE(one.isVisible());
    Select(one.m_list, {"2"});
    one.m_btnOpen->click();
    EXPECT_EQ(one.result(), int(QDialog::Accepted));
    EXPECT_EQ(one.m_strResult, QStringLiteral("2"));

    CTgUnitDlg many(m_central.get(), 2, Login("106"), nullptr);
    many.show();
    many.m_list.SelectAll();
    QTest::keyClick(&many.m_list, Qt::Key_Return);
    EXPECT_EQ(many.m_strResult, QStringLiteral("1;2"));
}

// Choosing the balance kind resets the depth to its first entry and disables that combo, so the
// stored item reads 到项 although another depth was chosen before.
TEST_F(UnitDialogsTest, ABalanceItemIsLockedToItsLevel) {
    CTgItemDlg dlg(m_central.get(), 0, Login("105"), &m_log);
    dlg.show();
    ScriptedDialogs dialogs;
    bool depthLocked = false;
    dialogs
        .Then([&](QDialog &d) {
            auto &edit = static_cast<CTgItemEditDlg &>(d);
            // No item is stored yet, so the number offered is 1.
            EXPECT_EQ(edit.m_editNumber->text(), QStringLiteral("1"));
            edit.m_editName->setText(QStringLiteral("上年结余"));
            // The depth is first moved off entry 0. Without this, finding index 0 later would
            // prove nothing, since the combo could simply have kept its starting value.
            edit.m_comboDepth->setCurrentIndex(1);
            edit.m_comboKind->setCurrentIndex(2);
            // QComboBox sends activated for a user's choice and not for setCurrentIndex, so the
            // test sends it by hand to run the dialog's handler.
            emit edit.m_comboKind->activated(2);
            // Read while the edit dialog is still open and kept in a local, because the dialog is
            // finished by the time OnCommand returns.
            depthLocked = !edit.m_comboDepth->isEnabled() && edit.m_comboDepth->currentIndex() == 0;
            d.accept();
        })
        .Reject();
    dlg.m_list.OnCommand(ListCmd::New);
    EXPECT_TRUE(depthLocked);
    EXPECT_EQ(Rows(dlg.m_list), QStringList{QStringLiteral("1|结余|上年结余|到项")});
    // Exactly one row in the log: the stored item is logged and the rejected dialog that follows
    // adds nothing.
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{403, QString()}}));
}

// A long walk in which each stage relies on the data left by the one before: link two items in
// unit 1, copy both to unit 2, cut one back, generate detail subjects in both charts, then check
// the links after a chart has lost a subject. Moving or dropping a stage changes what later ones
// find.
TEST_F(UnitDialogsTest, LinksAreEditedCopiedToAnotherUnitAndChecked) {
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'工资','10')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,2,'办公','11')");
    CTgItemLinkDlg dlg(m_central.get(), 0, CBudgetCodeWidths(), Login("105"), &m_log);
    dlg.show();
    EXPECT_EQ(dlg.m_comboUnit->currentText(), QStringLiteral("1  一号单位"));
    // The rows of this list are the items themselves, so a link is entered by modifying an item's
    // row and New has no meaning here.
    EXPECT_FALSE(dlg.m_list.IsCommandEnabled(ListCmd::New));

    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    // Builds a script step for one subject. The inner lambda takes the pointer by value, since it
    // runs after link() has returned; the string literals it points to live on.
    const auto link = [](const char *subject) {
        return [subject](QDialog &d) {
            auto &edit = static_cast<CTgItemLinkEditDlg &>(d);
            edit.m_editSubject->setText(QLatin1String(subject));
            edit.m_editBudget->setText(QStringLiteral("010101"));
            d.accept();
        };
    };
    // Two steps for two dialogs, the first opened by Return on item 1 and the second by the Modify
    // command on item 2.
    dialogs.Then(link("401")).Then(link("501"));
    Select(dlg.m_list, {"1"});
    QTest::keyClick(&dlg.m_list, Qt::Key_Return);
    Select(dlg.m_list, {"2"});
    dlg.m_list.OnCommand(ListCmd::Modify);
    EXPECT_EQ(Rows(dlg.m_list), (QStringList{"1|工资|401|010101", "2|办公|501|010101"}));

    // Copied from unit 1 and pasted into unit 2.
    dlg.m_list.SelectAll();
    // The copy remembers unit 1 as its source: after the combo has moved to unit 2, the paste
    // report still names unit 1 and the two items.
    dlg.m_list.OnCommand(ListCmd::Copy);
    dlg.m_comboUnit->setCurrentIndex(1);
    emit dlg.m_comboUnit->activated(1);
    // Unit 2 lists the same items with empty link cells, which shows that links are kept per unit
    // while the items are common to both.
    EXPECT_EQ(Rows(dlg.m_list), (QStringList{"1|工资||", "2|办公||"}));
    {
        // The paste says what it brought, in the status bar and the information box.
        platform::ScopedActionReports reports;
        dlg.m_list.OnCommand(ListCmd::Paste);
        EXPECT_EQ(reports.Texts(),
                  QStringList{QStringLiteral("已将单位1的2个收支项目关联粘贴到单位2：项目1、2")});
    }
    EXPECT_EQ(Rows(dlg.m_list), (QStringList{"1|工资|401|010101", "2|办公|501|010101"}));
    // A cut moves a link once: back from unit 2 to unit 1, and the clipboard is empty after.
    Select(dlg.m_list, {"2"});
    dlg.m_list.OnCommand(ListCmd::Cut);
    dlg.m_comboUnit->setCurrentIndex(0);
    emit dlg.m_comboUnit->activated(0);
    // Unit 1 still has its own link for item 2 from the first stage. Both halves of it are
    // removed, so the cut link has an empty place to land in.
    Exec(*m_central, "Delete From SysCsTab Where (Cs=9103 Or Cs=9104) And CsN=2 And CsNa='1'");
    dlg.m_list.OnCommand(ListCmd::Paste);
    // Paste being disabled shows that the cut was used up; a second paste of the same link is not
    // possible.
    EXPECT_FALSE(dlg.m_list.IsCommandEnabled(ListCmd::Paste));
    // The source side of the move: unit 2 no longer has a subject stored for item 2.
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9103 And CsN=2 And CsNa='2'"), 0);
    dlg.m_comboUnit->setCurrentIndex(1);
    emit dlg.m_comboUnit->activated(1);
    EXPECT_EQ(Rows(dlg.m_list), (QStringList{"1|工资|401|010101", "2|办公||"}));
    // Gives unit 2 its link for item 2 back, this time through CItemLinks and not the dialog, so
    // that both units link 501 when the detail subjects are generated. SaveLink works on what
    // LoadLinks read, hence the two calls in this order.
    CItemLinks links(*m_central, CBudgetCodeWidths(), nullptr);
    CLoadedItemLinks loaded = links.LoadLinks({2}, 2);
    ASSERT_TRUE(links.SaveLink(loaded, "501", "010101", m_unit2.get()));

    // The detail subjects go into both units' charts.
    dlg.m_btnGenerate->click();
    // Both charts are expected to hold the same two new subjects under 501, whichever unit the
    // combo shows at the moment.
    for (platform::Database *unit : {m_unit1.get(), m_unit2.get()})
        EXPECT_EQ(Column(*unit, "Select KNO From SUBT Where KNO Like '501-*' Order By KNO"),
                  QStringLiteral("501-5 501-5-1"));
    // None of the edits, pastes or the generation raised a box, so the box expected further down
    // can only come from the link check.
    EXPECT_TRUE(boxes.Texts().isEmpty());

    // The check of unit 2 lists a subject that has left its chart.
    Exec(*m_unit2, "Delete From SUBT Where KNO='401'");
    CTgLinkCheckDlg check(m_central.get(), CBudgetCodeWidths(), &m_log);
    check.show();
    // Unlike the link dialog's combo, this one is moved without sending activated; the check works
    // on the current index.
    check.m_comboUnit->setCurrentIndex(1);
    check.m_btnCheck->click();
    // 401 was deleted from unit 2's chart while item 1 still links to it, so the check lists it.
    // The fault is shown in the combo and not in a box, as the single box text below confirms.
    EXPECT_EQ(check.m_comboItem->currentText(), QStringLiteral("401"));
    EXPECT_EQ(check.m_comboDetail->count(), 0);
    // Moving to unit 1 leaves no finding of unit 2 on show, even before unit 1 is checked.
    check.m_comboUnit->setCurrentIndex(0);
    EXPECT_EQ(check.m_comboItem->count(), 0);
    check.m_btnCheck->click();
    // Unit 1's chart still has both subjects, so its check ends with the box that says the links
    // are right.
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("收支项目关联定义正确！")});
    EXPECT_EQ(m_log.rows.constLast(), (CRecordedLog::Row{407, QString()}));
}

// Keys typed while a command works under its wait box (the link check) reach no window once it
// ends: an Esc typed during the check leaves its dialog open; an Esc after it closes it.
TEST_F(UnitDialogsTest, KeysTypedWhileACommandWorksUnderItsWaitBoxReachNoWindowAfterIt) {
    // The first Esc is posted from within the box the check shows, the second after the command
    // has ended. The second is the control: it closes the dialog, so the first would have done so
    // too if it had got through.
    ScriptedMessageBoxes boxes;
    CTgLinkCheckDlg check(m_central.get(), CBudgetCodeWidths(), &m_log);
    check.show();
    // Stops the test if the window never appears on screen, since the focus and key handling below
    // would then prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&check));
    check.m_comboUnit->setCurrentIndex(0);
    check.m_comboUnit->setFocus();
    // Marks the keys as spontaneous, as events from the window system are, so that the program
    // sees them as typed and not as made by code. They are posted, not sent, so they wait in the
    // queue as real keys would; postEvent takes ownership, which is why they are allocated with
    // new.
    const auto typeEscape = [&check] {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            auto *key = new QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier);
            QSpontaneKeyEvent::setSpontaneous(key);
            QCoreApplication::postEvent(check.m_comboUnit, key);
        }
    };
    // OnShown runs while the box is up and the command has not yet returned, which is the moment
    // the keys have to arrive.
    boxes.OnShown([&](const platform::ShownMessage &) { typeEscape(); });
    QTest::mouseClick(check.m_btnCheck, Qt::LeftButton);
    // Delivers whatever is still queued. Without it the dialog could look open merely because the
    // Esc had not been handled yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("收支项目关联定义正确！")});
    EXPECT_TRUE(check.isVisible());

    typeEscape();
    QCoreApplication::processEvents();
    EXPECT_FALSE(check.isVisible());
}

// Enters one link from the central chart to a unit's chart. Unit 1's subject 401 comes from SetUp;
// the central chart has to be added here.
TEST_F(UnitDialogsTest, SubjectLinksAreEnteredPerUnit) {
    AddChart(*m_central, {"101", "102"});
    CSubjectLinkDlg dlg(m_central.get(), &m_log);
    dlg.show();
    ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto &edit = static_cast<CSubjectLinkEditDlg &>(d);
            edit.m_editCentral->setText(QStringLiteral("101"));
            edit.m_editUnit->setText(QStringLiteral("401"));
            // The name follows from setText alone, looked up in the unit's chart and not in the
            // central one, which has no 401.
            EXPECT_EQ(edit.m_editUnitName->text(), QStringLiteral("科目401"));
            d.accept();
        })
        .Reject();
    dlg.m_list.OnCommand(ListCmd::New);
    EXPECT_EQ(Rows(dlg.m_list), QStringList{QStringLiteral("101|401")});
    // The link is stored in the central file, with the unit's number in CsN.
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9108 And CsN=1"), 1);
}

// A link goes only to the unit the combo shows: renamed before 新增 (no dialog opens), or deleted and
// made anew by another program while the dialog is open (S.确认 stores nothing, the dialog stays).
TEST_F(UnitDialogsTest, ASubjectLinkGoesOnlyToTheUnitShown) {
    AddChart(*m_central, {"101", "102"});
    const QString refusal = QStringLiteral("分户账套1 一号单位已被其他窗口或其他程序修改或删除，未存盘！");
    {
        CSubjectLinkDlg dlg(m_central.get(), &m_log);
        dlg.show();
        // Changed after the dialog was shown, so its combo still carries the old name and New has
        // a difference to notice.
        Exec(*m_central, "Update SysCsTab Set CsNa='新一号' Where Cs=9101 And CsN=1");
        ScriptedDialogs dialogs;
        ScriptedMessageBoxes boxes;
        dlg.m_list.OnCommand(ListCmd::New);
        EXPECT_EQ(boxes.Texts(), QStringList{refusal});
        // The refusal comes before the edit dialog, so the operator does not type a link that
        // could not be stored.
        EXPECT_TRUE(dialogs.Runs().isEmpty());
        // Puts the old name back, so the second half starts with the unit as the refusal text
        // names it.
        Exec(*m_central, "Update SysCsTab Set CsNa='一号单位' Where Cs=9101 And CsN=1");
    }
    CSubjectLinkDlg dlg(m_central.get(), &m_log);
    dlg.show();
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    dialogs.Then([this](QDialog &d) {
        auto &edit = static_cast<CSubjectLinkEditDlg &>(d);
        edit.m_editCentral->setText(QStringLiteral("101"));
        edit.m_editUnit->setText(QStringLiteral("401"));
        // The new unit has the same number and the same folder and differs in name alone. A
        // comparison by number would take it for the unit shown.
        Exec(*m_central, "Delete From SysCsTab Where Cs=9101 And CsN=1");
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,1,'另一单位',?)",
             {Folder("unit1")});
        d.accept();
    });
    dlg.m_list.OnCommand(ListCmd::New);
    EXPECT_EQ(boxes.Texts(), QStringList{refusal});
    EXPECT_EQ(dialogs.LeftOpen(), 1);
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9108"), 0);
}

// Two link dialogs over item 1 of unit 1 (and one over items 1 and 2): the one that stores a new
// budget code moves the item's amounts; those opened before are refused, stay open with what was
// typed and move nothing back.
TEST_F(UnitDialogsTest, ALinkDialogOpenedBeforeAnotherSaveMovesNothingBack) {
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'工资','00')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,2,'办公','00')");
    AddSubjects(*m_central, "Lkx", {"010102"});
    // Subject 502 must exist in the chart, so that a's save is turned down for the changed link
    // and not for an unknown subject.
    AddChart(*m_unit1, {"502"});
    // Starts both items from stored links, 401 and 501, each with budget code 010101.
    for (const int item : {1, 2}) {
        CItemLinks links(*m_central, CBudgetCodeWidths(), nullptr);
        CLoadedItemLinks loaded = links.LoadLinks({item}, 1);
        ASSERT_TRUE(links.SaveLink(loaded, item == 1 ? "401" : "501", "010101", m_unit1.get()));
    }
    // The amount whose budget code is watched: unit 1, item 1, code 010101, 4.0.
    AddP1(*m_central, 1, "02", 1, "010101", "", 1, 4.0);
    // A dialog for one item receives the unit's file; a dialog for several gets null in its place.
    const auto open = [&](const QList<int> &items) {
        auto dlg = std::make_unique<CTgItemLinkEditDlg>(m_central.get(), 1, items,
                                                        items.size() == 1 ? m_unit1.get() : nullptr,
                                                        CBudgetCodeWidths(), nullptr, &m_log);
        dlg->show();
        return dlg;
    };
    // All three must be open before the first save; one opened later would load the new link and
    // be accepted.
    const auto a = open({1}), b = open({1}), both = open({1, 2});
    ScriptedMessageBoxes boxes;
    boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_FALSE(m_central->InTransaction()); });
    b->m_editBudget->setText(QStringLiteral("010102"));
    b->accept();
    EXPECT_EQ(b->result(), QDialog::Accepted);
    EXPECT_EQ(Column(*m_central, "Select KNO1 From P1"), QStringLiteral("010102"));

    // Only the subject is changed here, but the dialog still holds 010101 as the budget code.
    // Storing it would undo b's change without the operator having touched that field.
    a->m_editSubject->setText(QStringLiteral("502"));
    a->accept();
    both->m_editBudget->setText(QStringLiteral("010101"));
    both->accept();
    // ASSERT, because the at() calls that follow need both texts to be there.
    ASSERT_EQ(boxes.Texts().size(), 2);
    EXPECT_TRUE(boxes.Texts().at(0).startsWith(
        QStringLiteral("收支项目1在单位1的关联已被其他窗口或其他程序修改或删除，未存盘！")));
    EXPECT_TRUE(boxes.Texts().at(1).startsWith(
        QStringLiteral("收支项目1、2在单位1的关联已被其他窗口或其他程序修改或删除，未存盘！")));
    for (CTgItemLinkEditDlg *stale : {a.get(), both.get()}) {
        EXPECT_TRUE(stale->isVisible());
        EXPECT_NE(stale->result(), QDialog::Accepted);
    }
    EXPECT_EQ(a->m_editSubject->text(), QStringLiteral("502"));
    EXPECT_EQ(Column(*m_central, "Select KNO1 From P1"), QStringLiteral("010102"));
    // Sorted by item and then by Cs, the pairs read 401 010102 for item 1 and 501 010101 for item
    // 2. Item 1 has b's budget code and not a's 502, and item 2 is untouched.
    EXPECT_EQ(Column(*m_central, "Select CsVal From SysCsTab Where Cs=9103 Or Cs=9104 Order By CsN,Cs"),
              QStringLiteral("401 010102 501 010101"));
}

TEST_F(UnitDialogsTest, SubjectsArePickedInTheUnitsChart) {
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'工资','10')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,2,'办公','11')");
    QStringList asked;
    // Stands in for the real chart window: it notes which file it was asked about, whether detail
    // subjects alone may be chosen and which code was passed in, then answers 501.
    SetUnitSubjectPicker([&](QWidget *, platform::Database *db, bool leafOnly, QString &code) {
        asked << db->GetName() + (leafOnly ? QStringLiteral(" leaf ") : QStringLiteral(" any ")) + code;
        code = QStringLiteral("501");
        return true;
    });
    CTgItemLinkDlg dlg(m_central.get(), 0, CBudgetCodeWidths(), Login("105"), &m_log);
    dlg.show();
    ScriptedDialogs dialogs;
    QString picked;
    // The two items differ in their stored CsVal, '10' and '11', and that decides the picker's
    // mode: item 1 asks for a leaf, item 2 accepts any subject. The order of the rounds is the
    // order expected in asked.
    for (const char *item : {"1", "2"}) {
        dialogs.Then([&](QDialog &d) {
            auto &edit = static_cast<CTgItemLinkEditDlg &>(d);
            edit.m_editSubject->setText(QStringLiteral("401"));
            edit.m_btnSubject->click();
            // The picked code replaces the typed 401 and brings its name with it. The dialog is
            // then rejected, so neither round stores a link.
            picked = edit.m_editSubject->text() + u'|' + edit.m_editSubjectName->text();
            d.reject();
        });
        Select(dlg.m_list, {QLatin1String(item)});
        dlg.m_list.OnCommand(ListCmd::Modify);
    }
    EXPECT_EQ(picked, QStringLiteral("501|科目501"));
    EXPECT_EQ(asked, (QStringList{m_unit1->GetName() + QStringLiteral(" leaf 401"),
                                  m_unit1->GetName() + QStringLiteral(" any 401")}));
}

// 从上年收支表中生成结余数 from each of the three lists: no balance is stored when the command starts,
// so it asks nothing; another copy stores one (its 上年结余表) while the command waits for the write
// lock, and the question comes then. A no keeps that balance.
TEST_F(UnitDialogsTest, BalancesFromLastYearAskAgainWhenAnotherCopyStoresOneMeanwhile) {
    // Added before Login, which reads the rights; without it the command would not be enabled for
    // 105.
    Exec(*m_central, "Insert Into PWR(OPNO,PWR) Values('105','0420')");
    // Item 9 is the balance item, and the next row links it to item 3 in unit 1. Its link
    // therefore names another item where other links name a subject.
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,9,'上年结余','20')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,9,'1','3')");
    platform::Database lastYear;
    CreateYearFileAt(lastYear, Folder("central") + QStringLiteral("/2025.hsd"), 2025, {&m_tg});
    // Last year's amount for item 3 is 5.0, while the other copy will store 777. The amount left
    // at the end thus tells which of the two won.
    AddP1(lastYear, 1, "06", 3, "010101", "", 1, 5.0);
    const CLoginSession *login = Login("105");
    // Generic over the dialog type, as the three classes share only the m_list member used here.
    // The ASSERT inside ends this lambda and not the test, so the checks after run() still take
    // place.
    const auto generate = [](auto &dlg, const char *key) {
        dlg.show();
        Select(dlg.m_list, {QLatin1String(key)});
        ASSERT_TRUE(dlg.m_list.IsCommandEnabled(CTgListCtrl::ID_BALANCES));
        dlg.m_list.OnCommand(CTgListCtrl::ID_BALANCES);
    };
    const struct {
        const char *dialog;
        std::function<void()> run;
    } cases[] = {
        {"CTgUnitDlg",
         [&] {
             CTgUnitDlg dlg(m_central.get(), 0, login, &m_log);
             generate(dlg, "1");
         }},
        {"CTgItemDlg",
         [&] {
             CTgItemDlg dlg(m_central.get(), 0, login, &m_log);
             generate(dlg, "9");
         }},
        {"CTgItemLinkDlg",
         [&] {
             CTgItemLinkDlg dlg(m_central.get(), 0, CBudgetCodeWidths(), login, &m_log);
             generate(dlg, "9");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        // Removes the balance of the previous round, so the command again starts with none stored.
        Exec(*m_central, "Delete From P1");
        ScriptedMessageBoxes boxes({platform::IDNO});
        {
            // Writes a balance for unit 1 and item 9, the very row the command is about to
            // produce.
            testsupport::AnotherCopy other(m_central->GetName(), [](platform::Database &db) {
                AddP1(db, 1, "01", 9, "010101", "", -1, 777.0);
            });
            other.WaitOn(*m_central);
            c.run();
            // Makes sure the other copy really did write in between; otherwise the round would not
            // have tested the second look at the stored balance.
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("已有年初结余数，要覆盖它吗？")});
        EXPECT_EQ(Column(*m_central, "Select Dw&' '&PNO&' '&My From P1"), QStringLiteral("1 9 777"));
    }
}

} // namespace

// Every OK of the link dialog says what it stored, or that it stored nothing, in the status bar
// and the information box: typed into the dialog and confirmed with its OK button.
TEST_F(UnitDialogsTest, ALinkSaveSaysWhatItStoredOrThatItStoredNothing) {
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'工资','00')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,2,'办公','00')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,3,'结余','20')");
    AddSubjects(*m_central, "Lkx", {"010102"});
    struct Case {
        QList<int> items;
        // For item 3, a balance item, this field takes item numbers, so "1;2" is reported as items
        // and not as a subject.
        const char *subject; // nullptr: the multi-item dialog has no subject to type
        const char *budget;
        const char *report;
        // The two refused cases are an empty budget code and subject 999, which is not in the
        // chart. An unchanged OK also stores nothing, but it is no error and shows no box.
        bool boxed; // a refusal is told in a box too
    } cases[] = {
        {{1}, "401", "010101", "已存盘：收支项目1在单位1的关联（会计科目401，类款项科目010101）", false},
        {{2}, "501", "010101", "已存盘：收支项目2在单位1的关联（会计科目501，类款项科目010101）", false},
        {{3}, "1;2", "010101", "已存盘：收支项目3在单位1的关联（收支项目1;2，类款项科目010101）", false},
        {{1}, "401", "", "未存盘：收支项目1在单位1的关联", true},
        {{1}, "999", "010101", "未存盘：收支项目1在单位1的关联", true},
        {{1, 2}, nullptr, "010102", "已存盘：收支项目1、2在单位1的类款项科目010102", false},
        {{1, 2}, nullptr, "010102", "未存盘：收支项目1、2在单位1的关联（未修改）", false},
        {{1}, "401", "010102", "未存盘：收支项目1在单位1的关联（未修改）", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        CTgItemLinkEditDlg dlg(m_central.get(), 1, c.items, c.items.size() == 1 ? m_unit1.get() : nullptr,
                               CBudgetCodeWidths(), nullptr, &m_log);
        dlg.show();
        ScriptedMessageBoxes boxes;
        platform::ScopedActionReports reports;
        // The log is shared by all cases, so its size is noted and only the growth is compared:
        // one row for a save, none otherwise.
        const qsizetype logged = m_log.rows.size();
        // An OK that changed nothing writes nothing: any write to the links fails.
        const bool unchanged = QString::fromUtf8(c.report).endsWith(QStringLiteral("（未修改）"));
        // The triggers make SQLite abort on any insert, update or delete in SysCsTab. Comparing
        // the data afterwards would miss a rewrite with equal values; this does not.
        for (const char *event : {"INSERT", "UPDATE", "DELETE"})
            if (unchanged)
                m_central->ExecuteNativeSchema(
                    QStringLiteral(
                        "CREATE TRIGGER no_%1 BEFORE %1 ON SysCsTab BEGIN SELECT RAISE(ABORT,'written'); END")
                        .arg(QLatin1String(event)));
        if (c.subject) {
            // Typed key by key and not set, so the text passes through the field as an operator's
            // input does. Clearing first is needed because the dialog opens with the stored link
            // filled in.
            dlg.m_editSubject->clear();
            QTest::keyClicks(dlg.m_editSubject, QLatin1String(c.subject));
        }
        dlg.m_editBudget->clear();
        QTest::keyClicks(dlg.m_editBudget, QLatin1String(c.budget));
        // The OK button is found by its caption, and clicking it takes the path an operator takes
        // instead of calling accept().
        for (QPushButton *button : dlg.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("&S.确认"))
                button->click();
        EXPECT_EQ(reports.Texts(), QStringList{QString::fromUtf8(c.report)});
        EXPECT_EQ(boxes.Texts().size(), c.boxed ? 1 : 0);
        EXPECT_EQ(m_log.rows.size() - logged, QString::fromUtf8(c.report).startsWith(u"已存盘") ? 1 : 0);
        // The triggers stay in the database until dropped, and the next case may need to write.
        for (const char *event : {"INSERT", "UPDATE", "DELETE"})
            if (unchanged)
                m_central->ExecuteNativeSchema(
                    QStringLiteral("DROP TRIGGER no_%1").arg(QLatin1String(event)));
    }
}

// Each command of the lists and dialogs below says in the status bar and the information box what
// it stored or deleted (with no box when nothing is refused).
TEST_F(UnitDialogsTest, EachCommandSaysWhatItStoredOrDeleted) {
    // 105 lacks the right for the 类款项 table in SetUp, and one of the rows below adds a subject
    // there.
    Exec(*m_central, "Insert Into PWR(OPNO,PWR) Values('105','0407')");
    const auto ok = [](QDialog &d) {
        for (QPushButton *button : d.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("&S.确认"))
                button->click();
    };
    // The rows run in order on the same files: prepare is executed, then run, and lines must be
    // the whole report. answers holds one reply for each box expected, so an empty list also says
    // that the command asks nothing. A row that removes or recodes data affects those after it,
    // which is why the change of code width stands last.
    const struct {
        const char *command;
        const char *prepare;
        std::function<void()> run;
        QList<int> answers;
        QStringList lines;
    } rows[] = {
        {"收支项目 删除",
         "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,7,'租金','00')",
         [&] {
             CTgItemDlg dlg(m_central.get(), 0, Login("105"), &m_log);
             dlg.show();
             Select(dlg.m_list, {"7"});
             dlg.m_list.OnCommand(ListCmd::Delete);
         },
         {},
         {QStringLiteral("已删除：收支项目7 租金")}},
        {"收支项目关联 删除",
         "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,5,'1','401')",
         [&] {
             CTgItemLinkDlg dlg(m_central.get(), 0, CBudgetCodeWidths(), Login("105"), &m_log);
             dlg.show();
             Select(dlg.m_list, {"5"});
             dlg.m_list.OnCommand(ListCmd::Delete);
         },
         {},
         {QStringLiteral("已删除：收支项目5在单位1的关联（会计科目401，类款项科目010101）")}},
        {"生成分户账目节明细会计科目",
         "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,6,'1','501')",
         [&] {
             CTgItemLinkDlg dlg(m_central.get(), 0, CBudgetCodeWidths(), Login("105"), &m_log);
             dlg.show();
             dlg.m_btnGenerate->click();
         },
         {},
         {QStringLiteral("已存盘：2个分户账目节明细会计科目")}},
        {"类款项 新增",
         "Delete From Lkx Where KNO='02'",
         [&] {
             CBudgetSubjectDlg dlg(m_central.get(), 0, 0, QString(), CBudgetCodeWidths(), Login("105"),
                                   &m_log);
             dlg.show();
             ScriptedDialogs dialogs;
             dialogs.Then([](QDialog &d) {
                 auto &edit = static_cast<CBudgetSubjectEditDlg &>(d);
                 edit.m_editDigits->setText(QStringLiteral("02"));
                 edit.m_editName->setText(QStringLiteral("新类"));
                 d.accept();
             });
             dlg.m_btnNew->click();
         },
         {},
         {QStringLiteral("已存盘：类款项科目02 新类")}},
        {"分户账套 删除",
         "Delete From SysCsTab Where Cs=9109",
         [&] {
             CTgUnitDlg dlg(m_central.get(), 0, Login("105"), &m_log);
             dlg.show();
             Select(dlg.m_list, {"2"});
             dlg.m_list.OnCommand(ListCmd::Delete);
         },
         {},
         {QStringLiteral("已删除：分户账套2 二号单位")}},
        {"会计科目关联 删除",
         "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,1,'101','401')",
         [&] {
             CSubjectLinkDlg dlg(m_central.get(), &m_log);
             dlg.show();
             Select(dlg.m_list, {"101"});
             dlg.m_list.OnCommand(ListCmd::Delete);
         },
         {},
         {QStringLiteral("已删除：单位1的会计科目关联（统管账101，分户账401）")}},
        {"代码长度",
         "Delete From P1",
         [&] {
             // The first round sets the width to 3 and is asked to confirm; the second finds 3
             // already stored and reports no change without asking. Two report lines thus go with
             // a single answer.
             for (const char *width : {"3", "3"}) {
                 CCodeLengthEditDlg dlg(*m_central, 1);
                 dlg.show();
                 dlg.m_editWidth->setText(QLatin1String(width));
                 ok(dlg);
             }
         },
         {platform::IDYES},
         {QStringLiteral("已存盘：“款”科目代码长度：3位"),
          QStringLiteral("未存盘：“款”科目代码长度：3位（未修改）")}},
    };
    // Items 5 and 6 get their names and budget codes here, but the subject half of each link comes
    // from the prepare statement of the row that uses it. Item 6 is therefore not yet linked to a
    // subject while the link of item 5 is deleted.
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,5,'工资','00')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,5,'1','010101')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,6,'办公','11')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,6,'1','010101')");
    // The central subject named by the 会计科目关联 row.
    AddChart(*m_central, {"101"});
    for (const auto &row : rows) {
        SCOPED_TRACE(row.command);
        Exec(*m_central, row.prepare);
        ScriptedMessageBoxes boxes(row.answers);
        platform::ScopedActionReports reports;
        row.run();
        // The whole list is compared, so a second message about the same write would fail as well
        // as a missing one.
        EXPECT_EQ(reports.Texts(), row.lines);
        // One box for each answer: an unexpected question is caught here.
        EXPECT_EQ(boxes.Texts().size(), row.answers.size());
    }
}

namespace {

// The keys in column 0 of the selected rows, joined by commas. No selection gives an empty string,
// which the refused cases below rely on.
QString SelectedRows(const CTqListCtrl &list) {
    QStringList keys;
    for (const int row : listsupport::SelectedRows(&list))
        keys << list.GetItemText(row, 0);
    return keys.join(u',');
}

// Selects as a user does: the plain first click replaces the selection and each further click with
// Ctrl adds a row. The rows must be in view, since the click goes to the centre of the item's
// rectangle in the viewport.
void ClickRows(CTqListCtrl &list, const QList<int> &rows) {
    for (qsizetype i = 0; i < rows.size(); ++i)
        QTest::mouseClick(list.viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          list.visualItemRect(list.topLevelItem(rows.at(i))).center());
}

// After Delete the item list selects the row whose index is the number of rows that were selected
// (at most the last row), once an item went; after a refusal the items selected only while stored
// as shown, by number and name: in use (amounts summarised under it) it stays selected, renamed by
// another copy it is not, and no neighbour is taken for it.
TEST_F(UnitDialogsTest, AfterADeleteTheItemListSelectsTheRowAtTheNumberOfRowsSelected) {
    struct Case {
        const char *name;
        QList<int> rows;       // the rows clicked (ctrl held after the first)
        const char *elsewhere; // what another copy does first, or nothing
        QString left;          // the items listed afterwards
        QString selected;
    };
    // With items 1 to 4 listed, deleting row 1 leaves 1,3,4; one row was selected, so index 1 is
    // taken: item 3. Deleting rows 1 and 2 leaves 1,4; index 2 is past the end, so the last row,
    // item 4, is taken. Deleting the last row leaves 1,2,3 and again index 1: item 2, not its
    // neighbour 3.
    const QList<Case> cases = {
        {"middle row", {1}, nullptr, "1,3,4", "3"},
        {"two rows", {1, 2}, nullptr, "1,4", "4"},
        {"last row", {3}, nullptr, "1,2,3", "2"},
        {"refused, in use",
         {1},
         "Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(1,'01',2,'010101','',0,1)",
         "1,2,3,4",
         "2"},
        {"refused, renamed", {1}, "Update SysCsTab Set CsNa='改名' Where Cs=9102 And CsN=2", "1,2,3,4", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(*m_central, "Delete From SysCsTab Where Cs=9102");
        // The case of an item in use stores an amount for item 2, which would otherwise block the
        // deletes of later cases.
        Exec(*m_central, "Delete From P1");
        for (int item = 1; item <= 4; ++item)
            Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,?,?,'10')",
                 {item, QStringLiteral("项目%1").arg(item)});
        CTgItemDlg dlg(m_central.get(), 0, Login("105"), &m_log);
        dlg.show();
        ClickRows(dlg.m_list, c.rows);
        // Done after the rows are clicked, so the list still shows the old state when Delete is
        // pressed.
        if (c.elsewhere)
            Exec(*m_central, c.elsewhere);
        // The reply for a refusal. A delete that succeeds shows no box, as the count at the end
        // checks.
        ScriptedMessageBoxes boxes({platform::IDOK});
        QTest::keyClick(&dlg.m_list, Qt::Key_Delete);
        QStringList left;
        for (int row = 0; row < dlg.m_list.GetItemCount(); ++row)
            left << dlg.m_list.GetItemText(row, 0);
        EXPECT_EQ(left.join(u','), c.left);
        EXPECT_EQ(SelectedRows(dlg.m_list), c.selected);
        EXPECT_EQ(boxes.Texts().size(), c.elsewhere ? 1 : 0);
    }
}

// After a done delete of a link the row at the same index is selected (its item stays listed,
// unlinked); after a refusal the item's row while it is listed under the same number and name.
TEST_F(UnitDialogsTest, AfterADeleteTheLinkListSelectsTheRowAtTheSameIndex) {
    struct Case {
        const char *name;
        int row;
        const char *elsewhere;
        QString selected;
        QString rowAfter; // the selected row's cells
    };
    // Every item stays listed after its link is gone, so the same index means the same item: row 1
    // remains item 2, now with empty link cells. In the refused case the row shows 501, so the
    // list has been read again and the operator sees the link that stopped the delete.
    const QList<Case> cases = {
        {"middle row", 1, nullptr, "2", "2|项目2||"},
        {"last row", 2, nullptr, "3", "3|项目3||"},
        {"refused, link changed", 1, "Update SysCsTab Set CsVal='501' Where Cs=9103 And CsN=2", "2",
         "2|项目2|501|010101"},
        {"refused, item renamed", 1,
         "Update SysCsTab Set CsVal='501' Where Cs=9103 And CsN=2;"
         "Update SysCsTab Set CsNa='改名' Where Cs=9102 And CsN=2",
         "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the items together with both halves of their links, so each case starts with the
        // same three linked items.
        Exec(*m_central, "Delete From SysCsTab Where Cs>=9102 And Cs<=9104");
        for (int item = 1; item <= 3; ++item) {
            Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,?,?,'10')",
                 {item, QStringLiteral("项目%1").arg(item)});
            Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,?,'1','401')", {item});
            Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,?,'1','010101')", {item});
        }
        CTgItemLinkDlg dlg(m_central.get(), 0, CBudgetCodeWidths(), Login("105"), &m_log);
        dlg.show();
        ClickRows(dlg.m_list, {c.row});
        // A case may carry two statements in one string, divided at the semicolon, so no statement
        // here may contain one in a value.
        if (c.elsewhere)
            for (const QString &statement : QString::fromUtf8(c.elsewhere).split(u';'))
                Exec(*m_central, statement.toUtf8().constData());
        ScriptedMessageBoxes boxes({platform::IDOK});
        QTest::keyClick(&dlg.m_list, Qt::Key_Delete);
        EXPECT_EQ(boxes.Texts().size(), c.elsewhere ? 1 : 0);
        EXPECT_EQ(SelectedRows(dlg.m_list), c.selected);
        const int row = dlg.m_list.GetFirstSelectedItem();
        // With nothing selected the index is negative and there are no cells to compare; that this
        // was expected is already checked by SelectedRows above.
        if (row >= 0) {
            EXPECT_EQ(Rows(dlg.m_list).at(row), c.rowAfter);
        }
    }
}

} // namespace

namespace {

// The unit and budget-subject lists hear every write's outcome on their rows (a save another copy
// beat, here or in another window) and show what is stored: a row another copy added appears, one
// it renamed shows the new name and is left unselected, the selected row stored as shown stays
// selected. An outcome on other rows reads nothing.
TEST_F(UnitDialogsTest, TheUnitAndBudgetSubjectListsShowWhatIsStoredAfterAnOutcome) {
    // Gives the budget list a second top-level row, so both lists start with two rows and can
    // share one set of steps.
    AddSubjects(*m_central, "Lkx", {"02"});
    CTgUnitDlg units(m_central.get(), 0, Login("105"), &m_log);
    units.show();
    // Login runs again while the unit window is open. It reopens the same m_login for the same
    // operator, so the pointer held by that window stays good.
    CBudgetSubjectDlg budget(m_central.get(), 0, 0, QString(), CBudgetCodeWidths(), Login("105"), &m_log);
    budget.show();
    struct Case {
        const char *name;
        CTqListCtrl *list;
        const platform::RowKind *rows;
        int nameColumn;
        QStringList changes; // renames row 0, adds a third row
        QString added;       // the third row's key
        QString renameSecond;
        QStringList after;
    };
    const QList<Case> cases = {
        {"分户账套",
         &units.m_list,
         &CSubLedgerUnits::UnitRows(),
         2,
         {"Update SysCsTab Set CsNa='一号' Where Cs=9101 And CsN=1",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,3,'三号单位','x')"},
         "3",
         "Update SysCsTab Set CsNa='二号' Where Cs=9101 And CsN=2",
         {QStringLiteral("一号"), QStringLiteral("二号单位"), QStringLiteral("三号单位")}},
        {"类款项科目",
         &budget.m_list,
         &BudgetSubjectRows(0),
         1,
         {"Update Lkx Set NA='一类' Where KNO='01'", "Insert Into Lkx(KNO,NA) Values('03','三类')"},
         "03",
         "Update Lkx Set NA='二类' Where KNO='02'",
         {QStringLiteral("一类"), QStringLiteral("科目02"), QStringLiteral("三类")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.list->GetItemCount(), 2);
        QTest::mouseClick(c.list->viewport(), Qt::LeftButton, {},
                          c.list->visualItemRect(c.list->topLevelItem(1)).center());
        // The key of the selected row is kept, because the row's index could change once others
        // are added.
        const QString second = c.list->GetItemText(1, 0);
        ASSERT_EQ(SelectedRows(*c.list), second);
        for (const QString &statement : c.changes)
            Exec(*m_central, statement.toUtf8().constData());
        // The changes are already in the file, yet the count stays at two: an outcome for another
        // kind of row must not make the list read.
        platform::ReportWriteOutcome({kOtherRows, {}, QString()});
        EXPECT_EQ(c.list->GetItemCount(), 2);
        // Names the renamed first row and the added one, but not the selected second row, whose
        // selection must come through the update.
        platform::ReportWriteOutcome({c.rows, {c.list->GetItemText(0, 0), c.added}, QString()});
        QStringList names;
        for (int row = 0; row < c.list->GetItemCount(); ++row)
            names << c.list->GetItemText(row, c.nameColumn);
        EXPECT_EQ(names, c.after);
        EXPECT_EQ(SelectedRows(*c.list), second);
        Exec(*m_central, c.renameSecond.toUtf8().constData());
        platform::ReportWriteOutcome({c.rows, {second}, QString()});
        // The row is still listed, but no longer as the operator selected it. Dropping the
        // selection keeps the next command from acting on a row that changed under it.
        EXPECT_EQ(SelectedRows(*c.list), "");
    }
}

// An outcome naming units or items reads those rows alone: every other row keeps its item, a row
// deleted goes, one renamed shows its new name, one added stands where its number places it.
TEST_F(UnitDialogsTest, AnOutcomeNamingUnitsOrItemsReadsThoseRowsAlone) {
    CTgUnitDlg units(m_central.get(), 0, Login("105"), &m_log);
    units.show();
    CTgItemDlg items(m_central.get(), 0, Login("105"), &m_log);
    items.show();
    CTgItemLinkDlg links(m_central.get(), 0, CBudgetCodeWidths(), Login("105"), &m_log);
    links.show();
    struct Case {
        const char *name;
        CTqListCtrl *list;
        const platform::RowKind *rows;
        int nameColumn;
        QStringList grow;   // stores the first, second, fourth and fifth rows
        QStringList change; // renames the second, deletes the fourth, adds the third
        // Number 10 comes after 4 here, which a sort by text would place right after 1, so the
        // keys also check that rows are ordered as numbers.
        QStringList keys;   // the five rows' keys in the list's order
    };
    const QList<Case> cases = {
        {"分户账套",
         &units.m_list,
         &CSubLedgerUnits::UnitRows(),
         2,
         {"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,4,'四号单位','x')",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,10,'十号单位','x')"},
         {"Update SysCsTab Set CsNa='二号' Where Cs=9101 And CsN=2",
          "Delete From SysCsTab Where Cs=9101 And CsN=4",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,3,'三号单位','x')"},
         {"1", "2", "3", "4", "10"}},
        {"收支项目",
         &items.m_list,
         &CIncomeItems::ItemRows(),
         2,
         {"Delete From SysCsTab Where Cs=9102",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'工资','10')",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,2,'办公','11')",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,4,'差旅','10')",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,10,'会议','10')"},
         {"Update SysCsTab Set CsNa='办公费' Where Cs=9102 And CsN=2",
          "Delete From SysCsTab Where Cs=9102 And CsN=4",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,3,'印刷','10')"},
         {"1", "2", "3", "4", "10"}},
        {"收支项目关联",
         &links.m_list,
         &CItemLinks::LinkRows(),
         1,
         {"Delete From SysCsTab Where Cs=9102",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'工资','10')",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,2,'办公','11')",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,4,'差旅','10')",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,10,'会议','10')"},
         {"Update SysCsTab Set CsNa='办公费' Where Cs=9102 And CsN=2",
          "Delete From SysCsTab Where Cs=9102 And CsN=4",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,3,'印刷','10')"},
         {"1", "2", "3", "4", "10"}},
    };
    const auto keys = [](const CTqListCtrl &list) {
        QStringList keys;
        for (int row = 0; row < list.GetItemCount(); ++row)
            keys << list.GetItemText(row, 0);
        return keys;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &statement : c.grow)
            Exec(*m_central, statement.toUtf8().constData());
        // No keys are named, so the list is read whole; this brings in the rows of grow before the
        // part under test begins.
        platform::ReportWriteOutcome({c.rows, {}, QString()});
        ASSERT_EQ(keys(*c.list), (QStringList{c.keys[0], c.keys[1], c.keys[3], c.keys[4]}));
        // Remembered to tell a row left alone from one removed and built again with the same text;
        // the pointers are compared later and not followed.
        QTreeWidgetItem *first = c.list->topLevelItem(0), *last = c.list->topLevelItem(3);
        const QString oldName = c.list->GetItemText(1, c.nameColumn);
        for (const QString &statement : c.change)
            Exec(*m_central, statement.toUtf8().constData());
        // Names the renamed, the added and the deleted row together, so one outcome has to update,
        // insert and remove.
        platform::ReportWriteOutcome({c.rows, {c.keys[1], c.keys[2], c.keys[3]}, QString()});
        EXPECT_EQ(keys(*c.list), (QStringList{c.keys[0], c.keys[1], c.keys[2], c.keys[4]}));
        EXPECT_EQ(c.list->topLevelItem(0), first);
        // One row went and one came in before it, so the last row is again at index 3 and must be
        // the very same item.
        EXPECT_EQ(c.list->topLevelItem(3), last);
        EXPECT_NE(c.list->GetItemText(1, c.nameColumn), oldName);
    }
}

} // namespace
