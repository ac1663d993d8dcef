// Month-end closing: the business months of a year file are closed one after another, each
// after its vouchers were all reviewed, numbered without gaps and balanced. The closed month is
// SYSTAB.MM (0 nothing closed, 12 the whole year); closing adds one and changes nothing else.
//
// The checks and the change of MM run in one write transaction, and MM only moves from the
// month the checks were made for: a voucher saved meanwhile by another running copy is either
// seen by the checks or waits until the month is closed (and is then refused there), and two
// copies closing at once close the month once.
//
// Also the month the depreciation voucher starts from. Nothing here needs a window; questions
// and refusals go through the message service.
#pragma once

#include <QDate>
#include <QString>

class CLogWriter;
namespace platform {
class Database;
}

// The month that may be closed next as two digits ("01" to "12"), read from SYSTAB; empty when
// none is left (all twelve closed, or a header without a valid month).
QString NextClosingMonth(platform::Database &db);
// The refusal when no month is left, for an empty NextClosingMonth.
QString NoClosingMonthText(platform::Database &db);

// The first check the month fails, as the text the operator is shown; empty when the month may
// be closed. The month's vouchers must exist for this to be asked (an empty month is the
// operator's decision, see CloseMonth).
QString CheckMonthForClosing(platform::Database &db, const QString &month);

enum class ClosingResult {
    Closed,   // MM moved on and the closing was logged
    Refused,  // a check failed or the month was closed meanwhile; the operator was told
    Declined, // the operator answered No
};

// Closes the month after its checks and the operator's confirmation (both asked through the
// message service): an empty month is closed only when the operator insists. The checks are
// run again together with the change, in one write transaction; a month that another running
// copy closed meanwhile is refused with a message. Raises platform::DbError.
ClosingResult CloseMonth(platform::Database &db, const QString &month, CLogWriter &log);

// The business month (two digits) the depreciation voucher is made for on the given day: the
// month of the open year that holds the day, or, when the day lies outside the year, the first
// month not closed yet (12 when all are).
QString DepreciationMonth(platform::Database &db, const QDate &today);
