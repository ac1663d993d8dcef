// The voucher list's commands, each while another copy of the program commits a change of its own
// as the command waits for the write lock. Beside each command's control (the other copy's change
// is unrelated: the command goes through), the other copy deletes voucher 04 A001 (10.00) the list
// read and enters a corrected A001 of the same date and maker (5,000.00): the command acts on none
// of it, writes nothing and says so. The paste, an add, is refused when a subject its lines refer
// to is deleted meanwhile.
#include "accounting/VoucherList.h"
#include "accounting/ZwDataType.h"
#include "app/LoginSession.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <functional>
#include <memory>

namespace {

using ShownVchChange = std::function<void(platform::Database &db)>;

// One row of the table. The loop calls prepare on the fixture's connection, reads the list, then
// has run wait while otherCopy commits; verify reads the result through the connection the command
// used.
struct ShownVchRow {
    const char *command;
    // Opens the login and filters the list. The run functions name their operator themselves (107
    // for deleting, 106 for reviewing), so a row must give the same number here.
    const char *operatorNo; // who gives the command
    // What the file holds when the list reads it: 04 A001 and 04 A002 of maker 107 at least.
    ShownVchChange prepare;
    // The other copy's change, committed while the command waits for the write lock.
    ShownVchChange otherCopy;
    // The command as the list gives it on the vouchers as it read them; what it did.
    std::function<QStringList(platform::Database &db, const CListedVouchers &listed, CLoginSession &login,
                              CRecordedLog &log)>
        run;
    // The texts the user is told, questions aside.
    QStringList told;
    // What must hold afterwards.
    std::function<void(platform::Database &db, const QStringList &done, const CRecordedLog &log)> verify;
};

// The SQL is taken as UTF-8 because some statements carry Chinese literals; values fill the
// question marks in order.
void ShownVchExec(platform::Database &db, const char *sql, const QVariantList &values = {}) {
    db.Execute(QString::fromUtf8(sql), values, platform::dbFailOnError);
}

// A voucher of maker 107 dated the 10th of its month: debit 1001, credit 2001, amount yuan.
void ShownVchVoucher(platform::Database &db, const char *tt, const char *cer, int yuan,
                     const QString &reviewer = QString()) {
    // The month goes into both TT and T, so the two agree: "04" gives TT 04 and T 20260410.
    const QString month = QString::fromLatin1(tt), number = QString::fromLatin1(cer);
    const QString date = QStringLiteral("2026") + month + QStringLiteral("10");
    // The mark follows from the reviewer and goes into the header and both lines alike: no
    // reviewer gives 0 with an empty OPN, reviewer 106 gives 4 with OPN 106.
    const QString mark = reviewer.isEmpty() ? QStringLiteral("0") : QStringLiteral("4");
    ShownVchExec(db, "Insert Into CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) Values(?,?,'107',?,0,'0',?,?,'0')",
                 {date, number, reviewer.isEmpty() ? QStringLiteral("") : reviewer, mark, month});
    for (const int side : {1, -1})
        ShownVchExec(db,
                     "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                     "Values(?,?,?,'收款',?,?,?,0,?,?,'107','0','0')",
                     {date, number, side > 0 ? 1 : 2,
                      side > 0 ? QStringLiteral("1001") : QStringLiteral("2001"), side, yuan, mark, month});
}

// Removes lines and header both. A header left behind would stand beside the one ShownVchReplaced
// enters next, and ShownVchA001 would return an extra row.
void ShownVchDeleteVoucher(platform::Database &db, const char *tt, const char *cer) {
    ShownVchExec(db, "Delete From P0 Where TT=? And CER=?",
                 {QString::fromLatin1(tt), QString::fromLatin1(cer)});
    ShownVchExec(db, "Delete From CerDir Where TT=? And CER=?",
                 {QString::fromLatin1(tt), QString::fromLatin1(cer)});
}

// Another copy of the same maker corrects 04 A001: deleted, and entered again for 5,000.00.
ShownVchChange ShownVchReplaced(const QString &reviewer = QString()) {
    // The reviewer is captured by value because the returned function is kept in the table and
    // runs long after this call has ended. Number, date and maker come out as before; the amount
    // is what differs from the voucher the list read.
    return [reviewer](platform::Database &db) {
        ShownVchDeleteVoucher(db, "04", "A001");
        ShownVchVoucher(db, "04", "A001", 5000, reviewer);
    };
}

// An unrelated change of the other copy: a voucher class of its own.
void ShownVchUnrelated(platform::Database &db) {
    // The setup stores class A, so C is a new row. It touches neither CerDir nor P0: a command
    // refused after this change would be reacting to any commit at all, not to a change of its
    // vouchers.
    ShownVchExec(db, "Insert Into CERCLS(CNO,NA) Values('C','转账')");
}

// The different amounts tell the two vouchers apart. No row's other copy touches A002, so it shows
// that a refused A001 doesn't hold back the rest of the selection.
void ShownVchUnreviewed(platform::Database &db) {
    ShownVchVoucher(db, "04", "A001", 10);
    ShownVchVoucher(db, "04", "A002", 20);
}

// The same two vouchers already reviewed by 106, the operator who then cancels the review.
void ShownVchReviewed(platform::Database &db) {
    ShownVchVoucher(db, "04", "A001", 10, QStringLiteral("106"));
    ShownVchVoucher(db, "04", "A002", 20, QStringLiteral("106"));
}

// Keys are month, underscore, number. The entries come from the list as it was read before the
// other copy's change, so the commands are handed outdated vouchers on purpose. The expected
// results name them in this same order.
QList<CListedVoucher> ShownVchChosen(const CListedVouchers &listed) {
    return {listed.Find(QStringLiteral("04_A001")), listed.Find(QStringLiteral("04_A002"))};
}

QStringList ShownVchDelete(platform::Database &db, const CListedVouchers &listed, CLoginSession &login,
                           CRecordedLog &log) {
    return DeleteVouchers(ShownVchChosen(listed), db, QStringLiteral("107"), QStringLiteral("制单员"), login,
                          log, {});
}

QStringList ShownVchReview(platform::Database &db, const CListedVouchers &listed, CLoginSession &login,
                           CRecordedLog &log) {
    // The second argument picks the direction: false reviews, true in ShownVchCancelReview takes
    // the review back.
    return ReviewVouchers(ShownVchChosen(listed), false, db, QStringLiteral("106"), login, log, {});
}

QStringList ShownVchCancelReview(platform::Database &db, const CListedVouchers &listed, CLoginSession &login,
                                 CRecordedLog &log) {
    return ReviewVouchers(ShownVchChosen(listed), true, db, QStringLiteral("106"), login, log, {});
}

// The voucher stored under 04 A001: "date|reviewer", then the amount of each line; or nothing.
QStringList ShownVchA001(platform::Database &db) {
    // Header rows come first, then the line amounts by RN: an unreviewed A001 of 5000 gives
    // "20260410|", "5000", "5000". The result is empty only when both tables have lost the
    // voucher, so lines left without a header would show up too.
    return testsupport::TrimmedRows(db, "Select T,OPN From CerDir Where TT='04' And CER='A001'") +
           testsupport::TrimmedRows(db, "Select MY From P0 Where TT='04' And CER='A001' Order By RN");
}

// Returns every note, so comparing with a one-element list also fails on a second or missing log
// entry.
QStringList ShownVchLogged(const CRecordedLog &log) {
    QStringList notes;
    for (const auto &row : log.rows)
        notes << row.note.trimmed();
    return notes;
}

// The common start of the refusal; each row adds the ending that names what its command left
// undone.
const QString kShownVchA001 = QStringLiteral("04月份 A001号凭证已被其他窗口或其他程序修改或删除，");

TEST(CheckedWritesTest, ShownVoucherListCommands) {
    // Nothing follows the bar because the replacement has no reviewer. In the review row this also
    // proves that the new A001 wasn't marked as reviewed.
    const QStringList corrected = {"20260410|", "5000", "5000"};
    const ShownVchRow rows[] = {
        {"凭证列表 → 删除",
         "107",
         ShownVchUnreviewed,
         ShownVchUnrelated,
         ShownVchDelete,
         {},
         [](platform::Database &db, const QStringList &done, const CRecordedLog &log) {
             EXPECT_EQ(done, QStringList({"04_A001", "04_A002"}));
             EXPECT_TRUE(ShownVchA001(db).isEmpty());
             EXPECT_EQ(ShownVchLogged(log), QStringList{QStringLiteral("删除凭证：04_A001 04_A002")});
         }},
        {"凭证列表 → 删除 (04 A001 entered anew for 5,000.00)",
         "107",
         ShownVchUnreviewed,
         ShownVchReplaced(),
         ShownVchDelete,
         {kShownVchA001 + QStringLiteral("未删除！")},
         [corrected](platform::Database &db, const QStringList &done, const CRecordedLog &log) {
             // A002 alone is reported and logged as deleted, while the new A001 keeps its header
             // and both lines.
             EXPECT_EQ(done, QStringList{"04_A002"});
             EXPECT_EQ(ShownVchA001(db), corrected);
             EXPECT_EQ(ShownVchLogged(log), QStringList{QStringLiteral("删除凭证：04_A002")});
         }},
        {"凭证列表 → 复核",
         "106",
         ShownVchUnreviewed,
         ShownVchUnrelated,
         ShownVchReview,
         {},
         [](platform::Database &db, const QStringList &done, const CRecordedLog &) {
             EXPECT_EQ(done, QStringList({"04_A001", "04_A002"}));
             EXPECT_EQ(ShownVchA001(db), QStringList({"20260410|106", "10", "10"}));
         }},
        {"凭证列表 → 复核 (04 A001 entered anew for 5,000.00)",
         "106",
         ShownVchUnreviewed,
         ShownVchReplaced(),
         ShownVchReview,
         {kShownVchA001 + QStringLiteral("未复核！")},
         [corrected](platform::Database &db, const QStringList &done, const CRecordedLog &log) {
             EXPECT_EQ(done, QStringList{"04_A002"});
             EXPECT_EQ(ShownVchA001(db), corrected);
             EXPECT_EQ(ShownVchLogged(log), QStringList{QStringLiteral("复核：04_A002")});
         }},
        {"凭证列表 → 取消复核",
         "106",
         ShownVchReviewed,
         ShownVchUnrelated,
         ShownVchCancelReview,
         {},
         [](platform::Database &db, const QStringList &done, const CRecordedLog &) {
             EXPECT_EQ(done, QStringList({"04_A001", "04_A002"}));
             EXPECT_EQ(ShownVchA001(db), QStringList({"20260410|", "10", "10"}));
         }},
        {"凭证列表 → 取消复核 (04 A001 entered anew for 5,000.00, reviewed)",
         "106",
         ShownVchReviewed,
         ShownVchReplaced(QStringLiteral("106")),
         ShownVchCancelReview,
         {kShownVchA001 + QStringLiteral("未取消复核！")},
         [](platform::Database &db, const QStringList &done, const CRecordedLog &log) {
             EXPECT_EQ(done, QStringList{"04_A002"});
             // The replacement was entered as reviewed by 106, so the reviewer must still be
             // there; a cancel applied to it would leave the part after the bar empty.
             EXPECT_EQ(ShownVchA001(db), QStringList({"20260410|106", "5000", "5000"}));
             EXPECT_EQ(ShownVchLogged(log), QStringList{QStringLiteral("取消复核：04_A002")});
         }},
    };
    // Every row gets a new year file, login and log, so one command's deletions or marks can't
    // reach the next row.
    for (const ShownVchRow &row : rows) {
        SCOPED_TRACE(row.command);
        CZwDataType zw;
        TestYearFile file(2026, {&zw});
        file.AddOperator(QStringLiteral("106"), QStringLiteral("复核员"), {"0114", "0116", "0117", "0118"});
        file.AddOperator(QStringLiteral("107"), QStringLiteral("制单员"), {"0114", "0116"});
        platform::Database &setup = file.Db();
        // Subjects 1001 and 2001 are the ones ShownVchVoucher puts on its two lines.
        ShownVchExec(setup, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                            "Values('1001','现金',1,'0','0','','0',0,0,'','','')");
        ShownVchExec(setup, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                            "Values('2001','借款',1,'0','0','','0',0,0,'','','')");
        ShownVchExec(setup, "Insert Into CERCLS(CNO,NA) Values('A','收款')");
        row.prepare(setup);
        CLoginSession login;
        // A failed ASSERT leaves the whole test, so the remaining rows don't run either.
        ASSERT_TRUE(
            login.Open(file.Path(), QString::fromLatin1(row.operatorNo), false, QStringLiteral("hsd")));
        login.LoadRights();
        platform::Database &db = login.m_database;
        CListedVouchers listed;
        // The list has to be read here, after prepare and before the other copy commits; read
        // later, it would already hold the 5,000.00. The row callback does nothing because the
        // test needs just what is collected in listed.
        ScanVoucherListRows(
            CVoucherListFilter(), QString::fromLatin1(row.operatorNo), [](const QStringList &) {}, db,
            &listed);
        CRecordedLog log;
        QStringList done, told;
        const testsupport::CTold shown = testsupport::RunBesideAnotherCopy(
            db, file.Path(), row.otherCopy, [&] { done = row.run(db, listed, login, log); },
            {platform::IDYES});
        // The delete question is answered with yes and dropped here by its opening words, leaving
        // the messages that row.told lists.
        for (const QString &text : shown.boxes)
            if (!text.startsWith(QStringLiteral("真的要删除")))
                told << text;
        EXPECT_EQ(told, row.told);
        row.verify(db, done, log);
        login.CloseDatabase();
    }
}

// The paste adds vouchers copied from another year file; each is stored only while every subject
// its lines refer to is still a lowest-level subject of this file, judged under its write lock.
TEST(CheckedWritesTest, ShownVoucherListPaste) {
    // Unlike the list commands, told is compared with every box shown, so an unexpected question
    // fails the case as well.
    struct Case {
        const char *name;
        ShownVchChange otherCopy;
        QStringList pasted;
        QStringList told;
    };
    const Case cases[] = {
        {"control", ShownVchUnrelated, {"04_A001"}, {}},
        {"subject 1001 deleted",
         [](platform::Database &db) { ShownVchExec(db, "Delete From SUBT Where KNO='1001'"); },
         {},
         {QStringLiteral("下列凭证未能粘贴：\n04_A001：科目1001不在本账套的会计科目中，不能粘贴")}},
        {"subject 1001 given a child",
         [](platform::Database &db) {
             // 1001 itself stays in the file; the new 1001-1 below it is what stops it being a
             // lowest-level subject.
             ShownVchExec(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                              "Values('1001-1','人民币',2,'0','0','','0',0,0,'','','')");
         },
         {},
         {QStringLiteral("下列凭证未能粘贴：\n04_A001：科目1001在本账套中不是最低级科目，不能粘贴")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CZwDataType zw;
        TestYearFile file(2026, {&zw});
        file.AddOperator(QStringLiteral("107"), QStringLiteral("制单员"), {"0114", "0116"});
        const std::unique_ptr<platform::Database> source =
            file.CreateSibling(QStringLiteral("source.hsd"), 2026, {&zw});
        // Both files start with the same subjects and voucher class, so a refusal can come only
        // from what the other copy changes in the target.
        for (platform::Database *db : {&file.Db(), source.get()}) {
            ShownVchExec(*db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                              "Values('1001','现金',1,'0','0','','0',0,0,'','','')");
            ShownVchExec(*db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                              "Values('2001','借款',1,'0','0','','0',0,0,'','','')");
            ShownVchExec(*db, "Insert Into CERCLS(CNO,NA) Values('A','收款')");
        }
        // The voucher exists in the source alone, so whatever CerDir and P0 of the target hold
        // afterwards was written by the paste.
        ShownVchVoucher(*source, "04", "A001", 10);
        const QString sourcePath = source->GetName();
        CLoginSession login;
        ASSERT_TRUE(login.Open(file.Path(), QStringLiteral("107"), false, QStringLiteral("hsd")));
        login.LoadRights();
        platform::Database &db = login.m_database;
        CRecordedLog log;
        QStringList pasted;
        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(db, file.Path(), c.otherCopy, [&] {
            pasted =
                PasteVouchers({QStringLiteral("04_A001")}, sourcePath, db, QStringLiteral("107"), login, log);
        });
        EXPECT_EQ(told.boxes, c.told);
        EXPECT_EQ(pasted, c.pasted);
        // Month, number and maker run together: 04, A001 and 107 give 04A001107. A refused paste
        // must leave no header.
        EXPECT_EQ(testsupport::TrimmedRows(db, "Select TT & CER & OPP From CerDir"),
                  c.pasted.isEmpty() ? QStringList() : QStringList{"04A001107"});
        // A pasted voucher brings its debit and its credit line, hence 2. The 0 of a refusal shows
        // that no lines were stored without their header.
        EXPECT_EQ(testsupport::TrimmedRows(db, "Select Count(*) From P0 Where CER<>''"),
                  QStringList{c.pasted.isEmpty() ? "0" : "2"});
        login.CloseDatabase();
    }
}

} // namespace
