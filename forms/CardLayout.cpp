// The card's cells and their scaling; see the header.
#include "forms/CardLayout.h"

#include <algorithm>
#include <climits>

void CCardCell::SetAsTitle(int height, const QString &text) {
    *this = CCardCell();
    m_strText = text;
    m_nBottom = m_nTop + height;
    m_nLeftBorder = m_nTopBorder = m_nRightBorder = m_nBottomBorder = 0;
    m_bPrePrinted = 0;
}

QStringList CCardCell::Lines() const {
    return m_strText.split(QLatin1Char('\\'));
}

void CCardLayout::ComputeScale() {
    if (m_cells.isEmpty()) {
        m_nMinLeft = m_nMinTop = m_nMaxRight = m_nMaxBottom = 0;
    } else {
        m_nMinLeft = m_nMinTop = INT_MAX;
        m_nMaxRight = m_nMaxBottom = INT_MIN;
        for (const CCardCell &c : m_cells) {
            m_nMinLeft = std::min(m_nMinLeft, c.m_nLeft);
            m_nMinTop = std::min(m_nMinTop, c.m_nTop);
            m_nMaxRight = std::max(m_nMaxRight, c.m_nRight);
            m_nMaxBottom = std::max(m_nMaxBottom, c.m_nBottom);
        }
    }
    // A card without cells keeps a zero scale across (only its title band shows).
    const int across = m_nMaxRight - m_nMinLeft;
    const int down = TitleHeight() + m_nMaxBottom - m_nMinTop;
    m_dScaleX = across > 0 ? double(m_nCardWidth - m_spacing[2] - m_spacing[0]) / across : 0;
    m_dScaleY = down > 0 ? double(m_nCardHeight - m_spacing[3] - m_spacing[1]) / down : 0;
}

QRect CCardLayout::GetCellRect(int i, bool titleOnly) const {
    const int left = m_spacing[0], top = m_spacing[1];
    const int right = left + int((m_nMaxRight - m_nMinLeft) * m_dScaleX);
    const int bottom = top + int(TitleHeight() * m_dScaleY);
    const QRect title(QPoint(left, top), QPoint(right, bottom));
    if (titleOnly || i < 0 || i >= m_cells.size())
        return title;
    const CCardCell &c = m_cells[i];
    const int l = left + int((c.m_nLeft - m_nMinLeft) * m_dScaleX);
    const int t = bottom + int((c.m_nTop - m_nMinTop) * m_dScaleY);
    const int r = left + int((c.m_nRight - m_nMinLeft) * m_dScaleX);
    const int b = bottom + int((c.m_nBottom - m_nMinTop) * m_dScaleY);
    return QRect(QPoint(l, t), QPoint(r, b));
}

void CCardLayout::ComputePrintScales(int dpiX, int dpiY) {
    const int across = m_nMaxRight - m_nMinLeft;
    const int down = TitleHeight() + m_nMaxBottom - m_nMinTop;
    m_dPrintScaleX = across > 0 ? double(m_nPageWidth - m_margins[0] - m_margins[2]) / across : 0;
    m_dPrintScaleY = down > 0 ? double(m_nPageLength - m_margins[1] - m_margins[3]) / down : 0;
    // In landscape the printer reports its resolution for the upright paper.
    const int resX = m_bLandscape ? dpiY : dpiX;
    const int resY = m_bLandscape ? dpiX : dpiY;
    m_dDotsX = resX * 0.003937824;
    m_dDotsY = resY * 0.003937824;
    m_dPrintScaleX *= m_dDotsX;
    m_dPrintScaleY *= m_dDotsY;
    m_dFontScale = (m_bLandscape ? dpiX : dpiY) * 0.01;
}

QString CCardLayout::MarginWarning(int borderX, int borderY) const {
    static const char *const kSides[] = {"左", "上", "右", "下"};
    QString sides;
    for (int i = 0; i < 4; ++i)
        if (m_margins[i] < (i % 2 == 0 ? borderX : borderY))
            sides += QString::fromUtf8(kSides[i]);
    return sides.isEmpty() ? QString() : sides + QStringLiteral("边纸边距太小！");
}
