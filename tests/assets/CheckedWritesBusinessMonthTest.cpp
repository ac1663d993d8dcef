// A business month's first day moves only while no voucher or single-entry line is dated between
// the old and the new day: the change looks again under its write lock, so that a line another copy
// dated there while the change waited for the file keeps its month.
#include "accounting/ZwDataType.h"
#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "books/XmDataType.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <functional>

namespace {

struct MonthCheckedRow {
    const char *command;
    // The other copy's line, dated 2026-05-02, committed while the change waits for the write lock.
    const char *otherCopy;
    const char *refusal;
};

TEST(CheckedWritesTest, BusinessMonthCommands) {
    const MonthCheckedRow rows[] = {
        {"业务月 → 修改（另一程序存了凭证）",
         "Insert Into CERDIR(T,CER,OPP,OPN,PN,LY,MK,TT) Values('20260502','0001','101','',0,'0','0','05')",
         "在修改的范围内已有会计记录，修改失败!"},
        {"业务月 → 修改（另一程序记了单式账）",
         "Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO) "
         "Values('20260502','0001',1,'存入','101',1,500,0,'0','05','101')",
         "在修改的范围内已有单式账账簿记录，修改失败!"},
    };
    for (const MonthCheckedRow &row : rows) {
        SCOPED_TRACE(row.command);
        CZwDataType zw;
        CXmDataType xm;
        TestYearFile file(2026, {&zw, &xm});
        platform::Database &db = file.Db();
        zw.SetYearDatabase(&db);
        xm.SetYearDatabase(&db);
        CRecordedLog log;
        bool changed = true;
        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
            db, file.Path(),
            [&](platform::Database &otherDb) {
                otherDb.Execute(QString::fromUtf8(row.otherCopy), platform::dbFailOnError);
            },
            [&] {
                changed = ChangeBusinessMonth(db, 5, BusinessMonthLabel(5), QStringLiteral("20260503"),
                                              QStringLiteral("20260501"), {&zw, &xm}, log);
            });
        EXPECT_FALSE(changed);
        EXPECT_EQ(QueryStringValue(db, QStringLiteral("Select CsVal From SysCsTab Where Cs=4 And Csn=5")),
                  QStringLiteral("20260501"));
        EXPECT_EQ(told.boxes, QStringList{QString::fromUtf8(row.refusal)});
    }
}

// A calendar the operator kept broken (its row of March missing, 否 to the repair, so that each
// later month stands one place before its number): a change is checked under the lock by the
// month's own row and the rows beside it, as the window showed them. Nothing another copy did is
// no reason to refuse; a neighbour another copy moved past the new date still is.
TEST(CheckedWritesTest, ABrokenCalendarKeptIsChangedWhereItsRowsStand) {
    const struct {
        const char *command;
        const char *otherCopy;
        bool changed;
        const char *refusal; // nullptr: none
    } rows[] = {
        {"业务月 → 修改（另一程序未改业务月）", "Update SysCsTab Set CsVal='20260901' Where Cs=4 And Csn=9",
         true, nullptr},
        {"业务月 → 修改（另一程序把六月起始日移到新日期之前）",
         "Update SysCsTab Set CsVal='20260502' Where Cs=4 And Csn=6", false,
         "业务月已被其他窗口或其他程序修改，未存盘！请核对后重新设置五月起始日。"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.command);
        TestYearFile file(2026);
        platform::Database &db = file.Db();
        db.Execute(QStringLiteral("Delete From SysCsTab Where Cs=4 And Csn=3"), platform::dbFailOnError);
        // What the window shows and checks the new date of May against.
        CBusinessMonthArray shown;
        ASSERT_EQ(LoadBusinessMonths(shown, &db), 12);
        ASSERT_EQ(shown[3].nMonth, 5);
        QString message;
        EXPECT_EQ(CheckBusinessMonthDate(shown, 3, QStringLiteral("20260503"), 2026, message),
                  BusinessMonthCheck::Accepted);
        CRecordedLog log;
        bool changed = false;
        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
            db, file.Path(),
            [&](platform::Database &otherDb) {
                otherDb.Execute(QString::fromUtf8(row.otherCopy), platform::dbFailOnError);
            },
            [&] {
                changed = ChangeBusinessMonth(db, 5, BusinessMonthLabel(5), QStringLiteral("20260503"),
                                              QStringLiteral("20260501"), {}, log);
            });
        EXPECT_EQ(changed, row.changed);
        EXPECT_EQ(QueryStringValue(db, QStringLiteral("Select CsVal From SysCsTab Where Cs=4 And Csn=5")),
                  row.changed ? QStringLiteral("20260503") : QStringLiteral("20260501"));
        EXPECT_EQ(told.boxes, row.refusal ? QStringList{QString::fromUtf8(row.refusal)} : QStringList());
    }
}

} // namespace
