// Building SQL text safely.
//
// Every text value the program puts into SQL goes through SqlQuote: single quotes doubled,
// the whole between single quotes. Numbers go through SqlNumber (C locale, full precision).
#pragma once

#include <QString>

namespace platform {

// 'text' with every single quote doubled: O'Brien -> 'O''Brien'.
QString SqlQuote(const QString &text);
// A name (table, column, index) in double quotes, its double quotes doubled: a"b -> "a""b".
QString SqlQuoteName(const QString &name);
// A number for SQL in the C locale at full precision. Throws DbError for NaN and infinities.
QString SqlNumber(double value);
QString SqlNumber(long long value);
inline QString SqlNumber(int value) {
    return SqlNumber((long long)value);
}

} // namespace platform
