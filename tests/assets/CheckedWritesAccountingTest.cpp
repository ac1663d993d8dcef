// The accounting set-up's commands that check something and then write, each while another copy
// of the program commits a change of its own as the command waits for the write lock: what the
// command checked must be what the file holds under the lock, so that nothing the other copy
// stored is lost and the user is told why nothing was written.
#include "accounting/Currencies.h"
#include "accounting/SubjectSetup.h"
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <functional>

namespace {

using AcctChange = std::function<void(platform::Database &db)>;

// One scenario of the table. prepare fills a fresh year file, run gives the command while
// otherCopy commits its change, and verify looks at the file and the returned messages once both
// are done. The checks of a command's return value sit inside run, because verify sees nothing but
// the database and the list of texts.
struct AcctCheckedRow {
    // Put into the failure trace by the loop at the end, so it has to tell the rows apart; rows
    // for the same command add the special circumstance in parentheses.
    const char *command;
    // What the file holds when the user gives the command.
    AcctChange prepare;
    // The other copy's change, committed while the command waits for the write lock.
    AcctChange otherCopy;
    // The command as the user runs it; what it tells the user.
    std::function<QStringList(platform::Database &db)> run;
    // What must hold afterwards: nothing the other copy stored lost, nothing written, the user told.
    std::function<void(platform::Database &db, const QStringList &told)> verify;
};

// The statement is decoded as UTF-8, so Chinese names can stand directly in the SQL literals.
void AcctExec(platform::Database &db, const char *sql) {
    db.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
}

// Stores a subject with no subsidiary accounting and no columns. CLAS is the level, derived from
// the hyphens in the code: "5001" gives 1, "5001-1" gives 2 and "5001-1-1" gives 3. Nothing here
// looks for the parent, so a row that needs a complete chart must insert the upper subjects
// itself.
void AcctSubject(platform::Database &db, const char *code, const char *name) {
    db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                              "Values(?,?,?,'0','0','','0',0,0,'','','')"),
               {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(code).count(u'-') + 1},
               platform::dbFailOnError);
}

// The chart with the gain and loss subjects 5001-1 and 5001-2, and currency 0002 美元 on 5001-1.
void AcctCurrencyOnSubject(platform::Database &db) {
    // 5001-1 and 5001-2 have no subjects below them, which is what the currency commands demand of
    // a gain and loss subject. 5001-2 is there so that the other copy has a second valid choice to
    // switch to.
    AcctSubject(db, "5001", "汇兑损益");
    AcctSubject(db, "5001-1", "美元");
    AcctSubject(db, "5001-2", "其他");
    AcctExec(db, "Insert Into WBT(WNO,NA,HO) Values('0002','美元','5001-1')");
}

// The properties dialog of one subject as it opened on a subject without subsidiary accounting or
// columns: FZ "0", no unit or currency, DL "0", the credit side (DLF -1) and width 0.
CZwSubt AcctShown() {
    CZwSubt shown(1);
    shown.Text(CZwSubt::FZ) = shown.Text(CZwSubt::DL) = QStringLiteral("0");
    // AcctSubject stores DLF 0, so a scenario that writes DLF must first set -1 in the file if the
    // stored subject is to agree with what this dialog showed.
    shown.Int(CZwSubt::DLF) = -1;
    return shown;
}

// The same values as the WBT row of AcctCurrencyOnSubject. The rows use it both as the record
// loaded before editing and as the record to be saved, and copy it before changing a field.
const CCurrencyRecord kDollar{QStringLiteral("0002"), QStringLiteral("美元"), QStringLiteral("5001-1")};

