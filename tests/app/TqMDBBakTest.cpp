// The database archive: its bytes, an exact round trip of a year file, and a rebuild that
// leaves the old file as it was when anything goes wrong, also when the process is killed.
#include "app/TqMDBBak.h"
#include "app/DatabaseCopy.h"
#include "app/ModuleBroadcasts.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "platform/text/Gb18030Text.h"
#include "platform/text/GbkText.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/YearFileFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

using platform::Database;

namespace {

const QDateTime kTime(QDate(2026, 12, 13), QTime(9, 5));

// Every row of every table, each value with its column and kind and doubles by their bits,
// sorted: two files with equal dumps hold the same data, whatever order their columns have.
QStringList Dump(Database &db) {
    QStringList out;
    QStringList tables = db.GetTableNames();
    tables.sort(Qt::CaseInsensitive);
    for (const QString &table : tables) {
        QStringList rows;
        platform::Recordset rs(&db);
        for (rs.Open(QStringLiteral("Select * From [%1]").arg(table)); !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i) {
                const QVariant v = rs.GetValue(i);
                const QString name = rs.GetFieldName(i).toUpper() + QLatin1Char('=');
                if (rs.IsNull(i))
                    cells << name + QStringLiteral("NULL");
                else if (v.typeId() == QMetaType::Double) {
                    const double d = v.toDouble();
                    quint64 bits;
                    std::memcpy(&bits, &d, 8);
                    cells << name + QStringLiteral("d%1").arg(bits, 16, 16, QLatin1Char('0'));
                } else if (v.typeId() == QMetaType::QString)
                    cells << name + QLatin1Char('t') + v.toString();
                else
                    cells << name + QLatin1Char('i') + v.toString();
            }
            cells.sort();
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        out << table + QLatin1Char(':') + QString::number(rows.size()) << rows;
    }
    return out;
}

// The files of a folder, without what SQLite keeps beside an open database.
QStringList FolderEntries(const QString &folder) {
    QStringList files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")) &&
            !name.endsWith(QLatin1String("-journal")))
            files << name;
    return files;
}

// Little-endian pieces of an expected archive.
QByteArray I32(qint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}
QByteArray F64(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char b[8];
    qToLittleEndian(bits, b);
    return QByteArray(b, 8);
}
QByteArray Txt(const QByteArray &bytes) {
    if (bytes.size() < 255)
        return char(bytes.size()) + bytes;
    char head[3] = {char(0xFF)};
    qToLittleEndian(quint16(bytes.size()), head + 1);
    return QByteArray(head, 3) + bytes;
}

class TqMDBBakTest : public YearFileFixture {
protected:
    CTqMDBBak Engine(Database &db, int year = 2026) {
        CTqMDBBak engine(&db, CTqMDBBak::kProductNo, year, QStringLiteral("某单位"),
                         QStringLiteral("管理员(101)"), kTime);
        engine.SetSchemaBuilder([](Database &built) { broadcast::CreateSystemTables(built, {}); });
        return engine;
    }
    QString Archive() { return File().Folder() + QStringLiteral("2026.hsd.bak"); }

