// The form dialogs offscreen: page setup of a form and of the card views, the save-as-text
// wizard writing a real file, and the find and replace dialog with its histories.
#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "forms/FormDataType.h"
#include "forms/FormPageSettings.h"
#include "forms/GridText.h"
#include "forms/widgets/FindReplaceDlg.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/ListViewPageSetupDlg.h"
#include "forms/widgets/PageSetupDlg.h"
#include "forms/widgets/SaveAsTextSheet.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/forms/FindTargetDouble.h"
#include "tests/forms/GridTextSample.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/ScriptedApp.h"
#include "tests/support/TestHome.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FontSetDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace platform;
using pagesetup::Field;

namespace {

// A module whose form kind 140 prints landscape by default.
class LandscapeModule : public CFormDataType {
public:
    // The page setup test opens no form of this module and asks it for default page settings only,
    // so a module number and one null template are enough here.
    void InitTemplates() override {
        m_nModuleNo = 4;
        AddDocTemplate(nullptr);
    }
    // Fills three fields and leaves the rest of s as the caller had it. For a kind other than 140
    // it returns with s untouched; for 140, s must not be null.
    void GetDefaultPageSettings(int nFlag, QString, CFormPageSettings *s) override {
        if (nFlag != 140)
            return;
        // PageCopies 0 is what marks landscape in these tests, so it goes together with the turned
        // sides. They are in tenths of a millimetre: 2970 is 297.0 mm.
        s->PageCopies = 0;
        s->PageWidth = 2970;
        s->PageLength = 2100;
    }
};

// Holds the same three values as the default of LandscapeModule. It returns a new record on each
// call, so a test can compare settings edited by a dialog with an untouched one.
CFormPageSettings LandscapeA4() {
    CFormPageSettings s;
    s.PageCopies = 0;
    s.PageWidth = 2970;
    s.PageLength = 2100;
    return s;
}

// Clicks where a check box or radio button has its mark (the left edge), the middle otherwise.
void Click(QAbstractButton *button) {
    // A check box or radio button stretched by its layout may not react in its empty middle, so
    // the click goes 6 pixels from the left, onto the mark.
    const bool marked = qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button);
    QTest::mouseClick(button, Qt::LeftButton, {},
                      marked ? QPoint(6, button->height() / 2) : button->rect().center());
}

// Replaces the whole text by key events, so the edit's validators and edit signals take part,
// which setText would bypass. The old text is deleted first because an empty text sends no keys:
// Type(edit, "") must still leave the edit empty.
void Type(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

class FormDialogsTest : public YearFileFixture {};

} // namespace

