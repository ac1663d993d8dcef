// Database copy and structure checks.
#include "app/DatabaseCopy.h"

#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "platform/db/Database.h"
#include "platform/db/FileContent.h"
#include "platform/message/MessageService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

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

// A name as a statement writes it: between brackets, so that a blank or a quote in it is no
// syntax. A bracket cannot be written inside one: such a name is not copied (empty).
QString BracketedName(const QString &name) {
    if (name.contains(QLatin1Char(']')) || name.contains(QLatin1Char('[')))
        return QString();
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// On false, failure says why in the system's words (with the database's reason after it).
bool CopyRows(Database *source, Database *dest, const QString &table, const CopyProgress &progress,
              const QStringList &keys, QString &failure) {
    for (Database *db : {source, dest}) {
        if (!TableExists(db, table)) {
            failure = QStringLiteral("数据文件“") + db->GetName() + QStringLiteral("”中没有此表。");
            return false;
        }
    }
    const platform::TableDef def = source->GetTableDef(table);
    if (def.fields.isEmpty()) {
        failure = QStringLiteral("表中没有栏。");
        return false;
    }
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
            failure = QStringLiteral("栏“") + f.name + QStringLiteral("”的类型不能拷贝。");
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
    // Names are quoted: a table or column name may hold a blank or a quote.
    QStringList quoted;
    for (const QString &name : all)
        quoted.append(BracketedName(name));
    const QString target = BracketedName(table);
    if (target.isEmpty() || quoted.contains(QString())) {
        failure = QStringLiteral("表名或栏名中有方括号，不能拷贝。");
        return false;
    }
    const QString columns = quoted.join(QLatin1Char(','));

    platform::Recordset rs(source);
    try {
        rs.Open(QStringLiteral("Select ") + columns + QStringLiteral(" From ") + target);
    } catch (const DbError &e) {
        failure = DbErrorText(e);
        return false;
    }
    // Values are bound, so a text holding quotes, "%1" or pattern characters is copied as it is.
    QStringList marks;
    for (int c = 0; c < all.size(); ++c)
        marks.append(QStringLiteral("?"));
    const QString insert = QStringLiteral("Insert Into ") + target + QLatin1Char('(') + columns +
                           QStringLiteral(") Values(") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // Columns come in the order of all: whole numbers, doubles, texts (without trailing blanks).
        QVariantList values;
        for (int c = 0; c < all.size(); ++c) {
            if (c < intNames.size()) {
                values.append(rs.IsNull(c) ? QVariant() : QVariant(rs.GetLong(c)));
            } else if (c < intNames.size() + doubleNames.size()) {
                values.append(rs.IsNull(c) ? QVariant() : QVariant(rs.GetDouble(c)));
            } else {
                QString text = rs.GetText(c);
                while (text.endsWith(QLatin1Char(' ')))
                    text.chop(1);
                values.append(text);
            }
        }
        QStringList conditions;
        QVariantList keyValues;
        QString keyText;
        for (int c = 0; c < all.size(); ++c) {
            if (!isKey[c])
                continue;
            if (values[c].isNull()) {
                conditions.append(quoted[c] + QStringLiteral(" Is Null"));
                keyText += QStringLiteral("NULL  ");
            } else {
                conditions.append(quoted[c] + QStringLiteral("=?"));
                keyValues.append(values[c]);
                keyText += values[c].toString() + QStringLiteral("  ");
            }
        }
        if (progress)
            progress(keyText);
        if (!conditions.isEmpty() &&
            QueryIntValue(*dest,
                          QStringLiteral("Select Count(*) From ") + target + QStringLiteral(" Where ") +
                              conditions.join(QStringLiteral(" And ")),
                          keyValues) > 0)
            continue;
        try {
            dest->Execute(insert, values, platform::dbFailOnError);
        } catch (const DbError &e) {
            failure = DbErrorText(e);
            return false;
        }
    }
    return true;
}

} // namespace

bool CopyTableRows(Database *source, Database *dest, const QString &table, const CopyProgress &progress,
                   const QStringList &keys, QString *failure) {
    ScopedTransaction trans(dest);
    bool ok = false;
    QString why;
    try {
        ok = CopyRows(source, dest, table, progress, keys, why);
    } catch (const DbError &e) {
        ok = false;
        why = DbErrorText(e);
    }
    if (ok)
        trans.Commit();
    else if (failure)
        *failure = why;
    return ok;
}

