// Painting of the report view: headers, cells, their texts in runs of fonts and colours, borders
// and the current cell.
#include "reports/widgets/TqbbView.h"
#include "reports/widgets/TqbbViewParts.h"

#include "app/ReportCells.h"
#include "forms/GridClipboardText.h"
#include "platform/shell/Caret.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/DrawContext.h"
#include "platform/text/GbkText.h"
#include "reports/BbDataType.h"
#include "reports/BbUndo.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/ReportWindows.h"
#include "reports/widgets/RowColumnDlg.h"
#include "reports/widgets/TqbbChildFrm.h"

#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

using namespace tqbbview;

// --- drawing ---

const CTqbbView::FontEntry &CTqbbView::FontFor(const CLogFont &lf) const {
    const size_t key =
        qHashMulti(0, lf.lfFaceName, lf.lfHeight, lf.lfWeight, lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut);
    auto it = m_fonts.constFind(key);
    // The key is only a hash, so the stored font description is compared as well; on a collision
    // the insert below replaces the older entry. The returned reference should be used up before
    // the next call, which may change the table.
    if (it != m_fonts.constEnd() && it->lf == lf)
        return *it;
    QFont f;
    f.setFamilies({lf.lfFaceName, QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
    // The sign of the height is dropped, so -16 and 16 both give 16 pixels. A height of 0 becomes
    // 1, because Qt refuses pixel sizes below 1.
    f.setPixelSize(qMax(1, std::abs(lf.lfHeight)));
    f.setWeight(QFont::Weight(std::clamp(lf.lfWeight, 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Glyphs as the font maps the characters, so a printed PDF gives every character back (a
    // shaped "A001" takes Latin digit forms that the PDF's character map cannot name).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return *m_fonts.insert(key, FontEntry{lf, f, QFontMetrics(f)});
}

// One walk over the text serves three uses: measuring without a painter, painting with a painter
// and a position, and finding the character at hitX. Style codes change lf and color on the way;
// characters of one style gather in run, and flush measures or paints them. The result is the
// width walked and the height of the tallest run.
QSize CTqbbView::DrawRuns(QPainter *p, RunRequest &r) const {
    const double scale = r.s ? r.s->textScale : 1.0;
    CLogFont lf = DefaultLogFont();
    lf.lfHeight = int(lf.lfHeight * scale);
    TqColor color = kWindowText;
    const QString &text = r.text;
    const bool drawing = p && r.hasPos;
    int x = r.hasPos ? r.pos.x() : 0;
    const int startX = x;
    // The strips left and right of the text and the box behind each run are filled here, so
    // together the whole clip rectangle gets the back colour.
    if (drawing && x > r.clip.left())
        p->fillRect(QRect(r.clip.left(), r.clip.top(), x - r.clip.left(), r.clip.height()), ToQColor(r.back));
    int maxH = 0;
    int vb = 0; // visible bytes walked
    QString run;
    bool runSelected = false;
    bool stop = false;
    r.visible.clear();
    r.hitIndex = -1;
    int runStart = 0;
    int runIndex = 0;

    // Uses the font, colour and selection state of the moment, so it has to run before any of them
    // changes; otherwise characters already gathered would take the new style.
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        const FontEntry &entry = FontFor(lf);
        const QFont &font = entry.font;
        const QFontMetrics &fm = entry.metrics;
        int w;
        // A measuring pass appends the width of each run, and a painting pass reads them back by
        // position. Both passes must therefore split the text into the same runs; past the end of
        // the list the run is measured again.
        if (r.widths && r.reuseWidths && runIndex < r.widths->size())
            w = r.widths->at(runIndex);
        else {
            w = fm.horizontalAdvance(run);
            if (r.widths && !r.reuseWidths)
                r.widths->append(w);
        }
        ++runIndex;
        const int h = fm.height();
        if (drawing) {
            TqColor fg = color, bg = r.back;
            if (r.invertText)
                fg = Invert(fg);
            if (runSelected) {
                fg = Invert(fg);
                bg = Invert(bg);
            }
            const QRect box = QRect(x, r.clip.top(), w, r.clip.height()).intersected(r.clip);
            p->fillRect(box, ToQColor(bg));
            p->setFont(font);
            p->setPen(ToQColor(fg));
            // pos.y is the lower edge of the line while drawText wants the baseline, hence the
            // descent. Runs of different sizes thus share one lower edge.
            p->drawText(QPoint(x, r.pos.y() - fm.descent()), run);
        }
        x += w;
        maxH = qMax(maxH, h);
        run.clear();
    };

    for (int i = 0; i < text.size() && !stop;) {
        const QChar ch = text.at(i);
        if (ch == kEsc) {
            if (i + 1 >= text.size())
                break;
            const QChar letter = text.at(i + 1);
            const ushort l = letter.unicode();
            // These three codes carry a value that ends at kFs: O a font name, P a height, Q a
            // colour.
            if (l == 'O' || l == 'P' || l == 'Q') {
                const int fs = text.indexOf(kFs, i + 2);
                if (fs < 0) {
                    // Without the end mark the code has no value. Only the escape character is
                    // skipped, and the letter after it is shown like the rest.
                    ++i; // the rest shows as text
                    continue;
                }
                // An empty value leaves the style as it was, but the code is still skipped. A
                // height that is no number reads as 0, which FontFor raises to one pixel.
                if (fs > i + 2) {
                    flush();
                    const QString value = text.mid(i + 2, fs - i - 2);
                    if (l == 'O')
                        lf.lfFaceName = value;
                    else if (l == 'P')
                        lf.lfHeight = int(value.toInt() * scale);
                    else
                        color = TqColor(value.toUInt());
                }
                i = fs + 1;
                continue;
            }
            if (l >= 'A' && l <= 'I') {
                flush();
                switch (l) {
                case 'A':
                    lf.lfItalic = 1;
                    break;
                case 'B':
                    lf.lfItalic = 0;
                    break;
                case 'C':
                    lf.lfUnderline = 1;
                    break;
                case 'D':
                    lf.lfUnderline = 0;
                    break;
                case 'E':
                    lf.lfStrikeOut = 1;
                    break;
                case 'F':
                    lf.lfStrikeOut = 0;
                    break;
                case 'G':
                    lf.lfWeight = 700;
                    break;
                case 'H':
                    lf.lfWeight = 400;
                    break;
                case 'I':
                    // Widens the line at a wrap mark. While PlaceLine measures, gap is not yet
                    // known, so the marks add nothing to the natural width. Marks before firstByte
                    // are passed over like the text there.
                    if (r.gap > 0 && vb >= r.firstByte) {
                        if (drawing)
                            p->fillRect(QRect(x, r.clip.top(), r.gap, r.clip.height()).intersected(r.clip),
                                        ToQColor(r.back));
                        x += r.gap;
                    }
                    break;
                }
            }
            // The escape and its letter are skipped for an unknown letter too, so such a code does
            // not show.
            i += 2;
            continue;
        }
        QString chars;
        int len = 1, bytes = 1;
        if (ch == kPageNumber || ch == kPageCount) {
            ++i;
            // On the screen the page marks take no width and no bytes. In print the number's
            // digits stand in for the mark: page 12 adds two characters and two bytes.
            if (!r.s || !r.s->printing)
                continue;
            chars = QString::number(ch == kPageNumber ? r.s->pageNumber : r.s->pageCount);
            bytes = int(chars.size());
        } else {
            CharAt(text, i, len, bytes);
            chars = text.mid(i, len);
            i += len;
        }
        // Tested before the character is taken, so lastByte is exclusive; a negative value means
        // no limit. With lastByte 3, "A项B" stops before the B, which starts at byte 3.
        if (r.lastByte >= 0 && vb >= r.lastByte)
            break;
        // Characters before firstByte are not shown, but the codes among them have been applied,
        // so the first shown character has its right font and colour.
        if (vb < r.firstByte) {
            vb += bytes;
            continue;
        }
        // The selected part is half open: selEnd itself is outside, and equal ends select nothing.
        const bool selected = r.selStart < r.selEnd && vb >= r.selStart && vb < r.selEnd;
        if (selected != runSelected) {
            flush();
            runSelected = selected;
        }
        // Flushing before every character keeps x exact. The hit is the first character whose
        // right edge lies beyond hitX: with three 8 pixel characters and hitX 20 the edges are 8,
        // 16 and 24, so hitIndex is 2. A text that ends earlier leaves it at -1.
        if (r.hitX >= 0) {
            flush();
            const int w = FontFor(lf).metrics.horizontalAdvance(chars);
            if (x + w > r.hitX) {
                r.hitIndex = vb;
                stop = true;
                break;
            }
        }
        if (run.isEmpty())
            runStart = vb;
        run += chars;
        r.visible += chars;
        vb += bytes;
    }
    Q_UNUSED(runStart);
    flush();
    if (drawing && x <= r.clip.right())
        p->fillRect(QRect(x, r.clip.top(), r.clip.right() - x + 1, r.clip.height()), ToQColor(r.back));
    r.fontOut = lf;
    r.colorOut = color;
    // A text without visible characters still reports the height of the font in force, so an empty
    // line does not collapse to nothing.
    if (r.visible.isEmpty() && maxH == 0)
        return QSize(0, std::abs(lf.lfHeight));
    return QSize(x - startX, maxH);
}

QSize CTqbbView::MeasureText(const QString &text) const {
    const Surface s = ScreenSurface();
    RunRequest r;
    r.s = &s;
    r.text = text;
    return DrawRuns(nullptr, r);
}

void CTqbbView::GetAttrs(int col, int row, CellAttrs &a) const {
    m_pDoc->GetCellAttributes(col, row, a.styles, a.colors, a.back, a.align, a.spanStart, a.spanEnd);
}

bool CTqbbView::IsCellSelected(int col, int row) const {
    return m_pDoc && m_pDoc->IsCellSelected(col, row);
}

void CTqbbView::OnDraw(platform::DrawContext &dc) {
    QPainter *p = dc.Painter();
    if (!p || !m_pDoc)
        return;
    const QRect clip = dc.GetClipBox();
    // Print comes before the check for cells and takes a path of its own through PrintPage,
    // without headers or window background.
    if (dc.IsPrinting()) {
        PrintPage(dc, qMax(1, dc.PageNumber()));
        return;
    }
    if (!HasCells()) {
        p->fillRect(clip, ToQColor(kWindow));
        return;
    }
    // Headers and cells can be painted one after the other because DrawCells clips itself to the
    // cell area and so does not run over the headers.
    DrawHeaders(*p, clip);
    DrawCells(*p, ScreenSurface(), clip);
}

void CTqbbView::DrawHeaders(QPainter &p, const QRect &clip) {
    const QSize h = GetHeaderSize();
    const QPoint origin = GetScrollPosition();
    const QRect client = GetClientRect();
    // The corner belongs to pane 0 alone; the other panes skip it.
    if (GetPaneIndex() == 0 && h.width() > 0 && h.height() > 0)
        DrawHeaderCell(p, -1, -1, QRect(origin, h));
    const QVector<int> &cp = ColPrefix();
    const QVector<int> &rp = RowPrefix();
    if (h.height() > 0) {
        // Column headers move with the columns sideways but take their top from the scroll
        // position, so they stay at the upper edge of the pane. Row headers below do the same at
        // the left edge.
        for (int c = m_nFirstCol; c < m_pDoc->m_data.nColNum; ++c) {
            const int left = h.width() + cp[c];
            if (left - origin.x() > client.width())
                break;
            const QRect r(left, origin.y(), cp[c + 1] - cp[c], h.height());
            if (r.intersects(clip))
                DrawHeaderCell(p, c, -1, r);
        }
    }
    if (h.width() > 0) {
        for (int row = m_nFirstRow; row < m_pDoc->m_data.nRowNum; ++row) {
            const int top = h.height() + rp[row];
            if (top - origin.y() > client.height())
                break;
            const QRect r(origin.x(), top, h.width(), rp[row + 1] - rp[row]);
            if (r.intersects(clip))
                DrawHeaderCell(p, -1, row, r);
        }
    }
}

// An index of -1 stands for the header side: a column header has row -1, a row header has column
// -1, and the corner has both. The corner gets no label and is not inverted.
void CTqbbView::DrawHeaderCell(QPainter &p, int col, int row, const QRect &rect) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    TqColor face = kButtonFace, text = kWindowText, light = kWindow;
    if ((col >= 0 || row >= 0) && IsCellSelected(col, row)) {
        face = Invert(face);
        text = Invert(text);
        light = Invert(light);
    }
    p.fillRect(rect, ToQColor(face));
    // Two light pixels at the left and top and one dark pixel at the right and bottom make the
    // raised look; the label is clipped to what these edges leave.
    p.fillRect(QRect(rect.left(), rect.top(), 2, rect.height()), ToQColor(light));
    p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), ToQColor(light));
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), ToQColor(text));
    p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), ToQColor(text));
    QString label;
    if (col < 0 && row >= 0)
        label = QString::number(row + 1);
    else if (col >= 0)
        label = ColumnIndexToLetters(col);
    if (label.isEmpty())
        return;
    CLogFont lf;
    // The label follows the zoom: a factor of 100 gives 20 - 4 = 16 pixels, 50 gives 6, and from
    // 24 downwards the lower limit of 1 applies.
    lf.lfHeight = qMax(1, m_pDoc->m_data.nScrFact * 20 / 100 - 4);
    lf.lfWeight = 600;
    const FontEntry &entry = FontFor(lf);
    const QFont &font = entry.font;
    const QFontMetrics &fm = entry.metrics;
    const QRect inner = rect.adjusted(2, 2, -1, -1);
    p.save();
    p.setClipRect(inner, Qt::IntersectClip);
    p.setFont(font);
    p.setPen(ToQColor(text));
    const int w = fm.horizontalAdvance(label);
    p.drawText(QPoint(inner.left() + (inner.width() - w) / 2, inner.bottom() + 1 - 3), label);
    p.restore();
}

