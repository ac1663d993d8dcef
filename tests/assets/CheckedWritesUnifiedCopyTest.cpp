// The unified-management commands that check the central file and then write it, each run while
// another copy commits a change of its own as the command waits for the write lock: the copy of the
// units' ledgers, the year-opening balances from last year, the environment import, the last-year
// balance table and the change of a budget code width. What the other copy stored stays, and the
// user is told, or asked again where a question was asked.
#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/unified/UnifiedFixture.h"
#include "unified/CodeWidthChange.h"
#include "unified/TgCopyLedger.h"
#include "unified/TgEnvironment.h"
#include "unified/TgLedgerTools.h"
#include "unified/TgRestDoc.h"
#include "unified/TgUploadFile.h"

#include <functional>
#include <memory>

namespace {

// The central set with two units (UnifiedFixture) and the ledger tables of all three; made
// afresh for each row of the table.
class UnifiedCopyFiles : public UnifiedFixture {
public:
    using UnifiedFixture::AddP1;
    using UnifiedFixture::AddSubjects;
    using UnifiedFixture::Column;
    using UnifiedFixture::Count;
    using UnifiedFixture::Create;
    using UnifiedFixture::Exec;
    using UnifiedFixture::Folder;
    using UnifiedFixture::m_central;
    using UnifiedFixture::m_tg;
    using UnifiedFixture::m_unit1;
    using UnifiedFixture::m_unit2;

    void Start() {
        SetUp();
        for (platform::Database *db : {m_central.get(), m_unit1.get(), m_unit2.get()}) {
            Exec(*db, "Create Table SUBT (KNO CHAR(25),NA CHAR(30))");
            Exec(*db, "Create Table P0 (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,"
                      "MY DOUBLE,NU DOUBLE,MK CHAR(1),TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))");
            Exec(*db, "Create Table CerDir (TT CHAR(2),CER CHAR(4))");
        }
    }
    static void AddLine(platform::Database &db, const char *cer, const char *kno, double my) {
        db.Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                  "Values('20260115',?,1,'收到拨款',?,1,?,0,'4','01','102','0','0')"),
                   {QLatin1String(cer), QLatin1String(kno), my}, platform::dbFailOnError);
    }
    // The rows of sql, their cells right-trimmed and joined by " ", the rows by "|".
    static QString Rows(platform::Database &db, const char *sql, int columns) {
        QStringList rows;
        platform::Recordset rs(&db);
        for (rs.Open(QString::fromUtf8(sql)); !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < columns; ++i)
                cells << rs.GetText(i).trimmed();
            rows << cells.join(u' ');
        }
        return rows.join(u'|');
    }
    // "CER KNO cents" of every ledger line.
    static QString Lines(platform::Database &db) {
        return Rows(db, "Select CER,KNO,Round(MY*100,0) From P0 Order By CER,KNO", 3);
    }
    // "Dw PNO cents" of every P1 row, the cents signed by F.
    static QString P1Rows(platform::Database &db) {
        return Rows(db, "Select Dw,PNO,Round(F*My*100,0) From P1 Order By Dw,PNO,My", 3);
    }

    // The last-year balance table of unit and item, opened by an operator holding its right, with
    // 777.00 typed for 010101 (opened before the other copy changes anything).
    void OpenRestTable(int unit, int item) {
        Exec(*m_central, "Insert Into OPR(OPNO,NA,PSD) Values('103','张三','')");
        Exec(*m_central, "Insert Into PWR(OPNO,PWR) Values('103','0420')");
        EXPECT_TRUE(m_login.Open(m_central->GetName(), QStringLiteral("103"), false, QStringLiteral("hsd")));
        m_login.LoadRights();
        m_rest = std::make_unique<CTgRestDoc>();
        m_rest->m_nFlag = CTgRestDoc::kFlag;
        m_rest->m_pDatabase = m_central.get();
        m_rest->m_pLogin = &m_login;
        m_rest->UseCentral(m_central.get());
        m_rest->InitParameters();
        m_rest->m_nUnit = unit;
        m_rest->m_nItem = item;
        m_rest->LoadFormDefinition();
        m_rest->LoadRows();
        m_rest->m_rows.append({QStringLiteral("010101"), QString(), QStringLiteral("777.00")});
    }

    std::unique_ptr<platform::Database> m_lastYear, m_target;
    QString m_environment;
    CLoginSession m_login;
    std::unique_ptr<CTgRestDoc> m_rest;

