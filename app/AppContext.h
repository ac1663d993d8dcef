// The running application as the program's entry points reach it: the program's start, the
// command handlers and the windows, and a document's Initialize when a New or Open command
// creates it. Every other piece of logic is handed what it works on (the year file, the login,
// the log writer, the module list); the layering test keeps the other root-library files from
// including this header or naming these lookups.
#pragma once

#include "app/FrameworkApp.h"

// The running application (nullptr before it is constructed). Windows use GetTheApp()
// (frame/widgets/TqhsWinApp.h).
CFrameworkApp *GetAppContext();
platform::Database *GetYearDatabase();
platform::Database *GetSystemDatabase();
// The descriptor of the template box's selected tab; nullptr when none.
CTqDataType *GetCurrentDataType();
// The descriptor with this module number; nullptr when none.
CTqDataType *FindDataTypeByTab(int nModuleNo);
bool HasActiveMdiChild();