// With PageCopies 0 the dialog swaps the two sides and divides by ten: PageWidth 2970 and
// PageLength 2100 show as width 210.0 and length 297.0, with landscape checked.
TEST_F(FormDialogsTest, PageSetupShowsTheLandscapePaperUprightAndOkKeepsIt) {
    CFormPageSettings settings = LandscapeA4();
    // The dialog writes its results into this very record, which therefore has to outlive it.
    CPageSetupDlg dlg(settings, 106);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Norvan财务管理－页面设置"));
    EXPECT_EQ(dlg.m_pEdits[pagesetup::Width]->text(), "210.0");
    EXPECT_EQ(dlg.m_pEdits[pagesetup::Length]->text(), "297.0");
    EXPECT_TRUE(dlg.m_pLandscape->isChecked());
    EXPECT_EQ(dlg.m_pRegions->GetItemCount(), 4);
    EXPECT_EQ(dlg.m_pRegions->GetItemText(0, 1), "黑体");
    EXPECT_EQ(dlg.m_pRegions->GetItemText(0, 3), "29");
    // Every column shows its texts whole, the region names beside their icons included.
    CTqListCtrl *list = dlg.m_pRegions;
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    // A list with no icon size set reports an invalid one; 16 by 16 then stands in, so that the
    // size hint leaves room for an icon.
    option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        for (int column = 0; column < list->columnCount(); ++column) {
            const QModelIndex index = list->model()->index(row, column);
            EXPECT_GE(list->columnWidth(column), list->itemDelegate()->sizeHint(option, index).width())
                << row << "," << column << " " << index.data().toString().toStdString();
        }

    // Enter confirms; nothing changed.
    QTest::keyClick(dlg.m_pEdits[pagesetup::Top], Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Compares the whole record: had OK stored the sides as shown, without turning them back, it
    // would now hold 2100 by 2970.
    EXPECT_EQ(settings, LandscapeA4());
}

// Goes from a refused entry to an accepted one in the same dialog: the first OK must leave both
// the dialog open and the settings alone, the second stores what was typed.
TEST_F(FormDialogsTest, PageSetupRefusesABadWidthAndStoresTypedTenths) {
    CFormPageSettings settings;
    CPageSetupDlg dlg(settings, 106);
    dlg.show();
    {
        ScriptedMessageBoxes boxes;
        Type(dlg.m_pEdits[pagesetup::Width], "21a");
        Click(dlg.m_pOk);
        // An assertion, since the next lines index the first box and must not run without one.
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Shown()[0].text, "无效的页面宽度，\r\r输入另一个数。");
        EXPECT_EQ(boxes.Shown()[0].caption, QStringLiteral("Norvan财务管理-页面设置"));
        // The style word also carries the button bits, so the mask cuts out the icon before the
        // comparison.
        EXPECT_EQ(boxes.Shown()[0].style & MB_ICONMASK, unsigned(MB_ICONERROR));
        EXPECT_TRUE(dlg.isVisible());
        // Still the default width: "21a" was refused before anything reached the settings.
        EXPECT_EQ(settings.PageWidth, 2100);
    }
    // The width spin re-reads its edit and steps by a tenth; the row spacing spin beeps at 0.
    Type(dlg.m_pEdits[pagesetup::Width], "210.0");
    Click(dlg.m_pSpinUp[pagesetup::Width]);
    EXPECT_EQ(dlg.m_pEdits[pagesetup::Width]->text(), "210.1");
    Click(dlg.m_pSpinDown[pagesetup::Width]);
    EXPECT_EQ(dlg.m_pEdits[pagesetup::Width]->text(), "210.0");
    Type(dlg.m_pEdits[pagesetup::RowSpacing], "0");
    Click(dlg.m_pSpinDown[pagesetup::RowSpacing]);
    EXPECT_EQ(dlg.m_pEdits[pagesetup::RowSpacing]->text(), "0");
    // Typed hundredths are cut; landscape keeps the page as printed.
    Type(dlg.m_pEdits[pagesetup::Width], "210.07");
    Type(dlg.m_pEdits[pagesetup::RowSpacing], "2.5");
    Click(dlg.m_pLandscape);
    Click(dlg.m_pOk);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(settings.PageCopies, 0);
    // 210.07 mm is 2100.7 tenths and is cut to 2100, where rounding would give 2101. With
    // landscape on, this typed width becomes PageLength, and the untouched length of 297.0 becomes
    // PageWidth 2970.
    EXPECT_EQ(settings.PageLength, 2100);
    EXPECT_EQ(settings.PageWidth, 2970);
    EXPECT_EQ(settings.PageRow, 25);
}

