// GBK byte counting: one rule for CHAR(n) limits, cuts and carets.
#include "platform/text/GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

int GbkCharLength(QChar ch)
{
    if (ch.unicode() < 0x80)
        return 1;
    if (ch.isSurrogate())
        return 1; // half of a pair: the pair encodes as one '?' per half at most
    QStringEncoder enc("GBK");
    const QByteArray b = enc.encode(QStringView(&ch, 1));
    return b.isEmpty() ? 1 : int(b.size());
}

QByteArray ToGbk(const QString& text)
{
    QStringEncoder enc("GBK");
    if (!enc.isValid())
        return text.toLocal8Bit();
    return enc.encode(text);
}

bool ToGbkStrict(const QString& text, QByteArray& out, int* badIndex)
{
    out = ToGbk(text);
    if (FromGbk(out) == text)
        return true;
    // Something did not survive the round trip: find the first character that does not.
    for (int i = 0; i < text.size(); ++i) {
        const int n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, n);
        if (one[0].unicode() >= 0x80 && FromGbk(ToGbk(one)) != one) {
            if (badIndex)
                *badIndex = i;
            out.clear();
            return false;
        }
        i += n - 1;
    }
    // The whole failed but no single character did (a decoder quirk at a seam): keep the bytes.
    return true;
}

QString FromGbk(const QByteArray& bytes)
{
    QStringDecoder dec("GBK");
    if (!dec.isValid())
        return QString::fromLocal8Bit(bytes);
    return dec.decode(bytes);
}

namespace {

// A character that stands for bytes the decoder could not read: U+FFFD, or a private-use
// character, which the code page gives to bytes GBK leaves undefined (FF becomes U+F8F5) and to
// its user-defined areas, which carry nothing another computer could read.
bool IsUndecodedCharacter(QChar c)
{
    return c == QChar::ReplacementCharacter || (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF);
}

bool HasUndecodedCharacter(const QString& text)
{
    for (QChar c : text)
        if (IsUndecodedCharacter(c))
            return true;
    return false;
}

// Whether bytes decode as exactly one character.
bool IsOneGbkCharacter(const QByteArray& bytes)
{
    QStringDecoder dec("GBK", QStringDecoder::Flag::Stateless);
    const QString c = dec.decode(bytes);
    return !dec.hasError() && c.size() == 1 && !IsUndecodedCharacter(c.at(0));
}

} // namespace

bool FromGbkStrict(const QByteArray& bytes, QString& out, qsizetype* badOffset)
{
    // Stateless: a lead byte cut off at the end is an error, not a state kept for more bytes.
    QStringDecoder dec("GBK", QStringDecoder::Flag::Stateless);
    if (!dec.isValid()) {
        out = QString::fromLocal8Bit(bytes);
        return true;
    }
    out = dec.decode(bytes);
    if (!dec.hasError() && !HasUndecodedCharacter(out))
        return true;
    // Find the first character that does not decode on its own: a byte below 0x80 is one, any
    // other starts a pair (or, in some code pages, stands alone).
    for (qsizetype at = 0; at < bytes.size();) {
        if (uchar(bytes[at]) < 0x80) {
            ++at;
        } else if (at + 1 < bytes.size() && IsOneGbkCharacter(bytes.mid(at, 2))) {
            at += 2;
        } else if (IsOneGbkCharacter(bytes.mid(at, 1))) {
            ++at;
        } else {
            if (badOffset)
                *badOffset = at;
            out.clear();
            return false;
        }
    }
    // The whole failed but no character alone did: refuse it all the same, at its start.
    if (badOffset)
        *badOffset = 0;
    out.clear();
    return false;
}

int GbkLength(const QString& text)
{
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return int(text.size());
    int n = 0;
    for (QChar c : text)
        n += GbkCharLength(c);
    return n;
}

QString GbkLeft(const QString& text, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    int bytes = 0;
    int i = 0;
    for (; i < text.size(); ++i) {
        const int w = GbkCharLength(text[i]);
        if (bytes + w > maxBytes)
            break;
        bytes += w;
    }
    return text.left(i);
}

QString GbkRight(const QString& text, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    int bytes = 0;
    int i = int(text.size());
    while (i > 0) {
        const int w = GbkCharLength(text[i - 1]);
        if (bytes + w > maxBytes)
            break;
        bytes += w;
        --i;
    }
    return text.mid(i);
}

QString GbkMid(const QString& text, int start, int count)
{
    if (start < 0)
        start = 0;
    const long long end = count < 0 ? (1LL << 40) : (long long)start + count;
    QString out;
    int pos = 0;
    for (QChar c : text) {
        const int w = GbkCharLength(c);
        if (pos >= start && pos + w <= end)
            out += c;
        pos += w;
        if (pos >= end)
            break;
    }
    return out;
}

int GbkOffsetOfIndex(const QString& text, int index)
{
    int pos = 0;
    for (int i = 0; i < index && i < text.size(); ++i)
        pos += GbkCharLength(text[i]);
    return pos;
}

int GbkIndexOfOffset(const QString& text, int offset)
{
    int pos = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int w = GbkCharLength(text[i]);
        if (offset < pos + w)
            return i;
        pos += w;
    }
    return int(text.size());
}

} // namespace platform
