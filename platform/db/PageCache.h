// How much of a file's pages one connection keeps in memory.
#pragma once

namespace platform {

class Database;

// Keeps at most kib KiB of the file's pages in memory for db's connection (every connection keeps
// up to 64 MiB): for one that reads tables once from end to end, whose pages would only take
// memory. Throws DbError.
void LimitPageCache(Database &db, int kib);

} // namespace platform
