// The database archive: writer, reader and the rebuild of a database beside its file.
#include "app/TqMDBBak.h"

#include "app/ArchiveChecks.h"
#include "app/DatabaseCopy.h"
#include "app/DbErrorText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "platform/text/Gb18030Text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>
#include <limits>

using platform::Database;
using platform::DbError;
using platform::JetType;

namespace {

const char kSignature[] = "\x02\x03\x06\x04\x08\x1B\x15\x10\x07";
constexpr int kSignatureLength = 9;
// The text NULL: a single NUL byte, which no stored text holds.
const QByteArray kTextNull(1, '\0');

// The digest that ends an archive: this mark in the archive string form, then the SHA-256 of
// every byte before the mark. Readers that know no digest stop after the last table and never
// see it.
constexpr char kDigestMark[] = "TqArchive SHA-256";
constexpr qint64 kDigestMarkLength = sizeof kDigestMark - 1;
constexpr qint64 kDigestLength = 32;
constexpr qint64 kTrailerLength = 1 + kDigestMarkLength + kDigestLength;

// Reading past the end of the file or a damaged length.
struct ArchiveEnd {};

class Writer {
public:
    // digest, when given, takes every byte written.
    explicit Writer(QIODevice &device, QCryptographicHash *digest = nullptr)
        : m_device(device), m_digest(digest) {}
    void Int32(qint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        Raw(bytes, 4);
    }
    void Double(double value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        char bytes[8];
        qToLittleEndian(bits, bytes);
        Raw(bytes, 8);
    }
    // The archive string form: one byte below 255, else 0xFF and a 16-bit length below 0xFFFE,
    // else 0xFF 0xFFFF and a 32-bit length.
    void Text(const QByteArray &bytes) {
        const qsizetype n = bytes.size();
        if (n < 255) {
            const char b = char(n);
            Raw(&b, 1);
        } else if (n < 0xFFFE) {
            char head[3] = {char(0xFF)};
            qToLittleEndian(quint16(n), head + 1);
            Raw(head, 3);
        } else {
            char head[7] = {char(0xFF), char(0xFF), char(0xFF)};
            qToLittleEndian(quint32(n), head + 3);
            Raw(head, 7);
        }
        Raw(bytes.constData(), n);
    }
    void Text(const QString &text) {
        QByteArray bytes;
        if (!platform::ToGb18030(text, bytes))
            throw DbError(QStringLiteral("文本“%1”中有无法保存的字符").arg(text));
        Text(bytes);
    }
    void Raw(const char *data, qint64 n) {
        if (m_device.write(data, n) != n)
            throw DbError(QStringLiteral("write failed: ") + m_device.errorString());
        if (m_digest)
            m_digest->addData(QByteArrayView(data, n));
    }

private:
    QIODevice &m_device;
    QCryptographicHash *m_digest;
};

// Reads up to end, the offset where the tables end: a length that reaches beyond it is damage,
// never a reason to allocate it.
class Reader {
public:
    Reader(QIODevice &device, qint64 end) : m_device(device), m_end(end) {}
    QByteArray Raw(qint64 n) {
        if (n < 0 || n > m_end - m_device.pos())
            throw ArchiveEnd{};
        QByteArray bytes = m_device.read(n);
        if (bytes.size() != n)
            throw ArchiveEnd{};
        return bytes;
    }
    qint32 Int32() { return qFromLittleEndian<qint32>(Raw(4).constData()); }
    double Double() {
        const quint64 bits = qFromLittleEndian<quint64>(Raw(8).constData());
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QByteArray TextBytes() {
        qint64 n = quint8(Raw(1).at(0));
        if (n == 0xFF) {
            n = qFromLittleEndian<quint16>(Raw(2).constData());
            if (n == 0xFFFF)
                n = qFromLittleEndian<quint32>(Raw(4).constData());
        }
        return Raw(n);
    }
    QString Text() { return platform::FromGb18030(CutDanglingLeadByte(TextBytes())); }

    // Texts cut to a length by earlier writers may end in the first byte of a character. (The
    // four bytes of a GB18030 character walk as two pairs.)
    static QByteArray CutDanglingLeadByte(QByteArray bytes) {
        qsizetype i = 0;
        while (i < bytes.size())
            i += quint8(bytes.at(i)) < 0x80 ? 1 : 2;
        if (i > bytes.size())
            bytes.chop(1);
        return bytes;
    }

private:
    QIODevice &m_device;
    qint64 m_end;
};

enum class Group { Integer, Double, Text, Invalid };

Group GroupOf(JetType type) {
    switch (type) {
    case JetType::Integer:
    case JetType::Long:
    case JetType::Byte:
    case JetType::Boolean:
        return Group::Integer;
    case JetType::Double:
    case JetType::Single:
    case JetType::Currency:
        return Group::Double;
    case JetType::Text:
    case JetType::Memo:
        return Group::Text;
    default:
        return Group::Invalid;
    }
}

// A name the archive can carry and a statement can write between brackets.
bool IsPlainName(const QString &name) {
    static const QRegularExpression bad(QStringLiteral("[\\[\\](),]"));
    return !name.isEmpty() && !name.contains(bad);
}

QString Bracketed(const QString &name) {
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString Bracketed(const QStringList &names) {
    QStringList out;
    for (const QString &n : names)
        out << Bracketed(n);
    return out.join(QLatin1Char(','));
}

// The tables moved to the front of an archive, in this order.
const char *const kFrontTables[] = {"SysTab", "SysCsTab", "TqReportSQL"};

} // namespace

CTqMDBBak::CTqMDBBak() : m_strExpectedSignature(kSignature, kSignatureLength) {}

CTqMDBBak::CTqMDBBak(Database *pDatabase, qint32 nProductNo, qint32 nYear, const QString &unitName,
                     const QString &operatorText, const QDateTime &now)
    : m_strExpectedSignature(kSignature, kSignatureLength), m_strSignature(m_strExpectedSignature),
      m_nProductNo(nProductNo), m_nYear(nYear), m_strUnitName(unitName), m_strOperator(operatorText),
      m_strDateText(DateText(now)), m_pDatabase(pDatabase), m_nExpectedProductNo(nProductNo),
      m_nExpectedYear(nYear) {
    if (pDatabase)
        m_strDatabaseName = pDatabase->GetName();
}

QString CTqMDBBak::DateText(const QDateTime &time) {
    const QDate d = time.date();
    const QTime t = time.time();
    return QStringLiteral("%1年%2月%3\t日%4时%5分")
        .arg(QString::number(d.year()), QString::number(d.month()), QString::number(d.day()),
             QString::number(t.hour()), QString::number(t.minute()));
}

bool CTqMDBBak::ListTables(QStringList &tables) const {
    if (!m_pDatabase)
        return true;
    QStringList names = m_pDatabase->GetTableNames();
    QStringList front;
    for (const char *wanted : kFrontTables)
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names.at(i).compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0) {
                front << names.takeAt(i);
                break;
            }
    tables << front << names;
    return true;
}

bool CTqMDBBak::BackupToFile(const QString &path) {
    if (!m_pDatabase || !m_pDatabase->IsOpen())
        return false;
    // Written under another name and renamed when complete: a failed backup never leaves a
    // short file where an archive was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        platform::ReportError(QStringLiteral("无法建立文件“%1”！\n%2").arg(path, file.errorString()));
        return false;
    }
    // The tables are read from a copy made in one step (SQLite's backup under a read
    // transaction): the archive is one moment of the file, and other running copies go on
    // saving meanwhile instead of waiting for the whole archive to be written.
    const QFileInfo source(m_pDatabase->GetName());
    RemoveStaleTemporaryDatabases(source.absolutePath());
    const QString snapshotPath = TemporaryDatabasePath(source.absolutePath(), source.fileName());
    Database *const bound = m_pDatabase;
    bool ok = false;
    try {
        Database snapshot;
        bound->BackupTo(snapshotPath);
        snapshot.Open(snapshotPath, true);
        m_pDatabase = &snapshot;
        ok = WriteArchive(file);
        m_pDatabase = bound;
    } catch (const DbError &e) {
        m_pDatabase = bound;
        platform::ReportError(QStringLiteral("备份数据时出错：\n") + DbErrorText(e));
        ok = false;
    }
    RemoveDatabaseFile(snapshotPath);
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        platform::ReportError(QStringLiteral("无法写入文件“%1”！\n%2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool CTqMDBBak::WriteArchive(QIODevice &file) {
    QStringList tables;
    ListTables(tables);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    m_pDigest = &digest;
    Writer w(file, &digest);
    w.Text(m_strSignature);
    w.Text(m_strDatabaseName);
    w.Int32(m_nProductNo);
    w.Int32(m_nYear);
    w.Text(m_strUnitName);
    w.Text(m_strOperator);
    w.Text(m_strDateText);
    w.Int32(qint32(tables.size()));
    for (const QString &table : tables)
        if (!WriteTable(table, file)) {
            m_pDigest = nullptr;
            return false;
        }
    m_pDigest = nullptr;
    Writer trailer(file);
    trailer.Text(QByteArray(kDigestMark, kDigestMarkLength));
    const QByteArray sum = digest.result();
    trailer.Raw(sum.constData(), sum.size());
    return true;
}

bool CTqMDBBak::WriteTable(const QString &table, QIODevice &file) {
    if (!m_pDatabase->HasTable(table))
        return false;
    if (m_progress)
        m_progress(table);
    const platform::TableDef def = m_pDatabase->GetTableDef(table);
    if (def.fields.isEmpty()) {
        platform::ReportError(table + QStringLiteral("表中无表栏，备份失败！"));
        return false;
    }
    QStringList names[3];
    for (const platform::FieldDef &f : def.fields) {
        const Group g = GroupOf(f.type);
        if (g == Group::Invalid || !IsPlainName(f.name) || !IsPlainName(table)) {
            platform::ReportError(table + QStringLiteral("表中有无效的栏，备份失败！"));
            return false;
        }
        names[int(g)] << f.name;
    }
    const QStringList all = names[0] + names[1] + names[2];
    const qsizetype nInts = names[0].size(), nDoubles = names[1].size();

    // The archive is read from a copy nobody writes to: the count stays true while the rows
    // are read.
    qint64 count = 0;
    platform::Recordset counter(m_pDatabase);
    counter.Scan(QStringLiteral("Select Count(*) From ") + Bracketed(table),
                 [&count](const platform::RowView &row) { count = row.GetInt(0); });
    if (count >= std::numeric_limits<qint32>::max()) {
        platform::ReportError(table + QStringLiteral("表的记录行太多，备份失败！"));
        return false;
    }

    Writer w(file, m_pDigest);
    w.Text(table + QLatin1Char('(') + all.join(QLatin1Char(',')) + QLatin1Char(')'));
    w.Int32(qint32(all.size()));
    w.Int32(qint32(nInts));
    w.Int32(qint32(nDoubles));
    w.Int32(qint32(names[2].size()));
    w.Int32(qint32(count));

    // Cells are read from SQLite's row as they are, without making values of them: an archive
    // of a million lines reads some ten million cells.
    const QString select =
        QStringLiteral("Select ") + Bracketed(all) + QStringLiteral(" From ") + Bracketed(table);
    QString failure;
    qint64 rows = 0;
    platform::Recordset rs(m_pDatabase);
    try {
        rs.Scan(select, [&](const platform::RowView &row) {
            if (!failure.isEmpty())
                return;
            for (int i = 0; i < all.size(); ++i) {
                const bool isNull = row.IsNull(i);
                if (i < nInts) {
                    if (isNull) {
                        w.Int32(kIntegerNull);
                        continue;
                    }
                    const qint64 v = row.GetInt(i);
                    if (!row.HoldsInteger(i) || v < std::numeric_limits<qint32>::min() ||
                        v > std::numeric_limits<qint32>::max()) {
                        failure = QStringLiteral("%1表%2栏的值“%3”不是整数，备份失败！")
                                      .arg(table, all.at(i), QString::fromUtf8(row.GetUtf8(i)));
                        return;
                    }
                    w.Int32(qint32(v));
                } else if (i < nInts + nDoubles) {
                    w.Double(isNull ? kDoubleNull : row.GetDouble(i));
                } else if (isNull) {
                    w.Text(kTextNull);
                } else {
                    const QByteArrayView utf8 = row.GetUtf8(i);
                    QByteArray bytes;
                    bool ascii = true;
                    for (const char c : utf8)
                        ascii = ascii && uchar(c) < 0x80;
                    // GB18030 keeps ASCII as it is: most cells need no conversion.
                    if (ascii)
                        bytes = utf8.toByteArray();
                    else if (!platform::ToGb18030(QString::fromUtf8(utf8), bytes)) {
                        failure = QStringLiteral("%1表第%2行%3栏中有无法保存的字符，备份失败！")
                                      .arg(table, QString::number(rows + 1), all.at(i));
                        return;
                    }
                    w.Text(bytes);
                }
            }
            ++rows;
        });
    } catch (const DbError &e) {
        platform::ReportError(DbFailureText(table + QStringLiteral("表中的记录行无法打开，备份失败！"), e));
        return false;
    }
    if (!failure.isEmpty()) {
        platform::ReportError(failure);
        return false;
    }
    if (rows != count)
        throw DbError(table + QStringLiteral("表的记录行数在备份时改变"));
    return true;
}

bool CTqMDBBak::Probe(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(15);
    return head.size() >= kSignatureLength && head.contains(m_strExpectedSignature);
}

bool CTqMDBBak::RestoreFromFile(const QString &path, int nMode) {
    m_bDeclined = false;
    if (nMode <= 0)
        return Probe(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::ReportError(QStringLiteral("无法打开文件“%1”！").arg(path));
        return false;
    }
    if (file.size() == 0)
        return false;
    m_nContentEnd = file.size();
    try {
        // A rebuild reads nothing of an archive whose digest does not match its content.
        if (nMode >= 2 && !CheckDigest(file)) {
            platform::ReportError(
                QStringLiteral("备份件“%1”已损坏：其内容与备份时记下的校验码不符，不能恢复！").arg(path));
            return false;
        }
        if (!ReadHeader(file, nMode))
            return false;
        if (nMode == 1)
            return true;
        return ReadArchive(nMode, file);
    } catch (const ArchiveEnd &) {
        platform::ReportError(QStringLiteral("文件“%1”不完整或已损坏，无法读取！").arg(path));
    } catch (const DbError &e) {
        platform::ReportError(QStringLiteral("恢复数据时出错：\n") + DbErrorText(e));
    }
    return false;
}

bool CTqMDBBak::CheckDigest(QIODevice &file) {
    const qint64 size = file.size();
    if (size < kTrailerLength || !file.seek(size - kTrailerLength))
        return true;
    const QByteArray trailer = file.read(kTrailerLength);
    const QByteArray mark = char(kDigestMarkLength) + QByteArray(kDigestMark, kDigestMarkLength);
    // An archive of an older version has no digest; it gets the checks of its rows alone.
    if (trailer.size() != kTrailerLength || !trailer.startsWith(mark))
        return file.seek(0);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!file.seek(0))
        return false;
    const qint64 contentEnd = size - kTrailerLength;
    for (qint64 left = contentEnd; left > 0;) {
        const QByteArray chunk = file.read(std::min<qint64>(left, 1 << 20));
        if (chunk.isEmpty())
            return false;
        digest.addData(chunk);
        left -= chunk.size();
    }
    if (digest.result() != trailer.mid(mark.size()))
        return false;
    m_nContentEnd = contentEnd;
    return file.seek(0);
}

bool CTqMDBBak::ReadHeader(QIODevice &file, int nMode) {
    Reader r(file, m_nContentEnd);
    // A file that is no archive may start with any length: its signature is read bounded.
    const qint64 n = quint8(r.Raw(1).at(0));
    if (n != kSignatureLength)
        return false;
    m_strSignature = r.Raw(n);
    if (m_strSignature != m_strExpectedSignature)
        return false;
    m_strDatabaseName = r.Text();
    m_nProductNo = r.Int32();
    if (nMode <= 2 && m_nProductNo != m_nExpectedProductNo)
        return false;
    m_nYear = r.Int32();
    if (nMode <= 2 && m_nYear != m_nExpectedYear)
        return false;
    m_strUnitName = r.Text();
    m_strOperator = r.Text();
    m_strDateText = r.Text();
    return true;
}

bool CTqMDBBak::ReadArchive(int nMode, QIODevice &file) {
    if (!m_pDatabase || !m_pDatabase->IsOpen())
        return false;
    Reader r(file, m_nContentEnd);
    const qint32 nTables = r.Int32();
    if (nTables < 0)
        throw ArchiveEnd{};
    if (nMode == 2 && nTables != m_pDatabase->GetTableNames().size() &&
        !platform::AskYesNo(QStringLiteral("备份集中的表数目与当前数据文件中的表数目不一致，还要恢复吗？"))) {
        m_bDeclined = true; // the operator's answer, no failure
        return false;
    }

    const QFileInfo info(m_pDatabase->GetName());
    const QString folder = info.absolutePath();
    RemoveStaleTemporaryDatabases(folder);
    const QString temporary = TemporaryDatabasePath(folder, info.fileName());
    bool ok = false;
    {
        Database built;
        try {
            built.Create(temporary);
            if (m_buildSchema)
                m_buildSchema(built);
            built.BeginTrans();
            QString refused;
            for (qint32 i = 0; i < nTables && refused.isEmpty(); ++i)
                refused = ReadTable(file, built);
            // The last table must end where the archive's content does: anything else means the
            // counts were damaged.
            if (refused.isEmpty() && file.pos() != m_nContentEnd)
                throw ArchiveEnd{};
            ok = refused.isEmpty();
            if (ok) {
                built.CommitTrans();
            } else {
                // The file being built is this program's write lock too: the refusal waits for the
                // rollback, so no box keeps the lock.
                built.Rollback();
                platform::ReportError(refused);
            }
            if (ok) {
                if (m_progress)
                    m_progress(QStringLiteral("检查数据"));
                const QString fault = CheckArchivedBooks(built);
                if (!fault.isEmpty()) {
                    platform::ReportError(QStringLiteral("备份件中的数据有误，不能恢复：\n") + fault);
                    ok = false;
                }
            }
            if (ok && m_beforeReplace && !m_beforeReplace(built)) {
                m_bDeclined = true;
                ok = false;
            }
            if (ok)
                built.Checkpoint();
        } catch (...) {
            if (built.IsOpen()) {
                built.Rollback();
                built.Close();
            }
            RemoveDatabaseFile(temporary);
            throw;
        }
        built.Close();
    }
    if (!ok) {
        RemoveDatabaseFile(temporary);
        return false;
    }
    return ReplaceOpenDatabase(*m_pDatabase, temporary);
}

QString CTqMDBBak::ReadTable(QIODevice &file, Database &target) {
    Reader r(file, m_nContentEnd);
    const QString text = r.Text();
    static const QRegularExpression form(QStringLiteral("^([^\\[\\](),]+)\\(([^\\[\\]()]*)\\)$"));
    // A table's description that is none, or counts that do not fit it, mean a damaged archive,
    // which is said as such rather than failing without a word.
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        throw ArchiveEnd{};
    const QString table = m.captured(1);
    const QStringList columns = m.captured(2).split(QLatin1Char(','));
    r.Int32(); // the field count: the sum of the three below
    const qint32 nInts = r.Int32(), nDoubles = r.Int32(), nTexts = r.Int32(), nRows = r.Int32();
    if (nInts < 0 || nDoubles < 0 || nTexts < 0 || nRows < 0 || nInts + nDoubles + nTexts != columns.size())
        throw ArchiveEnd{};
    for (const QString &c : columns)
        if (!IsPlainName(c))
            throw ArchiveEnd{};
    if (m_progress)
        m_progress(table);

    // A table or column the application does not make is made from the archive, so that
    // nothing the archive holds is left out.
    const auto typeOf = [&](qsizetype i) {
        // LONGTEXT, not MEMO: the database keeps a text that looks like a number ("0001") as
        // a text only in a column whose type names TEXT or CHAR.
        return i < nInts              ? QStringLiteral("LONG")
               : i < nInts + nDoubles ? QStringLiteral("DOUBLE")
                                      : QStringLiteral("LONGTEXT");
    };
    if (!target.HasTable(table)) {
        QStringList defs;
        for (qsizetype i = 0; i < columns.size(); ++i)
            defs << Bracketed(columns.at(i)) + QLatin1Char(' ') + typeOf(i);
        target.Execute(
            QStringLiteral("Create Table %1 (%2)").arg(Bracketed(table), defs.join(QLatin1Char(','))),
            platform::dbFailOnError);
    } else {
        const platform::TableDef def = target.GetTableDef(table);
        for (qsizetype i = 0; i < columns.size(); ++i) {
            bool found = false;
            for (const platform::FieldDef &f : def.fields)
                found = found || f.name.compare(columns.at(i), Qt::CaseInsensitive) == 0;
            if (!found)
                target.Execute(QStringLiteral("Alter Table %1 Add Column %2 %3")
                                   .arg(Bracketed(table), Bracketed(columns.at(i)), typeOf(i)),
                               platform::dbFailOnError);
        }
    }

    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("Insert Into %1(%2) Values(%3)")
                            .arg(Bracketed(table), Bracketed(columns), marks.join(QLatin1Char(',')));
    QVariantList values;
    values.reserve(columns.size());
    for (qint32 row = 0; row < nRows; ++row) {
        values.clear();
        for (qint32 i = 0; i < nInts; ++i) {
            const qint32 v = r.Int32();
            values << (v == kIntegerNull ? QVariant() : QVariant(v));
        }
        for (qint32 i = 0; i < nDoubles; ++i) {
            const double v = r.Double();
            values << (v == kDoubleNull ? QVariant() : QVariant(v));
        }
        for (qint32 i = 0; i < nTexts; ++i) {
            const QByteArray bytes = r.TextBytes();
            values << (bytes == kTextNull
                           ? QVariant()
                           : QVariant(platform::FromGb18030(Reader::CutDanglingLeadByte(bytes))));
        }
        try {
            target.Execute(sql, values, platform::dbFailOnError);
        } catch (const DbError &e) {
            QStringList shown;
            for (const QVariant &v : values)
                shown << (v.isNull() ? QStringLiteral("Null") : v.toString());
            return QStringLiteral("执行下列语句出错：\n%1\n%2\n%3\n数据未恢复。")
                .arg(sql, shown.join(QLatin1Char(',')), DbErrorText(e));
        }
    }
    return QString();
}
