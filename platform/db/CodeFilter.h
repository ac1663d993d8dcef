// Filters on the hierarchical codes of charts (subjects "1002-01-03", items, units): a code and
// every code below it, with every value bound.
//
// A code below another starts with it and the separator. The filter says so as a range of the
// column, (column>=? And column<?) from "<code><separator>" up to "<code><the character after
// the separator>", which reads the column's index as a LIKE with a fixed prefix would, and is
// exact for any code: a code that holds a "*", "?", "_" or "%" is compared as it stands, never
// taken for a pattern.
#pragma once

#include "platform/db/SqlText.h"

#include <QChar>
#include <QString>

namespace platform {

// The codes that start with prefix: "(<column>>=? And <column><?)", up to the
// prefix with its last character raised by one. Texts compare without regard to ASCII case
// (NOCASE, which folds A-Z to a-z): the last character is raised as folded, so that a prefix
// ending in "Z" ends before "{", not before "[" (below every folded letter), and one ending in
// "@" ends at "[", not at "A" (which folds above "[", "\\", "_" ...).
inline SqlCondition CodesStartingWith(const QString &column, const QString &prefix) {
    if (prefix.isEmpty()) // every code starts with nothing
        return {column + QStringLiteral(" Is Not Null"), {}};
    QString end = prefix;
    char16_t last = end.back().unicode();
    if (last >= u'A' && last <= u'Z')
        last = char16_t(last - u'A' + u'a');
    ++last;
    if (last >= u'A' && last <= u'Z')
        last = u'[';
    end.back() = QChar(last);
    return {QStringLiteral("(%1>=? And %1<?)").arg(column), {prefix, end}};
}

// The codes strictly below code: those that start with the code and the separator (a record
// class's descriptor may name a separator of any length; an empty one makes every longer code
// that starts with the code one below it).
inline SqlCondition CodesBelow(const QString &column, const QString &code, const QString &separator) {
    return CodesStartingWith(column, code + separator);
}
inline SqlCondition CodesBelow(const QString &column, const QString &code, QChar separator = u'-') {
    return CodesBelow(column, code, QString(separator));
}

// code itself and every code below it: "(<column>=? Or (<column>>=? And <column><?))".
inline SqlCondition CodeAndBelow(const QString &column, const QString &code, const QString &separator) {
    const SqlCondition below = CodesBelow(column, code, separator);
    return {QStringLiteral("(%1=? Or %2)").arg(column, below.text), QVariantList{code} + below.values};
}
inline SqlCondition CodeAndBelow(const QString &column, const QString &code, QChar separator = u'-') {
    return CodeAndBelow(column, code, QString(separator));
}

// "<column> Like '<pattern>'" ("Not Like" when negated), for a pattern that must stay a pattern:
// one the operator typed with "*" or "?", or the codes under a code of a table without a level
// field. A Like pattern shapes the statement's translation, so it cannot be a bound value: this
// is the one place that writes one into a statement, quoted. column is a column or an
// expression of the program's own, never a value.
inline QString LikePattern(const QString &column, const QString &pattern, bool negated = false) {
    return column + (negated ? QStringLiteral(" Not Like ") : QStringLiteral(" Like ")) + SqlQuote(pattern);
}

} // namespace platform
