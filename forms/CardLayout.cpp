// The card's cells and their scaling; see the header.
#include "forms/CardLayout.h"

#include "forms/ListViewPrintSettings.h"

#include <algorithm>
#include <climits>

// Maps a card's cells from design units to screen pixels and printer dots. ComputeScale finds the
// cell bounds that GetCellRect and ComputePrintScales also use, so it must run before them, and
// again after the cells or the title height change. The title band lies above the cells: its
// height adds to theirs in the vertical scale. Page settings only set sizes and margins; the
// scales are not recomputed with them.
void CCardCell::SetAsTitle(int height, const QString &text) {
    const QString title = text; // text may be this cell's own text, which the reset clears
    *this = CCardCell();
    m_strText = title;
    // The top is 0 after the reset, so TitleHeight gives back exactly this height.
    m_nBottom = m_nTop + height;
    m_nLeftBorder = m_nTopBorder = m_nRightBorder = m_nBottomBorder = 0;
    m_bPrePrinted = 0;
}

QStringList CCardCell::Lines() const {
    // Empty text gives one empty line, not an empty list.
    return m_strText.split(QLatin1Char('\\'));
}

void CCardLayout::ComputeScale() {
    if (m_cells.isEmpty()) {
        m_nMinLeft = m_nMinTop = m_nMaxRight = m_nMaxBottom = 0;
    } else {
        // Opposite extremes, so the first cell replaces all four bounds.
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
    // With the default card, 790 - 10 - 10 = 770 pixels; cells spanning 385 units get a scale of
    // 2.
    m_dScaleX = across > 0 ? double(m_nCardWidth - m_spacing[2] - m_spacing[0]) / across : 0;
    m_dScaleY = down > 0 ? double(m_nCardHeight - m_spacing[3] - m_spacing[1]) / down : 0;
}

QRect CCardLayout::GetCellRect(int i, bool titleOnly) const {
    const int left = m_spacing[0], top = m_spacing[1];
    const int right = left + int((m_nMaxRight - m_nMinLeft) * m_dScaleX);
    const int bottom = top + int(TitleHeight() * m_dScaleY);
    // Both corner points belong to a QRect, so cells that share an edge in the design share one
    // pixel line.
    const QRect title(QPoint(left, top), QPoint(right, bottom));
    if (titleOnly || i < 0 || i >= m_cells.size())
        return title;
    const CCardCell &c = m_cells[i];
    const int l = left + int((c.m_nLeft - m_nMinLeft) * m_dScaleX);
    // Cells start at the title's lower edge, whatever their smallest top is.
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
    // Up to here the scales are 0.1 mm per design unit; this turns them into dots per unit.
    m_dPrintScaleX *= m_dDotsX;
    m_dPrintScaleY *= m_dDotsY;
    m_dFontScale = (m_bLandscape ? dpiX : dpiY) * 0.01;
}

QString CCardLayout::MarginWarning(int borderX, int borderY) const {
    static const char *const kSides[] = {"左", "上", "右", "下"};
    QString sides;
    // Even sides are left and right, odd ones top and bottom. Margins of 40, 200, 200, 30 against
    // borders of 50 name 左下.
    for (int i = 0; i < 4; ++i)
        if (m_margins[i] < (i % 2 == 0 ? borderX : borderY))
            sides += QString::fromUtf8(kSides[i]);
    return sides.isEmpty() ? QString() : sides + QStringLiteral("边纸边距太小！");
}

void CCardLayout::LoadPageSettings(platform::Database *sysDb, int key, int titleHeight,
                                   const QString &caption) {
    m_nKey = key;
    // Set before the record is taken, because a stored title reuses this height and an empty one
    // leaves the caption standing.
    m_title.SetAsTitle(titleHeight, caption);
    CListViewPrintSettings settings;
    settings.m_nKey = key;
    if (sysDb)
        settings.Load(sysDb);
    TakePageSettings(settings);
}

void CCardLayout::TakePageSettings(const CListViewPrintSettings &s) {
    if (!s.m_strTitle.isEmpty())
        m_title.SetAsTitle(TitleHeight(), s.m_strTitle);
    // One zero is enough to keep the present card size.
    if (s.m_nScreenWidth != 0 && s.m_nScreenHeight != 0) {
        m_nCardWidth = s.m_nScreenWidth;
        m_nCardHeight = s.m_nScreenHeight;
    }
    m_margins[0] = s.m_nLeft;
    m_margins[1] = s.m_nTop;
    m_margins[2] = s.m_nRight;
    m_margins[3] = s.m_nBottom;
    // The record holds the paper as it lies, as the layout does.
    m_nPageWidth = s.m_nWidth;
    m_nPageLength = s.m_nLength;
    m_crTitle = s.m_crTitle;
    m_crCell = s.m_crBody;
    m_titleFont = s.m_titleFont;
    m_cellFont = s.m_bodyFont;
    m_bLandscape = s.m_bLandscape;
}
