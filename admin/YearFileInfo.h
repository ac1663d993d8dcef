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

// The header as the session holds it (as the login read it, or as stored last here).
YearFileHeader CurrentYearFileHeader(CLoginSession &session);
// The header as the session's open file holds it now, each text without the blanks around it.
// Raises platform::DbError.
YearFileHeader ReadYearFileHeader(CLoginSession &session);

// Writes into the session's open file the fields of header that differ from loaded (the header
// as the dialog read it when it opened), and only those: a field another copy changed since and
// this one left as loaded stays as stored. The session then takes the header as the file holds
// it, and operation 2 is written to log. False, with nothing written and nothing logged, when
// header is loaded. Raises platform::DbError.
bool SaveYearFileHeader(CLoginSession &session, const YearFileHeader &loaded, const YearFileHeader &header,
                        CLogWriter &log);

// Turns the operation log on or off: the flag, the row (0, 0) of the system parameter database
// ("日志开关", "0" while off, no row while on) and the log task (ended when switched off, begun
// when switched on). A log switched on that cannot be opened ends the work
// (CFrameworkApp::EndWorkWithoutLog). False when the switch was not stored (no parameter
// database) or the log it switched on could not be opened. Raises platform::DbError.
bool SetOperationLogSwitch(CFrameworkApp &app, bool on);
