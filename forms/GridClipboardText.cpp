// Block texts of grid cells for the clipboard.
#include "forms/GridClipboardText.h"

#include <QStringList>
#include <algorithm>

// Turns a block of cells into tab-separated lines and, the other way round, measures such a text
// and picks single cells out of it by line and tab position, both counted from 0.
QString BuildBlockText(int row1, int col1, int row2, int col2,
                       const std::function<QString(int, int)> &cellText) {
    const int r0 = std::min(row1, row2), r1 = std::max(row1, row2);
    const int c0 = std::min(col1, col2), c1 = std::max(col1, col2);
    QString out;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            out += cellText(r, c);
            out += c < c1 ? QLatin1Char('\t') : QLatin1Char('\n');
        }
    return out;
}

void MeasureClipboardText(const QString &text, int &rows, int &cols) {
    rows = int(text.count(QLatin1Char('\n')));
    int most = 0;
    // The piece after a final line feed is empty and adds no tabs: "a\tb\n" gives 1 row and 2
    // columns.
    for (const QString &line : text.split(QLatin1Char('\n')))
        most = std::max(most, int(line.count(QLatin1Char('\t'))));
    cols = 1 + most;
    if (rows == 0 && most == 0) {
        rows = 1;
        cols = 1;
    }
}

QString GetTabbedCell(const QString &text, int row, int col) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (row < 0 || row >= lines.size())
        return QString();
    QString line = lines[row];
    // A line of a CRLF text still carries its carriage return, which would otherwise stick to the
    // last cell.
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const QStringList cells = line.split(QLatin1Char('\t'));
    return col >= 0 && col < cells.size() ? cells[col] : QString();
}
