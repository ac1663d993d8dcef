// What rows hold, kept in a few bytes: a list of thousands of documents keeps each as it read it,
// and a command finds out under the file's write lock whether what is stored now is still that, to
// its last line. Each part (a header, a line, a row) is hashed by two independent 64-bit hashes
// and the parts are added up, so that lines may come in any order and a document is digested as
// it is read. A RowDigest is also stored: a generated voucher's link that waits in the year file
// keeps the digest of what the voucher booked, and a later run (another build, another machine)
// compares it with the documents as they are then. So the hash, the bytes each value goes in as
// and the order of the two sums never change: a changed digest would leave every waiting link's
// documents unlinked as changed. RowDigestTest pins the digest of fixed rows.
//
// A part's values go in as they are stored, each told apart from the next: a text with its length
// before it, an integer as its eight bytes, a real as its eight bytes (never printed as text, which
// costs far more than the hash), NULL as a mark of its own; the bytes of a number little-endian, as
// on every machine the program is built for.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>
#include <QtGlobal>

#include <array>
#include <cstring>

namespace platform {

class RowView;

struct RowDigest {
    std::array<quint64, 2> sum{};
    bool operator==(const RowDigest &) const = default;
    // Adds one part: the sum does not depend on the order the parts come in.
    void Add(const RowDigest &part) {
        sum[0] += part.sum[0];
        sum[1] += part.sum[1];
    }
};

// Two 64-bit hashes of bytes in one pass, eight bytes at a time (multiply and shift mixing): a
// digest, not a secret, cheap enough to run over every row a list reads.
RowDigest HashRowBytes(const char *data, qsizetype size);

// Builds the digest of one part from its values. Clear() starts the next part with the same
// buffer, so a scan of many rows allocates nothing per row.
class RowDigestPart {
public:
    RowDigestPart &Text(QByteArrayView utf8);
    RowDigestPart &Text(const QString &text);
    RowDigestPart &Number(qint64 value);
    RowDigestPart &Real(double value);
    RowDigestPart &Null();
    // A cell of a scan as stored: NULL, an integer, a real or a text, each told apart.
    RowDigestPart &Cell(const RowView &row, int column);
    // Cells first .. end-1 of a scan's row.
    RowDigestPart &Cells(const RowView &row, int first, int end);
    RowDigest Digest() const { return HashRowBytes(m_bytes.constData(), m_bytes.size()); }
    // The first of the two hashes alone, for a reader that keeps 64 bits a part.
    quint64 Digest64() const { return Digest().sum[0]; }
    void Clear() { m_bytes.clear(); }

private:
    void Bytes(const void *data, qsizetype size) { m_bytes.append(static_cast<const char *>(data), size); }
    QVarLengthArray<char, 256> m_bytes;
};

// The 64-bit digest of one part hashed in place: each value is mixed in as it is handed over,
// straight from where it lies (a scan's cell), with no copy of the part's bytes; for a reader of
// millions of parts, where the copy costs more than the hash. The values of a part come in a fixed
// order, each of a fixed kind (a text ends in its length, a number and a real are their eight
// bytes). Its digests are its own: compared only with parts digested so, never with a
// RowDigestPart's, and only within one run of the program (never stored).
class RowDigestInPlace {
public:
    Q_ALWAYS_INLINE RowDigestInPlace &Text(QByteArrayView utf8) {
        const char *data = utf8.data();
        qsizetype size = utf8.size();
        for (; size >= 8; data += 8, size -= 8)
            Mix(Load8(data));
        // The last bytes with the length in the top byte: texts of any length are told apart.
        quint64 k = 0;
        if (size & 4) {
            quint32 four;
            std::memcpy(&four, data, 4);
            k = four;
            data += 4;
        }
        if (size & 2) {
            quint16 two;
            std::memcpy(&two, data, 2);
            k |= quint64(two) << (size & 4) * 8;
            data += 2;
        }
        if (size & 1)
            k |= quint64(uchar(*data)) << (size & 6) * 8;
        Mix(k ^ quint64(utf8.size()) << 56);
        return *this;
    }
    RowDigestInPlace &Number(qint64 value) {
        Mix(quint64(value));
        return *this;
    }
    RowDigestInPlace &Real(double value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        Mix(bits);
        return *this;
    }
    RowDigestInPlace &Null() {
        Mix(0x4eull << 56);
        return *this;
    }
    quint64 Digest64() const {
        quint64 h = m_state;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 29;
        return h;
    }
    void Clear() { m_state = kStart; }

private:
    static constexpr quint64 kStart = 0x9e3779b97f4a7c15ull;
    static quint64 Load8(const char *data) {
        quint64 k;
        std::memcpy(&k, data, 8);
        return k;
    }
    void Mix(quint64 k) {
        m_state = (m_state ^ (k * 0xbf58476d1ce4e5b9ull)) * 0x94d049bb133111ebull;
        m_state ^= m_state >> 31;
    }
    quint64 m_state = kStart;
};

} // namespace platform
