// Recordset on SQLite: steps the prepared statement as the reader moves, holding only the
// current row, so a large result is never read whole.
#include "platform/db/Recordset.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseImpl.h"

#include <cmath>
#include <vector>

namespace platform {

struct Recordset::Impl {
    PreparedCall call;
    sqlite3_stmt *st = nullptr;    // the statement stepped; set while the recordset is open
    sqlite3_stmt *owned = nullptr; // a second reader of a cached statement steps its own copy
    QString sql;
    QStringList names;
    // The current row is read from the statement where it stands (live): a value is made only of
    // the cells read. Only MoveLast, which steps past the last row, keeps that row's values.
    std::vector<int> types; // SQLite's type of each cell of the current row, as stepped
    bool live = false;
    std::vector<QVariant> row; // the current row once it is no longer the statement's
    long pos = 0;
    long visited = 0;
    bool hasRow = false; // a current row exists
    bool done = false;   // the statement has no further rows

    void Fetch(Database::Impl *db);
    QVariant Value(int i) const;
    void Keep();
    void Release();
};

QVariant Recordset::Impl::Value(int i) const {
    if (!live)
        return row[size_t(i)];
    switch (types[size_t(i)]) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    default: {
        const void *p = sqlite3_column_text16(st, i);
        return QVariant(
            QString::fromUtf16(static_cast<const char16_t *>(p), sqlite3_column_bytes16(st, i) / 2));
    }
    }
}

// Makes values of the current row's cells before the statement steps past it.
void Recordset::Impl::Keep() {
    if (!live)
        return;
    row.resize(types.size());
    for (size_t i = 0; i < types.size(); ++i)
        row[i] = Value(int(i));
    live = false;
}

void Recordset::Impl::Release() {
    if (owned) {
        sqlite3_finalize(owned);
        owned = nullptr;
    } else if (st) {
        // The bindings stay: every parameter is bound again before the statement next runs.
        sqlite3_reset(st);
        call.statement->inUse = false;
    }
    st = nullptr;
    call = PreparedCall();
}

// Steps once: the next row becomes the current one, or the statement is done.
void Recordset::Impl::Fetch(Database::Impl *db) {
    live = false;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        for (size_t i = 0; i < types.size(); ++i)
            types[i] = sqlite3_column_type(st, int(i));
        live = true;
        return;
    }
    done = true;
    if (rc != SQLITE_DONE)
        throw DbError(db->Error(), sql, rc);
}

Recordset::Recordset(Database *db) : m_db(db), d(std::make_unique<Impl>()) {}
Recordset::~Recordset() {
    Close();
}

void Recordset::Open(const QString &sql) {
    OpenWith(sql, nullptr);
}

void Recordset::Open(const QString &sql, const QVariantList &values) {
    OpenWith(sql, &values);
}

void Recordset::OpenWith(const QString &sql, const QVariantList *values) {
    // A statement SQLite had to prepare again on its first step met another copy's change of
    // structure: when the schema did change, the translation is made again and the query rerun.
    if (OpenOnce(sql, values) && m_db->impl()->CheckSchema())
        OpenOnce(sql, values);
}

