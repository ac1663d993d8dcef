// Where payslips go on a page: how many fit across and down, the page count, each slip's origin,
// the rectangles of its texts and the lines of its frame, in device units of one surface (the
// screen or a printer). No window is needed: the view measures its fonts on the surface it draws
// on and hands the heights in, so that a slip printed is laid out with the printer's own figures
// and never with the screen's.
//
// A slip is a title with the year and month, a line with the employee's code and name, a caption
// line and the item lines, each line holding k pairs of item name and amount, under one frame.
// Every slip, frame included, lies inside the printable rectangle and slips never overlap.
#pragma once

#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// The page in 0.1 mm, as the page settings keep it.
struct CGzSlipPage {
    int width = 2100, length = 2970;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// What the surface measured, in its device units.
struct CGzSlipMetrics {
    double factorX = 1, factorY = 1; // device units per 0.1 mm
    int offsetX = 0, offsetY = 0;    // the printer's unprintable border, 0.1 mm (0 on the screen)
    int charWidth = 0;               // w: the width of "T" in the table font
    int rowSpacing = 0;              // r
    int textHeight = 0, headHeight = 0, topicHeight = 0; // t, h, p
};

// The slip's contents that decide its size.
struct CGzSlipShape {
    int itemChars = 20;   // item column width in characters
    int amountChars = 20; // amount column width in characters
    int pairs = 1;        // item-and-amount pairs side by side on a line
    int items = 0;
    int employees = 0;
};

class CGzSlipLayout {
public:
    void Compute(const CGzSlipPage &page, const CGzSlipMetrics &m, const CGzSlipShape &shape);

    // Results.
    QRect printable;
    int slipWidth = 0, slipHeight = 0;
    int lines = 0; // item lines of a slip
    int across = 0, down = 0, pages = 0;
    int itemWidth = 0, amountWidth = 0;

    int PerPage() const { return across * down; }
    // The origin of the slip in column a and row b of a page: the spare room is spread between
    // the columns and rows, the first touching the left (top) margin and the last the right
    // (bottom) one.
    QPoint Origin(int column, int row) const;
    // The page (0-based) of employee i, and its origin there.
    int PageOf(int employee) const { return PerPage() > 0 ? employee / PerPage() : 0; }
    QPoint OriginOf(int employee) const;
    // The employees [first, end) of a page.
    void EmployeesOn(int page, int &first, int &end) const;

    // The rectangles of a slip at origin o.
    QRect TitleRect(QPoint o) const;
    QRect CodeRect(QPoint o) const; // left half of the employee line
    QRect NameRect(QPoint o) const; // right half
    // Pair j of the caption line (line -1) or of item line i: the item name's and the amount's.
    QRect ItemRect(QPoint o, int line, int pair) const;
    QRect AmountRect(QPoint o, int line, int pair) const;
    // The frame: the outer rectangle (drawn with a pen two units wide) and the inner lines.
    QRect FrameRect(QPoint o) const;
    QList<QLine> FrameLines(QPoint o) const;
    // Everything a slip at o draws on, frame and pen included.
    QRect Bounds(QPoint o) const;

private:
    CGzSlipMetrics m_m;
    CGzSlipShape m_shape;
    int LineTop(int line) const; // relative to the slip's top; -1 the caption line
};

// The warning before printing when margins are narrower than the printer's unprintable border:
// every side too small, in the order 左, 上, 右, 下, before "边纸边距太小！"; empty when none is.
QString SlipMarginWarning(const CGzSlipPage &page, int offsetX, int offsetY);