// Serves screen and print. The screen starts at the first scrolled row and column, uses logical
// coordinates and leaves room for the headers; print starts at 0 with sizes scaled to the surface
// and no headers.
void CTqbbView::DrawCells(QPainter &p, const Surface &s, const QRect &clip) {
    const CTqbbData &d = m_pDoc->m_data;
    QVector<int> cp, rp;
    if (s.printing)
        Prefix(s, cp, rp);
    else {
        cp = ColPrefix();
        rp = RowPrefix();
    }
    const QSize h = s.printing ? QSize() : GetHeaderSize();
    const QPoint origin = s.printing ? QPoint() : GetScrollPosition();
    // Moved by the scroll position, so that it can be compared with the logical left and top of
    // the cells below.
    const QRect client = s.printing ? clip : GetClientRect().translated(origin);
    const QRect area = s.printing ? clip : GetCellAreaRect();
    const int firstRow = s.printing ? 0 : m_nFirstRow;
    const int firstCol = s.printing ? 0 : m_nFirstCol;
    p.save();
    if (!s.printing)
        p.setClipRect(area.intersected(clip), Qt::IntersectClip);
    int lastRowPainted = -1, lastColPainted = -1;
    bool allRows = true, allCols = true;
    for (int row = firstRow; row < d.nRowNum; ++row) {
        const int top = h.height() + rp[row];
        if (top > client.bottom()) {
            allRows = false;
            break;
        }
        lastRowPainted = row;
        const int height = rp[row + 1] - rp[row];
        // Borders reach past the cell's own rectangle, so a cell up to 3 pixels outside the clip
        // is still painted; without this margin a partial repaint would lose pieces of lines.
        if (top + height + 3 < clip.top() || top - 3 > clip.bottom())
            continue;
        for (int col = firstCol; col < d.nColNum; ++col) {
            const int left = h.width() + cp[col];
            if (left > client.right()) {
                allCols = false;
                break;
            }
            lastColPainted = qMax(lastColPainted, col);
            const QRect rect(left, top, cp[col + 1] - cp[col], height);
            if (!rect.adjusted(-3, -3, 3, 3).intersects(clip))
                continue;
            // The current cell is left out and painted after the loop, so that no neighbour's
            // background or border covers its frame.
            if (!s.printing && col == d.nCurCol && row == d.nCurRow)
                continue;
            DrawCell(p, s, col, row, rect, area, col == d.nColNum - 1, row == d.nRowNum - 1);
        }
    }
    if (!s.printing) {
        // The window colour below and right of the report.
        if (allRows) {
            const int bottom = h.height() + rp[d.nRowNum] + 1;
            if (bottom < client.bottom())
                p.fillRect(QRect(client.left(), bottom + 3, client.width(), client.bottom() - bottom),
                           ToQColor(kWindow));
        }
        if (allCols) {
            const int right = h.width() + cp[d.nColNum] + 1;
            if (right < client.right())
                p.fillRect(QRect(right + 3, client.top(), client.right() - right, client.height()),
                           ToQColor(kWindow));
        }
        Q_UNUSED(lastRowPainted);
        Q_UNUSED(lastColPainted);
        DrawCurrentCell(p, s, area);
    }
    p.restore();
}

