// The user's own labels of the module tabs, kept per user in the registry under the running
// program's key.
#pragma once

#include <QString>

// The user's label of a module's tab, value "tablabel_<module number>" under the program's key.
bool ReadTabLabel(int nModuleNo, QString &strLabel);
bool WriteTabLabel(int nModuleNo, const QString &strLabel);
// "Software\TqFiles\<internal name>\<version>" of the running program.
QString ProgramRegistryKey();
