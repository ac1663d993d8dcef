// The standard interface over a whole year file: an export read back into another year file of
// the same year gives the same chart, currencies, balances, vouchers, calendar and closed month;
// the files are GBK with CR LF; damaged description and data files are refused with their line
// number and leave the open file as it was.
#include "admin/StandardInterface.h"
#include "accounting/Currencies.h"
#include "accounting/OpeningBalance.h"
#include "accounting/VoucherRecord.h"
#include "app/BusinessMonths.h"
#include "app/LoginSession.h"
#include "app/VersionStamp.h"
#include "books/LedgerQueries.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/accounting/OpeningSave.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RecordedLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using platform::ScriptedMessageBoxes;

// The version stamp of the program that imports.
const QString kStamp = QStringLiteral("会计软件（A4.2版）");

class StandardInterfaceTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        File().AddOperator("104", "复核甲", {"0117"});
        m_folder = File().Folder() + QStringLiteral("exchange");
        QDir().mkpath(m_folder);
        Exec("Update SysTab Set NA='第一 中学'");
        // Late business months: the calendar must travel with the data.
        Exec("Update SysCsTab Set CsVal='20260326' Where Cs=4 And CsN=3");
        Exec("Update SysCsTab Set CsVal='20261225' Where Cs=4 And CsN=13");
        ASSERT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
        AddSubject("1001", "现金");
        AddSubject("1001-0", "零号");
        AddSubject("1001-12", "备用金");
        AddSubject("1002", "银行");
        AddSubject("1002-1", "美元户", "2", "0002");
        AddSubject("1201", "材料", "1", "吨");
        AddSubject("4001", "收入");
        ASSERT_TRUE(
            OpeningStored("1001-0", 1, Quantity::FromDouble(0), Amount::FromDouble(100.25), "101", Db()));
        ASSERT_TRUE(
            OpeningStored("4001", -1, Quantity::FromDouble(0), Amount::FromDouble(100.25), "101", Db()));
        AddVoucher("01", "0001", {{"1001-12", 30.10}, {"4001", -30.10}});
        AddVoucher("04", "0001", {{"1201", 12.5}, {"1001-0", -12.5}});
        QString message;
        ASSERT_TRUE(CVoucherRecord::Review(message, "01", "0001", Db(), "104", {})) << message.toStdString();
        Exec("Update SysTab Set MM=2");
        // A second year file in its own folder, with data of its own that the import replaces.
        m_targetFolder = File().Folder() + QStringLiteral("target/");
        QDir().mkpath(m_targetFolder);
        {
            platform::Database target;
            CreateYearFileAt(target, m_targetFolder + "2026.hsd", 2026, {&m_zw});
            target.Execute("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                           "Values('9999','旧科目',1,'0','0','','0',0,0,'','','')");
            // The account set's own reviewer, whom the import keeps.
            target.Execute("Insert Into OPR(OPNO,NA,PSD) Values('104','复核甲','')");
            target.Execute("Insert Into PWR(OPNO,PWR) Values('104','0117')");
        }
        ASSERT_TRUE(m_login.Open(m_targetFolder + "2026.hsd", "101", false, "hsd"));
    }
    void TearDown() override {
        m_login.CloseDatabase();
        AccountingFixture::TearDown();
    }
    bool Export() {
        return ExportStandardInterface(Db(), 2026, m_folder, CExchangeSoftware{"会计软件", "A4.2"}, {&m_zw});
    }
    ExchangeImportResult Import() {
        return ImportStandardInterface(m_login, m_folder, {&m_zw}, kStamp, m_log);
    }
    // What the import carries, row by row, sorted, one row a line.
    static std::string Contents(platform::Database &db) {
        QStringList rows;
        const char *queries[] = {
            "Select KNO,NA,CLAS,FZ,FZN From SUBT",
            "Select WNO,NA From WBT",
            "Select KNO,F,MY,NU,TT,MK,T From P0 Where CER=''",
            "Select P0.TT,P0.CER,P0.KNO,P0.F,P0.MY,P0.NU,P0.MRY,P0.MK,P0.T From P0 Where CER<>''",
            "Select CsN,CsVal From SysCsTab Where Cs=4",
            "Select rtrim(NA),MM From SysTab",
            "Select OPNO,PWR From PWR Where OPNO='104'",
        };
        for (const char *sql : queries) {
            platform::Recordset rs(&db);
            for (rs.Open(QString::fromUtf8(sql)); !rs.IsEOF(); rs.MoveNext()) {
                QStringList cells{QString::fromUtf8(sql).mid(7, 12)};
                for (int i = 0; i < rs.GetFieldCount(); ++i)
                    cells << rs.GetText(i).trimmed();
                rows << cells.join('|');
            }
        }
        rows.sort();
        return rows.join('\n').toStdString();
    }
    QString Path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    QString m_folder, m_targetFolder;
    CLoginSession m_login;
    CRecordedLog m_log;
};

