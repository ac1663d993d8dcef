// How a report is cut into printed pages: the body between the fixed columns and rows, the
// room a page leaves for it, and the columns and rows of each page.
#include "reports/TqbbDoc.h"

namespace {

qint64 SumOf(const QList<qint32> &sizes, int first, int end) {
    qint64 sum = 0;
    for (int i = qMax(0, first); i < end && i < sizes.size(); ++i)
        sum += sizes.at(i);
    return sum;
}

// The first index of every page over the body [first, last]. Each index counts its own size
// plus extra (the fixed sizes in the one-by-one print states); a page ends after k when the
// next index would bring the sum to the room or beyond, when the sum reached the room, or at
// a manual break on k.
QList<int> PageStarts(const QList<qint32> &sizes, int first, int last, qint64 room, qint64 extra,
                      const QList<qint32> *breaks) {
    const auto size = [&](int i) { return qint64(i < sizes.size() ? sizes.at(i) : 0) + extra; };
    QList<int> starts{first};
    qint64 sum = 0;
    for (int k = first; k < last; ++k) {
        sum += size(k);
        if (sum + size(k + 1) >= room || sum >= room || (breaks && breaks->contains(k))) {
            starts << k + 1;
            sum = 0;
        }
    }
    return starts;
}

} // namespace

CBbSize CTqbbDoc::SumFixedSizes(int firstCol, int firstRow, int endCol, int endRow) const {
    return CBbSize{qint32(SumOf(m_data.arColWidth, firstCol, endCol)),
                   qint32(SumOf(m_data.arRowHeight, firstRow, endRow))};
}

bool CTqbbDoc::GetBodyRange(CBbRect &body) const {
    const CBbRect &fixed = m_data.rectStatic;
    if (fixed.left < 0 || fixed.top < 0 || fixed.right < 0 || fixed.bottom < 0)
        return false;
    body =
        CBbRect{fixed.left, fixed.top, m_data.nColNum - fixed.right - 1, m_data.nRowNum - fixed.bottom - 1};
    return body.left <= body.right && body.top <= body.bottom;
}

bool CTqbbDoc::GetPrintableArea(int factor, int &width, int &length) const {
    const CTqbbData &d = m_data;
    if (factor <= 0)
        return false;
    width = int(qint64(d.sizePaper.cx - d.rectBound.left - d.rectBound.right) * 100 / factor);
    length = int(qint64(d.sizePaper.cy - d.rectBound.top - d.rectBound.bottom) * 100 / factor);
    CBbRect body;
    if (!GetBodyRange(body))
        return false;
    const CBbSize before = SumFixedSizes(0, 0, body.left, body.top);
    const CBbSize after = SumFixedSizes(body.right + 1, body.bottom + 1, d.nColNum, d.nRowNum);
    width -= before.cx + after.cx;
    length -= before.cy + after.cy;
    return width > 0 && length > 0;
}

namespace {
struct PageCuts {
    QList<int> columns, rows; // the first body column (row) of each page column (row)
    CBbRect body;
};

bool CutPages(const CTqbbDoc &doc, int factor, PageCuts &cuts) {
    int width = 0, length = 0;
    if (!doc.GetPrintableArea(factor, width, length) || !doc.GetBodyRange(cuts.body))
        return false;
    const CTqbbData &d = doc.m_data;
    const CBbRect &b = cuts.body;
    const CBbSize before = doc.SumFixedSizes(0, 0, b.left, b.top);
    const CBbSize after = doc.SumFixedSizes(b.right + 1, b.bottom + 1, d.nColNum, d.nRowNum);
    const bool columnByColumn = doc.m_nColPrintState != 0, rowByRow = doc.m_nRowPrintState != 0;
    cuts.columns = PageStarts(d.arColWidth, b.left, b.right, width, columnByColumn ? before.cx + after.cx : 0,
                              columnByColumn ? nullptr : &d.arColBreak);
    cuts.rows = PageStarts(d.arRowHeight, b.top, b.bottom, length, rowByRow ? before.cy + after.cy : 0,
                           rowByRow ? nullptr : &d.arRowBreak);
    return true;
}
} // namespace

CBbSize CTqbbDoc::CountPages(int factor) const {
    PageCuts cuts;
    if (!CutPages(*this, factor, cuts))
        return CBbSize{0, 0};
    return CBbSize{qint32(cuts.columns.size()), qint32(cuts.rows.size())};
}

bool CTqbbDoc::GetPageRange(int pageColumn, int pageRow, CBbRect &range) const {
    PageCuts cuts;
    if (!CutPages(*this, m_data.nLpFact, cuts))
        return false;
    if (pageColumn < 0 || pageRow < 0 || pageColumn >= cuts.columns.size() || pageRow >= cuts.rows.size())
        return false;
    range.left = cuts.columns.at(pageColumn);
    range.right =
        pageColumn + 1 < cuts.columns.size() ? cuts.columns.at(pageColumn + 1) - 1 : cuts.body.right;
    range.top = cuts.rows.at(pageRow);
    range.bottom = pageRow + 1 < cuts.rows.size() ? cuts.rows.at(pageRow + 1) - 1 : cuts.body.bottom;
    return true;
}

bool CTqbbDoc::IsColumnBreak(int index) const {
    return m_data.arColBreak.contains(index);
}

bool CTqbbDoc::IsRowBreak(int index) const {
    return m_data.arRowBreak.contains(index);
}
