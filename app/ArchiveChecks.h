// Checks a database rebuilt from an archive must pass before it replaces a year file: what a
// damaged archive would otherwise bring in silently. Posted vouchers must balance to the cent
// and every accounting line must name a subject of the chart. An archive carries a digest
// besides, but older archives have none, and these checks are all that guards them.
#pragma once

#include <QString>

namespace platform {
class Database;
}

// Empty when the accounting lines (P0) of db are sound or db has none; else a message naming
// the first faults found (a voucher by its month and number, a line by its number).
QString CheckArchivedBooks(platform::Database &db);
