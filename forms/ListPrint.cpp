// Text items, list print settings and the list page layout; see the header.
#include "forms/ListPrint.h"

#include "app/GeneralTools.h"
#include "forms/ListViewPrintSettings.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"
#include "platform/text/CFormat.h"
#include "platform/text/GbkText.h"

#include <QRegularExpression>

using platform::CFormat;

namespace {

// Stores and restores placed text items and a list's page setup, and works out the layout of the
// printed list. An item travels as one text, six numbers and then the face name. Page settings
// travel as numbered rows: RowsToWrite compares them with a new object, and Load starts from those
// same defaults and lays the stored rows over them. Paper is stored as for portrait; Load
// exchanges width and length for landscape, so they must be exchanged back before Save or
// SaveChanges. The listprint functions keep no state.
constexpr int kFaceName = 13;

// The order is part of the stored format: the position is added to the font's hundred, so 104 is
// the title's weight and 205 the page head's italic. Moving an entry would misread stored rows.
// The pointers lead into f and must not outlive it.
QList<int *> ListPrintFontNumbers(CLogFont &f) {
    return {&f.lfHeight,        &f.lfWidth,     &f.lfEscapement,    &f.lfOrientation, &f.lfWeight,
            &f.lfItalic,        &f.lfUnderline, &f.lfStrikeOut,     &f.lfCharSet,     &f.lfOutPrecision,
            &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
}

// Reads one "%d" number at the start of rest and, when a blank follows, moves rest past it and
// the blanks after it. False when no number is followed by a blank.
bool TakeNumber(QString &rest, int &value) {
    const int blank = int(rest.indexOf(QLatin1Char(' ')));
    if (blank < 0)
        return false;
    value = TextToInt(rest.left(blank));
    int i = blank;
    while (i < rest.size() && rest[i] == QLatin1Char(' '))
        ++i;
    rest = rest.mid(i);
    return true;
}

} // namespace

// The underline shares its number with the width and must stay within 0 to 9: width 20 with
// underline 1 is stored as 201.
QString CPrintTextItem::StoredValue() const {
    return CFormat("%d %d %d %d %d %d ", m_nX, m_nY, m_nHeight, m_nWeight, m_bItalic,
                   m_nUnderline + 10 * m_nWidth) +
           m_strFace;
}

void CPrintTextItem::ReadStored(int field, const QString &name, const QString &value) {
    *this = CPrintTextItem();
    m_nField = field;
    m_strName = name;
    int *numbers[] = {&m_nX, &m_nY, &m_nHeight, &m_nWeight, &m_bItalic, &m_nUnderline};
    int underlineAndWidth = m_nUnderline;
    // The sixth number holds underline and width together, so it goes to a local first and is
    // taken apart after the loop: 201 gives width 20 and underline 1.
    numbers[5] = &underlineAndWidth;
    QString rest = value;
    int read = 0;
    for (int *number : numbers) {
        if (!TakeNumber(rest, *number))
            break;
        ++read;
    }
    // What follows the six numbers is the face, blanks inside it included. A row that breaks off
    // earlier keeps the defaults for the numbers not reached and for the face.
    if (read == 6 && !rest.isEmpty())
        m_strFace = rest;
    m_nWidth = underlineAndWidth / 10;
    m_nUnderline = underlineAndWidth % 10;
}

QStringList SplitTextItem(const QString &text, int width) {
    if (width <= 0)
        return {text};
    // Even a width of 1 must leave room for a double-byte character.
    const int limit = std::max(width, 2);
    QStringList lines;
    QString rest = text;
    // With width 5, three Chinese characters (6 bytes) are cut into two and one, as the third
    // would reach byte 6. The remainder is appended after the loop, so an empty text still gives
    // one line.
    while (platform::GbkLength(rest) > limit) {
        // Walk whole characters; a double-byte character that would pass the limit stays for
        // the next line.
        int bytes = 0, index = 0;
        while (index < rest.size()) {
            const int step = platform::GbkCharLength(rest[index]);
            if (bytes + step > limit)
                break;
            bytes += step;
            ++index;
        }
        if (index == 0)
            index = 1; // a character that fits on no line still moves on
        lines << rest.left(index);
        rest = rest.mid(index);
    }
    lines << rest;
    return lines;
}

// These values also stand for settings that have no stored row. Changing one changes what existing
// lists load, because RowsToWrite leaves out numbers and faces equal to the default.
CListPrintSettings::CListPrintSettings() {
    m_texts[PageFoot] = QStringLiteral("   第 %0/%1 页");
    m_fonts[Title].lfHeight = 22;
    m_fonts[Title].lfFaceName = QStringLiteral("黑体");
    m_fonts[PageHead].lfFaceName = QStringLiteral("楷体_GB2312");
    m_fonts[PageFoot].lfFaceName = QStringLiteral("楷体_GB2312");
    m_fonts[Body].lfFaceName = QStringLiteral("宋体");
}

void CListPrintSettings::Load(platform::Database *db) {
    // The reset below also clears the key, which the query needs, so it is carried over.
    const int key = m_nKey;
    *this = CListPrintSettings();
    m_nKey = key;
    platform::Recordset rs(db);
    rs.Open(QStringLiteral("Select Val(CsNA),RTrim(CsVal) From SysCsTab Where Cs=? And CsN=?"),
            {kCs, m_nKey});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const int n = int(rs.GetDouble(0));
        const QString v = rs.GetText(1);
        if (n >= 0 && n <= 3)
            m_heights[n] = TextToInt(v);
        else if (n >= 10 && n <= 12)
            m_texts[n - 10] = v;
        else if (n >= 20 && n <= 23)
            m_margins[n - 20] = TextToInt(v);
        else if (n == 30)
            m_nPaperWidth = TextToInt(v);
        else if (n == 31)
            m_nPaperLength = TextToInt(v);
        else if (n >= 40 && n <= 43)
            m_colors[n - 40] = TextToInt(v);
        else if (n == 50)
            m_bLandscape = TextToInt(v);
        else if (n >= 100 && n <= 413 && n % 100 <= kFaceName) {
            // The hundreds choose the font and the rest the field: 313 is font 2, the page foot,
            // and its face name.
            CLogFont &font = m_fonts[n / 100 - 1];
            if (n % 100 == kFaceName)
                font.lfFaceName = v;
            else
                *ListPrintFontNumbers(font)[n % 100] = TextToInt(v);
        }
    }
    // Done after the loop because the query sets no order: the landscape row may come before the
    // paper rows.
    if (m_bLandscape)
        std::swap(m_nPaperWidth, m_nPaperLength);
}