// The order matters: DrawCellText fills the background, and the borders must lie on top of that
// fill.
void CTqbbView::DrawCell(QPainter &p, const Surface &s, int col, int row, const QRect &rect,
                         const QRect &area, bool lastCol, bool lastRow) {
    CellAttrs a;
    GetAttrs(col, row, a);
    const QString text = m_pDoc->GetCellDisplayText(col, row, true, true);
    DrawCellText(p, s, col, row, rect, a, text, area);
    DrawCellBorders(p, s, col, row, rect, lastCol, lastRow, a, !s.printing && IsCellSelected(col, row));
}

// Fills the cell and places its line of text. A vertical code of 4 or a horizontal code above 3
// marks a merged cell and goes to DrawSpanText; the low two bits still hold the horizontal
// alignment, so 6 is merged and centred.
void CTqbbView::DrawCellText(QPainter &p, const Surface &s, int col, int row, QRect rect, const CellAttrs &a,
                             const QString &text, const QRect &area) {
    if (col < 0 || row < 0)
        return;
    if (a.align.second == 4 || a.align.first > 3) {
        DrawSpanText(p, s, col, row, rect, a, area);
        return;
    }
    const bool selected = !s.printing && IsCellSelected(col, row);
    const TqColor back = selected ? Invert(TqColor(a.back)) : TqColor(a.back);
    // A thick line at the left or top reaches into the cell, so fill and text start one pixel
    // later.
    if (a.styles[0] == 2)
        rect.setLeft(rect.left() + 1);
    if (a.styles[1] == 2)
        rect.setTop(rect.top() + 1);
    p.fillRect(rect, ToQColor(back));
    if (text.isEmpty())
        return;
    const int lw = s.lineWidth;
    // With a line width of 1 the text keeps 5 pixels from the sides and 3 from top and bottom: a
    // cell of 80 by 20 leaves 70 by 14. A cell too small for these margins shows its background
    // alone.
    const QRect tr = rect.adjusted(5 * lw, lw + 2, -5 * lw, -(lw + 2));
    if (tr.width() <= 0 || tr.height() <= 0)
        return;
    PlacedLine line;
    PlaceLine(s, text, a.align.first & 3, tr, line);
    const QSize size = line.size;
    // y is the lower edge of the text. With tr from 3 to 32 and a text 16 high it is 33 at the
    // bottom, 33 - 7 = 26 centred and 3 + 16 = 19 at the top. A text higher than the cell stays at
    // the bottom and loses its upper part.
    int y = tr.bottom() + 1;
    const int H = tr.height(), W = tr.width();
    if (a.align.second == 0 && size.height() < H)
        y -= (H - size.height()) / 2;
    else if (a.align.second == 2 && size.height() < H)
        y = tr.top() + size.height();
    // A text that fits its rectangle needs no clipping of its own.
    if (size.width() <= W && size.height() <= H) {
        DrawPlacedLine(&p, s, line, y, tr, back, selected);
        return;
    }
    p.save();
    p.setClipRect(tr, Qt::IntersectClip);
    DrawPlacedLine(&p, s, line, y, tr, back, selected);
    p.restore();
}

