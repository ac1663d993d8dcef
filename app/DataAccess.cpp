// One-value queries and the zero-padding helpers.
#include "app/DataAccess.h"

#include <cstdlib>
#include <functional>

namespace {

// The one-value queries read the first column of the first row by its position, whatever the
// column is (an expression or a plain column).
template <typename T>
T QueryFirstValue(platform::Database &db, const QString &sql, const QVariantList &values,
                  const std::function<T(platform::Recordset &)> &read) {
    platform::Recordset rs(&db);
    if (values.isEmpty())
        rs.Open(sql);
    else
        rs.Open(sql, values);
    // The end test comes first, so the NULL test is asked only when there is a row. T() supplies
    // the 0, 0.0 or empty text.
    return rs.IsEOF() || rs.IsNull(0) ? T() : read(rs);
}

} // namespace

int QueryIntValue(platform::Database &db, const QString &sql, const QVariantList &values) {
    return QueryFirstValue<int>(db, sql, values, [](platform::Recordset &rs) { return rs.GetLong(0); });
}

double QueryDoubleValue(platform::Database &db, const QString &sql, const QVariantList &values) {
    return QueryFirstValue<double>(db, sql, values, [](platform::Recordset &rs) { return rs.GetDouble(0); });
}

QString QueryStringValue(platform::Database &db, const QString &sql, const QVariantList &values) {
    return QueryFirstValue<QString>(db, sql, values, [](platform::Recordset &rs) {
        QString text = rs.GetText(0);
        int n = int(text.size());
        // Only the plain blank is trimmed; tabs and line ends stay.
        while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
            --n;
        text.truncate(n);
        return text;
    });
}

int QueryCount(platform::Database &db, const QString &sql, const QVariantList &values) {
    return QueryIntValue(db, sql, values);
}
bool FormatZeroPadded(int value, QString &out, int width, bool keepZero) {
    if (!keepZero && value == 0) {
        out.clear();
        return false;
    }
    bool result = true;
    // Widened before the sign is dropped, because the smallest int has no positive counterpart in
    // an int.
    qint64 v = value;
    if (v < 0) {
        result = false;
        v = -v;
    }
    out = QString::number(v);
    // 12345 at width 3 gives 345 and false. qMax turns a negative width into an empty text, since
    // QString::right would return the whole string for it.
    if (out.size() > width) {
        out = out.right(qMax(width, 0));
        return false;
    }
    while (out.size() < width)
        out.prepend(QLatin1Char('0'));
    return result;
}

// text is both input and output, so its number is read before FormatZeroPadded overwrites it.
// strtol stops at the first character that is no digit: 12a at width 4 becomes 0012. A text
// without a leading number counts as 0, and keepZero then decides whether it is padded or emptied.
bool ZeroPadNumberText(QString &text, int width, bool keepZero) {
    const QByteArray bytes = text.toLatin1();
    const int value = int(std::strtol(bytes.constData(), nullptr, 10));
    return FormatZeroPadded(value, text, width, keepZero);
}

void CStringArrayEx::ClearAll() {
    // Taken by reference, as clearing copies would leave the list unchanged.
    for (QString &s : *this)
        s.clear();
}
