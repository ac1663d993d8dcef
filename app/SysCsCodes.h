// The rows of SysCsTab (the system parameter table of the parameter database and of every year
// data file) that the framework reads and writes, by group code (Cs) and row code (Csn).
// Modules keep their own codes beside their code; these are the framework's, in one place.
#pragma once

namespace syscs {

// Parameter database, row 0/0: the log switch ("0" turns the operation log off).
constexpr int kLogSwitch = 0;
constexpr int kLogSwitchRow = 0;

// Year file, rows 4/1 to 4/13: the business-month calendar (start date of each month, then the
// year's last day).
constexpr int kBusinessMonths = 4;

// Parameter database, group 1201: the template box.
constexpr int kTemplateBox = 1201;
constexpr int kTemplateBoxGeometry = -1;  // "<cx> <cy> <dock bar>"
constexpr int kTemplateBoxModuleTab = -2; // index of the selected module tab
// Rows 1201/<module number>: the module's template-list view style.

// Parameter database, group 9001: remembered window placements.
constexpr int kWindowPlacements = 9001;
// Parameter database, group 9007: phrases of the phrase boxes.
constexpr int kPhrases = 9007;

// Year file, group 9133: the version stamp.
constexpr int kVersionStamp = 9133;
constexpr int kVersionStampFormat = 1;  // CsNa the source database kind, CsVal the file format
constexpr int kVersionStampProgram = 2; // CsVal the program that wrote the file last

// Special print settings keep each printable form's rows under Cs = the form's number, beside
// the framework's own codes. A form numbered like one of these would overwrite the framework's
// rows (4 the calendar, 9133 the version stamp ...): such numbers are refused.
inline bool IsFrameworkCode(int cs) {
    switch (cs) {
    case kLogSwitch:
    case kBusinessMonths:
    case 5:    // counts of counted lists
    case 6:    // rows a new year file does not take over
    case 1000: // find and replace histories, whole-cell choice
    case 1001:
    case 1002:
    case 1003:
    case kTemplateBox:
    case 1358: // save-as-text column choice
    case kVersionStamp:
        return true;
    default:
        // 9000 to 9009: open parameters, placements, list and card page setups, phrases ...
        return cs >= 9000 && cs <= 9009;
    }
}

} // namespace syscs
