// The Jet functions that SQLite lacks or computes differently, registered on each connection.
//
// The translated SQL calls them as jet_val, jet_like, jet_text ... Built-in SQLite functions are
// used wherever they give Jet's result (substr for Mid and Left, length for Len, trim ...).
//
// Beside them, money_cents and money_units (Money_Cents, Money_Units in the Jet dialect) turn an
// amount into cents and a quantity into ten-thousandths by the money types' rounding. The year
// files' summary triggers call them, so a tool that has not registered them (the sqlite3 command
// line) can read a year file but not write its voucher lines.
#pragma once

struct sqlite3;

namespace platform::jet {

// Returns SQLITE_OK or the first registration error.
int RegisterFunctions(sqlite3 *db);

// Jet's Like: * ? # [a-z] [!x], case ignored. Exposed for the tests of the pattern matcher.
bool LikeMatch(const char16_t *text, int textLength, const char16_t *pattern, int patternLength);

} // namespace platform::jet
