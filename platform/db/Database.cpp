// Database on SQLite: Jet statements tokenized once per text and translated once per shape,
// prepared statements reused with their values bound, writes in immediate transactions so that
// several running copies can share one file.
#include "platform/db/Database.h"
#include "platform/db/FileContent.h"

#include "platform/db/DatabaseImpl.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetSql.h"
#include "platform/db/SqlText.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringEncoder>
#include <atomic>
#include <mutex>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>

#if defined(__linux__)
#include <sys/vfs.h>
#endif

namespace platform {

namespace {

// Pages kept in memory per connection (negative: KiB; taken only as pages are read). A year
// file's tables and indexes mostly fit, so a long import or review reads its pages from memory
// rather than through the OS.
constexpr const char *kCacheSize = "PRAGMA cache_size=-65536";
// In WAL mode SQLite copies the WAL into the file once it holds this many pages (40 MB). A
// batch of an import changes about a thousand index pages, mostly the same ones as the batch
// before: copied every ten batches rather than after each, every page is written and synced
// into the file far less often. The WAL is emptied into the file when the last copy closes it.
constexpr const char *kWalCheckpointPages = "PRAGMA wal_autocheckpoint=10000";

std::atomic<quint64> g_openings{0};

// Every open connection of the process, for HeldWriteLocks: the write locks held while a message
// is shown are looked up across all of them.
std::mutex g_connectionsMutex;
QList<Database::Impl *> g_connections;

void Register(Database::Impl *d) {
    const std::lock_guard<std::mutex> lock(g_connectionsMutex);
    d->owner = std::this_thread::get_id();
    g_connections.append(d);
}

void Unregister(Database::Impl *d) {
    const std::lock_guard<std::mutex> lock(g_connectionsMutex);
    g_connections.removeAll(d);
}

// SQLite's authorizer, installed for the life of a connection (installing one expires every
// prepared statement): while the layer prepares a statement it notes the tables the statement
// writes, and refuses a read of a column under a ScopedReadDenial.
int NoteWrittenTables(void *impl, int action, const char *table, const char *column, const char *,
                      const char *) {
    auto *d = static_cast<Database::Impl *>(impl);
    if (action == SQLITE_READ && table && column && !d->deniedReads.empty()) {
        const QByteArray t = QByteArray(table).toUpper(), c = QByteArray(column).toUpper();
        for (const auto &denied : d->deniedReads)
            if (denied.first == t && (denied.second == c || denied.second == "*"))
                return SQLITE_DENY;
    }
    if (d->collectingWrites && table &&
        (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE)) {
        const QString name = QString::fromUtf8(table).toUpper();
        if (!d->collectingWrites->contains(name))
            d->collectingWrites->append(name);
    }
    return SQLITE_OK;
}

bool IsNumber(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Whether the values are of the kinds a statement's text was parsed for: 'n' a number, 's'
// anything else, one for each value.
bool KindsMatch(const QByteArray &kinds, const QVariantList &values) {
    if (kinds.size() != values.size())
        return false;
    for (qsizetype i = 0; i < values.size(); ++i)
        if ((kinds[i] == 'n') != IsNumber(values.at(i)))
            return false;
    return true;
}

// Texts go to SQLite in the file's own encoding (UTF-8): bound as UTF-16 they would be converted
// again, with an allocation, as each row is written. The text is encoded straight into a block
// that SQLite takes over and frees when the parameter is bound again or the statement finalized:
// one allocation and no copy per value. An empty text is a text, never Null.
void BindUtf8(sqlite3_stmt *st, int n, QStringView s) {
    if (s.isEmpty()) {
        sqlite3_bind_text(st, n, "", 0, SQLITE_STATIC);
        return;
    }
    thread_local QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    char *block = static_cast<char *>(std::malloc(size_t(utf8.requiredSpace(s.size()))));
    if (!block)
        throw std::bad_alloc();
    const char *end = utf8.appendToBuffer(block, s);
    sqlite3_bind_text64(st, n, block, sqlite3_uint64(end - block), std::free, SQLITE_UTF8);
}

bool IsWholeNumber(const QVariant &v) {
    return IsNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// A number value as text, in the C locale and exact (the shortest text that reads back as it).
QString NumberText(const QVariant &v) {
    if (IsWholeNumber(v))
        return QString::number(v.toLongLong());
    return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
}

int Exec(sqlite3 *db, const char *sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Another connection holds the file (SQLite's busy or locked result, extended or not).
bool IsBusyResult(int rc) {
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

qint64 SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The busy handler of every connection: asks for the lock again every millisecond (every ten on a
// network file system, where each ask goes over the wire) until the connection's wait is up.
// SQLite's own busy timeout sleeps ever longer between asks, up to a tenth of a second, and so
// misses the short moments between the transactions of another copy that writes back to back;
// and where SQLite was built without a fine sleep it sleeps whole seconds.
int PollForLock(void *impl, int count) {
    auto *d = static_cast<Database::Impl *>(impl);
    const qint64 now = SteadyNs();
    if (count == 0)
        d->lockWaitStartNs = now;
    if (now - d->lockWaitStartNs >= qint64(d->lockWaitMs) * 1000000)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(d->networkFile ? 10 : 1));
    return 1;
}

// SQLite's WAL needs the file's shared memory and locks to be seen by every running copy, which a
// network file system does not promise: a file kept on NFS, SMB/CIFS and the like keeps the
// rollback journal.
bool OnNetworkFileSystem(const QString &path) {
#if defined(__linux__)
    struct statfs fs {};
    const QString folder = QFileInfo(path).absolutePath();
    if (statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x564CUL:     // NCP
    case 0x5346414FUL: // AFS
    case 0x73757245UL: // Coda
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x65735546UL: // FUSE (sshfs and other remote mounts)
        return true;
    default:
        return false;
    }
#else
    Q_UNUSED(path);
    return false;
#endif
}

// An empty file is refused before SQLite would take it for a new, empty database and write one
// into it. The file is not opened for this: closing any other descriptor of a file drops every
// POSIX lock this process holds on it, those of the program's connections to the same file
// among them, after which another running copy would take itself for the file's last user and
// remove the WAL still in use here. Any other file that is not a database is refused by SQLite's
// own first read (RefuseForeignFile).
void CheckIsDatabase(const QString &path) {
    const QFileInfo info(path);
    if (!info.isReadable())
        throw DbError(QStringLiteral("Could not open file '%1'.").arg(path));
    if (info.size() == 0)
        throw DbError(QStringLiteral("Unrecognized database format: '%1' is an empty file.").arg(path),
                      QString(), SQLITE_NOTADB);
}

// A statement tried while the connection waits for another program's lock (from a window painted
// meanwhile, say): refused as the file is busy, since it would run inside the waiting work.
QString WaitingText() {
    return QStringLiteral(
        "database is locked: another program holds the file, and this connection waits for it");
}

[[noreturn]] void RefuseForeignFile(const QString &path) {
    throw DbError(QStringLiteral("Unrecognized database format: '%1' is not a database.").arg(path),
                  QString(), SQLITE_NOTADB);
}

// Local disks: WAL, so that a reader never blocks a writer of another running copy (and a writer
// no reader). Network file systems: the rollback journal. Either way the file stays an ordinary
// SQLite database for the sqlite3 tool.
QString ChooseJournal(sqlite3 *db, const QString &path) {
    const char *mode = OnNetworkFileSystem(path) ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL";
    QString out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, mode, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    out = out.toLower();
    if (out == QLatin1String("wal"))
        Exec(db, kWalCheckpointPages);
    return out;
}

} // namespace

CachedStatement::~CachedStatement() {
    for (sqlite3_stmt *st : prepared)
        sqlite3_finalize(st);
    sqlite3_finalize(batch);
}

const TableDef *Database::Impl::Table(const QString &name) const {
    const QString key = name.toUpper();
    if (key.startsWith(QLatin1String("SQLITE_")))
        return nullptr; // SQLite's own tables are not the database's
    auto it = schema.find(key);
    if (it != schema.end())
        return it->second.get();
    std::unique_ptr<TableDef> def;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql =
        (QStringLiteral("PRAGMA table_info(") + SqlQuoteName(name) + QLatin1Char(')')).toUtf8();
    if (db && sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (!def) {
                def = std::make_unique<TableDef>();
                def->name = name;
            }
            FieldDef f;
            f.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            f.declaredType = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
            f.type = jet::TypeOfDeclared(f.declaredType, &f.size);
            f.autoIncrement =
                f.declaredType.compare(QLatin1String("COUNTER"), Qt::CaseInsensitive) == 0 ||
                f.declaredType.compare(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive) == 0;
            def->fields << f;
        }
    }
    sqlite3_finalize(st);
    if (def) {
        // The name as the file spells it.
        sqlite3_stmt *q = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT name FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE",
                               -1, &q, nullptr) == SQLITE_OK) {
            const QByteArray u = name.toUtf8();
            sqlite3_bind_text(q, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(q) == SQLITE_ROW)
                def->name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
        }
        sqlite3_finalize(q);
    }
    const TableDef *out = def.get();
    schema[key] = std::move(def);
    return out;
}

void Database::Impl::Uncache(StatementList::iterator it) const {
    it->second->cached = false;
    index.remove(it->first);
    lru.erase(it);
}

void Database::Impl::ForgetStatements() const {
    for (auto &entry : lru)
        entry.second->cached = false;
    ++generation;
    lru.clear();
    index.clear();
    fixedByShape.clear();
    schema.clear();
}

void Database::Impl::NoteWrites(const CachedStatement &statement) {
    for (const QString &table : statement.writes)
        tableWrites[table] = ++writeSerial;
}

bool Database::Impl::CheckSchema() const {
    if (!db)
        return false;
    if (!schemaVersionStatement &&
        sqlite3_prepare_v3(db, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT,
                           &schemaVersionStatement, nullptr) != SQLITE_OK)
        return false;
    int version = -1;
    if (sqlite3_step(schemaVersionStatement) == SQLITE_ROW)
        version = sqlite3_column_int(schemaVersionStatement, 0);
    sqlite3_reset(schemaVersionStatement);
    if (version == schemaVersion && version >= 0)
        return false;
    const bool changed = schemaVersion >= 0 || !schema.empty() || !lru.empty();
    ForgetStatements();
    schemaVersion = version;
    return changed;
}

std::shared_ptr<const ParsedText> Database::Impl::Parse(const QString &sql, const QVariantList *values) {
    // No values is the statement as written: the same text with or without an empty list is
    // one entry of the caches.
    if (values && values->isEmpty())
        values = nullptr;
    // The kinds of the values tell entries of one text apart: a ? takes the place of a number or
    // of a text.
    const auto sameKinds = [values](const ParsedText &p) {
        if (!values)
            return !p.withValues;
        return p.withValues && KindsMatch(p.kinds, *values);
    };
    auto found = texts.find(sql);
    if (found != texts.end())
        for (const auto &p : *found)
            if (sameKinds(*p))
                return p;
    auto parsed = std::make_shared<ParsedText>();
    if (values) {
        parsed->withValues = true;
        for (const QVariant &v : *values)
            parsed->kinds += IsNumber(v) ? 'n' : 's';
    }
    parsed->tokens = jet::Tokenize(sql);
    int literals = 0;
    qsizetype given = 0;
    for (size_t i = 0; i < parsed->tokens.size(); ++i) {
        jet::Token &t = parsed->tokens[i];
        if (values && t.type == jet::Token::Op && t.text == QLatin1String("?")) {
            if (given >= values->size())
                throw DbError(
                    QStringLiteral("The statement has more ? marks than values (%1).").arg(values->size()),
                    sql);
            t.type = IsNumber(values->at(given)) ? jet::Token::Number : jet::Token::Text;
            t.text.clear();
            parsed->valueOfLiteral.push_back(int(given++));
        } else if (t.literal >= 0) {
            parsed->valueOfLiteral.push_back(-1);
        } else {
            continue;
        }
        t.literal = literals++;
        parsed->literalTokens.push_back(int(i));
    }
    if (values && given != values->size())
        throw DbError(QStringLiteral("The statement has %1 ? marks for %2 values.")
                          .arg(QString::number(given), QString::number(values->size())),
                      sql);
    parsed->shape = jet::ShapeKey(parsed->tokens);
    if (found == texts.end() && size_t(texts.size()) >= textCapacity) {
        texts.clear(); // learnt again as they are used
        found = texts.end();
    }
    if (found == texts.end())
        found = texts.insert(sql, {});
    found->push_back(parsed);
    return parsed;
}

PreparedCall Database::Impl::Prepare(const QString &sql, const QVariantList *values) {
    PreparedCall call;
    call.sql = sql;
    call.text = Parse(sql, values);
    if (values)
        call.values = *values;
    const ParsedText &text = *call.text;
    if (text.generation == generation) {
        std::shared_ptr<CachedStatement> c = text.statement.lock();
        if (c && c->cached && c->prepared.front()) {
            lru.splice(lru.end(), lru, c->place);
            call.statement = std::move(c);
            return call;
        }
    }
    const auto remember = [&](const std::shared_ptr<CachedStatement> &c) {
        text.statement = c;
        text.generation = generation;
    };
    // Statements are cached by shape with their literals bound as parameters, except the literals
    // that shaped the translation (Like patterns, TOP n ...), whose values are part of the key. A
    // value given apart cannot shape a translation.
    const auto keyOf = [&](const QString &shape, const std::vector<int> &fixed) {
        QString key = shape;
        for (int f : fixed) {
            if (text.valueOfLiteral[size_t(f)] >= 0)
                throw DbError(QStringLiteral("A ? cannot stand for a Like pattern, a TOP count or a value in "
                                             "a change of structure: write the value into the statement."),
                              sql);
            key += QLatin1Char('\x03') + text.tokens[size_t(text.literalTokens[size_t(f)])].text;
        }
        return key;
    };
    const QString &shape = text.shape;
    QString key;
    // A statement prepared before stays right across another copy's change of structure: SQLite
    // prepares it again when it runs, and the reader checks the schema when it does. A statement
    // about to be translated or prepared for the first time checks the schema now.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto f = fixedByShape.constFind(shape);
        if (f != fixedByShape.constEnd()) {
            key = keyOf(shape, *f);
            auto it = index.find(key);
            if (it != index.end() && (attempt == 1 || it.value()->second->prepared.front())) {
                lru.splice(lru.end(), lru, it.value());
                call.statement = it.value()->second;
                remember(call.statement);
                return call;
            }
        }
        if (attempt == 0 && !CheckSchema() && f == fixedByShape.constEnd())
            break;
    }
    auto c = std::make_shared<CachedStatement>();
    ++stats.translated;
    c->translation = jet::Translate(sql, text.tokens, [this](const QString &t) { return Table(t); });
    // Changes of structure (SELECT ... INTO among them) write their literals into the SQL: every
    // literal is then part of the key.
    std::vector<int> fixed = c->translation.fixedLiterals;
    if (c->translation.kind == jet::Translation::Schema) {
        fixed.clear();
        for (size_t i = 0; i < text.literalTokens.size(); ++i)
            fixed.push_back(int(i));
    }
    key = keyOf(shape, fixed);
    if (size_t(fixedByShape.size()) > 8 * capacity)
        fixedByShape.clear(); // shapes long gone from the cache; they are learnt again when used
    fixedByShape.insert(shape, std::move(fixed));
    c->prepared.resize(c->translation.statements.size(), nullptr);
    auto old = index.find(key);
    if (old != index.end())
        Uncache(old.value());
    lru.emplace_back(key, c);
    c->place = std::prev(lru.end());
    c->cached = true;
    index.insert(key, c->place);
    while (lru.size() > capacity)
        Uncache(lru.begin());
    remember(c);
    call.statement = std::move(c);
    return call;
}

void Database::Impl::Bind(PreparedCall &call, size_t i, sqlite3_stmt *st) {
    const auto &params = call.statement->translation.statements[i].params;
    for (size_t p = 0; p < params.size(); ++p) {
        const jet::BoundLiteral &b = params[p];
        const int n = int(p + 1);
        const int given = call.text->valueOfLiteral[size_t(b.literal)];
        if (given >= 0) {
            BindValue(call, b, call.values.at(given), st, n);
            continue;
        }
        const jet::Token &t = call.text->tokens[size_t(call.text->literalTokens[size_t(b.literal)])];
        if (b.fit == jet::BoundLiteral::Whole || b.fit == jet::BoundLiteral::Number) {
            double d = 0.0;
            qint64 whole = 0;
            QString error = jet::FitNumberText(t.text, b.field, &d);
            if (error.isEmpty() && b.fit == jet::BoundLiteral::Whole)
                error = jet::FitWhole(d, b.field, &whole);
            if (!error.isEmpty())
                throw DbError(error, call.sql);
            if (b.fit == jet::BoundLiteral::Whole)
                sqlite3_bind_int64(st, n, whole);
            else
                sqlite3_bind_double(st, n, d);
        } else if (t.type == jet::Token::Number) {
            bool ok = false;
            const qlonglong v = t.text.toLongLong(&ok);
            if (ok)
                sqlite3_bind_int64(st, n, v);
            else
                sqlite3_bind_double(st, n, t.text.toDouble());
        } else {
            QString s = t.text;
            if (b.fit == jet::BoundLiteral::Text) {
                const QString error = jet::FitText(&s, b.size, b.field);
                if (!error.isEmpty())
                    throw DbError(error, call.sql);
            } else if (b.fit == jet::BoundLiteral::RTrim) {
                s = jet::RTrimmed(s);
            }
            BindUtf8(st, n, s);
        }
    }
}

void Database::Impl::BindValue(const PreparedCall &call, const jet::BoundLiteral &b, const QVariant &v,
                               sqlite3_stmt *st, int n) {
    if (v.isNull()) {
        sqlite3_bind_null(st, n);
        return;
    }
    const bool number = IsNumber(v);
    if (b.fit == jet::BoundLiteral::Whole || b.fit == jet::BoundLiteral::Number) {
        double d = 0.0;
        QString error;
        if (number) {
            d = v.toDouble();
            if (!std::isfinite(d))
                error = jet::TypeMismatchMessage(b.field);
        } else {
            error = jet::FitNumberText(v.toString(), b.field, &d);
        }
        qint64 whole = 0;
        if (error.isEmpty() && b.fit == jet::BoundLiteral::Whole)
            error = jet::FitWhole(d, b.field, &whole);
        if (!error.isEmpty())
            throw DbError(error, call.sql);
        if (b.fit == jet::BoundLiteral::Whole)
            sqlite3_bind_int64(st, n, whole);
        else
            sqlite3_bind_double(st, n, d);
        return;
    }
    if (number && b.fit == jet::BoundLiteral::Plain) {
        if (IsWholeNumber(v)) {
            sqlite3_bind_int64(st, n, v.toLongLong());
            return;
        }
        const double d = v.toDouble();
        if (!std::isfinite(d))
            throw DbError(
                QStringLiteral("A number that is not a number (%1) cannot be written into a statement.")
                    .arg(QString::number(d)),
                call.sql);
        sqlite3_bind_double(st, n, d);
        return;
    }
    QString s = number ? NumberText(v) : v.toString();
    if (b.fit == jet::BoundLiteral::Text) {
        const QString error = jet::FitText(&s, b.size, b.field);
        if (!error.isEmpty())
            throw DbError(error, call.sql);
    } else if (b.fit == jet::BoundLiteral::RTrim) {
        s = jet::RTrimmed(s);
    }
    BindUtf8(st, n, s);
}

sqlite3_stmt *Database::Impl::Statement(PreparedCall &call, size_t i, sqlite3_stmt **owned) {
    CachedStatement &c = *call.statement;
    const QByteArray &text = c.translation.statements[i].sql;
    sqlite3_stmt *st = nullptr;
    const bool ownCopy = owned && c.inUse;
    if (!ownCopy && c.prepared[i]) {
        st = c.prepared[i];
    } else {
        ++stats.prepared;
        collectingWrites = &c.writes;
        const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                          &st, nullptr);
        collectingWrites = nullptr;
        if (rc != SQLITE_OK) {
            const QString msg = Error();
            sqlite3_finalize(st);
            // The translation may rest on a table that did not exist yet: it is not kept.
            ForgetStatements();
            throw DbError(msg, call.sql, sqlite3_extended_errcode(db) == SQLITE_AUTH ? SQLITE_AUTH : rc);
        }
        if (ownCopy)
            *owned = st;
        else
            c.prepared[i] = st;
    }
    try {
        Bind(call, i, st);
    } catch (...) {
        if (ownCopy) {
            sqlite3_finalize(st);
            *owned = nullptr;
        }
        throw;
    }
    return st;
}

Database::Database() : d(std::make_unique<Impl>()) {}

Database::~Database() {
    Close();
}

static void OpenFile(Database::Impl *d, const QString &path, int flags, bool queryOnly = false,
                     bool keepJournal = false) {
    if (!(flags & SQLITE_OPEN_CREATE))
        CheckIsDatabase(path);
    sqlite3 *h = nullptr;
    // A connection belongs to the thread that opened it, so SQLite need not lock it for every
    // call (in serialized mode each cell read takes the connection's mutex).
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &h, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // A "double-quoted" name must never turn into a text when no column has that name.
        sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        d->networkFile = OnNetworkFileSystem(path);
        d->lockWaitMs = d->busyTimeoutMs;
        if (d->busyTimeoutMs > 0)
            sqlite3_busy_handler(h, PollForLock, d);
        sqlite3_set_authorizer(h, NoteWrittenTables, d);
        rc = jet::RegisterFunctions(h);
    }
    // A commit is on the disk when it returns (also in WAL mode, where SQLite's NORMAL would
    // leave the last commits to the next checkpoint). Whatever SQLite was built with, FULL.
    if (rc == SQLITE_OK)
        rc = Exec(h, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK)
        rc = Exec(h, kCacheSize);
    if (rc == SQLITE_OK && queryOnly)
        rc = Exec(h, "PRAGMA query_only=1");
    if (rc == SQLITE_OK)
        rc = Exec(h, "SELECT count(*) FROM sqlite_master");
    if (rc != SQLITE_OK) {
        const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
        sqlite3_close_v2(h);
        if (rc == SQLITE_NOTADB && !(flags & SQLITE_OPEN_CREATE))
            RefuseForeignFile(path);
        throw DbError(msg + QStringLiteral(": ") + path, QString(), rc);
    }
    d->db = h;
    d->path = path;
    d->stats = Database::StatementStats();
    d->schemaVersion = -1;
    d->openSerial = ++g_openings;
    Register(d);
    d->writeSerial = 0;
    d->everythingWritten = 0;
    d->tableWrites.clear();
    d->journalMode.clear();
    if (!(flags & SQLITE_OPEN_READONLY) && !(flags & SQLITE_OPEN_CREATE) && !queryOnly && !keepJournal)
        d->journalMode = ChooseJournal(h, path);
}

