// Digests of stored rows.
#include "platform/db/RowDigest.h"

#include "platform/db/Recordset.h"

#include <bit>
#include <cstring>

namespace platform {

// Stored digests take a number's bytes as they lie in memory: they hold only where that is
// little-endian.
static_assert(std::endian::native == std::endian::little);

// The size seeds both states, and each eight-byte word goes through both with different steps, so
// a and b depend on the order of the words.
RowDigest HashRowBytes(const char *data, qsizetype size) {
    quint64 a = 0x9e3779b97f4a7c15ull ^ quint64(size), b = 0xc2b2ae3d27d4eb4full + quint64(size);
    const auto mix = [&](quint64 k) {
        a = (a ^ (k * 0xbf58476d1ce4e5b9ull)) * 0x94d049bb133111ebull;
        a ^= a >> 31;
        b = (b + (k ^ (k >> 29))) * 0xff51afd7ed558ccdull;
        b ^= b >> 33;
    };
    while (size >= 8) {
        quint64 k;
        std::memcpy(&k, data, 8);
        mix(k);
        data += 8;
        size -= 8;
    }
    if (size > 0) {
        quint64 k = 0;
        std::memcpy(&k, data, size_t(size));
        // One to seven bytes are left, so the top byte of k is still zero and takes their count:
        // with 11 bytes, three remain and 3 goes there.
        mix(k ^ (quint64(size) << 56));
    }
    const auto finish = [](quint64 h) {
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 29;
        return h;
    };
    return {{finish(a), finish(b)}};
}

RowDigestPart &RowDigestPart::Text(QByteArrayView utf8) {
    m_bytes.append('T');
    // The length keeps neighbouring texts apart: "ab" then "c" gives other bytes than "a" then
    // "bc".
    Number(utf8.size());
    Bytes(utf8.data(), utf8.size());
    return *this;
}

RowDigestPart &RowDigestPart::Text(const QString &text) {
    return Text(QByteArrayView(text.toUtf8()));
}

// Appends no mark of its own, since Text uses it for the length. Number(5) therefore adds eight
// bytes, while Cell puts an 'I' before an integer 5 and adds nine.
RowDigestPart &RowDigestPart::Number(qint64 value) {
    Bytes(&value, sizeof value);
    return *this;
}

// The bit pattern goes in, so 0.0 and -0.0 digest differently, as do a real 1.0 and an integer 1.
RowDigestPart &RowDigestPart::Real(double value) {
    m_bytes.append('R');
    Bytes(&value, sizeof value);
    return *this;
}

RowDigestPart &RowDigestPart::Null() {
    m_bytes.append('N');
    return *this;
}

RowDigestPart &RowDigestPart::Cell(const RowView &row, int column) {
    // The kind is asked once, and a text's bytes are taken where SQLite holds them.
    const RowView::Cell cell = row.GetCell(column);
    switch (cell.kind) {
    case RowView::Cell::Null:
        return Null();
    case RowView::Cell::Integer:
        m_bytes.append('I');
        return Number(cell.integer);
    case RowView::Cell::Real:
        return Real(cell.real);
    case RowView::Cell::Text:
    case RowView::Cell::Blob:
        break;
    }
    // A blob goes in under the mark of a text, so the two digest alike when their bytes are equal.
    return Text(cell.bytes);
}

RowDigestPart &RowDigestPart::Cells(const RowView &row, int first, int end) {
    for (int column = first; column < end; ++column)
        Cell(row, column);
    return *this;
}

} // namespace platform
