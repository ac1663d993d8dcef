// What rows hold, kept in a few bytes: a list of thousands of documents keeps each as it read it,
// and a command finds out under the file's write lock whether what is stored now is still that, to
// its last line. Each part (a header, a line, a row) is hashed by two independent 64-bit hashes
// and the parts are added up, so that lines may come in any order and a document is digested as
// it is read. A digest holds within one run of the program: it is compared, never stored.
//
// A part's values go in as they are stored, each told apart from the next: a text with its length
// before it, an integer as its eight bytes, a real as its eight bytes (never printed as text, which
// costs far more than the hash), NULL as a mark of its own.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>
#include <QtGlobal>

#include <array>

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

} // namespace platform
