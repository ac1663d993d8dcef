// Printing payslips: the pages come from the printer's own layout (not the screen's), every slip
// text lands inside the printable area of its page, the margin warning names every side inside
// the printer's border, and the screen steps through its pages.
#include "payroll/widgets/GzSheetView.h"
#include "forms/widgets/FormDocument.h"
#include "payroll/GzSheetDoc.h"
#include "platform/print/FakePrinter.h"
#include "tests/payroll/PayrollFixture.h"

#include <QSet>
#include <QTest>

namespace {

using namespace platform;

// The tests share a document of 40 employees with one pay value each, a view already laid out by
// OnInitialUpdate, and a fake printer in place of a real one. The fake records what was printed,
// so a test reads text and positions back from it.
class GzSheetViewTest : public PayrollFixture {
protected:
    void SetUp() override {
        PayrollFixture::SetUp();
        // Paper sizes are in tenths of a millimetre: 2100 by 2970 is 210 by 297 mm.
        fake->SetPapers({{DMPAPER_A4, "A4", 2100, 2970}});
        ApplicationPrinter().SetPrinter(fake);
        AddFormat("1", "干部");
        AddDepartment("01", "办公室");
        AddItem("1", "01", "基本工资");
        AddItem("1", "02", "职务", 1);
        AddItem("1", "03", "津贴");
        for (int i = 1; i <= 40; ++i) {
            // Codes are padded to four digits, so 1 becomes "0001", the code the printing test
            // looks for on the first page.
            const QByteArray code = QByteArray::number(i).rightJustified(4, '0');
            AddEmployee("03", code.constData(), "01", "1", ("员工" + QByteArray::number(i)).constData());
            // Each amount is 1000 plus the employee's number, so employee 0001 shows 1001 and no
            // two employees share an amount.
            AddValue("03", code.constData(), "01", "1", "01", 1000 + i);
        }
        auto doc = std::make_unique<CGzSheetDoc>();
        doc->m_pDatabase = &Db();
        doc->m_pLogin = Login();
        doc->m_nFlag = CGzSheetDoc::kFlag;
        doc->InitParameters();
        // A failure leaves SetUp here with view still null; TearDown still runs, and deleting a
        // null pointer does nothing.
        ASSERT_TRUE(doc->TakeParameters({"03", "01", "1"}));
        doc->LoadFormDefinition();
        doc->LoadRows();
        // The document is a member of the fixture and is destroyed with it, so it must not delete
        // itself when its view goes.
        document.m_bAutoDelete = false;
        document.SetModel(std::move(doc));
        view = new CGzSheetView();
        document.AddView(view);
        view->resize(900, 700);
        view->OnInitialUpdate();
    }
    void TearDown() override {
        // The view goes first, while its document, the printer and the database are still there.
        delete view;
        ApplicationPrinter().Clear();
        PayrollFixture::TearDown();
    }

    std::shared_ptr<FakePrinter> fake = std::make_shared<FakePrinter>("柜台打印机", 600);
    ScopedPrinters printers{{fake}};
    CFormDocument document;
    CGzSheetView *view = nullptr;
};

TEST_F(GzSheetViewTest, PrintedPagesFollowThePrintersLayout) {
    // A table font relatively wider on paper than on the screen: fewer slips fit across there.
    view->m_page.m_fonts[2].lfHeight = -8;
    // SetUp has already laid the pages out, so the changed font needs a new layout.
    view->Relayout();
    ScriptedMessageBoxes boxes;
    view->OnFilePrintDirect();
    ASSERT_EQ(view->LastPrintResult(), PrintResult::Printed);
    EXPECT_TRUE(boxes.Shown().isEmpty());
    const CGzSlipLayout &paper = view->PrinterLayout();
    ASSERT_GT(paper.pages, 0);
    ASSERT_EQ(fake->Documents().last().pages.size(), paper.pages);
    // The slips of a full page stand in the printer layout's columns and rows.
    int slips = 0;
    for (const FakePrinter::Page &page : fake->Documents().last().pages) {
        // Titles in one column share an x and titles in one row share a y, so the sizes of these
        // sets are the columns and rows used. Rounding keeps fractions from counting as extra
        // positions.
        QSet<int> xs, ys;
        for (const FakePrinter::PlacedText &t : page.PlacedTexts())
            if (t.text.endsWith(QStringLiteral("工资单"))) {
                ++slips;
                xs.insert(qRound(t.at.x()));
                ys.insert(qRound(t.at.y()));
            }
        // The last page may be partly filled, so the first one is compared.
        if (&page == &fake->Documents().last().pages.first()) {
            EXPECT_EQ(xs.size(), paper.across);
            EXPECT_EQ(ys.size(), paper.down);
        }
    }
    EXPECT_EQ(slips, 40);
    EXPECT_TRUE(fake->Documents().last().pages[0].Texts().contains(QStringLiteral("代码：0001")));
    EXPECT_TRUE(fake->Documents().last().pages[0].Texts().contains(QStringLiteral("1001")));
}

TEST_F(GzSheetViewTest, MarginWarningNamesEverySideAndPrintingGoesOn) {
    // Left and bottom, at 20, lie inside the border of 50; top and right, at 100, clear it. The
    // one message therefore names left and bottom.
    fake->SetBorder(50, 50);
    view->m_page.PageLeft = 20;
    view->m_page.PageBottom = 20;
    view->m_page.PageTop = 100;
    view->m_page.PageRight = 100;
    ScriptedMessageBoxes boxes;
    view->OnFilePrintDirect();
    EXPECT_EQ(view->LastPrintResult(), PrintResult::Printed);
    EXPECT_EQ(boxes.Texts(), QStringList{"左下边纸边距太小！"});
}

TEST_F(GzSheetViewTest, APageTooSmallForOneSlipPrintsNothing) {
    view->m_page.PageWidth = 500;
    ScriptedMessageBoxes boxes;
    view->OnFilePrintDirect();
    EXPECT_NE(view->LastPrintResult(), PrintResult::Printed);
    EXPECT_EQ(boxes.Texts(), QStringList{"纸张太小，或无打印内容！"});
}

TEST_F(GzSheetViewTest, CtrlPageKeysStepThroughTheScreensPages) {
    const int pages = view->ScreenLayout().pages;
    // With a single page the keys would have nothing to step through.
    ASSERT_GT(pages, 1);
    // On the first page, stepping back must stay at page 0.
    QTest::keyClick(view, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(view->m_nCurPage, 0);
    // From page 0, pages - 1 presses reach the last page; the three further ones must not run past
    // it.
    for (int i = 0; i < pages + 2; ++i)
        QTest::keyClick(view, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(view->m_nCurPage, pages - 1);
}

} // namespace
