// Database on SQLite. (First cut: statements pass through untranslated.)
#include "platform/db/Database.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace platform {

struct Database::Impl {
    sqlite3* db = nullptr;
    QString path;
    int changes = 0;
    bool inTrans = false;
    QString lastError;
};

Database::Database() : d(std::make_unique<Impl>()) {}

Database::~Database() { Close(); }

static void OpenFile(Database::Impl* d, const QString& path, int flags)
{
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
        sqlite3_close(h);
        throw DbError(msg + QStringLiteral(": ") + path, QString(), rc);
    }
    sqlite3_busy_timeout(h, 10000);
    d->db = h;
    d->path = path;
}

void Database::Open(const QString& path, bool readOnly)
{
    Close();
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(path));
    OpenFile(d.get(), path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
}

void Database::Create(const QString& path)
{
    Close();
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("Database already exists: '%1'.").arg(path));
    OpenFile(d.get(), path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void Database::Close()
{
    if (d->db) {
        sqlite3_close_v2(d->db);
        d->db = nullptr;
        d->inTrans = false;
    }
}

bool Database::IsOpen() const { return d->db != nullptr; }
QString Database::GetName() const { return d->path; }
sqlite3* Database::Handle() const { return d->db; }

int Database::Execute(const QString& sql, int options)
{
    if (!d->db)
        throw DbError(QStringLiteral("Database is not open."), sql);
    char* err = nullptr;
    const int rc = sqlite3_exec(d->db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        d->lastError = QString::fromUtf8(err ? err : sqlite3_errmsg(d->db));
        sqlite3_free(err);
        if (options & dbFailOnError)
            throw DbError(d->lastError, sql, rc);
        return -1;
    }
    d->changes = sqlite3_changes(d->db);
    return d->changes;
}

int Database::GetRecordsAffected() const { return d->changes; }
QString Database::LastError() const { return d->lastError; }

void Database::BeginTrans()
{
    Execute(QStringLiteral("BEGIN IMMEDIATE"), dbFailOnError);
    d->inTrans = true;
}

void Database::CommitTrans()
{
    Execute(QStringLiteral("COMMIT"), dbFailOnError);
    d->inTrans = false;
}

void Database::Rollback()
{
    d->inTrans = false;
    Execute(QStringLiteral("ROLLBACK"), 0);
}

bool Database::InTransaction() const { return d->inTrans; }

QStringList Database::GetTableNames() const
{
    QStringList out;
    if (!d->db)
        return out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(d->db,
                       "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
                       "ESCAPE '\\' ORDER BY rowid",
                       -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

bool Database::HasTable(const QString& table) const
{
    for (const QString& t : GetTableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

static JetType TypeOf(const QString& decl, int* size)
{
    const QString u = decl.toUpper();
    *size = 0;
    const int p = u.indexOf(QLatin1Char('('));
    const QString base = (p < 0 ? u : u.left(p)).trimmed();
    if (p >= 0)
        *size = u.mid(p + 1, u.indexOf(QLatin1Char(')')) - p - 1).toInt();
    if (base == "CHAR" || base == "TEXT" || base == "VARCHAR")
        return (base == "TEXT" && p < 0) ? JetType::Memo : JetType::Text;
    if (base == "LONG" || base == "INT" || base == "INTEGER" || base == "COUNTER") {
        *size = 4;
        return JetType::Long;
    }
    if (base == "SHORT" || base == "SMALLINT") {
        *size = 2;
        return JetType::Integer;
    }
    if (base == "DOUBLE" || base == "FLOAT" || base == "NUMBER") {
        *size = 8;
        return JetType::Double;
    }
    if (base == "SINGLE" || base == "REAL")
        return JetType::Single;
    if (base == "BIT")
        return JetType::Boolean;
    if (base == "BYTE")
        return JetType::Byte;
    if (base == "CURRENCY" || base == "MONEY")
        return JetType::Currency;
    if (base == "DATETIME" || base == "DATE")
        return JetType::Date;
    if (base == "MEMO" || base == "LONGTEXT")
        return JetType::Memo;
    if (base == "BINARY" || base == "LONGBINARY")
        return JetType::Binary;
    return JetType::Unknown;
}

TableDef Database::GetTableDef(const QString& table) const
{
    TableDef def;
    if (!HasTable(table))
        throw DbError(QStringLiteral("Item not found in this collection: table '%1'.").arg(table));
    def.name = table;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "PRAGMA table_info(\"" + table.toUtf8() + "\")";
    sqlite3_prepare_v2(d->db, sql.constData(), -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        FieldDef f;
        f.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        f.declaredType = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        f.type = TypeOf(f.declaredType, &f.size);
        f.autoIncrement = f.declaredType.compare(QLatin1String("COUNTER"), Qt::CaseInsensitive) == 0;
        def.fields << f;
    }
    sqlite3_finalize(st);
    return def;
}

void Database::SetBusyTimeout(int ms)
{
    if (d->db)
        sqlite3_busy_timeout(d->db, ms);
}

} // namespace platform
