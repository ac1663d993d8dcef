// The one exception type of the data-access layer.
//
// Every database failure (open, create, a statement that fails under the fail-on-error
// option, a recordset whose SQL or bound name is wrong) travels as DbError. Callers catch it
// at each command's entry and show Text(); it never reaches Qt's event loop.
#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

class DbError : public std::runtime_error {
public:
    DbError(const QString &message, const QString &sql = QString(), int code = 0);

    // The database's own message (SQLite's, or ours for refused values).
    const QString &Message() const { return m_message; }
    // The statement as the caller wrote it (empty for open/create failures).
    const QString &Sql() const { return m_sql; }
    // The SQLite result code, 0 when the error is ours.
    int Code() const { return m_code; }
    // Message and statement, ready for a message box.
    QString Text() const;

private:
    QString m_message;
    QString m_sql;
    int m_code;
};

} // namespace platform