TEST(CheckedWritesTest, AccountingCommands) {
    const AcctCheckedRow rows[] = {
        {"外币 → 删除",
         [](platform::Database &db) {
             // The subject starts with FZ '0', so at the moment the command is given nothing uses
             // currency 0002 and deleting it would be allowed.
             AcctExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                          "Values('1002','银行存款',1,'0','0','','0',0,0,'','','')");
             AcctExec(db, "Insert Into WBT(WNO,NA,HO) Values('0002','美元','')");
             // The rate gives the deletion something to lose besides the currency itself; verify
             // checks that both survive the refusal.
             AcctExec(db, "Insert Into WBR(WNO,T,MY1,MY2) Values('0002','20260105',100,682.75)");
         },
         [](platform::Database &db) { AcctExec(db, "Update SUBT Set FZ='2',FZN='0002' Where KNO='1002'"); },
         [](platform::Database &db) {
             // The currency list deletes each selected currency and tells the refusals after.
             QString refusal;
             // The record and its rates are arguments, so they are read before DeleteCurrency
             // begins and describe the file as the list showed it. The other copy then makes 1002
             // use the currency, and the refusal must come from a check made after that commit.
             // EXPECT is needed rather than ASSERT, since a lambda that returns a value cannot
             // hold a fatal assertion.
             EXPECT_FALSE(DeleteCurrency({{QStringLiteral("0002"), QStringLiteral("美元"), QString()},
                                          CurrencyRatesBelow(QStringLiteral("0002"), db)},
                                         db, &refusal));
             return QStringList{refusal};
         },
         [](platform::Database &db, const QStringList &told) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select WNO From WBT"), QStringList{"0002"});
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select T From WBR Where WNO='0002'"),
                       QStringList{"20260105"});
             // FZ '2' joined with FZN '0002' reads "20002": the currency accounting the other copy
             // set is still on the subject.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select FZ & FZN From SUBT Where KNO='1002'"),
                       QStringList{"20002"});
             EXPECT_EQ(told, QStringList{QStringLiteral("外币0002正被科目1002使用，不能删除！")});
         }},
        {"设置修改账户 → 修改代码",
         [](platform::Database &db) {
             AcctExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                          "Values('1001','现金',1,'0','0','','0',0,0,'','','')");
         },
         [](platform::Database &db) {
             // Takes code 1009, which was still free when the user asked for it.
             AcctExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                          "Values('1009','备用金',1,'0','0','','0',0,0,'','','')");
         },
         [](platform::Database &db) {
             // With bAdd false and a given code that differs from the full code, this is a change
             // of code from 1001 to 1009. Loaded and new name are equal, so the code is the single
             // thing being changed.
             CSubjectSave save;
             save.bAdd = false;
             save.strGivenCode = QStringLiteral("1001");
             save.strFullCode = QStringLiteral("1009");
             save.strLoadedName = save.strName = QStringLiteral("现金");
             QString message;
             CRecordedLog log;
             EXPECT_EQ(SaveSubjectWithBalance(db, save, nullptr, message, log, {}),
                       SubjectSaveResult::Refused);
             // A refused save must not leave an entry in the log for something that never
             // happened.
             EXPECT_TRUE(log.rows.isEmpty());
             return QStringList{message};
         },
         [](platform::Database &db, const QStringList &told) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO & NA From SUBT Order By KNO"),
                       (QStringList{QStringLiteral("1001现金"), QStringLiteral("1009备用金")}));
             // Fatal on purpose: first() on an empty list is invalid, so the next check may run
             // only when there is a message. This is possible here because verify returns void.
             ASSERT_EQ(told.size(), 1);
             // Only the word for a duplicate code is required, so the rest of the message may
             // change without breaking the row.
             EXPECT_TRUE(told.first().contains(QStringLiteral("重码"))) << told.first().toStdString();
         }},
        {"账户属性 → 确认",
         [](platform::Database &db) {
             AcctExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                          "Values('1001','现金',1,'0','0','','0',0,0,'','','')");
         },
         [](platform::Database &db) { AcctExec(db, "Delete From SUBT Where KNO='1001'"); },
         [](platform::Database &db) {
             // mask marks with "1" or 1 the properties the dialog offers, and values holds what
             // the user entered in them. Here FZ "1" with FZN "件" asks for quantity accounting
             // counted in that unit.
             CZwSubt mask(1), values(1);
             mask.Text(CZwSubt::FZ) = mask.Text(CZwSubt::FZN) = QStringLiteral("1");
             values.Text(CZwSubt::FZ) = QStringLiteral("1");
             values.Text(CZwSubt::FZN) = QStringLiteral("件");
             QString message;
             EXPECT_EQ(ApplySubjectProperties(db, 1, {QStringLiteral("1001")}, {QStringLiteral("现金")}, mask,
                                              values, AcctShown(), message),
                       SubjectPropertiesSave::Refused);
             return QStringList{message};
         },
         [](platform::Database &db, const QStringList &told) {
             // An empty result shows that the command did not bring the deleted subject back by
             // storing its properties.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO From SUBT"), QStringList());
             EXPECT_EQ(told, QStringList{QStringLiteral("被选择对象已被删除，无法更新设置！")});
         }},
        {"外币 → 删除 (another copy put another currency under the code)",
         [](platform::Database &db) { AcctExec(db, "Insert Into WBT(WNO,NA,HO) Values('0002','美元','')"); },
         [](platform::Database &db) {
             // Deleting and inserting again under the same code leaves a 0002 in the file, so a
             // check that merely looks for the code would pass and the other copy's new currency
             // would be deleted.
             AcctExec(db, "Delete From WBT Where WNO='0002'");
             AcctExec(db, "Insert Into WBT(WNO,NA,HO) Values('0002','欧元','')");
         },
         [](platform::Database &db) {
             QString refusal;
             // The record still carries the old name. HO is empty before and after and there are
             // no rates, so the name is the one difference by which the replacement can be
             // noticed.
             EXPECT_FALSE(DeleteCurrency({{QStringLiteral("0002"), QStringLiteral("美元"), QString()},
                                          CurrencyRatesBelow(QStringLiteral("0002"), db)},
                                         db, &refusal));
             return QStringList{refusal};
         },
         [](platform::Database &db, const QStringList &told) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select WNO & NA From WBT"),
                       QStringList{QStringLiteral("0002欧元")});
             EXPECT_EQ(told,
                       QStringList{QStringLiteral("外币0002已被其他窗口或其他程序修改或删除，未删除！")});
         }},
        {"汇率 → 删除",
         [](platform::Database &db) {
             AcctExec(db, "Insert Into WBT(WNO,NA,HO) Values('0002','美元','')");
             AcctExec(db, "Insert Into WBR(WNO,T,MY1,MY2) Values('0002','20260105',1,6.5)");
         },
         [](platform::Database &db) { AcctExec(db, "Update WBR Set MY2=7.1 Where WNO='0002'"); },
         [](platform::Database &db) {
             // The list showed 6.50 for that date.
             QString refusal;
             // The amounts are in hundredths: 100 is 1.00 and 650 is 6.50, equal to the row
             // prepare stored. By the time of the write the file holds 7.1 for the same currency
             // and date, so the key alone would still match.
             EXPECT_FALSE(DeleteRate(
                 QStringLiteral("0002"),
                 {QStringLiteral("20260105"), Amount::FromCents(100), Amount::FromCents(650)}, db, refusal));
             return QStringList{refusal};
         },
         [](platform::Database &db, const QStringList &told) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select T & '/' & MY2 From WBR"),
                       QStringList{"20260105/7.1"});
             EXPECT_EQ(told,
                       QStringList{QStringLiteral(
                           "外币0002在2026年01月05日的汇率已被其他窗口或其他程序修改或删除，未删除！")});
         }},
        {"外币 → 修改 (the name only)", AcctCurrencyOnSubject,
         [](platform::Database &db) { AcctExec(db, "Update WBT Set HO='5001-2' Where WNO='0002'"); },
         [](platform::Database &db) {
             CCurrencyRecord renamed = kDollar;
             renamed.NA = QStringLiteral("美金");
             QString refusal;
             // Both records passed in name 5001-1, so the user did not touch the subject and the
             // other copy's 5001-2 is no conflict. The save must succeed and leave HO alone;
             // writing the whole edited record would put 5001-1 back.
             EXPECT_EQ(ModifyCurrency(kDollar, renamed, db, refusal), CurrencySave::Saved);
             return QStringList{refusal};
         },
         // The subject another copy chose stays.
         [](platform::Database &db, const QStringList &told) {
             // The name comes from the user and the subject from the other copy, both in one row.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select WNO & NA & HO From WBT"),
                       QStringList{QStringLiteral("0002美金5001-2")});
             // A successful save says nothing: the list holds one empty text.
             EXPECT_EQ(told, QStringList{QString()});
         }},
        {"外币 → 增加 (the gain and loss subject deleted)",
         [](platform::Database &db) {
             AcctSubject(db, "5001", "汇兑损益");
             AcctSubject(db, "5001-1", "美元");
         },
         [](platform::Database &db) { AcctExec(db, "Delete From SUBT Where KNO='5001-1'"); },
         [](platform::Database &db) {
             QString refusal;
             // 5001-1 existed when the command was given, so the refusal depends on looking the
             // subject up again under the lock. Otherwise the new currency would point to a
             // deleted subject.
             EXPECT_EQ(SaveNewCurrency(kDollar, db, refusal), CurrencySave::Refused);
             return QStringList{refusal};
         },
         [](platform::Database &db, const QStringList &told) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select WNO From WBT"), QStringList());
             EXPECT_EQ(told, QStringList{QStringLiteral(
                                 "汇兑损益科目5001-1已被其他窗口或其他程序删除或增加了下级科目，未存盘！")});
         }},
        {"外币 → 修改 (the gain and loss subject no longer lowest)",
         [](platform::Database &db) {
             AcctCurrencyOnSubject(db);
             // Clearing HO makes the subject part of this user's change; in the rename row above
             // it was already stored.
             AcctExec(db, "Update WBT Set HO='' Where WNO='0002'");
         },
         [](platform::Database &db) { AcctSubject(db, "5001-1-1", "美元户"); },
         [](platform::Database &db) {
             // The loaded record matches the file, with no subject, and kDollar differs from it in
             // HO alone. Because the user is now setting 5001-1, it must still be a lowest subject
             // at the write, and the other copy's 5001-1-1 has ended that.
             CCurrencyRecord loaded = kDollar;
             loaded.HO.clear();
             QString refusal;
             EXPECT_EQ(ModifyCurrency(loaded, kDollar, db, refusal), CurrencySave::Refused);
             return QStringList{refusal};
         },
         [](platform::Database &db, const QStringList &told) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select WNO & NA & HO From WBT"),
                       QStringList{QStringLiteral("0002美元")});
             EXPECT_EQ(told, QStringList{QStringLiteral(
                                 "汇兑损益科目5001-1已被其他窗口或其他程序删除或增加了下级科目，未存盘！")});
         }},
        {"账户属性 → 确认 (the currency chosen deleted)",
         [](platform::Database &db) {
             AcctSubject(db, "1001", "现金");
             AcctExec(db, "Insert Into WBT(WNO,NA,HO) Values('0002','美元','')");
         },
         [](platform::Database &db) { AcctExec(db, "Delete From WBT Where WNO='0002'"); },
         [](platform::Database &db) {
             CZwSubt mask(1), values(1);
             mask.Text(CZwSubt::FZ) = mask.Text(CZwSubt::FZN) = QStringLiteral("1");
             // With FZ "2" the FZN field holds a currency code instead of a unit, so the currency
             // has to exist when the properties are stored.
             values.Text(CZwSubt::FZ) = QStringLiteral("2");
             values.Text(CZwSubt::FZN) = QStringLiteral("0002");
             QString message;
             EXPECT_EQ(ApplySubjectProperties(db, 1, {QStringLiteral("1001")}, {QStringLiteral("现金")}, mask,
                                              values, AcctShown(), message),
                       SubjectPropertiesSave::Refused);
             return QStringList{message};
         },
         [](platform::Database &db, const QStringList &told) {
             // The separators make the empty FZN visible: "1001/0/" means the subject still has no
             // subsidiary accounting.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO & '/' & FZ & '/' & FZN From SUBT"),
                       QStringList{"1001/0/"});
             EXPECT_EQ(told, QStringList{QStringLiteral("外币0002已被其他窗口或其他程序删除，未存盘！")});
         }},
        {"账户属性 → 确认 (only the unit changed)",
         [](platform::Database &db) {
             AcctSubject(db, "1001", "现金");
             AcctSubject(db, "1001-1", "人民币");
             AcctExec(db, "Update SUBT Set DL='1' Where KNO='1001'");
             // Brings the stored side in line with AcctShown, so that the dialog's starting values
             // agree with the file until the other copy commits.
             AcctExec(db, "Update SUBT Set DLF=-1 Where KNO='1001-1'");
         },
         // The other copy gives 1001-1 a multi-column page with debit columns 8 characters wide.
         [](platform::Database &db) {
             AcctExec(db, "Update SUBT Set DL='1',DLF=1,DLW=8 Where KNO='1001-1'");
         },
         [](platform::Database &db) {
             // The dialog of 1001-1 (under a multi-column parent) offers every property; its user
             // set quantity accounting in 件 and left the rest as shown.
             CZwSubt mask(1);
             // All five properties are offered, including the columns. Writing every masked field
             // from values would therefore replace the other copy's DL 1, DLF 1 and DLW 8 with the
             // shown 0, -1 and 0.
             mask.Text(CZwSubt::FZ) = mask.Text(CZwSubt::FZN) = mask.Text(CZwSubt::DL) = QStringLiteral("1");
             mask.Int(CZwSubt::DLF) = mask.Int(CZwSubt::DLW) = 1;
             // Starting from the shown values leaves FZ and FZN as the only differences, and that
             // comparison is what tells the user's changes from untouched fields.
             CZwSubt values = AcctShown();
             values.Text(CZwSubt::FZ) = QStringLiteral("1");
             values.Text(CZwSubt::FZN) = QStringLiteral("件");
             QString message;
             EXPECT_EQ(ApplySubjectProperties(db, 1, {QStringLiteral("1001-1")}, {QStringLiteral("人民币")},
                                              mask, values, AcctShown(), message),
                       SubjectPropertiesSave::Saved);
             return QStringList{message};
         },
         // The columns the other copy set stay.
         [](platform::Database &db, const QStringList &told) {
             // Read in order: FZ 1 and FZN 件 from the user, then DL 1, DLF 1 and width 8 from the
             // other copy.
             EXPECT_EQ(
                 testsupport::TrimmedRows(
                     db, "Select FZ & FZN & '/' & DL & '/' & DLF & '/' & DLW From SUBT Where KNO='1001-1'"),
                 QStringList{QStringLiteral("1件/1/1/8")});
             EXPECT_EQ(told, QStringList{QString()});
         }},
        {"外币 → 粘贴 (the gain and loss subject deleted)",
         [](platform::Database &db) {
             // The file pasted into has its own 5001-1 at first, so the link could be kept if the
             // other copy did not delete the subject meanwhile.
             AcctSubject(db, "5001", "汇兑损益");
             AcctSubject(db, "5001-1", "美元");
         },
         [](platform::Database &db) { AcctExec(db, "Delete From SUBT Where KNO='5001-1'"); },
         [](platform::Database &db) {
             // Copied from another year file that holds 0002 美元 on 5001-1.
             CZwDataType sourceModule;
             // A second year file serves as the source. The module is declared before the file
             // that holds its address, so it is destroyed after it.
             TestYearFile sourceFile(2025, {&sourceModule});
             AcctCurrencyOnSubject(sourceFile.Db());
             const CCurrencyPaste paste = CopyCurrency(QStringLiteral("0002"), db, sourceFile.Db());
             // Unlike the row that adds a currency, a lost subject does not stop the paste; the
             // currency is stored and the note carries the explanation.
             EXPECT_TRUE(paste.pasted);
             return QStringList{paste.note};
         },
         // The currency is pasted without the subject, and the user is told.
         [](platform::Database &db, const QStringList &told) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select WNO & NA & '/' & HO From WBT"),
                       QStringList{QStringLiteral("0002美元/")});
             EXPECT_EQ(told,
                       QStringList{QStringLiteral("外币0002的汇兑损益科目5001-1在此文件中不存在或不是最低级"
                                                  "科目，未随外币粘贴")});
         }},
        {"设置修改账户 → 只改年初余额", [](platform::Database &db) { AcctSubject(db, "1001", "现金"); },
         [](platform::Database &db) { AcctExec(db, "Update SUBT Set NA='库存现金' Where KNO='1001'"); },
         [](platform::Database &db) {
             // Loaded before the save starts, as a dialog would do, and so before the other copy
             // renames the subject.
             CLoadedOpeningRows loaded =
                 COpeningBalance(1).LoadOpeningRowsForSave(QStringLiteral("1001"), db);
             CSubjectSave save;
             save.bAdd = false;
             // Given and full code are equal and so are both names: the user changes nothing about
             // the subject and enters just an opening balance of 100.00 (10000 cents).
             save.strGivenCode = save.strFullCode = QStringLiteral("1001");
             save.strName = save.strLoadedName = QStringLiteral("现金");
             save.bSaveBalance = true;
             save.amount = Amount::FromCents(10000);
             save.strOperatorNo = QStringLiteral("101");
             QString message;
             CRecordedLog log;
             EXPECT_EQ(SaveSubjectWithBalance(db, save, &loaded, message, log, {}),
                       SubjectSaveResult::Refused);
             return QStringList{message};
         },
         // A subject renamed meanwhile cannot be told from one made anew under the code: the
         // balance is not stored under it.
         [](platform::Database &db, const QStringList &told) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO & NA From SUBT"),
                       QStringList{QStringLiteral("1001库存现金")});
             // Opening balances are the P0 rows with a blank CER, so an empty result proves that
             // no balance was stored.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO & '/' & MY From P0 Where Trim(CER)=''"),
                       QStringList());
             EXPECT_EQ(told,
                       QStringList{QStringLiteral("科目1001已被其他窗口或其他程序修改或删除，未存盘！")});
         }},
        {"年初科目余额 → 清除上级科目自身的余额",
         [](platform::Database &db) {
             AcctExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                          "Values('1001','现金',1,'0','0','','0',0,0,'','','')");
             AcctExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                          "Values('1001-1','人民币',2,'0','0','','0',0,0,'','','')");
             // An opening balance of 30 held by 1001 itself although it has a child. While 1001-1
             // exists this is what the command is meant to clear.
             AcctExec(db, "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                          "Values('20260101','',0,'期 初 余 额','1001',1,30,0,'4','01','101','0','0')");
         },
         // The other copy deletes the only child: the row is the subject's own balance again.
         [](platform::Database &db) { AcctExec(db, "Delete From SUBT Where KNO='1001-1'"); },
         [](platform::Database &db) {
             QString message;
             CRecordedLog log;
             // Once the child is gone, 1001 is a lowest subject and the 30 is its proper balance,
             // so clearing it would lose data. The command has to look for children again after
             // getting the lock.
             EXPECT_FALSE(ClearParentOpeningBalance(db, 1, QStringLiteral("1001"), message, log));
             EXPECT_TRUE(log.rows.isEmpty());
             return QStringList{message};
         },
         [](platform::Database &db, const QStringList &told) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO & '/' & MY From P0 Where CER=''"),
                       QStringList{"1001/30"});
             EXPECT_EQ(told,
                       QStringList{QStringLiteral("科目1001没有下级科目，它的期初余额不能在这里清除！")});
         }},
    };
    // Each row gets its own module and year file, so no row depends on what an earlier one stored
    // and their order does not matter.
    for (const AcctCheckedRow &row : rows) {
        SCOPED_TRACE(row.command);
        CZwDataType zw;
        TestYearFile file(2026, {&zw});
        platform::Database &db = file.Db();
        // The module must know its database before prepare and run use the file.
        zw.SetYearDatabase(&db);
        row.prepare(db);
        QStringList told;
        // The messages are returned through a captured variable, because the command runs inside a
        // callback; told is filled by the time this call returns.
        testsupport::RunBesideAnotherCopy(db, file.Path(), row.otherCopy, [&] { told = row.run(db); });
        // A fatal assertion in verify leaves that lambda only, so the remaining rows still run.
        row.verify(db, told);
    }
}

} // namespace
