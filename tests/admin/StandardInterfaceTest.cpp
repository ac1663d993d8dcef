// The standard interface over a whole year file: an export read back into another year file of
// the same year gives the same chart, currencies, balances, vouchers, calendar and closed month;
// the files are GBK with CR LF; damaged description and data files are refused with their line
// number and leave the open file as it was.
#include "admin/StandardInterface.h"
#include "accounting/Currencies.h"
#include "accounting/OpeningBalance.h"
#include "accounting/VoucherRecord.h"
#include "app/LoginSession.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/FileBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

using platform::ScriptedMessageBoxes;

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
        ASSERT_TRUE(COpeningBalance(1).SaveOpeningBalance("1001-0", 1, 0, 100.25, "101", Db()));
        ASSERT_TRUE(COpeningBalance(1).SaveOpeningBalance("4001", -1, 0, 100.25, "101", Db()));
        AddVoucher("01", "0001", {{"1001-12", 30.10}, {"4001", -30.10}});
        AddVoucher("04", "0001", {{"1201", 12.5}, {"1001-0", -12.5}});
        QString message;
        ASSERT_TRUE(CVoucherRecord::Review(message, "01", "0001", Db(), "104")) << message.toStdString();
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
    ExchangeImportResult Import() { return ImportStandardInterface(m_login, m_folder, {&m_zw}); }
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

    ScriptedMessageBoxes boxes({platform::IDYES});
    ASSERT_EQ(Import(), ExchangeImportResult::Imported) << boxes.Texts().join('\n').toStdString();
    EXPECT_TRUE(
        boxes.Texts().value(0).startsWith("单位名称：第一中学\n数据年度：2026\n原用软件：会计软件(A4.2)"));
    ASSERT_TRUE(m_login.m_database.IsOpen());
    // Blanks are no part of the description's values.
    const std::string expected =
        QString::fromStdString(Contents(Db())).replace("第一 中学", "第一中学").toStdString();
    EXPECT_EQ(Contents(m_login.m_database), expected);
    // No temporary file stays beside the year file.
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
        {"", 0}, // no month listed is no month closed
        {"期间数=12\r\n期间=1,20260101,20260131,1\r\n期间=2,20260201,20260228,1\r\n期间=3,20260301,20260331,"
         "0\r\n",
         2},
        {"期间数=2\r\n期间=1,20260101,20260131,1\r\n期间=2,20260201,20260228,1\r\n期间=3,20260301,20260331,"
         "1\r\n",
         2},
        {"期间数=12\r\n期间=13,20260101,20260131,1\r\n期间=1,20260101,20260131,1\r\n", 1},
        {"期间数=12\r\n期间=2,20260201,20260228,1\r\n", 0},
    };
    for (const Case &c : cases) {
        const QString text = description.left(from) + QString::fromUtf8(c.calendar) + description.mid(to);
        WriteBytes(Path("Format.int"), platform::ToGbk(text));
        ScriptedMessageBoxes boxes({platform::IDYES});
        ASSERT_EQ(Import(), ExchangeImportResult::Imported) << c.calendar;
        EXPECT_EQ(QueryIntValue(&m_login.m_database, "Select MM From SysTab"), c.closed) << c.calendar;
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
    WriteBytes(Path("Format.int"), platform::ToGbk("[帐套]\r\n会计年度=2026年\r\n"));
    ScriptedMessageBoxes boxes({platform::IDNO});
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

} // namespace
