// Building SQL text safely.
//
// Every text value the program puts into SQL goes through SqlQuote: single quotes doubled,
// the whole between single quotes. Numbers go through SqlNumber (C locale, full precision).
#pragma once

#include <QString>
#include <QVariantList>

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

// The marks of count bound values, "?,?,?", for an "In (…)" list (count at least 1).
inline QString SqlMarks(qsizetype count) {
    QString marks;
    marks.reserve(2 * count);
    for (qsizetype i = 0; i < count; ++i)
        marks += QLatin1StringView(i == 0 ? "?" : ",?");
    return marks;
}

// A filter as it reaches SQL: the condition with a ? for each value, and the values in order.
struct SqlCondition {
    QString text; // without " Where "; empty: no condition
    QVariantList values;
};

// "Where <condition>", or nothing for an empty condition.
inline QString WhereClause(const SqlCondition &condition) {
    return condition.text.isEmpty() ? QString() : QStringLiteral("Where ") + condition.text;
}

} // namespace platform