// Measures the line once and works out where it starts: code 1 is right, 2 centred, 3 spread, and
// 0 stays left. A text wider than the rectangle keeps its left edge whatever the code.
void CTqbbView::PlaceLine(const Surface &s, const QString &text, int hcode, const QRect &tr,
                          PlacedLine &line) const {
    line.shown = text;
    const int marks = hcode == 3 ? CTqbbDoc::InsertWrapMarks(line.shown) : 0;
    RunRequest m;
    m.s = &s;
    m.text = line.shown;
    m.widths = &line.widths;
    line.size = DrawRuns(nullptr, m);
    line.x = tr.left();
    line.gap = 0;
    const int W = tr.width();
    if (line.size.width() < W) {
        if (hcode == 1)
            line.x += W - line.size.width();
        else if (hcode == 2)
            line.x += (W - line.size.width()) / 2;
        else if (hcode == 3) {
            // The spare width is shared by the marks and both ends. With 100 pixels of room, a
            // text of 40 and 4 marks the gap is 60 / 6 = 10: the text starts 10 in, widens by 10
            // at each mark and leaves 10 at the right.
            line.gap = (W - line.size.width()) / (marks + 2);
            line.x += line.gap;
        }
    }
}

// Paints a line that PlaceLine has prepared, on the same surface, because the widths stored there
// are reused run by run.
void CTqbbView::DrawPlacedLine(QPainter *p, const Surface &s, PlacedLine &line, int baseline,
                               const QRect &clip, quint32 back, bool selected) const {
    RunRequest r;
    r.s = &s;
    r.text = line.shown;
    r.hasPos = true;
    r.pos = QPoint(line.x, baseline);
    r.clip = clip;
    r.gap = line.gap;
    // The back colour arrives already inverted for a selected cell, while the text colours are
    // inverted run by run in DrawRuns, since codes in the text can change them.
    r.back = back;
    r.invertText = selected;
    r.widths = &line.widths;
    r.reuseWidths = true;
    DrawRuns(p, r);
}

