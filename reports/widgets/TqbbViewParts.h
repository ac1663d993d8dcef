// What the parts of the report view share: the window scheme's colours, the control characters
// of page numbers and wrap marks, the GBK width of a character, and the private records that
// drawing, hit testing and printing pass between them. Only the view's own source files include
// it.
#pragma once

#include "reports/widgets/TqbbView.h"

#include "app/ReportCells.h"
#include "forms/FormPageSettings.h"
#include "platform/text/GbkText.h"

#include <QColor>
#include <QString>
#include <QVector>

namespace tqbbview {

constexpr QChar kEsc = QChar(27);
constexpr QChar kFs = QChar(28);
constexpr QChar kPageNumber = QChar(20);
constexpr QChar kPageCount = QChar(21);

// Colours of the window's scheme, fixed so that every screen draws the same.
constexpr TqColor kWindow = TqRgb(255, 255, 255);
constexpr TqColor kWindowText = TqRgb(0, 0, 0);
constexpr TqColor kButtonFace = TqRgb(212, 208, 200);
constexpr TqColor kHighlight = TqRgb(0, 120, 215);

inline QColor ToQColor(TqColor c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline TqColor Invert(TqColor c) {
    return InvertCellColor(c, nullptr);
}

// GBK bytes of the character at i and its length in QString characters.
inline void CharAt(const QString &text, int i, int &len, int &bytes) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        len = 2;
        bytes = 2;
        return;
    }
    len = 1;
    if (c.unicode() < 0x80) {
        bytes = 1;
        return;
    }
    // The shared GBK rule, remembered per character: asking it builds a converter each time,
    // which drawing a screen of texts cannot afford.
    static quint8 widths[65536] = {};
    quint8 &w = widths[c.unicode()];
    if (w == 0)
        w = quint8(platform::GbkCharLength(c));
    bytes = w;
}

inline CLogFont DefaultLogFont() {
    return CLogFont();
}

} // namespace tqbbview

struct CTqbbView::CellAttrs {
    int styles[4] = {0, 0, 0, 0};
    int colors[4] = {0, 0, 0, 0};
    int back = int(tqbbview::kWindow);
    CBbPair align, spanStart, spanEnd;
};

// A text measured once and placed across a cell's text rectangle by its horizontal alignment.
struct CTqbbView::PlacedLine {
    QString shown; // the text with the wrap marks a spread alignment adds
    QVector<int> widths;
    QSize size;
    int x = 0;
    int gap = 0;
};

struct CTqbbView::RunRequest {
    const Surface *s = nullptr;
    QString text;
    bool hasPos = false;
    QPoint pos; // left edge and text bottom
    QRect clip;
    int gap = 0;
    int firstByte = 0;
    int lastByte = -1;
    int hitX = -1;
    int hitIndex = -1;
    TqColor back = tqbbview::kWindow;
    bool invertText = false;
    int selStart = 0, selEnd = 0;
    CLogFont fontOut;
    TqColor colorOut = tqbbview::kWindowText;
    QString visible;
    // Widths of the runs in order: the measuring pass fills them, a drawing pass over the same
    // text with no selection takes them instead of measuring again.
    QVector<int> *widths = nullptr;
    bool reuseWidths = false;
};
