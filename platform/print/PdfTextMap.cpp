// The characters a printed PDF gives back; see the header.
#include "platform/print/PdfTextMap.h"

#include "platform/print/FontDesc.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <functional>
#include <memory>

namespace platform {

namespace {

// Radicals (Kangxi and the supplement), kanbun marks and strokes: characters a Chinese font may
// draw with an everyday ideograph's glyph.
bool IsStandIn(char16_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3190 && c <= 0x319F) || (c >= 0x31C0 && c <= 0x31EF);
}

// A font's PostScript name, from its naming table; empty when it has none.
QByteArray PostScriptNameOf(const QRawFont &font) {
    const QByteArray table = font.fontTable("name");
    const auto u16 = [&](qsizetype at) {
        return at >= 0 && at + 2 <= table.size() ? (uchar(table[at]) << 8) | uchar(table[at + 1]) : -1;
    };
    const int count = u16(2), strings = u16(4);
    for (int i = 0; i < count && strings >= 0; ++i) {
        const qsizetype record = 6 + 12 * qsizetype(i);
        const int platformId = u16(record), nameId = u16(record + 6);
        const int length = u16(record + 8), offset = u16(record + 10);
        if (nameId != 6 || length < 0 || offset < 0 || strings + offset + length > table.size())
            continue;
        const QByteArray raw = table.mid(strings + offset, length);
        if (platformId == 1)
            return raw;
        QByteArray name; // Unicode and Windows names are UTF-16 big-endian; PostScript names ASCII
        for (qsizetype k = 0; k + 1 < raw.size(); k += 2)
            name += raw[k + 1];
        return name;
    }
    return {};
}

// The everyday ideographs of one font by glyph: for each glyph, the lowest ideograph drawn with it.
class GlyphIdeographs {
public:
    explicit GlyphIdeographs(QRawFont font) : m_font(std::move(font)) {}
    bool IsValid() const { return m_font.isValid(); }

    char16_t Of(char16_t standIn) {
        const QList<quint32> glyph = m_font.glyphIndexesForString(QString(QChar(standIn)));
        if (glyph.isEmpty() || glyph[0] == 0)
            return 0;
        if (m_first.isEmpty())
            Index();
        return m_first.value(glyph[0], 0);
    }

private:
    void Index() {
        QString ideographs;
        for (char16_t c = 0x3400; c <= 0x4DBF; ++c)
            ideographs += QChar(c);
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
            ideographs += QChar(c);
        const QList<quint32> glyphs = m_font.glyphIndexesForString(ideographs);
        for (qsizetype i = 0; i < glyphs.size() && i < ideographs.size(); ++i)
            if (glyphs[i] != 0 && !m_first.contains(glyphs[i]))
                m_first.insert(glyphs[i], ideographs[i].unicode());
    }

    QRawFont m_font;
    QHash<quint32, char16_t> m_first;
};

// The installed font a PDF names, or an invalid font. Only families whose names, without spaces,
// begin the PostScript name are opened ("Noto Serif CJK SC" for "NotoSerifCJKsc-Regular").
QRawFont InstalledFont(const QByteArray &postScriptName) {
    if (postScriptName.isEmpty())
        return {};
    const QString wanted = QString::fromLatin1(postScriptName).toLower();
    for (const QString &family : QFontDatabase::families()) {
        QString squashed = family.toLower();
        squashed.remove(QLatin1Char(' '));
        if (squashed.isEmpty() || !wanted.startsWith(squashed))
            continue;
        for (const QString &style : QFontDatabase::styles(family)) {
            const QRawFont font = QRawFont::fromFont(QFontDatabase::font(family, style, 12));
            if (font.isValid() && PostScriptNameOf(font).replace(' ', '_') == postScriptName)
                return font;
        }
    }
    return {};
}

// The font the program prints Chinese text in when no other is named.
QRawFont DefaultChineseFont() {
    const QStringList families = FallbackFamilies(QStringLiteral("宋体"));
    QFont font(families.isEmpty() ? QString() : families.first());
    return QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
}

// A PDF font name without its subset tag ("ABCDEF+") and with its #xx escapes read.
QByteArray PlainFontName(const QByteArray &name) {
    QByteArray plain;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == '#' && i + 2 < name.size()) {
            bool ok = false;
            const int value = name.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                plain += char(value);
                i += 2;
                continue;
            }
        }
        plain += name[i];
    }
    if (plain.size() > 7 && plain[6] == '+') {
        bool tag = true;
        for (int i = 0; i < 6; ++i)
            tag = tag && plain[i] >= 'A' && plain[i] <= 'Z';
        if (tag)
            plain.remove(0, 7);
    }
    return plain;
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

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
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

using Resolver = std::function<char16_t(char16_t)>;

