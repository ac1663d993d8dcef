// The chart's, the single-entry accounts', the voucher classes' and the entry set-up's commands
// that check something and then write, each while another copy of the program commits a change
// of its own as the command waits for the write lock: what the command checked must be what the
// file holds under the lock, so that nothing the other copy stored is lost, nothing it deleted
// comes back, nothing unsaved is reported as saved, and the user is told why nothing was written.
#include "accounting/EntryTemplates.h"
#include "accounting/EntryTypeRecord.h"
#include "accounting/SubjectSetup.h"
#include "accounting/VoucherClassSetup.h"
#include "accounting/VoucherList.h"
#include "accounting/VoucherMake.h"
#include "accounting/ZwDataType.h"
#include "books/XmDataType.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <functional>

namespace {

using AcctBooksChange = std::function<void(platform::Database &db)>;

// One command and the change that gets in its way. The loop at the end of the test runs prepare
// first, then run with otherCopy committed beside it, and last verify on the file that results. A
// row with an empty told is a command that must go through despite the other change.
struct AcctBooksCheckedRow {
    // Only labels the row in a failure's trace; nothing is selected by it.
    const char *command;
    // What the file holds when the user gives the command.
    AcctBooksChange prepare;
    // The other copy's change, committed while the command waits for the write lock.
    AcctBooksChange otherCopy;
    // The command as the user runs it; what it hands back to be told (boxes it shows are
    // collected as well).
    std::function<QStringList(platform::Database &db, CRecordedLog &log)> run;
    // What the file must hold afterwards.
    std::function<void(platform::Database &db)> verify;
    // Everything the user was told, in order: handed-back refusals, then boxes.
    QStringList told;
};

// Passes dbFailOnError so that a set-up statement the file rejects does not go by silently and
// leave a row testing something else.
void AcctBooksExec(platform::Database &db, const char *sql) {
    db.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
}

// The table name goes in by text because a parameter can only stand for a value; code and name are
// bound. CLAS is written as 1 whatever the code, so 1002-1 gets 1 as well, while the voucher-paste
// row writes its child with 2 by its own statement.
void AcctBooksSubject(platform::Database &db, const char *table, const char *code, const char *name) {
    db.Execute(QStringLiteral("Insert Into %1(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                              "Values(?,?,1,'0','0','','0',0,0,'','','')")
                   .arg(QString::fromLatin1(table)),
               {QString::fromUtf8(code), QString::fromUtf8(name)}, platform::dbFailOnError);
}

// The subject (table flag 1) or account as the chart's list reads it.
CZwSubt AcctBooksListed(platform::Database &db, int nTableFlag, const char *code) {
    // Flag 1 reads SUBT and flag 2 reads XM. The rows call this inside run, ahead of the delete,
    // so the record they hand over is the state before the other copy's change.
    CZwSubt listed(nTableFlag);
    listed.SetCode(QString::fromUtf8(code));
    // Exactly one record must be found; otherwise the delete would be given an unfilled subject
    // and could be refused for the wrong reason.
    EXPECT_EQ(listed.LoadFirst(&db, CTqData::ExactRecord, false), 1);
    return listed;
}

// 1001 现金, and 1002 银行存款 with 1002-1 工行 below it.
void AcctBooksParentAndChild(platform::Database &db) {
    // The codes alone make 1002-1 a child of 1002. 1001 has no children, which gives the control
    // row a second parent to add one under.
    AcctBooksSubject(db, "SUBT", "1001", "现金");
    AcctBooksSubject(db, "SUBT", "1002", "银行存款");
    AcctBooksSubject(db, "SUBT", "1002-1", "工行");
}

// The chart's list at the top level, and its 删除 of 1002 as listed with what it read below.
QStringList AcctBooksDeleteAsListed(platform::Database &db, CRecordedLog &log) {
    // The page is read before the delete asks for the lock. Its below member goes to DeleteSubject
    // as the picture of the children the user agreed to lose, so a child added or renamed later
    // can be told from those listed.
    const CSubjectListPage page = LoadSubjectListPage(db, 1, QString(), false);
    const CZwSubt listed = AcctBooksListed(db, 1, "1002");
    QString message;
    const bool deleted = DeleteSubject(db, 1, listed, message, log, {}, page.below);
    // A delete is logged; the table checks that a refusal logs nothing.
    if (deleted) {
        // Holds for a parent with a child too: 1002 and 1002-1 go in one command and leave one log
        // row, which names the parent.
        EXPECT_EQ(log.rows.size(), 1);
        EXPECT_EQ(log.rows.value(0).note, QStringLiteral("删除科目：1002"));
        // The loop expects an empty log after run for successful rows as well, so the row just
        // checked has to be taken out here.
        log.rows.clear();
    }
    // The message is handed back on success too; if it is empty, the loop drops it before
    // comparing.
    return QStringList{message};
}

// The rows fall into two kinds. Where the other change touches what the command relied on, the
// command must refuse, say why and leave the other copy's data as stored. Where the two changes do
// not meet, as in the control row and the rows that change a name only, both must be found in the
// file afterwards.
TEST(CheckedWritesTest, AccountingAndBooksCommands) {
    const AcctBooksCheckedRow rows[] = {
        {"会计科目 → 删除",
         [](platform::Database &db) {
             AcctBooksSubject(db, "SUBT", "1001", "现金");
             AcctBooksSubject(db, "SUBT", "1002", "银行存款");
         },
         // The other copy stores a voucher line on the subject.
         [](platform::Database &db) {
             // A voucher is a heading in CerDir and its lines in P0. The line on 1002 is what
             // makes the subject referenced; it did not exist when the user chose to delete.
             AcctBooksExec(db, "Insert Into CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) "
                               "Values('20260105','0001','101','',0,'0','0','01','0')");
             AcctBooksExec(db, "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                               "Values('20260105','0001',1,'存现','1002',1,50,0,'0','01','101','0','0')");
         },
         [](platform::Database &db, CRecordedLog &log) {
             QString message;
             // The subject itself is unchanged since it was listed, so comparing it with the
             // listed record finds nothing. Only looking for references once the lock is held
             // catches the new line. The last argument is empty because nothing was read below
             // 1002.
             EXPECT_FALSE(DeleteSubject(db, 1, AcctBooksListed(db, 1, "1002"), message, log, {}, {}));
             return QStringList{message};
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO From SUBT Order By KNO"),
                       (QStringList{"1001", "1002"}));
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO From P0 Where CER='0001'"),
                       QStringList{"1002"});
         },
         {QStringLiteral("“1002”已被引用，不能删除！")}},
        {"账户设置 → 删除",
         [](platform::Database &db) {
             AcctBooksSubject(db, "XM", "01", "工行");
             AcctBooksSubject(db, "XM", "02", "农行");
         },
         // The other copy enters a single-entry line on the account.
         [](platform::Database &db) {
             // For the single-entry accounts the reference sits in PX instead of P0, so the delete
             // has to look in the table that goes with its flag.
             AcctBooksExec(db, "Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                               "Values('20260105','0001',1,'存入','02',1,80,0,'0','01','101','0','0')");
         },
         [](platform::Database &db, CRecordedLog &log) {
             QString message;
             EXPECT_FALSE(DeleteSubject(db, 2, AcctBooksListed(db, 2, "02"), message, log, {}, {}));
             return QStringList{message};
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO From XM Order By KNO"),
                       (QStringList{"01", "02"}));
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO From PX"), QStringList{"02"});
         },
         {QStringLiteral("“02”已被引用，不能删除！")}},
        {"会计科目 → 删除 (another copy put another subject under the code)",
         [](platform::Database &db) {
             AcctBooksSubject(db, "SUBT", "1001", "现金");
             AcctBooksSubject(db, "SUBT", "1002", "银行存款");
         },
         [](platform::Database &db) {
             // The code still exists after this, so a check by code alone would pass and remove a
             // subject the user has not seen. The name is what differs from the listed record.
             AcctBooksExec(db, "Delete From SUBT Where KNO='1002'");
             AcctBooksSubject(db, "SUBT", "1002", "应收账款");
         },
         [](platform::Database &db, CRecordedLog &log) {
             const CZwSubt listed = AcctBooksListed(db, 1, "1002");
             QString message;
             EXPECT_FALSE(DeleteSubject(db, 1, listed, message, log, {}, {}));
             return QStringList{message};
         },
         [](platform::Database &db) {
             // Code and name are joined into one text, so the row proves that it is the other
             // copy's 1002 that remains, not merely some 1002.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO & NA From SUBT Order By KNO"),
                       (QStringList{QStringLiteral("1001现金"), QStringLiteral("1002应收账款")}));
         },
         {QStringLiteral("科目1002已被其他窗口或其他程序修改或删除，未删除！")}},
        // A parent goes with the subjects below it: they must be the ones the chart's list read.
        {"会计科目 → 删除 of a parent (control: another copy adds a subject under another parent)",
         AcctBooksParentAndChild,
         [](platform::Database &db) { AcctBooksSubject(db, "SUBT", "1001-1", "备用金"); },
         AcctBooksDeleteAsListed,
         [](platform::Database &db) {
             // 1002 goes together with 1002-1, while the new 1001-1 stays. A comparison covering
             // the whole chart instead of what lies below 1002 would refuse here without need.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO From SUBT Order By KNO"),
                       (QStringList{"1001", "1001-1"}));
         },
         {}},
        {"会计科目 → 删除 of a parent (another copy adds a sub-account under it)",
         AcctBooksParentAndChild,
         [](platform::Database &db) { AcctBooksSubject(db, "SUBT", "1002-2", "农行"); },
         AcctBooksDeleteAsListed,
         [](platform::Database &db) {
             // All four remain: the refusal has to come before the first delete, or 1002-1 could
             // be gone while its parent is kept.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO From SUBT Order By KNO"),
                       (QStringList{"1001", "1002", "1002-1", "1002-2"}));
         },
         {QStringLiteral("科目1002已被其他窗口或其他程序修改或删除，未删除！")}},
        {"会计科目 → 删除 of a parent (another copy renames the sub-account under it)",
         AcctBooksParentAndChild,
         [](platform::Database &db) { AcctBooksExec(db, "Update SUBT Set NA='建行' Where KNO='1002-1'"); },
         AcctBooksDeleteAsListed,
         [](platform::Database &db) {
             // The set of codes below 1002 is the same as when it was listed, so comparing codes
             // or counting children would miss this change; their contents have to be compared.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO & NA From SUBT Order By KNO"),
                       (QStringList{QStringLiteral("1001现金"), QStringLiteral("1002银行存款"),
                                    QStringLiteral("1002-1建行")}));
         },
         {QStringLiteral("科目1002已被其他窗口或其他程序修改或删除，未删除！")}},
        {"账户设置 → 删除 (another copy changed the account)",
         [](platform::Database &db) {
             AcctBooksSubject(db, "XM", "01", "工行");
             AcctBooksSubject(db, "XM", "02", "农行");
         },
         [](platform::Database &db) {
             // Nothing refers to the account and its code stays, so the refusal can only come from
             // comparing its other columns with the listed ones.
             AcctBooksExec(db, "Update XM Set NA='工商银行',FZ='1',FZN='元' Where KNO='02'");
         },
         [](platform::Database &db, CRecordedLog &log) {
             const CZwSubt listed = AcctBooksListed(db, 2, "02");
             QString message;
             EXPECT_FALSE(DeleteSubject(db, 2, listed, message, log, {}, {}));
             return QStringList{message};
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO & NA From XM Order By KNO"),
                       (QStringList{QStringLiteral("01工行"), QStringLiteral("02工商银行")}));
         },
         {QStringLiteral("账户02已被其他窗口或其他程序修改或删除，未删除！")}},
        {"会计科目 → 剪切、粘贴",
         [](platform::Database &db) {
             AcctBooksSubject(db, "SUBT", "1001", "现金");
             AcctBooksSubject(db, "SUBT", "1002", "银行存款");
         },
         [](platform::Database &db) { AcctBooksExec(db, "Delete From SUBT Where KNO='1002'"); },
         [](platform::Database &db, CRecordedLog &log) {
             // The new code goes in as a variable. Source and target are the same file here, so
             // the cut subject has to be read again under the lock; a copy read earlier would be
             // stored as 1003.
             QString message, newCode = QStringLiteral("1003");
             EXPECT_FALSE(
                 PasteSubject(db, db, 1, QStringLiteral("1002"), newCode, true, message, log, {}, {}));
             return QStringList{message};
         },
         // The subject the other copy deleted does not come back under the new code.
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO From SUBT Order By KNO"),
                       QStringList{"1001"});
         },
         {QStringLiteral("源对象“1002”已不存在，不能粘贴！")}},
        {"凭证分类设置 → 修改",
         [](platform::Database &db) { AcctBooksExec(db, "Insert Into CerCls(CNO,NA) Values('A','现金')"); },
         [](platform::Database &db) { AcctBooksExec(db, "Delete From CerCls Where CNO='A'"); },
         [](platform::Database &db, CRecordedLog &log) {
             // Receives the number of letters required when the result is WrongLength, and the
             // message text is built from it.
             int length = 0;
             // The first pair is the class as the user opened it, the second what it is to become.
             // Only the name changes here, so without a look at the stored row an update would
             // match nothing and could pass for a save.
             const VoucherClassSaveResult result =
                 SaveVoucherClass(db, false, {QStringLiteral("A"), QStringLiteral("现金")},
                                  {QStringLiteral("A"), QStringLiteral("现金收付")}, length, log, nullptr);
             EXPECT_EQ(result, VoucherClassSaveResult::Vanished);
             return QStringList{VoucherClassSaveText(result, length)};
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select CNO From CerCls"), QStringList());
         },
         {QStringLiteral("该凭证类别已被其他窗口或其他程序修改或删除，未存盘！")}},
        {"凭证分类设置 → 删除 (another copy renamed the class)",
         [](platform::Database &db) {
             AcctBooksExec(db, "Insert Into CerCls(CNO,NA) Values('A','现金')");
             AcctBooksExec(db, "Insert Into CerCls(CNO,NA) Values('B','银行')");
         },
         [](platform::Database &db) { AcctBooksExec(db, "Update CerCls Set NA='现金收付' Where CNO='A'"); },
         [](platform::Database &db, CRecordedLog &) {
             // The letters A are still in the table, so the name has to be part of the comparison.
             // The command returns just a result, and the row builds the user's text from it on
             // the next line.
             EXPECT_EQ(DeleteVoucherClassAsListed(db, {QStringLiteral("A"), QStringLiteral("现金")}),
                       VoucherClassDeleteResult::Changed);
             return QStringList{VoucherClassChangedText({QStringLiteral("A"), QStringLiteral("现金")})};
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select CNO & NA From CerCls Order By CNO"),
                       (QStringList{QStringLiteral("A现金收付"), QStringLiteral("B银行")}));
             // Unchanged since the list read it, the other class goes.
             EXPECT_EQ(DeleteVoucherClassAsListed(db, {QStringLiteral("B"), QStringLiteral("银行")}),
                       VoucherClassDeleteResult::Deleted);
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select CNO From CerCls"), QStringList{"A"});
         },
         {QStringLiteral("凭证类别“A”已被其他窗口或其他程序修改或删除，未删除！")}},
        {"凭证分类设置 → 修改类别字",
         [](platform::Database &db) { AcctBooksExec(db, "Insert Into CerCls(CNO,NA) Values('A','现金')"); },
         // The other copy saves the year's first voucher: the letters' length is bound from now on.
         [](platform::Database &db) {
             // The voucher number A001 starts with the class letters. Once such a number is
             // stored, letters of another length would no longer fit it, so new letters have to be
             // one character long.
             AcctBooksExec(db, "Insert Into CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) "
                               "Values('20260105','A001','101','',0,'0','0','01','0')");
         },
         [](platform::Database &db, CRecordedLog &log) {
             int length = 0;
             const VoucherClassSaveResult result =
                 SaveVoucherClass(db, false, {QStringLiteral("A"), QStringLiteral("现金")},
                                  {QStringLiteral("XJ"), QStringLiteral("现金")}, length, log, nullptr);
             // XJ has two characters against the one that A001 binds, so length comes back as 1
             // and the text asks for 1 character. Before the other copy's voucher there was no
             // stored number to hold to.
             EXPECT_EQ(result, VoucherClassSaveResult::WrongLength);
             return QStringList{VoucherClassSaveText(result, length)};
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select CNO From CerCls"), QStringList{"A"});
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select CER From CerDir"), QStringList{"A001"});
         },
         {QStringLiteral("类别字应为1个字符，请重输!")}},
        {"凭证分类设置 → 增加",
         [](platform::Database &) {},
         // The other copy adds the first class: a second one must have its letters' length.
         [](platform::Database &db) { AcctBooksExec(db, "Insert Into CerCls(CNO,NA) Values('XJ','现金')"); },
         [](platform::Database &db, CRecordedLog &log) {
             // With no class stored, a first class may have letters of a new length. By the time
             // the lock is held XJ is there, so the single letter Y is refused and length becomes
             // 2.
             int length = 0;
             const VoucherClassSaveResult result = SaveVoucherClass(
                 db, true, {}, {QStringLiteral("Y"), QStringLiteral("银行")}, length, log, nullptr);
             EXPECT_EQ(result, VoucherClassSaveResult::WrongLength);
             return QStringList{VoucherClassSaveText(result, length)};
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select CNO From CerCls"), QStringList{"XJ"});
         },
         {QStringLiteral("类别字应为2个字符，请重输!")}},
        {"凭证分类设置 → 粘贴",
         [](platform::Database &) {},
         // The other copy adds the first class after this copy's list was shown empty.
         [](platform::Database &db) { AcctBooksExec(db, "Insert Into CerCls(CNO,NA) Values('XJ','现金')"); },
         [](platform::Database &db, CRecordedLog &log) {
             // The module is declared before the file that is given its address, so it is
             // destroyed after it. The same order is kept wherever a file is opened in this test.
             CZwDataType sourceModule;
             TestYearFile sourceFile(2026, {&sourceModule});
             AcctBooksExec(sourceFile.Db(), "Insert Into CerCls(CNO,NA) Values('Y','银行')");
             // The check made before pasting still sees no class in the target and lets Y through.
             // The refusal further down must therefore come from the check that
             // PasteVoucherClasses makes itself.
             EXPECT_EQ(CheckVoucherClassPaste(db, {QStringLiteral("Y")}, QString(), sourceFile.Path()),
                       VoucherClassPasteResult::Pasted);
             QStringList pasted;
             // Has to exist before the paste, since it collects what is reported while it is in
             // scope.
             platform::ScopedActionReports reports;
             const VoucherClassPasteResult result =
                 PasteVoucherClasses(db, sourceFile.Db(), {QStringLiteral("Y")}, pasted, log);
             // The list of pasted classes must stay empty on a refusal, so that a caller does not
             // show Y as added.
             EXPECT_EQ(pasted, QStringList());
             // The reason comes first and the list of what was not pasted second, the order in
             // which told expects them.
             return QStringList{VoucherClassPasteText(result)} + reports.Texts();
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select CNO From CerCls"), QStringList{"XJ"});
         },
         {QStringLiteral("类别字长度不相等，不能粘贴！"), QStringLiteral("未粘贴：凭证类别 Y")}},
        {"凭证分类设置 → 粘贴 (another copy added the class)",
         [](platform::Database &db) { AcctBooksExec(db, "Insert Into CerCls(CNO,NA) Values('X','现金')"); },
         [](platform::Database &db) { AcctBooksExec(db, "Insert Into CerCls(CNO,NA) Values('Y','银行')"); },
         [](platform::Database &db, CRecordedLog &log) {
             // The length is no obstacle this time, as X and Y both have one letter. The source
             // calls its class 转账 and the other copy's is 银行, so the name left in the table shows
             // whose Y it is.
             CZwDataType sourceModule;
             TestYearFile sourceFile(2026, {&sourceModule});
             AcctBooksExec(sourceFile.Db(), "Insert Into CerCls(CNO,NA) Values('Y','转账')");
             QStringList pasted;
             platform::ScopedActionReports reports;
             // A class already present is skipped rather than treated as an error, and with
             // nothing else chosen the result is Nothing. The user learns of it from the report
             // alone, so no result text is added here.
             EXPECT_EQ(PasteVoucherClasses(db, sourceFile.Db(), {QStringLiteral("Y")}, pasted, log),
                       VoucherClassPasteResult::Nothing);
             return reports.Texts();
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select CNO & NA From CerCls Order By CNO"),
                       (QStringList{QStringLiteral("X现金"), QStringLiteral("Y银行")}));
         },
         {QStringLiteral("未粘贴：凭证类别 Y")}},
        {"凭证分录模板 → 修改",
         [](platform::Database &db) {
             AcctBooksExec(db, "Insert Into AutDir(N,NA,bz) Values(3,'提现','0')");
         },
         [](platform::Database &db) { AcctBooksExec(db, "Delete From AutDir Where N=3"); },
         [](platform::Database &db, CRecordedLog &) {
             CEntryTemplateRecord rec;
             rec.N = QStringLiteral("3");
             rec.NA = QStringLiteral("提取现金");
             QString refusal;
             // The first argument is the template as it was opened, the second as it should be
             // stored. With template 3 gone an update would change no row, and the command has to
             // report that as a refusal and not as Saved.
             EXPECT_EQ(
                 ModifyEntryTemplate({QStringLiteral("3"), QStringLiteral("提现"), 0}, rec, db, refusal),
                 EntryTemplateSave::Refused);
             return QStringList{refusal};
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select N From AutDir"), QStringList());
         },
         {QStringLiteral("凭证分录模板3已被其他窗口或其他程序修改或删除，未存盘！")}},
        {"凭证分录模板 → 增加分录",
         [](platform::Database &db) {
             AcctBooksExec(db, "Insert Into AutDir(N,NA,bz) Values(3,'提现','0')");
         },
         [](platform::Database &db) { AcctBooksExec(db, "Delete From AutDir Where N=3"); },
         [](platform::Database &db, CRecordedLog &) {
             CEntryLineRecord line;
             line.RN = QStringLiteral("1");
             line.MRY = QStringLiteral("提现");
             line.KNO = QStringLiteral("1001");
             line.FML = QStringLiteral("100");
             QString refusal;
             // The line is valid by itself; what is missing is its template. The template has to
             // be looked for under the same lock as the insert, otherwise the line would be stored
             // with N=3 and belong to nothing.
             EXPECT_FALSE(AddEntryLine(QStringLiteral("3"), line, db, &refusal));
             return QStringList{refusal};
         },
         // No line is left under a template that is gone.
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select N From AutCer"), QStringList());
         },
         {QStringLiteral("凭证分录模板3已被其他窗口或其他程序修改或删除，未存盘！")}},
        {"凭证列表 → 粘贴凭证",
         [](platform::Database &db) {
             AcctBooksSubject(db, "SUBT", "1001", "现金");
             AcctBooksSubject(db, "SUBT", "1002", "银行存款");
         },
         // The other copy gives the pasted voucher's subject a child: it is no longer a lowest one.
         [](platform::Database &db) {
             // Vouchers are entered on subjects without children. With 1002-1 in place, 1002 stops
             // being one, although its own row has not changed at all.
             AcctBooksExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                               "Values('1002-1','工行',2,'0','0','','0',0,0,'','','')");
         },
         [](platform::Database &db, CRecordedLog &) {
             CZwDataType sourceModule;
             TestYearFile sourceFile(2026, {&sourceModule});
             platform::Database &source = sourceFile.Db();
             AcctBooksExec(source, "Insert Into CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) "
                                   "Values('20260105','0001','101','',0,'0','0','01','0')");
             // The two lines carry 50 each with opposite F, so the voucher balances and the
             // subject is the only thing left to refuse it for.
             AcctBooksExec(source, "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                   "Values('20260105','0001',1,'存现','1002',1,50,0,'0','01','101','0','0')");
             AcctBooksExec(source,
                           "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                           "Values('20260105','0001',2,'存现','1001',-1,50,0,'0','01','101','0','0')");
             QString reason;
             // The key joins the month and the voucher number of the source, 01 and 0001, with an
             // underscore.
             EXPECT_FALSE(PasteVoucher(source, db, QStringLiteral("01_0001"), QStringLiteral("101"), reason));
             return QStringList{reason};
         },
         [](platform::Database &db) {
             // Neither heading nor lines may be there: a voucher refused because of one line must
             // not leave the other line or its heading behind.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select CER From CerDir"), QStringList());
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO From P0 Where CER<>''"), QStringList());
         },
         {QStringLiteral("科目1002在本账套中不是最低级科目，不能粘贴")}},
        {"凭证生成 → 确定",
         [](platform::Database &db) {
             AcctBooksSubject(db, "SUBT", "1001", "现金");
             AcctBooksSubject(db, "SUBT", "1002", "银行存款");
         },
         [](platform::Database &db) { AcctBooksExec(db, "Delete From SUBT Where KNO='1002'"); },
         [](platform::Database &db, CRecordedLog &) {
             CVoucherRecord rec;
             rec.T = QStringLiteral("20260105");
             rec.TT = QStringLiteral("01");
             rec.CER = QStringLiteral("0001");
             rec.OPP = QStringLiteral("101");
             // Two lines of 5000 cents, that is 50.00, in opposite directions, so the voucher
             // balances and only the missing subject can stop it.
             CVoucherLineArray lines(2);
             lines[0] = {"存现", "1002", 1, Amount::FromCents(5000), Quantity(), {}, {}};
             lines[1] = {"存现", "1001", -1, Amount::FromCents(5000), Quantity(), {}, {}};
             QString message;
             // The dialog checks the lines first, with no lock held.
             EXPECT_TRUE(CheckVoucherLineSubjects(lines, db, message));
             QString refusal;
             // The same lines passed the check just above. The save has to repeat it once it holds
             // the lock, or the voucher would be stored on a subject that has been deleted in
             // between.
             EXPECT_EQ(SaveMadeVoucher(rec, lines, db, {}, &refusal), MadeVoucherSave::SubjectRefused);
             return QStringList{refusal};
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select CER From CerDir"), QStringList());
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO From P0 Where CER<>''"), QStringList());
         },
         {QStringLiteral("会计科目(1002)不存在！")}},
        {"分录类型 → 修改",
         [](platform::Database &db) {
             AcctBooksExec(
                 db,
                 "Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0001','提现','1001','1002','1','1')");
         },
         // The other copy gives the type the code this copy's change gives it.
         [](platform::Database &db) { AcctBooksExec(db, "Update Flxz Set KNO='0002' Where KNO='0001'"); },
         [](platform::Database &db, CRecordedLog &) {
             CEntryTypeRecord type;
             EXPECT_TRUE(type.Load(QStringLiteral("0001"), db));
             // Copied before the edits, because Update needs the record as loaded to find the
             // stored row and to tell which fields the user changed.
             const CEntryTypeRecord loaded = type;
             type.KNO = QStringLiteral("0002");
             type.NA = QStringLiteral("提取现金");
             // After the other copy's change a row with code 0002 exists, the very code this save
             // wants. Finding it does not mean the save succeeded: the row to change was 0001, and
             // that is gone.
             EXPECT_FALSE(type.Update(loaded, db));
             // Update hands back no text. It shows its refusal in a box, which the loop collects
             // and adds to what was told.
             return QStringList();
         },
         [](platform::Database &db) {
             // The code is the one this copy wanted too, so the old name 提现 is what proves that
             // nothing of this save was written.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO & NA From Flxz"),
                       QStringList{QStringLiteral("0002提现")});
         },
         {QStringLiteral("分录类型0001已被其他窗口或其他程序修改或删除，未存盘！")}},
        {"分录类型 → 删除",
         [](platform::Database &db) {
             AcctBooksExec(
                 db,
                 "Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0001','提现','1001','1002','1','1')");
         },
         // The other copy forbids the entry: not the type the list showed.
         [](platform::Database &db) { AcctBooksExec(db, "Update Flxz Set Use0='0' Where KNO='0001'"); },
         [](platform::Database &db, CRecordedLog &) {
             // Filled by hand with what the list showed. Code, name and both subjects still match
             // the stored row, so only the comparison of Use0 can notice the change.
             CEntryTypeRecord shown;
             shown.KNO = QStringLiteral("0001");
             shown.NA = QStringLiteral("提现");
             shown.KNOJ = QStringLiteral("1001");
             shown.KNOD = QStringLiteral("1002");
             QString refusal;
             EXPECT_FALSE(DeleteEntryType(shown, db, refusal));
             return QStringList{refusal};
         },
         [](platform::Database &db) {
             // The code 0001 followed by Use0, now 0: the type is still there, with the other
             // copy's setting.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO & Use0 From Flxz"), QStringList{"00010"});
         },
         {QStringLiteral("分录类型0001已被其他窗口或其他程序修改或删除，未删除！")}},
        {"分录类型 → 修改 (the name only)",
         [](platform::Database &db) {
             AcctBooksExec(
                 db,
                 "Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0001','提现','1001','1002','1','1')");
         },
         [](platform::Database &db) {
             AcctBooksExec(db, "Update Flxz Set KNOj='1001;1003',Use1='0' Where KNO='0001'");
         },
         [](platform::Database &db, CRecordedLog &) {
             CEntryTypeRecord type;
             EXPECT_TRUE(type.Load(QStringLiteral("0001"), db));
             const CEntryTypeRecord loaded = type;
             type.NA = QStringLiteral("提取现金");
             // Only the name differs between loaded and type, so only the name may be written.
             // Storing the whole record would put back KNOj 1001 and Use1 1 over the other copy's
             // 1001;1003 and 0. The save succeeds because the type still has its code and the name
             // was not touched elsewhere.
             EXPECT_TRUE(type.Update(loaded, db));
             return QStringList();
         },
         // The rules another copy stored stay.
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select NA & '/' & KNOj & '/' & Use1 From Flxz"),
                       QStringList{QStringLiteral("提取现金/1001;1003/0")});
         },
         {}},
        {"凭证分录模板 → 修改 (the name only)",
         [](platform::Database &db) {
             AcctBooksExec(db, "Insert Into AutDir(N,NA,bz) Values(3,'提现','0')");
         },
         [](platform::Database &db) { AcctBooksExec(db, "Update AutDir Set bz='5' Where N=3"); },
         [](platform::Database &db, CRecordedLog &) {
             const CEntryTemplateRecord loaded{QStringLiteral("3"), QStringLiteral("提现"), 0};
             CEntryTemplateRecord rec = loaded;
             rec.NA = QStringLiteral("提取现金");
             QString refusal;
             // Here the two copies changed different columns: bz went from 0 to 5 there, NA
             // changes here. Refusing would be needless and writing the 0 from loaded would undo
             // the other change, so the result must read 3提取现金5.
             EXPECT_EQ(ModifyEntryTemplate(loaded, rec, db, refusal), EntryTemplateSave::Saved);
             return QStringList{refusal};
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select N & NA & bz From AutDir"),
                       QStringList{QStringLiteral("3提取现金5")});
         },
         {}},
        {"凭证分录模板 → 删除",
         [](platform::Database &db) {
             AcctBooksExec(db, "Insert Into AutDir(N,NA,bz) Values(3,'提现','0')");
             AcctBooksExec(
                 db, "Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) Values(3,1,'提现','1001',1,'100','')");
         },
         // The other copy deletes template 3 and makes another under its number.
         [](platform::Database &db) {
             // Heading and line are both replaced, and the number and line number are the same as
             // before. The number 3 therefore still leads to a template, just not to the one on
             // the user's screen.
             AcctBooksExec(db, "Delete From AutCer Where N=3");
             AcctBooksExec(db, "Delete From AutDir Where N=3");
             AcctBooksExec(db, "Insert Into AutDir(N,NA,bz) Values(3,'工资','0')");
             AcctBooksExec(
                 db, "Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) Values(3,1,'工资','5001',1,'200','')");
         },
         [](platform::Database &db, CRecordedLog &) {
             QString refusal;
             // The argument pairs the heading as listed with its lines. EntryLinesBelow is
             // evaluated before DeleteEntryTemplate is entered, so it reads the old line with 100,
             // and the command can compare both parts with what it finds under the lock.
             EXPECT_FALSE(DeleteEntryTemplate(
                 {{QStringLiteral("3"), QStringLiteral("提现"), 0}, EntryLinesBelow(QStringLiteral("3"), db)},
                 db, refusal));
             return QStringList{refusal};
         },
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select N & NA From AutDir"),
                       QStringList{QStringLiteral("3工资")});
             // Reads as N 3 followed by FML 200: the line of the new template has survived along
             // with its heading.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select N & FML From AutCer"), QStringList{"3200"});
         },
         {QStringLiteral("凭证分录模板3已被其他窗口或其他程序修改或删除，未删除！")}},
        {"凭证分录模板 → 删除分录",
         [](platform::Database &db) {
             AcctBooksExec(db, "Insert Into AutDir(N,NA,bz) Values(3,'提现','0')");
             AcctBooksExec(
                 db, "Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) Values(3,1,'提现','1001',1,'100','')");
         },
         [](platform::Database &db) {
             // The line keeps its number and its subject; only the formula is different.
             AcctBooksExec(db, "Update AutCer Set FML='pzt(1)' Where N=3 And RN=1");
         },
         [](platform::Database &db, CRecordedLog &) {
             CEntryLineArray shown;
             EXPECT_EQ(LoadEntryLines(QStringLiteral("3"), shown, db), 1);
             shown[0].FML = QStringLiteral("100"); // as the list read it before the other copy's change
             QString refusal;
             // Looking the line up by template 3 and line number 1 still finds a row, so the shown
             // contents have to be compared as well, or the user would delete a formula never
             // seen.
             EXPECT_FALSE(DeleteEntryLine(QStringLiteral("3"), shown.value(0), db, refusal));
             return QStringList{refusal};
         },
         [](platform::Database &db) {
             // The line number 1 followed by the formula pzt(1), exactly as the other copy stored
             // it.
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select RN & FML From AutCer"), QStringList{"1pzt(1)"});
         },
         {QStringLiteral("凭证分录模板3的第1号分录已被其他窗口或其他程序修改或删除，未删除！")}},
        {"凭证分类设置 → 修改类别字 (the letters only)",
         [](platform::Database &db) { AcctBooksExec(db, "Insert Into CerCls(CNO,NA) Values('A','现金')"); },
         [](platform::Database &db) { AcctBooksExec(db, "Update CerCls Set NA='现金收付' Where CNO='A'"); },
         [](platform::Database &db, CRecordedLog &log) {
             int length = 0;
             // Unlike the rows that change only a name, this save is not merged with the other
             // change. The letters are what identifies a class, so replacing them requires that
             // the stored name is still the one the user opened; 现金收付 is not 现金, and the result is
             // Vanished.
             const VoucherClassSaveResult result =
                 SaveVoucherClass(db, false, {QStringLiteral("A"), QStringLiteral("现金")},
                                  {QStringLiteral("B"), QStringLiteral("现金")}, length, log, nullptr);
             EXPECT_EQ(result, VoucherClassSaveResult::Vanished);
             return QStringList{VoucherClassSaveText(result, length)};
         },
         // A class renamed meanwhile cannot be told from one made anew under the letters: it keeps
         // its letters.
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select CNO & NA From CerCls"),
                       QStringList{QStringLiteral("A现金收付")});
         },
         {QStringLiteral("该凭证类别已被其他窗口或其他程序修改或删除，未存盘！")}},
    };
    for (const AcctBooksCheckedRow &row : rows) {
        SCOPED_TRACE(row.command);
        // The modules and the file are made anew for each row, so that no subject, class or
        // voucher of one row can be seen by the next. The file receives pointers to both modules,
        // which therefore come before it.
        CZwDataType zw;
        CXmDataType xm;
        TestYearFile file(2026, {&zw, &xm});
        platform::Database &db = file.Db();
        // Gives the module this row's file before prepare and the command run on it.
        zw.SetYearDatabase(&db);
        // Runs ahead of the other copy, so its data is what the command first finds.
        row.prepare(db);
        QStringList told;
        CRecordedLog log;
        // The lambda fills told by reference with the refusals the command hands back, while the
        // boxes shown meanwhile come back in shown. The helper gets the file's path besides the
        // open database, and the other copy's change is passed in as a function taking its own
        // database argument.
        const testsupport::CTold shown = testsupport::RunBesideAnotherCopy(db, file.Path(), row.otherCopy,
                                                                           [&] { told = row.run(db, log); });
        // A refused command must leave no entry in the log, since nothing happened that it could
        // record. Rows that succeed either log nothing or have checked and cleared their entry
        // inside run.
        EXPECT_TRUE(log.rows.isEmpty());
        // Commands that succeed may still hand back an empty message. Dropping these lets a row
        // state an empty told when the user hears nothing.
        told.removeAll(QString());
        // Boxes are added after the texts handed back, whatever their order in time, so told in a
        // row has to list them that way.
        told << shown.boxes;
        EXPECT_EQ(told, row.told);
        // Comes last because a verify may itself run a command, as the one that deletes class B
        // does; by then the log and the texts have already been compared.
        row.verify(db);
    }
}

} // namespace
