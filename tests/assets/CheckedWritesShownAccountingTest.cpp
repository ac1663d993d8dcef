// Every writer of the accounting set-up and the chart, run while another copy of the program
// commits a change of its own as the writer waits for the write lock, in the same few ways: the
// other copy changes something else (the writer goes through and says what it stored), it deletes
// the writer's row and stores another under the same key with other columns (refused: a writer acts
// only on the row its window showed, and an add never lands on a row stored meanwhile), and, for an
// add, it deletes or replaces what the new row is stored under or refers to (refused). Refused,
// nothing is written, the user is told why, and no "已存盘" line is left.
#include "accounting/Currencies.h"
#include "accounting/EntryTemplates.h"
#include "accounting/EntryTypeRecord.h"
#include "accounting/SubjectSetup.h"
#include "accounting/VoucherClassSetup.h"
#include "accounting/ZwDataType.h"
#include "books/XmDataType.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <functional>
#include <vector>

namespace {

using ShownAcctChange = std::function<void(platform::Database &db)>;

// One row of the expectation table. The table fills it by position, so the order of the fields is
// part of its use: inserting or swapping a field shifts the lists of told and stored in each case
// below, and two neighbouring QStringLists would swap without a compile error.
struct ShownAcctCase {
    // Label for the trace only. It is joined to the command's name when a check fails and has no
    // influence on what runs, so it has to be kept in step with otherCopy by hand.
    const char *otherCopyDoes;
    // Committed by the other copy while the writer waits for the write lock.
    ShownAcctChange otherCopy;
    // Everything the user is told, in order: the refusal handed back, the boxes shown, then the
    // lines of the status bar and the information box.
    QStringList told;
    // What the writer's query finds in the file afterwards.
    QStringList stored;
};

// A writer together with the cases it is put through. The main loop builds a new year file for
// each case, so prepare and run are called once per case and must not rely on anything left from
// an earlier call.
struct ShownAcctWriter {
    const char *command;
    // What the file holds when the window shows the row.
    ShownAcctChange prepare;
    // The command as the user gives it; the refusal it hands back (empty when none).
    std::function<QString(platform::Database &db)> run;
    // Each row comes back as one joined text, for example "0002美元/5001-1". The queries that can
    // find several rows carry an Order By, because the result is compared with an ordered list and
    // an unsorted one could fail by chance.
    const char *query;
    // The first case of each writer is a harmless change, which proves that the writer can go
    // through at all. Without it the refusals after it could pass for a writer that refuses
    // everything.
    std::vector<ShownAcctCase> cases;
};

// Runs a fixed statement for the set-up or for the other copy. The text is read as UTF-8 because
// many statements carry Chinese names, and dbFailOnError asks for a failing statement to be
// reported instead of being passed over, which would leave a case testing the wrong state.
void ShownAcctExec(platform::Database &db, const char *sql) {
    db.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
}

// A subject (SUBT) or single-entry account (XM) with nothing but its code and name.
void ShownAcctRow(platform::Database &db, const char *table, const char *code, const char *name) {
    // The code is kept as a QString because it is used twice, as the stored KNO and as the source
    // of the level computed below.
    const QString kno = QString::fromUtf8(code);
    // CLAS is the level in the chart, taken from the number of hyphens plus one: "5601" gives 1
    // and "5601-1" gives 2. The table name is put into the text because a name of a table cannot
    // be bound as a parameter, while the code, name and level are bound. FZ and DL start at '0',
    // which the expected rows such as "1002银行存款/0" depend on.
    db.Execute(QStringLiteral("Insert Into %1(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                              "Values(?,?,?,'0','0','','0',0,0,'','','')")
                   .arg(QString::fromLatin1(table)),
               {kno, QString::fromUtf8(name), kno.count(u'-') + 1}, platform::dbFailOnError);
}

// Fixes the table to SUBT so that the many cases about subjects read shortly. Single-entry
// accounts call ShownAcctRow with "XM" directly.
void ShownAcctSubject(platform::Database &db, const char *code, const char *name) {
    ShownAcctRow(db, "SUBT", code, name);
}

// The other copy deletes a row (remove) and stores another under its key (insert).
ShownAcctChange ShownAcctReplace(const char *remove, const char *insert) {
    // The closure keeps the two pointers and not copies of the texts, so the arguments must
    // outlive it. String literals do; the buffer of a temporary string would be gone by the time
    // the other copy runs.
    return [remove, insert](platform::Database &db) {
        // The delete goes first because the new row takes the same key. Where no such row exists
        // it removes nothing, so the same change can also stand for a row newly stored under a
        // free key.
        ShownAcctExec(db, remove);
        ShownAcctExec(db, insert);
    };
}

// Builds the entry type as a window would hold it. The values 1 and 2 for Use0 and Use1 agree with
// the '1','2' that cashType stores; they have to stay in step, because deleting a type is refused
// when Use1 in the file differs from the listed one.
CEntryTypeRecord ShownAcctType(const char *code, const char *name, const char *debit, const char *credit) {
    CEntryTypeRecord type;
    type.KNO = QString::fromUtf8(code);
    type.NA = QString::fromUtf8(name);
    type.KNOJ = QString::fromUtf8(debit);
    type.KNOD = QString::fromUtf8(credit);
    type.Use0 = 1;
    type.Use1 = 2;
    return type;
}

// The currency as the window showed it: code, name and an empty HO, the same values that the
// dollar change stores below. If one is altered without the other, the writers would see a changed
// row in the harmless cases too and refuse.
const CCurrencyRecord kShownAcctDollar{QStringLiteral("0002"), QStringLiteral("美元"), QString()};

// Maps a writer's result to what it hands back: empty when saved, its refusal when it gave one,
// and a fixed mark when it refused without a sentence. The refusal is taken by reference on
// purpose: callers pass the variable and, in the second argument, the call that fills it, and the
// order in which arguments are evaluated is not fixed. A copy could be made before the text is
// written.
QString ShownAcctSaved(const QString &refusal, bool saved) {
    return saved ? QString() : (refusal.isEmpty() ? QStringLiteral("（未存盘）") : refusal);
}

// The subject edit dialog's save of a new subject 5601-1 租入 under 5601 长期待摊 as the list
// showed it.
CSubjectSave ShownAcctNewSubject(int nTableFlag, const char *code, const char *name, const char *parentName) {
    // The parent's name travels with the save as the evidence of which parent the user saw. A
    // parent stored anew under 5601 with the name 递延收益 no longer matches 长期待摊, and the save is
    // refused although the code still exists.
    CSubjectSave save;
    // 1 stands for the subjects in SUBT and 0 for the single-entry accounts in XM, as the callers'
    // queries show.
    save.nTableFlag = nTableFlag;
    save.bAdd = true;
    save.strFullCode = QString::fromUtf8(code);
    save.strName = QString::fromUtf8(name);
    save.strParentName = QString::fromUtf8(parentName);
    save.strOperatorNo = QStringLiteral("101");
    return save;
}

// Runs the save with a log of its own and reduces the outcome to the text handed back. On success
// the message is dropped, since the user learns of a save from the status line, which the main
// loop collects separately.
QString ShownAcctSaveSubject(platform::Database &db, const CSubjectSave &save) {
    QString message;
    CRecordedLog log;
    const SubjectSaveResult result = SaveSubjectWithBalance(db, save, nullptr, message, log, {});
    // Checks both directions at once: a saved subject must have left a row in the log, and a
    // refused one must have left none. A log row written before the refusal is noticed would fail
    // here, even if the subject itself was not stored.
    EXPECT_EQ(log.rows.isEmpty(), result != SubjectSaveResult::Saved);
    // Anything but Saved hands back the message. If a refusal came without one, the empty text
    // would make the told list of the case fall short and the comparison fail.
    return result == SubjectSaveResult::Saved ? QString() : message;
}

// Walks a table of writers and cases. For each pair it builds a new file, lets the writer run
// beside the other copy's change, and then compares two things: all that the user was told, in
// order, and the rows left in the file. The shared changes come first, then the table, then the
// loop that plays it.
TEST(CheckedWritesShownTest, AccountingWritersActOnlyOnTheRowsTheirWindowsShowed) {
    // These three beginnings stop at the comma because a save and a delete finish the sentence
    // differently, with 未存盘！ or 未删除！. The text for the parent is complete, as it is used for saves
    // and pastes alone.
    const QString changedCurrency = QStringLiteral("外币0002已被其他窗口或其他程序修改或删除，");
    const QString changedTemplate = QStringLiteral("凭证分录模板1已被其他窗口或其他程序修改或删除，");
    const QString changedType = QStringLiteral("分录类型0001已被其他窗口或其他程序修改或删除，");
    const QString changedParent = QStringLiteral("上级科目5601已被其他窗口或其他程序修改或删除，未存盘！");
    // A code that none of the currency writers uses, so that the change shares a table with the
    // writer's row but not a key. It sorts after 0002, which fixes its place in the expected
    // lists.
    const auto otherCurrency = [](platform::Database &db) {
        ShownAcctExec(db, "Insert Into WBT(WNO,NA,HO) Values('0003','欧元','')");
    };
    // Serves two kinds of case. For a writer that changes an existing 0002 it makes the currency
    // anew; for an add or a paste, where the file has no 0002 yet, the delete finds nothing and
    // the insert takes the code first. Rates in WBR are not touched.
    const ShownAcctChange pound = ShownAcctReplace("Delete From WBT Where WNO='0002'",
                                                   "Insert Into WBT(WNO,NA,HO) Values('0002','英镑','')");
    const auto dollar = [](platform::Database &db) {
        ShownAcctExec(db, "Insert Into WBT(WNO,NA,HO) Values('0002','美元','')");
    };
    // The rate is stored together with its currency, because adding a rate is refused when the
    // currency it belongs to is gone or is not the one shown.
    const auto dollarRate = [dollar](platform::Database &db) {
        dollar(db);
        ShownAcctExec(db, "Insert Into WBR(WNO,T,MY1,MY2) Values('0002','20260105',1,6.5)");
    };
    const auto otherRate = [](platform::Database &db) {
        ShownAcctExec(db, "Insert Into WBR(WNO,T,MY1,MY2) Values('0002','20260201',1,7)");
    };
    // Same currency and same date, with 7.1 in place of 6.5, so the key still finds a row and only
    // the other columns tell that it is not the listed one.
    const ShownAcctChange rateAnew = ShownAcctReplace(
        "Delete From WBR Where WNO='0002'", "Insert Into WBR(WNO,T,MY1,MY2) Values('0002','20260105',1,7.1)");
    // The same rate as dollarRate stores, given in hundredths: 100 is 1 and 650 is 6.5. The two
    // must agree, or the harmless cases for changing and deleting a rate would be refused.
    const CRateRecord listedRate{QStringLiteral("20260105"), Amount::FromCents(100), Amount::FromCents(650)};
    const auto cashClass = [](platform::Database &db) {
        ShownAcctExec(db, "Insert Into CerCls(CNO,NA) Values('A','现金')");
    };
    const auto otherClass = [](platform::Database &db) {
        ShownAcctExec(db, "Insert Into CerCls(CNO,NA) Values('C','转账')");
    };
    // Keeps the letter A and changes the name, so a writer that looked by letter alone would act
    // on the wrong class.
    const ShownAcctChange classAnew =
        ShownAcctReplace("Delete From CerCls Where CNO='A'", "Insert Into CerCls(CNO,NA) Values('A','银行')");
    // Stores a template and one line under it, since the line writers need both: the line to act
    // on and the template to which it belongs.
    const auto wageTemplate = [](platform::Database &db) {
        ShownAcctExec(db, "Insert Into AutDir(N,NA,bz) Values(1,'工资','0')");
        ShownAcctExec(db, "Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) Values(1,1,'工资','5001',1,'gz','')");
    };
    const auto otherTemplate = [](platform::Database &db) {
        ShownAcctExec(db, "Insert Into AutDir(N,NA,bz) Values(2,'折旧','0')");
    };
    // Replaces the row in AutDir and leaves the lines in AutCer alone. That is why the refused
    // line writers below still expect "1/1工资" in the file after the template was made anew.
    const ShownAcctChange templateAnew =
        ShownAcctReplace("Delete From AutDir Where N=1", "Insert Into AutDir(N,NA,bz) Values(1,'折旧','0')");
    // Takes the same template and line number as the line in wageTemplate but other text, subject
    // and formula. The template stays as it was, so a refusal here can come from the line only.
    const ShownAcctChange lineAnew =
        ShownAcctReplace("Delete From AutCer Where N=1 And RN=1",
                         "Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) Values(1,1,'奖金','5002',1,'jj','')");
    // The line as the window showed it, matching the row that wageTemplate stores. The changed and
    // added lines below start from a copy of it and alter only the fields under test.
    const CEntryLineRecord listedLine{QStringLiteral("1"),
                                      QStringLiteral("工资"),
                                      QStringLiteral("5001"),
                                      1,
                                      0,
                                      QStringLiteral("gz"),
                                      QString()};
    const auto cashType = [](platform::Database &db) {
        ShownAcctExec(
            db, "Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0001','提现','1001','1002','1','2')");
    };
    const auto otherType = [](platform::Database &db) {
        ShownAcctExec(
            db, "Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0002','存现','1002','1001','1','2')");
    };
    // The code 0001 stays while the name and the debit pattern differ, so the new row can be told
    // from the old one by its columns but not by its key.
    const ShownAcctChange typeAnew = ShownAcctReplace(
        "Delete From Flxz Where KNO='0001'",
        "Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0001','报销','5001','1001','1','2')");
    // Must repeat what cashType stores, column for column, because it is handed to the writers as
    // the row their window listed.
    const CEntryTypeRecord listedType = ShownAcctType("0001", "提现", "1001", "1002");
    // Two top-level subjects with separate parts: 1002 is the one that is changed, deleted, copied
    // or cut, and 5601 is the parent for new and pasted subjects. Keeping them apart lets a case
    // disturb one without touching the other.
    const auto chart = [](platform::Database &db) {
        ShownAcctSubject(db, "1002", "银行存款");
        ShownAcctSubject(db, "5601", "长期待摊");
    };
    // Code 1001 lies outside the 5601 and 1002 filters but inside '100*' and the unfiltered
    // queries, so it appears in some expected lists and not in others.
    const auto otherSubject = [](platform::Database &db) { ShownAcctSubject(db, "1001", "现金"); };
    const ShownAcctChange parentGone = [](platform::Database &db) {
        ShownAcctExec(db, "Delete From SUBT Where KNO='5601'");
    };

    // The entries are read by position: command, set-up, the writer's call, query, cases. Reads
    // made inside a writer's call before its write see the file as prepared, since the other copy
    // commits only while the writer waits for the lock. This is how a window that opened earlier
    // is imitated.
    const ShownAcctWriter writers[] = {
        {"外币 → 增加",
         [](platform::Database &db) {
             // The new currency refers to 5001-1, so the subject has to exist before the add, with
             // its parent. The third case deletes just 5001-1 and expects no currency at all
             // afterwards.
             ShownAcctSubject(db, "5001", "汇兑损益");
             ShownAcctSubject(db, "5001-1", "美元");
         },
         [](platform::Database &db) {
             QString refusal;
             const CCurrencyRecord rec{QStringLiteral("0002"), QStringLiteral("美元"), QStringLiteral("5001-1")};
             return ShownAcctSaved(refusal, SaveNewCurrency(rec, db, refusal) == CurrencySave::Saved);
         },
         "Select WNO & NA & '/' & HO From WBT Order By WNO",
         {{"another currency", otherCurrency, {}, {"0002美元/5001-1", "0003欧元/"}},
          {"a currency under the code", pound, {"代码为0002的外币已存在，重新指定代码！"}, {"0002英镑/"}},
          {"the gain and loss subject deleted",
           [](platform::Database &db) { ShownAcctExec(db, "Delete From SUBT Where KNO='5001-1'"); },
           {"汇兑损益科目5001-1已被其他窗口或其他程序删除或增加了下级科目，未存盘！"},
           {}}}},
        {"外币 → 修改", dollar,
         [](platform::Database &db) {
             // The listed currency and the changed one are both passed: the first is what the
             // file's row is held against, the second is what gets stored. Starting from a copy
             // makes the name the one difference.
             CCurrencyRecord renamed = kShownAcctDollar;
             renamed.NA = QStringLiteral("美金");
             QString refusal;
             return ShownAcctSaved(refusal, ModifyCurrency(kShownAcctDollar, renamed, db, refusal) ==
                                                CurrencySave::Saved);
         },
         "Select WNO & NA From WBT Order By WNO",
         {{"another currency", otherCurrency, {}, {"0002美金", "0003欧元"}},
          {"the currency made anew", pound, {changedCurrency + "未存盘！"}, {"0002英镑"}}}},
        {"外币 → 删除", dollar,
         [](platform::Database &db) {
             QString refusal;
             // What is deleted is described by the currency and by the rates read below it before
             // the write, as a confirmation window would have had them.
             DeleteCurrency({kShownAcctDollar, CurrencyRatesBelow(kShownAcctDollar.WNO, db)}, db, &refusal);
             return refusal;
         },
         "Select WNO & NA From WBT Order By WNO",
         {{"another currency", otherCurrency, {}, {"0003欧元"}},
          {"the currency made anew", pound, {changedCurrency + "未删除！"}, {"0002英镑"}}}},
        {"外币 → 粘贴", nullptr,
         [dollar](platform::Database &db) {
             // The source is a second year file with a module object of its own, so the other
             // copy's change reaches the target file alone. The module is declared before the file
             // that is given its address, and is therefore destroyed after it.
             CZwDataType sourceModule;
             TestYearFile source(2025, {&sourceModule});
             dollar(source.Db());
             const CCurrencyPaste paste = CopyCurrency(QStringLiteral("0002"), db, source.Db());
             return ShownAcctSaved(paste.note, paste.pasted);
         },
         "Select WNO & NA From WBT Order By WNO",
         {{"another currency", otherCurrency, {}, {"0002美元", "0003欧元"}},
          {"a currency under the code", pound, {"代码为0002的外币已存在，未粘贴！"}, {"0002英镑"}}}},
        {"汇率 → 增加", dollarRate,
         [listedRate](platform::Database &db) {
             // A new date with the listed amounts, so the added row reads "0002/20260301/6.5". The
             // case that stores a rate of that date first uses 7.2, which shows whose row
             // remained.
             CRateRecord rate = listedRate;
             rate.T = QStringLiteral("20260301");
             QString refusal;
             return ShownAcctSaved(refusal, AddRate(kShownAcctDollar, rate, db, refusal) == RateSave::Saved);
         },
         "Select WNO & '/' & T & '/' & MY2 From WBR Order By T",
         {{"another rate", otherRate, {}, {"0002/20260105/6.5", "0002/20260201/7", "0002/20260301/6.5"}},
          {"a rate of the date",
           [](platform::Database &db) {
               ShownAcctExec(db, "Insert Into WBR(WNO,T,MY1,MY2) Values('0002','20260301',1,7.2)");
           },
           {"当前设置日期的汇率已存在，重新指定一个日期！"},
           {"0002/20260105/6.5", "0002/20260301/7.2"}},
          {"the currency deleted",
           [](platform::Database &db) {
               // Both the currency and its rates are removed here, so the expected list is empty.
               // In the next case only the currency is replaced, and the old rate of 6.5 is still
               // found.
               ShownAcctExec(db, "Delete From WBT Where WNO='0002'");
               ShownAcctExec(db, "Delete From WBR Where WNO='0002'");
           },
           {changedCurrency + "未存盘！"},
           {}},
          {"the currency made anew", pound, {changedCurrency + "未存盘！"}, {"0002/20260105/6.5"}}}},
        {"汇率 → 修改", dollarRate,
         [listedRate](platform::Database &db) {
             // The rate is loaded before it is replaced, as the edit window does on opening, and
             // the loaded state goes along with the save. With 660 hundredths the stored value
             // becomes 6.6; if the row was made anew after loading, 7.1 has to stay.
             CLoadedRate loaded = LoadRateForSave(QStringLiteral("0002"), listedRate.T, db);
             CRateRecord rate = listedRate;
             rate.MY2 = Amount::FromCents(660);
             QString refusal;
             return ShownAcctSaved(refusal, ReplaceRate(QStringLiteral("0002"), listedRate.T, rate, loaded, db,
                                                        refusal) == RateSave::Saved);
         },
         "Select WNO & '/' & T & '/' & MY2 From WBR Order By T",
         {{"another rate", otherRate, {}, {"0002/20260105/6.6", "0002/20260201/7"}},
          {"the rate made anew",
           rateAnew,
           {"外币0002在2026年01月05日的汇率已被其他窗口或其他程序修改或删除，未存盘！"
            "请关闭本窗口，重新打开该汇率后再录入。"},
           {"0002/20260105/7.1"}}}},
        {"汇率 → 删除", dollarRate,
         [listedRate](platform::Database &db) {
             QString refusal;
             DeleteRate(QStringLiteral("0002"), listedRate, db, refusal);
             return refusal;
         },
         "Select WNO & '/' & T & '/' & MY2 From WBR Order By T",
         {{"another rate", otherRate, {}, {"0002/20260201/7"}},
          {"the rate made anew",
           rateAnew,
           {"外币0002在2026年01月05日的汇率已被其他窗口或其他程序修改或删除，未删除！"},
           {"0002/20260105/7.1"}}}},
        {"凭证类别 → 增加", cashClass,
         [](platform::Database &db) {
             int length = 0;
             CRecordedLog log;
             // An add passes an empty record as the listed class, since there is no row that a
             // window could have shown. The two changes below pass the class A 现金 in its place.
             return VoucherClassSaveText(SaveVoucherClass(db, true, {}, {QStringLiteral("B"), QStringLiteral("银行")},
                                                          length, log, nullptr),
                                         length);
         },
         "Select CNO & NA From CerCls Order By CNO",
         {{"another class", otherClass, {"已存盘：凭证类别 B 银行"}, {"A现金", "B银行", "C转账"}},
          {"a class under the letters",
           [](platform::Database &db) { ShownAcctExec(db, "Insert Into CerCls(CNO,NA) Values('B','其他')"); },
           {"类别字已存在，请重输!"},
           {"A现金", "B其他"}}}},
        {"凭证类别 → 修改", cashClass,
         [](platform::Database &db) {
             int length = 0;
             CRecordedLog log;
             return VoucherClassSaveText(SaveVoucherClass(db, false, {QStringLiteral("A"), QStringLiteral("现金")},
                                                          {QStringLiteral("A"), QStringLiteral("现金收付")}, length,
                                                          log, nullptr),
                                         length);
         },
         "Select CNO & NA From CerCls Order By CNO",
         {{"another class", otherClass, {"已存盘：凭证类别 A 现金收付"}, {"A现金收付", "C转账"}},
          {"the class made anew", classAnew, {"该凭证类别已被其他窗口或其他程序修改或删除，未存盘！"}, {"A银行"}}}},
        {"凭证类别 → 修改类别字", cashClass,
         [](platform::Database &db) {
             int length = 0;
             CRecordedLog log;
             // Here the key itself changes from A to X. The old letter must be gone afterwards and
             // the status line has to name it, so the expected rows are C and X and the line ends
             // in （原 A）.
             return VoucherClassSaveText(SaveVoucherClass(db, false, {QStringLiteral("A"), QStringLiteral("现金")},
                                                          {QStringLiteral("X"), QStringLiteral("现金")}, length, log,
                                                          nullptr),
                                         length);
         },
         "Select CNO & NA From CerCls Order By CNO",
         {{"another class", otherClass, {"已存盘：凭证类别 X 现金（原 A）"}, {"C转账", "X现金"}},
          {"the class made anew", classAnew, {"该凭证类别已被其他窗口或其他程序修改或删除，未存盘！"}, {"A银行"}}}},
        {"凭证类别 → 删除", cashClass,
         [](platform::Database &db) {
             const CVoucherClassRecord listed{QStringLiteral("A"), QStringLiteral("现金")};
             // The delete hands back a result without a sentence, so the text is chosen here: none
             // when deleted, one for a class in use and one for a changed class. Changed leaves
             // the switch and shares the return after it, which keeps a return on each path.
             switch (DeleteVoucherClassAsListed(db, listed)) {
             case VoucherClassDeleteResult::Deleted:
                 return QString();
             case VoucherClassDeleteResult::InUse:
                 return VoucherClassInUseText(listed.CNO);
             case VoucherClassDeleteResult::Changed:
                 break;
             }
             return VoucherClassChangedText(listed);
         },
         "Select CNO & NA From CerCls Order By CNO",
         {{"another class", otherClass, {}, {"C转账"}},
          {"the class made anew", classAnew, {"凭证类别“A”已被其他窗口或其他程序修改或删除，未删除！"}, {"A银行"}}}},
        {"凭证分录模板 → 修改", wageTemplate,
         [](platform::Database &db) {
             QString refusal;
             const EntryTemplateSave saved =
                 ModifyEntryTemplate({QStringLiteral("1"), QStringLiteral("工资"), 0},
                                     {QStringLiteral("1"), QStringLiteral("工资分配"), 0}, db, refusal);
             return ShownAcctSaved(refusal, saved == EntryTemplateSave::Saved);
         },
         "Select N & NA & '/' & bz From AutDir Order By N",
         {{"another template", otherTemplate, {}, {"1工资分配/0", "2折旧/0"}},
          // The flag another copy set stays: this change did not write it.
          {"the template's flag",
           [](platform::Database &db) { ShownAcctExec(db, "Update AutDir Set bz='3' Where N=1"); },
           {},
           {"1工资分配/3"}},
          {"the template made anew", templateAnew, {changedTemplate + "未存盘！"}, {"1折旧/0"}}}},
        {"凭证分录模板 → 增加", wageTemplate,
         [](platform::Database &db) {
             // This add answers with yes or no and gives no sentence, so an empty refusal is
             // passed and a failure shows up as the mark （未存盘）. The loop below knows that mark and
             // expects no status line for it.
             return ShownAcctSaved(QString(),
                                   AddEntryTemplate({QStringLiteral("3"), QStringLiteral("福利"), 0}, db));
         },
         "Select N & NA From AutDir Order By N",
         {{"another template", otherTemplate, {}, {"1工资", "2折旧", "3福利"}},
          {"a template under the number",
           [](platform::Database &db) { ShownAcctExec(db, "Insert Into AutDir(N,NA,bz) Values(3,'其他','0')"); },
           {"（未存盘）"},
           {"1工资", "3其他"}}}},
        {"凭证分录模板 → 删除", wageTemplate,
         [](platform::Database &db) {
             QString refusal;
             DeleteEntryTemplate(
                 {{QStringLiteral("1"), QStringLiteral("工资"), 0}, EntryLinesBelow(QStringLiteral("1"), db)},
                 db, refusal);
             return refusal;
         },
         "Select N & NA From AutDir Order By N",
         {{"another template", otherTemplate, {}, {"2折旧"}},
          {"the template made anew", templateAnew, {changedTemplate + "未删除！"}, {"1折旧"}}}},
        {"凭证分录 → 增加", wageTemplate,
         [listedLine](platform::Database &db) {
             // Number 2 is free in the prepared template, so the add goes through unless the other
             // copy takes that number first or the template is deleted or replaced.
             CEntryLineRecord line = listedLine;
             line.RN = QStringLiteral("2");
             line.MRY = QStringLiteral("福利");
             QString refusal;
             return ShownAcctSaved(
                 refusal, AddEntryLine({QStringLiteral("1"), QStringLiteral("工资"), 0}, line, db, &refusal));
         },
         "Select N & '/' & RN & MRY From AutCer Order By N,RN",
         {{"another template", otherTemplate, {}, {"1/1工资", "1/2福利"}},
          {"a line under the number",
           [](platform::Database &db) {
               ShownAcctExec(db, "Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) Values(1,2,'奖金','5002',1,'jj','')");
           },
           {"分录序号已存在，请重输!"},
           {"1/1工资", "1/2奖金"}},
          {"the template deleted",
           [](platform::Database &db) { ShownAcctExec(db, "Delete From AutDir Where N=1"); },
           {changedTemplate + "未存盘！"},
           {"1/1工资"}},
          {"the template made anew", templateAnew, {changedTemplate + "未存盘！"}, {"1/1工资"}}}},
        {"凭证分录 → 粘贴", wageTemplate,
         [](platform::Database &db) {
             CZwDataType sourceModule;
             TestYearFile source(2025, {&sourceModule});
             ShownAcctExec(source.Db(), "Insert Into AutDir(N,NA,bz) Values(5,'福利','0')");
             ShownAcctExec(source.Db(),
                           "Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) Values(5,2,'福利','5003',1,'fl','')");
             // Hands back the refusal directly, and an empty text means the line was pasted. The
             // listed template is passed for the target, so a template replaced under the same
             // number refuses the paste.
             return CopyEntryLine({QStringLiteral("1"), QStringLiteral("工资"), 0}, db, QStringLiteral("5"),
                                  QStringLiteral("2"), source.Db());
         },
         "Select N & '/' & RN & MRY From AutCer Order By N,RN",
         {{"another template", otherTemplate, {}, {"1/1工资", "1/2福利"}},
          {"the template made anew", templateAnew, {changedTemplate + "未存盘！"}, {"1/1工资"}}}},
        {"凭证分录 → 修改", wageTemplate,
         [listedLine](platform::Database &db) {
             // The line is loaded first and its loaded state is passed to the save, which can then
             // tell a row made anew from the one opened. Only the formula is altered, from gz to
             // gz*2.
             CLoadedEntryLine loaded = LoadEntryLineForSave(QStringLiteral("1"), QStringLiteral("1"), db);
             CEntryLineRecord line = listedLine;
             line.FML = QStringLiteral("gz*2");
             QString refusal;
             return ShownAcctSaved(refusal, ModifyEntryLine(QStringLiteral("1"), QStringLiteral("1"), line, loaded,
                                                            db, refusal) == EntryLineSave::Saved);
         },
         "Select N & '/' & RN & MRY & '/' & FML From AutCer Order By N,RN",
         {{"another template", otherTemplate, {}, {"1/1工资/gz*2"}},
          {"the line made anew",
           lineAnew,
           {"凭证分录模板1的第1号分录已被其他窗口或其他程序修改或删除，未存盘！"
            "请关闭本窗口，重新打开该分录后再录入。"},
           {"1/1奖金/jj"}}}},
        {"凭证分录 → 删除", wageTemplate,
         [listedLine](platform::Database &db) {
             QString refusal;
             DeleteEntryLine(QStringLiteral("1"), listedLine, db, refusal);
             return refusal;
         },
         "Select N & '/' & RN & MRY From AutCer Order By N,RN",
         {{"another template", otherTemplate, {}, {}},
          {"the line made anew",
           lineAnew,
           {"凭证分录模板1的第1号分录已被其他窗口或其他程序修改或删除，未删除！"},
           {"1/1奖金"}}}},
        {"分录类型 → 增加", cashType,
         [](platform::Database &db) {
             // As nothing is handed back, the loop does not look for a refusal line in the status
             // bar; the sentence has to arrive among the boxes. A status line beside it would
             // remain in the told list and fail the case.
             ShownAcctType("0003", "转存", "1002", "1002").Insert(db);
             return QString(); // the refusal is told in a box
         },
         "Select KNO & NA From Flxz Order By KNO",
         {{"another type", otherType, {}, {"0001提现", "0002存现", "0003转存"}},
          {"a type under the code",
           [](platform::Database &db) {
               ShownAcctExec(db, "Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0003','其他','1','2','1','2')");
           },
           {"该顺序码已被使用！"},
           {"0001提现", "0003其他"}}}},
        {"分录类型 → 修改", cashType,
         [listedType](platform::Database &db) {
             CEntryTypeRecord changed = listedType;
             changed.NA = QStringLiteral("提取现金");
             // The listed type goes along so that the save can both recognise its row and tell
             // which columns the user changed. Only the name differs here, so a debit pattern of
             // 1001;1003 stored meanwhile has to survive.
             changed.Update(listedType, db);
             return QString(); // the refusal is told in a box
         },
         "Select KNO & NA & '/' & KNOj From Flxz Order By KNO",
         {{"another type", otherType, {}, {"0001提取现金/1001", "0002存现/1002"}},
          // The debit patterns another copy stored stay: this change did not write them.
          {"the type's debit patterns",
           [](platform::Database &db) { ShownAcctExec(db, "Update Flxz Set KNOj='1001;1003' Where KNO='0001'"); },
           {},
           {"0001提取现金/1001;1003"}},
          {"the type made anew", typeAnew, {changedType + "未存盘！"}, {"0001报销/5001"}}}},
        {"分录类型 → 删除", cashType,
         [listedType](platform::Database &db) {
             QString refusal;
             // The delete is stricter than the change above: a different Use1 in the row is enough
             // to refuse it, even though the code and the name are the same.
             DeleteEntryType(listedType, db, refusal);
             return refusal;
         },
         "Select KNO & NA From Flxz Order By KNO",
         {{"another type", otherType, {}, {"0002存现"}},
          {"its rule changed",
           [](platform::Database &db) { ShownAcctExec(db, "Update Flxz Set Use1='0' Where KNO='0001'"); },
           {changedType + "未删除！"},
           {"0001提现"}},
          {"the type made anew", typeAnew, {changedType + "未删除！"}, {"0001报销"}}}},
        {"会计科目 → 新增", chart,
         [](platform::Database &db) {
             return ShownAcctSaveSubject(db, ShownAcctNewSubject(1, "5601-1", "租入", "长期待摊"));
         },
         "Select KNO & NA From SUBT Where KNO Like '5601*' Order By KNO",
         {{"another subject", otherSubject, {"已存盘：科目 5601-1 租入"}, {"5601长期待摊", "5601-1租入"}},
          {"a subject under the code",
           [](platform::Database &db) { ShownAcctSubject(db, "5601-1", "其他"); },
           {"产生重码，不能插入！"},
           {"5601长期待摊", "5601-1其他"}},
          {"the parent deleted", parentGone, {changedParent}, {}},
          {"the parent made anew",
           [](platform::Database &db) {
               // Deleting and storing again under the same code leaves a valid parent in the
               // chart, yet not the one the user chose. The new subject must not appear below it.
               ShownAcctExec(db, "Delete From SUBT Where KNO='5601'");
               ShownAcctSubject(db, "5601", "递延收益");
           },
           {changedParent},
           {"5601递延收益"}}}},
        {"会计科目 → 新增 (外币核算)",
         [chart, dollar](platform::Database &db) {
             // The currency is needed beside the chart, because the new subject refers to it. The
             // other copy can then disturb that reference while the parent 1002 stays as listed.
             chart(db);
             dollar(db);
         },
         [](platform::Database &db) {
             CSubjectSave save = ShownAcctNewSubject(1, "1002-1", "美元户", "银行存款");
             // A value of 2 in FZ goes with a currency code in FZN, and the currency's name is
             // sent along as the list showed it. The query joins both columns, so the saved row
             // reads 2 followed by 0002, "20002", while the parent with an empty FZN reads "0".
             save.strFz = QStringLiteral("2");
             save.strFzn = QStringLiteral("0002");
             save.strFznName = QStringLiteral("美元");
             return ShownAcctSaveSubject(db, save);
         },
         "Select KNO & NA & '/' & FZ & FZN From SUBT Where KNO Like '1002*' Order By KNO",
         {{"another currency", otherCurrency, {"已存盘：科目 1002-1 美元户"}, {"1002银行存款/0", "1002-1美元户/20002"}},
          {"the currency made anew", pound, {changedCurrency + "未存盘！"}, {"1002银行存款/0"}},
          {"the currency deleted",
           [](platform::Database &db) { ShownAcctExec(db, "Delete From WBT Where WNO='0002'"); },
           {changedCurrency + "未存盘！"},
           {"1002银行存款/0"}}}},
        {"单式账户 → 新增",
         [](platform::Database &db) { ShownAcctRow(db, "XM", "01", "工行"); },
         [](platform::Database &db) {
             // With table flag 0 the same save works on XM, and its refusal speaks of 上级账户 instead
             // of 上级科目.
             return ShownAcctSaveSubject(db, ShownAcctNewSubject(0, "01-1", "基本户", "工行"));
         },
         "Select KNO & NA From XM Order By KNO",
         {{"another account",
           [](platform::Database &db) { ShownAcctRow(db, "XM", "02", "农行"); },
           {"已存盘：科目 01-1 基本户"},
           {"01工行", "01-1基本户", "02农行"}},
          {"the parent deleted",
           [](platform::Database &db) { ShownAcctExec(db, "Delete From XM Where KNO='01'"); },
           {"上级账户01已被其他窗口或其他程序修改或删除，未存盘！"},
           {}}}},
        {"设置修改账户 → 修改", chart,
         [](platform::Database &db) {
             CSubjectSave save;
             save.bAdd = false;
             // The given code is the one the window opened with and the full code is the one to be
             // stored. Being equal here, the subject keeps its place and only its name changes.
             // The loaded name lets the save recognise the row it opened.
             save.strGivenCode = save.strFullCode = QStringLiteral("1002");
             save.strLoadedName = QStringLiteral("银行存款");
             save.strName = QStringLiteral("存款");
             save.strOperatorNo = QStringLiteral("101");
             return ShownAcctSaveSubject(db, save);
         },
         "Select KNO & NA & '/' & FZ From SUBT Where KNO Like '1002*' Order By KNO",
         {{"another subject", otherSubject, {"已存盘：科目 1002 存款"}, {"1002存款/0"}},
          // The subsidiary accounting another copy set stays: the change did not write it.
          {"the subject's accounting",
           [](platform::Database &db) { ShownAcctExec(db, "Update SUBT Set FZ='1',FZN='件' Where KNO='1002'"); },
           {"已存盘：科目 1002 存款"},
           {"1002存款/1"}},
          {"the subject made anew",
           [](platform::Database &db) {
               ShownAcctExec(db, "Delete From SUBT Where KNO='1002'");
               ShownAcctSubject(db, "1002", "其他货币资金");
           },
           {"科目1002已被其他窗口或其他程序修改或删除，未存盘！"},
           {"1002其他货币资金/0"}}}},
        {"设置修改账户 → 修改代码", chart,
         [](platform::Database &db) {
             CSubjectSave save;
             save.bAdd = false;
             // Given and full code differ, which moves the subject from 1002 to 1003. The name is
             // both loaded and saved unchanged, so the refusal in the second case rests on the row
             // found under the old code.
             save.strGivenCode = QStringLiteral("1002");
             save.strFullCode = QStringLiteral("1003");
             save.strLoadedName = save.strName = QStringLiteral("银行存款");
             save.strOperatorNo = QStringLiteral("101");
             return ShownAcctSaveSubject(db, save);
         },
         "Select KNO & NA From SUBT Where KNO Like '100*' Order By KNO",
         {{"another subject", otherSubject, {"已存盘：科目 1003 银行存款"}, {"1001现金", "1003银行存款"}},
          {"the subject made anew",
           [](platform::Database &db) {
               ShownAcctExec(db, "Delete From SUBT Where KNO='1002'");
               ShownAcctSubject(db, "1002", "其他货币资金");
           },
           {"科目1002已被其他窗口或其他程序修改或删除，未存盘！"},
           {"1002其他货币资金"}}}},
        {"账户属性 → 确认", chart,
         [](platform::Database &db) {
             // 1002 and 5601 listed and both given a multi-column page.
             CZwSubt loaded(1);
             loaded.Text(CZwSubt::FZ) = loaded.Text(CZwSubt::DL) = QStringLiteral("0");
             // The mask marks which properties are to be written. Only DL is marked, so the two
             // subjects get DL 1 and their other properties are left as the file has them.
             CZwSubt values = loaded, mask(1);
             values.Text(CZwSubt::DL) = mask.Text(CZwSubt::DL) = QStringLiteral("1");
             QString message;
             const SubjectPropertiesSave saved = ApplySubjectProperties(
                 db, 1, {QStringLiteral("1002"), QStringLiteral("5601")},
                 {QStringLiteral("银行存款"), QStringLiteral("长期待摊")}, mask, values, loaded, message);
             return ShownAcctSaved(message, saved == SubjectPropertiesSave::Saved);
         },
         "Select KNO & NA & '/' & DL From SUBT Order By KNO",
         {{"another subject", otherSubject, {}, {"1001现金/0", "1002银行存款/1", "5601长期待摊/1"}},
          // A listed subject other than the first one, deleted meanwhile, has no page left to set.
          {"the second subject deleted", parentGone, {}, {"1002银行存款/1"}},
          {"the first subject made anew",
           [](platform::Database &db) {
               // The change to all listed subjects stands or falls together. With the first one
               // replaced, 5601 is still as listed but also keeps DL 0.
               ShownAcctExec(db, "Delete From SUBT Where KNO='1002'");
               ShownAcctSubject(db, "1002", "其他货币资金");
           },
           {"科目1002已被其他窗口或其他程序修改或删除，未存盘！"},
           {"1002其他货币资金/0", "5601长期待摊/0"}},
          {"the second subject made anew",
           [](platform::Database &db) {
               // The same rule from the other side: 1002 comes first in the list and is unchanged,
               // yet it must not keep a DL of 1 when the second subject turns out to be replaced.
               ShownAcctExec(db, "Delete From SUBT Where KNO='5601'");
               ShownAcctSubject(db, "5601", "递延收益");
           },
           {"科目5601已被其他窗口或其他程序修改或删除，未存盘！"},
           {"1002银行存款/0", "5601递延收益/0"}}}},
        {"会计科目 → 删除", chart,
         [](platform::Database &db) {
             CZwSubt listed(1);
             listed.SetCode(QStringLiteral("1002"));
             // The row is loaded by its exact code, and the check for 1 makes sure it was found.
             // Otherwise the delete would be given an empty listing and the cases below would
             // prove nothing.
             EXPECT_EQ(listed.LoadFirst(&db, CTqData::ExactRecord, false), 1);
             QString message;
             CRecordedLog log;
             DeleteSubject(db, 1, listed, message, log, {}, {});
             return message;
         },
         "Select KNO & NA From SUBT Where KNO Like '100*' Order By KNO",
         {{"another subject", otherSubject, {}, {"1001现金"}},
          {"the subject made anew",
           [](platform::Database &db) {
               ShownAcctExec(db, "Delete From SUBT Where KNO='1002'");
               ShownAcctSubject(db, "1002", "其他货币资金");
           },
           {"科目1002已被其他窗口或其他程序修改或删除，未删除！"},
           {"1002其他货币资金"}}}},
        {"会计科目 → 复制、粘贴", chart,
         [](platform::Database &db) {
             QString message, newCode = QStringLiteral("5601-1");
             CRecordedLog log;
             // The file is passed twice because source and target are the same one. The false asks
             // for a copy, so the source subject stays, and the last argument is the parent's name
             // as listed.
             PasteSubject(db, db, 1, QStringLiteral("1002"), newCode, false, message, log, {},
                          QStringLiteral("长期待摊"));
             return message;
         },
         "Select KNO & NA From SUBT Where KNO Like '5601*' Order By KNO",
         {{"another subject", otherSubject, {}, {"5601长期待摊", "5601-1银行存款"}},
          {"a subject under the code",
           [](platform::Database &db) { ShownAcctSubject(db, "5601-1", "其他"); },
           {"目标对象“5601-1”已存在，不能覆盖！"},
           {"5601长期待摊", "5601-1其他"}},
          {"the parent deleted", parentGone, {changedParent}, {}},
          {"the parent renamed",
           [](platform::Database &db) {
               // The parent's row is neither deleted nor stored again, only its name changes. The
               // paste is refused all the same, since the name no longer agrees with the one it
               // was given.
               ShownAcctExec(db, "Update SUBT Set NA='递延收益' Where KNO='5601'");
           },
           {changedParent},
           {"5601递延收益"}}}},
        {"会计科目 → 剪切、粘贴", chart,
         [](platform::Database &db) {
             QString message, newCode = QStringLiteral("5601-1");
             CRecordedLog log;
             // 1002 银行存款 as the cut read it.
             PasteSubject(db, db, 1, QStringLiteral("1002"), newCode, true, message, log, {},
                          QStringLiteral("长期待摊"), QStringLiteral("银行存款"));
             return message;
         },
         "Select KNO & NA From SUBT Order By KNO",
         {{"another subject", otherSubject, {}, {"1001现金", "5601长期待摊", "5601-1银行存款"}},
          {"the parent deleted", parentGone, {changedParent}, {"1002银行存款"}},
          {"the subject cut made anew",
           [](platform::Database &db) {
               ShownAcctExec(db, "Delete From SUBT Where KNO='1002'");
               ShownAcctSubject(db, "1002", "其他货币资金");
           },
           {"科目1002 银行存款已被其他窗口或其他程序修改或删除，未粘贴！"},
           {"1002其他货币资金", "5601长期待摊"}}}},
    };
    for (const ShownAcctWriter &writer : writers) {
        for (const ShownAcctCase &c : writer.cases) {
            // The checks below do not stop the test, so one run can report several failures from
            // different pairs. The trace names the writer and the case each of them belongs to.
            SCOPED_TRACE(std::string(writer.command) + " / " + c.otherCopyDoes);
            // The modules, the file and the connection are made anew for each case, so no rows or
            // windows' state carry over. The modules come before the file that holds their
            // addresses and so outlive it.
            CZwDataType zw;
            CXmDataType xm;
            TestYearFile file(2026, {&zw, &xm});
            platform::Database &db = file.Db();
            zw.SetYearDatabase(&db);
            // A writer may have no set-up, as the pasting of a currency has none. Calling an empty
            // std::function would throw, so it is tested first.
            if (writer.prepare)
                writer.prepare(db);
            QStringList told;
            QString handedBack;
            const testsupport::CTold shown =
                testsupport::RunBesideAnotherCopy(db, file.Path(), c.otherCopy, [&] {
                    // Only a refusal with text is noted, so a writer that goes through silently
                    // leaves an empty list, which is what its case expects. It is also kept apart
                    // for the check of the status line that follows.
                    if (const QString refusal = writer.run(db); !refusal.isEmpty())
                        told << (handedBack = refusal);
                });
            // A refusal handed back to its window has left its line, published by the write that
            // refused ("（未存盘）" stands for a writer that refused without a sentence).
            QStringList lines = shown.lines;
            if (!handedBack.isEmpty() && handedBack != QStringLiteral("（未存盘）")) {
                // Takes out exactly one matching line and fails if there is none. A refusal
                // published twice, or a 已存盘 line left beside it, stays in the list and makes the
                // next comparison fail.
                EXPECT_TRUE(lines.removeOne(platform::RefusalLine(handedBack))) << handedBack.toStdString();
            }
            // The refusal was added while the writer ran, so appending the boxes and then the
            // remaining lines gives the order that the told lists are written in. The comparison
            // depends on that order.
            told << shown.boxes << lines;
            EXPECT_EQ(told, c.told);
            EXPECT_EQ(testsupport::TrimmedRows(db, writer.query), c.stored);
        }
    }
}

} // namespace
