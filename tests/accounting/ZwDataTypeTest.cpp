// The accounting descriptor: rights, operations, forms, print defaults, copyable items, and the
// business-month hooks that refuse a change cutting across recorded vouchers.
#include "accounting/Currencies.h"
#include "app/ModuleBroadcasts.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"
#include "ui/VarSet.h"

namespace {

class ZwDataTypeTest : public AccountingFixture {};

TEST_F(ZwDataTypeTest, RightsOperationsAndForms) {
    QStringList codes, names;
    broadcast::GetRights(codes, names, {&m_zw});
    EXPECT_TRUE(codes.contains("0112"));
    EXPECT_TRUE(codes.contains("0132"));
    EXPECT_EQ(names.at(codes.indexOf("0002")), QStringLiteral("外币账户设置"));
    QStringList own, ownNames;
    m_zw.GetRights(own, ownNames);
    EXPECT_EQ(own.size(), 26);
    QList<int> ids;
    QStringList opNames;
    m_zw.GetOperationNames(ids, opNames);
    ASSERT_EQ(ids.size(), 12);
    EXPECT_EQ(opNames.at(ids.indexOf(10)), QStringLiteral("设置凭证生成器的数据关联"));
    EXPECT_EQ(opNames.at(ids.indexOf(11)), QStringLiteral("选择在使用凭证生成器"));
    QStringList tables, columns;
    m_zw.GetReferencingFields("opr", tables, columns);
    EXPECT_TRUE(tables.isEmpty());
    m_zw.GetReferencingFields("OPR", tables, columns);
    EXPECT_EQ(columns, (QStringList{"opp", "opn", "opno"}));
    ASSERT_EQ(CZwDataType::TemplateForms().size(), 9);
    EXPECT_FALSE(CZwDataType::TemplateForms().first().bOpenOnly);
    // The default variables are stored with a new file.
    CVarSet set;
    set.m_nSoft = 1;
    set.Load(&Db());
    EXPECT_TRUE(set.Lookup("#z", nullptr));
    EXPECT_TRUE(set.Lookup("#y", nullptr));
}

TEST_F(ZwDataTypeTest, PageDefaults) {
    struct Case {
        int kind;
        const char *mode;
        bool changed;
        int columns;
    };
    const Case cases[] = {{100, "0", true, 4},  {101, "0", true, 4},  {102, "10", true, 8},
                          {102, "4", true, 14}, {105, "3", true, 8},  {105, "4", true, 14},
                          {106, "0", true, 8},  {260, "0", true, 8},  {107, "0", true, 7},
                          {109, "0", true, 6},  {103, "0", false, 0}, {104, "0", false, 0},
                          {108, "0", false, 0}};
    for (const Case &c : cases) {
        const CZwPageDefaults d = CZwDataType::PageDefaults(c.kind, c.mode);
        EXPECT_EQ(d.bChanged, c.changed) << c.kind << " " << c.mode;
        EXPECT_EQ(d.widths.size(), c.columns) << c.kind << " " << c.mode;
    }
    const CZwPageDefaults voucher = CZwDataType::PageDefaults(100, "0");
    EXPECT_TRUE(voucher.bLandscape);
    EXPECT_EQ(voucher.nLeft, 600);
    EXPECT_EQ(voucher.nRowsPerPage, 22);
}

TEST_F(ZwDataTypeTest, BusinessMonthChangeMustNotCutAcrossVouchers) {
    AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
    AddVoucher("03", "0001", {{"1001", 1}, {"2001", -1}}); // dated 20260310
    platform::ScriptedMessageBoxes boxes;
    // Month 3 starting four days later, on the voucher's date: refused (both ends count).
    EXPECT_FALSE(m_zw.CanChangeBusinessMonths(3, "20260310", "20260306"));
    EXPECT_FALSE(m_zw.CanChangeBusinessMonths(3, "20260306", "20260310"));
    EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("在修改的范围内已有会计记录，修改失败!"));
    EXPECT_TRUE(m_zw.CanChangeBusinessMonths(3, "20260305", "20260301"));
    // The year's end: later is always allowed, earlier past a voucher is not.
    EXPECT_TRUE(m_zw.CanChangeBusinessMonths(13, "20270115", "20261231"));
    EXPECT_FALSE(m_zw.CanChangeBusinessMonths(13, "20260301", "20261231"));
    EXPECT_EQ(boxes.Texts().size(), 3);
    // The first month's start moves the opening rows.
    Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
         "Values('20260101','    ',0,'x','1001',1,5,0,'4','01','102','0','0')");
    m_zw.OnBusinessMonthsChanged(1, "20251226", "20260101");
    EXPECT_EQ(Column("Select T From P0 Where CER=''"), QStringList{"20251226"});
    EXPECT_EQ(Column("Select T From P0 Where CER='0001' Order By RN"), (QStringList{"20260310", "20260310"}));
}

TEST_F(ZwDataTypeTest, CopyItemsIntoANewYear) {
    AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
    AddClasses({{"A", "现金"}});
    AddVoucher("05", "A001", {{"1001", 30}, {"2001", -30}});
    QString message;
    ASSERT_TRUE(CVoucherRecord::Review(message, "05", "A001", Db(), "103"));
    ASSERT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
    ASSERT_TRUE(AddRate("0002", {"20260105", 100, 827}, Db()));
    ASSERT_TRUE(AddRate("0002", {"20260601", 100, 830}, Db()));
    std::unique_ptr<platform::Database> next = File().CreateSibling("2027.hsd", 2027, {&m_zw});
    for (int id : {0, 1, 4, 100, 101})
        m_zw.CopyItemFrom(id / 100, id % 100, Db(), *next, nullptr);
    EXPECT_EQ(QueryIntValue(next.get(), "Select Count(*) From SUBT"), 2);
    EXPECT_EQ(QueryIntValue(next.get(), "Select Count(*) From CERCLS"), 1);
    EXPECT_EQ(QueryStringValue(next.get(), "Select T & '|' & MRY & '|' & (F*MY) From P0 Where KNO='2001'"),
              QStringLiteral("20270101|上年结转|-30"));
    EXPECT_EQ(QueryStringValue(next.get(), "Select T & '|' & MY2 From WBR"), QStringLiteral("20260601|830"));
    QList<int> codes;
    QStringList names, tables;
    m_zw.GetCopyableItems(codes, names, tables);
    EXPECT_EQ(codes, (QList<int>{100, 101, 0, 1, 2, 3, 4, 5, 6}));
}

} // namespace
