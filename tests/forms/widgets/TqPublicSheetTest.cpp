// The document properties sheet driven as the operator drives it: a real form of the real
// application edited through the sheet and opened again, and the pages' lists and dialogs on a
// sample document (column check boxes and the column dialog, header blocks and free cells, head
// and foot fields, copy and paste between two sheets, a bad clipboard text).
#include "tests/frame/widgets/MainFrameFixture.h"

#include "app/DataAccess.h"
#include "forms/TqDoc.h"
#include "forms/widgets/BuddySpin.h"
#include "forms/widgets/ColumnPropDlg.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/HeadNoteDlg.h"
#include "forms/widgets/TopWordDlg.h"
#include "forms/widgets/TqPublicPage1.h"
#include "forms/widgets/TqPublicPage2.h"
#include "forms/widgets/TqPublicPage3.h"
#include "forms/widgets/TqPublicPage4.h"
#include "forms/widgets/TqTemplateList.h"
#include "frame/widgets/TqTemplateBox.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/ModalDialog.h"
#include "platform/text/CFormat.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using platform::CFormat;

namespace {

// The click goes to the viewport, where an item view receives its mouse events, at a fixed x of 60
// and the vertical middle of the row. The row must exist and be in view, since the rectangle of
// any other item gives no place on it to click.
void ClickRow(QTreeWidget *list, int row) {
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, rect.center().y()));
}

// ASSERT_NE needs a function returning void and leaves this helper alone: after a missing spin the
// calling test goes on. The value is set by code, so nothing that depends on the user leaving the
// field is triggered here.
void SetSpin(QWidget &dlg, const char *id, int value) {
    auto *spin = dlg.findChild<CBuddySpin *>(QString::fromLatin1(id));
    ASSERT_NE(spin, nullptr) << id;
    spin->SetPos(value);
}

// This returns a value, so it cannot use ASSERT_NE as SetSpin does; the id must name a spin that
// the dialog has.
int SpinValue(QWidget &dlg, const char *id) {
    int v = -1;
    dlg.findChild<CBuddySpin *>(QString::fromLatin1(id))->Value(v);
    return v;
}

// sFormula is a descriptor whose parts are separated by slashes, with the caption first:
// "合计/NUMBER/RIGHT/11/2/#c1*2" gives "合计".
QString Caption(const CFormColumn &c) {
    return c.sFormula.section(QLatin1Char('/'), 0, 0);
}

// --- The real application ---

class TqPublicSheetAppTest : public MainFrameFixture {
protected:
    // The base set-up comes first, and the widget installer and the operator are in place before a
    // test calls StartApp with "103".
    void SetUp() override {
        MainFrameFixture::SetUp();
        m_installWidgets = InstallFormWidgets;
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0114"), QStringLiteral("0116")});
    }
    void TearDown() override { MainFrameFixture::TearDown(); }
    // Opens the form as a user would: a click on the first row of the first module's template
    // list, then Ctrl+N. Events are run before the active child is read. The result is null when
    // the active window is not a form frame, so callers assert on it before reading the
    // definition.
    CTqDoc *OpenVoucherForm() {
        auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(0));
        ClickRow(list, 0);
        QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
        QApplication::processEvents();
        auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
        return child ? FormModelOf(child->GetActiveDocument()) : nullptr;
    }
};

// --- A sample document without the application ---