// Replaces the four-digit token at i when it names a stand-in the font draws like an ideograph.
bool RestoreToken(QByteArray &pdf, qsizetype i, const Resolver &ideographOf) {
    const int value = FourDigitToken(pdf, i);
    const char16_t ideograph = value < 0 ? 0 : ideographOf(char16_t(value));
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

int RestoreRanges(QByteArray &pdf, qsizetype from, qsizetype end, const Resolver &ideographOf) {
    int changed = 0;
    Tokens tokens{pdf, from, end};
    qsizetype low = 0, high = 0, dst = 0;
    char kind = 0;
    while (tokens.Next(low, kind) && kind == '<' && tokens.Next(high, kind) && kind == '<' &&
           tokens.Next(dst, kind)) {
        if (kind == '[') {
            qsizetype element = 0;
            while (tokens.Next(element, kind) && kind == '<')
                changed += RestoreToken(pdf, element, ideographOf) ? 1 : 0;
            continue;
        }
        // One code to one character; a run to a run is left (it cannot change in place).
        if (kind == '<' && FourDigitToken(pdf, low) >= 0 &&
            FourDigitToken(pdf, low) == FourDigitToken(pdf, high))
            changed += RestoreToken(pdf, dst, ideographOf) ? 1 : 0;
    }
    return changed;
}

int RestoreChars(QByteArray &pdf, qsizetype from, qsizetype end, const Resolver &ideographOf) {
    int changed = 0;
    Tokens tokens{pdf, from, end};
    qsizetype src = 0, dst = 0;
    char kind = 0;
    while (tokens.Next(src, kind) && kind == '<' && tokens.Next(dst, kind) && kind == '<')
        changed += RestoreToken(pdf, dst, ideographOf) ? 1 : 0;
    return changed;
}

int RestoreSections(QByteArray &pdf, qsizetype from, qsizetype end, const char *begin, const char *finish,
                    int (*restore)(QByteArray &, qsizetype, qsizetype, const Resolver &),
                    const Resolver &ideographOf) {
    int changed = 0;
    const QByteArray open(begin), close(finish);
    for (qsizetype at = pdf.indexOf(open, from); at >= 0 && at < end; at = pdf.indexOf(open, at)) {
        const qsizetype sectionFrom = at + open.size();
        const qsizetype sectionEnd = pdf.indexOf(close, sectionFrom);
        if (sectionEnd < 0 || sectionEnd > end)
            break;
        changed += restore(pdf, sectionFrom, sectionEnd, ideographOf);
        at = sectionEnd + close.size();
    }
    return changed;
}

// The number of the object "N 0 obj" that holds the position at, or -1.
int ObjectAt(const QByteArray &pdf, qsizetype at) {
    const qsizetype obj = pdf.lastIndexOf(" 0 obj", at);
    qsizetype start = obj;
    while (start > 0 && IsDigit(pdf[start - 1]))
        --start;
    return obj < 0 || start == obj ? -1 : pdf.mid(start, obj - start).toInt();
}

// The fonts of the PDF's character maps ("/BaseFont /Name ... /ToUnicode N 0 R" in one font
// object), by the maps' object numbers.
QHash<int, QByteArray> FontsByMap(const QByteArray &pdf) {
    QHash<int, QByteArray> fonts;
    const QByteArray key = "/ToUnicode ", base = "/BaseFont /";
    for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + key.size())) {
        const qsizetype from = at + key.size();
        qsizetype to = from;
        while (to < pdf.size() && IsDigit(pdf[to]))
            ++to;
        const qsizetype object = pdf.lastIndexOf(" 0 obj", at);
        const qsizetype name = pdf.lastIndexOf(base, at);
        if (to == from || object < 0 || name < object)
            continue;
        qsizetype nameEnd = name + base.size();
        while (nameEnd < pdf.size() && !QByteArrayView(" \t\r\n/<>[]()").contains(pdf[nameEnd]))
            ++nameEnd;
        fonts.insert(pdf.mid(from, to - from).toInt(),
                     PlainFontName(pdf.mid(name + base.size(), nameEnd - name - base.size())));
    }
    return fonts;
}

} // namespace

char16_t UnifiedIdeographOf(char16_t c, const QByteArray &postScriptName) {
    if (!IsStandIn(c))
        return 0;
    static QHash<QByteArray, std::shared_ptr<GlyphIdeographs>> fonts;
    const QByteArray name = PlainFontName(postScriptName);
    auto it = fonts.find(name);
    if (it == fonts.end())
        it = fonts.insert(name, std::make_shared<GlyphIdeographs>(InstalledFont(name)));
    if ((*it)->IsValid())
        return (*it)->Of(c);
    // An unknown font is read as the one the program prints Chinese in.
    static GlyphIdeographs fallback(DefaultChineseFont());
    if (const char16_t ideograph = fallback.IsValid() ? fallback.Of(c) : 0)
        return ideograph;
    const QChar standIn(c);
    if (standIn.decompositionTag() == QChar::Compat) {
        const QString d = standIn.decomposition();
        if (d.size() == 1 && !d[0].isSurrogate())
            return d[0].unicode();
    }
    return 0;
}

int RestoreMappedCharacters(QByteArray &pdf) {
    if (!pdf.contains("begincmap"))
        return 0;
    const QHash<int, QByteArray> fonts = FontsByMap(pdf);
    int changed = 0;
    for (qsizetype at = pdf.indexOf("begincmap"); at >= 0; at = pdf.indexOf("begincmap", at + 1)) {
        const qsizetype end = pdf.indexOf("endcmap", at);
        if (end < 0)
            break;
        const QByteArray font = fonts.value(ObjectAt(pdf, at));
        const Resolver ideographOf = [&font](char16_t c) { return UnifiedIdeographOf(c, font); };
        changed += RestoreSections(pdf, at, end, "beginbfrange", "endbfrange", RestoreRanges, ideographOf) +
                   RestoreSections(pdf, at, end, "beginbfchar", "endbfchar", RestoreChars, ideographOf);
    }
    return changed;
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
