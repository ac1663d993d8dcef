// The month-end transfer of exchange gains and losses (结转汇兑损益): for every foreign-currency
// subject the posted base-currency balance is compared with the posted foreign balance at the
// rate of the month's last day; each difference becomes a line on the subject and the opposite
// amounts are gathered on the gain and loss subject of the subject's currency (WBT.HO).
// Debit lines come first, then the credit lines. Nothing is stored here.
#pragma once

#include "accounting/VoucherRecord.h"

#include <QString>
#include <functional>

class CLogWriter;
class IGeneratedLinesSink;
namespace platform {
class Database;
}

// Called once with (0, subject count) before the subjects are processed and with (n, count)
// after each one, so that a window can show the progress.
using ExchangeProgress = std::function<void(int done, int total)>;

// The lines of business month tt ("01" to "12"); answers their number.
int BuildExchangeLines(const QString &tt, CVoucherLineArray &lines, platform::Database &db,
                       const ExchangeProgress &progress = {});
// The line of one subject, with its counterpart gathered into gainLoss; 0 when the subject
// gives no line.
int BuildExchangeLine(const QString &tt, const QString &subject, CVoucherLineRecord &line,
                      CVoucherLineArray &gainLoss, platform::Database &db);

// Command 43706: checks the voucher date, builds the lines, hands them to sink (the entry view
// that ran the command; nullptr: a new voucher, see GeneratedLines.h) and logs the transfer.
// False when the date was refused (its text shown).
bool TransferExchangeGainsAndLosses(const QString &date, platform::Database &db, const QString &operatorNo,
                                    CLogWriter &log, IGeneratedLinesSink *sink = nullptr,
                                    const ExchangeProgress &progress = {});