// Covers the parts of the dialog that open further dialogs, then the defaults button, which gets
// the settings of form kind 140 from LandscapeModule.
TEST_F(FormDialogsTest, PageSetupRegionFontsColoursAndDefaults) {
    NoQuitApp app;
    // The factories have to be in place before CreateDataTypes, which makes the modules from them.
    app.SetDataTypeFactories({[] { return std::make_unique<LandscapeModule>(); }});
    app.CreateDataTypes();

    CFormPageSettings settings;
    settings.m_strFieldMode = "0";
    // Points into app, which is declared before the settings and the dialog and so is destroyed
    // after them.
    settings.m_pModules = &app.GetDataTypes();
    CPageSetupDlg dlg(settings, 140);
    dlg.show();
    // The four rows are fixed: no new, delete, cut, copy, paste or select all.
    for (int id : {43004, 43007, 57635, 57634, 57637, 57642}) {
        // Checked in two ways, as a command could be disabled yet still listed in the popup menu,
        // or missing from the menu yet still enabled.
        EXPECT_FALSE(dlg.m_pRegions->IsCommandEnabled(id)) << id;
        for (QAction *action : dlg.m_pRegions->GetPopupMenu()->actions())
            EXPECT_NE(action->data().toInt(), id);
    }
    {
        ScriptedDialogs script;
        // The answers are used in the order they are queued, and the casts rely on it: the font
        // dialog, the line colour, then the frame colour. Changing the order of the commands below
        // without changing this one would cast a dialog to the wrong class.
        script.Then([](QDialog &d) {
            auto &font = static_cast<CFontSetDlg &>(d);
            font.ChooseSize(16);
            // The same m_pNeed button serves both styles and acts on the tab that is showing, so
            // the tab has to be set before each click.
            font.SetTab(CFontSetDlg::Italic);
            font.m_pNeed->click();
            font.SetTab(CFontSetDlg::Bold);
            font.m_pNeed->click();
            d.accept();
        });
        script.Then([](QDialog &d) {
            static_cast<QColorDialog &>(d).setCurrentColor(QColor(0, 128, 128));
            d.accept();
        });
        script.Then([](QDialog &d) { d.reject(); });
        // Command 43006 works on the current row, and the row number is also the index into
        // m_fonts: row 2 edits m_fonts[2].
        dlg.m_pRegions->setCurrentItem(dlg.m_pRegions->topLevelItem(2));
        dlg.m_pRegions->OnCommand(43006);
        Click(dlg.m_pLines);
        Click(dlg.m_pFrame);
        // Makes sure that each of the three actions opened a dialog; otherwise an unused answer
        // would go unnoticed.
        EXPECT_EQ(script.Runs().size(), 3);
    }
    // The font is already in the settings although OK has not been pressed. A negative lfHeight
    // gives the character height in a Windows LOGFONT, so size 16 is stored as -16 while the list
    // shows 16.
    EXPECT_EQ(settings.m_fonts[2].lfHeight, -16);
    EXPECT_EQ(settings.m_fonts[2].lfWeight, 700);
    EXPECT_EQ(dlg.m_pRegions->GetItemText(2, 2), "粗斜");
    EXPECT_EQ(dlg.m_pRegions->GetItemText(2, 3), "16");
    // The colour is kept in the order of a Windows COLORREF, with blue in the high byte: blue
    // 0x80, green 0x80 and red 0 give 0x808000.
    EXPECT_EQ(settings.FormLine, 0x808000);
    EXPECT_EQ(settings.OutBox, 0); // cancelled
    EXPECT_TRUE(dlg.m_pOk->isEnabled());

    // The form kind's default is landscape 2970 x 2100: shown upright with 横向.
    Click(dlg.m_pDefaults);
    EXPECT_EQ(dlg.m_pEdits[pagesetup::Width]->text(), "210.0");
    EXPECT_EQ(dlg.m_pEdits[pagesetup::Length]->text(), "297.0");
    EXPECT_TRUE(dlg.m_pLandscape->isChecked());
    // The module's defaults name no font, yet the 16 chosen above gives way to 14: the button
    // resets the region fonts as well as the paper.
    EXPECT_EQ(dlg.m_pRegions->GetItemText(2, 3), "14");
    dlg.reject();
}

// EditFormPageSetup returns true on OK and false on cancel, and its row is found by nFlag together
// with sFieldMode. The same settings record runs through all the steps, so each one starts from
// what the last left in it.
TEST_F(FormDialogsTest, FormPageSetupCommandStoresTheSettingsOnlyOnOk) {
    CFormPageSettings settings;
    settings.m_strFieldMode = "3";
    {
        ScriptedDialogs script;
        script.Reject();
        EXPECT_FALSE(EditFormPageSetup(settings, 106, &Db(), "明细表"));
    }
    // A cancel must not create a row either, not even one holding the defaults.
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From TQPAGESET Where nFlag=106"), 0);
    {
        ScriptedDialogs script;
        script.Then([](QDialog &d) {
            Type(static_cast<CPageSetupDlg &>(d).m_pEdits[pagesetup::Top], "30");
            d.accept();
        });
        EXPECT_TRUE(EditFormPageSetup(settings, 106, &Db(), "明细表"));
    }
    // 30 mm typed is 300 tenths stored, in the record as well as in the table.
    EXPECT_EQ(settings.PageTop, 300);
    EXPECT_EQ(QueryIntValue(Db(), "Select PageTop+0 From TQPAGESET Where nFlag=106 And sFieldMode='3'"), 300);
    // Another copy turns the page; an OK that changed nothing writes nothing back and says so, and
    // one that types the bottom margin writes only that.
    Db().Execute("Update TQPAGESET Set PageCopies=0 Where nFlag=106", platform::dbFailOnError);
    // The empty string marks the pass in which nothing is typed. The record in memory was filled
    // before the update above, so an OK that wrote all of it back could undo the turned page.
    for (const char *bottom : {"", "25"}) {
        ScriptedDialogs script;
        script.Then([bottom](QDialog &d) {
            if (*bottom)
                Type(static_cast<CPageSetupDlg &>(d).m_pEdits[pagesetup::Bottom], bottom);
            d.accept();
        });
        platform::ScopedActionReports reports;
        EXPECT_TRUE(EditFormPageSetup(settings, 106, &Db(), "明细表"));
        EXPECT_EQ(reports.Texts(),
                  QStringList{*bottom ? QStringLiteral("已存盘：“明细表”的页面属性")
                                      : QStringLiteral("未存盘：“明细表”的页面属性（未修改）")});
    }
    // The 0 set directly in the table has survived both passes, including the one that wrote the
    // bottom margin.
    EXPECT_EQ(QueryIntValue(Db(), "Select PageCopies+0 From TQPAGESET Where nFlag=106"), 0);
    EXPECT_EQ(QueryIntValue(Db(), "Select PageBottom+0 From TQPAGESET Where nFlag=106"), 250);
    // The window prints what is stored: the turned page as well as its own margin.
    EXPECT_EQ(settings.PageCopies, 0);
    EXPECT_EQ(settings.PageBottom, 250);
}

