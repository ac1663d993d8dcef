// A plain SQLite connection to a year file with the settings the data layer gives its own: the
// benchmarks that time the layer against plain SQLite open their plain side through it, so that a
// ratio compares the code and not two page caches or two ways of syncing a commit.
#pragma once

#include "bench/BenchTiming.h"
#include "platform/db/JetFunctions.h"

#include <QString>
#include <sqlite3.h>

namespace bench {

// Opens path for reading and writing as the layer opens a year file on a local disk: connection
// without its own mutex, synchronous=FULL, a page cache of 64 MiB, WAL with a checkpoint every
// 10,000 pages. With functions, the functions every connection of the program registers (the
// year file's triggers may call them). nullptr, the benchmark failed, when it does not open.
inline sqlite3 *OpenPlain(const QString &path, bool functions = false) {
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Fail("plain SQLite could not open %s: %s", qPrintable(path), h ? sqlite3_errmsg(h) : "out of memory");
        sqlite3_close(h);
        return nullptr;
    }
    sqlite3_busy_timeout(h, 5000);
    if (functions)
        platform::jet::RegisterFunctions(h);
    char *err = nullptr;
    if (sqlite3_exec(h,
                     "PRAGMA synchronous=FULL; PRAGMA cache_size=-65536; PRAGMA journal_mode=WAL; "
                     "PRAGMA wal_autocheckpoint=10000",
                     nullptr, nullptr, &err) != SQLITE_OK) {
        Fail("plain SQLite's settings on %s: %s", qPrintable(path), err ? err : "");
        sqlite3_free(err);
        sqlite3_close(h);
        return nullptr;
    }
    return h;
}

} // namespace bench