// Data column 1 is always shown, data column 2 never, column 3 is the operator's formula column.
class SampleDoc : public CTqDoc {
public:
    void InitDefinitionHeader(CFormDefinition &def) override {
        def.sFna = QStringLiteral("样表");
        def.nTopNum = 2;
    }
    void BuildDefaultColumns(CFormDefinition &def) override {
        CFormColumn c;
        // The first number, nType, is a column code plus 100 when the column is shown: 101 is code
        // 1, shown, and 100 is code 0, an operator's column, shown. The second, nFact, packs two
        // widths as the first times 100 plus the second, so 2020 is 20 and 20.
        c.Set(101, 2020, 0, 0, QStringLiteral("摘要/MDBSTRING/LEFT"));
        def.m_columns << c;
        c.Set(2, 1010, 0, 0, QStringLiteral("隐藏/MDBSTRING/LEFT"));
        def.m_columns << c;
        c.Set(100, 1512, 1, 3, QStringLiteral("合计/NUMBER/RIGHT/11/2/#c1*2"));
        def.m_columns << c;
        c.Set(100, 1010, 0, 0, QStringLiteral("备注/MDBSTRING/LEFT/01/0/"));
        def.m_columns << c;
        NormaliseColumns(def);
    }
    int GetColumnVisibility(CFormDefinition &def, int column) override {
        // The remainder drops the hundred that marks a shown column, so the rule stays the same
        // whether the box is ticked or not: 101 gives 1, always shown; 2 gives 0, never shown; 100
        // and 0 both give 2, left to the operator.
        const int code = def.m_columns.value(column).nType % 100;
        return code == 1 ? 1 : code == 2 ? 0 : 2;
    }
    void BuildDefaultHeadNotes(CFormDefinition &def) override {
        CFormHeadNote n;
        // The third number packs the edit length and the horizontal place: 1205 is length 12 at
        // 5%, and 850 below is length 8 at 50%. The line counts from 0, the first argument is 1
        // for a foot field, and the last number is 1 for a system field, which the operator cannot
        // delete.
        n.Set(0, 0, 1205, 1, 1, QStringLiteral("凭证号"), QStringLiteral("号"));
        def.m_headNotes << n;
        n.Set(1, 0, 850, 1, 0, QStringLiteral("说明"), QStringLiteral("自由文字"));
        def.m_headNotes << n;
    }
};

class TqPublicSheetTest : public YearFileFixture {
protected:
    // The program folders are pointed at the temporary folder after the base set-up, and TearDown
    // undoes the two in the reverse order.
    void SetUp() override {
        YearFileFixture::SetUp();
        UseTestProgramFolders(m_program, m_program.path());
    }
    void TearDown() override {
        ResetTestProgramFolders();
        YearFileFixture::TearDown();
    }
    // The database and the flag must be set before the load, because they decide where the
    // definition is read and stored. Two documents opened with different flags in one test
    // therefore have separate definitions in the same database.
    std::unique_ptr<SampleDoc> Open(int flag) {
        auto doc = std::make_unique<SampleDoc>();
        doc->m_pDatabase = &Db();
        doc->m_nFlag = flag;
        doc->LoadFormDefinition(); // stores the defaults
        return doc;
    }
    // Pages count from 0: general, columns, header blocks, head and foot fields. The sheet is
    // shown and the page brought forward first, so that later clicks and keys reach a visible
    // list. The result is null if the page has no list of the requested type.
    template <class List> List *ShowPage(CTqPublicSheet &sheet, int page) {
        sheet.show();
        sheet.SetActivePage(page);
        return sheet.Page(page)->template findChild<List *>();
    }
    QTemporaryDir m_program;
};

} // namespace