bool Recordset::OpenOnce(const QString &sql, const QVariantList *values) {
    Close();
    if (!m_db || !m_db->IsOpen())
        throw DbError(QStringLiteral("Database is not open."), sql);
    Database::Impl *db = m_db->impl();
    d->sql = sql;
    d->call = db->Prepare(sql, values);
    if (d->call.statement->translation.kind != jet::Translation::Query) {
        d->call = PreparedCall();
        throw DbError(QStringLiteral("Invalid operation: only a SELECT query opens a recordset."), sql);
    }
    try {
        d->st = db->Statement(d->call, 0, &d->owned);
    } catch (...) {
        d->call = PreparedCall();
        throw;
    }
    if (!d->owned)
        d->call.statement->inUse = true;
    // The column names are read once per cached statement (QStringList shares them).
    QStringList &names = d->call.statement->columnNames;
    if (names.isEmpty()) {
        const int n = sqlite3_column_count(d->st);
        for (int i = 0; i < n; ++i)
            names << QString::fromUtf8(sqlite3_column_name(d->st, i));
    }
    d->names = names;
    d->types.assign(size_t(names.size()), SQLITE_NULL);
    const int prepared = sqlite3_stmt_status(d->st, SQLITE_STMTSTATUS_REPREPARE, 0);
    try {
        d->Fetch(db);
    } catch (...) {
        Close();
        throw;
    }
    d->hasRow = !d->done;
    d->visited = d->hasRow ? 1 : 0;
    return sqlite3_stmt_status(d->st, SQLITE_STMTSTATUS_REPREPARE, 0) != prepared;
}

void Recordset::Close() {
    if (d->st)
        d->Release();
    d->names.clear();
    d->types.clear();
    d->row.clear();
    d->live = false;
    d->pos = 0;
    d->visited = 0;
    d->hasRow = false;
    d->done = false;
}

int RowView::ColumnCount() const {
    return sqlite3_column_count(m_st);
}

bool RowView::IsNull(int index) const {
    return sqlite3_column_type(m_st, index) == SQLITE_NULL;
}

bool RowView::HoldsInteger(int index) const {
    return sqlite3_column_type(m_st, index) == SQLITE_INTEGER;
}

bool RowView::HoldsReal(int index) const {
    return sqlite3_column_type(m_st, index) == SQLITE_FLOAT;
}

RowView::Cell RowView::GetCell(int index) const {
    Cell cell;
    const int type = sqlite3_column_type(m_st, index);
    switch (type) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        cell.kind = Cell::Integer;
        cell.integer = sqlite3_column_int64(m_st, index);
        break;
    case SQLITE_FLOAT:
        cell.kind = Cell::Real;
        cell.real = sqlite3_column_double(m_st, index);
        break;
    default: {
        // A text read as a blob keeps its bytes where they are; read as text it is copied to be
        // ended with a zero.
        cell.kind = type == SQLITE_TEXT ? Cell::Text : Cell::Blob;
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_st, index));
        cell.bytes = p ? QByteArrayView(p, sqlite3_column_bytes(m_st, index)) : QByteArrayView();
        break;
    }
    }
    return cell;
}

qint64 RowView::GetInt(int index) const {
    return sqlite3_column_int64(m_st, index);
}

double RowView::GetDouble(int index) const {
    return sqlite3_column_double(m_st, index);
}

QByteArrayView RowView::GetUtf8(int index) const {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_st, index));
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_st, index)) : QByteArrayView();
}

QString RowView::GetTrimmedText(int index) const {
    switch (sqlite3_column_type(m_st, index)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_st, index));
    case SQLITE_FLOAT: {
        const double x = sqlite3_column_double(m_st, index);
        if (x == std::floor(x) && std::fabs(x) < 1e15)
            return QString::number(qint64(x));
        return QString::number(x, 'g', 15);
    }
    default:
        break;
    }
    QByteArrayView bytes = GetUtf8(index);
    while (!bytes.isEmpty() && bytes.back() == ' ')
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

long Recordset::Scan(const QString &sql, const std::function<void(const RowView &)> &visit) {
    return ScanWith(sql, nullptr, visit);
}

long Recordset::Scan(const QString &sql, const QVariantList &values,
                     const std::function<void(const RowView &)> &visit) {
    return ScanWith(sql, &values, visit);
}

long Recordset::ScanWith(const QString &sql, const QVariantList *values,
                         const std::function<void(const RowView &)> &visit) {
    OpenWith(sql, values);
    long rows = 0;
    try {
        // The first row was stepped by Open; the others are stepped here, their cells read in place.
        const RowView view(d->st);
        for (bool row = d->hasRow; row; ++rows) {
            visit(view);
            const int rc = sqlite3_step(d->st);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                throw DbError(m_db->impl()->Error(), sql, rc);
            row = rc == SQLITE_ROW;
        }
    } catch (...) {
        Close();
        throw;
    }
    Close();
    return rows;
}

