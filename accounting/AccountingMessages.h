// The one place where the accounting logic tells the operator something: information boxes
// of the schema upgrade and the refusals that a store shows itself. The logic stays free of
// windows; the message service decides how the text reaches the operator (tests script it).
#pragma once

#include <QString>

namespace zw {

void Inform(const QString &text);
void Warn(const QString &text);
void ReportError(const QString &text);

} // namespace zw