QString CopyAllTables(const QString &sourcePath, const QString &destPath) {
    Database source;
    try {
        source.Open(sourcePath);
    } catch (const DbError &e) {
        return DbFailureText(QStringLiteral("打开 “") + sourcePath + QStringLiteral("” 失败！"), e);
    }
    if (!QFileInfo::exists(destPath))
        return QStringLiteral("“") + destPath + QStringLiteral("” 不存在！");
    Database dest;
    try {
        dest.Open(destPath);
    } catch (const DbError &e) {
        return DbFailureText(QStringLiteral("打开 “") + destPath + QStringLiteral("” 失败！"), e);
    }
    try {
        ScopedTransaction trans(&dest);
        for (const QString &table : source.GetTableNames()) {
            QString failure;
            if (!CopyTableRows(&source, &dest, table, {}, {}, &failure))
                return QStringLiteral("拷贝表 “") + table + QStringLiteral("” 失败！\n") + failure;
        }
        trans.Commit();
    } catch (const DbError &e) {
        return e.Text();
    }
    return QString();
}

namespace {

// ".<name>.new-<pid>-<n>@<host>" (earlier versions wrote no host), perhaps followed by the
// suffix of a side file.
const QRegularExpression &TemporaryNamePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.new-(\\d+)-\\d+(?:@([A-Za-z0-9_.\\-]*?))?(-journal|-wal|-shm)?$"));
    return pattern;
}

// This computer's name as a file name carries it.
QString HostTag() {
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('.') &&
            c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return host;
}

bool ProcessRuns(qint64 pid) {
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    // No signal is sent: only whether a process of that number exists (EPERM: it does).
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// A folder may be shared between computers: whether a process of another one still runs cannot
// be told, so its files go only when nobody has written them for a day.
constexpr qint64 kForeignFileAgeSeconds = 24 * 3600;

} // namespace

quint64 NextTemporaryFileNumber() {
    // The one count of the process: temporary names carry the process id, so they stay apart
    // from other processes' only when no two calls of this one give the same number, whoever
    // (which login, which thread) asks.
    static std::atomic<quint64> counter{0};
    return ++counter;
}

QString TemporaryDatabasePath(const QString &folder, const QString &fileName) {
    // One multi-argument arg: a "%" in the file name stays as it is.
    return QDir(folder).filePath(QStringLiteral(".%1.new-%2-%3@%4")
                                     .arg(fileName, QString::number(QCoreApplication::applicationPid()),
                                          QString::number(NextTemporaryFileNumber()), HostTag()));
}

int RemoveStaleTemporaryDatabases(const QString &folder) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    const qint64 self = QCoreApplication::applicationPid();
    const QString host = HostTag();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int removed = 0;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = TemporaryNamePattern().match(info.fileName());
        if (!m.hasMatch())
            continue;
        const QString owner = m.captured(2);
        if (owner.isEmpty() || owner == host) {
            const qint64 pid = m.captured(1).toLongLong();
            if (pid == self || ProcessRuns(pid))
                continue;
        } else if (info.lastModified().toUTC().secsTo(now) < kForeignFileAgeSeconds) {
            continue;
        }
        if (QFile::remove(info.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

bool MoveDatabaseIntoPlace(const QString &from, const QString &to) {
    // A hard link refuses an existing target atomically, so of two copies only one file wins.
    // QFile::rename is not used: when its rename loses such a race it falls back to copying,
    // which would write over the file the other copy has just put in place and opened.
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // A file system without hard links: a rename that never replaces an existing file.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    return false;
}

bool ReplaceDatabaseFile(const QString &from, const QString &to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::rename(source.constData(), target.constData()) != 0)
        return false;
    // The rename itself reaches the disk before the caller goes on as if it had.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void RemoveDatabaseFile(const QString &path) {
    QFile::remove(path);
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

bool ReplaceOpenDatabase(platform::Database &db, const QString &built) {
    const QString target = db.GetName();
    db.Close();
    // The check that nobody else has the file open and the replacement are one step under one
    // exclusive lock: a copy that opens the file meanwhile waits and then reads the new content.
    bool replaced = false;
    QString failure;
    try {
        replaced = platform::ReplaceFileContent(target, built);
    } catch (const DbError &e) {
        failure = e.Text();
    }
    RemoveDatabaseFile(built);
    db.Open(target);
    if (!failure.isEmpty())
        platform::ReportError(
            QStringLiteral("替换数据文件“%1”失败，原数据文件未改变！\n%2").arg(target, failure));
    else if (!replaced)
        platform::ReportError(QStringLiteral("数据文件“%1”无法替换，原数据文件未改变！\n").arg(target) +
                              DbBusyText());
    return replaced;
}