TEST_F(StandardInterfaceTest, RoundTripIntoAnotherYearFileGivesTheSameData) {
    ASSERT_TRUE(Export());
    const QByteArray description = ReadBytes(Path("Format.int"));
    // GBK text, every line ended by CR LF, the calendar with its closed flags.
    EXPECT_TRUE(description.contains(platform::ToGbk("[帐套]\r\n帐套名称=第一 中学\r\n")));
    EXPECT_TRUE(description.contains(platform::ToGbk("期间=3,20260326,20260331,0\r\n")));
    EXPECT_TRUE(description.contains(platform::ToGbk("期间=2,20260201,20260325,1\r\n")));
    EXPECT_TRUE(description.contains(platform::ToGbk("科目结构=4,2\r\n")));
    EXPECT_FALSE(QByteArray(description).replace("\r\n", "").contains('\n'));
    // 1001-0 is written apart from its parent 1001.
    const QString subjects = platform::FromGbk(ReadBytes(Path("会计科目.txt")));
    EXPECT_TRUE(subjects.contains("1001\t1\t现金\t资产\t借\t\t\r\n"));
    EXPECT_TRUE(subjects.contains("100100\t2\t零号\t"));
    EXPECT_TRUE(subjects.contains("100201\t2\t美元户\t资产\t借\t\t0002\r\n"));

    // The notice of who made and reviewed the vouchers, then the question.
    ScriptedMessageBoxes boxes({platform::IDOK, platform::IDYES});
    ASSERT_EQ(Import(), ExchangeImportResult::Imported) << boxes.Texts().join('\n').toStdString();
    EXPECT_TRUE(boxes.Texts().value(0).startsWith("导入的2张凭证均由"))
        << boxes.Texts().value(0).toStdString();
    EXPECT_TRUE(
        boxes.Texts().value(1).startsWith("单位名称：第一中学\n数据年度：2026\n原用软件：会计软件(A4.2)"));
    ASSERT_TRUE(m_login.m_database.IsOpen());
    // Blanks are no part of the description's values.
    const std::string expected =
        QString::fromStdString(Contents(Db())).replace("第一 中学", "第一中学").toStdString();
    EXPECT_EQ(Contents(m_login.m_database), expected);
    // No temporary file stays beside the year file.
    EXPECT_EQ(QDir(m_targetFolder).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
    // The new file carries the importing program's stamp: the next login asks no upgrade question.
    const YearFileStamp stamp = ReadYearFileStamp(m_login.m_database);
    EXPECT_EQ(stamp.nSource, 0);
    EXPECT_EQ(stamp.nFormat, kYearFileFormat);
    EXPECT_EQ(stamp.strProgram, kStamp);
}

// A unit name the account set's details can hold comes back whole; a longer one is refused
// before the question, never cut.
TEST_F(StandardInterfaceTest, UnitNameComesBackWholeOrIsRefused) {
    const QString fits = QStringLiteral("北京市海淀区某某街道社区卫生服务中心第二分部财务科");
    const QString tooLong = QString(41, QChar(0x6587));
    const std::string before = Contents(m_login.m_database);
    for (const QString &name : {tooLong, fits, QString(40, QChar(0x6587))}) {
        SCOPED_TRACE(name.toStdString());
        // The year file takes 40 characters: the longer name comes from other software.
        Db().Execute("Update SysTab Set NA=?", {name.left(40)}, platform::dbFailOnError);
        ASSERT_TRUE(Export());
        const QString description = platform::FromGbk(ReadBytes(Path("Format.int")));
        WriteBytes(
            Path("Format.int"),
            platform::ToGbk(QString(description).replace("单位名称=" + name.left(40), "单位名称=" + name)));
        ScriptedMessageBoxes boxes({platform::IDOK, platform::IDYES});
        if (name == tooLong) {
            EXPECT_EQ(Import(), ExchangeImportResult::Failed);
            ASSERT_EQ(boxes.Texts().size(), 1);
            EXPECT_TRUE(boxes.Texts().at(0).contains("单位名称")) << boxes.Texts().at(0).toStdString();
            EXPECT_EQ(Contents(m_login.m_database), before);
        } else {
            ASSERT_EQ(Import(), ExchangeImportResult::Imported) << boxes.Texts().join('\n').toStdString();
            EXPECT_EQ(QueryStringValue(m_login.m_database, "Select NA From SysTab"), name);
        }
    }
}

// Opening balances that do not balance are refused before the operator is asked anything.
TEST_F(StandardInterfaceTest, UnbalancedOpeningBalancesAreRefusedBeforeTheQuestion) {
    ASSERT_TRUE(Export());
    QList<QByteArray> lines = ReadBytes(Path("余额.txt")).split('\n');
    for (QByteArray &line : lines) {
        if (line.startsWith("2026\t1\t100100\t")) {
            QList<QByteArray> fields = line.split('\t');
            fields[17] = "100.26";
            line = fields.join('\t');
        }
    }
    WriteBytes(Path("余额.txt"), lines.join('\n'));
    const std::string before = Contents(m_login.m_database);
    ScriptedMessageBoxes boxes({platform::IDYES});
    EXPECT_EQ(Import(), ExchangeImportResult::Failed);
    ASSERT_FALSE(boxes.Texts().isEmpty());
    EXPECT_TRUE(boxes.Texts().at(0).contains("年初余额借贷不平")) << boxes.Texts().at(0).toStdString();
    EXPECT_FALSE(boxes.Texts().join('\n').contains("继续吗")) << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(Contents(m_login.m_database), before);
    EXPECT_EQ(QDir(m_targetFolder).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(StandardInterfaceTest, ClosedMonthFollowsTheCalendarLines) {
    ASSERT_TRUE(Export());
    QString description = platform::FromGbk(ReadBytes(Path("Format.int")));
    const int from = int(description.indexOf("期间数=12"));
    const int to = int(description.indexOf("[科目]"));
    struct Case {
        const char *calendar;
        int closed;
    };
    const Case cases[] = {
        {"期间数=0\r\n", 0}, // no month listed is no month closed
        {"期间数=3\r\n期间=1,20260101,20260131,1\r\n期间=2,20260201,20260228,1\r\n期间=3,20260301,20260331,"
         "0\r\n",
         2},
        {"期间数=2\r\n期间=13,20260101,20260131,1\r\n期间=1,20260101,20260131,1\r\n", 1},
        {"期间数=1\r\n期间=2,20260201,20260228,1\r\n", 0},
    };
    for (const Case &c : cases) {
        const QString text = description.left(from) + QString::fromUtf8(c.calendar) + description.mid(to);
        WriteBytes(Path("Format.int"), platform::ToGbk(text));
        ScriptedMessageBoxes boxes({platform::IDOK, platform::IDYES});
        ASSERT_EQ(Import(), ExchangeImportResult::Imported) << c.calendar;
        EXPECT_EQ(QueryIntValue(m_login.m_database, "Select MM From SysTab"), c.closed) << c.calendar;
    }
}

TEST_F(StandardInterfaceTest, DamagedFilesAreRefusedWithTheirLineAndChangeNothing) {
    ASSERT_TRUE(Export());
    struct Case {
        const char *file;
        int line;             // 1-based line replaced; 0 appends
        const char *text;     // the line written there
        const char *expected; // part of the message
    };
    const Case cases[] = {
        {"Format.int", 3, "单位名称", "Format.int第3行"},
        {"Format.int", 10, "期间数=13", "Format.int第10行"},
        {"Format.int", 13, "期间=2,20260231,20260325,1", "Format.int第13行"},
        {"Format.int", 14, "期间=3,20260326,20260430", "Format.int第14行"},
        {"Format.int", 15, "期间=4,20260501,20260430,0", "Format.int第15行"},
        {"Format.int", 0, "[other", "Format.int第"},
        {"会计科目.txt", 2, "10A1\t1\t错误\t资产\t借\t\t", "会计科目.txt第2行"},
        {"会计科目.txt", 3, "1001\t1\t现金\t资产\t借\t", "会计科目.txt第3行"},
        {"会计科目.txt", 4, "10011\t2\t半级\t资产\t借\t\t", "会计科目.txt第4行"},
        {"会计科目.txt", 5, "1001\t1\t重复\t资产\t借\t\t", "会计科目.txt第5行"},
        {"会计科目.txt", 0, "1003\t1\t单位太长\t资产\t借\t一二三四五六\t", "会计科目.txt第8行"},
        {"凭证.txt", 1, "01\t20260110\t\t0001\t摘要\t100112\t\t0\t0\t30.10\t30.10\t0\t0\t102\t101\t101\t0\t1",
         "凭证.txt第1行"},
    };
    const std::string before = Contents(m_login.m_database);
    for (const Case &c : cases) {
        const QString path = Path(QString::fromUtf8(c.file));
        const QByteArray original = ReadBytes(path);
        QStringList lines = platform::FromGbk(original).split("\r\n");
        if (lines.last().isEmpty())
            lines.removeLast();
        if (c.line == 0)
            lines << QString::fromUtf8(c.text);
        else
            lines[c.line - 1] = QString::fromUtf8(c.text);
        WriteBytes(path, platform::ToGbk(lines.join("\r\n") + "\r\n"));
        ScriptedMessageBoxes boxes({platform::IDYES});
        EXPECT_EQ(Import(), ExchangeImportResult::Failed) << c.file << c.line;
        EXPECT_TRUE(boxes.Texts().join('\n').contains(QString::fromUtf8(c.expected)))
            << c.file << c.line << boxes.Texts().join('\n').toStdString();
        EXPECT_EQ(Contents(m_login.m_database), before) << c.file << c.line;
        WriteBytes(path, original);
    }
    EXPECT_EQ(QDir(m_targetFolder).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(StandardInterfaceTest, RefusalsBeforeAnyQuestion) {
    struct Case {
        const char *description;
        const char *expected;
    };
    const Case cases[] = {
        {nullptr, "下无格式文件"},
        {"[会计月历]\r\n期间数=0\r\n", "格式文件中无帐套信息!"},
        {"[帐套]\r\n单位名称=甲\r\n", "格式文件中无年度信息!"},
        {"[帐套]\r\n会计年度=2025\r\n", "格式文件中的数据年度为：2025,与当前数据文件年度不一致!"},
    };
    const std::string before = Contents(m_login.m_database);
    for (const Case &c : cases) {
        QFile::remove(Path("Format.int"));
        if (c.description)
            WriteBytes(Path("Format.int"), platform::ToGbk(QString::fromUtf8(c.description)));
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(Import(), ExchangeImportResult::Failed);
        EXPECT_TRUE(boxes.Texts().value(0).contains(QString::fromUtf8(c.expected))) << c.expected;
        EXPECT_EQ(boxes.Texts().size(), 1);
    }
    // "2026年" counts by its first four characters; No keeps the file.
    ASSERT_TRUE(Export());
    QByteArray description = ReadBytes(Path("Format.int"));
    WriteBytes(Path("Format.int"),
               description.replace(platform::ToGbk("会计年度=2026"), platform::ToGbk("会计年度=2026年")));
    ScriptedMessageBoxes boxes({platform::IDOK, platform::IDNO});
    EXPECT_EQ(Import(), ExchangeImportResult::Declined);
    EXPECT_EQ(Contents(m_login.m_database), before);
}

TEST_F(StandardInterfaceTest, ExportRefusesCodesAndTextsThatWouldNotComeBack) {
    struct Case {
        const char *code;
        const char *name;
    };
    const Case cases[] = {{"1001-01", "前导零"}, {"1A01", "字母"}, {"1003", "名称\t含制表符"}};
    for (const Case &c : cases) {
        AddSubject(QString::fromUtf8(c.code), QString::fromUtf8(c.name));
        QFile::remove(Path("Format.int"));
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(Export()) << c.code;
        EXPECT_TRUE(boxes.Texts().value(0).contains(QString::fromUtf8(c.code))) << c.code;
        // Without a description the half-written folder cannot be imported.
        EXPECT_FALSE(QFile::exists(Path("Format.int")));
        Db().Execute(QStringLiteral("Delete From SUBT Where KNO=?"), {QString::fromUtf8(c.code)});
    }
}

// A folder cut short or damaged anywhere is refused with the file and line before the operator
// is asked, and the open file stays as it was: a description cut before [凭证] or inside
// [会计月历] once replaced the year file with one that held only the chart or the calendar.
TEST_F(StandardInterfaceTest, IncompleteFoldersAreRefusedBeforeAnythingIsBuilt) {
    const auto cutBefore = [this](const char *marker) {
        const QByteArray bytes = ReadBytes(Path("Format.int"));
        WriteBytes(Path("Format.int"), bytes.left(bytes.indexOf(platform::ToGbk(QString::fromUtf8(marker)))));
    };
    const auto replaceIn = [this](const char *file, const QByteArray &from, const QByteArray &to) {
        QByteArray bytes = ReadBytes(Path(QString::fromUtf8(file)));
        ASSERT_TRUE(bytes.contains(from)) << file;
        WriteBytes(Path(QString::fromUtf8(file)), bytes.replace(from, to));
    };
    struct Case {
        const char *what;
        std::function<void()> damage;
        const char *expected;
    };
    const Case cases[] = {
        {"cut before [凭证]", [&] { cutBefore("[凭证]"); }, "Format.int第40行：文件在此行结束，缺少[凭证]段"},
        {"cut inside [会计月历]", [&] { cutBefore("期间=6,"); },
         "Format.int第15行：文件在此行结束，缺少[科目]段"},
        {"calendar short of its count",
         [&] { replaceIn("Format.int", platform::ToGbk("期间=12,20261201,20261225,0\r\n"), ""); },
         "Format.int第10行：期间数为12，而期间行有11行"},
        {"cut inside a line",
         [&] {
             const QByteArray bytes = ReadBytes(Path("Format.int"));
             WriteBytes(Path("Format.int"), bytes.left(bytes.indexOf(platform::ToGbk("期间=12,")) + 12));
         },
         "Format.int不完整：最后一行（第22行）没有换行符"},
        {"a field line missing",
         [&] { replaceIn("Format.int", platform::ToGbk("字段=科目单位,5,2\r\n"), ""); },
         "Format.int第27行：字段数为7，而“字段”行有6行"},
        {"levels and structure differ",
         [&] { replaceIn("Format.int", platform::ToGbk("科目级数=2"), platform::ToGbk("科目级数=3")); },
         "Format.int第26行：科目级数为3，而科目结构有2级"},
        {"a data file missing", [&] { QFile::remove(Path("余额.txt")); }, "所指的数据文件不存在"},
        {"a bare module section", [&] { cutBefore("文件名=余额.txt"); },
         "Format.int第62行：[余额]段中没有“字段数”"},
        {"a data file cut inside its last line",
         [&] {
             const QByteArray bytes = ReadBytes(Path("凭证.txt"));
             WriteBytes(Path("凭证.txt"), bytes.left(bytes.size() - 5));
         },
         "凭证.txt不完整：最后一行（第4行）没有换行符"},
        {"bad bytes inside 现金",
         [&] {
             const QByteArray cash = platform::ToGbk(QStringLiteral("现金"));
             replaceIn("会计科目.txt", "\t" + cash + "\t",
                       "\t" + cash.left(2) + "\xFF\xFF" + cash.mid(2) + "\t");
         },
         "会计科目.txt第1行第3个字段含有不能识别的字节"},
        {"bad bytes in the description",
         [&] {
             replaceIn("Format.int", platform::ToGbk("单位名称="), platform::ToGbk("单位名称=") + "\x81\x7F");
         },
         "Format.int第3行"},
    };
    const std::string before = Contents(m_login.m_database);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Export());
        c.damage();
        ScriptedMessageBoxes boxes({platform::IDYES});
        EXPECT_EQ(Import(), ExchangeImportResult::Failed);
        // Refused before the question: one message, naming the file and the line.
        ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join('\n').toStdString();
        EXPECT_TRUE(boxes.Texts().at(0).contains(QString::fromUtf8(c.expected)))
            << boxes.Texts().at(0).toStdString();
        EXPECT_TRUE(boxes.Texts().at(0).contains("当前数据文件未被改变"))
            << boxes.Texts().at(0).toStdString();
        EXPECT_EQ(Contents(m_login.m_database), before);
        EXPECT_FALSE(QFile::exists(ImportSafetyCopyPath(m_login.m_database.GetName())));
    }
}

// Amounts are refused when they have more decimals than they are stored with, never rounded:
// a voucher of 0.005 on both sides once came in as 0.01 on both.
TEST_F(StandardInterfaceTest, AmountsWithMoreDecimalsThanStoredAreRefused) {
    struct Case {
        const char *file;
        std::function<QByteArray(QByteArray)> damage;
        const char *expected;
    };
    const Case cases[] = {
        {"凭证.txt",
         [](QByteArray bytes) {
             return bytes + platform::ToGbk(
                                "03\t20260327\t\t0009\t分\t100112\t\t0\t0\t0.005\t0\t0\t0\t101\t\t\t0\t0\r\n"
                                "03\t20260327\t\t0009\t分\t4001\t\t0\t0\t0\t0.005\t0\t0\t101\t\t\t0\t0\r\n");
         },
         "凭证.txt第5行：借方金额“0.005”的小数超过2位"},
        {"凭证.txt",
         [](QByteArray bytes) {
             return bytes + platform::ToGbk(
                                "03\t20260327\t\t0009\t分\t1201\t\t0\t0\t1\t0\t0.00001\t0\t101\t\t\t0\t0\r\n"
                                "03\t20260327\t\t0009\t分\t4001\t\t0\t0\t0\t1\t0\t0\t101\t\t\t0\t0\r\n");
         },
         "数量“0.00001”的小数超过4位"},
        {"余额.txt",
         [](QByteArray bytes) {
             QList<QByteArray> lines = bytes.split('\n');
             for (QByteArray &line : lines) {
                 if (line.startsWith("2026\t1\t100100\t")) {
                     QList<QByteArray> fields = line.split('\t');
                     fields[17] = "100.255";
                     line = fields.join('\t');
                 }
             }
             return lines.join('\n');
         },
         "本位币期初借方余额“100.255”的小数超过2位"},
    };
    const std::string before = Contents(m_login.m_database);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        ASSERT_TRUE(Export());
        const QString path = Path(QString::fromUtf8(c.file));
        WriteBytes(path, c.damage(ReadBytes(path)));
        ScriptedMessageBoxes boxes({platform::IDYES});
        EXPECT_EQ(Import(), ExchangeImportResult::Failed);
        EXPECT_TRUE(boxes.Texts().join('\n').contains(QString::fromUtf8(c.expected)))
            << boxes.Texts().join('\n').toStdString();
        EXPECT_EQ(Contents(m_login.m_database), before);
    }
}

// A refusal names the file that is wrong: an empty or cut chart file was refused with a message
// that named 余额.txt, whose codes it no longer held. A voucher cut short is refused by name.
TEST_F(StandardInterfaceTest, RefusalsNameTheFileAtFault) {
    const auto keepLines = [this](const char *file, int keep) {
        const QString path = Path(QString::fromUtf8(file));
        QStringList lines = platform::FromGbk(ReadBytes(path)).split("\r\n", Qt::SkipEmptyParts);
        lines = lines.mid(0, keep);
        WriteBytes(path, platform::ToGbk(lines.isEmpty() ? QString() : lines.join("\r\n") + "\r\n"));
    };
    struct Case {
        const char *what;
        std::function<void()> damage;
        const char *expected; // how the message starts
    };
    const Case cases[] = {
        {"an empty chart", [&] { keepLines("会计科目.txt", 0); }, "会计科目.txt中没有科目"},
        {"a chart cut at a line's end", [&] { keepLines("会计科目.txt", 5); }, "会计科目.txt中没有科目"},
        {"a voucher cut at a line's end", [&] { keepLines("凭证.txt", 3); },
         "凭证.txt第3行：从本行开始的凭证（期间04，凭证字“”，凭证号“0001”）借贷不平"},
    };
    const std::string before = Contents(m_login.m_database);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Export());
        c.damage();
        ScriptedMessageBoxes boxes({platform::IDYES});
        EXPECT_EQ(Import(), ExchangeImportResult::Failed);
        ASSERT_GE(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts().at(0).startsWith(QString::fromUtf8(c.expected)))
            << boxes.Texts().at(0).toStdString();
        EXPECT_EQ(Contents(m_login.m_database), before);
    }
}