void Database::Open(const QString &path, bool readOnly) {
    Close();
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(path));
    // Reading only: where the file may be written, the connection is opened for writing but
    // refuses every change, so that closing it folds the WAL back into the file like any other
    // connection (a connection opened read-only would leave the -wal and -shm files behind).
    if (readOnly && QFileInfo(path).isWritable())
        OpenFile(d.get(), path, SQLITE_OPEN_READWRITE, true);
    else
        OpenFile(d.get(), path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
}

void Database::OpenForeign(const QString &path) {
    Close();
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(path));
    OpenFile(d.get(), path, SQLITE_OPEN_READWRITE, false, true);
}

void Database::Create(const QString &path) {
    Close();
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("Database already exists: '%1'.").arg(path));
    OpenFile(d.get(), path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Write the header now, so that the file exists from here on (SQLite writes lazily).
    if (Exec(d->db, "PRAGMA application_id = 1414613075") != SQLITE_OK) {
        const QString msg = d->Error();
        Close();
        throw DbError(msg + QStringLiteral(": ") + path);
    }
    d->journalMode = ChooseJournal(d->db, path);
}

void Database::Close() {
    if (d->db) {
        d->ForgetStatements();
        sqlite3_finalize(d->schemaVersionStatement);
        d->schemaVersionStatement = nullptr;
        sqlite3_finalize(d->dataVersionStatement);
        d->dataVersionStatement = nullptr;
        d->schemaVersion = -1;
        // The last connection to close checkpoints the WAL into the file and removes it, so the
        // file alone holds everything once it is closed.
        Unregister(d.get());
        sqlite3_close_v2(d->db);
        d->db = nullptr;
        d->inTrans = false;
    }
}

