// Where ready-made voucher lines go: the lines of an entry template and of the exchange gain
// and loss transfer are handed to the voucher entry view, which inserts them at its current
// row for the operator to check and save.
//
// The command that asks for the lines names where they go: the entry view that ran it hands
// itself as the sink. Without a sink the lines are stored at once as a new unreviewed voucher of
// the operator (next number of the first voucher class in the voucher's business month), so
// that the commands work without the view.
#pragma once

#include "accounting/VoucherRecord.h"

#include <QString>

namespace platform {
class Database;
}

class IGeneratedLinesSink {
public:
    virtual ~IGeneratedLinesSink() = default;
    // Inserts the lines at the current row; bz is the template's fetch flag ("" when the lines
    // carry none). The sink shows "没有有效的凭证分录行！" itself when lines is empty.
    virtual void InsertGeneratedLines(const CVoucherLineArray &lines, const QString &bz) = 0;
};

// The date check of a voucher: empty when date is a day of business months 1 to 12 after the
// closed month (tt then holds the month as two digits), else the text that says why not.
QString CheckVoucherDate(const QString &date, platform::Database &db, QString &tt);

// Hands the lines to sink, or stores them as a new voucher dated date when sink is nullptr.
// The date and its month are checked under the file's write lock, in the transaction that
// stores the voucher, so a month closed meanwhile by another running copy refuses the voucher;
// it is never moved to another month. Without lines: "没有有效的凭证分录行！". Answers the
// stored voucher's key (TT_CER) when one was stored, else the empty text.
QString DeliverGeneratedLines(const CVoucherLineArray &lines, const QString &bz, const QString &date,
                              platform::Database &db, const QString &operatorNo,
                              IGeneratedLinesSink *sink = nullptr);
