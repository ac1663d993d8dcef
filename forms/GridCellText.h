// Byte offsets in cell texts. Cells count their carets and limits in GBK bytes (two for a
// Chinese character, one for ASCII); a caret never stops inside a character.
#pragma once

#include <QString>

// The offset at or before offset where a character starts, limited to the text's length.
int GbkAlignOffset(const QString &text, int offset);
// The offset after the character at offset (the text's length at the end).
int GbkNextOffset(const QString &text, int offset);
// The offset of the character before offset (0 at the start).
int GbkPrevOffset(const QString &text, int offset);
// The text with inserted put at byte offset.
QString GbkInsertAt(const QString &text, int offset, const QString &inserted);
// The text without the bytes from offset to end (both aligned to characters).
QString GbkRemoveRange(const QString &text, int offset, int end);
// The bytes from offset to end (both aligned to characters).
QString GbkSlice(const QString &text, int offset, int end);
