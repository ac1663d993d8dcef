// List printing through the list control's print command: pages, page numbers and rows on a
// test printer and in a PDF file; the list page setup dialog's checks and its save.
#include "app/DataAccess.h"
#include "forms/widgets/ListPageSetupDlg.h"
#include "forms/widgets/PrintJob.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/print/FakePrinter.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Drives a list of 31 rows through its print and page setup commands and checks what reaches a
// fake printer, a PDF file, the message boxes and the settings stored in the year file. The list
// sits in a dialog numbered 812, and that number is also the key under which the tests save and
// load page settings, so a saved setting changes the next print. The list subclass here only
// points the list at the fixture's database file. Scripted dialogs and message boxes are set up
// before a command runs, since they answer or record what the command shows. The application
// printer is shared state that the fixture sets and clears around each test.
class PathList : public CTqListCtrl {
public:
    using CTqListCtrl::CTqListCtrl;
    QString dbPath;
    QString GetDatabasePath() override { return dbPath; }
};

// A radio button takes clicks only on its indicator and label, so the centre of a wide one can
// miss. It is clicked 6 pixels from its left edge at mid-height instead; other buttons are clicked
// in the middle.
void PressButton(QAbstractButton *button) {
    const bool marked = qobject_cast<QRadioButton *>(button);
    QTest::mouseClick(button, Qt::LeftButton, {},
                      marked ? QPoint(6, button->height() / 2) : button->rect().center());
}

// Goes through real key events, so the edit sees the change as user input, which setText would not
// give. The Delete key clears the old text first, so an empty text leaves the field empty.
void TypeOver(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

class ListPrintJobTest : public YearFileFixture {
protected:
    void SetUp() override {
        // The base fixture comes first because File() and Db() are used further down.
        YearFileFixture::SetUp();
        InstallListPrinting();
        fake->SetPapers({{DMPAPER_A4, "A4", 2100, 2970}, {DMPAPER_A3, "A3", 2970, 4200}});
        platform::ApplicationPrinter().SetPrinter(fake);
        // This title becomes the heading of the printed pages and the name in the page setup
        // reports, so the expected texts below depend on it.
        m_dlg.setWindowTitle(QStringLiteral("科目设置"));
        auto *layout = new QVBoxLayout(&m_dlg);
        m_list = new PathList(&m_dlg);
        layout->addWidget(m_list);
        // The path must be in place before the list is initialised and asked to print.
        m_list->dbPath = File().Path();
        m_list->InitList();
        m_list->InsertColumns({100, 300}, {QStringLiteral("编号"), QStringLiteral("名称")});
        // Codes run from 101 to 131 and names from 科目0 to 科目30. At 10 rows a page that makes pages
        // of 10, 10, 10 and 1, so code 110 with 科目9 ends the first page.
        for (int i = 0; i < 31; ++i)
            m_list->AppendItem({QString::number(101 + i), QStringLiteral("科目%1").arg(i)}, 0);
        // A body row of 20.8 mm leaves room for 10 rows on A4 with the default margins.
        CListPrintSettings s;
        // Must equal the number given to m_dlg, or the list would print without these settings.
        // Heights, margins and paper sizes are in tenths of a millimetre: 208 is 20.8 mm.
        s.m_nKey = 812;
        s.m_heights[CListPrintSettings::Body] = 208;
        s.Save(&Db());
    }
    void TearDown() override {
        // The application printer outlives the fixture object, so the fake is dropped here before
        // another test can meet it.
        platform::ApplicationPrinter().Clear();
        ResetListServices();
        YearFileFixture::TearDown();
    }

    std::shared_ptr<FakePrinter> fake = std::make_shared<FakePrinter>("柜台打印机", 300);
    std::shared_ptr<Printer> pdf = FindPrinter(PdfPrinterName()); // before the fake takes over
    // Declared after fake and pdf because its initialiser uses both, and members are built in
    // declaration order.
    ScopedPrinters printers{{fake, pdf}};
    CTqDlg m_dlg{812};
    // Owned by m_dlg through the Qt parent, so nothing here deletes it.
    PathList *m_list = nullptr;
};

} // namespace

