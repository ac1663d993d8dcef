// What the program's entry points read of the application they are handed: the module of the
// template box's selected tab, and a module by its number. Logic is handed the module list
// itself; the layering test keeps the other root-library files from including this header or
// naming these functions.
#pragma once

#include "app/FrameworkApp.h"

// The descriptor of the template box's selected tab; nullptr when none (or no main frame).
CTqDataType *GetCurrentDataType(const CFrameworkApp &app);
// The descriptor with this module number; nullptr when none.
CTqDataType *FindDataTypeByTab(const CFrameworkApp &app, int nModuleNo);
