// Block text lines, note placeholders, page numbers, the odd/even page filter and note cells.
#include "forms/FormNotes.h"

QStringList SplitBlockText(const QString &words) {
    QStringList lines;
    QString line;
    for (int i = 0; i < words.size(); ++i) {
        if (words[i] != QLatin1Char('\\')) {
            line += words[i];
        } else if (i + 1 < words.size() && words[i + 1] == QLatin1Char('\\')) {
            line += QLatin1Char('\\');
            ++i;
        } else {
            lines << line;
            line.clear();
        }
    }
    lines << line;
    return lines;
}

QString FillNoteWords(const QString &name, const QString &words, const CNoteContext &context) {
    Q_UNUSED(name);
    Q_UNUSED(context);
    return words;
}

QString FillPageNumberWords(const QString &name, const QString &words, const CNoteContext &context) {
    Q_UNUSED(name);
    Q_UNUSED(words);
    Q_UNUSED(context);
    return QString();
}

int NotePageCount(int rows, int rowsPerPage) {
    return rowsPerPage >= 1 ? (rows - 1) / rowsPerPage + 1 : 0;
}

int NotePageNumber(int firstRow, int rowsPerPage) {
    return rowsPerPage >= 1 ? firstRow / rowsPerPage + 1 : 0;
}

int FilteredPrintPage(int filter, int from, int to, int pass) {
    Q_UNUSED(filter);
    Q_UNUSED(from);
    Q_UNUSED(to);
    return pass;
}

QList<int> FilteredPrintPages(int filter, int from, int to) {
    Q_UNUSED(filter);
    Q_UNUSED(from);
    Q_UNUSED(to);
    return {};
}

CLineCell NoteLineCell(int nColPecent) {
    return {NotePosition(nColPecent), nColPecent / 100};
}

int NotePosition(int nColPecent) {
    return (nColPecent % 100) * 10;
}

QList<QList<CLineCell>> NoteLinesCells(const QList<CFormHeadNote> &notes, bool tail) {
    Q_UNUSED(notes);
    Q_UNUSED(tail);
    return {};
}