bool Database::IsOpen() const {
    return d->db != nullptr;
}
QString Database::GetName() const {
    return d->path;
}
sqlite3 *Database::Handle() const {
    return d->db;
}
int Database::MaxBoundValues() const {
    return d->db ? sqlite3_limit(d->db, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 0;
}

int Database::Execute(const QString &sql, int options) {
    return d->Execute(sql, nullptr, options);
}

int Database::Execute(const QString &sql, const QVariantList &values, int options) {
    return d->Execute(sql, &values, options);
}

int Database::Impl::Execute(const QString &sql, const QVariantList *values, int options) {
    Impl *const d = this;
    if (!d->db)
        throw DbError(QStringLiteral("Database is not open."), sql);
    const auto fail = [&](const QString &message, int code) {
        d->lastError = message;
        if (options & dbFailOnError)
            throw DbError(message, sql, code);
        return -1;
    };
    // Outside a workspace transaction each statement takes the write lock up front, so that a
    // writer waits for another copy instead of failing on a lock upgrade. Under the lock no other
    // copy can change the structure: the schema is checked once, then the statement translated.
    if (d->waitingForLock)
        return fail(WaitingText(), SQLITE_BUSY);
    const bool own = !d->inTrans;
    if (own) {
        QString message;
        if (const int rc = d->TakeWriteLock("BEGIN IMMEDIATE", &message); rc != SQLITE_OK)
            return fail(message, rc);
        d->CheckSchema();
    }
    PreparedCall call;
    try {
        call = d->Prepare(sql, values);
    } catch (const DbError &e) {
        if (own)
            Exec(d->db, "ROLLBACK");
        return fail(e.Message(), e.Code());
    }
    const jet::Translation &tr = call.statement->translation;
    if (tr.kind == jet::Translation::Query) {
        if (own)
            Exec(d->db, "ROLLBACK");
        return fail(QStringLiteral("Cannot execute a select query."), 0);
    }
    const bool several = tr.statements.size() > 1;
    if (!own && several)
        Exec(d->db, "SAVEPOINT jet_statement");
    int changes = 0;
    QString error;
    int code = SQLITE_OK;
    try {
        for (size_t i = 0; i < tr.statements.size() && code == SQLITE_OK; ++i) {
            sqlite3_stmt *st = d->Statement(call, i);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                code = rc;
                error = d->Error();
            } else {
                changes = sqlite3_changes(d->db);
            }
            // The bindings stay: every parameter is bound again before the statement next runs.
            sqlite3_reset(st);
        }
    } catch (const DbError &e) {
        code = e.Code() ? e.Code() : SQLITE_ERROR;
        error = e.Message();
    }
    // Whatever the outcome, the tables the statement writes may have changed for a reader's cache.
    d->NoteWrites(*call.statement);
    if (tr.kind == jet::Translation::Schema)
        d->NoteEverythingWritten();
    if (code != SQLITE_OK) {
        if (own)
            Exec(d->db, "ROLLBACK");
        else if (several)
            Exec(d->db, "ROLLBACK TO jet_statement; RELEASE jet_statement");
        if (tr.kind == jet::Translation::Schema)
            d->ForgetStatements();
        return fail(error, code);
    }
    if (own) {
        QString message;
        if (const int rc = d->TakeWriteLock("COMMIT", &message); rc != SQLITE_OK) {
            Exec(d->db, "ROLLBACK");
            return fail(message, rc);
        }
    }
    if (!own && several)
        Exec(d->db, "RELEASE jet_statement");
    if (tr.kind == jet::Translation::Schema) {
        // Our own change of structure: the cookie is read afresh when next needed.
        d->ForgetStatements();
        d->schemaVersion = -1;
        changes = 0;
    }
    d->changes = changes;
    return changes;
}