    // A table the application does not make, with every kind of column and value.
    void AddEveryKindOfValue() {
        Db().Execute(QStringLiteral("Create Table Extra (n LONG, s SHORT, d DOUBLE, c CHAR(20), m MEMO)"),
                     platform::dbFailOnError);
        const QString longText = QString(70000, QChar(0x4E2D)) + QStringLiteral("尾'\"");
        const QList<QVariantList> rows = {
            {1, 2, 0.1234567890123456, QStringLiteral("O'Brien"), longText},
            {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {-2147483647 - 1, -1, 2.5e18, QString(), QStringLiteral("")},
            {2147483647, 0, -9.123e18, QStringLiteral("借贷"), QString(300, QLatin1Char('x'))},
            {7, 3, 1.7976931348623157e308, QStringLiteral("x"), QStringLiteral("y")},
            {8, 4, 5e-324, QStringLiteral("a"), QString(254, QLatin1Char('z'))},
            // Texts that look like numbers stay texts in a table the archive makes.
            {9, 5, 1.0, QStringLiteral("0001"), QStringLiteral("x")},
        };
        for (const QVariantList &row : rows)
            Db().Execute(QStringLiteral("Insert Into Extra(n,s,d,c,m) Values(?,?,?,?,?)"), row,
                         platform::dbFailOnError);
        Db().Execute(QStringLiteral("Update SysTab Set NA='某单位' "), platform::dbFailOnError);
    }

    // A chart and its lines as the accounting module keeps them: posted voucher 03_0001 of
    // 735.53 on each side, an unposted one and an opening balance.
    void AddBooks(const QString &summary = QStringLiteral("收到货款")) {
        Db().Execute(QStringLiteral("Create Table SUBT (KNO CHAR(25),NA CHAR(30),CLAS LONG)"),
                     platform::dbFailOnError);
        Db().Execute(
            QStringLiteral("Create Table P0 (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),"
                           "F LONG,MY DOUBLE,NU DOUBLE,MK CHAR(1),TT CHAR(2))"),
            platform::dbFailOnError);
        for (const char *code : {"1001", "1002", "4001"})
            Db().Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS) Values(?,'科目',1)"),
                         {QString::fromLatin1(code)}, platform::dbFailOnError);
        const QVariantList lines[] = {
            {"20260315", "0001", 1, summary, "1001", 1, 735.53, "4", "03"},
            {"20260315", "0001", 2, summary, "4001", -1, 735.53, "4", "03"},
            {"20260316", "0002", 1, "未审", "1002", 1, 10.0, "", "03"},
            {"20260101", "", 1, "期初", "1001", 1, 5000.0, "4", "01"},
        };
        for (const QVariantList &line : lines)
            Db().Execute(
                QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT) Values(?,?,?,?,?,?,?,0,?,?)"),
                line, platform::dbFailOnError);
    }
    // What a restore that is refused must leave: the same rows, and no message claiming success.
    void ExpectRefused(const QString &archive, const QStringList &before, const char *what) {
        SCOPED_TRACE(what);
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        EXPECT_FALSE(Engine(Db()).RestoreFromFile(archive, 2));
        EXPECT_FALSE(boxes.Texts().isEmpty()) << "refused without saying why";
        ASSERT_TRUE(Db().IsOpen());
        EXPECT_EQ(Dump(Db()), before);
    }
};

// The archive's closing digest: its mark, then the SHA-256 of the bytes before it.
QByteArray Digest(const QByteArray &content) {
    return Txt("TqArchive SHA-256") + QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}
constexpr qsizetype kDigestBytes = 1 + 17 + 32;

TEST_F(TqMDBBakTest, ArchiveBytesOfASmallDatabase) {
    std::unique_ptr<Database> db = File().CreateEmpty(QStringLiteral("small.mdb"));
    db->Execute(QStringLiteral("Create Table T (d DOUBLE, s CHAR(255), n LONG)"), platform::dbFailOnError);
    db->Execute(QStringLiteral("Create Table SysTab (NA CHAR(8))"), platform::dbFailOnError);
    db->Execute(QStringLiteral("Insert Into T(d,s,n) Values(0.5,?,7)"), {QString(255, QLatin1Char('a'))},
                platform::dbFailOnError);
    db->Execute(QStringLiteral("Insert Into T(d,s,n) Values(Null,Null,Null)"), platform::dbFailOnError);
    const QString path = File().Folder() + QStringLiteral("small.bak");
    CTqMDBBak engine(db.get(), 10, 2026, QStringLiteral("U"), QStringLiteral("管理员(101)"), kTime);
    ASSERT_TRUE(engine.BackupToFile(path));

    QByteArray expected = Txt(QByteArray("\x02\x03\x06\x04\x08\x1B\x15\x10\x07", 9));
    expected += Txt(db->GetName().toLocal8Bit()) + I32(10) + I32(2026) + Txt("U");
    expected += Txt(QByteArray("\xB9\xDC\xC0\xED\xD4\xB1(101)")); // 管理员(101)
    expected += Txt(QByteArray("2026\xC4\xEA"
                               "12\xD4\xC2"
                               "13\t\xC8\xD5"
                               "9\xCA\xB1"
                               "5\xB7\xD6")); // 年月日时分
    expected += I32(2);
    // SysTab first, then the others; integers, doubles, texts.
    expected += Txt("SysTab(NA)") + I32(1) + I32(0) + I32(0) + I32(1) + I32(0);
    expected += Txt("T(n,d,s)") + I32(3) + I32(1) + I32(1) + I32(1) + I32(2);
    expected += I32(7) + F64(0.5) + QByteArray("\xFF\xFF\x00", 3) + QByteArray(255, 'a');
    expected += I32(CTqMDBBak::kIntegerNull) + F64(CTqMDBBak::kDoubleNull) + Txt(QByteArray(1, '\0'));
    expected += Digest(expected);
    EXPECT_EQ(ReadBytes(path).toHex().toStdString(), expected.toHex().toStdString());
    EXPECT_EQ(CTqMDBBak::DateText(kTime), QStringLiteral("2026年12月13\t日9时5分"));
}

