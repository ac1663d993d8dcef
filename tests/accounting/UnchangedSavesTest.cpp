// A change confirmed as it was loaded writes nothing: it does not even wait for the write lock, so
// that nothing another copy stored meanwhile can be put back, and it says that nothing was stored.
#include "accounting/Currencies.h"
#include "accounting/EntryTemplates.h"
#include "accounting/EntryTypeRecord.h"
#include "accounting/VoucherClassSetup.h"
#include "platform/message/ActionReport.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/RecordedLog.h"

#include <functional>

namespace {

class UnchangedSavesTest : public AccountingFixture {};

TEST_F(UnchangedSavesTest, AChangeConfirmedAsLoadedTakesNoWriteLock) {
    Exec("Insert Into WBT(WNO,NA,HO) Values('0002','美元','')");
    Exec("Insert Into AutDir(N,NA,bz) Values(3,'提现','2')");
    Exec("Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0001','提现','1001','1002','1','1')");
    Exec("Insert Into CerCls(CNO,NA) Values('A','现金')");
    struct Row {
        const char *command;
        // Saves the record as it was loaded; the line it leaves (none: the store says nothing).
        std::function<void()> save;
        const char *line;
    };
    const Row rows[] = {
        {"外币 修改",
         [this] {
             const CCurrencyRecord loaded{QStringLiteral("0002"), QStringLiteral("美元"), QString()};
             QString refusal;
             EXPECT_EQ(ModifyCurrency(loaded, loaded, Db(), refusal), CurrencySave::Unchanged);
         },
         nullptr},
        {"凭证分录模板 修改",
         [this] {
             const CEntryTemplateRecord loaded{QStringLiteral("3"), QStringLiteral("提现"), 2};
             QString refusal;
             EXPECT_EQ(ModifyEntryTemplate(loaded, loaded, Db(), refusal), EntryTemplateSave::Unchanged);
         },
         nullptr},
        {"分录类型 修改",
         [this] {
             CEntryTypeRecord type;
             ASSERT_TRUE(type.Load(QStringLiteral("0001"), Db()));
             EXPECT_TRUE(type.Update(type, Db()));
         },
         nullptr},
        {"凭证类别 修改",
         [this] {
             int length = 0;
             CRecordedLog log;
             EXPECT_EQ(SaveVoucherClass(Db(), false, {QStringLiteral("A"), QStringLiteral("现金")},
                                        {QStringLiteral("A"), QStringLiteral("现金")}, length, log, nullptr),
                       VoucherClassSaveResult::Saved);
             EXPECT_TRUE(log.rows.isEmpty());
         },
         "未存盘：凭证类别 A 现金（未修改）"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        platform::ScopedActionReports reports;
        testsupport::AnotherCopy other(File().Path(), [](platform::Database &) {});
        other.WaitOn(Db());
        row.save();
        EXPECT_FALSE(other.Committed());
        EXPECT_EQ(reports.Last(), row.line ? QString::fromUtf8(row.line) : QString());
    }
}

} // namespace