// Stores a paper, checks how the dialog shows it, then has one text refused and another accepted,
// and reads the result through a second dialog.
TEST_F(FormDialogsTest, ListViewPageSetupShowsTheStoredPaperAndSavesTheTypedOne) {
    CListViewPrintSettings stored;
    stored.m_nKey = 5;
    stored.m_nWidth = 2970;
    stored.m_nLength = 4200;
    stored.m_bLandscape = 1;
    stored.m_nScreenWidth = 800;
    stored.m_nScreenHeight = 600;
    stored.Save(&Db());
    {
        CListViewPageSetupDlg dlg;
        dlg.m_pDatabase = &Db();
        // Database and key are set after construction and before show, because the dialog needs
        // both to find the stored settings.
        dlg.m_settings.m_nKey = 5;
        dlg.show();
        // Unlike the form page setup, this dialog shows the sides in stored units and does not
        // swap them for landscape.
        EXPECT_EQ(dlg.m_pPaper->currentText(), "2970 x 4200 A3纸");
        EXPECT_TRUE(dlg.m_pLandscape->isChecked());
        EXPECT_EQ(dlg.m_pScreenWidth->text(), "800");

        ScriptedMessageBoxes boxes;
        // A width with a leading zero is refused, although a number could be read from it.
        Type(dlg.m_pPaper->lineEdit(), "0800 x 600");
        Click(dlg.m_pOk);
        EXPECT_EQ(boxes.Texts(), QStringList{"未录入有效的纸张宽度！"});
        EXPECT_TRUE(dlg.isVisible());

        // The blanks around the x may be left out; the second dialog below shows the same paper as
        // "1000 x 800".
        Type(dlg.m_pPaper->lineEdit(), "1000x800");
        Click(dlg.m_pPortrait);
        Click(dlg.m_pOk);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // Still just the box of the refused text, so the accepted OK raised none.
        EXPECT_EQ(boxes.Shown().size(), 1);
    }
    CListViewPageSetupDlg again;
    again.m_pDatabase = &Db();
    again.m_settings.m_nKey = 5;
    again.show();
    EXPECT_EQ(again.m_pPaper->currentText(), "1000 x 800 自定义");
    EXPECT_TRUE(again.m_pPortrait->isChecked());
}

