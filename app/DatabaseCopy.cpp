// Database copy and structure checks.
#include "app/DatabaseCopy.h"

#include "app/TqDbset.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"

#include <QFileInfo>

using platform::Database;
using platform::DbError;
using platform::JetType;

bool TableExists(Database *db, const QString &table) {
    const QStringList names = db->GetTableNames();
    for (const QString &name : names)
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool FieldExists(Database *db, const QString &table, const QString &field) {
    const platform::TableDef def = db->GetTableDef(table);
    for (const platform::FieldDef &f : def.fields)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

bool CopyRows(Database *source, Database *dest, const QString &table, const CopyProgress &progress,
              const QStringList &keys) {
    if (!TableExists(source, table) || !TableExists(dest, table))
        return false;
    const platform::TableDef def = source->GetTableDef(table);
    if (def.fields.isEmpty())
        return false;
    QStringList intNames, doubleNames, textNames;
    for (const platform::FieldDef &f : def.fields) {
        switch (f.type) {
        case JetType::Integer:
        case JetType::Long:
            intNames.append(f.name);
            break;
        case JetType::Double:
            doubleNames.append(f.name);
            break;
        case JetType::Text:
            textNames.append(f.name);
            break;
        default:
            return false;
        }
    }
    const QStringList all = intNames + doubleNames + textNames;
    QList<bool> isKey;
    for (const QString &name : all) {
        bool k = false;
        for (const QString &key : keys)
            k = k || key.compare(name, Qt::CaseInsensitive) == 0;
        isKey.append(k);
    }
    const QString columns = all.join(QLatin1Char(','));

    TQ_Dbset rs(int(intNames.size()), int(doubleNames.size()), int(textNames.size()), source);
    rs.m_intNames = intNames;
    rs.m_doubleNames = doubleNames;
    rs.m_strNames = textNames;
    try {
        rs.Open(QStringLiteral("Select ") + columns + QStringLiteral(" From ") + table);
    } catch (const DbError &) {
        return false;
    }
    const QString prefix =
        QStringLiteral("Insert Into ") + table + QLatin1Char('(') + columns + QStringLiteral(") Values(");
    const QString null = QStringLiteral("NULL");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs.m_nIntCols; ++i)
            values.append(rs.IsIntNull(i) ? null : platform::SqlNumber(rs.m_lValues[i]));
        for (int i = 0; i < rs.m_nDoubleCols; ++i)
            values.append(rs.IsDoubleNull(i) ? null : platform::SqlNumber(rs.m_dValues[i]));
        for (int i = 0; i < rs.m_nStringCols; ++i)
            values.append(platform::SqlQuote(rs.m_strValues[i]));
        QStringList conditions;
        QString keyText;
        for (int c = 0; c < all.size(); ++c) {
            if (!isKey[c])
                continue;
            conditions.append(values[c] == null ? all[c] + QStringLiteral(" Is Null")
                                                : all[c] + QLatin1Char('=') + values[c]);
            keyText += values[c] + QStringLiteral("  ");
        }
        if (progress)
            progress(keyText);
        if (!conditions.isEmpty() &&
            QueryIntValue(dest, QStringLiteral("Select Count(*) From ") + table + QStringLiteral(" Where ") +
                                    conditions.join(QStringLiteral(" And "))) > 0)
            continue;
        try {
            dest->Execute(prefix + values.join(QLatin1Char(',')) + QLatin1Char(')'), platform::dbFailOnError);
        } catch (const DbError &) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CopyTableRows(Database *source, Database *dest, const QString &table, const CopyProgress &progress,
                   const QStringList &keys) {
    ScopedTransaction trans(dest);
    bool ok = false;
    try {
        ok = CopyRows(source, dest, table, progress, keys);
    } catch (const DbError &) {
        ok = false;
    }
    if (ok)
        trans.Commit();
    return ok;
}

QString CopyAllTables(const QString &sourcePath, const QString &destPath) {
    Database source;
    try {
        source.Open(sourcePath);
    } catch (const DbError &) {
        return QStringLiteral("打开 “") + sourcePath + QStringLiteral("” 失败！");
    }
    if (!QFileInfo::exists(destPath))
        return QStringLiteral("“") + destPath + QStringLiteral("” 不存在！");
    Database dest;
    try {
        dest.Open(destPath);
    } catch (const DbError &) {
        return QStringLiteral("打开 “") + destPath + QStringLiteral("” 失败！");
    }
    try {
        ScopedTransaction trans(&dest);
        for (const QString &table : source.GetTableNames()) {
            if (!CopyTableRows(&source, &dest, table))
                return QStringLiteral("拷贝表 “") + table + QStringLiteral("” 失败！");
        }
        trans.Commit();
    } catch (const DbError &e) {
        return e.Text();
    }
    return QString();
}
