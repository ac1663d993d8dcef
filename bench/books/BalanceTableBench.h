// The balance and turnover table on the books benchmark's year file.
#pragma once

namespace platform {
class Database;
}

// Times the table to rows beside the statements that read the chart record by record and group
// the lines by subject, checks that both give the same figures to the cent and prints both.
// False when a figure differs.
bool BenchBalanceTable(platform::Database &db);
// Loads the table of case number n (1 on, in the order printed) the given number of times and
// nothing else: the run to look at under a profiler. False when there is no such case.
bool LoadBalanceTableCase(platform::Database &db, int n, int loads);
