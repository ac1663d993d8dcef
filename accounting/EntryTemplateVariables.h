// The entry templates' variable set: the TQVAR rows of module 1, set 0, whose expressions the
// template formulas that make voucher amounts use (the template voucher's evaluator loads them).
// A window edits the set as it loaded it and stores its edit only while the set is still stored so:
// a window opened before another window or copy stored the set does not put its old variables back.
#pragma once

#include "ui/VarSet.h"

namespace platform {
class Database;
}

// The set's key in TQVAR.
constexpr int kEntryTemplateVariablesSoft = 1;
constexpr int kEntryTemplateVariablesNo = 0;

// The set as stored now, for a window to edit.
CLoadedRows<CVarSet> LoadEntryTemplateVariables(platform::Database &db);
// Replaces the stored set by edited only while it is stored as loaded; false when another window
// or copy changed it since, told once the write lock is given back, nothing written.
bool SaveEntryTemplateVariables(const CVarSet &edited, CLoadedRows<CVarSet> &loaded, platform::Database &db);
