// The accounting tables of a year data file: created in a new file, brought up to the present
// layout in an older one.
//
// Every step is guarded by the absence of the table or column it adds, each table and column
// on its own, so a file that an earlier version left half upgraded is completed at its next
// opening. All steps of one run form one unit of work: a failing statement leaves the file as
// it was (joining the caller's transaction when one is open, as for a new file).
#pragma once

namespace platform {
class Database;
}

// The accounting module's schema step. The information boxes of an upgrade are shown before
// anything changes. Raises platform::DbError.
void CreateOrUpgradeAccountingSchema(platform::Database &db);

// Gives every opening-balance line of P0 without a maker the lowest operator other than the
// administrator, and every voucher line the maker of its voucher header.
void AssignP0LineOperators(platform::Database &db);
// The same for the single-entry lines PX (only opening rows and lines without a maker).
void AssignPXLineOperators(platform::Database &db);
