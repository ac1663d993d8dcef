// printf-style formatting in the C locale.
//
// Qt sets the process locale from the environment, so "%lf" may print a decimal comma.
// SQL text and exchange files must always carry a point: everything that formats numbers
// for them comes through here.
#pragma once

#include <QString>

namespace platform {

// Like sprintf, always in the C locale. The format's %s takes a UTF-8 const char*.
QString CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A double written for SQL: C locale, shortest text that reads back to the same value
// ("%.17g" at worst), never in exponent form for ordinary amounts.
QString SqlDouble(double value);

// strtod in the C locale: "12.5" reads as twelve and a half whatever the process locale says.
double CStrToDouble(const char* text);

} // namespace platform