// Runs a prepared statement of a many-row call to its end and resets it: the rows it changed. A
// failure notes the tables the statement writes and throws DbError with SQLite's message.
static int StepToDone(Database::Impl &d, CachedStatement &c, sqlite3_stmt *st, const QString &sql) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    const QString error = rc == SQLITE_DONE ? QString() : d.Error();
    const int written = rc == SQLITE_DONE ? sqlite3_changes(d.db) : 0;
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        d.NoteWrites(c);
        d.lastError = error;
        throw DbError(error, sql, rc);
    }
    return written;
}

// A statement run for many rows needs the file open and a transaction of the caller's, which
// its rows join (and which the caller rolls back after a failure).
static void CheckManyRowsCall(const Database::Impl &d, const QString &sql) {
    if (!d.db)
        throw DbError(QStringLiteral("Database is not open."), sql);
    if (!d.inTrans)
        throw DbError(QStringLiteral("Statements run for many rows need an open transaction."), sql);
    d.RefuseWhileWaiting(sql);
}

int Database::ExecuteForEach(const QString &sql, qsizetype count,
                             const std::function<void(qsizetype, QVariantList &)> &fill) {
    CheckManyRowsCall(*d, sql);
    if (count <= 0)
        return 0;
    QVariantList values;
    fill(0, values);
    PreparedCall call = d->Prepare(sql, &values);
    const auto single = [&] {
        const jet::Translation &tr = call.statement->translation;
        return tr.kind != jet::Translation::Query && tr.kind != jet::Translation::Schema &&
               tr.statements.size() == 1;
    };
    int changes = 0;
    for (qsizetype i = 0;; ++i) {
        if (!single()) {
            // A statement the layer runs as several (or not at all): each run as Execute runs it.
            changes += d->Execute(sql, &values, dbFailOnError);
        } else {
            call.values = values;
            sqlite3_stmt *st = nullptr;
            try {
                st = d->Statement(call, 0);
            } catch (...) {
                d->NoteWrites(*call.statement);
                throw;
            }
            changes += StepToDone(*d, *call.statement, st, sql);
        }
        if (i + 1 >= count)
            break;
        fill(i + 1, values);
        // Values of other kinds (a number where a text was) may translate otherwise.
        if (!KindsMatch(call.text->kinds, values)) {
            d->NoteWrites(*call.statement);
            call = d->Prepare(sql, &values);
        }
    }
    d->NoteWrites(*call.statement);
    d->changes = changes;
    return changes;
}