TEST_F(TqPublicSheetAppTest, AColumnChangedInTheSheetIsThereWhenTheFormOpensAgain) {
    StartApp(QStringLiteral("103"));
    CFormDefinition def;
    // The definition is stored under flag 100 and form 0 before the form is first opened, so the
    // test starts from three known columns instead of the form's defaults.
    def.SetKeys(&Db(), 100, 0);
    def.sFna = QStringLiteral("记账凭证");
    def.nTopNum = 1;
    CFormColumn c;
    c.Set(101, 2020, 0, 0, QStringLiteral("摘要/MDBSTRING/LEFT"));
    def.m_columns << c;
    c.Set(102, 1515, 0, 0, QStringLiteral("科目/MDBSTRING/LEFT"));
    def.m_columns << c;
    c.Set(103, 1512, 2, 2, QStringLiteral("金额/NUMBER/RIGHT/11/0/"));
    def.m_columns << c;
    def.Store();

    CTqDoc *doc = OpenVoucherForm();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_definition.m_columns.size(), 3);

    platform::ScriptedMessageBoxes boxes({platform::IDYES}); // the blocks are not complete: store anyway
    // Steps are taken in the order in which dialogs open, not in which they close. The first step
    // drives the sheet; its Ctrl+M opens the column dialog, which takes the second step and closes
    // before the key click returns.
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &dlg) {
            auto &sheet = static_cast<CTqPublicSheet &>(dlg);
            auto *list = sheet.Page(1)->findChild<CColumnList *>();
            sheet.SetActivePage(1);
            ClickRow(list, 1);
            QTest::keyClick(list, Qt::Key_M, Qt::ControlModifier); // modify: the column dialog
            // The column was on row 1 and the dialog moved it to place 3, so its new caption is
            // expected on row 2 before the sheet is confirmed.
            EXPECT_EQ(list->GetItemText(2, 1), QStringLiteral("科目名称"));
            QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
        })
        .Then([](QDialog &dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("栏属性修改"));
            auto *caption = dlg.findChild<CFilterEdit *>(QStringLiteral("1014"));
            caption->setText(QStringLiteral("科目名称"));
            // A display width of 61 is out of range: accept shows a message and the dialog stays
            // open, so the same step can correct the value and go on.
            SetSpin(dlg, "1020", 61);
            dlg.accept();
            EXPECT_TRUE(dlg.isVisible());
            SetSpin(dlg, "1020", 12);
            // Places count from 1 in the dialog: 3 moves the column from index 1 to index 2.
            SetSpin(dlg, "1010", 3);
            QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
        });
    // The command returns after both scripted dialogs have ended, so the results, the messages and
    // the table can be checked straight away.
    EXPECT_TRUE(Frame().ExecuteCommand(43405));
    ASSERT_EQ(dialogs.Runs().size(), 2);
    EXPECT_EQ(dialogs.Runs()[1].result, platform::IDOK);
    EXPECT_EQ(dialogs.Runs()[0].result, platform::IDOK);
    EXPECT_EQ(boxes.Texts(), (QStringList{QStringLiteral("显示宽度超界！"),
                                          QStringLiteral("警告：栏头单元块未定义完备！ 存盘吗？")}));
    // nCol counts from 0, so 2 is the third place. The descriptor went in as "科目/MDBSTRING/LEFT"
    // and is stored with its remaining parts written out as "/00/0/".
    EXPECT_EQ(QueryStringValue(
                  Db(), "SELECT Trim(sFormula) FROM TqFormFormula WHERE nFlag=100 AND nForm=0 AND nCol=2"),
              QStringLiteral("科目名称/MDBSTRING/LEFT/00/0/"));

    // The form is closed and pending events are run before the second opening, so the checks below
    // see a definition loaded anew and not the document that was just edited.
    Frame().ExecuteCommand(platform::ID_FILE_CLOSE);
    QApplication::processEvents();
    QApplication::processEvents();
    CTqDoc *again = OpenVoucherForm();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->m_definition.m_columns.size(), 3);
    EXPECT_EQ(Caption(again->m_definition.m_columns[1]), QStringLiteral("金额"));
    EXPECT_EQ(Caption(again->m_definition.m_columns[2]), QStringLiteral("科目名称"));
    // Display width 12 times 100, plus the second width 15 that the dialog left as it was, makes
    // 1215.
    EXPECT_EQ(again->m_definition.m_columns[2].nFact, 1215);
}

