// A part digested in place (the voucher list's digest of a million headers and lines) tells apart
// every change of one of its values: a text changed in any byte, its last bytes included, or in its
// length, a boundary between two texts moved, a number, a real by its bytes; the same values give
// the same digest.
#include "platform/db/RowDigest.h"

#include <QByteArray>
#include <QSet>
#include <gtest/gtest.h>

using platform::RowDigestInPlace;

namespace {

quint64 Digest(QByteArrayView first, QByteArrayView second, qint64 number, double real) {
    RowDigestInPlace part;
    part.Text(first).Text(second).Number(number).Real(real);
    return part.Digest64();
}

} // namespace

TEST(RowDigestInPlaceTest, EveryChangeOfOneValueChangesTheDigest) {
    QSet<quint64> seen;
    int parts = 0;
    const auto add = [&](QByteArrayView first, QByteArrayView second, qint64 number, double real) {
        seen.insert(Digest(first, second, number, real));
        ++parts;
    };
    for (int length = 0; length <= 17; ++length) {
        const QByteArray text(length, 'a');
        EXPECT_EQ(Digest(text, "k", 1, 0.5), Digest(QByteArray(text), QByteArray("k"), 1, 0.5)) << length;
        add(text, "k", 1, 0.5);
        for (int at = 0; at < length; ++at) {
            QByteArray changed = text;
            changed[at] = 'b';
            add(changed, "k", 1, 0.5);
        }
    }
    add(QByteArray("a\0", 2), "k", 1, 0.5); // a NUL byte at the end is not the shorter text
    add("ak", "", 1, 0.5);                  // the boundary between the texts moved
    add("a", "k", 2, 0.5);
    add("a", "k", 1, 0.51);
    add("a", "k", 1, -0.5);
    EXPECT_EQ(seen.size(), parts);
}