int Database::InsertForEach(const QString &sql, qsizetype count,
                            const std::function<void(qsizetype, QVariantList &)> &fill) {
    CheckManyRowsCall(*d, sql);
    if (count <= 0)
        return 0;
    // Rows a statement: past a few dozen, a longer statement saves next to nothing per row.
    constexpr int kBatchRows = 64;
    QVariantList values;
    fill(0, values);
    PreparedCall call = d->Prepare(sql, &values);
    CachedStatement &c = *call.statement;
    const jet::Translation &tr = c.translation;
    const std::vector<jet::BoundLiteral> *params =
        tr.kind == jet::Translation::Change && tr.statements.size() == 1 ? &tr.statements.front().params
                                                                         : nullptr;
    // The translation's row of values: "(?,...)" after " VALUES ", one ? for each value given
    // apart, nothing written into the text.
    QByteArray row;
    if (params && count >= kBatchRows) {
        const QByteArray &text = tr.statements.front().sql;
        const qsizetype at = text.indexOf(" VALUES (");
        if (text.startsWith("INSERT INTO ") && at > 0 && text.endsWith(')')) {
            row = text.mid(at + 8);
            bool given =
                row.count('?') == qsizetype(params->size()) && !row.contains('\'') && !row.contains('"');
            for (const jet::BoundLiteral &b : *params)
                given = given && call.text->valueOfLiteral[size_t(b.literal)] >= 0;
            if (!given)
                row.clear();
        }
    }
    if (row.isEmpty())
        return ExecuteForEach(sql, count, fill);
    // The single-row statement is prepared first: it tells the tables the statement writes, and
    // writes the rows that do not fill a batch.
    d->Statement(call, 0);
    if (!c.batch) {
        const QByteArray &text = tr.statements.front().sql;
        QByteArray many = text.left(text.indexOf(" VALUES (")) + " VALUES " + row;
        for (int i = 1; i < kBatchRows; ++i)
            many += ',' + row;
        QStringList writes;
        d->collectingWrites = &writes;
        const int rc = sqlite3_prepare_v3(d->db, many.constData(), int(many.size()),
                                          SQLITE_PREPARE_PERSISTENT, &c.batch, nullptr);
        d->collectingWrites = nullptr;
        ++d->stats.prepared;
        if (rc != SQLITE_OK) {
            sqlite3_finalize(c.batch);
            c.batch = nullptr;
            return ExecuteForEach(sql, count, fill);
        }
        c.batchRows = kBatchRows;
    }
    const QByteArray kinds = call.text->kinds;
    const auto step = [&](sqlite3_stmt *st) { return StepToDone(*d, c, st, sql); };
    const size_t width = params->size();
    std::vector<QVariantList> pending; // rows of the batch being filled
    pending.reserve(size_t(c.batchRows));
    int changes = 0;
    // Rows kept for a batch that did not fill, one statement each.
    const auto writeSingly = [&] {
        for (const QVariantList &v : pending) {
            call.values = v;
            changes += step(d->Statement(call, 0));
        }
        pending.clear();
    };
    try {
        for (qsizetype i = 0; i < count; ++i) {
            if (i > 0)
                fill(i, values);
            if (!KindsMatch(kinds, values)) {
                writeSingly();
                changes += d->Execute(sql, &values, dbFailOnError);
                continue;
            }
            pending.push_back(values);
            if (pending.size() < size_t(c.batchRows))
                continue;
            for (size_t r = 0; r < pending.size(); ++r)
                for (size_t p = 0; p < width; ++p) {
                    const jet::BoundLiteral &b = (*params)[p];
                    d->BindValue(call, b, pending[r].at(call.text->valueOfLiteral[size_t(b.literal)]),
                                 c.batch, int(r * width + p + 1));
                }
            pending.clear();
            changes += step(c.batch);
        }
        writeSingly();
    } catch (...) {
        d->NoteWrites(c);
        throw;
    }
    d->NoteWrites(c);
    d->changes = changes;
    return changes;
}