TEST_F(TqPublicSheetTest, ColumnChecksFollowTheDisplayRuleAndTheDialogAddsAColumn) {
    auto doc = Open(300);
    CTqPublicSheet sheet(doc.get(), QStringLiteral("文档属性"));
    auto *list = ShowPage<CColumnList>(sheet, 1);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 4);
    // This refers to the sheet's own working definition, so the edits made through the list can be
    // read here at once, while the database keeps the stored one.
    CFormDefinition &def = sheet.Working();
    // Rule 1 cannot be cleared, rule 0 cannot be ticked, the operator's column follows the box.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    list->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ((QList<bool>{list->GetCheck(0), list->GetCheck(1), list->GetCheck(3)}),
              (QList<bool>{true, false, false}));
    // Unticking the operator's column takes 100 off its nType and leaves 0; the refused changes
    // leave 101 and 2 as they were.
    EXPECT_EQ((QList<int>{def.m_columns[0].nType, def.m_columns[1].nType, def.m_columns[3].nType}),
              (QList<int>{101, 2, 0}));
    ClickRow(list, 0);
    EXPECT_FALSE(list->IsCommandEnabled(43007)); // a data column stays
    ClickRow(list, 3);
    EXPECT_TRUE(list->IsCommandEnabled(43007));
    // 57634 is the copy command, which the fields list carries out in a later test; here it is off
    // even with a deletable column selected.
    EXPECT_FALSE(list->IsCommandEnabled(57634));

    // New with the third row selected starts from the third column.
    ClickRow(list, 2);
    platform::ScriptedMessageBoxes boxes;
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &dlg) {
            // Row index 2 is place 3. The dialog takes caption, formula and kind from the selected
            // column, but widths and decimals begin at 10, 10, 2 and 2 and not at that column's
            // 15, 12, 1 and 3.
            EXPECT_EQ(SpinValue(dlg, "1010"), 3);
            EXPECT_EQ(dlg.findChild<CFilterEdit *>(QStringLiteral("1014"))->text(), QStringLiteral("合计"));
            EXPECT_EQ(dlg.findChild<CFilterEdit *>(QStringLiteral("1018"))->text(), QStringLiteral("#c1*2"));
            EXPECT_EQ(dlg.findChild<QComboBox *>(QStringLiteral("1019"))->currentText(),
                      QStringLiteral("公式栏"));
            EXPECT_EQ(dlg.findChild<QComboBox *>(QStringLiteral("1028"))->currentText(),
                      QStringLiteral("百倍"));
            EXPECT_TRUE(dlg.findChild<QRadioButton *>(QStringLiteral("1012"))->isChecked());
            EXPECT_TRUE(dlg.findChild<QRadioButton *>(QStringLiteral("1017"))->isChecked());
            EXPECT_EQ((QList<int>{SpinValue(dlg, "1020"), SpinValue(dlg, "1022"), SpinValue(dlg, "1024"),
                                  SpinValue(dlg, "1026")}),
                      (QList<int>{10, 10, 2, 2}));
            // Leaving the least decimals raises the greatest.
            auto *least = dlg.findChild<CBuddySpin *>(QStringLiteral("1024"));
            least->SetPos(3);
            // Setting the value by code does not move the focus, so the signal for leaving the
            // field is sent by hand; it is what makes the greatest decimals follow from 2 to 3.
            emit least->Left();
            EXPECT_EQ(SpinValue(dlg, "1026"), 3);
            dlg.findChild<CFilterEdit *>(QStringLiteral("1014"))->setText(QStringLiteral("新栏"));
            dlg.findChild<QComboBox *>(QStringLiteral("1030"))->setCurrentIndex(2); // 水平运算产生
            dlg.accept();
        })
        .Then([](QDialog &dlg) {
            // Caption and formula fit their fields, the descriptor does not.
            dlg.findChild<CFilterEdit *>(QStringLiteral("1014"))->setText(QString(50, QLatin1Char('c')));
            dlg.findChild<CFilterEdit *>(QStringLiteral("1018"))->setText(QString(180, QLatin1Char('f')));
            // The whole descriptor would be 50 characters of caption, 19 of "/NUMBER/RIGHT/11/2/"
            // and 180 of formula, 249 in all, and is refused. The step ends with the dialog still
            // open, which LeftOpen counts below.
            dlg.accept();
        });
    list->OnCommand(43004);
    ASSERT_EQ(def.m_columns.size(), 5);
    // The new column is inserted before the one it started from, which moves to index 3. It is an
    // operator's column with its box ticked, code 0 plus 100, and its widths 10 and 10 pack to
    // 1010.
    EXPECT_EQ(def.m_columns[2].nType, 100);
    EXPECT_EQ(def.m_columns[2].sFormula, QStringLiteral("新栏/NUMBER/RIGHT/11/2/#c1*2"));
    EXPECT_EQ(def.m_columns[2].nFact, 1010);
    EXPECT_EQ(Caption(def.m_columns[3]), QStringLiteral("合计"));
    EXPECT_EQ(list->GetFirstSelectedItem(), 2);
    EXPECT_TRUE(list->GetCheck(2));

    ClickRow(list, 2);
    list->OnCommand(43006);
    // One text in the whole list also shows that adding the column earlier raised no message.
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("公式长度超界！")});
    EXPECT_EQ(dialogs.LeftOpen(), 1);
    EXPECT_EQ(def.m_columns[2].sFormula, QStringLiteral("新栏/NUMBER/RIGHT/11/2/#c1*2"));

    // Cancel: the year data file keeps its definition.
    sheet.reject();
    // The working definition has five columns by now; the four stored by Open remain because the
    // sheet was cancelled.
    EXPECT_EQ(QueryCount(Db(), QStringLiteral("SELECT Count(*) FROM TqFormFormula WHERE nFlag=300")), 4);
}