// The description names data files inside the exchange folder only: a path reaching out of it
// (Format.int naming ../../../../etc/passwd had that file opened) is refused before any file is
// opened, even when the file it reaches would import.
TEST_F(StandardInterfaceTest, DataFilesOutsideTheFolderAreRefused) {
    ASSERT_TRUE(Export());
    const QString outside = File().Folder() + QStringLiteral("outside");
    QDir().mkpath(outside);
    ASSERT_TRUE(QFile::copy(Path("会计科目.txt"), outside + QStringLiteral("/会计科目.txt")));
    const QByteArray description = ReadBytes(Path("Format.int"));
    const QString cases[] = {
        QStringLiteral("../outside/会计科目.txt"),   outside + QStringLiteral("/会计科目.txt"),
        QStringLiteral("../../../../etc/passwd"),    QStringLiteral("sub/会计科目.txt"),
        QStringLiteral("..\\outside\\会计科目.txt"), QStringLiteral(".."),
    };
    const std::string before = Contents(m_login.m_database);
    for (const QString &name : cases) {
        SCOPED_TRACE(name.toStdString());
        QByteArray changed = description;
        changed.replace(platform::ToGbk("文件名=会计科目.txt"), platform::ToGbk("文件名=" + name));
        WriteBytes(Path("Format.int"), changed);
        ScriptedMessageBoxes boxes({platform::IDYES});
        EXPECT_EQ(Import(), ExchangeImportResult::Failed);
        ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join('\n').toStdString();
        EXPECT_TRUE(boxes.Texts().at(0).startsWith("Format.int第24行：数据文件名“" + name +
                                                   "”不是接口文件夹中的文件名"))
            << boxes.Texts().at(0).toStdString();
        EXPECT_EQ(Contents(m_login.m_database), before);
    }
}