// Each cell of a merged area lays out the text over the whole merged rectangle but paints only the
// part inside its own bounds. The pieces join into one text, and a single cell can be repainted
// without the others.
void CTqbbView::DrawSpanText(QPainter &p, const Surface &s, int col, int row, const QRect &rect,
                             const CellAttrs &a, const QRect &area) {
    const CTqbbData &d = m_pDoc->m_data;
    int c0 = a.spanStart.first, r0 = a.spanStart.second, c1 = a.spanEnd.first, r1 = a.spanEnd.second;
    // A cell merged in one direction spans just its own row or column in the other.
    if (a.align.second != 4) {
        r0 = r1 = row;
    }
    if (a.align.first < 4) {
        c0 = c1 = col;
    }
    // A damaged span that does not hold the cell shows the cell alone.
    if (c0 > col || c1 < col || r0 > row || r1 < row || c1 >= d.nColNum || r1 >= d.nRowNum || c0 < 0 ||
        r0 < 0) {
        c0 = c1 = col;
        r0 = r1 = row;
    }
    const bool selected = !s.printing && IsCellSelected(col, row);
    const TqColor back = selected ? Invert(TqColor(a.back)) : TqColor(a.back);
    // The merged rectangle relative to the painted cell.
    int left = rect.left(), top = rect.top();
    // Walks back from the painted cell to the corner of the merged area. With columns 1 to 3 of 50
    // pixels each and column 3 painted at 200, left becomes 100 and the width below 150.
    for (int c = c0; c < col; ++c)
        left -= Scaled(s, c, true);
    for (int r = r0; r < row; ++r)
        top -= Scaled(s, r, false);
    int width = 0, height = 0;
    for (int c = c0; c <= c1; ++c)
        width += Scaled(s, c, true);
    for (int r = r0; r <= r1; ++r)
        height += Scaled(s, r, false);
    QRect merged(left, top, width, height);
    if (col == c0 && a.styles[0] == 2)
        merged.setLeft(merged.left() + 1);
    if (row == r0 && a.styles[1] == 2)
        merged.setTop(merged.top() + 1);
    const QRect clip = area.intersected(rect).intersected(merged);
    if (clip.isEmpty())
        return;
    p.fillRect(clip, ToQColor(back));
    const int lw = s.lineWidth;
    const QRect tr = merged.adjusted(5 * lw, lw + 2, -5 * lw, -(lw + 2));
    if (tr.width() <= 0 || tr.height() <= 0)
        return;
    const int hcode = a.align.first & 3;
    const auto drawLine = [&](const QString &text, int baseline, const QRect &lineClip) {
        PlacedLine line;
        PlaceLine(s, text, hcode, tr, line);
        p.save();
        p.setClipRect(lineClip, Qt::IntersectClip);
        DrawPlacedLine(&p, s, line, baseline, lineClip, back, selected);
        p.restore();
    };
    // An area merged across columns and at most two rows high shows one line, the text of its
    // start cell.
    if (a.align.first > 3 && r1 - r0 <= 1) {
        const QString text = m_pDoc->GetCellDisplayText(c0, r0, true, true);
        if (text.isEmpty())
            return;
        RunRequest m;
        m.s = &s;
        m.text = text;
        const int v = DrawRuns(nullptr, m).height();
        int y = tr.bottom() + 1;
        // Code 4 is taken up by the vertical merge and names no position, so it is centred like
        // code 0.
        if ((a.align.second == 0 || a.align.second == 4) && v < tr.height())
            y -= (tr.height() - v) / 2;
        else if (a.align.second == 2 && v < tr.height())
            y = tr.top() + v;
        drawLine(text, y, clip.intersected(tr));
        return;
    }
    // Stacked lines: the start column's text of every row, spread evenly over the height.
    QStringList texts;
    QList<int> heights;
    int total = 0, lines = 0;
    for (int r = r0; r <= r1; ++r) {
        const QString text = m_pDoc->GetCellDisplayText(c0, r, true, true);
        texts << text;
        // Empty rows keep a height of 0 in the list, so texts and heights stay in step by index,
        // but they do not count as lines.
        int h = 0;
        if (!text.isEmpty()) {
            RunRequest m;
            m.s = &s;
            m.text = text;
            h = DrawRuns(nullptr, m).height();
            total += h;
            ++lines;
        }
        heights << h;
    }
    // Also keeps the division below from meeting a zero.
    if (lines == 0)
        return;
    // Example: a height of 100 and three lines of 20 leave 40, so spacing is 13. The first line's
    // lower edge is at 6 + 20 = 26 and the second starts at 33. Lines too high together get
    // spacing 0 and are cut off at the bottom.
    const int spacing = qMax(0, (tr.height() - total) / lines);
    int y = tr.top();
    bool first = true;
    for (int i = 0; i < texts.size(); ++i) {
        if (texts[i].isEmpty())
            continue;
        const int lineTop = y;
        const int baseline = lineTop + spacing / 2 + heights[i];
        // DrawRuns fills its whole clip with the back colour, so a band may not begin above its
        // own line or it would wipe out the line before. It may run on to the bottom, because the
        // following lines are painted over it.
        const QRect band(tr.left() - 3, lineTop - (first ? 3 : 0), tr.width() + 6,
                         clip.bottom() - lineTop + 1 + (first ? 3 : 0));
        drawLine(texts[i], baseline, band.intersected(clip));
        y += spacing + heights[i];
        first = false;
    }
}

