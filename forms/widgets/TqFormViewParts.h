// What the parts of the grid view share: the fonts made once per face, size and device with
// their measured widths and shaped glyphs, the screen's metrics, and the placing, breaking and
// batching of texts that drawing and printing both use. Only the view's own source files
// include it.
#pragma once

#include "forms/widgets/TqFormView.h"

#include "forms/widgets/GlyphBatch.h"
#include "forms/widgets/PageFonts.h"
#include "platform/text/GbkText.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <array>
#include <memory>
#include <unordered_map>

namespace tqformview {

using formregion::kFoot;
using formregion::kHead;
using formregion::kText;

inline CTqFormView::PageSetupDialog &PageSetupHook() {
    static CTqFormView::PageSetupDialog hook;
    return hook;
}

// A font made once with what drawing needs of it: finding a face's installed stand-ins asks
// the font database, far too slow for every cell of every paint.
struct FontEntry {
    QFont font;
    int ascent = 0;
    int extent = 0;
    std::shared_ptr<QFontMetrics> metrics;
    // Widths of the texts measured in this font: a printed book measures the same dates, numbers
    // and captions page after page, and each measurement shapes the text anew.
    std::shared_ptr<QHash<QString, int>> widths = std::make_shared<QHash<QString, int>>();
    // The same texts' glyphs, for printing them without shaping them again.
    std::shared_ptr<CShapedTexts> shapes = std::make_shared<CShapedTexts>();

