#pragma once
// The statements run on a connection while a log lives, as SQLite was given them, and what
// SQLite's plan of each says: for tests that hold a query to the index it must read by.
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace testsupport {

class StatementLog {
public:
    explicit StatementLog(sqlite3 *db) : m_db(db) {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementLog::Trace, this);
    }
    ~StatementLog() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    // The plan of each statement that reads one of the tables (its name as the statement writes
    // it after FROM, quoted or not), its steps joined by "; ".
    QStringList PlansReading(const QStringList &tables) const {
        QStringList out;
        for (const QString &sql : m_statements) {
            bool reads = false;
            for (const QString &t : tables)
                reads = reads || sql.contains(QStringLiteral("FROM \"%1\"").arg(t), Qt::CaseInsensitive) ||
                        sql.contains(QStringLiteral("FROM %1 ").arg(t), Qt::CaseInsensitive);
            if (!reads)
                continue;
            sqlite3_stmt *plan = nullptr;
            const QByteArray text = "EXPLAIN QUERY PLAN " + sql.toUtf8();
            if (sqlite3_prepare_v2(m_db, text.constData(), -1, &plan, nullptr) != SQLITE_OK) {
                out << QStringLiteral("unplanned: ") + sql;
                continue;
            }
            QStringList steps;
            while (sqlite3_step(plan) == SQLITE_ROW)
                steps << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
            sqlite3_finalize(plan);
            out << steps.join(QLatin1String("; "));
        }
        return out;
    }

private:
    static int Trace(unsigned, void *self, void *statement, void *) {
        auto *log = static_cast<StatementLog *>(self);
        log->m_statements << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        return 0;
    }
    sqlite3 *m_db;
    QStringList m_statements;
};

} // namespace testsupport