TEST_F(TqPublicSheetTest, HeaderBlocksStartOnAFreeCellAndTheHeaderLinesFollowThem) {
    auto doc = Open(301);
    CTqPublicSheet sheet(doc.get(), QStringLiteral("文档属性"));
    CFormDefinition &def = sheet.Working();
    // Three of the four sample columns are displayed, since the second has rule 0.
    ASSERT_EQ(def.m_topWords.size(), 3); // one per displayed column, over both lines
    def.m_topWords = {};
    CFormTopWord top;
    top.Set(1, 1, 3, 1, QStringLiteral("上"));
    def.m_topWords << top;
    auto *list = ShowPage<CTopWordList>(sheet, 2);
    // The blocks were replaced directly in the definition, without the list's commands, so the
    // list has to be filled again to show them.
    list->Fill();

    platform::ScriptedMessageBoxes boxes;
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &dlg) {
        EXPECT_EQ((QList<int>{SpinValue(dlg, "1029"), SpinValue(dlg, "1031"), SpinValue(dlg, "1033"),
                              SpinValue(dlg, "1035")}),
                  (QList<int>{1, 2, 1, 2}));
        dlg.findChild<CFilterEdit *>(QStringLiteral("1028"))->setText(QStringLiteral("左下"));
        SetSpin(dlg, "1029", 1);
        SetSpin(dlg, "1033", 3);
        SetSpin(dlg, "1031", 1); // would cover the first block
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        SetSpin(dlg, "1031", 2);
        SetSpin(dlg, "1035", 3); // only two header lines
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        // The accepted block runs from (1,2) to (3,2). With the first block that makes 3 + 3
        // cells, the whole of three columns by two lines, so the next New has no cell to offer.
        SetSpin(dlg, "1035", 2);
        dlg.accept();
    });
    list->OnCommand(43004);
    EXPECT_EQ(boxes.Texts(), (QStringList{QStringLiteral("当前定义的单元块与已定义的重叠！"),
                                          QStringLiteral("右下角行坐标超界！")}));
    ASSERT_EQ(def.m_topWords.size(), 2);
    EXPECT_EQ(def.m_topWords[1].sWords, QStringLiteral("左下"));
    EXPECT_EQ(list->GetItemText(1, 1), QStringLiteral("(1,2)"));
    EXPECT_EQ(list->GetItemText(1, 2), QStringLiteral("(3,2)"));
    // Every cell is covered: no dialog, a message.
    list->OnCommand(43004);
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("栏头单元块已被定义完毕！"));
    EXPECT_EQ(dialogs.Runs().size(), 1);

    // The general page: the header lines cannot go below the blocks, nor above 10.
    def.m_topWords[1].nRow2 = 3;
    sheet.SetActivePage(0);
    auto *page1 = static_cast<CTqPublicPage1 *>(sheet.Page(0));
    // The lower limit is the lowest line that a block reaches, here the 3 just written into the
    // second block.
    EXPECT_EQ(page1->m_pTopNum->Low(), 3);
    page1->m_pTopNum->SetPos(12);
    QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("栏头行数不合适，返回修改。"));
    EXPECT_TRUE(sheet.isVisible());

    // With three lines the blocks are complete again; OK stores them.
    page1->m_pTopNum->SetPos(3);
    def.m_topWords[1].nRow2 = 3;
    QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
    // The four texts are the overlap, the bottom line, the fully covered header and the refused
    // line count. The last OK adds none: the blocks cover 3 + 6 cells, all of three columns by
    // three lines.
    EXPECT_EQ(boxes.Texts().size(), 4);
    EXPECT_FALSE(sheet.isVisible());
    // Adding 0 makes the query return a number whatever type the column is stored as.
    EXPECT_EQ(QueryIntValue(Db(), "SELECT nTopNum+0 FROM TqFormList WHERE nFlag=301"), 3);
    EXPECT_EQ(
        QueryCount(Db(), QStringLiteral("SELECT Count(*) FROM TqFormTopWord WHERE nFlag=301 AND nRow2=3")),
        1);
}