// Each cell draws its left and top line; the right and bottom lines come from the next cell, so
// only the last column and row draw their own. The outer strip is filled with the window colour
// first, and the lines are laid over it.
void CTqbbView::DrawCellBorders(QPainter &p, const Surface &s, int col, int row, const QRect &rect,
                                bool lastCol, bool lastRow, const CellAttrs &a, bool selected) {
    if (!s.printing) {
        if (lastRow)
            p.fillRect(QRect(rect.left(), rect.bottom() + 2, rect.width() + 3, 3), ToQColor(kWindow));
        else if (lastCol)
            p.fillRect(QRect(rect.right() + 2, rect.top(), 3, rect.height()), ToQColor(kWindow));
        if (lastRow && lastCol)
            p.fillRect(QRect(rect.right() + 2, rect.top(), 3, rect.height()), ToQColor(kWindow));
    }
    // x1 and y1 lie one pixel past the cell, which is where the next cell begins, so both
    // neighbours mean the same line.
    const int x0 = rect.left(), y0 = rect.top(), x1 = rect.left() + rect.width(),
              y1 = rect.top() + rect.height();
    // Along the headers a thick line would be partly cut off by the cell area, so the first shown
    // column and row draw it thin.
    const bool firstCol = !s.printing && col == m_nFirstCol;
    const bool firstRow = !s.printing && row == m_nFirstRow;
    // Inside a merged area the dividing lines are left out: the left line is drawn at the start
    // column and the top line at the start row.
    if (!(a.align.first > 3 && col != a.spanStart.first))
        DrawBorderLine(p, s, {x0, y0}, {x0, y1}, a.styles[0], TqColor(a.colors[0]), firstCol, selected);
    if (!(a.align.second == 4 && row != a.spanStart.second))
        DrawBorderLine(p, s, {x0, y0}, {x1, y0}, a.styles[1], TqColor(a.colors[1]), firstRow, selected);
    if (lastCol)
        DrawBorderLine(p, s, {x1, y0}, {x1, y1}, a.styles[2], TqColor(a.colors[2]), false, selected);
    if (lastRow)
        DrawBorderLine(p, s, {x0, y1}, {x1, y1}, a.styles[3], TqColor(a.colors[3]), false, selected);
}