TEST_F(ListPrintJobTest, ThirtyOneRowsPrintOnFourPagesWithTheirPageNumbers) {
    EXPECT_TRUE(m_list->IsCommandEnabled(ListCmd::Print));
    EXPECT_TRUE(m_list->IsCommandEnabled(ListCmd::PageSetup));
    ScriptedPrintDialogs dialogs;
    dialogs.Ok();
    ScriptedMessageBoxes boxes;
    m_list->OnCommand(ListCmd::Print);
    EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Texts().join(",").toStdString();
    ASSERT_EQ(fake->Documents().size(), 1);
    const FakePrinter::Document &doc = fake->Documents().first();
    EXPECT_TRUE(doc.ended);
    ASSERT_EQ(doc.pages.size(), 4);
    struct Case {
        int page;
        QString first, last, foot;
    } cases[] = {
        {0, "科目0", "科目9", "   第 1/4 页"},
        {1, "科目10", "科目19", "   第 2/4 页"},
        {3, "科目30", "科目30", "   第 4/4 页"},
    };
    // The first, second and last pages are checked. The last one holds a single row, so its first
    // and last names are the same.
    for (const auto &c : cases) {
        const QStringList texts = doc.pages[c.page].Texts();
        EXPECT_EQ(texts.first(), "科目设置") << c.page; // the dialog's title heads every page
        EXPECT_TRUE(texts.contains("编号") && texts.contains("名称"));
        EXPECT_TRUE(texts.contains(c.first)) << c.page;
        EXPECT_TRUE(texts.contains(c.last)) << c.page;
        EXPECT_EQ(texts.last(), c.foot);
    }
    // The list lookup compares whole texts, so 科目1 on the first page is not taken for 科目10. These
    // two checks catch a row repeated across a page break.
    EXPECT_FALSE(doc.pages[3].Texts().contains("科目29"));
    EXPECT_FALSE(doc.pages[0].Texts().contains("科目10"));
}

TEST_F(ListPrintJobTest, CellTextsKeepClearOfTheirRules) {
    ScriptedPrintDialogs dialogs;
    dialogs.Ok();
    ScriptedMessageBoxes boxes;
    m_list->OnCommand(ListCmd::Print);
    ASSERT_EQ(fake->Documents().size(), 1);
    const QList<FakePrinter::PlacedText> placed = fake->Documents().first().pages.first().PlacedTexts();
    // Returns the position of the first text that matches exactly. A missing text fails the test
    // but still yields a zero point, so the caller goes on.
    const auto at = [&](const QString &text) {
        for (const FakePrinter::PlacedText &t : placed)
            if (t.text == text)
                return t.at;
        ADD_FAILURE() << text.toStdString();
        return QPointF();
    };
    // Millimetres from the 20.8 mm between two body rows; the page foot starts at the left
    // margin, where the table's left rule stands.
    const double mm = (at("102").y() - at("101").y()) / 20.8;
    // Stops before the division below when the two rows were not found or lie at the same height.
    ASSERT_GT(mm, 0);
    // The foot's x stands in for the left rule. If two rows were 208 units apart, mm would be 10
    // and a cell text would have to start at least 6 units to the right of this x.
    const double rule = at("   第 1/4 页").x();
    for (const QString &text : {QStringLiteral("101"), QStringLiteral("110")})
        EXPECT_GE((at(text).x() - rule) / mm, 0.6) << text.toStdString();
}

TEST_F(ListPrintJobTest, PaperTooShortOrNoPrinterPrintsNothing) {
    CListPrintSettings s;
    s.m_nKey = 812;
    // A single body row of 150 mm is too tall for the page, so the command ends with the message.
    s.m_heights[CListPrintSettings::Body] = 1500;
    s.Save(&Db());
    {
        ScriptedMessageBoxes boxes;
        m_list->OnCommand(ListCmd::Print);
        EXPECT_EQ(boxes.Texts(), QStringList{"纸张长度太小！"});
    }
    // Saving under the same key replaces the 150 mm row with one of 8 mm, which leaves the 2 mm
    // left margin as the only complaint.
    s.m_heights[CListPrintSettings::Body] = 80;
    s.m_margins[0] = 20; // inside the printer's 5 mm border
    s.Save(&Db());
    {
        ScriptedPrintDialogs dialogs;
        dialogs.Ok();
        ScriptedMessageBoxes boxes;
        m_list->OnCommand(ListCmd::Print);
        EXPECT_EQ(boxes.Texts(), QStringList{"左边纸边距太小！"});
        // The count of one also shows that the first attempt, with the tall row, left no document
        // behind.
        EXPECT_EQ(fake->Documents().size(), 1); // the warning does not stop the print
    }
    // Both sources of a printer are removed: the list of installed ones and the one chosen in
    // SetUp.
    ScopedPrinters none({});
    platform::ApplicationPrinter().Clear();
    ScriptedMessageBoxes boxes;
    m_list->OnCommand(ListCmd::Print);
    EXPECT_EQ(boxes.Texts(), QStringList{"未安装打印机！"});
}

