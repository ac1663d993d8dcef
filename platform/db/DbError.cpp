/*
 * Joins message and statement with a line break, alike for what() and Text().
 */
#include "platform/db/DbError.h"

namespace platform {

// toStdString makes what() UTF-8, whatever the locale.
DbError::DbError(const QString &message, const QString &sql, int code)
    : std::runtime_error((sql.isEmpty() ? message : message + QStringLiteral("\n") + sql).toStdString()),
      m_message(message), m_sql(sql), m_code(code) {}

QString DbError::Text() const {
    return m_sql.isEmpty() ? m_message : m_message + QStringLiteral("\n") + m_sql;
}

} // namespace platform
