// Drawn images of the report window's two tool bars: one 16x15 cell per button, in button order,
// so that every button of the report tool bar and the format bar shows as a small picture and
// both bars fit the width of a 1280-pixel screen.
#include "reports/widgets/ReportToolBarImages.h"

#include "platform/shell/CommandIds.h"
#include "reports/widgets/ReportWindows.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

// The picture helpers share these colours. Blue marks the editing states, undo and redo, while red
// marks calculating, summing and the stroke that crosses lines out.
const QColor kInk(40, 40, 40);
const QColor kBlue(30, 80, 170);
const QColor kRed(190, 40, 40);

// A table drawn with its frame and inner lines of the given widths (0: not drawn).
void DrawTable(QPainter &p, const QRect &cell, int frame, int grid) {
    // For a cell at x the box runs from x + 2 to x + 13 and from row 2 to row 12, so it is 12 wide
    // and 11 high. The inner lines then start at x + 8 and row 7.
    const QRect box = cell.adjusted(2, 2, -2, -2);
    p.fillRect(box, Qt::white);
    if (grid > 0) {
        const int midX = box.left() + box.width() / 2, midY = box.top() + box.height() / 2;
        p.fillRect(QRect(midX, box.top(), grid, box.height()), kInk);
        p.fillRect(QRect(box.left(), midY, box.width(), grid), kInk);
    }
    if (frame > 0) {
        p.fillRect(QRect(box.left(), box.top(), box.width(), frame), kInk);
        // bottom() is the last row inside the rectangle, hence the + 1. With the box ending at row
        // 12, a frame of 2 fills rows 11 and 12 and stays inside the box.
        p.fillRect(QRect(box.left(), box.bottom() - frame + 1, box.width(), frame), kInk);
        p.fillRect(QRect(box.left(), box.top(), frame, box.height()), kInk);
        p.fillRect(QRect(box.right() - frame + 1, box.top(), frame, box.height()), kInk);
    } else {
        // A missing frame is hinted at by grey dots, so the table keeps its outline. drawRect also
        // fills with the current brush, so the painter has to arrive here without one, or the
        // inner lines just drawn would be covered.
        p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
        p.drawRect(box.adjusted(0, 0, -1, -1));
    }
}

// Four lines of text set to one side: 0 left, 1 centre, 2 right, 3 spread; across a span of
// cells when span is set.
void DrawHorizontalAlignment(QPainter &p, const QRect &cell, int side, bool span) {
    // Short and long lines alternate so that the side they are set to can be seen. For side 2
    // without a span, a line of 6 starts at 2 + 12 - 6 = 8 and ends at 13, level with the end of a
    // line of 10 that starts at 4.
    const int lengths[] = {10, 6, 10, 6};
    for (int i = 0; i < 4; ++i) {
        // The rows are 2, 5, 8 and 11, counted from the top of the image and not from the cell.
        // The drawing code here relies on cells that start at row 0.
        const int y = 2 + i * 3;
        const int full = span ? 14 : 12;
        // A spread line fills the whole width, so side 3 needs no shift below.
        const int len = side == 3 ? full : lengths[i];
        int x = cell.left() + (span ? 1 : 2);
        if (side == 1)
            x += (full - len) / 2;
        else if (side == 2)
            x += full - len;
        p.fillRect(QRect(x, y, len, 2), kInk);
    }
    if (span) {
        // A blue base line over the full 16 pixels with a tick in its middle stands for the cells
        // being spanned. It is drawn last because the tick crosses the fourth text line in rows 11
        // and 12.
        p.fillRect(QRect(cell.left(), 13, 16, 1), kBlue);
        p.fillRect(QRect(cell.left() + 7, 11, 1, 3), kBlue);
    }
}

// A short line placed at the top, middle or bottom of a box; across rows for the last kind.
void DrawVerticalAlignment(QPainter &p, const QRect &cell, int place) {
    // drawRect with a one-pixel pen reaches one pixel past the rectangle on the right and at the
    // bottom. The box ends at row 13, so its outline lands on row 14, the last row of the cell.
    const QRect box = cell.adjusted(2, 1, -3, -1);
    p.setPen(QColor(150, 150, 150));
    p.setBrush(Qt::white);
    p.drawRect(box);
    // place indexes this array and must be 0 to 3. The rows come out as 3, 7, 11 and 7: kind 3 is
    // centred like kind 1 and differs by the grey row line added below.
    const int ys[] = {box.top() + 2, box.center().y(), box.bottom() - 2, box.center().y()};
    p.fillRect(QRect(box.left() + 2, ys[place], box.width() - 3, 2), kInk);
    if (place == 3)
        p.fillRect(QRect(box.left() + 1, box.top() + box.height() / 3, box.width() - 1, 1),
                   QColor(150, 150, 150));
}