TEST_F(ListPrintJobTest, AListPrintsToPdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("科目.pdf");
    // Replaces the fake chosen in SetUp, so the same 31 rows go to the PDF printer.
    platform::ApplicationPrinter().SetPrinter(pdf);
    ScriptedPrintDialogs dialogs;
    dialogs.Ok(0, 0, path);
    ScriptedMessageBoxes boxes;
    m_list->OnCommand(ListCmd::Print);
    ASSERT_TRUE(QFile::exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Latin-1 turns each byte into one character, so binary parts of the file do not upset the
    // search.
    const QString data = QString::fromLatin1(file.readAll());
    // The lookahead keeps /Type /Pages, the page tree node, out of the count and leaves one match
    // for each page object.
    EXPECT_EQ(data.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))), 4);
    EXPECT_TRUE(boxes.Shown().isEmpty());
    // Set the variable to a file path to keep the PDF, which otherwise goes with the temporary
    // directory. QFile::copy does not overwrite an existing file.
    if (qEnvironmentVariableIsSet("TQ_KEEP_PDF"))
        QFile::copy(path, qEnvironmentVariable("TQ_KEEP_PDF"));
}

TEST_F(ListPrintJobTest, PageSetupSavesTypedValuesAndStaysOpenWhenTheSaveFails) {
    {
        CListPageSetupDlg dlg;
        dlg.m_settings.m_nKey = 812;
        dlg.m_settings.m_texts[CListPrintSettings::Title] = QStringLiteral("科目设置");
        dlg.m_db.Open(File().Path());
        dlg.show();
        EXPECT_EQ(dlg.m_pPaper->currentText(), "2100 x 2970 A4纸");
        // The height comes from the row SetUp stored, while the title comes from m_settings, as no
        // title is stored yet.
        EXPECT_EQ(dlg.m_pHeights[CListPrintSettings::Body]->text(), "208");
        EXPECT_EQ(dlg.m_pTitle->text(), "科目设置");
        EXPECT_EQ(dlg.m_pFoot->toPlainText(), "   第 %0/%1 页");

        ScriptedMessageBoxes boxes;
        // The width is missing before the x, so OK must refuse and leave the dialog open for the
        // next attempt.
        TypeOver(dlg.m_pPaper->lineEdit(), "x 2970");
        PressButton(dlg.m_pOk);
        EXPECT_EQ(boxes.Texts(), QStringList{"未录入有效的纸张宽度！"});
        EXPECT_TRUE(dlg.isVisible());

        TypeOver(dlg.m_pPaper->lineEdit(), "2970 x 4200");
        // The %1 here and the quotes and line break in the head are characters a save could mangle
        // while building its statement. They must come back intact, except that the line break is
        // stored as \r\n.
        TypeOver(dlg.m_pTitle, QStringLiteral("List %1"));
        dlg.m_pHead->setPlainText(QStringLiteral("单位：'财务'\n%0 页"));
        PressButton(dlg.m_pLandscape);
        PressButton(dlg.m_pOk);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    CListPrintSettings back;
    back.m_nKey = 812;
    back.Load(&Db());
    EXPECT_EQ(back.m_texts[0], "List %1");
    EXPECT_EQ(back.m_texts[1], "单位：'财务'\r\n%0 页");
    EXPECT_EQ(back.m_bLandscape, 1);
    // With landscape chosen, the typed 2970 x 4200 reads back with the long side as the width.
    EXPECT_EQ(back.m_nPaperWidth, 4200);

    // A read-only file cannot take the save: the message shows and the dialog keeps its input.
    CListPageSetupDlg dlg;
    dlg.m_settings.m_nKey = 812;
    // The second argument opens the file read-only; Db() is a separate connection that can still
    // read what is stored.
    dlg.m_db.Open(File().Path(), true);
    dlg.show();
    TypeOver(dlg.m_pTitle, QStringLiteral("Kept"));
    ScriptedMessageBoxes boxes;
    PressButton(dlg.m_pOk);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_pTitle->text(), "Kept");
    back.Load(&Db());
    EXPECT_EQ(back.m_texts[0], "List %1");
}

