/*
 * Moves delimited fields between GBK files and QStrings, and splits texts already in memory. The
 * reader gathers raw bytes and converts them only when a field is complete, since a GBK character
 * can take two bytes. GetDelimitedField and CountDelimitedFields share one scan for separators
 * outside quotes, so they agree on where fields lie.
 */
#include "app/TextFields.h"

#include "platform/text/GbkText.h"

#include <QIODevice>
#include <QList>

bool ReadFileField(QIODevice &file, QString &field, const QString &delimiters) {
    field.clear();
    QByteArray bytes;
    char c = 0;
    while (file.getChar(&c)) {
        // Bytes from 0x80 up belong to GBK characters and are never taken as delimiters.
        if (delimiters.contains(QLatin1Char(c)) && uchar(c) < 0x80) {
            if (bytes.isEmpty())
                continue;
            field = platform::FromGbk(bytes);
            return false;
        }
        bytes.append(c);
    }
    field = platform::FromGbk(bytes);
    return true;
}

void WriteFileField(QIODevice &file, const QString &text, const QString &terminator) {
    file.write(platform::ToGbk(text));
    file.write(platform::ToGbk(terminator));
}

namespace {

// Positions of the separators that count (outside quotes), in order.
QList<int> CountedSeparators(const QString &text, char separator, char quote) {
    QList<int> positions;
    bool inside = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quote != 0 && c == QLatin1Char(quote))
            inside = !inside;
        else if (c == QLatin1Char(separator) && (quote == 0 || !inside))
            positions.append(i);
    }
    return positions;
}

} // namespace

QString GetDelimitedField(const QString &text, int index, char separator, char quote) {
    if (index < 0)
        return QString();
    const QList<int> seps = CountedSeparators(text, separator, quote);
    // With n separators there are n + 1 fields, so index n is still valid and runs to the end of
    // the text.
    if (index > seps.size())
        return QString();
    const int start = index == 0 ? 0 : seps[index - 1] + 1;
    const int end = index < seps.size() ? seps[index] : text.size();
    return text.mid(start, end - start);
}

int CountDelimitedFields(const QString &text, char separator, char quote) {
    return int(CountedSeparators(text, separator, quote).size()) + 1;
}