    int Advance(const QString &text) const {
        if (const auto it = widths->constFind(text); it != widths->cend())
            return *it;
        if (widths->size() > 50000)
            widths->clear();
        const int width = metrics->horizontalAdvance(text);
        widths->insert(text, width);
        return width;
    }
};

struct FontKey {
    QString face;
    int height = 0;
    int weight = 0;
    int flags = 0;
    int dpi = 0;
    bool operator==(const FontKey &) const = default;
};

struct FontKeyHash {
    size_t operator()(const FontKey &k) const noexcept {
        return qHashMulti(0, k.face, k.height, k.weight, k.flags, k.dpi);
    }
};

// Every cell asks for its font more than once while it is drawn; the entries stay where they
// are while others are added.
inline const FontEntry &CachedFont(const CLogFont &f, const QPaintDevice *device) {
    static std::unordered_map<FontKey, FontEntry, FontKeyHash> cache;
    FontKey key{f.lfFaceName, f.lfHeight, f.lfWeight, f.lfItalic * 4 + f.lfUnderline * 2 + f.lfStrikeOut,
                device ? device->logicalDpiY() : 0};
    // The few fonts of the cells being drawn answer without hashing the face's name.
    static std::array<std::pair<FontKey, const FontEntry *>, 4> recent;
    static size_t next = 0;
    for (const auto &[k, entry] : recent)
        if (entry && k == key)
            return *entry;
    auto it = cache.find(key);
    if (it == cache.end()) {
        FontEntry entry;
        entry.font = QFontOf(f, std::max(1, f.lfHeight));
        entry.metrics = device ? std::make_shared<QFontMetrics>(entry.font, device)
                               : std::make_shared<QFontMetrics>(entry.font);
        entry.ascent = entry.metrics->ascent();
        entry.extent = entry.metrics->ascent() + entry.metrics->descent();
        it = cache.emplace(key, std::move(entry)).first;
    }
    recent[next] = {std::move(key), &it->second};
    next = (next + 1) % recent.size();
    return it->second;
}

// Real font metrics of the screen, with the widths kept per font: a printed page measures its
// titles, notes and header blocks again on every page.
class CScreenFormMetrics : public IFormMetrics {
public:
    int TextWidth(const QString &text, const CLogFont &font) const override {
        return CachedFont(font, nullptr).Advance(text);
    }
};

// A cell's text laid out over several lines in a font, a width and a height.
struct BrokenTextKey {
    const FontEntry *font = nullptr;
    QString text;
    int width = 0;
    int height = 0;
    bool operator==(const BrokenTextKey &) const = default;
};

inline size_t qHash(const BrokenTextKey &k, size_t seed = 0) {
    return qHashMulti(seed, quintptr(k.font), k.text, k.width, k.height);
}

// Where text of the given width starts on its baseline in a line one em high (box), aligned
// 0 left, 1 centred, 2 right. The layouts give every line one em, as the faces they were made
// for fill it; other faces have their ascent and descent fitted into it, so that they sit on the
// line the same way.
inline QPoint TextOrigin(const FontEntry &font, const QRect &box, int width, int align) {
    const int em = box.height();
    int x = box.left();
    if (align == 1)
        x += (box.width() - width) / 2;
    else if (align == 2)
        x += box.width() - width;
    return QPoint(x, box.top() + (font.extent > 0 ? em * font.ascent / font.extent : em));
}

// Whether the ink of a shaped text at origin lies inside limit, with a unit to spare on each
// side (glyph boxes are measured on a grid): a clip to limit would change nothing.
inline bool IsInkInside(const CShapedText &shaped, const QPoint &origin, const QRect &limit) {
    return QRectF(limit).adjusted(1, 1, -1, -1).contains(shaped.ink.translated(origin));
}

// Gathers text at origin into batch, to be drawn with the page's others. False, with nothing
// gathered, when there is no batch, when the text must be drawn as text, or when its ink would
// leave limit (when valid), which a clip to limit would then cut.
inline bool GatherText(const QPainter &p, const FontEntry &font, const QPoint &origin, const QString &text,
                       CGlyphBatch *batch, const QRect &limit = QRect()) {
    if (!batch)
        return false;
    const CShapedText *shaped = font.shapes->Of(text, p);
    if (!shaped)
        return false;
    if (limit.isValid() && !IsInkInside(*shaped, origin, limit))
        return false;
    batch->Add(p, *shaped, origin);
    return true;
}

// Draws text at origin. On a PDF engine it is drawn from its kept glyphs: the engine would shape
// it anew, and puts the same glyphs in the same places.
inline void DrawTextAt(QPainter &p, const FontEntry &font, const QPoint &origin, const QString &text) {
    if (IsPdfEngine(p))
        if (const CShapedText *shaped = font.shapes->Of(text, p)) {
            DrawShapedText(p, *shaped, origin);
            return;
        }
    p.drawText(origin, text);
}

// Draws text on a line one em high (box), aligned 0 left, 1 centred, 2 right (see TextOrigin).
// Text wider than the box is clipped to it when clip is set.
// measured is the text's width when known already (negative when not). An unclipped text goes
// into batch, when one is given, to be drawn with the page's others.
inline void DrawTextInBox(QPainter &p, const FontEntry &font, const QRect &box, const QString &text,
                          int align, bool clip, int measured = -1, CGlyphBatch *batch = nullptr) {
    const int em = box.height();
    const int width = align == 0 && !clip ? 0 : measured >= 0 ? measured : font.Advance(text);
    const QPoint origin = TextOrigin(font, box, width, align);
    if (clip && width > box.width()) {
        p.save();
        p.setClipRect(QRect(box.left(), box.top() - em, std::max(0, box.width()), 3 * em), Qt::IntersectClip);
        DrawTextAt(p, font, origin, text);
        p.restore();
        return;
    }
    if (!GatherText(p, font, origin, text, batch))
        DrawTextAt(p, font, origin, text);
}

// Text broken between characters into lines no wider than width; a character wider than the
// width stands alone on its line. A surrogate pair is never split.
inline QStringList BreakIntoLines(const QString &text, int width, const FontEntry &font) {
    QStringList lines;
    const int length = int(text.size());
    int start = 0;
    while (start < length) {
        int end = start;
        while (end < length) {
            int next = end + 1;
            if (text[end].isHighSurrogate() && next < length && text[next].isLowSurrogate())
                ++next;
            if (end > start && font.Advance(text.mid(start, next - start)) > width)
                break;
            end = next;
        }
        lines << text.mid(start, end - start);
        start = end;
    }
    return lines;
}

// Sets the pen painter.setPen(colour) would set (one unit wide, solid), unless the painter holds
// that pen already: every cell of a page sets its colour, and each new pen is built and compared
// again by the painter.
inline void SetPlainPen(QPainter &p, const QColor &colour) {
    const QPen &pen = p.pen();
    if (pen.style() == Qt::SolidLine && pen.widthF() == 1.0 && pen.capStyle() == Qt::SquareCap &&
        pen.joinStyle() == Qt::BevelJoin && pen.brush().style() == Qt::SolidPattern && !pen.isCosmetic() &&
        pen.color() == colour)
        return;
    p.setPen(colour);
}

inline int AlignCode(const QString &align) {
    return align == QLatin1String("RIGHT") ? 2 : align == QLatin1String("MID") ? 1 : 0;
}

inline bool IsCellRegion(const QString &region) {
    return region == kText || region == kHead || region == kFoot;
}

} // namespace tqformview

// The view's source files name the regions, the commands and the shared helpers unqualified.
using platform::GbkLength;

using formregion::kFoot;
using formregion::kFormFoot;
using formregion::kFormHead;
using formregion::kHead;
using formregion::kText;
using formregion::kTopic;

using formcmd::kCmdCalculator;
using formcmd::kCmdDelete;
using formcmd::kCmdRedo;
using formcmd::kContextMenuId;

using namespace tqformview;
