// Texts printed as glyphs shaped once and drawn together; see the header.
#include "forms/widgets/GlyphBatch.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// A text whose glyphs stand where a single left-to-right line puts them, one after another.
bool IsShapeable(const QString &text, const QFont &font) {
    if (font.underline() || font.overline() || font.strikeOut())
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            return false;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDF:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
    }
    return true;
}

CShapedText Shape(const QString &text, const QPainter &p) {
    QTextLayout layout(text, p.font(), p.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    // Spaces keep their glyphs: a copied or searched text keeps them too.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    CShapedText shaped;
    const QPointF baseline(0, line.y() + line.ascent());
    for (const QGlyphRun &glyphRun : line.glyphRuns()) {
        CShapedText::Run run{glyphRun.rawFont(), glyphRun.glyphIndexes(), glyphRun.positions()};
        for (QPointF &at : run.positions)
            at -= baseline;
        // The glyph run's own rectangle is the line's, not the ink's.
        for (qsizetype i = 0; i < run.glyphs.size(); ++i)
            shaped.ink |= run.font.boundingRect(run.glyphs[i]).translated(run.positions[i]);
        shaped.runs << run;
    }
    return shaped;
}

// Whether the PDF engine writes a glyph's step from the one before exactly. It writes each
// glyph's place as a step from the last one, with nine digits in all, cut rather than rounded;
// places are whole 64ths of a unit. A text drawn alone starts on a whole unit and steps less
// than a thousand units, which is always exact; a step to another cell can be longer and lose
// its last 64th, and the losses would add up along a run.
bool IsStepExact(qreal step) {
    const qint64 sixtyFourths = std::llround(std::abs(step) * 64);
    qint64 whole = sixtyFourths / 64, scale = 1;
    int digits = 9;
    for (; whole > 0; whole /= 10)
        --digits;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    return digits >= 6 || (sixtyFourths % 64) * scale % 64 == 0;
}

} // namespace

const CShapedText *CShapedTexts::Of(const QString &text, const QPainter &p) {
    if (const auto it = m_shaped.constFind(text); it != m_shaped.cend())
        return &*it;
    if (m_unshapeable.contains(text))
        return nullptr;
    // A book's texts repeat; the kept ones are dropped all at once when there are many.
    if (m_shaped.size() + m_unshapeable.size() > 20000) {
        m_shaped.clear();
        m_unshapeable.clear();
    }
    if (!IsShapeable(text, p.font())) {
        m_unshapeable.insert(text, true);
        return nullptr;
    }
    return &*m_shaped.insert(text, Shape(text, p));
}

bool IsPdfEngine(const QPainter &p) {
    const QPaintEngine *engine = p.paintEngine();
    return engine && engine->type() == QPaintEngine::Pdf;
}

void DrawShapedText(QPainter &p, const CShapedText &text, const QPointF &origin) {
    for (const CShapedText::Run &piece : text.runs) {
        QGlyphRun run;
        run.setRawFont(piece.font);
        run.setGlyphIndexes(piece.glyphs);
        run.setPositions(piece.positions);
        p.drawGlyphRun(origin, run);
    }
}

void CGlyphBatch::Add(const QPainter &p, const CShapedText &text, const QPointF &origin) {
    const QColor colour = p.pen().color();
    const QTransform &transform = p.worldTransform();
    for (const CShapedText::Run &run : text.runs) {
        const auto matches = [&](const Group &g) {
            return g.font == run.font && g.colour == colour && g.transform == transform;
        };
        // A page's cells mostly follow one another in one face and colour: the group of the last
        // text is asked first.
        auto group = m_last < m_groups.size() && matches(m_groups[m_last])
                         ? m_groups.begin() + qsizetype(m_last)
                         : std::find_if(m_groups.begin(), m_groups.end(), matches);
        if (group == m_groups.end())
            group = m_groups.insert(m_groups.end(), Group{run.font, colour, transform, {}, {}});
        m_last = size_t(group - m_groups.begin());
        group->glyphs += run.glyphs;
        for (const QPointF &at : run.positions)
            group->positions << at + origin;
    }
}

void CGlyphBatch::Flush(QPainter &p) {
    if (m_groups.empty())
        return;
    const QPen pen = p.pen();
    const QTransform transform = p.worldTransform();
    for (const Group &group : m_groups) {
        if (p.pen().color() != group.colour)
            p.setPen(group.colour);
        if (p.worldTransform() != group.transform)
            p.setWorldTransform(group.transform);
        // A run is cut where a step could not be written exactly: the next glyph starts a run
        // of its own, placed from the page's origin as a text drawn alone would be.
        const qsizetype count = group.glyphs.size();
        for (qsizetype start = 0, end = 1; start < count; start = end++) {
            while (end < count && IsStepExact(group.positions[end].x() - group.positions[end - 1].x()) &&
                   IsStepExact(group.positions[end].y() - group.positions[end - 1].y()))
                ++end;
            QGlyphRun run;
            run.setRawFont(group.font);
            run.setGlyphIndexes(group.glyphs.mid(start, end - start));
            run.setPositions(group.positions.mid(start, end - start));
            p.drawGlyphRun(QPointF(0, 0), run);
        }
    }
    p.setPen(pen);
    if (p.worldTransform() != transform)
        p.setWorldTransform(transform);
    m_groups.clear();
    m_last = 0;
}