bool Recordset::IsOpen() const {
    return d->st != nullptr;
}
bool Recordset::IsEOF() const {
    return !d->hasRow;
}

void Recordset::MoveNext() {
    if (!d->st || !d->hasRow)
        return;
    if (!d->done)
        d->Fetch(m_db->impl());
    if (d->done) {
        d->hasRow = false;
        return;
    }
    ++d->pos;
    d->visited = std::max(d->visited, d->pos + 1);
}

void Recordset::MoveFirst() {
    if (!d->st)
        return;
    sqlite3_reset(d->st);
    d->done = false;
    d->pos = 0;
    d->Fetch(m_db->impl());
    d->hasRow = !d->done;
}

void Recordset::MoveLast() {
    if (!d->st || (!d->hasRow && d->visited == 0))
        return;
    if (!d->hasRow)
        MoveFirst();
    // Step to the end; a finished step leaves the last row read as the current one.
    while (!d->done) {
        d->Keep();
        d->Fetch(m_db->impl());
        if (!d->done)
            ++d->pos;
    }
    d->hasRow = true;
    d->visited = std::max(d->visited, d->pos + 1);
}

long Recordset::GetRecordCount() const {
    return d->visited;
}
int Recordset::GetFieldCount() const {
    return int(d->names.size());
}
QString Recordset::GetFieldName(int index) const {
    return d->names.value(index);
}

int Recordset::FindField(const QString &name) const {
    for (int i = 0; i < d->names.size(); ++i)
        if (d->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Recordset::FieldIndex(const QString &name) const {
    const int i = FindField(name);
    if (i < 0)
        throw DbError(QStringLiteral("Item not found in this collection: '%1'.").arg(name), d->sql);
    return i;
}

static QVariant Cell(const Recordset::Impl *d, int index) {
    if (!d->hasRow || index < 0 || index >= int(d->types.size()))
        return QVariant();
    return d->Value(index);
}

bool Recordset::IsNull(int index) const {
    if (d->live && index >= 0 && index < int(d->types.size()))
        return d->types[size_t(index)] == SQLITE_NULL;
    return Cell(d.get(), index).isNull();
}

qint32 Recordset::GetLong(int index) const {
    const QVariant v = Cell(d.get(), index);
    double x = 0.0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        x = double(v.toLongLong());
        break;
    case QMetaType::Double:
        x = std::nearbyint(v.toDouble());
        break;
    case QMetaType::QString:
        x = std::nearbyint(v.toString().trimmed().toDouble());
        break;
    default:
        return 0;
    }
    // A sum or a number text beyond a Long would otherwise come back wrapped (or undefined, from
    // a double) and go on into arithmetic as a plainly wrong number: refuse it as Jet does.
    if (!(x >= -2147483648.0 && x <= 2147483647.0))
        throw DbError(QStringLiteral("Overflow: the value of column '%1' does not fit a Long.")
                          .arg(d->names.value(index)),
                      d->sql);
    return qint32(x);
}

double Recordset::GetDouble(int index) const {
    const QVariant v = Cell(d.get(), index);
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return double(v.toLongLong());
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString().trimmed().toDouble();
    default:
        return 0.0;
    }
}

QString Recordset::GetText(int index) const {
    const QVariant v = Cell(d.get(), index);
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double: {
        const double x = v.toDouble();
        if (x == std::floor(x) && std::fabs(x) < 1e15)
            return QString::number(qint64(x));
        return QString::number(x, 'g', 15);
    }
    case QMetaType::QString:
        return v.toString();
    default:
        return QString();
    }
}

QVariant Recordset::GetValue(int index) const {
    return Cell(d.get(), index);
}

} // namespace platform
