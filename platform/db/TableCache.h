// Rows read from one table of each open database, kept until the table may have changed.
//
// A store that reads the same small table for every row it handles (the entry types while
// reviewing vouchers, the voucher classes while importing them) keeps what it read here. Get
// reads again when the table's change stamp moved on (Database::GetChangeStamp: a write of the
// table or a rollback on this connection, another running copy's commit, the file opened again),
// so the rows are never stale. Rows should be cheap to copy (an implicitly shared list).
#pragma once

#include "platform/db/Database.h"

#include <QHash>
#include <QMutex>
#include <functional>
#include <utility>

namespace platform {

template <typename Rows> class TableCache {
public:
    using Reader = std::function<Rows(Database &)>;
    TableCache(QString table, Reader read) : m_table(std::move(table)), m_read(std::move(read)) {}

    Rows Get(Database &db) {
        // Taken before reading: a write after it gives a later stamp, so it is never missed.
        const Database::ChangeStamp stamp = db.GetChangeStamp(m_table);
        {
            QMutexLocker lock(&m_mutex);
            auto it = m_loaded.constFind(&db);
            if (it != m_loaded.constEnd() && it->stamp == stamp)
                return it->rows;
        }
        Rows rows = m_read(db);
        if (stamp.IsValid()) {
            QMutexLocker lock(&m_mutex);
            if (m_loaded.size() >= 16)
                m_loaded.clear(); // mostly databases closed long ago, whose stamps never match again
            m_loaded.insert(&db, Entry{stamp, rows});
        }
        return rows;
    }

private:
    struct Entry {
        Database::ChangeStamp stamp;
        Rows rows;
    };
    QString m_table;
    Reader m_read;
    QMutex m_mutex;
    QHash<const Database *, Entry> m_loaded;
};

} // namespace platform