TEST_F(TqMDBBakTest, YearFileRoundTripsExactly) {
    AddEveryKindOfValue();
    const QStringList before = Dump(Db());
    ASSERT_TRUE(Engine(Db()).BackupToFile(Archive()));
    // Changes after the backup are gone after the restore; the extra table comes back whole.
    Db().Execute(QStringLiteral("Delete From Extra Where n=1"), platform::dbFailOnError);
    Db().Execute(QStringLiteral("Drop Table Extra"), platform::dbFailOnError);
    Db().Execute(QStringLiteral("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(77,1,'x','y')"),
                 platform::dbFailOnError);
    // One table fewer than the archive holds: the operator is asked.
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    CTqMDBBak reader = Engine(Db());
    ASSERT_TRUE(reader.RestoreFromFile(Archive(), 2)) << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(boxes.Shown().size(), 1) << boxes.Texts().join('\n').toStdString();
    ASSERT_TRUE(Db().IsOpen());
    EXPECT_EQ(Dump(Db()), before);
    EXPECT_EQ(reader.m_strUnitName, QStringLiteral("某单位"));
    EXPECT_EQ(reader.m_strOperator, QStringLiteral("管理员(101)"));
    // Nothing but the year file and the archive is left in the folder.
    EXPECT_EQ(FolderEntries(File().Folder()),
              (QStringList{QStringLiteral("2026.hsd"), QStringLiteral("2026.hsd.bak")}));
}

TEST_F(TqMDBBakTest, ModesCheckWhatTheySay) {
    ASSERT_TRUE(Engine(Db()).BackupToFile(Archive()));
    const QString folder = File().Folder();
    WriteBytes(folder + QStringLiteral("short.bak"), QByteArray("\x09\x02\x03\x06\x04\x08\x1B\x15", 8));
    WriteBytes(folder + QStringLiteral("empty.bak"), QByteArray());
    WriteBytes(folder + QStringLiteral("other.bak"), QByteArray("not an archive at all"));
    CTqMDBBak probe;
    EXPECT_TRUE(probe.RestoreFromFile(Archive(), 0));
    for (const char *name : {"short.bak", "empty.bak", "other.bak", "missing.bak"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(probe.RestoreFromFile(folder + QLatin1String(name), 0));
    }
    // The header read checks product and year; mode 3 checks only the signature.
    platform::ScriptedMessageBoxes boxes;
    const QStringList before = Dump(Db());
    Db().Execute(QStringLiteral("Delete From SysCsTab"), platform::dbFailOnError);
    CTqMDBBak otherYear = Engine(Db(), 2027);
    EXPECT_FALSE(otherYear.RestoreFromFile(Archive(), 1));
    EXPECT_FALSE(otherYear.RestoreFromFile(Archive(), 2));
    CTqMDBBak otherProduct(&Db(), 11, 2026, QString(), QString());
    EXPECT_FALSE(otherProduct.RestoreFromFile(Archive(), 1));
    CTqMDBBak any = Engine(Db(), 2027);
    EXPECT_TRUE(any.RestoreFromFile(Archive(), 3));
    EXPECT_EQ(any.m_nYear, 2026);
    EXPECT_EQ(Dump(Db()), before);
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(TqMDBBakTest, TableCountQuestionNoKeepsTheFile) {
    ASSERT_TRUE(Engine(Db()).BackupToFile(Archive()));
    Db().Execute(QStringLiteral("Create Table Later (n LONG)"), platform::dbFailOnError);
    const QStringList before = Dump(Db());
    platform::ScriptedMessageBoxes boxes({platform::IDNO});
    CTqMDBBak engine = Engine(Db());
    EXPECT_FALSE(engine.RestoreFromFile(Archive(), 2));
    EXPECT_TRUE(engine.WasDeclined()); // the operator's No is no failure to report
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("备份集中的表数目与当前数据文件中的表数目不一致，还要恢复吗？")});
    EXPECT_EQ(Dump(Db()), before);
}

