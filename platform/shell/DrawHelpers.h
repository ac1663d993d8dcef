// Drawing helpers in the terms view code is written in: text placed by the top-left corner
// of its cell, aligned in a box, clipped and drawn on an opaque background; lines and frames
// of a given width; inversion (selections, carets and drag lines on the screen).
//
// Text takes the painter's font and the painter's pen colour as its text colour.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace platform {

class DrawContext;

// Text options of ExtTextOut.
enum ExtTextOption : unsigned {
    ETO_OPAQUE = 0x0002,  // fill the box with the background colour first
    ETO_CLIPPED = 0x0004, // keep the text inside the box
};

// Formats of DrawText (always one line).
enum DrawTextFormat : unsigned {
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_SINGLELINE = 0x0020,
    DT_NOCLIP = 0x0100,
};

// Text whose cell's top-left corner is at (x, y).
void TextOut(QPainter &painter, int x, int y, const QString &text);
// TextOut with a box: ETO_OPAQUE fills box with background first, ETO_CLIPPED clips to box.
void ExtTextOut(QPainter &painter, int x, int y, unsigned options, const QRect &box, const QString &text,
                const QColor &background = Qt::white);
// One line of text aligned in box (left, centre or right; top, centre or bottom), clipped to
// the box unless DT_NOCLIP. Returns the text's width.
int DrawText(QPainter &painter, const QString &text, const QRect &box, unsigned format);
// The offset of a text of width textWidth in a box of width boxWidth: 0 left, half the spare
// width centred (may be negative when the text is wider), all of it right.
int AlignedOffset(int boxWidth, int textWidth, unsigned format);

// A straight line with a flat pen of width (device units) and colour.
void DrawLine(QPainter &painter, int x1, int y1, int x2, int y2, const QColor &color, int width = 1);
// A rectangle's outline drawn inside it, width units wide (right and bottom edges exclusive).
void FrameRect(QPainter &painter, const QRect &rect, const QColor &color, int width = 1);
// Inverts the colours of rect (inverting twice restores them). Only raster surfaces (the
// screen, images) can be inverted; elsewhere nothing is drawn.
void InvertRect(QPainter &painter, const QRect &rect);
// A one-unit inverted line, horizontal or vertical (the tracking line of a boundary drag).
void InvertLine(QPainter &painter, int x1, int y1, int x2, int y2);

// Device units of a quarter millimetre on a printer page (at least 1); 1 on the screen.
int GetPrintLineWidth(const DrawContext &dc);

} // namespace platform