private:
    void TestBody() override {}
};

struct UnifiedCopyRow {
    const char *command;
    // Prepares the files; answers the file the command writes.
    std::function<platform::Database &(UnifiedCopyFiles &)> prepare;
    // The other copy's change, committed while the command waits for the write lock.
    std::function<void(platform::Database &other)> other;
    QList<int> answers;
    std::function<bool(UnifiedCopyFiles &)> run;
    bool result;
    QStringList boxes;
    // What the file holds afterwards.
    std::function<void(UnifiedCopyFiles &)> check;
};

// The central file's 收支表 of item 9, a balance item, for unit 1, last year's balance 5.00 of the
// item 3 it lists.
platform::Database &UnifiedCopyPrepareBalances(UnifiedCopyFiles &f) {
    f.m_lastYear = std::make_unique<platform::Database>();
    CreateYearFileAt(*f.m_lastYear, f.Folder("central") + QStringLiteral("/2025.hsd"), 2025, {&f.m_tg});
    UnifiedCopyFiles::AddP1(*f.m_lastYear, 1, "06", 3, "010101", "", 1, 5.0);
    UnifiedCopyFiles::AddSubjects(*f.m_central, "Lkx", {"01", "0101", "010101"});
    UnifiedCopyFiles::Exec(*f.m_central,
                           "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,9,'上年结余','20')");
    UnifiedCopyFiles::Exec(*f.m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,9,'1','3')");
    return *f.m_central;
}

void UnifiedCopyStoreBalance(platform::Database &other) {
    UnifiedCopyFiles::AddP1(other, 1, "01", 9, "010101", "", -1, 777.0);
}

bool UnifiedCopyRunBalances(UnifiedCopyFiles &f) {
    return CTgLedgerTools::ForYearFile(*f.m_central).GenerateOpeningBalances({9}, {1}, *f.m_central);
}

// The table of unit and item 9 open with 777.00 typed for 010101.
std::function<platform::Database &(UnifiedCopyFiles &)> UnifiedCopyPrepareRestTable(int unit) {
    return [unit](UnifiedCopyFiles &f) -> platform::Database & {
        UnifiedCopyPrepareBalances(f);
        f.OpenRestTable(unit, 9);
        return *f.m_central;
    };
}

bool UnifiedCopySaveRestTable(UnifiedCopyFiles &f) {
    return f.m_rest->SaveData(false);
}

// The 上年结余表 save stored nothing.
void UnifiedCopyNoBalance(UnifiedCopyFiles &f) {
    EXPECT_EQ(UnifiedCopyFiles::P1Rows(*f.m_central), QString());
}

// The central file's 款 codes and amounts, with unit 1's amount of 0102.
platform::Database &UnifiedCopyPrepareCodeWidth(UnifiedCopyFiles &f) {
    UnifiedCopyFiles::AddSubjects(*f.m_central, "Lkx", {"01", "0102"});
    UnifiedCopyFiles::AddP1(*f.m_central, 1, "01", 1, "0102", "", 1, 1);
    UnifiedCopyFiles::AddP1(*f.m_unit1, 0, "01", 1, "0102", "", 1, 1);
    return *f.m_central;
}

bool UnifiedCopyWidenKuan(UnifiedCopyFiles &f) {
    return CCodeWidthChange(*f.m_central).Change(1, 3) == CCodeWidthChange::kDone;
}

