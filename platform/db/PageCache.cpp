// The page cache of one connection; see the header.
#include "platform/db/PageCache.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QByteArray>
#include <algorithm>
#include <sqlite3.h>

namespace platform {

void LimitPageCache(Database &db, int kib) {
    if (!db.Handle())
        throw DbError(QStringLiteral("Database is not open."));
    const QByteArray sql = "PRAGMA cache_size=-" + QByteArray::number(std::max(kib, 1));
    if (sqlite3_exec(db.Handle(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db.Handle())));
}

} // namespace platform
