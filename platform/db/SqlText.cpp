#include "platform/db/SqlText.h"

#include "platform/db/DbError.h"
#include "platform/text/CFormat.h"

#include <cmath>

namespace platform {

QString SqlQuote(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : text) {
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString SqlQuoteName(const QString &name) {
    QString out = name;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString SqlNumber(double value) {
    // A NaN or an infinity is a fault upstream; writing it as some number would store a wrong
    // amount without a word.
    if (!std::isfinite(value))
        throw DbError(QStringLiteral("Invalid number: %1 cannot be written into a statement.")
                          .arg(std::isnan(value) ? QStringLiteral("NaN") : QStringLiteral("infinity")));
    return SqlDouble(value);
}

QString SqlNumber(long long value) {
    return QString::number(value);
}

} // namespace platform