// Draws text centred in the cell. The text must not be empty, because its first character picks
// the size: 13 pixels for ASCII, 12 for others such as the Chinese characters and the sigma. Sizes
// are in pixels so that the glyph fits the fixed cell at any screen resolution.
void DrawGlyph(QPainter &p, const QRect &cell, const QString &text, const QColor &color, bool bold = false,
               bool italic = false, bool underline = false) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(text.at(0).unicode() < 128 ? 13 : 12);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    p.setFont(font);
    p.setPen(color);
    p.drawText(cell, Qt::AlignCenter, text);
}

// The outline takes one pixel more than r on the right and at the bottom, so callers leave room
// for it. Pen and brush stay changed afterwards, which matters to a caller that goes on drawing.
void DrawPage(QPainter &p, const QRect &r) {
    p.setPen(kInk);
    p.setBrush(Qt::white);
    p.drawRect(r);
}

// Draws the curved arrow of undo (back) or redo. The two are mirror images: each x offset of one
// is 15 minus that of the other, for example 13 and 2 for the start of the curve.
void DrawArrow(QPainter &p, const QRect &cell, bool back) {
    QPainterPath path;
    const int l = cell.left();
    if (back) {
        path.moveTo(l + 13, 12);
        path.cubicTo(l + 14, 4, l + 6, 3, l + 4, 7);
    } else {
        path.moveTo(l + 2, 12);
        path.cubicTo(l + 1, 4, l + 9, 3, l + 11, 7);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kBlue, 2));
    // An open path is filled as if it were closed, so the brush stays off for the curve and comes
    // on only for the head.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    const int tip = back ? l + 3 : l + 12;
    const int dir = back ? 1 : -1;
    // For back the head has its corners at x offsets 3, 8 and 4, and for redo at 12, 7 and 11.
    p.drawPolygon(QPolygon({QPoint(tip, 9), QPoint(tip + dir * 5, 8), QPoint(tip + dir * 1, 3)}));
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Draws the picture of one command into its cell. Cases change pen, brush and render hints freely,
// because the caller saves and restores the painter around each call.
void DrawButton(QPainter &p, int id, const QRect &cell) {
    const int x = cell.left();
    p.setPen(kInk);
    switch (id) {
    case platform::ID_FILE_NEW:
        DrawPage(p, cell.adjusted(3, 1, -4, -1));
        break;
    case platform::ID_FILE_OPEN:
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(cell.adjusted(1, 4, -2, -2));
        p.drawLine(x + 1, 4, x + 5, 2);
        p.drawLine(x + 5, 2, x + 8, 4);
        break;
    case platform::ID_FILE_SAVE:
        p.setBrush(kBlue);
        p.drawRect(cell.adjusted(1, 1, -2, -1));
        p.fillRect(QRect(x + 4, 2, 8, 5), Qt::white);
        p.fillRect(QRect(x + 5, 10, 6, 4), QColor(200, 200, 200));
        break;
    case ID_EDIT_STATE_MAIN:
        DrawGlyph(p, cell, QStringLiteral("母"), kBlue);
        break;
    case ID_EDIT_STATE_SUB:
        DrawGlyph(p, cell, QStringLiteral("子"), kBlue);
        break;
    case ID_EDIT_STATE_FETCH:
        DrawGlyph(p, cell, QStringLiteral("取"), kBlue);
        break;
    case ID_EDIT_STATE_AUDIT:
        DrawGlyph(p, cell, QStringLiteral("审"), kBlue);
        break;
    case ID_PRINT_ROW_BY_ROW:
        DrawGlyph(p, cell, QStringLiteral("行"), kInk);
        break;
    case ID_PRINT_COLUMN_BY_COLUMN:
        DrawGlyph(p, cell, QStringLiteral("栏"), kInk);
        break;
    case platform::ID_FILE_PRINT_PREVIEW:
        DrawPage(p, cell.adjusted(2, 1, -5, -1));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRect(x + 6, 6, 6, 6));
        p.setPen(QPen(kInk, 2));
        p.drawLine(x + 11, 11, x + 14, 14);
        break;
    case platform::ID_FILE_PRINT:
        DrawPage(p, QRect(x + 4, 1, 8, 5));
        p.setBrush(QColor(180, 180, 180));
        p.drawRect(QRect(x + 1, 6, 14, 5));
        DrawPage(p, QRect(x + 4, 10, 8, 4));
        break;
    case ID_REPORT_CALCULATE:
        DrawGlyph(p, cell, QStringLiteral("算"), kRed);
        break;
    case ID_REPORT_AUDIT:
        p.setPen(QPen(QColor(20, 140, 40), 2));
        p.drawLine(x + 2, 8, x + 6, 12);
        p.drawLine(x + 6, 12, x + 14, 2);
        break;
    case ID_REPORT_SUMMARY:
        DrawGlyph(p, cell, QString(QChar(0x03A3)), kRed, true);
        break;
    case ID_REPORT_CALCULATOR:
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(cell.adjusted(3, 1, -4, -1));
        p.fillRect(QRect(x + 5, 3, 6, 3), QColor(120, 200, 120));
        // Six keys in two rows of three, at x offsets 5, 7 and 9 and rows 8 and 11.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                p.fillRect(QRect(x + 5 + c * 2, 8 + r * 3, 1, 2), kInk);
        break;
    case platform::ID_EDIT_CUT:
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawLine(x + 4, 1, x + 10, 9);
        p.drawLine(x + 11, 1, x + 5, 9);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(x + 1, 9, 5, 5));
        p.drawEllipse(QRect(x + 9, 9, 5, 5));
        p.setRenderHint(QPainter::Antialiasing, false);
        break;
    case platform::ID_EDIT_COPY:
        DrawPage(p, cell.adjusted(1, 1, -6, -4));
        DrawPage(p, cell.adjusted(5, 4, -2, -1));
        break;
    case platform::ID_EDIT_PASTE:
        p.setBrush(QColor(200, 160, 110));
        p.drawRect(cell.adjusted(2, 2, -3, -1));
        DrawPage(p, cell.adjusted(6, 5, -2, -1));
        break;
    case platform::ID_EDIT_UNDO:
        DrawArrow(p, cell, true);
        break;
    case ID_EDIT_REDO:
        DrawArrow(p, cell, false);
        break;
    case 43339: // thick frame
        DrawTable(p, cell, 2, 0);
        break;
    case 43340: // thin frame
        DrawTable(p, cell, 1, 0);
        break;
    case 43341: // thick inner lines
        DrawTable(p, cell, 0, 2);
        break;
    case 43342: // thin inner lines
        DrawTable(p, cell, 0, 1);
        break;
    case 43343: // inner lines taken away
        DrawTable(p, cell, 1, 0);
        p.setPen(QPen(kRed, 1));
        p.drawLine(x + 3, 12, x + 12, 3);
        break;
    case 33354: // frame taken away
        DrawTable(p, cell, 0, 1);
        p.setPen(QPen(kRed, 1));
        p.drawLine(x + 3, 12, x + 12, 3);
        break;
    case ID_FORMAT_BOLD:
        DrawGlyph(p, cell, QStringLiteral("B"), kInk, true);
        break;
    case ID_FORMAT_ITALIC:
        DrawGlyph(p, cell, QStringLiteral("I"), kInk, true, true);
        break;
    case ID_FORMAT_UNDERLINE:
        DrawGlyph(p, cell, QStringLiteral("U"), kInk, true, false, true);
        break;
    case 43310:
    case 43311:
    case 43312:
    case 43327:
        // The three plain sides have consecutive ids, so 43310, 43311 and 43312 give 0, 1 and 2.
        // The spread kind lies apart from them and is mapped by hand.
        DrawHorizontalAlignment(p, cell, id == 43327 ? 3 : id - 43310, false);
        break;
    case 43328:
    case 43329:
    case 43330:
    case 43331:
        // These four ids are consecutive in the order of the side values, so 43331 gives 3,
        // spread.
        DrawHorizontalAlignment(p, cell, id - 43328, true);
        break;
    case 43332: // top
        DrawVerticalAlignment(p, cell, 0);
        break;
    case 43334: // middle
        DrawVerticalAlignment(p, cell, 1);
        break;
    case 43333: // bottom
        DrawVerticalAlignment(p, cell, 2);
        break;
    case 43335: // centred across rows
        DrawVerticalAlignment(p, cell, 3);
        break;
    case 43336: // thick frame, thin lines
        DrawTable(p, cell, 2, 1);
        break;
    case 43337: // thick frame, no lines
        DrawTable(p, cell, 2, 0);
        break;
    case 43338: // all thin
        DrawTable(p, cell, 1, 1);
        break;
    default:
        // A command without a picture still gets a mark in its own cell, so the pictures after it
        // keep their places.
        DrawGlyph(p, cell, QStringLiteral("?"), kInk);
        break;
    }
}

} // namespace

QImage ReportToolBarImage(const QList<int> &ids) {
    // Separators take no cell, so the width comes from the commands alone: a list of 18 commands
    // and 4 separators makes an image of 288 pixels.
    int buttons = 0;
    for (int id : ids)
        buttons += id != 0;
    QImage image(16 * buttons, 15, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    int x = 0;
    for (int id : ids) {
        if (id == 0)
            continue;
        p.save();
        // The clip keeps wide glyphs and thick pens out of the neighbouring pictures. The save and
        // restore around it also stop pen, brush and font from leaking into the next button.
        p.setClipRect(QRect(x, 0, 16, 15));
        DrawButton(p, id, QRect(x, 0, 16, 15));
        p.restore();
        x += 16;
    }
    return image;
}
