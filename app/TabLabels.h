// The user's own labels of the module tabs, kept per user in the registry under the running
// program's key.
#pragma once

#include <QString>

// The user's label of a module's tab, value "tablabel_<module number>" under the program's key
// programKey ("Software\TqFiles\<internal name>\<version>"); nothing without a key.
bool ReadTabLabel(const QString &programKey, int nModuleNo, QString &strLabel);
bool WriteTabLabel(const QString &programKey, int nModuleNo, const QString &strLabel);