void Database::ExecuteNativeSchema(const QString &sql) {
    if (!d->db)
        throw DbError(QStringLiteral("Database is not open."), sql);
    d->RefuseWhileWaiting(sql);
    const bool own = !d->inTrans;
    if (own) {
        QString message;
        if (const int rc = d->TakeWriteLock("BEGIN IMMEDIATE", &message); rc != SQLITE_OK)
            throw DbError(message, sql, rc);
    }
    const QByteArray text = sql.toUtf8();
    char *message = nullptr;
    const int rc = sqlite3_exec(d->db, text.constData(), nullptr, nullptr, &message);
    const QString error = message ? QString::fromUtf8(message) : d->Error();
    sqlite3_free(message);
    d->NoteEverythingWritten();
    d->ForgetStatements();
    d->schemaVersion = -1;
    if (rc != SQLITE_OK) {
        if (own)
            Exec(d->db, "ROLLBACK");
        throw DbError(error, sql, rc);
    }
    if (own) {
        QString message;
        if (const int code = d->TakeWriteLock("COMMIT", &message); code != SQLITE_OK) {
            Exec(d->db, "ROLLBACK");
            throw DbError(message, sql, code);
        }
    }
}

int Database::GetRecordsAffected() const {
    return d->changes;
}
QString Database::LastError() const {
    return d->lastError;
}

