// The checks the currency, rate and entry-type dialogs run before they write: codes, dates and
// amounts of a rate, the subject-pattern lists of an entry type, and whether a voucher breaks an
// entry type's rules. Free of windows, so each rule is tested on its own.
#pragma once

#include "accounting/EntryTypeRecord.h"

#include <QString>

namespace platform {
class Database;
}

// The field of the rate dialog a refusal names.
enum class RateField { None, Year, Month, Day, Foreign, Base };

// Checks year (1990 to 9999), month, day (Gregorian) and both amounts (at least 0.000001);
// the date as YYYYMMDD on success. message is the refusal's text.
RateField CheckRateInput(const QString &year, const QString &month, const QString &day,
                         const QString &foreign, const QString &base, QString &date, QString &message);

// A currency code typed in the currency dialog as four digits; empty when it is not 1 to 9999.
QString NormalizeCurrencyCode(const QString &typed);
// Whether a gain and loss subject may stand in a currency: empty, or a subject of the chart
// without children. Without a chart the subject is emptied.
bool CheckGainLossSubject(QString &subject, platform::Database &db);

// An entry-type code as four digits; empty when it is empty, 0 or longer than four digits.
QString NormalizeEntryTypeCode(const QString &typed);
// The text without blanks, tabs and line breaks.
QString RemoveBlanks(const QString &text);
// A list of subject-code patterns joined by ";": not empty, no empty pattern, no empty level.
bool IsValidPatternList(const QString &list);

// Whether the voucher's lines break the type: the entry as written (m1) and reversed (m2) are
// matched; Use0 0 forbids any match, 1 a mixed one; Use1 likewise unless it is 2.
bool VoucherBreaksEntryType(const CEntryTypeRecord &type, const CVoucherLineArray &lines);
// The marks of the use column: "√" allowed, "×" forbidden, nothing not specified.
QString EntryTypeUseMarks(int use0, int use1);
// The reverse of EntryTypeUseMarks, two characters at a time ("×" 0, "√" 1, else 2).
void ParseEntryTypeUseMarks(const QString &marks, qint32 &use0, qint32 &use1);
