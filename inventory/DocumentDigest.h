// What a document of the inventory file holds (a goods bill or a settlement sheet, header and
// lines), kept in 16 bytes: two independent 64-bit hashes, so that a list of thousands of bills
// can keep each as it read it and a command finds out, under the file's write lock, whether the
// document stored under its number is still the one read, to its last line. The digest holds only
// within one run of the program: it is compared, never stored.
#pragma once

#include "platform/db/ScopedTransaction.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVarLengthArray>
#include <QtGlobal>

#include <array>

namespace platform {
class Database;
class RowView;
} // namespace platform


struct CDocDigest {
    std::array<quint64, 2> sum{};
    bool operator==(const CDocDigest &) const = default;
    // Adds one part (a line, a header): the sum does not depend on the order the parts come in.
    void Add(const CDocDigest &part) {
        sum[0] += part.sum[0];
        sum[1] += part.sum[1];
    }
};

// Builds the digest of one part from its values, each taken exactly as given (texts with their
// length before them, so that no two lists of values run together into the same bytes).
class CDocDigestPart {
public:
    CDocDigestPart &Text(const QString &text);
    CDocDigestPart &Number(qint64 value);
    // A cell as stored: NULL, an integer or any other value as its text (a real as SQLite writes
    // it, to 15 significant digits), each told apart.
    CDocDigestPart &Cell(const platform::RowView &row, int column);
    CDocDigest Digest() const;

private:
    void Bytes(QByteArrayView bytes);
    QVarLengthArray<char, 256> m_bytes;
};

// The digests of the lines of the goods bills of kind (GdDir Yw) whose numbers the condition on
// GdDir selects (condition as GoodsBillCondition makes it, beginning with " And ", its values in
// values), by bill number; a bill without lines has none. Each line counts with its line number,
// goods, warehouse, summary, party, direction, quantity and amounts; the voucher and the
// confirmation written into the lines (their header holds them) do not.
QHash<QString, CDocDigest> GoodsBillLineDigests(int kind, const QString &condition, const QVariantList &values,
                                                platform::Database &inv);
// The same for one bill.
CDocDigest GoodsBillLineDigest(int kind, const QString &gno, platform::Database &inv);
// The lines of the settlement sheets of kind (MoneySheetDir Yw) the condition on MoneySheetDir
// selects (as SettlementCondition makes it), by sheet number: each line with its party, cash
// account, the bill it settles (year, month, date, number), direction and amount.
QHash<QString, CDocDigest> SettlementLineDigests(int kind, const QString &condition, const QVariantList &values,
                                                 platform::Database &inv);
CDocDigest SettlementLineDigest(int kind, const QString &jno, platform::Database &inv);
// The settlement lines of year that pay the goods bills of kind (0 purchase, 1 sales) whose
// numbers the condition on GdDir selects (as GoodsBillCondition makes it), by bill number: the
// lines a delete of the bill takes with it (MoneySheet, PY year, F -1 for a purchase and 1 for a
// sale), each with its sheet, party, cash account, year, month, date, direction and amount. A bill
// no line pays has none.
QHash<QString, CDocDigest> BillSettlementLineDigests(int kind, int year, const QString &condition,
                                                     const QVariantList &values, platform::Database &inv);
// The same for one bill.
CDocDigest BillSettlementLineDigest(int kind, int year, const QString &gno, platform::Database &inv);