// The codes of the central file's Lkx and P1, and unit 1's P1, joined by "|"; no change noted.
void UnifiedCopyCodesAre(UnifiedCopyFiles &f, const char *central, const char *unit1) {
    EXPECT_EQ(UnifiedCopyFiles::Column(*f.m_central, "Select KNO From Lkx Order By KNO") + u'|' +
                  UnifiedCopyFiles::Column(*f.m_central, "Select KNO1 From P1"),
              QString::fromUtf8(central));
    EXPECT_EQ(UnifiedCopyFiles::Column(*f.m_unit1, "Select KNO1 From P1"), QString::fromUtf8(unit1));
}

// Unit 1's May of item 5 (10.00) written to an upload file; unit 2's May holds 3.00.
platform::Database &UnifiedCopyPrepareUpload(UnifiedCopyFiles &f) {
    UnifiedCopyFiles::AddSubjects(*f.m_central, "Lkx", {"01", "0101"});
    UnifiedCopyFiles::Exec(*f.m_central,
                           "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,5,'工资','00')");
    UnifiedCopyFiles::AddP1(*f.m_central, 1, "05", 5, "0101", "", -1, 10.0);
    EXPECT_TRUE(CTgUploadFile(*f.m_central, nullptr)
                    .Write(f.Folder("central") + QStringLiteral("/may.szh"), QStringLiteral("05"), {1},
                           CTgUploadFile::kUnchanged));
    UnifiedCopyFiles::AddP1(*f.m_central, 2, "05", 5, "0101", "", -1, 3.0);
    return *f.m_central;
}

// The file received for unit 2 after 覆盖吗？ was answered 是 for its May as read then.
bool UnifiedCopyReceiveForUnitTwo(UnifiedCopyFiles &f) {
    platform::Database file;
    file.Open(f.Folder("central") + QStringLiteral("/may.szh"), true);
    CTgUploadFile upload(*f.m_central, nullptr);
    const QString askedAbout = upload.MonthReading(2, QStringLiteral("05"));
    return upload.Receive(file, 2, QStringLiteral("二号单位"), CTgUploadFile::kUnchanged, askedAbout) ==
           CTgUploadFile::kAskAgain;
}

} // namespace

