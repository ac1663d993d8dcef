// The characters a printed PDF gives back; see the header.
#include "platform/print/PdfTextMap.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>

namespace platform {

namespace {

// Kangxi radicals and the CJK radicals supplement.
bool IsRadical(char16_t c) {
    return c >= 0x2E80 && c <= 0x2FDF;
}

// The radicals without a compatibility decomposition (most of the simplified ones of the
// supplement) are found through the first Chinese font that draws them: the ideograph drawn
// with the same glyph.
QHash<char16_t, char16_t> ByGlyph() {
    QHash<char16_t, char16_t> map;
    QString radicals, ideographs;
    for (char16_t c = 0x2E80; c <= 0x2FDF; ++c)
        radicals += QChar(c);
    for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
        ideographs += QChar(c);
    for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        const QRawFont font = QRawFont::fromFont(QFont(family), QFontDatabase::SimplifiedChinese);
        if (!font.isValid())
            continue;
        const QList<quint32> radicalGlyphs = font.glyphIndexesForString(radicals);
        const QList<quint32> ideographGlyphs = font.glyphIndexesForString(ideographs);
        QHash<quint32, char16_t> firstOfGlyph;
        for (qsizetype i = 0; i < ideographGlyphs.size(); ++i)
            if (ideographGlyphs[i] != 0 && !firstOfGlyph.contains(ideographGlyphs[i]))
                firstOfGlyph.insert(ideographGlyphs[i], char16_t(0x4E00 + i));
        for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
            const char16_t radical = char16_t(0x2E80 + i);
            if (radicalGlyphs[i] != 0 && !map.contains(radical))
                if (const auto it = firstOfGlyph.constFind(radicalGlyphs[i]); it != firstOfGlyph.cend())
                    map.insert(radical, *it);
        }
        if (!map.isEmpty())
            break;
    }
    return map;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A "<XXXX>" token at i: its value, or -1 for another token or length.
int FourDigitToken(const QByteArray &pdf, qsizetype i) {
    if (i + 5 >= pdf.size() || pdf[i] != '<' || pdf[i + 5] != '>')
        return -1;
    int value = 0;
    for (int k = 1; k <= 4; ++k) {
        const int digit = HexValue(pdf[i + k]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Replaces the four-digit token at i when it names a radical with an ideograph.
bool RestoreToken(QByteArray &pdf, qsizetype i) {
    const int value = FourDigitToken(pdf, i);
    const char16_t ideograph = value < 0 ? 0 : UnifiedIdeographOf(char16_t(value));
    if (ideograph == 0)
        return false;
    static const char digits[] = "0123456789ABCDEF";
    for (int k = 0; k < 4; ++k)
        pdf[i + 1 + k] = digits[(ideograph >> (12 - 4 * k)) & 0xF];
    return true;
}

struct Tokens {
    const QByteArray &pdf;
    qsizetype at, end;
    // The next "<...>", "[" or "]" before end; false at the end.
    bool Next(qsizetype &start, char &kind) {
        while (at < end) {
            const char c = pdf[at];
            if (c == '[' || c == ']') {
                start = at++;
                kind = c;
                return true;
            }
            if (c == '<') {
                start = at;
                const qsizetype close = pdf.indexOf('>', at);
                if (close < 0 || close >= end)
                    return false;
                at = close + 1;
                kind = '<';
                return true;
            }
            ++at;
        }
        return false;
    }
};

int RestoreRanges(QByteArray &pdf, qsizetype from, qsizetype end) {
    int changed = 0;
    Tokens tokens{pdf, from, end};
    qsizetype low = 0, high = 0, dst = 0;
    char kind = 0;
    while (tokens.Next(low, kind) && kind == '<' && tokens.Next(high, kind) && kind == '<' &&
           tokens.Next(dst, kind)) {
        if (kind == '[') {
            qsizetype element = 0;
            while (tokens.Next(element, kind) && kind == '<')
                changed += RestoreToken(pdf, element) ? 1 : 0;
            continue;
        }
        // One code to one character; a run to a run is left (it cannot change in place).
        if (kind == '<' && FourDigitToken(pdf, low) >= 0 &&
            FourDigitToken(pdf, low) == FourDigitToken(pdf, high))
            changed += RestoreToken(pdf, dst) ? 1 : 0;
    }
    return changed;
}

int RestoreChars(QByteArray &pdf, qsizetype from, qsizetype end) {
    int changed = 0;
    Tokens tokens{pdf, from, end};
    qsizetype src = 0, dst = 0;
    char kind = 0;
    while (tokens.Next(src, kind) && kind == '<' && tokens.Next(dst, kind) && kind == '<')
        changed += RestoreToken(pdf, dst) ? 1 : 0;
    return changed;
}

int RestoreSections(QByteArray &pdf, const char *begin, const char *finish,
                    int (*restore)(QByteArray &, qsizetype, qsizetype)) {
    int changed = 0;
    const QByteArray open(begin), close(finish);
    for (qsizetype at = pdf.indexOf(open); at >= 0; at = pdf.indexOf(open, at)) {
        const qsizetype from = at + open.size();
        const qsizetype end = pdf.indexOf(close, from);
        if (end < 0)
            break;
        changed += restore(pdf, from, end);
        at = end + close.size();
    }
    return changed;
}

} // namespace

char16_t UnifiedIdeographOf(char16_t c) {
    if (!IsRadical(c))
        return 0;
    const QChar radical(c);
    if (radical.decompositionTag() == QChar::Compat) {
        const QString d = radical.decomposition();
        if (d.size() == 1 && !d[0].isSurrogate())
            return d[0].unicode();
    }
    static const QHash<char16_t, char16_t> byGlyph = ByGlyph();
    return byGlyph.value(c, 0);
}

int RestoreMappedCharacters(QByteArray &pdf) {
    if (!pdf.contains("begincmap"))
        return 0;
    return RestoreSections(pdf, "beginbfrange", "endbfrange", RestoreRanges) +
           RestoreSections(pdf, "beginbfchar", "endbfchar", RestoreChars);
}

bool RestoreMappedCharactersInFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray before = file.readAll();
    QByteArray after = before;
    if (RestoreMappedCharacters(after) == 0)
        return true;
    // Only the changed four-digit entries are written; the rest of the file stays as it is.
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (after[i] == before[i])
            continue;
        qsizetype end = i;
        while (end < after.size() && after[end] != before[end])
            ++end;
        if (!file.seek(i) || file.write(after.constData() + i, end - i) != end - i)
            return false;
        i = end;
    }
    return file.flush();
}

} // namespace platform
