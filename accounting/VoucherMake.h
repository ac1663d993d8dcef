// Turning lines that another module computes into one stored voucher: the checks of the
// voucher's date and attachments, the merge, order and subject check of the lines, and the
// save of header and lines through the voucher store. The dialog of accounting/widgets
// (CVoucherMakeDlg) asks the operator and shows what these say.
#pragma once

#include "accounting/VoucherRecord.h"

#include <QString>
#include <functional>

namespace platform {
class Database;
}

// The field a refused input belongs to.
enum class VoucherMakeField { None, Year, Month, Day, Attachments };

// The date and attachment input of a made voucher. The texts are rewritten zero-padded (year 4,
// month and day 2 digits). On success date is the voucher's date YYYYMMDD and month its
// business month (1 to 12); otherwise message says why and the field is the one to correct (for
// a date outside the file's business year the year when no day of that year lies in it, else
// the day).
VoucherMakeField CheckVoucherMakeInput(QString &year, QString &month, QString &day,
                                       const QString &attachments, platform::Database &db, QString &date,
                                       int &businessMonth, QString &message);

// The business month (two digits) whose next number a made voucher is proposed: the month
// of the typed date once the date is whole and within the year, before that the typed month
// (1 to 12); empty while neither tells a month, field and message then telling which field to
// correct and why (month, then year: not filled, or a year of which no day lies in the file's
// business year; then a date outside the business year).
QString VoucherMakeProposalMonth(const QString &year, const QString &month, const QString &day,
                                 platform::Database &db, VoucherMakeField *field = nullptr,
                                 QString *message = nullptr);

// Lines of the same subject (compared exactly) and direction become the first of them: their
// amounts (in cents) and their quantities or foreign amounts (in ten-thousandths) are added
// exactly; the first keeps its summary.
void MergeVoucherLines(CVoucherLineArray &lines);
// Debit lines first, then the credit lines (F below 1), each group in its order.
void OrderVoucherLines(CVoucherLineArray &lines);
// Every line's subject must exist in the chart of accounts and have no children; otherwise the
// message names the first that fails.
bool CheckVoucherLineSubjects(const CVoucherLineArray &lines, platform::Database &db, QString &message);

enum class MadeVoucherSave {
    Saved,
    MonthClosed,    // the voucher's month is closed
    NumberUsed,     // another voucher of the month has the number
    NumberInvalid,  // the number is no number of this file's voucher classes (or is 000)
    NoLines,        // no line had an amount or a quantity; nothing was written
    SubjectRefused, // a line's subject no longer exists or is no longer of the lowest level
};
// The refusal text of a result other than Saved.
QString MadeVoucherSaveText(MadeVoucherSave result);

// Writes the header and the lines in one unit of work, after checking under the write lock that
// the voucher's month is not closed and that every line's subject is still one of the lowest
// level (SubjectRefused, with CheckVoucherLineSubjects' words in subjectRefusal); onSaved (may be
// empty) runs inside it after the lines, for the calling module's own follow-up writes. Raises
// platform::DbError (nothing written).
MadeVoucherSave SaveMadeVoucher(const CVoucherRecord &rec, const CVoucherLineArray &lines,
                                platform::Database &db, const std::function<void()> &onSaved = {},
                                QString *subjectRefusal = nullptr);
