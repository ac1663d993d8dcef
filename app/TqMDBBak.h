// The database archive: every user table of an open database written into one file of typed
// values, and a database rebuilt from such a file. Backups of year files, report data files
// and template structure files all use it.
//
// File layout (little-endian; a text is a length in the archive string form, then GB18030
// bytes, which are GBK's for every GBK character):
//   text   signature, the 9 bytes 02 03 06 04 08 1B 15 10 07
//   text   database name          int32 product number      int32 year
//   text   unit name              text  operator            text  date text
//   int32  table count, then per table:
//     text  "Table(int columns,double columns,text columns)"
//     int32 field count, integer count, double count, text count, row count
//     rows: the integers (int32), the doubles (float64), the texts
//   text   "TqArchive SHA-256", then the 32-byte SHA-256 of every byte before this text
// NULL is written as the marker of its group: integer 1246576928, double -9.123e19, and for a
// text the one byte 0x00 (an empty text stays an empty text). Texts are written whole.
//
// Archives of older versions end after their last table, without the digest. A rebuild refuses
// an archive whose digest does not match, whose tables do not end where its content does, or
// whose rebuilt data fail the checks of ArchiveChecks.h (the only checks of a digestless one).
// It never touches the bound database until the new one is complete and checked: it is made
// under a hidden name beside the file and renamed over it in one step. A failure, or a process
// ended half-way, leaves the old file as it was.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QCryptographicHash;
class QIODevice;

namespace platform {
class Database;
}

class CTqMDBBak {
public:
    static constexpr qint32 kIntegerNull = 1246576928; // 0x4A4D4120
    static constexpr double kDoubleNull = -9.123e19;
    // The product number written when nobody names one.
    static constexpr qint32 kProductNo = 10;

    // The header of an archive, as written or as read.
    QByteArray m_strExpectedSignature;
    QByteArray m_strSignature;
    QString m_strDatabaseName;
    qint32 m_nProductNo = 0;
    qint32 m_nYear = 0;
    QString m_strUnitName;
    QString m_strOperator;
    QString m_strDateText;

    // Binds nothing; the texts stay empty (a probe or a header read of a file).
    CTqMDBBak();
    // Binds the engine to an open database, with the header of the login that archives it:
    // operatorText is "name(number)", now the time of the backup.
    CTqMDBBak(platform::Database *pDatabase, qint32 nProductNo, qint32 nYear, const QString &unitName,
              const QString &operatorText, const QDateTime &now = QDateTime::currentDateTime());

    // Writes the archive of every user table; the file is built under another name and put in
    // place when complete. TRUE when every table was written; failures are shown.
    bool BackupToFile(const QString &path);
    // Reads path as mode says: 0 probe, 1 header (signature, product and year checked),
    // 2 rebuild after the header checks, 3 and above rebuild after the signature check only.
    // After modes 1 to 3 the header fields hold the file's values.
    bool RestoreFromFile(const QString &path, int nMode);

    // The tables a rebuilt database starts with (the application's and every module's). Tables
    // of the archive it does not make are made from their column lists.
    void SetSchemaBuilder(std::function<void(platform::Database &)> builder) {
        m_buildSchema = std::move(builder);
    }
    // Asked with the complete new database before it replaces the bound one; false keeps the old
    // file (WasDeclined tells the caller it was no failure).
    void SetBeforeReplace(std::function<bool(platform::Database &)> check) {
        m_beforeReplace = std::move(check);
    }
    bool WasDeclined() const { return m_bDeclined; }
    // Called with each table's name before it is written or read, and with "检查数据" before
    // a rebuilt database is checked.
    void SetProgress(std::function<void(const QString &)> progress) { m_progress = std::move(progress); }

    // The tables archived, in archive order: SysTab, SysCsTab and TqReportSQL first.
    bool ListTables(QStringList &tables) const;

    // "%d年%d月%d\t日%d时%d分" of a time.
    static QString DateText(const QDateTime &time);

private:
    bool WriteArchive(QIODevice &file);
    bool WriteTable(const QString &table, QIODevice &file);
    // False when the file ends in a digest that does not match its content; sets where the
    // tables end.
    bool CheckDigest(QIODevice &file);
    bool ReadHeader(QIODevice &file, int nMode);
    bool ReadArchive(int nMode, QIODevice &file);
    // Reads one table into target; a row the target refuses is answered with the text that says so,
    // told by the caller once the target's transaction is rolled back (empty: read).
    QString ReadTable(QIODevice &file, platform::Database &target);
    bool Probe(const QString &path);

    platform::Database *m_pDatabase = nullptr;
    // What a header read compares with: the application's product and the login year.
    qint32 m_nExpectedProductNo = 0;
    qint32 m_nExpectedYear = 0;
    std::function<void(platform::Database &)> m_buildSchema;
    std::function<bool(platform::Database &)> m_beforeReplace;
    std::function<void(const QString &)> m_progress;
    bool m_bDeclined = false;
    // Where the tables of the file being read end (before its digest), and the digest of the
    // archive being written.
    qint64 m_nContentEnd = 0;
    QCryptographicHash *m_pDigest = nullptr;
};