// The card views' page setup beside another copy that turns the page while the dialog is open:
// only what its user changed is written, so the landscape stays; an OK that changed nothing writes
// nothing and says so.
TEST_F(FormDialogsTest, ListViewPageSetupWritesOnlyWhatItsUserChanged) {
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "the top margin typed" : "nothing changed");
        // Both passes use key 5, so the rows of the first, the landscape mark among them, have to
        // go before the second starts.
        Db().Execute("Delete From SysCsTab Where Cs=9003 And CsN=5", platform::dbFailOnError);
        CListViewPrintSettings stored;
        stored.m_nKey = 5;
        stored.m_nScreenWidth = 800;
        stored.m_nScreenHeight = 600;
        stored.Save(&Db());
        CListViewPageSetupDlg dlg;
        dlg.m_pDatabase = &Db();
        dlg.m_settings.m_nKey = 5;
        dlg.m_settings.m_strTitle = QStringLiteral("资产卡片");
        dlg.show();
        // The page must be upright when the dialog opens; only then does the landscape read back
        // at the end prove that the other copy's change was kept.
        ASSERT_TRUE(dlg.m_pPortrait->isChecked());
        if (typed)
            Type(dlg.m_pTop, "300");
        platform::ScopedActionReports reports;
        {
            testsupport::AnotherCopy other(Db().GetName(), [](platform::Database &db) {
                db.Execute("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9003,5,'50','1')", platform::dbFailOnError);
            });
            // With a typed margin the dialog has a write of its own that can meet the other copy's
            // open one. With nothing typed it has nothing to write and so nothing to wait for, and
            // the other copy commits beforehand.
            if (typed)
                other.WaitOn(Db());
            else
                other.CommitNow();
            Click(dlg.m_pOk);
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(reports.Texts(), QStringList{typed ? QStringLiteral("已存盘：“资产卡片”的页面属性")
                                                     : QStringLiteral("未存盘：“资产卡片”的页面属性（未修改）")});
        // A new record with just the key set, so what is checked below comes from the table and
        // not from the dialog.
        CListViewPrintSettings back;
        back.m_nKey = 5;
        back.Load(&Db());
        EXPECT_EQ(back.m_bLandscape, 1);
        // 200 is the default top margin, which stays when nothing was typed.
        EXPECT_EQ(back.m_nTop, typed ? 300 : 200);
        EXPECT_EQ(back.m_nScreenWidth, 800);
        // The title set on the dialog appears in the report but is not stored with the page
        // settings.
        EXPECT_EQ(back.m_strTitle, QString());
    }
}

