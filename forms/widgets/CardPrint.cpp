// Card drawing and printing; see the header.
#include "forms/widgets/CardPrint.h"

#include "forms/widgets/PageFonts.h"
#include "platform/message/MessageService.h"
#include "platform/print/FontDesc.h"
#include "platform/print/PrintUnits.h"

#include <QPainter>

namespace {

// Converts a cell from layout units to device dots, measured from the card's smallest left and top
// and placed below the title band. Each edge is scaled by itself, not as a width, so two cells
// sharing an edge get the same truncated coordinate. With a smallest left of 10, a right edge of
// 110, a scale of 1.5 and the title at 20, the right edge falls on 20 + 150 = 170.
QRect Scaled(const CCardLayout &card, const CCardCell &c, double sx, double sy, QPoint titleTopLeft,
             int titleBottom) {
    const int l = titleTopLeft.x() + int((c.m_nLeft - card.m_nMinLeft) * sx);
    const int t = titleBottom + int((c.m_nTop - card.m_nMinTop) * sy);
    const int r = titleTopLeft.x() + int((c.m_nRight - card.m_nMinLeft) * sx);
    const int b = titleBottom + int((c.m_nBottom - card.m_nMinTop) * sy);
    return QRect(QPoint(l, t), QPoint(r, b));
}

} // namespace

void DrawCardCell(QPainter &p, const CCardCell &cell, const QRect &rect, const QFont &font, int colour,
                  bool prePrintedMode, int w) {
    p.save();
    int left = rect.left(), top = rect.top();
    // QRect's right() and bottom() are inclusive, so one is added to get the coordinates where the
    // right and bottom borders are drawn.
    const int right = rect.right() + 1, bottom = rect.bottom() + 1;
    if (!prePrintedMode) {
        p.setPen(QPen(Qt::black, w, Qt::SolidLine, Qt::FlatCap));
        auto line = [&](int x1, int y1, int x2, int y2) { p.drawLine(x1, y1, x2, y2); };
        // A border value of 2 draws a second line, any other nonzero value a single one. left
        // moves in by one for each line, which also shifts the text: with w = 1 and left = 100 the
        // lines are at 100 and 102, and left ends at 102.
        if (cell.m_nLeftBorder) {
            line(left, top, left, bottom);
            ++left;
            if (cell.m_nLeftBorder == 2) {
                line(left + w, top, left + w, bottom);
                ++left;
            }
        }
        if (cell.m_nTopBorder) {
            // Horizontal lines start at rect.left() because left may already have been moved in by
            // the left border.
            line(rect.left(), top, right, top);
            ++top;
            if (cell.m_nTopBorder == 2) {
                line(rect.left(), top + w, right, top + w);
                ++top;
            }
        }
        if (cell.m_nRightBorder) {
            // Runs w past the bottom so that the corner with the bottom border is closed.
            line(right, rect.top(), right, bottom + w);
            if (cell.m_nRightBorder == 2)
                line(right + w, rect.top(), right + w, bottom + w);
        }
        if (cell.m_nBottomBorder) {
            line(rect.left(), bottom, right + w, bottom);
            if (cell.m_nBottomBorder == 2)
                line(rect.left(), bottom + w, right + w, bottom + w);
        }
    }
    if (!prePrintedMode || cell.m_bPrePrinted) {
        p.setFont(font);
        // The lowest byte of the colour is red and the third is blue, so 0x0000FF prints red.
        p.setPen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        const Qt::Alignment align = cell.m_nAlign == 2   ? Qt::AlignRight
                                    : cell.m_nAlign == 6 ? Qt::AlignHCenter
                                                         : Qt::AlignLeft;
        const QStringList lines = cell.Lines();
        const int height = bottom - top;
        for (int i = 0; i < lines.size(); ++i) {
            // Multiplying before dividing spreads the rounding over the lines and ends the last
            // band exactly at the bottom: three lines in a height of 50 split at 0, 16, 33 and 50.
            // A cell without lines skips the loop, so there is no division by zero.
            const int bandTop = top + height * i / int(lines.size());
            const int bandBottom = top + height * (i + 1) / int(lines.size());
            QRect band(QPoint(left + 2 * w - 2, bandTop + 2 * w - 2),
                       QPoint(right - (2 * w - 2), bandBottom));
            if (align == Qt::AlignLeft)
                band.setLeft(left + 2 * w + 3);
            else if (align == Qt::AlignRight)
                band.setRight(right - 5);
            // The inner save and restore confine the clip to this line, so a text too long for its
            // band is cut off there and the next line gets its own clip.
            p.save();
            p.setClipRect(band);
            p.drawText(band, align | Qt::AlignVCenter, lines[i]);
            p.restore();
        }
    }
    p.restore();
}