void Database::BeginTrans() {
    if (!d->db)
        throw DbError(QStringLiteral("Database is not open."));
    if (d->inTrans)
        throw DbError(
            QStringLiteral("BeginTrans inside an open transaction: transactions are never nested."));
    d->RefuseWhileWaiting(QString());
    // A deferred BEGIN takes no lock: its first write does, or fails at once when another
    // program holds the file (SQLite cannot wait there without risking a deadlock), and the work
    // runs again.
    QString message;
    const int rc =
        d->deferBegin ? Exec(d->db, "BEGIN DEFERRED") : d->TakeWriteLock("BEGIN IMMEDIATE", &message);
    if (rc != SQLITE_OK)
        throw DbError(d->deferBegin ? d->Error() : message,
                      QString::fromLatin1(d->deferBegin ? "BEGIN DEFERRED" : "BEGIN IMMEDIATE"), rc);
    d->inTrans = true;
    d->CheckSchema();
}

void Database::CommitTrans() {
    if (!d->db || !d->inTrans)
        throw DbError(QStringLiteral("CommitTrans without BeginTrans."));
    d->RefuseWhileWaiting(QStringLiteral("COMMIT"));
    // On the rollback journal a commit needs the file to itself: it waits for readers.
    QString message;
    if (const int rc = d->TakeWriteLock("COMMIT", &message); rc != SQLITE_OK)
        throw DbError(message, QStringLiteral("COMMIT"), rc);
    d->inTrans = false;
}

void Database::Rollback() {
    // While the connection waits to commit, the transaction is the waiting work's: nothing run
    // meanwhile may end it.
    if (!d->db || !d->inTrans || d->waitingForLock)
        return;
    d->inTrans = false;
    Exec(d->db, "ROLLBACK");
    // What was read inside the transaction may be gone.
    d->NoteEverythingWritten();
}

bool Database::InTransaction() const {
    return d->inTrans;
}

QStringList Database::GetTableNames() const {
    QStringList out;
    if (!d->db)
        return out;
    d->CheckSchema();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(d->db,
                       "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
                       "ESCAPE '\\' AND instr(name,'$')=0 ORDER BY rowid",
                       -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

bool Database::HasTable(const QString &table) const {
    if (!d->db)
        return false;
    d->CheckSchema();
    return d->Table(table) != nullptr;
}

bool Database::HasIndex(const QString &table, const QString &index) const {
    if (!d->db)
        return false;
    sqlite3_stmt *q = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(d->db, "SELECT 1 FROM sqlite_master WHERE type='index' AND name=?1 COLLATE NOCASE",
                           -1, &q, nullptr) == SQLITE_OK) {
        const QByteArray u = jet::IndexName(table, index).toUtf8();
        sqlite3_bind_text(q, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        found = sqlite3_step(q) == SQLITE_ROW;
    }
    sqlite3_finalize(q);
    return found;
}

bool Database::HasTrigger(const QString &trigger) const {
    if (!d->db)
        return false;
    sqlite3_stmt *q = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(d->db,
                           "SELECT 1 FROM sqlite_master WHERE type='trigger' AND name=?1 COLLATE NOCASE", -1,
                           &q, nullptr) == SQLITE_OK) {
        const QByteArray u = trigger.toUtf8();
        sqlite3_bind_text(q, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        found = sqlite3_step(q) == SQLITE_ROW;
    }
    sqlite3_finalize(q);
    return found;
}

TableDef Database::GetTableDef(const QString &table) const {
    if (d->db)
        d->CheckSchema();
    const TableDef *def = d->db ? d->Table(table) : nullptr;
    if (!def)
        throw DbError(QStringLiteral("Item not found in this collection: table '%1'.").arg(table));
    return *def;
}

Database::ChangeStamp Database::GetChangeStamp(const QString &table) const {
    ChangeStamp stamp;
    if (!d->db)
        return stamp;
    stamp.opened = d->openSerial;
    stamp.written = std::max(d->tableWrites.value(table.toUpper()), d->everythingWritten);
    if (!d->dataVersionStatement &&
        sqlite3_prepare_v3(d->db, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT,
                           &d->dataVersionStatement, nullptr) != SQLITE_OK)
        return ChangeStamp(); // never equal to a stamp taken while it worked
    if (sqlite3_step(d->dataVersionStatement) == SQLITE_ROW)
        stamp.others = sqlite3_column_int64(d->dataVersionStatement, 0);
    sqlite3_reset(d->dataVersionStatement);
    return stamp;
}

Database::StatementStats Database::GetStatementStats() const {
    return d->stats;
}

QString Database::JournalMode() const {
    return d->journalMode;
}

bool Database::UsesWriteAheadLog() const {
    if (!d->db)
        return false;
    sqlite3_stmt *st = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(d->db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        wal = sqlite3_stricmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "wal") == 0;
    sqlite3_finalize(st);
    return wal;
}

void Database::Checkpoint() {
    if (!d->db)
        throw DbError(QStringLiteral("Database is not open."));
    int logFrames = 0, done = 0;
    const int rc = sqlite3_wal_checkpoint_v2(d->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &done);
    if (rc != SQLITE_OK)
        throw DbError(d->Error(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), rc);
}

void Database::BackupTo(const QString &path) const {
    if (!d->db)
        throw DbError(QStringLiteral("Database is not open."));
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("Database already exists: '%1'.").arg(path));
    sqlite3 *to = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &to,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    QString msg;
    if (rc == SQLITE_OK) {
        // One step copies every page under one read transaction: a consistent file whatever
        // other copies write meanwhile (and whatever still sits in the WAL).
        sqlite3_backup *b = sqlite3_backup_init(to, "main", d->db, "main");
        if (!b) {
            rc = sqlite3_errcode(to);
            msg = QString::fromUtf8(sqlite3_errmsg(to));
        } else {
            rc = sqlite3_backup_step(b, -1);
            const int end = sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE)
                rc = end;
            if (rc != SQLITE_OK)
                msg = QString::fromUtf8(sqlite3_errstr(rc));
        }
        // The copy is a plain file: its journal is chosen again by whoever opens it.
        if (rc == SQLITE_OK)
            Exec(to, "PRAGMA journal_mode=DELETE");
    } else {
        msg = to ? QString::fromUtf8(sqlite3_errmsg(to)) : QStringLiteral("out of memory");
    }
    sqlite3_close_v2(to);
    if (rc != SQLITE_OK) {
        QFile::remove(path);
        throw DbError(msg + QStringLiteral(": ") + path, QString(), rc);
    }
}