namespace {

class SaveAsTextTest : public YearFileFixture {
protected:
    // The order matters: the base class provides the database, and the document needs it before it
    // can load its form definition. The three rows leave blanks in the name, amount, remark and
    // last columns, to show how each is written.
    void SetUp() override {
        YearFileFixture::SetUp();
        m_doc.m_pDatabase = &Db();
        m_doc.LoadFormDefinition();
        m_doc.SetRows({{"工资", "1200.50", "", "3"}, {"房租", "", "押一付三", ""}, {"", "-8", "", "0.5"}});
    }
    // Toggles a column's check mark with the space key, as the operator does.
    static void ToggleColumn(CSaveAsTextSheet &sheet, int row) {
        QTreeWidget *list = sheet.m_pPage1->m_pList;
        list->setFocus();
        // Row n of the list stands for column n of the grid. The space key acts on the current
        // item, which is why it is set first.
        list->setCurrentItem(list->topLevelItem(row));
        QTest::keyClick(list, Qt::Key_Space);
    }
    GridTextSampleDoc m_doc;
};

// Returns raw bytes, as the comparison is of encoded text. A file that cannot be opened gives an
// empty array, so the caller must check for that first, or an empty result would match it.
QByteArray ExpectedFile(const char *name) {
    QFile file(QDir(TestSourceDir()).filePath("tests/forms/widgets/data/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(SaveAsTextTest, TheWizardWritesTheChosenColumnsAsGbkTextAndRemembersThem) {
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.txt");
    {
        CSaveAsTextSheet sheet(&m_doc);
        sheet.show();
        QAbstractButton *next = sheet.button(QWizard::NextButton);
        EXPECT_FALSE(next->isEnabled()); // nothing remembered, nothing checked
        EXPECT_EQ(sheet.m_pPage1->m_pList->GetItemText(1, 10), "十万倍");
        for (int row : {0, 1, 2})
            ToggleColumn(sheet, row);
        ASSERT_EQ(sheet.m_pPage1->CheckedColumns(), (QList<int>{0, 1, 2}));
        EXPECT_TRUE(next->isEnabled());
        Click(next);
        // The blank amount in the second row is written as 0, while a blank name or remark stays
        // blank. The fourth column is not chosen, so its 3 and 0.5 do not appear.
        EXPECT_EQ(sheet.m_pPage2->m_pPreview->toPlainText(), "工资\t1200.50\t\n房租\t0\t押一付三\n\t-8\t\n");
        Click(next);
        // The suggested file lies in the operator's documents folder, so the test replaces the
        // path before it finishes the wizard.
        EXPECT_EQ(sheet.m_pPage3->m_pPath->text(), QDir(gridtext::DocumentsFolder()).filePath("明细表.TXT"));

        ScriptedMessageBoxes boxes;
        Type(sheet.m_pPage3->m_pPath, "");
        Click(sheet.button(QWizard::FinishButton));
        EXPECT_EQ(boxes.Texts(), QStringList{"文件名为空！"});
        EXPECT_TRUE(sheet.isVisible());

        Type(sheet.m_pPage3->m_pPath, path);
        Click(sheet.button(QWizard::FinishButton));
        // The texts add up over both clicks, hence the earlier refusal is still first in the list.
        EXPECT_EQ(boxes.Texts(), (QStringList{"文件名为空！", "保存完毕！"}));
        EXPECT_EQ(boxes.Shown().last().style & MB_ICONMASK, unsigned(MB_ICONINFORMATION));
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray expected = ExpectedFile("grid-text.expected.txt");
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(written.readAll(), expected);
    EXPECT_EQ(gridtext::LoadChoice(&Db(), 150, 2).trimmed(), "0 1 2");

    // The next run starts from the remembered choice; cancel writes nothing.
    CSaveAsTextSheet sheet(&m_doc);
    sheet.show();
    EXPECT_EQ(sheet.m_pPage1->CheckedColumns(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(sheet.button(QWizard::NextButton)->isEnabled());
    ToggleColumn(sheet, 1);
    sheet.reject();
    // Column 1 was unchecked before the cancel, yet the stored choice still has it.
    EXPECT_EQ(gridtext::LoadChoice(&Db(), 150, 2).trimmed(), "0 1 2");
}

TEST_F(SaveAsTextTest, AnUnwritableTextIsReportedAndTheWizardStays) {
    // A Hangul syllable has no code in GBK, so this row cannot be converted.
    m_doc.SetRows({{"한", "1", "", ""}});
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    // Stored before the wizard is built, so that column 0 starts out checked and the Next button
    // works without a toggle.
    gridtext::SaveChoice(&Db(), 150, 2, {0});
    CSaveAsTextSheet sheet(&m_doc);
    sheet.show();
    Click(sheet.button(QWizard::NextButton));
    Click(sheet.button(QWizard::NextButton));
    Type(sheet.m_pPage3->m_pPath, path);
    ScriptedMessageBoxes boxes;
    Click(sheet.button(QWizard::FinishButton));
    // The message counts rows from 1, so the first row of the grid is reported as row 1.
    EXPECT_EQ(boxes.Texts(), QStringList{"第1行的字符“한”无法以GBK编码保存，文件未写入！"});
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(QFile::exists(path));
}

// The document window's file menu opens both dialogs on its grid document.
TEST_F(SaveAsTextTest, TheDocumentsCommandsOpenTheWizardAndThePageSetup) {
    auto model = std::make_unique<GridTextSampleDoc>();
    model->m_pDatabase = &Db();
    model->LoadFormDefinition();
    CFormDocument document;
    // Hands the model over and leaves the pointer null, so its database and definition have to be
    // set up before this line.
    document.SetModel(std::move(model));
    ScriptedDialogs script;
    script.Reject().Reject();
    // True means that the command was handled, even though the dialog it opened was cancelled.
    EXPECT_TRUE(document.ExecuteCommand(43409));
    EXPECT_TRUE(document.ExecuteCommand(57605));
    ASSERT_EQ(script.Runs().size(), 2);
    EXPECT_EQ(script.Runs()[0].className, "CSaveAsTextSheet");
    EXPECT_EQ(script.Runs()[1].className, "CPageSetupDlg");
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From TQPAGESET Where nFlag=150 And sFieldMode='2'"), 0);
}

namespace {

class FindReplaceDlgTest : public YearFileFixture {
protected:
    // Counts the rows stored under one Cs number. A find or replace history has a number of its
    // own and takes one row for each text it holds.
    int Count(int cs) {
        return QueryCount(Db(), QStringLiteral("Select Count(*) From SysCsTab Where Cs=%1").arg(cs));
    }
};

} // namespace

TEST_F(FindReplaceDlgTest, FindModeSeedsFromTheViewAndKeepsItsOwnHistory) {
    CFindHistory::Add(&Db(), CFindHistory::kCsFind, "older");
    CFindHistory::Add(&Db(), CFindHistory::kCsFind, "newer");
    FindTargetDouble view(&Db());
    // The text the view offers for the search. It shows in the box without joining the history,
    // which is why the list below still counts 2.
    view.m_seed = "12";
    CFindReplaceDlg dlg(&view, true);
    int sent = 0;
    QObject::connect(&dlg, &CFindReplaceDlg::findRequested, [&sent](const CFindRequest &) { ++sent; });
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "查找");
    EXPECT_FALSE(dlg.m_pReplace->isVisible());
    EXPECT_FALSE(dlg.m_pReplaceLabel->isVisible());
    EXPECT_EQ(dlg.m_pFind->currentText(), "12");
    EXPECT_EQ(dlg.m_pFind->count(), 2);
    EXPECT_EQ(dlg.m_pFind->itemText(0), "newer");

    // An empty text keeps the dialog open without a word.
    Type(dlg.m_pFind->lineEdit(), "");
    Click(dlg.m_pOk);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(view.m_requests.isEmpty());

    Type(dlg.m_pFind->lineEdit(), "NEWER");
    Click(dlg.m_pWholeCell);
    Click(dlg.m_pOk);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(view.m_requests.size(), 1);
    EXPECT_FALSE(view.m_requests[0].bReplace);
    EXPECT_EQ(view.m_requests[0].strFind, "NEWER");
    EXPECT_TRUE(view.m_requests[0].bWholeCell);
    // The request goes out twice: to the view, which recorded it, and as the signal counted here.
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(Count(1000), 2); // held already, compared without case
    EXPECT_EQ(Count(1001) + Count(1002), 0);
    EXPECT_TRUE(CFindHistory::LoadWholeCell(&Db()));
}

TEST_F(FindReplaceDlgTest, ReplaceModeFillsBothHistoriesAndCancelChangesNothing) {
    // Starts with the whole-cell mark stored as set, so the click further down clears it and OK
    // has a change to store.
    CFindHistory::SaveWholeCell(&Db(), true);
    FindTargetDouble view(&Db());
    view.m_seed = "1";
    {
        CFindReplaceDlg dlg(&view, false);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "替换");
        EXPECT_TRUE(dlg.m_pWholeCell->isChecked());
        EXPECT_EQ(dlg.m_pReplace->currentText(), "1"); // the replacement starts as the found text
        Type(dlg.m_pReplace->lineEdit(), "2");
        Click(dlg.m_pWholeCell);
        Click(dlg.m_pOk);
        ASSERT_EQ(view.m_requests.size(), 1);
        EXPECT_TRUE(view.m_requests[0].bReplace);
        EXPECT_EQ(view.m_requests[0].strReplace, "2");
        QString replaced;
        // With whole-cell off, each "1" within "11" is replaced, giving "22".
        EXPECT_TRUE(view.m_requests[0].ReplaceIn("11", replaced));
        EXPECT_EQ(replaced, "22");
    }
    // Replace mode keeps its search texts under a number of their own and leaves the history of
    // find mode empty.
    EXPECT_EQ(Count(1000), 0);
    EXPECT_EQ(CFindHistory::Load(&Db(), CFindHistory::kCsReplaceFind), QStringList{"1"});
    EXPECT_EQ(CFindHistory::Load(&Db(), CFindHistory::kCsReplacement), QStringList{"2"});
    EXPECT_FALSE(CFindHistory::LoadWholeCell(&Db()));

    CFindReplaceDlg dlg(&view, false);
    dlg.show();
    Type(dlg.m_pFind->lineEdit(), "x");
    Click(dlg.m_pWholeCell);
    Click(dlg.m_pCancel);
    // The one request is that of the first dialog; cancelling the second sent none, and neither
    // its typed "x" nor its newly checked box was stored.
    EXPECT_EQ(view.m_requests.size(), 1);
    EXPECT_EQ(CFindHistory::Load(&Db(), CFindHistory::kCsReplaceFind), QStringList{"1"});
    EXPECT_FALSE(CFindHistory::LoadWholeCell(&Db()));
}
