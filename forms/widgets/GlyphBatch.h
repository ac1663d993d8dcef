// Texts printed as glyphs shaped once and drawn together. A PDF page gets each drawn text as a
// text object of its own, opened with its colour, font and matrix and closed again, and every
// text is shaped anew; a printed book draws the same dates, numbers and captions hundreds of
// times a page. The glyphs of a text are kept per font (CShapedTexts), and the texts of a page
// are gathered (CGlyphBatch) and drawn as one run for each face and colour.
#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <vector>

class QPainter;

// A text's glyphs, one run for each face it is set in, placed from the start of its baseline,
// and the rectangle their ink covers from there.
struct CShapedText {
    struct Run {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    QList<Run> runs;
    QRectF ink;
};

// The glyphs of texts shaped in one font, kept.
class CShapedTexts {
public:
    // The glyphs of text in the painter's present font; null for a text that only drawing it as
    // text shows rightly (line breaks, tabs, right-to-left writing, a font with lines of its own).
    const CShapedText *Of(const QString &text, const QPainter &p);

private:
    QHash<QString, CShapedText> m_shaped;
    QHash<QString, bool> m_unshapeable;
};

// Whether the painter draws on a PDF engine, where texts are worth drawing as kept glyphs.
bool IsPdfEngine(const QPainter &p);

// Draws a shaped text at origin at once, one glyph run for each face, in the painter's pen.
void DrawShapedText(QPainter &p, const CShapedText &text, const QPointF &origin);

// Glyphs gathered from many texts and drawn later, together.
class CGlyphBatch {
public:
    // Gathers a text to be drawn at origin in the painter's present pen colour and transform.
    // The caller draws nothing the gathered texts must lie under until Flush, and sets no clip
    // in between.
    void Add(const QPainter &p, const CShapedText &text, const QPointF &origin);
    // Draws what was gathered, one run for each face, colour and transform, and forgets it. The
    // painter's pen and transform are as before.
    void Flush(QPainter &p);
    bool IsEmpty() const { return m_groups.empty(); }

private:
    struct Group {
        QRawFont font;
        QColor colour;
        QTransform transform;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Group> m_groups;
    size_t m_last = 0; // the group the last text went to
};
