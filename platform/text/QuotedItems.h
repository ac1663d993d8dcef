#pragma once
// Formula arguments that list several items ("01;03;05", "\"A;B\";C") are split at each ";"
// outside double quotes; the quotes stay with their item, for the caller to read.

#include <QString>
#include <QStringList>

namespace platform {

inline QStringList SplitQuotedItems(const QString &text) {
    QStringList items;
    QString current;
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (c == u';' && !quoted) {
            items << current;
            current.clear();
        } else {
            current += c;
        }
    }
    items << current;
    return items;
}

} // namespace platform
