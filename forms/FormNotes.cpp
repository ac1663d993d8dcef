// Block text lines, note placeholders, page numbers, the odd/even page filter and note cells.
#include "forms/FormNotes.h"

#include <algorithm>

// Scans once from left to right: "a\b" gives "a" and "b", while "a\\b" gives the single line
// "a\b". Of three backslashes in a row, the first two make one character and the third ends the
// line.
QStringList SplitBlockText(const QString &words) {
    QStringList lines;
    QString line;
    for (int i = 0; i < words.size(); ++i) {
        if (words[i] != QLatin1Char('\\')) {
            line += words[i];
        } else if (i + 1 < words.size() && words[i + 1] == QLatin1Char('\\')) {
            line += QLatin1Char('\\');
            // Steps over the second backslash of the pair, which would otherwise be read again as
            // a line end.
            ++i;
        } else {
            lines << line;
            line.clear();
        }
    }
    // The last line has no backslash to end it, so it is added here. Empty words therefore give
    // one empty line, and a closing single backslash gives an empty last line.
    lines << line;
    return lines;
}

// Names are matched by their beginning, so a suffix after it does no harm. Unit, supervisor and
// operator notes ignore the stored words altogether; only date and page-number notes use them as a
// pattern.
QString FillNoteWords(const QString &name, const QString &words, const CNoteContext &context) {
    if (name.startsWith(QStringLiteral("页码")) || name.startsWith(QStringLiteral("套打页码")))
        return FillPageNumberWords(name, words, context);
    if (name.startsWith(QStringLiteral("主体名")))
        return context.unitName;
    if (name.startsWith(QStringLiteral("主管名")))
        return context.supervisor;
    if (name.startsWith(QStringLiteral("操作员")))
        return context.operatorName + QLatin1Char('(') + context.operatorNo + QLatin1Char(')');
    if (name.startsWith(QStringLiteral("当前时间"))) {
        QString result = words;
        const QDate &d = context.today;
        // An invalid date puts 0 in place of its codes. Months and days get no leading zero, so
        // March becomes "3".
        result.replace(QStringLiteral("#yy"), QString::number(d.isValid() ? d.year() : 0));
        result.replace(QStringLiteral("#mm"), QString::number(d.isValid() ? d.month() : 0));
        result.replace(QStringLiteral("#dd"), QString::number(d.isValid() ? d.day() : 0));
        result.replace(QStringLiteral("#fy"), QString::number(context.fiscalYear));
        return result;
    }
    return words;
}

QString FillPageNumberWords(const QString &name, const QString &words, const CNoteContext &context) {
    const bool preprinted = context.target == NoteTarget::Preprinted;
    if (context.target == NoteTarget::Screen)
        return QString();
    // "套打页码" does not begin with "页码", so this test keeps the two kinds of note apart.
    if (!name.startsWith(preprinted ? QStringLiteral("套打页码") : QStringLiteral("页码")))
        return QString();
    QString result = words;
    if (result.isEmpty())
        result = preprinted ? QStringLiteral("#pp") : QStringLiteral("第 #pp 页");
    // Without a page that holds rows the numbers are not known: the words keep their codes.
    if (context.pageNumber < 1)
        return result;
    result.replace(QStringLiteral("#pp"), QString::number(context.pageNumber));
    result.replace(QStringLiteral("#pt"), QString::number(context.pageCount));
    return result;
}

// Rounds up: 41 rows at 20 a page give 40 / 20 + 1 = 3 pages, and 40 rows give 2.
int NotePageCount(int rows, int rowsPerPage) {
    return rowsPerPage >= 1 ? (rows - 1) / rowsPerPage + 1 : 0;
}

// Rows count from 0, so at 20 rows a page row 40 starts page 3.
int NotePageNumber(int firstRow, int rowsPerPage) {
    return rowsPerPage >= 1 ? firstRow / rowsPerPage + 1 : 0;
}

// For odd pages of 2..7, the first is 3, and passes 2, 3 and 4 print 3, 5 and 7; pass 5 reaches 9,
// past the end, and gives 0. For even pages of 7..2, passes 7, 6 and 5 print 6, 4 and 2.
int FilteredPrintPage(int filter, int from, int to, int pass) {
    if (filter != 1 && filter != 2)
        return pass;
    const int step = to < from ? -1 : 1;
    const int end = to == 65535 ? to : to + step;
    const bool wanted = filter == 1 ? (from % 2 != 0) : (from % 2 == 0);
    const int first = wanted ? from : from + step;
    // The print loop counts its passes from `from` in the range's direction; each pass prints
    // the next page of the wanted parity.
    const int p = first + 2 * (pass - from);
    if ((step == 1 && p >= end) || (step == -1 && p <= end))
        return 0;
    return p;
}

QList<int> FilteredPrintPages(int filter, int from, int to) {
    QList<int> pages;
    const int step = to < from ? -1 : 1;
    for (int pass = from;; pass += step) {
        const int p = FilteredPrintPage(filter, from, to, pass);
        if (p <= 0)
            break;
        pages << p;
        // Without a filter the page equals the pass and no 0 marks the end, so this test stops the
        // loop after the last page.
        if (pass == to)
            break;
    }
    return pages;
}

// 1250 gives position 500 and width 12.
CLineCell NoteLineCell(int nColPecent) {
    return {NotePosition(nColPecent), nColPecent / 100};
}

int NotePosition(int nColPecent) {
    return (nColPecent % 100) * 10;
}

// The line count takes in free notes too, though only system notes add cells: a system note on row
// 0 and a free one on row 2 give three lines, the last two empty. Counting first also keeps every
// index below within the list.
QList<QList<CLineCell>> NoteLinesCells(const QList<CFormHeadNote> &notes, bool tail) {
    int lines = 0;
    for (const CFormHeadNote &note : notes)
        if ((note.bIsTail != 0) == tail)
            lines = std::max(lines, note.nRow + 1);
    QList<QList<CLineCell>> cells(lines);
    for (const CFormHeadNote &note : notes)
        if ((note.bIsTail != 0) == tail && note.bIsSystem != 0 && note.nRow >= 0)
            cells[note.nRow] << NoteLineCell(note.nColPecent);
    return cells;
}
