// The header of the open year data file (unit name, supervisor, identification code, legal
// representative) and the operation-log switch of the installation, as the year-file
// information dialog changes them.
#pragma once

#include <QString>

class CLogWriter;
class CLoginSession;
class CFrameworkApp;

// The header fields the dialog edits, with their SYSTAB widths.
struct YearFileHeader {
    QString unitName;   // NA, 40
    QString supervisor; // KJ, 8
    QString identCode;  // AN, 10
    QString legalRep;   // T1, 8

    bool operator==(const YearFileHeader &) const = default;
};

// The header as the session holds it.
YearFileHeader CurrentYearFileHeader(CLoginSession &session);

// Writes the header into the session's open file, keeps the session's copy in step and writes
// operation 2 to log. Raises platform::DbError.
void SaveYearFileHeader(CLoginSession &session, const YearFileHeader &header, CLogWriter &log);

// Turns the operation log on or off: the flag, the row (0, 0) of the system parameter database
// ("日志开关", "0" while off, no row while on) and the log task (ended when switched off, begun
// when switched on). A log switched on that cannot be opened ends the work
// (CFrameworkApp::EndWorkWithoutLog). False when the switch was not stored (no parameter
// database) or the log it switched on could not be opened. Raises platform::DbError.
bool SetOperationLogSwitch(CFrameworkApp &app, bool on);
