// The update of an OK that writes only the fields its user changed: each field is compared with
// what the window loaded, and only a field that differs becomes a column of the Update, so that
// a field another copy changed meanwhile, and this user left alone, keeps that copy's value.
//
// Column names are the caller's own (written in its code, never taken from input); values are
// bound.
//
//   platform::ChangedColumns changes;
//   changes.Set("NA", typed.name, loaded.name);
//   changes.Set("HO", typed.subject, loaded.subject);
//   changes.Update(db, "WBT", "WNO=?", {loaded.code}); // nothing at all when nothing changed
#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace platform {

class ChangedColumns {
public:
    // Takes column with the value now when it differs from the value the window loaded.
    template <class T> void Set(const char *column, const T &now, const T &loaded) {
        if (!(now == loaded))
            SetAlways(column, QVariant::fromValue(now));
    }
    // Takes column with value whatever was loaded (a column that follows a changed one).
    void SetAlways(const char *column, const QVariant &value) {
        m_columns << QString::fromLatin1(column);
        m_values << value;
    }

    bool IsEmpty() const { return m_columns.isEmpty(); }
    const QStringList &Columns() const { return m_columns; }

    // Runs "Update table Set c1=?,c2=? Where where" with the changed values, then whereValues.
    // Writes nothing and returns 0 when no column changed; else the rows updated.
    int Update(Database &db, const char *table, const char *where, const QVariantList &whereValues) const {
        if (IsEmpty())
            return 0;
        QVariantList values = m_values;
        values += whereValues;
        return db.Execute(QStringLiteral("Update ") + QString::fromLatin1(table) + QStringLiteral(" Set ") +
                              m_columns.join(QStringLiteral("=?,")) + QStringLiteral("=? Where ") +
                              QString::fromLatin1(where),
                          values, dbFailOnError);
    }

private:
    QStringList m_columns;
    QVariantList m_values;
};

} // namespace platform
