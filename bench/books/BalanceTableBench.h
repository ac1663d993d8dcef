// The balance and turnover table on the books benchmark's year file.
#pragma once

namespace platform {
class Database;
}

// Times the table to rows beside the statements that read the chart record by record and group
// the lines by subject, checks that both give the same figures to the cent and prints both.
// False when a figure differs.
bool BenchBalanceTable(platform::Database &db);
// In the process run for a first open (arguments --first-open <year file> <case>): loads that
// table once on the file and prints the milliseconds; the exit code. -1 for any other arguments.
int BalanceTableFirstOpen(int argc, char **argv);
// Loads the table of case number n (1 on, in the order printed) the given number of times and
// nothing else: the run to look at under a profiler. False when there is no such case.
bool LoadBalanceTableCase(platform::Database &db, int n, int loads);