QList<QPair<int, QString>> CListPrintSettings::RowsToWrite() const {
    const CListPrintSettings def;
    QList<QPair<int, QString>> rows;
    for (int i = 0; i < 4; ++i)
        if (m_heights[i] != def.m_heights[i])
            rows.append({i, QString::number(m_heights[i])});
    for (int i = 0; i < 3; ++i)
        rows.append({10 + i, m_texts[i]});
    for (int i = 0; i < 4; ++i)
        if (m_margins[i] != def.m_margins[i])
            rows.append({20 + i, QString::number(m_margins[i])});
    // The paper must be in portrait form here. Landscape A4 still held as 2970 x 2100 would be
    // stored that way, and the next Load would turn it back to 2100 x 2970.
    if (m_nPaperWidth != def.m_nPaperWidth)
        rows.append({30, QString::number(m_nPaperWidth)});
    if (m_nPaperLength != def.m_nPaperLength)
        rows.append({31, QString::number(m_nPaperLength)});
    for (int i = 0; i < 4; ++i)
        if (m_colors[i] != def.m_colors[i])
            rows.append({40 + i, QString::number(m_colors[i])});
    if (m_bLandscape != def.m_bLandscape)
        rows.append({50, QString::number(m_bLandscape)});
    for (int k = 0; k < 4; ++k) {
        // The cast is needed because the helper hands out writable pointers; here they are only
        // read.
        const QList<int *> now = ListPrintFontNumbers(const_cast<CLogFont &>(m_fonts[k]));
        const QList<int *> was = ListPrintFontNumbers(const_cast<CLogFont &>(def.m_fonts[k]));
        const int base = 100 * (k + 1);
        for (int i = 0; i < now.size(); ++i)
            if (*now[i] != *was[i])
                rows.append({base + i, QString::number(*now[i])});
        if (m_fonts[k].lfFaceName != def.m_fonts[k].lfFaceName)
            rows.append({base + kFaceName, m_fonts[k].lfFaceName});
    }
    return rows;
}

void CListPrintSettings::Save(platform::Database *db) const {
    const QList<QPair<int, QString>> rows = RowsToWrite();
    platform::ScopedTransaction trans(db);
    db->Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=?"), {kCs, m_nKey},
                platform::dbFailOnError);
    for (const auto &row : rows)
        db->Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNA,CsVal) Values(?,?,?,?)"),
                    {kCs, m_nKey, QString::number(row.first), row.second}, platform::dbFailOnError);
    trans.Commit();
}

