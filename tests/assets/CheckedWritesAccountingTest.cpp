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
#include "tests/support/AnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <functional>

namespace {

using AcctChange = std::function<void(platform::Database &db)>;

struct AcctCheckedRow {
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

void AcctExec(platform::Database &db, const char *sql) {
    db.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
}

TEST(CheckedWritesTest, AccountingCommands) {
    const AcctCheckedRow rows[] = {
        {"外币 → 删除",
         [](platform::Database &db) {
             AcctExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                          "Values('1002','银行存款',1,'0','0','','0',0,0,'','','')");
             AcctExec(db, "Insert Into WBT(WNO,NA,HO) Values('0002','美元','')");
             AcctExec(db, "Insert Into WBR(WNO,T,MY1,MY2) Values('0002','20260105',100,682.75)");
         },
         [](platform::Database &db) { AcctExec(db, "Update SUBT Set FZ='2',FZN='0002' Where KNO='1002'"); },
         [](platform::Database &db) {
             // The currency list deletes each selected currency and tells the refusals after.
             QString refusal;
             EXPECT_FALSE(DeleteCurrency(QStringLiteral("0002"), db, &refusal));
             return QStringList{refusal};
         },
         [](platform::Database &db, const QStringList &told) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select WNO From WBT"), QStringList{"0002"});
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select T From WBR Where WNO='0002'"),
                       QStringList{"20260105"});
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
             AcctExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                          "Values('1009','备用金',1,'0','0','','0',0,0,'','','')");
         },
         [](platform::Database &db) {
             CSubjectSave save;
             save.bAdd = false;
             save.strGivenCode = QStringLiteral("1001");
             save.strFullCode = QStringLiteral("1009");
             save.strName = QStringLiteral("现金");
             QString message;
             CRecordedLog log;
             EXPECT_EQ(SaveSubjectWithBalance(db, save, nullptr, message, log, {}),
                       SubjectSaveResult::Refused);
             EXPECT_TRUE(log.rows.isEmpty());
             return QStringList{message};
         },
         [](platform::Database &db, const QStringList &told) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO & NA From SUBT Order By KNO"),
                       (QStringList{QStringLiteral("1001现金"), QStringLiteral("1009备用金")}));
             ASSERT_EQ(told.size(), 1);
             EXPECT_TRUE(told.first().contains(QStringLiteral("重码"))) << told.first().toStdString();
         }},
        {"账户属性 → 确认",
         [](platform::Database &db) {
             AcctExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                          "Values('1001','现金',1,'0','0','','0',0,0,'','','')");
         },
         [](platform::Database &db) { AcctExec(db, "Delete From SUBT Where KNO='1001'"); },
         [](platform::Database &db) {
             CZwSubt mask(1), values(1);
             mask.Text(CZwSubt::FZ) = mask.Text(CZwSubt::FZN) = QStringLiteral("1");
             values.Text(CZwSubt::FZ) = QStringLiteral("1");
             values.Text(CZwSubt::FZN) = QStringLiteral("件");
             QString message;
             EXPECT_FALSE(ApplySubjectProperties(db, 1, {QStringLiteral("1001")}, mask, values, message));
             return QStringList{message};
         },
         [](platform::Database &db, const QStringList &told) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO From SUBT"), QStringList());
             EXPECT_EQ(told, QStringList{QStringLiteral("被选择对象已被删除，无法更新设置！")});
         }},
        {"年初科目余额 → 清除上级科目自身的余额",
         [](platform::Database &db) {
             AcctExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                          "Values('1001','现金',1,'0','0','','0',0,0,'','','')");
             AcctExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                          "Values('1001-1','人民币',2,'0','0','','0',0,0,'','','')");
             AcctExec(db, "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                          "Values('20260101','',0,'期 初 余 额','1001',1,30,0,'4','01','101','0','0')");
         },
         // The other copy deletes the only child: the row is the subject's own balance again.
         [](platform::Database &db) { AcctExec(db, "Delete From SUBT Where KNO='1001-1'"); },
         [](platform::Database &db) {
             QString message;
             CRecordedLog log;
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
    for (const AcctCheckedRow &row : rows) {
        SCOPED_TRACE(row.command);
        CZwDataType zw;
        TestYearFile file(2026, {&zw});
        platform::Database &db = file.Db();
        zw.SetYearDatabase(&db);
        row.prepare(db);
        QStringList told;
        {
            testsupport::AnotherCopy other(file.Path(), row.otherCopy);
            other.WaitOn(db);
            told = row.run(db);
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_FALSE(db.InTransaction());
        row.verify(db, told);
    }
}

} // namespace
