// Payslip geometry; see the header.
#include "payroll/GzSlipLayout.h"

#include <QtGlobal>
#include <cmath>

void CGzSlipLayout::Compute(const CGzSlipPage &page, const CGzSlipMetrics &m, const CGzSlipShape &shape) {
    m_m = m;
    m_shape = shape;
    m_shape.pairs = qMax(1, shape.pairs);
    const auto x = [&m](int tenths) { return int(tenths * m.factorX); };
    const auto y = [&m](int tenths) { return int(tenths * m.factorY); };
    const int pageWidth = x(page.width - 2 * m.offsetX);
    const int pageHeight = y(page.length - 2 * m.offsetY);
    // A margin inside the printer's border cannot be printed at: the slips start at the border
    // (the operator is warned) instead of running off the paper.
    const int left = qMax(0, x(page.left - m.offsetX));
    const int top = qMax(0, y(page.top - m.offsetY));
    const int right = qMax(0, x(page.right - m.offsetX));
    const int bottom = qMax(0, y(page.bottom - m.offsetY));
    printable = QRect(left, top, qMax(0, pageWidth - right - left), qMax(0, pageHeight - bottom - top));

    const int w = m.charWidth, r = m.rowSpacing, k = m_shape.pairs;
    itemWidth = w * m_shape.itemChars;
    amountWidth = w * m_shape.amountChars;
    lines = m_shape.items > 0 ? (m_shape.items - 1) / k + 1 : 0;
    slipWidth = ((m_shape.amountChars + m_shape.itemChars + 2) * k + 1) * w;
    // The frame closes half a row below the last item line with a pen two units wide; the slip's
    // height takes it in, so that the slip below never starts under it.
    slipHeight = m.textHeight * (lines + 1) + m.headHeight + m.topicHeight + r * (lines + 2) + r / 2 + 3;
    across = slipWidth > 0 ? printable.width() / slipWidth : 0;
    down = slipHeight > 0 ? printable.height() / slipHeight : 0;
    pages = PerPage() > 0 ? (qMax(1, m_shape.employees) - 1) / PerPage() + 1 : 0;
}

QPoint CGzSlipLayout::Origin(int column, int row) const {
    const int gapX = across >= 2 ? (printable.width() - across * slipWidth) / (across - 1) : 0;
    const int gapY = down >= 2 ? (printable.height() - down * slipHeight) / (down - 1) : 0;
    return QPoint(printable.left() + column * (slipWidth + gapX),
                  printable.top() + row * (slipHeight + gapY));
}

QPoint CGzSlipLayout::OriginOf(int employee) const {
    if (PerPage() <= 0)
        return printable.topLeft();
    const int position = employee % PerPage();
    return Origin(position % across, position / across);
}

void CGzSlipLayout::EmployeesOn(int page, int &first, int &end) const {
    first = end = 0;
    if (PerPage() <= 0 || page < 0)
        return;
    first = qMin(page * PerPage(), m_shape.employees);
    end = qMin(first + PerPage(), m_shape.employees);
}

int CGzSlipLayout::LineTop(int line) const {
    const int captionTop = m_m.topicHeight + m_m.rowSpacing + m_m.headHeight + m_m.rowSpacing;
    return captionTop + (line + 1) * (m_m.rowSpacing + m_m.textHeight);
}

QRect CGzSlipLayout::TitleRect(QPoint o) const {
    return QRect(o.x(), o.y(), slipWidth, m_m.topicHeight);
}

QRect CGzSlipLayout::CodeRect(QPoint o) const {
    return QRect(o.x(), o.y() + m_m.topicHeight + m_m.rowSpacing, slipWidth / 2, m_m.headHeight);
}

QRect CGzSlipLayout::NameRect(QPoint o) const {
    return QRect(o.x() + slipWidth / 2, o.y() + m_m.topicHeight + m_m.rowSpacing, slipWidth - slipWidth / 2,
                 m_m.headHeight);
}

QRect CGzSlipLayout::ItemRect(QPoint o, int line, int pair) const {
    const int w = m_m.charWidth;
    const int x = o.x() + w + pair * (w + itemWidth + w + amountWidth);
    return QRect(x, o.y() + LineTop(line), itemWidth, m_m.textHeight);
}

QRect CGzSlipLayout::AmountRect(QPoint o, int line, int pair) const {
    const QRect item = ItemRect(o, line, pair);
    return QRect(item.left() + itemWidth + m_m.charWidth, item.top(), amountWidth, m_m.textHeight);
}

QRect CGzSlipLayout::FrameRect(QPoint o) const {
    const int w = m_m.charWidth, r = m_m.rowSpacing, t = m_m.textHeight;
    const int top = o.y() + m_m.topicHeight + r / 2 + m_m.headHeight + r - 1;
    // Half a character before the first item and after the last amount, the pen inside the slip
    // however narrow the characters.
    const int left = o.x() + qMax(1, w / 2 - 1);
    const int right = qMin(left + slipWidth - w + 2, o.x() + slipWidth - 2);
    const int bottom = top + (r + t) * (lines + 1);
    return QRect(QPoint(left, top), QPoint(right, bottom + 2));
}

QList<QLine> CGzSlipLayout::FrameLines(QPoint o) const {
    const int w = m_m.charWidth, r = m_m.rowSpacing, t = m_m.textHeight;
    const QRect frame = FrameRect(o);
    const int left = frame.left(), top = frame.top(), bottom = frame.bottom() - 2;
    QList<QLine> out;
    // Under the caption line and under every item line but the last.
    for (int m = 0; m < lines; ++m) {
        const int yy = top + r + t + 1 + m * (r + t);
        out << QLine(left + 2, yy, frame.right(), yy);
    }
    for (int j = 0; j < m_shape.pairs; ++j) {
        const int between = left + 1 + (j + 1) * (itemWidth + w) + j * (amountWidth + w);
        out << QLine(between, top + 2, between, bottom + 1);
        if (j > 0) {
            const int pairs = left + 1 + j * (itemWidth + amountWidth + 2 * w);
            out << QLine(pairs, top + 2, pairs, bottom + 1);
        }
    }
    return out;
}

QRect CGzSlipLayout::Bounds(QPoint o) const {
    // The outer frame's pen is two units wide, centred on its edges.
    return TitleRect(o).united(FrameRect(o).adjusted(-1, -1, 1, 1)).united(CodeRect(o)).united(NameRect(o));
}

QString SlipMarginWarning(const CGzSlipPage &page, int offsetX, int offsetY) {
    QString sides;
    if (page.left < offsetX)
        sides += QStringLiteral("左");
    if (page.top < offsetY)
        sides += QStringLiteral("上");
    if (page.right < offsetX)
        sides += QStringLiteral("右");
    if (page.bottom < offsetY)
        sides += QStringLiteral("下");
    return sides.isEmpty() ? QString() : sides + QStringLiteral("边纸边距太小！");
}