// Both objects are reduced to rows first, so a setting put back to its default shows up as a row
// that has vanished, and its stored row is deleted.
bool CListPrintSettings::SaveChanges(platform::Database *db, const CListPrintSettings &loaded) const {
    return listpage::SaveChangedRows(db, kCs, m_nKey, RowsToWrite(), loaded.RowsToWrite());
}

namespace listprint {

// A lone line feed does not cut; it stays inside its line.
QStringList SplitLines(const QString &text) {
    return text.split(QStringLiteral("\r\n"));
}

// "第 %0/%1 页" on page 2 of 5 becomes "第 2/5 页".
QString ExpandPageNumbers(const QString &line, int page, int pages) {
    QString out;
    for (int i = 0; i < line.size(); ++i) {
        if (line[i] != QLatin1Char('%')) {
            out += line[i];
            continue;
        }
        if (++i >= line.size())
            break;
        if (line[i] == QLatin1Char('0'))
            out += QString::number(page);
        else if (line[i] == QLatin1Char('1'))
            out += QString::number(pages);
        else
            --i; // only the "%" goes; the character after it is read again (so "%%1" is the count)
    }
    return out;
}

int RowsPerPage(int paperLength, int topMargin, int bottomMargin, int headLines, int headHeight,
                int footLines, int footHeight, int titleHeight, int bodyHeight) {
    if (bodyHeight <= 0)
        return 0;
    // The extra bodyHeight is the caption row. With the default heights and margins, A4 length and
    // one head and one foot line: 2970 - 400 - (80 + 80 + 120 + 80) = 2210, which gives 27 rows of
    // 80.
    const int space = paperLength - topMargin - bottomMargin -
                      (headLines * headHeight + footLines * footHeight + titleHeight + bodyHeight);
    return space < bodyHeight ? 0 : space / bodyHeight;
}

int PageCount(int items, int rowsPerPage) {
    if (rowsPerPage <= 0 || items <= 0)
        return 1;
    // Rounds up without an empty last page: at 27 rows, 54 items take 2 pages and 55 take 3.
    return (items - 1) / rowsPerPage + 1;
}

QList<int> ScaleColumns(const QList<int> &widths, int space) {
    qint64 sum = 0;
    for (int w : widths)
        sum += w;
    QList<int> scaled;
    // The product is formed in 64 bits so that it cannot overflow an int. Fractions are dropped:
    // three equal columns on 1000 get 333 each, leaving 1 unused.
    for (int w : widths)
        scaled << (sum > 0 ? int(qint64(w) * space / sum) : 0);
    return scaled;
}

QString MarginWarning(const int margins[4], int borderX, int borderY) {
    static const char *const kSides[] = {"左", "上", "右", "下"};
    QString side;
    // Even positions are left and right and go against borderX, odd ones are top and bottom and go
    // against borderY.
    for (int i = 0; i < 4; ++i)
        if (margins[i] < (i % 2 == 0 ? borderX : borderY))
            side = QString::fromUtf8(kSides[i]);
    return side.isEmpty() ? QString() : side + QStringLiteral("边纸边距太小！");
}

// width and length change only when the check passes. control is 0 for a fault in the paper text,
// 1 for the width against the margins and 2 for the length against them.
QString CheckPaper(const QString &paperText, const int margins[4], int &width, int &length, int *control) {
    int w = 0, l = 0;
    *control = 0;
    if (!listpage::ParsePaperText(paperText, w, l))
        return QStringLiteral("未录入有效的纸张宽度！");
    // Without a second number the length stays as it was.
    if (l == 0 && !paperText.mid(paperText.indexOf(QString::number(w)) + QString::number(w).size())
                       .contains(QRegularExpression(QStringLiteral("[0-9]"))))
        l = length;
    // A typed zero, as in "2100 x 0", is not replaced by the old length and is refused here.
    if (w < 500 || l < 500)
        return QStringLiteral("纸张太小！");
    if (w < margins[0] + margins[2]) {
        *control = 1;
        return QStringLiteral("纸张宽度无法与纸边距匹配！");
    }
    if (l < margins[1] + margins[3]) {
        *control = 2;
        return QStringLiteral("纸张长度无法与纸边距匹配！");
    }
    width = w;
    length = l;
    return QString();
}

} // namespace listprint