// Another copy turns the list's page to landscape while the dialog is open: the OK writes only the
// margin its user changed (a margin set back to its default loses its row), so the landscape stays
// and the line says what was stored; an OK that changed nothing writes nothing and says so.
TEST_F(ListPrintJobTest, PageSetupWritesOnlyWhatItsUserChangedBesideAnotherCopysLandscape) {
    struct Case {
        const char *name;
        int storedTop;     // the top margin stored when the dialog opens
        const char *typed; // the top margin typed over it; empty: nothing typed
        int topRows;       // the top margin's rows afterwards
        int top;           // the top margin read back
        bool stored;
    };
    const Case cases[] = {
        {"a margin typed", 200, "300", 1, 300, true},
        {"a margin set back to its default", 300, "200", 0, 200, true},
        {"nothing changed", 300, "", 1, 300, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what SetUp or the previous case left under this key, including the landscape row
        // the other copy inserts.
        Db().Execute(QStringLiteral("Delete From SysCsTab Where Cs=9002 And CsN=812"), platform::dbFailOnError);
        CListPrintSettings s;
        s.m_nKey = 812;
        s.m_heights[CListPrintSettings::Body] = 208;
        s.m_margins[1] = c.storedTop;
        s.Save(&Db());
        CListPageSetupDlg dlg;
        dlg.m_settings.m_nKey = 812;
        dlg.m_settings.m_texts[CListPrintSettings::Title] = QStringLiteral("科目设置");
        dlg.m_db.Open(File().Path());
        dlg.show();
        ASSERT_EQ(dlg.m_pMargins[1]->text(), QString::number(c.storedTop));
        // The dialog has loaded portrait before the other copy acts, so it holds an outdated value
        // when OK is pressed.
        ASSERT_TRUE(dlg.m_pPortrait->isChecked());
        if (*c.typed)
            TypeOver(dlg.m_pMargins[1], QString::fromLatin1(c.typed));
        platform::ScopedActionReports reports;
        {
            // The inserted row, named 50, is the landscape flag that back.m_bLandscape reads
            // below.
            testsupport::AnotherCopy other(File().Path(), [](platform::Database &db) {
                db.Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9002,812,'50','1')"),
                           platform::dbFailOnError);
            });
            // In the cases that store, the other copy is tied to the dialog's own database. Where
            // nothing is to be written, its row is committed before the button is pressed.
            // Committed() confirms the row went in either way.
            if (c.stored)
                other.WaitOn(dlg.m_db);
            else
                other.CommitNow();
            PressButton(dlg.m_pOk);
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(reports.Texts(), QStringList{c.stored ? QStringLiteral("已存盘：“科目设置”的页面属性")
                                                        : QStringLiteral("未存盘：“科目设置”的页面属性（未修改）")});
        // Name 21 holds the top margin. Counting rows tells a margin stored as 200 from one with
        // no row, since both would read back as 200.
        EXPECT_EQ(QueryIntValue(Db(), QStringLiteral("Select Count(*) From SysCsTab Where Cs=9002 And CsN=812 And "
                                                     "Val(CsNa)=21")),
                  c.topRows);
        CListPrintSettings back;
        back.m_nKey = 812;
        back.Load(&Db());
        EXPECT_EQ(back.m_bLandscape, 1);
        EXPECT_EQ(back.m_margins[1], c.top);
        EXPECT_EQ(back.m_heights[CListPrintSettings::Body], 208);
        // The title was only a default handed to the dialog and its user did not touch it, so it
        // must not have been written.
        EXPECT_EQ(back.m_texts[CListPrintSettings::Title], QString());
    }
}

// The list's 打印页面设置: an OK stores the page and says so, as every page setup does; a cancel
// says nothing.
TEST_F(ListPrintJobTest, APageSetupOkOfAListSaysItStoredThePage) {
    platform::ScopedActionReports reports;
    platform::ScriptedDialogs dialogs;
    // The cast is unchecked: the first dialog the list runs has to be its page setup dialog.
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CListPageSetupDlg &>(d);
        TypeOver(dlg.m_pTitle, QStringLiteral("Chart"));
        PressButton(dlg.m_pOk);
    });
    // Answers the second page setup command; the scripted answers are used in order.
    dialogs.Reject();
    m_list->OnCommand(ListCmd::PageSetup);
    // The report names the title the list's dialog has, not the Chart just typed.
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("已存盘：“科目设置”的页面属性")});
    m_list->OnCommand(ListCmd::PageSetup);
    EXPECT_EQ(dialogs.Runs().size(), 2);
    // Still the one report from the OK, so the cancelled run added none.
    EXPECT_EQ(reports.Texts().size(), 1);
    CListPrintSettings back;
    back.m_nKey = 812;
    back.Load(&Db());
    EXPECT_EQ(back.m_texts[0], QStringLiteral("Chart"));
}