// Style 1 is a thin line, 2 a thick one and 3 a dotted one; other values draw nothing. The points
// must run downwards or to the right, since lengths are taken as to minus from.
void CTqbbView::DrawBorderLine(QPainter &p, const Surface &s, QPoint from, QPoint to, int style,
                               quint32 color, bool thin, bool selected) {
    if (style <= 0 || style > 3)
        return;
    const int lw = s.lineWidth;
    // A line is centred on the edge. With a line width of 1 a thick line at 100 is 3 wide, shifts
    // by 1 and covers 99 to 101; a thin one covers 100.
    const int w = thin ? lw : (style == 2 ? 3 * lw : lw);
    const QColor c = ToQColor(selected ? Invert(color) : color);
    const int shift = w / 2;
    from -= QPoint(shift, shift);
    to -= QPoint(shift, shift);
    if (style == 3) {
        // Dotted: every other pixel along the line.
        const bool vertical = from.x() == to.x();
        const int n = vertical ? to.y() - from.y() : to.x() - from.x();
        for (int i = 0; i < n; i += 2)
            p.fillRect(vertical ? QRect(from.x(), from.y() + i, w, 1) : QRect(from.x() + i, from.y(), 1, w),
                       c);
        return;
    }
    // Lines wider than one pixel are lengthened by their width so that corners close: a thick line
    // from 0 to 20 covers -1 to 21.
    if (from.x() == to.x())
        p.fillRect(QRect(from.x(), from.y(), w, to.y() - from.y() + (w > 1 ? w : 0)), c);
    else
        p.fillRect(QRect(from.x(), from.y(), to.x() - from.x() + (w > 1 ? w : 0), w), c);
}

