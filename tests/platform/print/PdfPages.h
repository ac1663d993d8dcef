// The number of pages in a PDF the print tests wrote, counted from its page objects.
#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

// -1 when the file cannot be read.
inline int CountPdfPages(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString data = QString::fromLatin1(file.readAll());
    return int(data.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
}
