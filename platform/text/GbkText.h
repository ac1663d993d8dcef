// GBK byte arithmetic for texts held as QString.
//
// The stored data and the exchange files of the system count text lengths in GBK bytes
// (two bytes for a Chinese character, one for ASCII): CHAR(n) limits, cuts of summaries,
// carets in cells, and the formula functions len/left/right. Every such count goes through
// these helpers so that one rule holds everywhere. A character that GBK cannot represent
// counts as one byte ('?' once encoded).
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Number of GBK bytes of text.
int GbkLength(const QString& text);
// GBK bytes of one UTF-16 unit (surrogate pairs count 1 for each half, 1+1 = '?' when encoded... see cpp).
int GbkCharLength(QChar ch);

QByteArray ToGbk(const QString& text);
// Strict encoding for files: the GBK bytes of text in out, or false when some character has no
// GBK form (it would become '?'); badIndex then gets the string index of the first one.
bool ToGbkStrict(const QString& text, QByteArray& out, int* badIndex = nullptr);
QString FromGbk(const QByteArray& bytes);
// Decoding that reports its errors, for files read from outside: the text of bytes in out, or
// false when some bytes form no GBK character (FromGbk would put U+FFFD or a private-use
// character in their place, as it does for FF, or keep a lead byte cut off at the end to
// itself); badOffset then gets the byte offset at which the first such character starts.
bool FromGbkStrict(const QByteArray& bytes, QString& out, qsizetype* badOffset = nullptr);

// The longest prefix of text that fits in maxBytes GBK bytes; a character is never split.
QString GbkLeft(const QString& text, int maxBytes);
// The longest suffix of text that fits in maxBytes GBK bytes; a character is never split.
QString GbkRight(const QString& text, int maxBytes);
// The characters that start at or after byte offset 'start' and end within start+count
// (count < 0: to the end). A character cut by 'start' is dropped, as is one cut by the end.
QString GbkMid(const QString& text, int start, int count = -1);

// Byte offset at which the character of string index 'index' starts (index may be text.size()).
int GbkOffsetOfIndex(const QString& text, int index);
// String index of the character that covers byte offset 'offset'; offsets past the end give text.size().
// When the offset falls on the second byte of a two-byte character the index of that character is given.
int GbkIndexOfOffset(const QString& text, int offset);

} // namespace platform