TEST_F(TqPublicSheetTest, BlocksAndFieldsCopiedInOneSheetPasteIntoAnother) {
    auto first = Open(302);
    auto second = Open(303);
    CTqPublicSheet from(first.get(), QStringLiteral("文档属性"));
    CTqPublicSheet into(second.get(), QStringLiteral("文档属性"));
    auto *source = ShowPage<CTopWordList>(from, 2);
    auto *target = ShowPage<CTopWordList>(into, 2);
    source->SelectAll();
    QTest::keyClick(source, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(target->IsCommandEnabled(57637));
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    // Pasted blocks are appended to the three defaults even though they cover the same cells: the
    // overlap check of the block dialog does not stop a paste.
    ASSERT_EQ(into.Working().m_topWords.size(), 6);
    EXPECT_EQ(into.Working().m_topWords.mid(3), from.Working().m_topWords);
    EXPECT_EQ(target->GetFirstSelectedItem(), 3);
    EXPECT_EQ(target->selectedItems().size(), 3);

    // Bad texts in the list's own format are refused with a message and add nothing.
    platform::ScriptedMessageBoxes boxes;
    // A block is a line of words followed by a line of four numbers. The first text has one whole
    // block and then words without numbers, and even its good block must not be added; the second
    // has a column number far out of range.
    for (const QString &bad : {QStringLiteral("甲\n1,1,2,1\n乙\n"), QStringLiteral("甲\n1,1,2000000,1\n")}) {
        platform::SetClipboardString(541, bad);
        target->OnCommand(57637);
    }
    ASSERT_EQ(boxes.Texts().size(), 2);
    EXPECT_TRUE(boxes.Texts()[1].startsWith(QStringLiteral("剪贴板中的栏头单元块数据不合适")));
    EXPECT_EQ(into.Working().m_topWords.size(), 6);

    // Fields: the operator's field travels with all its values.
    auto *notesFrom = ShowPage<CHeadNoteList>(from, 3);
    auto *notesInto = ShowPage<CHeadNoteList>(into, 3);
    ClickRow(notesFrom, 1);
    notesFrom->OnCommand(57634);
    EXPECT_FALSE(notesInto->IsCommandEnabled(ListCmd::Cut));
    notesInto->OnCommand(57637);
    ASSERT_EQ(into.Working().m_headNotes.size(), 3);
    // The pasted field has the same side, line and percentage as the target's own 说明, and both
    // stay: the place check made in the field dialog does not apply to a paste.
    EXPECT_EQ(into.Working().m_headNotes[2], from.Working().m_headNotes[1]);
    EXPECT_EQ(notesInto->GetItemText(2, 4), QStringLiteral("50％"));
    // A field copied under the blocks' format is not one of this list's.
    platform::SetClipboardString(542, QStringLiteral("甲\n1,1,1,1\n"));
    notesInto->OnCommand(57637);
    EXPECT_EQ(boxes.Texts().size(), 3);
    EXPECT_EQ(into.Working().m_headNotes.size(), 3);
}

// A title the form's definition holds that the title field would not take typed (a character the
// tables reserve, written by an older version) is shown as it is, and OK names it on its page
// rather than take the field for empty or store another title.
TEST_F(TqPublicSheetTest, ATitleTheFieldWouldNotTakeTypedIsNamedOnItsPage) {
    auto doc = Open(304);
    // The document was loaded before this update and has 样表 in memory, so the title expected below
    // can come only from the table, read after the change.
    Db().Execute(QStringLiteral("Update TqFormList Set sFna=? Where nFlag=304"), {QStringLiteral("样表/旧")},
                 platform::dbFailOnError);
    CTqPublicSheet sheet(doc.get(), QStringLiteral("文档属性"));
    // Another page is in front when OK is pressed, so the check on the tab index proves that the
    // sheet went back to the general page by itself.
    ShowPage<CHeadNoteList>(sheet, 3);
    platform::ScriptedMessageBoxes boxes;
    sheet.OnOK();
    EXPECT_EQ(boxes.Texts(),
              QStringList(QStringLiteral("“标题名称”中的“样表/旧”不符合此栏的输入要求，请先改正此栏！")));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);
    auto *title = sheet.Page(0)->findChild<CFilterEdit *>(QStringLiteral("1004"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("样表/旧"));
    EXPECT_EQ(sheet.focusWidget(), title);
}

TEST_F(TqPublicSheetTest, FieldsKeepTheirPlacesAndSystemFieldsStay) {
    auto doc = Open(304);
    CTqPublicSheet sheet(doc.get(), QStringLiteral("文档属性"));
    auto *list = ShowPage<CHeadNoteList>(sheet, 3);
    ClickRow(list, 0);
    EXPECT_FALSE(list->IsCommandEnabled(43007)); // 凭证号 is the document's own
    ClickRow(list, 1);
    EXPECT_TRUE(list->IsCommandEnabled(43007));

    platform::ScriptedMessageBoxes boxes;
    platform::ScriptedDialogs dialogs;
    const auto newField = [](bool tail) {
        // The step runs after newField has returned, so it keeps its own copy of tail; a reference
        // would no longer be valid.
        return [tail](QDialog &dlg) {
            dlg.findChild<CFilterEdit *>(QStringLiteral("1047"))->setText(QStringLiteral("备注"));
            dlg.findChild<CFilterEdit *>(QStringLiteral("1048"))->setText(QStringLiteral("无"));
            dlg.findChild<QRadioButton *>(QString::fromLatin1(tail ? "1038" : "1037"))->setChecked(true);
            SetSpin(dlg, "1039", 1);
            SetSpin(dlg, "1041", 50);
            // An operator's field has no edit length to set, which is why the packed value below
            // is plain 50: length 0 times 100, plus 50%.
            EXPECT_FALSE(dlg.findChild<CBuddySpin *>(QStringLiteral("1045"))->isEnabled());
            dlg.accept();
        };
    };
    dialogs.Then(newField(true)).Then(newField(false));
    list->OnCommand(43004); // the foot field 说明 sits at line 1, 50%
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("该字域的位置已存在!")});
    list->OnCommand(43004); // the head side is free there
    ASSERT_EQ(sheet.Working().m_headNotes.size(), 3);
    const CFormHeadNote &added = sheet.Working().m_headNotes[2];
    EXPECT_EQ((QList<int>{added.bIsTail, added.nRow, added.nColPecent, added.bIsUse, added.bIsSystem}),
              (QList<int>{0, 0, 50, 1, 0}));

    // The system field: prompt and content fixed, its length within the default field's 12.
    dialogs.Then([](QDialog &dlg) {
        EXPECT_FALSE(dlg.findChild<CFilterEdit *>(QStringLiteral("1047"))->isEnabled());
        EXPECT_EQ(dlg.findChild<CBuddySpin *>(QStringLiteral("1045"))->High(), 12);
        // 13 is one above the limit of 12 taken from the default 1205. It is refused when the
        // dialog is accepted, so the dialog stays open until the length is 8.
        SetSpin(dlg, "1045", 13);
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        SetSpin(dlg, "1045", 8);
        dlg.accept();
    });
    ClickRow(list, 0);
    list->OnCommand(43006);
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("编辑框长度不合适！"));
    // Length 8 times 100, plus the unchanged 5%, makes 805.
    EXPECT_EQ(sheet.Working().m_headNotes[0].nColPecent, 805);
    EXPECT_EQ(sheet.Working().m_headNotes[0].bIsSystem, 1);
}