// An import that would leave no voucher where the file has some asks first, and no is the answer
// that comes first: an empty voucher file once replaced five vouchers with none, "导入成功".
TEST_F(StandardInterfaceTest, AnImportWithoutVouchersOverVouchersAsksFirst) {
    ASSERT_TRUE(Export());
    {
        ScriptedMessageBoxes boxes({platform::IDOK, platform::IDYES});
        ASSERT_EQ(Import(), ExchangeImportResult::Imported);
    }
    const std::string withVouchers = Contents(m_login.m_database);
    WriteBytes(Path("凭证.txt"), QByteArray());
    struct Case {
        QList<int> answers;
        ExchangeImportResult result;
        int vouchers;
    };
    // The voucher reader's note that it found none, the first question, then the question.
    const Case cases[] = {
        {{platform::IDOK, platform::IDYES}, ExchangeImportResult::Declined, 2},
        {{platform::IDOK, platform::IDYES, platform::IDNO}, ExchangeImportResult::Declined, 2},
        {{platform::IDOK, platform::IDYES, platform::IDYES}, ExchangeImportResult::Imported, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answers.size());
        ScriptedMessageBoxes boxes(c.answers);
        EXPECT_EQ(Import(), c.result);
        ASSERT_GE(boxes.Shown().size(), 3);
        EXPECT_EQ(
            boxes.Shown()[2].text,
            QStringLiteral("导入的数据中没有凭证，当前数据文件中的2张凭证将全部被删除。\n仍要导入吗？"));
        EXPECT_EQ(boxes.Shown()[2].style & platform::MB_DEFMASK, unsigned(platform::MB_DEFBUTTON2));
        EXPECT_EQ(QueryIntValue(m_login.m_database, "Select Count(*) From CERDIR"), c.vouchers);
        if (c.result == ExchangeImportResult::Declined) {
            EXPECT_EQ(Contents(m_login.m_database), withVouchers);
        }
        EXPECT_EQ(QDir(m_targetFolder).entryList({".*.new-*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// The open file is kept whole beside itself before it is replaced, and the message names the
// copy; the identification code and the accountant stay the account set's, so that a later
// restore or upload still recognises it.
TEST_F(StandardInterfaceTest, ImportKeepsASafetyCopyAndTheAccountSetsMarks) {
    m_login.m_database.Execute("Update SysTab Set AN='SET-0042',KJ='会计甲'", platform::dbFailOnError);
    // A unit's link to its central account set: the central folder and its own unit row.
    m_login.m_database.Execute("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9100,1,'','D:/中心帐套')",
                               platform::dbFailOnError);
    m_login.m_database.Execute("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,3,'二分部','E:/分部')",
                               platform::dbFailOnError);
    const auto links = [this] {
        return QueryStringValue(m_login.m_database,
                                "Select rtrim(CsVal) From SysCsTab Where Cs=9100 And CsN=1") +
               QLatin1Char('|') +
               QueryStringValue(m_login.m_database,
                                "Select rtrim(CsNa)+','+rtrim(CsVal) From SysCsTab Where Cs=9101 And CsN=3");
    };
    const QString linksBefore = links();
    const std::string before = Contents(m_login.m_database);
    ASSERT_TRUE(Export());
    ScriptedMessageBoxes boxes({platform::IDOK, platform::IDYES});
    ASSERT_EQ(Import(), ExchangeImportResult::Imported) << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(QueryStringValue(m_login.m_database, "Select rtrim(AN)+'|'+rtrim(KJ) From SysTab"),
              QStringLiteral("SET-0042|会计甲"));
    EXPECT_EQ(links(), linksBefore);
    EXPECT_EQ(links(), QStringLiteral("D:/中心帐套|二分部,E:/分部"));
    const QString safety = ImportSafetyCopyPath(m_login.m_database.GetName());
    EXPECT_TRUE(boxes.Texts().last().contains(QDir::toNativeSeparators(safety)))
        << boxes.Texts().last().toStdString();
    platform::Database copy;
    copy.Open(safety);
    EXPECT_EQ(Contents(copy), before);
    // A second import keeps the file as it was just before it.
    const std::string imported = Contents(m_login.m_database);
    copy.Close();
    boxes.Answer(platform::IDOK).Answer(platform::IDYES);
    ASSERT_EQ(Import(), ExchangeImportResult::Imported);
    copy.Open(safety);
    EXPECT_EQ(Contents(copy), imported);
}

// Each month's balance table (posted lines only) as the books show it, one subject a line.
std::string MonthlyBalanceTables(platform::Database &db) {
    QList<CBookSubject> subjects;
    {
        platform::Recordset rs(&db);
        for (rs.Open("Select KNO,FZ From SUBT Order By KNO"); !rs.IsEOF(); rs.MoveNext())
            subjects.append({rs.GetText(0).trimmed(), rs.GetText(1).trimmed()});
    }
    QStringList rows;
    for (int month = 1; month <= 12; ++month) {
        QList<CSubjectSums> sums;
        int kind = 0;
        CBookLineRecord("P0").LoadSubjectSums(
            false, false, false, false, QString(), FormatBusinessMonthDate(&db, month, false),
            FormatBusinessMonthDate(&db, month, true), "P0", db, kind, subjects, sums);
        for (int i = 0; i < sums.size(); ++i) {
            const CSubjectSums &s = sums.at(i);
            rows << QStringLiteral("%1 %2: %3 %4 %5 %6 %7 %8")
                        .arg(QString::number(month), subjects.at(i).sCode, s.debitAmount.Text(),
                             s.debitQty.Text(), s.creditAmount.Text(), s.creditQty.Text(),
                             s.balanceAmount.Text(), s.balanceQty.Text());
        }
    }
    return rows.join('\n').toStdString();
}

// A year moved in keeps its posted vouchers, made by 102 and reviewed by 103, who is added: taken
// in unreviewed, they would stand in a month the import then closed, where they could never be
// reviewed, and the month's turnover would never reach the books.
TEST_F(StandardInterfaceTest, AClosedYearMovedInKeepsItsPostedVouchersAndItsBooks) {
    // January closed, its vouchers and one of February reviewed by 103; April's still open.
    Exec("Update SysTab Set MM=0");
    Exec("Insert Into PWR(OPNO,PWR) Values('103','0117')");
    AddVoucher("01", "0002", {{"1002-1", 56000}, {"4001", -56000}}, "104");
    AddVoucher("02", "0001", {{"1201", 7.5}, {"1001-12", -7.5}});
    for (const auto &[tt, cer] : {std::pair{"01", "0002"}, std::pair{"02", "0001"}}) {
        QString message;
        ASSERT_TRUE(CVoucherRecord::Review(message, tt, cer, Db(), "103", {})) << message.toStdString();
    }
    Exec("Update SysTab Set MM=1");
    ASSERT_TRUE(Export());
    // The new file knows operators 101 and 102 only.
    m_login.m_database.Execute("Delete From OPR Where OPNO='104'", platform::dbFailOnError);
    m_login.m_database.Execute("Delete From PWR Where OPNO='104'", platform::dbFailOnError);

    ScriptedMessageBoxes boxes({platform::IDOK, platform::IDYES});
    ASSERT_EQ(Import(), ExchangeImportResult::Imported) << boxes.Texts().join('\n').toStdString();
    platform::Database &target = m_login.m_database;
    const QString marks = "Select TT,CER,MK From CerDir Order By TT,CER";
    EXPECT_EQ(Column(marks), (QStringList{"01", "01", "02", "04"}));
    const auto rows = [](platform::Database &db, const QString &sql) {
        QStringList out;
        platform::Recordset rs(&db);
        for (rs.Open(sql); !rs.IsEOF(); rs.MoveNext())
            out << rs.GetText(0).trimmed() + '|' + rs.GetText(1).trimmed() + '|' + rs.GetText(2).trimmed();
        return out;
    };
    EXPECT_EQ(rows(target, marks), rows(Db(), marks));
    EXPECT_EQ(rows(target, "Select TT+CER,OPP,OPN From CerDir Order By TT,CER"),
              (QStringList{"010001|102|103", "010002|102|103", "020001|102|103", "040001|102|"}));
    EXPECT_EQ(QueryIntValue(target, "Select MM From SysTab"), 1);
    EXPECT_EQ(QueryStringValue(target, "Select NA From OPR Where OPNO='103'"), QStringLiteral("复核员"));
    EXPECT_EQ(MonthlyBalanceTables(target), MonthlyBalanceTables(Db()));
    EXPECT_EQ(boxes.Texts().value(0),
              "导入的4张凭证均由×××(102)制单；已过账的3张由复核员(103)复核，仍为已过账的凭证；"
              "未过账的1张导入后未复核。\n导入时将加入操作员103（复核员），没有口令和权限，"
              "需要时请系统管理员为其设置口令和权限。");
}

// An account set whose operator 102 was deleted gets him back as the maker of the imported
// vouchers and opening rows, without password or rights, and is told so; each operator the
// import adds is logged as the operator administration logs a new one, once the file that holds
// him is the open one. A declined import adds and logs nobody.
TEST_F(StandardInterfaceTest, OperatorsTheImportAddsAreToldAndLoggedOnceTheirFileIsOpen) {
    ASSERT_TRUE(Export());
    m_login.m_database.Execute("Delete From OPR Where OPNO='102'", platform::dbFailOnError);
    m_login.m_database.Execute("Delete From PWR Where OPNO='102'", platform::dbFailOnError);
    // Each row notes whether the open file held the operator it names as it was written.
    class OpenFileLog : public CLogWriter {
    public:
        explicit OpenFileLog(CLoginSession &login) : m_login(login) {}
        void Write(int nOpId, const QString &note) override {
            const QString opno = note.section('(', -1).chopped(1);
            rows << QStringLiteral("%1 %2 %3")
                        .arg(nOpId)
                        .arg(note)
                        .arg(QueryIntValue(m_login.m_database, "Select Count(*) From OPR Where OPNO=?",
                                           {opno}));
        }
        CLoginSession &m_login;
        QStringList rows;
    };
    OpenFileLog log(m_login);
    const QString operators = "Select Count(*) From OPR";
    const int before = QueryIntValue(m_login.m_database, operators);
    {
        ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK, platform::IDNO});
        EXPECT_EQ(ImportStandardInterface(m_login, m_folder, {&m_zw}, kStamp, log),
                  ExchangeImportResult::Declined);
        EXPECT_EQ(QueryIntValue(m_login.m_database, operators), before);
        EXPECT_TRUE(log.rows.isEmpty());
    }
    ScriptedMessageBoxes boxes; // every box answered with its default: the question's is yes
    ASSERT_EQ(ImportStandardInterface(m_login, m_folder, {&m_zw}, kStamp, log),
              ExchangeImportResult::Imported)
        << boxes.Texts().join('\n').toStdString();
    platform::Database &target = m_login.m_database;
    EXPECT_EQ(QueryStringValue(target, "Select NA+'|'+PSD From OPR Where OPNO='102'"),
              QStringLiteral("制单员|"));
    EXPECT_EQ(QueryIntValue(target, "Select Count(*) From PWR Where OPNO In ('102','103')"), 0);
    EXPECT_EQ(QueryStringValue(target, "Select Min(OPNO)+'|'+Max(OPNO) From P0"), QStringLiteral("102|102"));
    EXPECT_EQ(QueryStringValue(target, "Select Min(OPP)+'|'+Max(OPP) From CerDir"),
              QStringLiteral("102|102"));
    EXPECT_EQ(log.rows, (QStringList{"10 增加操作员：制单员(102) 1", "10 增加操作员：复核员(103) 1"}));
    ASSERT_GE(boxes.Texts().size(), 2);
    EXPECT_EQ(boxes.Texts().at(0),
              "导入时将加入操作员102（制单员），没有口令和权限，需要时请系统管理员为其设置口令和权限。");
    EXPECT_TRUE(boxes.Texts().at(1).startsWith("导入的2张凭证均由制单员(102)制单"))
        << boxes.Texts().at(1).toStdString();
    EXPECT_TRUE(boxes.Texts().at(1).endsWith("导入时将加入操作员103（复核员），没有口令和权限，"
                                             "需要时请系统管理员为其设置口令和权限。"))
        << boxes.Texts().at(1).toStdString();
}

// The same folder imported twice gives the same makers and reviewers: the second import finds
// the 103 the first one added, and the file's own operator codes count neither time.
TEST_F(StandardInterfaceTest, AFolderImportedTwiceGivesTheSameMakersAndReviewers) {
    // 103 made one voucher and reviewed another here; the account set imported into has no 103.
    AddVoucher("05", "0001", {{"1201", 7.5}, {"1001-12", -7.5}}, "103");
    AddVoucher("06", "0001", {{"1201", 2.5}, {"1001-12", -2.5}});
    for (const auto &[tt, reviewer] : {std::pair{"05", "104"}, std::pair{"06", "103"}}) {
        QString message;
        ASSERT_TRUE(CVoucherRecord::Review(message, tt, "0001", Db(), reviewer, {})) << message.toStdString();
    }
    ASSERT_TRUE(Export());
    QList<QStringList> imports;
    for (int i = 0; i < 2; ++i) {
        ScriptedMessageBoxes boxes; // every box answered with its default: the question's is yes
        ASSERT_EQ(Import(), ExchangeImportResult::Imported) << boxes.Texts().join('\n').toStdString();
        QStringList people;
        platform::Recordset rs(&m_login.m_database);
        for (rs.Open("Select TT,CER,OPP,OPN,MK From CerDir Order By TT,CER"); !rs.IsEOF(); rs.MoveNext())
            people << rs.GetText(0).trimmed() + rs.GetText(1).trimmed() + '|' + rs.GetText(2).trimmed() +
                          '|' + rs.GetText(3).trimmed() + '|' + rs.GetText(4).trimmed();
        imports << people;
    }
    EXPECT_EQ(imports.at(0).join(' ').toStdString(),
              "010001|102|103|4 040001|102||0 050001|102|103|4 060001|102|103|4");
    EXPECT_EQ(imports.at(1).join(' ').toStdString(), imports.at(0).join(' ').toStdString());
}

// No closed month holds an unreviewed voucher: the closed month stops before the first month that
// holds one, and the closing message says so.
TEST_F(StandardInterfaceTest, AClosedMonthHoldsNoUnreviewedVoucher) {
    struct Case {
        const char *tt;   // month of an unreviewed voucher added to the set closed to month 2
        int closed;       // closed month after the import
        const char *note; // part of the closing message; nullptr: none
    };
    const Case cases[] = {
        {"01", 0, "格式文件中已结账至第2个业务月，但第1个业务月有未复核的凭证，现各月均未结账"},
        {"02", 1, "但第2个业务月有未复核的凭证，现只结账至第1个业务月"},
        {"04", 2, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tt);
        Exec("Update SysTab Set MM=0");
        Exec("Delete From P0 Where CER='0009'");
        Exec("Delete From CerDir Where CER='0009'");
        AddVoucher(c.tt, "0009", {{"1201", 1}, {"4001", -1}});
        Exec("Update SysTab Set MM=2");
        ASSERT_TRUE(Export());
        ScriptedMessageBoxes boxes({platform::IDOK, platform::IDYES});
        ASSERT_EQ(Import(), ExchangeImportResult::Imported) << boxes.Texts().join('\n').toStdString();
        EXPECT_EQ(QueryIntValue(m_login.m_database, "Select MM From SysTab"), c.closed);
        EXPECT_EQ(QueryIntValue(m_login.m_database, "Select Count(*) From CerDir Where MK<>'4' And TT<=?",
                                {QStringLiteral("%1").arg(c.closed, 2, 10, QLatin1Char('0'))}),
                  0);
        const QString closing = boxes.Texts().value(boxes.Texts().size() - 1);
        EXPECT_TRUE(closing.startsWith("标准接口数据导入成功")) << closing.toStdString();
        EXPECT_EQ(closing.contains("未复核"), c.note != nullptr) << closing.toStdString();
        if (c.note) {
            EXPECT_TRUE(closing.contains(QString::fromUtf8(c.note))) << closing.toStdString();
        }
    }
}

// A voucher file cut at a line's end passes every check of its own; the balance file's turnover
// shows what it lacks. The question then names the difference and its first answer is no; a
// folder whose files agree is asked nothing new.
TEST_F(StandardInterfaceTest, AVoucherFileCutAtALineEndIsNamedInTheQuestion) {
    QString message;
    ASSERT_TRUE(CVoucherRecord::Review(message, "04", "0001", Db(), "104", {})) << message.toStdString();
    const QString question =
        QStringLiteral("单位名称：第一中学\n数据年度：2026\n原用软件：会计软件(A4.2)\n\n");
    const QString proceed = QStringLiteral("导入此数据时,将先删除当前年度数据文件中的数据,继续吗?");
    struct Case {
        int keep;            // lines of 凭证.txt kept; 0 keeps them all
        QStringList caution; // parts of the question's new lines; empty: none
    };
    const Case cases[] = {
        {2,
         {"余额.txt中的本期发生额与凭证.txt中已过账凭证的合计不一致：3个科目共3个科目月份不同，例如：\n",
          "\n  科目1001，第4月贷方：余额.txt为12.50，凭证为0.00\n",
          "\n  科目1001-0，第4月贷方：余额.txt为12.50，凭证为0.00\n",
          "\n  科目1201，第4月借方：余额.txt为12.50，凭证为0.00\n", "凭证.txt可能不完整"}},
        {0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keep);
        ASSERT_TRUE(Export());
        if (c.keep > 0) {
            const QStringList lines = platform::FromGbk(ReadBytes(Path("凭证.txt"))).split("\r\n");
            ASSERT_GT(lines.size(), c.keep + 1);
            WriteBytes(Path("凭证.txt"), platform::ToGbk(lines.mid(0, c.keep).join("\r\n") + "\r\n"));
        }
        const std::string before = Contents(m_login.m_database);
        ScriptedMessageBoxes boxes; // every box answered with its default
        const ExchangeImportResult result = Import();
        // The notice of who made and reviewed the vouchers, then the question.
        ASSERT_GE(boxes.Shown().size(), 2);
        EXPECT_TRUE(boxes.Shown().first().text.startsWith("导入的"))
            << boxes.Shown().first().text.toStdString();
        const platform::ShownMessage &asked = boxes.Shown().at(1);
        EXPECT_TRUE(asked.text.startsWith(question)) << asked.text.toStdString();
        EXPECT_TRUE(asked.text.endsWith(proceed)) << asked.text.toStdString();
        if (c.caution.isEmpty()) {
            EXPECT_EQ(asked.text, question + proceed);
            EXPECT_EQ(asked.style & platform::MB_DEFMASK, 0u);
            EXPECT_EQ(result, ExchangeImportResult::Imported);
        } else {
            for (const QString &part : c.caution)
                EXPECT_TRUE(asked.text.contains(part)) << asked.text.toStdString();
            EXPECT_EQ(asked.style & platform::MB_DEFMASK, unsigned(platform::MB_DEFBUTTON2));
            EXPECT_EQ(result, ExchangeImportResult::Declined);
            EXPECT_EQ(Contents(m_login.m_database), before);
            EXPECT_EQ(QDir(m_targetFolder).entryList({".*.new-*"}, QDir::Files | QDir::Hidden),
                      QStringList());
        }
    }
}

// The import checks the operator's right itself: the disabled command is not the only guard.
TEST_F(StandardInterfaceTest, OnlyTheAdministratorMayImport) {
    ASSERT_TRUE(Export());
    const std::string before = Contents(m_login.m_database);
    m_login.CloseDatabase();
    ASSERT_TRUE(m_login.Open(m_targetFolder + "2026.hsd", "104", false, "hsd"));
    ScriptedMessageBoxes boxes({platform::IDYES});
    EXPECT_EQ(Import(), ExchangeImportResult::Failed);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts().at(0).contains("系统管理员")) << boxes.Texts().at(0).toStdString();
    EXPECT_EQ(Contents(m_login.m_database), before);
}

// Run as a child process by the test below: imports the two folders in turn until killed,
// stopping once before its first replacement when asked.
TEST(StandardInterfaceChild, ImportUntilKilled) {
    const QString path = qEnvironmentVariable("TQ_EXCHANGE_IMPORT_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    const QStringList folders = qEnvironmentVariable("TQ_EXCHANGE_IMPORT_FOLDERS").split('|');
    const bool stop = qEnvironmentVariableIsSet("TQ_EXCHANGE_IMPORT_STOP");
    CZwDataType zw;
    CLoginSession login;
    ASSERT_TRUE(login.Open(path, "101", false, "hsd"));
    CRecordedLog log;
    ScriptedMessageBoxes boxes; // every question answered with its default, Yes
    testsupport::SignalParent("started");
    for (int round = 0;; ++round) {
        ImportStandardInterface(login, folders.at(round % 2), {&zw}, QStringLiteral("会计软件（A4.2版）"),
                                log, [&](const QString &step) {
                                    if (stop && round == 0 && step.contains(QStringLiteral("替换"))) {
                                        testsupport::SignalParent("replacing");
                                        testsupport::WaitForParent();
                                    }
                                });
        testsupport::SignalParent("imported");
    }
}

// An import killed at any moment leaves the year file whole: as it was, or as one of the
// imports made it; what the killed copy built is removed at the next opening of the folder.
TEST_F(StandardInterfaceTest, KilledImportLeavesTheYearFileWhole) {
    if (!qEnvironmentVariable("TQ_EXCHANGE_IMPORT_FILE").isEmpty())
        GTEST_SKIP();
    const auto normalized = [](platform::Database &db) {
        return QString::fromStdString(Contents(db)).replace("第一 中学", "第一中学").toStdString();
    };
    ASSERT_TRUE(Export());
    const std::string first = normalized(Db());
    const QString otherFolder = File().Folder() + QStringLiteral("exchange2");
    QDir().mkpath(otherFolder);
    AddSubject("1003", "零钱");
    ASSERT_TRUE(
        ExportStandardInterface(Db(), 2026, otherFolder, CExchangeSoftware{"会计软件", "A4.2"}, {&m_zw}));
    const std::string second = normalized(Db());
    const QString yearFile = m_login.m_database.GetName();
    const std::string original = Contents(m_login.m_database);
    m_login.CloseDatabase();

    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        platform::Database db;
        db.Open(yearFile);
        const std::string now = Contents(db);
        EXPECT_TRUE(now == original || now == first || now == second) << now;
        db.Close();
        const QString safety = ImportSafetyCopyPath(yearFile);
        if (QFile::exists(safety)) {
            db.Open(safety);
            const std::string kept = Contents(db);
            EXPECT_TRUE(kept == original || kept == first || kept == second) << kept;
        }
        // The next login removes what the killed copy was building.
        CLoginSession login;
        ASSERT_TRUE(login.Open(yearFile, "101", false, "hsd"));
        EXPECT_EQ(QDir(m_targetFolder).entryList({".*.new-*"}, QDir::Files | QDir::Hidden), QStringList());
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TQ_EXCHANGE_IMPORT_FILE"), yearFile);
    env.insert(QStringLiteral("TQ_EXCHANGE_IMPORT_FOLDERS"), m_folder + '|' + otherFolder);
    {
        // Killed with the new file complete beside the open one, just before the replacement.
        QProcessEnvironment stopping = env;
        stopping.insert(QStringLiteral("TQ_EXCHANGE_IMPORT_STOP"), QStringLiteral("1"));
        QProcess child;
        ASSERT_TRUE(testsupport::StartChild(child, QStringLiteral("StandardInterfaceChild.ImportUntilKilled"),
                                            stopping));
        ASSERT_TRUE(testsupport::WaitForChild(child, "replacing").ok) << child.readAll().toStdString();
        EXPECT_FALSE(QDir(m_targetFolder).entryList({".*.new-*"}, QDir::Files | QDir::Hidden).isEmpty());
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        platform::Database db;
        db.Open(yearFile);
        EXPECT_EQ(Contents(db), original);
        db.Close();
        check("before the replacement");
    }
    // Killed at random moments of imports under way, the replacement among them. The moments come
    // from a seed that the run prints, so that a failing run can be repeated with TQ_KILL_SEED.
    bool given = false;
    const quint32 seed = qEnvironmentVariableIsSet("TQ_KILL_SEED")
                             ? qEnvironmentVariable("TQ_KILL_SEED").toUInt(&given)
                             : QRandomGenerator::system()->generate();
    if (qEnvironmentVariableIsSet("TQ_KILL_SEED")) {
        ASSERT_TRUE(given) << "TQ_KILL_SEED is no number";
    }
    std::printf("kill moments from seed %u (TQ_KILL_SEED=%u repeats them)\n", unsigned(seed), unsigned(seed));
    std::fflush(stdout);
    RecordProperty("seed", int(seed & 0x7fffffff));
    QRandomGenerator moments(seed);
    int imports = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", seed " << seed);
        QProcess child;
        ASSERT_TRUE(
            testsupport::StartChild(child, QStringLiteral("StandardInterfaceChild.ImportUntilKilled"), env));
        ASSERT_TRUE(testsupport::WaitForChild(child, "started").ok) << child.readAll().toStdString();
        // The first child is let finish one import whole, however slow the machine: the kills
        // are then seen to fall between imports as well as inside them.
        if (round == 0) {
            ASSERT_TRUE(testsupport::WaitForChild(child, "imported").ok) << child.readAll().toStdString();
            ++imports;
        }
        QThread::usleep(moments.bounded(1500000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        imports += int(child.readAll().count("imported"));
        check("at a random moment");
    }
    EXPECT_GT(imports, 0); // the child did get through imports between the kills
}

} // namespace
