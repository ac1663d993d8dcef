// Drawing and printing a card: framed cells with their lines of text under the title band, on
// the screen at the layout's screen scales and on paper at its printer scales (one card a page).
#pragma once

#include "forms/CardLayout.h"
#include "forms/widgets/PrintJob.h"

class QPainter;

// Draws a cell into rect: its borders (none in pre-printed mode) and its text lines (in
// pre-printed mode only when the cell prints there), the lines sharing the inner height evenly.
void DrawCardCell(QPainter &p, const CCardCell &cell, const QRect &rect, const QFont &font, int colour,
                  bool prePrintedMode, int lineWidth);
// Draws the title band and every cell. On the screen origin is (0, 0) and the screen scales
// hold; printing uses the printer scales from origin (the margins less the unprintable border,
// in dots) and fonts scaled by the font scale.
void DrawCardLayout(QPainter &p, const CCardLayout &card, bool printing, bool prePrinted, QPoint origin);

// The card's print preparation: the printer's paper for the page, the orientation, the margin
// warning, the printer scales and one page. False (after "未安装打印机！") without a printer.
bool PrepareCardPrinting(CCardLayout &card, platform::PrintInfo &info);
// Draws the card on a printed page at its margins.
void PrintCardPage(platform::PrintContext &dc, platform::PrintInfo &info, const CCardLayout &card,
                   bool prePrinted);

// Prints one card a page through the application's printer selection.
class CCardPrintJob : public CPrintJob {
public:
    explicit CCardPrintJob(CCardLayout &card) : m_card(card) {}
    bool m_bPrePrinted = false;

    bool OnPreparePrinting(platform::PrintInfo &info) override;
    void OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) override;

private:
    CCardLayout &m_card;
};
