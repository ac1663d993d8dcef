// Recordset on SQLite. (First cut: reads the whole result at Open.)
#include "platform/db/Recordset.h"

#include "platform/db/Database.h"

#include <QList>
#include <sqlite3.h>
#include <vector>

namespace platform {

struct Recordset::Impl {
    QStringList names;
    std::vector<std::vector<QVariant>> rows;
    long pos = 0;
    long visited = 0;
    bool open = false;
};

Recordset::Recordset(Database* db) : m_db(db), d(std::make_unique<Impl>()) {}
Recordset::~Recordset() = default;

void Recordset::Open(const QString& sql)
{
    Close();
    if (!m_db || !m_db->IsOpen())
        throw DbError(QStringLiteral("Database is not open."), sql);
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    int rc = sqlite3_prepare_v2(m_db->Handle(), u.constData(), int(u.size()), &st, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db->Handle())), sql, rc);
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i)
        d->names << QString::fromUtf8(sqlite3_column_name(st, i));
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: row[i] = (qlonglong)sqlite3_column_int64(st, i); break;
            case SQLITE_FLOAT: row[i] = sqlite3_column_double(st, i); break;
            case SQLITE_NULL: break;
            default:
                row[i] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            }
        }
        d->rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db->Handle())), sql, rc);
    d->open = true;
    d->pos = 0;
    d->visited = d->rows.empty() ? 0 : 1;
}

void Recordset::Close()
{
    d->names.clear();
    d->rows.clear();
    d->open = false;
    d->pos = 0;
    d->visited = 0;
}

bool Recordset::IsOpen() const { return d->open; }
bool Recordset::IsEOF() const { return d->pos >= long(d->rows.size()); }

void Recordset::MoveNext()
{
    if (d->pos < long(d->rows.size()))
        ++d->pos;
    if (d->pos < long(d->rows.size()) && d->pos + 1 > d->visited)
        d->visited = d->pos + 1;
}

void Recordset::MoveFirst() { d->pos = 0; }

void Recordset::MoveLast()
{
    d->pos = d->rows.empty() ? 0 : long(d->rows.size()) - 1;
    d->visited = long(d->rows.size());
}

long Recordset::GetRecordCount() const { return d->visited; }
int Recordset::GetFieldCount() const { return int(d->names.size()); }
QString Recordset::GetFieldName(int index) const { return d->names.value(index); }

int Recordset::FindField(const QString& name) const
{
    for (int i = 0; i < d->names.size(); ++i)
        if (d->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Recordset::FieldIndex(const QString& name) const
{
    const int i = FindField(name);
    if (i < 0)
        throw DbError(QStringLiteral("Item not found in this collection: '%1'.").arg(name));
    return i;
}

static const QVariant& Cell(const Recordset::Impl* d, int index)
{
    static const QVariant null;
    if (d->pos >= long(d->rows.size()) || index < 0 || index >= int(d->names.size()))
        return null;
    return d->rows[size_t(d->pos)][size_t(index)];
}

bool Recordset::IsNull(int index) const { return Cell(d.get(), index).isNull(); }
qint32 Recordset::GetLong(int index) const { return qint32(Cell(d.get(), index).toLongLong()); }
double Recordset::GetDouble(int index) const { return Cell(d.get(), index).toDouble(); }
QString Recordset::GetText(int index) const { return Cell(d.get(), index).toString(); }
QVariant Recordset::GetValue(int index) const { return Cell(d.get(), index); }

} // namespace platform
