// Printing a card: its title band and cells with their lines on one page, pre-printed mode
// printing only the texts meant for it, and the card in a PDF file.
#include "forms/widgets/CardPrint.h"
#include "platform/message/MessageService.h"
#include "platform/print/FakePrinter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

CCardCell Cell(int l, int t, int r, int b, const QString &text, int prePrinted = 1) {
    CCardCell c;
    c.m_nLeft = l;
    c.m_nTop = t;
    c.m_nRight = r;
    c.m_nBottom = b;
    c.m_strText = text;
    c.m_bPrePrinted = prePrinted;
    c.m_nRightBorder = c.m_nBottomBorder = 1;
    return c;
}

class CardPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake->SetPapers({{DMPAPER_A4, "A4", 2100, 2970}});
        platform::ApplicationPrinter().SetPrinter(fake);
        card.m_cells = {Cell(0, 0, 200, 40, QStringLiteral("资产编号"), 0), Cell(200, 0, 400, 40, "A-001"),
                        Cell(0, 40, 400, 100, QStringLiteral("名称\\规格"), 0)};
        card.m_title.SetAsTitle(30, QStringLiteral("固定资产卡片"));
        card.m_nPageLength = 1400;
    }
    void TearDown() override { platform::ApplicationPrinter().Clear(); }

    std::shared_ptr<FakePrinter> fake = std::make_shared<FakePrinter>("柜台打印机", 300);
    std::shared_ptr<Printer> pdf = FindPrinter(PdfPrinterName()); // before the fake takes over
    ScopedPrinters printers{{fake, pdf}};
    CCardLayout card;
};

} // namespace

TEST_F(CardPrintTest, ACardPrintsItsTitleAndCellLinesOnOnePage) {
    struct Case {
        bool prePrinted;
        QStringList texts;
    } cases[] = {
        {false, {"固定资产卡片", "资产编号", "A-001", "名称", "规格"}},
        {true, {"A-001"}}, // the title and the cells not meant for pre-printed forms stay blank
    };
    for (const auto &c : cases) {
        CCardPrintJob job(card);
        job.m_bPrePrinted = c.prePrinted;
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(job.Print(printcmd::PrintDirect), PrintResult::Printed);
        EXPECT_TRUE(boxes.Shown().isEmpty());
        ASSERT_EQ(fake->Documents().last().pages.size(), 1);
        EXPECT_EQ(fake->Documents().last().pages[0].Texts(), c.texts);
    }
    // A4 less 200 each side: 1700 across for 400 units, at 300 dots an inch.
    EXPECT_DOUBLE_EQ(card.m_dPrintScaleX, 1700.0 / 400 * 300 * 0.003937824);
}

TEST_F(CardPrintTest, MarginsInsideTheBorderAreNamedAndPrintingGoesOn) {
    fake->SetBorder(60, 60);
    card.m_margins[0] = 50;
    CCardPrintJob job(card);
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(job.Print(printcmd::PrintDirect), PrintResult::Printed);
    EXPECT_EQ(boxes.Texts(), QStringList{"左边纸边距太小！"});
}

TEST_F(CardPrintTest, ACardPrintsToPdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("卡片.pdf");
    platform::ApplicationPrinter().SetPrinter(pdf);
    CCardPrintJob job(card);
    ScriptedPrintDialogs dialogs;
    dialogs.Ok(0, 0, path);
    EXPECT_EQ(job.Print(), PrintResult::Printed);
    EXPECT_TRUE(QFile::exists(path));
    if (qEnvironmentVariableIsSet("TQ_KEEP_CARD_PDF"))
        QFile::copy(path, qEnvironmentVariable("TQ_KEEP_CARD_PDF"));
}
