// The pictures of the program's lists, trees and tabs by number: the modules' icons on the
// template box tabs, the forms' icons in the template lists, the report tree's pictures and
// those of the setting-up lists (operators, rights, columns, check states ...).
#pragma once

#include <QList>

namespace resources {

// Registers every picture below (RegisterAppResources does it too).
void RegisterAppIcons();

// The numbers RegisterAppIcons registers.
QList<int> AppIconIds();

} // namespace resources
