/*
 * Converts between column letters and zero-based column indexes, and looks up the colour of a
 * selected cell in a fixed table.
 */
#include "app/ReportCells.h"

int ColumnLettersToIndex(const QString &letters) {
    long long n = 0;
    for (QChar c : letters) {
        const int u = c.unicode();
        const int part = u < 'A' ? 0 : (u - 'A') % 26;
        // Letters are digits 1 to 26: "AB" gives 1, then 1 * 26 + 2 = 28, so index 27. Empty text
        // ends as -1, like a number too large.
        n = n * 26 + part + 1;
        if (n > 0x7fffffff)
            return -1;
    }
    return int(n - 1);
}

QString ColumnIndexToLetters(int index) {
    if (index < 0)
        return QString();
    QString text;
    long long rest = index;
    for (;;) {
        text.prepend(QLatin1Char(char('A' + rest % 26)));
        // The -1 is needed because no letter stands for zero: 27 gives B, then 27 / 26 - 1 = 0
        // gives A, making "AB".
        rest = rest / 26 - 1;
        if (rest < 0)
            break;
    }
    return text;
}

TqColor InvertCellColor(TqColor colour, const void *keep) {
    if (keep)
        return colour;
    struct Pair {
        TqColor from, to;
    };
    static const Pair pairs[] = {
        {TqRgb(0, 0, 0), TqRgb(255, 255, 255)},       {TqRgb(128, 0, 0), TqRgb(0, 255, 255)},
        {TqRgb(255, 0, 0), TqRgb(0, 128, 128)},       {TqRgb(0, 128, 0), TqRgb(255, 0, 255)},
        {TqRgb(128, 128, 0), TqRgb(0, 0, 255)},       {TqRgb(0, 255, 0), TqRgb(128, 0, 128)},
        {TqRgb(255, 255, 0), TqRgb(0, 0, 128)},       {TqRgb(0, 0, 128), TqRgb(255, 255, 0)},
        {TqRgb(128, 0, 128), TqRgb(0, 255, 0)},       {TqRgb(0, 128, 128), TqRgb(255, 0, 0)},
        {TqRgb(128, 128, 128), TqRgb(192, 192, 192)}, {TqRgb(192, 192, 192), TqRgb(128, 128, 128)},
        {TqRgb(0, 0, 255), TqRgb(128, 128, 0)},       {TqRgb(255, 0, 255), TqRgb(0, 128, 0)},
        {TqRgb(0, 255, 255), TqRgb(128, 0, 0)},       {TqRgb(255, 255, 255), TqRgb(0, 0, 0)},
    };
    // Only exact matches are swapped; other colours come out black.
    for (const Pair &p : pairs)
        if (p.from == colour)
            return p.to;
    return TqRgb(0, 0, 0); // the window-text colour of the standard scheme
}