// A row that cannot be stored, or an archive cut short, stops the restore: the old file stays
// open and unchanged, and no half-built file is left beside it.
TEST_F(TqMDBBakTest, FailedRestoreLeavesTheOldFile) {
    AddEveryKindOfValue();
    ASSERT_TRUE(Engine(Db()).BackupToFile(Archive()));
    Db().Execute(QStringLiteral("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(77,1,'after','backup')"),
                 platform::dbFailOnError);
    const QStringList before = Dump(Db());
    const QByteArray archive = ReadBytes(Archive());
    const QString cut = File().Folder() + QStringLiteral("cut.bak");
    WriteBytes(cut, archive.left(archive.size() - 10));

    struct Case {
        const char *name;
        QString file;
        std::function<void(Database &)> schema;
    };
    const Case cases[] = {
        // The application makes Extra with a column too narrow for the archived texts.
        {"row fails", Archive(),
         [](Database &built) {
             broadcast::CreateSystemTables(built, {});
             built.Execute(
                 QStringLiteral("Create Table Extra (n LONG, s SHORT, d DOUBLE, c CHAR(2), m MEMO)"),
                 platform::dbFailOnError);
         }},
        {"archive cut short", cut, [](Database &built) { broadcast::CreateSystemTables(built, {}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedMessageBoxes boxes;
        CTqMDBBak engine = Engine(Db());
        engine.SetSchemaBuilder(c.schema);
        EXPECT_FALSE(engine.RestoreFromFile(c.file, 2));
        EXPECT_EQ(boxes.Shown().size(), 1);
        ASSERT_TRUE(Db().IsOpen());
        EXPECT_EQ(Dump(Db()), before);
        EXPECT_EQ(FolderEntries(File().Folder()),
                  (QStringList{QStringLiteral("2026.hsd"), QStringLiteral("2026.hsd.bak"),
                               QStringLiteral("cut.bak")}));
    }
}

// A value the archive cannot hold as it is stops the backup with a message, instead of being
// changed; an earlier archive at the path stays.
TEST_F(TqMDBBakTest, FailedBackupKeepsTheEarlierArchive) {
    ASSERT_TRUE(Engine(Db()).BackupToFile(Archive()));
    const QByteArray earlier = ReadBytes(Archive());
    struct Case {
        const char *create;
        const char *insert;
        const char *message;
    } cases[] = {
        {"Create Table Dated (t DATETIME)", nullptr, "Dated表中有无效的栏，备份失败！"},
        {"Create Table Big (n LONG)", "Insert Into Big(n) Values(5000000000)",
         "Big表n栏的值“5000000000”不是整数，备份失败！"},
        {"Create Table Half (n LONG)", "Insert Into Half(n) Values(1.5)",
         "Half表n栏的值“1.5”不是整数，备份失败！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.create);
        Db().Execute(QString::fromLatin1(c.create), platform::dbFailOnError);
        if (c.insert)
            Db().ExecuteNativeSchema(QString::fromLatin1(c.insert));
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(Engine(Db()).BackupToFile(Archive()));
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(ReadBytes(Archive()), earlier);
        Db().Execute(QStringLiteral("Drop Table ") + QString::fromLatin1(c.create).section(' ', 2, 2),
                     platform::dbFailOnError);
    }
    // Nothing of the backups is left beside the year file.
    EXPECT_EQ(FolderEntries(File().Folder()),
              (QStringList{QStringLiteral("2026.hsd"), QStringLiteral("2026.hsd.bak")}));
}

// Any damage to an archive is refused before anything is replaced, and the refusal says so: one
// flipped bit or one replaced byte anywhere (header, counts, names, texts, amounts, the digest).
TEST_F(TqMDBBakTest, DamagedArchivesAreRefusedAndChangeNothing) {
    AddBooks();
    ASSERT_TRUE(Engine(Db()).BackupToFile(Archive()));
    // A restore wrongly let through would take this row away.
    Db().Execute(QStringLiteral("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(77,1,'after','backup')"),
                 platform::dbFailOnError);
    const QStringList before = Dump(Db());
    const QByteArray archive = ReadBytes(Archive());
    const QString damaged = File().Folder() + QStringLiteral("damaged.bak");

    struct Case {
        qsizetype at;
        char mask; // the bits flipped
    };
    QList<Case> cases;
    constexpr int kSpread = 80;
    for (int i = 0; i < kSpread; ++i) {
        const qsizetype at = qsizetype(i) * (archive.size() - 1) / (kSpread - 1);
        cases.append({at, i % 2 == 0 ? char(1 << (i / 2 % 8)) : char(0xFF)});
    }
    // The lowest exponent bit of the posted debit 735.53 makes it 1,471.06.
    const qsizetype amount = archive.indexOf(F64(735.53));
    ASSERT_GE(amount, 0);
    cases.append({amount + 6, char(0x10)});
    for (const Case &c : cases) {
        QByteArray bytes = archive;
        bytes[c.at] = char(bytes[c.at] ^ c.mask);
        WriteBytes(damaged, bytes);
        ExpectRefused(damaged, before,
                      QStringLiteral("byte %1 of %2, mask %3")
                          .arg(QString::number(c.at), QString::number(archive.size()),
                               QString::number(quint8(c.mask), 16))
                          .toUtf8()
                          .constData());
    }
    // Cut short or grown, it is refused as well.
    for (const QByteArray &bytes : {archive.left(archive.size() - 1), archive + QByteArray(1, '\0')}) {
        WriteBytes(damaged, bytes);
        ExpectRefused(damaged, before, "length changed");
    }
}

// Archives of older versions end without a digest. They still restore, and their rows are what
// is checked: a posted voucher that does not balance or a line of a subject missing from the
// chart refuses the restore, with the voucher named.
TEST_F(TqMDBBakTest, ArchivesWithoutADigestAreCheckedByTheirRows) {
    AddBooks();
    ASSERT_TRUE(Engine(Db()).BackupToFile(Archive()));
    const QStringList archived = Dump(Db());
    const QByteArray older = ReadBytes(Archive()).chopped(kDigestBytes);
    Db().Execute(QStringLiteral("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(77,1,'after','backup')"),
                 platform::dbFailOnError);
    const QStringList before = Dump(Db());

    const qsizetype amount = older.indexOf(F64(735.53));
    const QByteArray summaryThenSubject = Txt(platform::ToGbk(QStringLiteral("收到货款"))) + Txt("4001");
    const qsizetype subject = older.indexOf(summaryThenSubject) + summaryThenSubject.size() - 5;
    ASSERT_GE(amount, 0);
    ASSERT_GE(older.indexOf(summaryThenSubject), 0);
    struct Case {
        const char *name;
        qsizetype at;
        QByteArray bytes;
        const char *message;
    };
    const qsizetype description = older.toUpper().indexOf("SYSCSTAB(");
    ASSERT_GE(description, 0);
    const Case cases[] = {
        {"amount doubled", amount, F64(1471.06), "已记账凭证03_0001借贷不平衡：借方1,471.06，贷方735.53"},
        {"subject missing", subject, Txt("4009"), "凭证03_0001第2行的科目“4009”不在会计科目中"},
        {"table description damaged", description + 8, "[", "不完整或已损坏，无法读取！"},
    };
    const QString damaged = File().Folder() + QStringLiteral("older_damaged.bak");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = older;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        WriteBytes(damaged, bytes);
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(Engine(Db()).RestoreFromFile(damaged, 2));
        EXPECT_TRUE(boxes.Texts().join('\n').contains(QString::fromUtf8(c.message)))
            << boxes.Texts().join('\n').toStdString();
        EXPECT_EQ(Dump(Db()), before);
    }
    const QString path = File().Folder() + QStringLiteral("older.bak");
    WriteBytes(path, older);
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(Engine(Db()).RestoreFromFile(path, 2)) << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(Dump(Db()), archived);
}

// Any text the program stores can be backed up: a character GBK lacks goes into the archive as
// GB18030 and comes back as it was.
TEST_F(TqMDBBakTest, TextsOutsideGbkComeBackAsTheyWere) {
    AddBooks();
    const QString outside[] = {QStringLiteral("가"), QStringLiteral("✔"),
                               QString::fromUtf8("\xF0\x9F\x98\x80")};
    for (const QString &c : outside) {
        SCOPED_TRACE(c.toStdString());
        Db().Execute(QStringLiteral("Update P0 Set MRY=? Where CER='0001' And RN=2"),
                     {QStringLiteral("付款") + c}, platform::dbFailOnError);
        const QStringList before = Dump(Db());
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(Engine(Db()).BackupToFile(Archive())) << boxes.Texts().join('\n').toStdString();
        EXPECT_TRUE(ReadBytes(Archive()).contains(Txt(QByteArray("\xB8\xB6\xBF\xEE") + [&c] {
            QByteArray bytes;
            platform::ToGb18030(c, bytes);
            return bytes;
        }())));
        Db().Execute(QStringLiteral("Update P0 Set MRY='changed'"), platform::dbFailOnError);
        ASSERT_TRUE(Engine(Db()).RestoreFromFile(Archive(), 2)) << boxes.Texts().join('\n').toStdString();
        EXPECT_EQ(Dump(Db()), before);
    }
}

// Run as a child process by the test below: restores the archive and stops in the middle,
// waiting to be killed.
TEST(TqMDBBakChild, RestoreUntilKilled) {
    const QString path = qEnvironmentVariable("TQ_ARCHIVE_RESTORE_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    Database db;
    db.Open(path);
    CTqMDBBak engine(&db, CTqMDBBak::kProductNo, 2026, QString(), QString());
    engine.SetSchemaBuilder([](Database &built) { broadcast::CreateSystemTables(built, {}); });
    const QString stopAt = qEnvironmentVariable("TQ_ARCHIVE_STOP_AT");
    engine.SetProgress([stopAt](const QString &stage) {
        if (stage == stopAt) {
            testsupport::SignalParent("restoring");
            testsupport::WaitForParent();
        }
    });
    engine.RestoreFromFile(path + QStringLiteral(".bak"), 3);
}

// Killed while reading the tables or while checking the rebuilt rows, a restore leaves the old
// file as it was.
TEST_F(TqMDBBakTest, KilledRestoreLeavesAUsableFile) {
    if (!qEnvironmentVariable("TQ_ARCHIVE_RESTORE_FILE").isEmpty())
        GTEST_SKIP();
    AddEveryKindOfValue();
    AddBooks();
    ASSERT_TRUE(Engine(Db()).BackupToFile(Archive()));
    Db().Execute(QStringLiteral("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(77,1,'after','backup')"),
                 platform::dbFailOnError);
    const QStringList before = Dump(Db());
    Db().Close();

    for (const QString &stage : {QStringLiteral("Extra"), QStringLiteral("检查数据")}) {
        SCOPED_TRACE(stage.toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TQ_ARCHIVE_RESTORE_FILE"), File().Path());
        env.insert(QStringLiteral("TQ_ARCHIVE_STOP_AT"), stage);
        QProcess child;
        ASSERT_TRUE(testsupport::StartChild(child, QStringLiteral("TqMDBBakChild.RestoreUntilKilled"), env));
        ASSERT_TRUE(testsupport::WaitForChild(child, "restoring").ok) << child.readAll().toStdString();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));

        Db().Open(File().Path());
        EXPECT_EQ(Dump(Db()), before);
        Db().Close();
        // What the killed copy was building is cleared away the next time the folder is used.
        EXPECT_EQ(FolderEntries(File().Folder()).filter(QStringLiteral(".new-")).size(), 1);
        RemoveStaleTemporaryDatabases(File().Folder());
        EXPECT_EQ(FolderEntries(File().Folder()).filter(QStringLiteral(".new-")), QStringList());
    }
}

} // namespace
