// C-locale formatting shared by SQL building and file writers.
#include "platform/text/CFormat.h"

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace platform {

namespace {

locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

class ScopedCLocale {
public:
    ScopedCLocale() : m_old(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(m_old); }

private:
    locale_t m_old;
};

} // namespace

QString CFormat(const char* format, ...)
{
    ScopedCLocale cloc;
    char small[256];
    va_list ap;
    va_start(ap, format);
    const int n = vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (n < 0)
        return QString();
    if (n < int(sizeof small))
        return QString::fromUtf8(small, n);
    std::vector<char> big(size_t(n) + 1);
    va_start(ap, format);
    vsnprintf(big.data(), big.size(), format, ap);
    va_end(ap);
    return QString::fromUtf8(big.data(), n);
}

double CStrToDouble(const char* text)
{
    return strtod_l(text, nullptr, CLocale());
}

QString SqlDouble(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    ScopedCLocale cloc;
    char buf[64];
    // The shortest %.Ng that reads back exactly keeps amounts like 0.1 short in the SQL.
    for (int prec = 15; prec <= 17; ++prec) {
        snprintf(buf, sizeof buf, "%.*g", prec, value);
        if (strtod(buf, nullptr) == value)
            break;
    }
    QString s = QString::fromLatin1(buf);
    if (s.contains(QLatin1Char('e')) && std::fabs(value) >= 1e-4 && std::fabs(value) < 1e17) {
        snprintf(buf, sizeof buf, "%.6f", value);
        if (strtod(buf, nullptr) == value)
            s = QString::fromLatin1(buf);
    }
    return s;
}

} // namespace platform