TEST(CheckedWritesTest, UnifiedCopyCommands) {
    const QString question = QStringLiteral("已有年初结余数，要覆盖它吗？");
    const UnifiedCopyRow rows[] = {
        {"从分户账中拷贝账",
         [](UnifiedCopyFiles &f) -> platform::Database & {
             UnifiedCopyFiles::AddSubjects(*f.m_central, "SUBT", {"101"});
             UnifiedCopyFiles::AddSubjects(*f.m_unit1, "SUBT", {"1001"});
             UnifiedCopyFiles::Exec(*f.m_central,
                                    "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,1,'101','1001')");
             UnifiedCopyFiles::AddLine(*f.m_unit1, "0001", "1001", 100.0);
             return *f.m_central;
         },
         // Another copy saves the central set's own voucher 01_A001 with a line of the linked subject.
         [](platform::Database &other) {
             UnifiedCopyFiles::Exec(other, "Insert Into CerDir(TT,CER) Values('01','A001')");
             UnifiedCopyFiles::AddLine(other, "A001", "101", 777.0);
         },
         {},
         [](UnifiedCopyFiles &f) { return CTgCopyLedger(*f.m_central, nullptr).CopyLedger(0, 1); },
         false,
         {QStringLiteral("本账套中您已用复式借贷记账法处理账务，不能执行此功能！")},
         [](UnifiedCopyFiles &f) {
             EXPECT_EQ(UnifiedCopyFiles::Lines(*f.m_central), QStringLiteral("A001 101 77700"));
             EXPECT_EQ(UnifiedCopyFiles::Column(*f.m_central, "Select CER From CerDir"),
                       QStringLiteral("A001"));
         }},
        // No balance when the command starts, so no question; another copy stores one (上年结余表)
        // while it waits: the question comes, and a no keeps that balance.
        {"从上年收支表中生成结余数（否）",
         UnifiedCopyPrepareBalances,
         UnifiedCopyStoreBalance,
         {platform::IDNO},
         UnifiedCopyRunBalances,
         false,
         {question},
         [](UnifiedCopyFiles &f) {
             EXPECT_EQ(UnifiedCopyFiles::P1Rows(*f.m_central), QStringLiteral("1 9 -77700"));
         }},
        // A yes replaces it with last year's balance.
        {"从上年收支表中生成结余数（是）",
         UnifiedCopyPrepareBalances,
         UnifiedCopyStoreBalance,
         {platform::IDYES},
         UnifiedCopyRunBalances,
         true,
         {question},
         [](UnifiedCopyFiles &f) {
             EXPECT_EQ(UnifiedCopyFiles::P1Rows(*f.m_central), QStringLiteral("1 9 500"));
         }},
        // Budget subjects of other code widths may come while the target's 收支表 has no rows; another
        // copy stores one while the import waits.
        {"导入统管账务环境",
         [](UnifiedCopyFiles &f) -> platform::Database & {
             UnifiedCopyFiles::Exec(*f.m_central,
                                    "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9105,2,'类项','3')");
             UnifiedCopyFiles::AddSubjects(*f.m_central, "Lkx", {"01", "0101", "0101001"});
             f.m_environment = f.Folder("central") + QStringLiteral("/统管账务环境.tgj");
             EXPECT_TRUE(
                 CTgEnvironment(*f.m_central).Export(f.m_environment, CTgEnvironment::kBudgetSubjects));
             f.m_target = f.Create(QStringLiteral("target"));
             return *f.m_target;
         },
         [](platform::Database &other) {
             UnifiedCopyFiles::AddP1(other, 1, "03", 7, "010101", "", 1, 777.0);
         },
         {},
         [](UnifiedCopyFiles &f) {
             return CTgEnvironment(*f.m_target).Import(f.m_environment, CTgEnvironment::kBudgetSubjects);
         },
         true,
         {QStringLiteral("统管账务环境文件中的预算科目代码长度与本账套不同，而本账套的收支表中已有数据，"
                         "不能拷贝“收支项目”和“预算科目”！")},
         [](UnifiedCopyFiles &f) {
             EXPECT_EQ(UnifiedCopyFiles::Count(*f.m_target, "Select Count(*) From SysCsTab Where Cs=9105"),
                       0);
             EXPECT_EQ(UnifiedCopyFiles::Count(*f.m_target, "Select Count(*) From Lkx"), 0);
             EXPECT_EQ(UnifiedCopyFiles::P1Rows(*f.m_target), QStringLiteral("1 7 77700"));
         }},
        // The operator agreed to replace unit 2's May of 3.00; another copy receives 7.00 for it
        // meanwhile: the receipt asks again about what is there now.
        {"接受收支表上报数据（覆盖：是）",
         UnifiedCopyPrepareUpload,
         [](platform::Database &other) {
             UnifiedCopyFiles::Exec(other, "Delete From P1 Where Dw=2 And TT='05'");
             UnifiedCopyFiles::AddP1(other, 2, "05", 5, "0101", "", -1, 7.0);
         },
         {},
         UnifiedCopyReceiveForUnitTwo,
         true,
         {},
         [](UnifiedCopyFiles &f) {
             EXPECT_EQ(UnifiedCopyFiles::P1Rows(*f.m_central), QStringLiteral("1 5 -1000|2 5 -700"));
         }},
        // The table of unit 2 waits with 777.00 typed; another copy deletes unit 2 (it has no
        // amounts yet): no balance goes under a unit no list shows.
        {"上年结余表 存盘（单位已删除）",
         UnifiedCopyPrepareRestTable(2),
         [](platform::Database &other) {
             UnifiedCopyFiles::Exec(other, "Delete From SysCsTab Where Cs=9101 And CsN=2");
         },
         {},
         UnifiedCopySaveRestTable,
         false,
         {QStringLiteral("分户账套“2”已被其他窗口或其他程序删除，上年结余表的结余数未存盘！")},
         UnifiedCopyNoBalance},
        // Item 9 deleted: a new item would take its number, and the stray balance with it.
        {"上年结余表 存盘（结余项目已删除）",
         UnifiedCopyPrepareRestTable(1),
         [](platform::Database &other) {
             UnifiedCopyFiles::Exec(other, "Delete From SysCsTab Where Cs>=9102 And Cs<=9104 And CsN=9");
         },
         {},
         UnifiedCopySaveRestTable,
         false,
         {QStringLiteral("结余项目“9”已被其他窗口或其他程序修改或删除，上年结余表的结余数未存盘！")},
         UnifiedCopyNoBalance},
        {"上年结余表 存盘（类款项代码已删除）",
         UnifiedCopyPrepareRestTable(1),
         [](platform::Database &other) {
             UnifiedCopyFiles::Exec(other, "Delete From Lkx Where KNO='010101'");
         },
         {},
         UnifiedCopySaveRestTable,
         false,
         {QStringLiteral("以下科目代码不是最底级的类款项代码，结余数不能存盘：\n010101")},
         UnifiedCopyNoBalance},
        // Another copy widens 款 from 2 to 3 while this one waits with the same change: the codes
        // are not widened twice.
        {"代码长度（其他程序已修改）",
         UnifiedCopyPrepareCodeWidth,
         [](platform::Database &other) {
             UnifiedCopyFiles::Exec(other, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) "
                                           "Values(9105,1,'“款”科目代码长度：','3')");
             UnifiedCopyFiles::Exec(other, "Update Lkx Set KNO='01002' Where KNO='0102'");
             UnifiedCopyFiles::Exec(other, "Update P1 Set KNO1='01002' Where KNO1='0102'");
         },
         {platform::IDYES},
         UnifiedCopyWidenKuan,
         false,
         {QStringLiteral(
              "    系统参数值不要随意改动，确需改动时，\n应停止其他所有人的操作，否则，将会导致系\n"
              "统混乱、修改失败或修改不完整！继续吗？"),
          QStringLiteral("预算科目代码长度已被其他窗口或其他程序修改，“款”科目代码长度未修改！"
                         "请重新打开后再修改。")},
         [](UnifiedCopyFiles &f) {
             UnifiedCopyCodesAre(f, "01 01002|01002", "0102");
             EXPECT_EQ(UnifiedCopyFiles::Count(*f.m_central, "Select Count(*) From SysCsTab Where Cs=9110"),
                       0);
         }},
        // Another copy starts the same change first: its change goes on alone.
        {"代码长度（其他程序正在修改）",
         UnifiedCopyPrepareCodeWidth,
         [](platform::Database &other) {
             UnifiedCopyFiles::Exec(other,
                                    "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9110,0,'x1','1,2,3')");
         },
         {platform::IDYES},
         UnifiedCopyWidenKuan,
         false,
         {QStringLiteral(
              "    系统参数值不要随意改动，确需改动时，\n应停止其他所有人的操作，否则，将会导致系\n"
              "统混乱、修改失败或修改不完整！继续吗？"),
          QStringLiteral("预算科目代码长度正被其他窗口或其他程序修改，“款”科目代码长度未修改！")},
         [](UnifiedCopyFiles &f) {
             UnifiedCopyCodesAre(f, "01 0102|0102", "0102");
             EXPECT_EQ(UnifiedCopyFiles::Column(*f.m_central, "Select CsNa From SysCsTab Where Cs=9110"),
                       QStringLiteral("x1"));
         }},
    };
    for (const UnifiedCopyRow &row : rows) {
        SCOPED_TRACE(row.command);
        // Each row on files of its own.
        UnifiedCopyFiles files;
        files.Start();
        platform::Database &db = row.prepare(files);
        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
            db, db.GetName(), row.other, [&] { EXPECT_EQ(row.run(files), row.result); }, row.answers);
        EXPECT_EQ(told.boxes.join(u'\n').toStdString(), row.boxes.join(u'\n').toStdString());
        row.check(files);
    }
}
