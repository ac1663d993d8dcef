// The login context on real year files: the checks of a file and their messages, operators,
// rights, stored passwords and the remembered login choices.
#include "app/LoginSession.h"
#include "app/DatabaseCopy.h"
#include "app/FrameworkApp.h"
#include "app/PasswordHash.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Registry.h"
#include "tests/support/SteppedWaitClock.h"
#include "tests/support/YearFileFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A number with no row in OPR and an operator with an empty password both compare equal to
// QString(), so a caller can't tell the two apart. The text is trimmed, which lets the tests
// compare it without minding padding from the CHAR column.
QString ReadPsd(platform::Database &db, const QString &opno) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("SELECT PSD FROM OPR WHERE OPNO='%1'").arg(opno));
    return rs.IsEOF() ? QString() : rs.GetText(0).trimmed();
}

// The ASSERT needs a void function and leaves only this helper; the calling test goes on. The
// bytes are flushed when f goes out of scope, so the file is complete once the helper returns.
void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Statements the data layer does not offer (views, a text in a number column, reading the
// file's layout), run on SQLite itself to build damaged files.
void RunRaw(const QString &path, const char *sql) {
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    char *error = nullptr;
    // sqlite3_exec runs the statements of sql one after another and stops at the first that fails,
    // so one call can drop a table and put views in its place.
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &error);
    // EXPECT and not ASSERT: a failure must still reach the lines that free the error text and
    // close the handle. Freeing a null error is allowed.
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(h);
}

// Gives the first column of the first row, or -1 when the statement can't be prepared or yields no
// row. Callers check the range of the result instead of an error code.
int RawInt(const QString &path, const char *sql) {
    sqlite3 *h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    sqlite3_stmt *st = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    // The statement goes before the handle: sqlite3_close refuses to close a connection that still
    // has an unfinalized statement. Finalizing a null statement does nothing.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return value;
}

// Overwrites the page that holds the rows of table with garbage.
void DamageTablePage(const QString &path, const char *table) {
    const int pageSize = RawInt(path, "PRAGMA page_size");
    const int root = RawInt(
        path, (QByteArray("SELECT rootpage FROM sqlite_master WHERE name='") + table + "'").constData());
    ASSERT_GT(pageSize, 0);
    // Page 1 carries the SQLite file header and the schema. Garbage there would make the whole
    // file unreadable, while these cases need a file that opens and fails only when the one table
    // is read.
    ASSERT_GT(root, 1);
    QFile f(path);
    // ReadWrite keeps the rest of the file; WriteOnly alone would truncate it to nothing.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite counts pages from 1, so root page 3 with pages of 4096 bytes starts at offset 8192.
    // The cast comes before the multiplication to keep the product in 64 bits.
    ASSERT_TRUE(f.seek(qint64(root - 1) * pageSize));
    // Exactly one page is replaced and the file keeps its length. 0x5a is none of SQLite's b-tree
    // page types, so reading the table reports a malformed database.
    f.write(QByteArray(pageSize, '\x5a'));
}

} // namespace

// The tests count on the fixture's year file being 2026.hsd with the operators 101 and 102; File()
// gives its path and folder, Db() a connection to it for changing rows behind the session's back.
class LoginSessionTest : public YearFileFixture {};