// Paints the cell being edited with its frame, its text from nFirstChar on and the text selection.
// It also changes nFirstChar in the document, so painting is what scrolls a long text along with
// the caret.
void CTqbbView::DrawCurrentCell(QPainter &p, const Surface &s, const QRect &area) {
    CTqbbData &d = m_pDoc->m_data;
    const int col = d.nCurCol, row = d.nCurRow;
    if (!d.IsCellInGrid(col, row))
        return;
    const QRect rect = GetCellRect(col, row);
    if (!rect.adjusted(-3, -3, 3, 3).intersects(area))
        return;
    CellAttrs a;
    GetAttrs(col, row, a);
    // Inside a selected range too the current cell keeps its own colours, so its text stays
    // readable; the frame around it tells it from the inverted cells.
    const TqColor back = TqColor(a.back);
    p.fillRect(rect, ToQColor(back));
    DrawCellBorders(p, s, col, row, rect, col == d.nColNum - 1, row == d.nRowNum - 1, a, false);
    if (rect.width() > 4 && rect.height() > 4) {
        p.setPen(ToQColor(kHighlight));
        p.setBrush(Qt::NoBrush);
        // drawRect reaches one pixel further than the rectangle's own right and bottom, hence -3
        // against 2. In a cell 80 wide the frame stands at 2 and 77, two pixels from either side.
        p.drawRect(rect.adjusted(2, 2, -3, -3));
    }
    const QRect tr = rect.adjusted(3, 3, -3, -3);
    if (tr.width() <= 0 || tr.height() <= 0)
        return;
    QString text = m_pDoc->GetCellLayerText(col, row, m_pDoc->m_nEditState);
    // A sub-table cell without a value of its own shows the report's text, as the other cells
    // and the print do ("项目" in a heading cell).
    if (m_pDoc->m_nEditState == CTqbbDoc::EditSubTable && CTqbbDoc::StripCodes(text).isEmpty())
        text = CTqbbDoc::GetLayerText(d.GetCellText(col, row), m_pDoc->m_nEditState, true);
    if (text.isEmpty())
        return;
    // The text may not start behind the caret, which would then be out of sight to the left; it
    // goes back to the beginning.
    if (d.nFirstChar > d.nCaret)
        d.nFirstChar = 0;
    RunRequest m;
    m.s = &s;
    m.text = text;
    // Measuring from the first shown character up to the caret gives the caret's distance from the
    // left edge of the text.
    m.firstByte = d.nFirstChar;
    m.lastByte = d.nCaret;
    const int caretX = DrawRuns(nullptr, m).width();
    // The caret is past the right edge, so the text moves left. With 8 pixel characters, a width
    // of 70 and the caret at 10 the overhang is 10; the character at that point is number 1, the
    // text then starts at 2 and the caret lands at 64.
    if (caretX >= tr.width()) {
        RunRequest h;
        h.s = &s;
        h.text = text;
        h.firstByte = d.nFirstChar;
        h.hitX = caretX - tr.width();
        DrawRuns(nullptr, h);
        if (h.hitIndex >= 0) {
            // One character past the one found, so the caret stays inside.
            const QString visible = CTqbbDoc::StripCodes(text);
            const int idx = platform::GbkIndexOfOffset(visible, h.hitIndex);
            int len = 1, bytes = 1;
            if (idx < visible.size())
                CharAt(visible, idx, len, bytes);
            d.nFirstChar = h.hitIndex + bytes;
        }
    }
    RunRequest r;
    r.s = &s;
    r.text = text;
    r.hasPos = true;
    r.pos = QPoint(tr.left(), tr.bottom() + 1);
    r.clip = tr;
    r.back = back;
    r.firstByte = d.nFirstChar;
    if (d.nSelMode == 1) {
        // The end lies before the start when the selection was made to the left, while DrawRuns
        // needs the smaller offset first.
        r.selStart = qMin(d.nTextSelStart, d.nTextSelEnd);
        r.selEnd = qMax(d.nTextSelStart, d.nTextSelEnd);
    }
    p.save();
    p.setClipRect(tr, Qt::IntersectClip);
    DrawRuns(&p, r);
    p.restore();
}
