// Byte offsets in cell texts.
#include "forms/GridCellText.h"

#include "platform/text/GbkText.h"

#include <algorithm>

using platform::GbkIndexOfOffset;
using platform::GbkLength;
using platform::GbkOffsetOfIndex;

// Moves and edits by byte offset in a cell text, where offsets count GBK bytes but QString counts
// characters. GbkAlignOffset limits an offset to the text and passes it through a character index
// and back; the other functions align first, so that edits and steps use whole characters.
int GbkAlignOffset(const QString &text, int offset) {
    if (offset <= 0)
        return 0;
    if (offset >= GbkLength(text))
        return GbkLength(text);
    return GbkOffsetOfIndex(text, GbkIndexOfOffset(text, offset));
}

int GbkNextOffset(const QString &text, int offset) {
    const int at = GbkAlignOffset(text, offset);
    const int index = GbkIndexOfOffset(text, at);
    if (index >= text.size())
        return GbkLength(text);
    return GbkOffsetOfIndex(text, index + 1);
}

// The check for 0 keeps the index from falling to -1 at the start of the text.
int GbkPrevOffset(const QString &text, int offset) {
    const int at = GbkAlignOffset(text, offset);
    if (at <= 0)
        return 0;
    return GbkOffsetOfIndex(text, GbkIndexOfOffset(text, at) - 1);
}

QString GbkInsertAt(const QString &text, int offset, const QString &inserted) {
    QString out = text;
    out.insert(GbkIndexOfOffset(text, GbkAlignOffset(text, offset)), inserted);
    return out;
}

// The two offsets may come in either order; equal ones remove nothing.
QString GbkRemoveRange(const QString &text, int offset, int end) {
    const int a = GbkIndexOfOffset(text, GbkAlignOffset(text, std::min(offset, end)));
    const int b = GbkIndexOfOffset(text, GbkAlignOffset(text, std::max(offset, end)));
    QString out = text;
    out.remove(a, b - a);
    return out;
}

QString GbkSlice(const QString &text, int offset, int end) {
    const int a = GbkIndexOfOffset(text, GbkAlignOffset(text, std::min(offset, end)));
    const int b = GbkIndexOfOffset(text, GbkAlignOffset(text, std::max(offset, end)));
    return text.mid(a, b - a);
}