bool ReplaceFileContent(const QString &targetPath, const QString &sourcePath, int waitMs) {
    if (!QFileInfo(targetPath).isFile())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(targetPath));
    CheckIsDatabase(sourcePath);
    sqlite3 *to = nullptr;
    sqlite3 *from = nullptr;
    const auto fail = [&](sqlite3 *h, int rc, const QString &path) {
        const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(from);
        sqlite3_close_v2(to);
        throw DbError(msg + QStringLiteral(": ") + path, QString(), rc);
    };
    int rc = sqlite3_open_v2(targetPath.toUtf8().constData(), &to,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        fail(to, rc, targetPath);
    sqlite3_busy_timeout(to, waitMs);
    // The exclusive locking mode keeps the lock of the first write transaction until the
    // connection closes; in WAL mode it also keeps the WAL index in this process only. Every
    // other connection to a WAL file holds a shared lock for as long as it is open, so the lock
    // is had only when nobody else has the file open.
    rc = Exec(to, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK)
        rc = Exec(to, "PRAGMA locking_mode=EXCLUSIVE");
    if (rc == SQLITE_OK)
        rc = Exec(to, "BEGIN EXCLUSIVE");
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        sqlite3_close_v2(to);
        return false;
    }
    if (rc == SQLITE_OK)
        rc = Exec(to, "COMMIT");
    if (rc != SQLITE_OK)
        fail(to, rc, targetPath);
    rc = sqlite3_open_v2(sourcePath.toUtf8().constData(), &from, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                         nullptr);
    if (rc != SQLITE_OK)
        fail(from, rc, sourcePath);
    // One step: every page in one write transaction on the target, still under the lock.
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        fail(to, sqlite3_errcode(to), targetPath);
    rc = sqlite3_backup_step(b, -1);
    const int end = sqlite3_backup_finish(b);
    if (rc == SQLITE_DONE)
        rc = end;
    if (rc != SQLITE_OK)
        fail(to, rc, targetPath);
    sqlite3_close_v2(from);
    from = nullptr;
    // Closing the last connection folds the WAL into the file and releases the lock.
    rc = sqlite3_close(to);
    to = nullptr;
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(": ") + targetPath, QString(),
                      rc);
    return true;
}

// Kept for the next Open too, which already reads the file: a short wait set before it holds
// from the opening on.
void Database::SetBusyTimeout(int ms) {
    d->busyTimeoutMs = ms;
    d->SetLockWait(ms);
}

int BusyTimeout(const Database &db) {
    return db.impl()->busyTimeoutMs;
}

void Database::Impl::SetLockWait(int ms) {
    lockWaitMs = ms;
    if (db)
        sqlite3_busy_handler(db, ms > 0 ? PollForLock : nullptr, ms > 0 ? this : nullptr);
}

int Database::Impl::TakeWriteLock(const char *sql, QString *message) {
    const auto run = [&] {
        const int rc = Exec(db, sql);
        if (rc != SQLITE_OK)
            *message = Error();
        return rc;
    };
    if (!writeLockWait)
        return run();
    // Each try waits a short step, so that the wait shows itself soon and is told of every step.
    SetLockWait(writeLockStepMs);
    const auto restore = qScopeGuard([this] {
        waitingForLock = false;
        SetLockWait(busyTimeoutMs);
    });
    int rc = run();
    if (IsBusyResult(rc)) {
        waitingForLock = true;
        writeLockWait([&] {
            rc = run();
            return !IsBusyResult(rc);
        });
    }
    return rc;
}

void Database::Impl::RefuseWhileWaiting(const QString &sql) const {
    if (waitingForLock)
        throw DbError(WaitingText(), sql, SQLITE_BUSY);
}

void SetWriteLockWait(Database &db, WriteLockWait wait, int stepMs) {
    db.impl()->writeLockWait = std::move(wait);
    db.impl()->writeLockStepMs = stepMs;
}

ScopedWriteLockWait::ScopedWriteLockWait(Database &db, WriteLockWait wait, int stepMs)
    : m_db(db), m_previous(db.impl()->writeLockWait), m_previousStepMs(db.impl()->writeLockStepMs) {
    SetWriteLockWait(db, std::move(wait), stepMs);
}

ScopedWriteLockWait::~ScopedWriteLockWait() {
    SetWriteLockWait(m_db, std::move(m_previous), m_previousStepMs);
}

ScopedDeferredTransactions::ScopedDeferredTransactions(Database &db)
    : m_db(db), m_previous(db.impl()->deferBegin) {
    m_db.impl()->deferBegin = true;
}

ScopedDeferredTransactions::~ScopedDeferredTransactions() {
    m_db.impl()->deferBegin = m_previous;
}

ScopedReadDenial::ScopedReadDenial(Database &db, QList<Column> columns) : m_db(db) {
    Database::Impl *d = db.impl();
    for (const auto &denied : d->deniedReads)
        m_previous.append({QString::fromUtf8(denied.first), QString::fromUtf8(denied.second)});
    for (const Column &c : columns)
        d->deniedReads.emplace_back(c.table.toUpper().toUtf8(), c.column.toUpper().toUtf8());
    // Statements prepared before were never checked against these columns.
    d->ForgetStatements();
}

ScopedReadDenial::~ScopedReadDenial() {
    Database::Impl *d = m_db.impl();
    d->deniedReads.clear();
    for (const Column &c : m_previous)
        d->deniedReads.emplace_back(c.table.toUpper().toUtf8(), c.column.toUpper().toUtf8());
}

QStringList HeldWriteLocks() {
    QStringList files;
    const std::lock_guard<std::mutex> lock(g_connectionsMutex);
    for (const Database::Impl *d : std::as_const(g_connections)) {
        if (d->anotherCopy || d->owner != std::this_thread::get_id() || !d->db)
            continue;
        if (sqlite3_txn_state(d->db, nullptr) == SQLITE_TXN_WRITE)
            files << d->path;
    }
    return files;
}

void MarkAsAnotherCopy(Database &db) {
    db.impl()->anotherCopy = true;
}

} // namespace platform