// Each row prepares one unusable path, and the loop opens it twice, with and without messages. All
// the files lie in the fixture's folder, so a new row needs a file name of its own.
TEST_F(LoginSessionTest, ValidationCodesAndMessages) {
    const QString folder = File().Folder();
    struct Case {
        const char *name;
        // Runs in the loop and not while the table is built, so a row's file appears only when its
        // turn comes. The lambdas refer to folder, which must outlive the table.
        std::function<QString()> prepare; // gives the path to open
        int code;
        QString message;
        // The database's reason on the line after the message, when the database gave one.
        const char *reason = nullptr;
    };
    const Case cases[] = {
        {"empty path", [] { return QString(); }, -2, QStringLiteral("文件名为空！")},
        {"missing file", [&] { return folder + QStringLiteral("2030.hsd"); }, -1,
         QStringLiteral("该文件不存在！")},
        {"folder",
         [&] {
             // The folder bears a valid year and extension, so nothing but its being a folder can
             // refuse it.
             QDir(folder).mkdir(QStringLiteral("2031.hsd"));
             return folder + QStringLiteral("2031.hsd");
         },
         -4, QStringLiteral("Norvan账务数据文件不能是文件夹！")},
        {"read-only",
         [&] {
             // The copy still has 2026 in its header. The expected message therefore also shows
             // that write access is checked before the year in the name is compared with the
             // header.
             const QString p = folder + QStringLiteral("2032.hsd");
             QFile::copy(File().Path(), p);
             QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup);
             return p;
         },
         -5, QStringLiteral("Norvan账务数据文件不能是只读文件！")},
        {"hidden",
         [&] {
             // The leading dot is what makes a file hidden on Unix. As with the read-only copy,
             // the header year 2026 doesn't match either, and the hidden check has to win.
             const QString p = folder + QStringLiteral(".2033.hsd");
             QFile::copy(File().Path(), p);
             return p;
         },
         -7, QStringLiteral("Norvan账务数据文件不能是隐藏文件！")},
        {"year 1989",
         [&] {
             // The lower bound of the year: 1989 is refused by its name, while 1990 in the "not a
             // database" row passes the name check and fails only when opened.
             const QString p = folder + QStringLiteral("1989.hsd");
             QFile::copy(File().Path(), p);
             return p;
         },
         -8, QStringLiteral("文件名不是由有效年度构成！")},
        {"letters in the year",
         [&] {
             const QString p = folder + QStringLiteral("20a5.hsd");
             QFile::copy(File().Path(), p);
             return p;
         },
         -8, QStringLiteral("文件名不是由有效年度构成！")},
        {"not a database",
         [&] {
             const QString p = folder + QStringLiteral("1990.hsd");
             // The content must not be empty: SQLite takes a file of zero bytes for a new
             // database, and only other bytes without its header give "is not a database".
             WriteFile(p, QByteArray(4096, 'x'));
             return p;
         },
         -13, QStringLiteral("无法打开此文件！"), "is not a database"},
        {"year differs from the header",
         [&] {
             // A good database under the wrong name: the name says 2025, the header 2026. The
             // message must offer the name built from the header, 2026.hsd.
             const QString p = folder + QStringLiteral("2025.hsd");
             QFile::copy(File().Path(), p);
             return p;
         },
         -10, QStringLiteral("文件名中的年度与实际账务年度不相符！\n文件名应当改为：“2026.hsd”")},
        {"no header row",
         [&] {
             // The sibling's header year equals the year in its name, so deleting the row leaves
             // the missing header as the only thing wrong.
             auto db = File().CreateSibling(QStringLiteral("2040.hsd"), 2040);
             db->Execute(QStringLiteral("DELETE FROM SYSTAB"), platform::dbFailOnError);
             return folder + QStringLiteral("2040.hsd");
         },
         -9, QStringLiteral("无环境信息！")},
        {"empty file",
         [&] {
             // SQLite opens an empty file without complaint, so there is no reason to show and the
             // row leaves reason null. The result still differs from a database without tables,
             // the next row.
             const QString p = folder + QStringLiteral("1991.hsd");
             WriteFile(p, QByteArray());
             return p;
         },
         -13, QStringLiteral("无法打开此文件！")},
        {"database without tables",
         [&] {
             File().CreateEmpty(QStringLiteral("1992.hsd"));
             return folder + QStringLiteral("1992.hsd");
         },
         -9, QStringLiteral("无环境信息！")},
        {"damaged page of the header table",
         [&] {
             File().CreateSibling(QStringLiteral("2042.hsd"), 2042);
             const QString p = folder + QStringLiteral("2042.hsd");
             DamageTablePage(p, "SYSTAB");
             return p;
         },
         -13, QStringLiteral("无法打开此文件！"), "malformed"},
        {"damaged page of the operators",
         [&] {
             // The header is intact here and reading fails only at the operators. The expected
             // message is that of an unreadable file, not "no operators": a failed read must not
             // pass for an empty table.
             File().CreateSibling(QStringLiteral("2043.hsd"), 2043);
             const QString p = folder + QStringLiteral("2043.hsd");
             DamageTablePage(p, "OPR");
             return p;
         },
         -13, QStringLiteral("无法打开此文件！"), "malformed"},
        {"header table is a view defined in a circle",
         [&] {
             File().CreateSibling(QStringLiteral("2044.hsd"), 2044);
             const QString p = folder + QStringLiteral("2044.hsd");
             // SQLite accepts both views, since it resolves the names in a view only when the view
             // is used. The circle shows up on the first SELECT, as an error of the query and not
             // as damage to the file.
             RunRaw(p, "DROP TABLE SYSTAB; CREATE VIEW SYSTAB AS SELECT * FROM SYSTAB2; "
                       "CREATE VIEW SYSTAB2 AS SELECT * FROM SYSTAB;");
             return p;
         },
         -9, QStringLiteral("无环境信息！")},
        {"year stored as a text",
         [&] {
             File().CreateSibling(QStringLiteral("2045.hsd"), 2045);
             const QString p = folder + QStringLiteral("2045.hsd");
             // A column type in SQLite is only a preference, so a text that is no number stays a
             // text even in a number column. Such a year counts as a missing header.
             RunRaw(p, "UPDATE SYSTAB SET PY='二〇四五'");
             return p;
         },
         -9, QStringLiteral("无环境信息！")},
        {"no operators",
         [&] {
             auto db = File().CreateSibling(QStringLiteral("2041.hsd"), 2041);
             db->Execute(QStringLiteral("DELETE FROM OPR"), platform::dbFailOnError);
             return folder + QStringLiteral("2041.hsd");
         },
         -11, QStringLiteral("本账套无操作员！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.prepare();
        CLoginSession session;
        // One scripted answer for the one message box expected.
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_FALSE(session.Open(path, QString(), true, QStringLiteral("hsd")));
        EXPECT_FALSE(session.IsOpen());
        // ASSERT, because the next line takes the first element. A failure here ends the whole
        // test, and the rows after it don't run.
        ASSERT_EQ(boxes.Shown().size(), 1);
        const QString shown = boxes.Shown()[0].text;
        // With a reason, the text must be the message, a line break and somewhere after it the
        // database's words, such as "malformed". Without one the comparison is exact, so an
        // unexpected second line fails too.
        if (c.reason)
            EXPECT_TRUE(shown.startsWith(c.message + QLatin1Char('\n')) &&
                        shown.contains(QLatin1String(c.reason)))
                << shown.toStdString();
        else
            EXPECT_EQ(shown, c.message);

        // Without messages nothing is shown.
        CLoginSession quiet;
        // Has no answers to give; the path is the one prepared above, so the file is in the state
        // the first session left.
        platform::ScriptedMessageBoxes none;
        EXPECT_FALSE(quiet.Open(path, QString(), false, QStringLiteral("hsd")));
        EXPECT_TRUE(none.Shown().isEmpty());
    }
}

// ValidateYearFile completes the path in place: "2026" and "2026." both become "2026.hsd", while
// "2026.abc" stays and makes "abc" the session's extension.
TEST_F(LoginSessionTest, CompletesTheExtension) {
    const QString base = File().Folder() + QStringLiteral("2026");
    struct Case {
        QString given;
        QString expectedPath;
        QString expectedExt;
    } cases[] = {
        {base, base + QStringLiteral(".hsd"), QStringLiteral("hsd")},
        {base + QStringLiteral("."), base + QStringLiteral(".hsd"), QStringLiteral("hsd")},
        {base + QStringLiteral(".abc"), base + QStringLiteral(".abc"), QStringLiteral("abc")},
    };
    for (const Case &c : cases) {
        CLoginSession session;
        // Fails because of the empty path, but the default extension stays in the session, and the
        // completion below needs it. The result is ignored for that reason.
        session.Open(QString(), QString(), false, QStringLiteral("hsd")); // sets the extension
        QString path = c.given, folder;
        int year = 0;
        platform::ScriptedMessageBoxes boxes;
        // Only the completed path and the extension matter here, so the result isn't looked at.
        session.ValidateYearFile(path, folder, year, false);
        EXPECT_EQ(path, c.expectedPath);
        EXPECT_EQ(session.GetExtension(), c.expectedExt);
    }
}

TEST_F(LoginSessionTest, OpensWithTheGivenOrADefaultOperator) {
    File().AddOperator(QStringLiteral("105"), QStringLiteral("张三"), {QStringLiteral("0128")});
    // With 102 gone, 105 is the ordinary operator that the login without a number has to find
    // further down.
    Db().Execute(QStringLiteral("DELETE FROM OPR WHERE OPNO='102'"), platform::dbFailOnError);

    CLoginSession session;
    ASSERT_TRUE(session.Open(File().Path(), QStringLiteral("105"), true, QStringLiteral("hsd")));
    EXPECT_EQ(session.GetOperatorName(), QStringLiteral("张三"));
    EXPECT_EQ(session.GetYear(), 2026);
    // Compared as QDir, so a trailing slash in one of the two paths makes no difference.
    EXPECT_EQ(QDir(session.GetFolder()), QDir(File().Folder()));
    ASSERT_TRUE(session.LoadRights());
    // The rights text closes each code with a space, the last one included.
    EXPECT_EQ(session.GetRights(), QStringLiteral("0128 "));

    // No operator given: the first ordinary operator, else the administrator.
    ASSERT_TRUE(session.Open(File().Path(), QString(), false, QStringLiteral("hsd")));
    EXPECT_EQ(session.GetOperatorNo(), QStringLiteral("105"));
    // Removed through the fixture's connection; the session notices at its next Open, which picks
    // the operator anew.
    Db().Execute(QStringLiteral("DELETE FROM OPR WHERE OPNO='105'"), platform::dbFailOnError);
    ASSERT_TRUE(session.Open(File().Path(), QString(), false, QStringLiteral("hsd")));
    EXPECT_EQ(session.GetOperatorNo(), QStringLiteral("101"));
}

// What a restore or an import killed half-way left beside the year file (a hidden copy under
// construction with its WAL and shared memory) goes when the file is next opened; the files of
// a copy that still runs stay.
TEST_F(LoginSessionTest, OpeningRemovesWhatKilledCopiesLeftInTheFolder) {
    // A process that has run and ended gives a number that no longer belongs to a running copy.
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(gone.waitForStarted());
    // Read before waitForFinished, because QProcess gives 0 once the process has ended.
    const QString dead = QString::number(gone.processId());
    ASSERT_TRUE(gone.waitForFinished());
    // The part from '@' on is cut from a name the program makes itself, so the invented names
    // carry the ending it uses on this machine. Only the process number then tells killed from
    // running.
    const QString ours = QFileInfo(TemporaryDatabasePath(File().Folder(), "2026.hsd")).fileName();
    const QString host = ours.mid(ours.indexOf('@'));
    const QStringList killed{".2026.hsd.new-" + dead + "-1" + host,
                             ".2026.hsd.new-" + dead + "-1" + host + "-wal",
                             ".2026.hsd.new-" + dead + "-1" + host + "-shm"};
    const QStringList running{".2026.hsd.new-1-2" + host,
                              ".2026.hsd.new-1-2" + host + "-wal"}; // process 1 runs
    for (const QString &name : killed + running) {
        QFile f(QDir(File().Folder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    CLoginSession session;
    ASSERT_TRUE(session.Open(File().Path(), QStringLiteral("101"), false, QStringLiteral("hsd")));
    // The names begin with a dot, and entryList leaves such files out unless QDir::Hidden is
    // given.
    QStringList left =
        QDir(File().Folder()).entryList({QStringLiteral(".*.new-*")}, QDir::Files | QDir::Hidden);
    // Lists are equal only in the same order, so both sides are sorted.
    left.sort();
    QStringList expected = running;
    expected.sort();
    EXPECT_EQ(left, expected);
}

// A year file another program holds in exclusive locking mode: the short wait, then "in use",
// instead of the database's own long wait for its lock. The wait's clock is the test's.
TEST_F(LoginSessionTest, AFileHeldByAnotherProgramIsInUseAfterAShortWait) {
    const QString path = File().Path();
    // The fixture's own connection would stand in the way of the exclusive lock.
    Db().Close();
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
    // In this locking mode SQLite keeps its lock after COMMIT until the connection closes. The
    // empty transaction is there just to take it.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Outlives the inner block because both halves put a clock on it; the block's end removes the
    // first clock before the second is set.
    CWindowServices windows;
    {
        testsupport::ScopedSteppedWaitClock clock(windows, 1000);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        CLoginSession session;
        // Set before Open, so that the wait inside it runs on the test's clock.
        session.m_pWindowServices = &windows;
        EXPECT_FALSE(session.Open(path, QStringLiteral("101"), true, QStringLiteral("hsd")));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("该文件正被其他程序使用，请稍后再试！")});
        // The session waited its full time and no longer, measured on the stepped clock.
        EXPECT_EQ(clock.NowMs(), kFileWaitMs);
    }
    sqlite3_close(holder);
    // Let go, the file opens at once.
    testsupport::ScopedSteppedWaitClock clock(windows, 1000);
    platform::ScriptedMessageBoxes boxes;
    CLoginSession session;
    session.m_pWindowServices = &windows;
    EXPECT_TRUE(session.Open(path, QStringLiteral("101"), true, QStringLiteral("hsd")));
    EXPECT_EQ(clock.Pauses(), 0);
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

// An unknown number must not fall back to a default operator the way an empty one does, hence the
// checks against both 101 and 102 at the end.
TEST_F(LoginSessionTest, UnknownOperatorLogsNobodyIn) {
    CLoginSession session;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(session.Open(File().Path(), QStringLiteral("999"), true, QStringLiteral("hsd")));
    EXPECT_FALSE(session.IsOpen());
    ASSERT_EQ(boxes.Texts(), QStringList{QStringLiteral("无此操作员！")});
    EXPECT_NE(session.GetOperatorNo(), QStringLiteral("101"));
    EXPECT_NE(session.GetOperatorNo(), QStringLiteral("102"));
}

// A plain substring search would accept "01" and "1 01" in "0001 0128 "; the table makes sure that
// only a whole code between the separators counts.
TEST_F(LoginSessionTest, RightsMatchWholeCodesWithoutExemptions) {
    struct Case {
        QString rights;
        QString code;
        bool expected;
    } cases[] = {
        {QStringLiteral("0001 0128 "), QStringLiteral("0128"), true},
        {QStringLiteral("0001 0128 "), QStringLiteral("0001"), true},
        {QStringLiteral("0001 "), QStringLiteral("0128"), false},
        {QStringLiteral("0001 0128 "), QStringLiteral("01"), false},   // part of a code
        {QStringLiteral("0001 0128 "), QStringLiteral("1 01"), false}, // across two codes
        {QStringLiteral("0001 0128 "), QString(), false},              // empty grants nothing
        {QString(), QStringLiteral("0001"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RightsTextHasCode(c.rights, c.code), c.expected)
            << c.rights.toStdString() << c.code.toStdString();

    // The module number is padded to two digits and put before the two of the function: 1 and "28"
    // give "0128".
    EXPECT_EQ(ModuleRightCode(1, QStringLiteral("28")), QStringLiteral("0128"));
    EXPECT_EQ(ModuleRightCode(4, QStringLiteral("14")), QStringLiteral("0414"));

    // The administrator holds only what PWR gives him.
    CLoginSession session;
    ASSERT_TRUE(session.Open(File().Path(), QStringLiteral("101"), false, QStringLiteral("hsd")));
    session.LoadRights();
    EXPECT_TRUE(session.HasRight(QStringLiteral("0001")));
    EXPECT_FALSE(session.HasRight(ModuleRightCode(1, QStringLiteral("28"))));
    EXPECT_FALSE(session.HasRight(QString()));
}

// The stored text changes only at a successful check: a wrong entry leaves "abc1", the right one
// replaces it with a hash, and later logins are checked against that hash.
TEST_F(LoginSessionTest, PlainPasswordIsReplacedByAHashAtLogin) {
    File().AddOperator(QStringLiteral("103"), QStringLiteral("李四"), {}, QStringLiteral("abc1"));
    CLoginSession session;
    ASSERT_TRUE(session.Open(File().Path(), QStringLiteral("103"), false, QStringLiteral("hsd")));

    EXPECT_FALSE(session.VerifyOperatorPassword(QStringLiteral("abc2")));
    EXPECT_EQ(ReadPsd(Db(), QStringLiteral("103")), QStringLiteral("abc1")); // a wrong entry changes nothing

    EXPECT_TRUE(session.VerifyOperatorPassword(QStringLiteral("abc1")));
    const QString stored = ReadPsd(Db(), QStringLiteral("103"));
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("abc1")));
    // The session's own copy must follow the new stored value, or it would go on holding the plain
    // password.
    EXPECT_EQ(session.GetOperatorPassword(), stored);

    // A new session reads the hash from the file. The right password still passes, while its
    // beginning "abc" and an empty entry fail.
    CLoginSession again;
    ASSERT_TRUE(again.Open(File().Path(), QStringLiteral("103"), false, QStringLiteral("hsd")));
    EXPECT_TRUE(again.VerifyOperatorPassword(QStringLiteral("abc1")));
    EXPECT_FALSE(again.VerifyOperatorPassword(QStringLiteral("abc")));
    EXPECT_FALSE(again.VerifyOperatorPassword(QString()));

    // An empty stored value: no password, only an empty entry.
    ASSERT_TRUE(again.Open(File().Path(), QStringLiteral("101"), false, QStringLiteral("hsd")));
    EXPECT_TRUE(again.VerifyOperatorPassword(QString()));
    EXPECT_FALSE(again.VerifyOperatorPassword(QStringLiteral("x")));
}

TEST_F(LoginSessionTest, HeaderTextsAndAdjacentYears) {
    Db().Execute(QStringLiteral("UPDATE SYSTAB SET NA='单位甲',MM=3"), platform::dbFailOnError);
    CLoginSession session;
    ASSERT_TRUE(session.Open(File().Path(), QStringLiteral("101"), false, QStringLiteral("hsd")));
    EXPECT_EQ(session.GetUnitName(), QStringLiteral("单位甲"));
    EXPECT_EQ(session.GetClosedMonthText(), QStringLiteral("03"));
    // Changed behind the open session: without the reload flag it still answers "03" from what it
    // read before, with the flag it reads the file again and gives "00".
    Db().Execute(QStringLiteral("UPDATE SYSTAB SET MM=0"), platform::dbFailOnError);
    EXPECT_EQ(session.GetClosedMonthText(false), QStringLiteral("03"));
    EXPECT_EQ(session.GetClosedMonthText(true), QStringLiteral("00"));

    // True asks for the year before, false for the year after. The path comes back empty until the
    // file exists, so 2025 is found only after it is created, and 2027 not at all.
    EXPECT_TRUE(session.GetAdjacentYearFilePath(true).isEmpty());
    File().CreateSibling(QStringLiteral("2025.hsd"), 2025);
    EXPECT_TRUE(session.GetAdjacentYearFilePath(true).endsWith(QStringLiteral("/2025.hsd")));
    EXPECT_TRUE(session.GetAdjacentYearFilePath(false).isEmpty());

    // A copy carries the login but not the open database.
    const CLoginSession copy(session);
    // IsOpen speaks of the login and stays true in the copy although its database is closed, so it
    // doesn't show that queries can be run.
    EXPECT_TRUE(copy.IsOpen());
    EXPECT_EQ(copy.GetOperatorNo(), QStringLiteral("101"));
    EXPECT_FALSE(copy.m_database.IsOpen());
    EXPECT_TRUE(copy.m_strDataRoot.isEmpty());
}

// The values are set to "keep" and 7 beforehand, so that a read that touches nothing can be told
// from one that stores an empty text or 0.
TEST(LoginSettingsTest, RoundTripAndMissingValues) {
    QTemporaryDir dir;
    // Sends the settings to a file in the temporary folder, so the user's real ones are neither
    // read nor changed.
    platform::SetRegistryFile(dir.filePath(QStringLiteral("registry.ini")));
    QString data = QStringLiteral("keep"), opno = QStringLiteral("keep"), root = QStringLiteral("keep");
    int mode = 7, style = 7;
    EXPECT_FALSE(
        ReadLoginSettings(data, opno, QStringLiteral("Tqhs"), QStringLiteral("A4.2"), root, mode, style));
    EXPECT_EQ(data, QStringLiteral("keep"));

    ASSERT_TRUE(WriteLoginSettings(QStringLiteral("/d/2026.hsd"), QStringLiteral("105"),
                                   QStringLiteral("Tqhs"), QStringLiteral("A4.2"), QStringLiteral("/d"), 1,
                                   3));
    ASSERT_TRUE(
        ReadLoginSettings(data, opno, QStringLiteral("Tqhs"), QStringLiteral("A4.2"), root, mode, style));
    EXPECT_EQ(data, QStringLiteral("/d/2026.hsd"));
    EXPECT_EQ(opno, QStringLiteral("105"));
    EXPECT_EQ(root, QStringLiteral("/d"));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(style, 3);

    // A missing value ends the reading; what came before it keeps its new value.
    platform::RegistryKey key;
    ASSERT_EQ(key.Open(LoginSettingsKey(QStringLiteral("Tqhs"), QStringLiteral("A4.2"))), platform::REG_OK);
    // Reading takes the operator before RootDir. With RootDir gone, opno is filled again with
    // "105", root stays "keep" and the call returns false.
    key.DeleteValue(QStringLiteral("RootDir"));
    data.clear();
    opno.clear();
    root = QStringLiteral("keep");
    EXPECT_FALSE(
        ReadLoginSettings(data, opno, QStringLiteral("Tqhs"), QStringLiteral("A4.2"), root, mode, style));
    EXPECT_EQ(opno, QStringLiteral("105"));
    EXPECT_EQ(root, QStringLiteral("keep"));
    // Takes the redirection back, since the file it points to vanishes with dir at the end of the
    // test.
    platform::SetRegistryFile(QString());
}

// A file of an earlier version keeps passwords in CHAR(10): the column is widened when the file
// is opened, so that the hash replacing a plain password fits.
TEST_F(LoginSessionTest, NarrowPasswordColumnIsWidenedAndThePlainPasswordRehashed) {
    // The table is built anew to get the narrow column, with one operator without a password and
    // one with a plain one.
    Db().Execute(QStringLiteral("DROP TABLE OPR"), platform::dbFailOnError);
    Db().Execute(QStringLiteral("CREATE TABLE OPR(OPNO CHAR(3),NA CHAR(8),PSD CHAR(10))"),
                 platform::dbFailOnError);
    Db().Execute(QStringLiteral("INSERT INTO OPR(OPNO,NA,PSD) VALUES('101','管理员','')"),
                 platform::dbFailOnError);
    Db().Execute(QStringLiteral("INSERT INTO OPR(OPNO,NA,PSD) VALUES('103','李四','abc1')"),
                 platform::dbFailOnError);

    CLoginSession session;
    ASSERT_TRUE(session.Open(File().Path(), QStringLiteral("103"), false, QStringLiteral("hsd")));
    EXPECT_TRUE(session.VerifyOperatorPassword(QStringLiteral("abc1")));
    // Closed first, so that the checks below read the file through a connection of their own.
    session.CloseDatabase();

    platform::Database db;
    db.Open(File().Path());
    const platform::TableDef def = db.GetTableDef(QStringLiteral("OPR"));
    // ASSERT, as the fields are taken by index below. Widening must keep the number and order of
    // the columns.
    ASSERT_EQ(def.fields.size(), 3);
    EXPECT_EQ(def.fields[0].name, QStringLiteral("OPNO"));
    EXPECT_EQ(def.fields[1].name, QStringLiteral("NA"));
    EXPECT_EQ(def.fields[2].name.toUpper(), QStringLiteral("PSD"));
    EXPECT_EQ(def.fields[2].size, CLoginSession::kPasswordColumnSize);
    EXPECT_TRUE(IsPasswordHash(ReadPsd(db, QStringLiteral("103"))));
    // An empty password stays empty through the widening; it is neither lost nor turned into a
    // hash.
    EXPECT_EQ(ReadPsd(db, QStringLiteral("101")), QString());

    CLoginSession again;
    ASSERT_TRUE(again.Open(File().Path(), QStringLiteral("103"), false, QStringLiteral("hsd")));
    EXPECT_TRUE(again.VerifyOperatorPassword(QStringLiteral("abc1")));
    EXPECT_FALSE(again.VerifyOperatorPassword(QStringLiteral("abc2")));
}

// Both ways of setting the operator, Open and SetPathAndOperator, must drop the blanks around the
// number, and the label is built from the trimmed one.
TEST_F(LoginSessionTest, OperatorNumberIsTrimmed) {
    CLoginSession session;
    ASSERT_TRUE(session.Open(File().Path(), QStringLiteral(" 101 "), false, QStringLiteral("hsd")));
    EXPECT_EQ(session.GetOperatorNo(), QStringLiteral("101"));
    EXPECT_TRUE(session.GetOperatorLabel().endsWith(QStringLiteral("(101)")));
    session.SetPathAndOperator(File().Path(), QStringLiteral("102 "));
    EXPECT_EQ(session.GetOperatorNo(), QStringLiteral("102"));
}