void DrawCardLayout(QPainter &p, const CCardLayout &card, bool printing, bool prePrinted, QPoint origin) {
    const int w = printing ? GetPrintLineWidth(p.device()) : 1;
    // Pre-printed mode counts only on paper; the screen shows borders and texts even when it is
    // set.
    const bool mode = prePrinted && printing;
    const double sx = printing ? card.m_dPrintScaleX : card.m_dScaleX;
    const double sy = printing ? card.m_dPrintScaleY : card.m_dScaleY;
    // On the screen the origin argument is ignored and the card's own spacing places the title.
    const QPoint topLeft = printing ? origin : QPoint(card.m_spacing[0], card.m_spacing[1]);
    const int titleRight = topLeft.x() + int((card.m_nMaxRight - card.m_nMinLeft) * sx);
    const int titleBottom = topLeft.y() + int(card.TitleHeight() * sy);
    const double fontScale = printing ? card.m_dFontScale : 1.0;
    const QFont titleFont = QFontOf(card.m_titleFont, int(card.m_titleFont.lfHeight * fontScale));
    const QFont cellFont = QFontOf(card.m_cellFont, int(card.m_cellFont.lfHeight * fontScale));
    DrawCardCell(p, card.m_title, QRect(topLeft, QPoint(titleRight, titleBottom)), titleFont, card.m_crTitle,
                 mode, w);
    for (const CCardCell &cell : card.m_cells)
        DrawCardCell(p, cell, Scaled(card, cell, sx, sy, topLeft, titleBottom), cellFont, card.m_crCell, mode,
                     w);
}

bool CCardPrintJob::OnPreparePrinting(platform::PrintInfo &info) {
    return PrepareCardPrinting(m_card, info);
}

void CCardPrintJob::OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) {
    PrintCardPage(dc, info, m_card, m_bPrePrinted);
}

bool PrepareCardPrinting(CCardLayout &c, platform::PrintInfo &info) {
    int width = c.m_bLandscape ? c.m_nPageLength : c.m_nPageWidth;
    int length = c.m_bLandscape ? c.m_nPageWidth : c.m_nPageLength;
    // The paper is chosen first because failure here means no printer, and the steps below all
    // read the selection.
    if (!SelectPrinterPaper(*info.selection, width, length)) {
        platform::ShowMessage(QStringLiteral("未安装打印机！"), platform::MB_ICONERROR);
        return false;
    }
    info.selection->SetOrientation(c.m_bLandscape != 0);
    const auto border = info.selection->UnprintableBorder();
    const QString warning = c.MarginWarning(border.first, border.second);
    // The margin warning only informs; printing goes on after it.
    if (!warning.isEmpty())
        platform::ShowMessage(warning, platform::MB_ICONERROR);
    const platform::PrinterMode &mode = info.selection->Mode();
    // The scales are stored in the card itself. CCardPrintJob holds that card by reference, so it
    // must outlive the job, and OnPrint draws with what is computed here.
    c.ComputeScale();
    c.ComputePrintScales(mode.resolution, mode.resolution);
    info.SetMinPage(1);
    info.SetMaxPage(1);
    return platform::DoPreparePrinting(info);
}

void PrintCardPage(platform::PrintContext &dc, platform::PrintInfo &info, const CCardLayout &card,
                   bool prePrinted) {
    QPainter *p = dc.Painter();
    if (!p)
        return;
    const auto border = info.selection ? info.selection->UnprintableBorder() : QPair<int, int>(0, 0);
    // The unprintable border is taken off because the painter's origin is the corner of the
    // printable area. A margin of 20 with a border of 5 at 8 dots per unit starts the card at 120.
    const QPoint origin(int((card.m_margins[0] - border.first) * card.m_dDotsX),
                        int((card.m_margins[1] - border.second) * card.m_dDotsY));
    DrawCardLayout(*p, card, true, prePrinted, origin);
}
