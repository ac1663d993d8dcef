// The accounting descriptor: rights, operations, forms, print defaults, copyable items, and the
// business-month hooks that refuse a change cutting across recorded vouchers.
#include "accounting/Currencies.h"
#include "app/ModuleBroadcasts.h"
#include "forms/FormPageSettings.h"
#include "forms/TqDocTemplate.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"
#include "ui/VarSet.h"

namespace {

// These tests call the accounting module's hooks directly through the fixture's m_zw, or through a
// CZwDataType of their own, and compare what comes back with fixed tables. Rights, operations,
// templates and page defaults are checked as plain data. The print settings are then read back
// from the fixture's year file, to show that the same defaults were stored there. The last two
// tests first post vouchers, because the month hooks and the copy into a new year depend on the
// rows recorded in P0.
class ZwDataTypeTest : public AccountingFixture {};

TEST_F(ZwDataTypeTest, RightsOperationsAndForms) {
    QStringList codes, names;
    // The broadcast gathers the rights of the modules it is handed, here just this one. Codes and
    // names are parallel lists, so a name is found through the index of its code.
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
    ASSERT_EQ(ids.size(), 13);
    // Operations are looked up by id, not by position, so these checks hold if the list is
    // reordered; the size asserted above is what notices an added or removed operation.
    EXPECT_EQ(opNames.at(ids.indexOf(10)), QStringLiteral("设置凭证生成器的数据关联"));
    EXPECT_EQ(opNames.at(ids.indexOf(11)), QStringLiteral("选择在使用凭证生成器"));
    EXPECT_EQ(opNames.at(ids.indexOf(12)), QStringLiteral("固定资产卡片"));
    QStringList tables, columns;
    // The table name is matched with regard to case: "opr" gives nothing, while "OPR" gives the
    // columns that hold an operator.
    m_zw.GetReferencingFields("opr", tables, columns);
    EXPECT_TRUE(tables.isEmpty());
    m_zw.GetReferencingFields("OPR", tables, columns);
    EXPECT_EQ(columns, (QStringList{"opp", "opn", "opno"}));
    ASSERT_EQ(CZwDataType::TemplateForms().size(), 9);
    EXPECT_FALSE(CZwDataType::TemplateForms().first().bOpenOnly);
    // The default variables are stored with a new file.
    CVarSet set;
    // The soft number is set before Load. Lookup gets a null second argument because only the
    // presence of the two names matters here, not their values.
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
    // The field mode can decide the column count: kind 102 has 8 widths under "10" but 14 under
    // "4", and kind 105 has 8 under "3" but 14 under "4". A kind the module leaves alone reports
    // no change and an empty width list.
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

// The module's templates give the template list its nine forms, in order: only the voucher can
// be made new there, and the forms with user copies say so.
TEST_F(ZwDataTypeTest, TemplatesOfferTheModulesForms) {
    CZwDataType zw;
    zw.InitTemplates();
    const QList<CTqDocTemplate *> templates = zw.GetTemplates();
    ASSERT_EQ(templates.size(), 9);
    QList<int> flags, userForms;
    QStringList names, rights;
    for (int i = 0; i < templates.size(); ++i) {
        // Flag and item are fresh in each pass, so a value left from the previous form cannot
        // satisfy a check.
        int flag = 0;
        CTemplateFormItem item;
        ASSERT_EQ(zw.GetFormAt(i, flag, item), templates[i]);
        EXPECT_EQ(templates[i]->GetResourceId(), 309);
        EXPECT_EQ(templates[i]->m_nModuleNo, 1);
        EXPECT_EQ(item.nForm, 0);
        EXPECT_EQ(item.bOpenOnly, i == 0 ? 0 : 1) << flag;
        EXPECT_FALSE(item.strCaption.isEmpty()) << flag;
        flags << flag;
        userForms << templates[i]->m_bUserForms;
        names << item.strName;
        rights << item.strRight;
    }
    EXPECT_EQ(flags, (QList<int>{100, 101, 102, 107, 106, 108, 110, 109, 111}));
    EXPECT_EQ(userForms, (QList<int>{0, 1, 0, 1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(names.first(), QStringLiteral("记账凭证"));
    EXPECT_EQ(names.last(), QStringLiteral("固定资产卡片"));
    // The lists run parallel to the flags above. A right need not belong to one form: 106 and 110,
    // at the fifth and seventh places, both need 0106.
    EXPECT_EQ(rights, (QStringList{"0114", "0115", "0101", "0107", "0106", "0108", "0106", "0109", "0129"}));
    CTemplateFormItem search;
    ASSERT_NE(zw.FindForm(search, 107, 0), nullptr);
    EXPECT_EQ(search.strCaption, QStringLiteral("搜索分类账记录"));
    EXPECT_EQ(search.nImage, 634);
}

// A new year file holds the print settings of the forms 100 to 109 under field mode "0", the
// module's changes applied to the built-in values; other kinds and modes are asked for.
TEST_F(ZwDataTypeTest, ANewFileHoldsThePrintDefaultsOfTheForms) {
    // Kinds 103, 104 and 108 are included although the module changes nothing for them: a row is
    // stored for every kind in the range, with the built-in values where there is no change.
    for (int kind = 100; kind <= 109; ++kind)
        EXPECT_EQ(Count(QStringLiteral("TQPAGESET Where nFlag=%1 And sFieldMode='0'").arg(kind)), 1) << kind;
    CFormPageSettings voucher;
    voucher.Load(&Db(), 100, QStringLiteral("0"));
    EXPECT_EQ(voucher.PageCopies, 0); // landscape A4
    // A4 is 210 by 297 mm, so these sizes are in tenths of a millimetre, with the longer side as
    // the width for landscape.
    EXPECT_EQ(voucher.PageWidth, 2970);
    EXPECT_EQ(voucher.PageLength, 2100);
    EXPECT_EQ(QList<int>({voucher.PageLeft, voucher.PageTop, voucher.PageRight, voucher.PageBottom}),
              (QList<int>{600, 500, 200, 450}));
    EXPECT_EQ(voucher.PageRow, 22);
    EXPECT_EQ(voucher.m_fonts[2].lfHeight, -14);
    EXPECT_EQ(voucher.m_widths, (QList<int>{30, 40, 12, 12}));

    // A default-constructed object carries the built-in values and serves as the yardstick for
    // what was stored for kind 103.
    CFormPageSettings builtIn, plain;
    plain.Load(&Db(), 103, QStringLiteral("0")); // stored, but as built in
    EXPECT_TRUE(plain == builtIn);
    EXPECT_TRUE(plain.m_widths.isEmpty());
    CFormPageSettings books;
    books.Load(&Db(), 102, QStringLiteral("0"));
    EXPECT_EQ(books.PageBottom, 150);
    EXPECT_EQ(books.PageLeft, 200);
    EXPECT_EQ(books.m_widths.size(), 8);

    CFormPageSettings wide;
    // This asks the module directly instead of loading a stored row, since the new file is only
    // checked to hold mode "0".
    m_zw.GetDefaultPageSettings(105, QStringLiteral("4"), &wide);
    EXPECT_EQ(wide.m_widths.size(), 14);
    EXPECT_EQ(QList<int>({wide.m_fonts[1].lfHeight, wide.m_fonts[2].lfHeight, wide.m_fonts[3].lfHeight}),
              (QList<int>{-12, -10, -12}));
    CFormPageSettings other;
    m_zw.GetDefaultPageSettings(260, QStringLiteral("10"), &other);
    EXPECT_EQ(other.m_widths.size(), 8);
    m_zw.GetDefaultPageSettings(108, QStringLiteral("0"), &other); // unchanged
    // The object still holds the 8 widths set for kind 260. Reusing it shows that the hook leaves
    // the caller's settings untouched for a kind without changes, rather than clearing them.
    EXPECT_EQ(other.m_widths.size(), 8);
}

TEST_F(ZwDataTypeTest, BusinessMonthChangeMustNotCutAcrossVouchers) {
    AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
    AddVoucher("03", "0001", {{"1001", 1}, {"2001", -1}}); // dated 20260310
    // The scripted boxes must exist before the first refusal, as they collect the message texts
    // that are checked below.
    platform::ScriptedMessageBoxes boxes;
    // Month 3 starting four days later, on the voucher's date: refused (both ends count).
    EXPECT_FALSE(m_zw.CanChangeBusinessMonths(3, "20260310", "20260306"));
    // The new start comes before the old one in the arguments. Here the month moves back from the
    // 10th to the 6th, so the voucher of the 10th lies on the old start instead of the new one,
    // and the change is still refused.
    EXPECT_FALSE(m_zw.CanChangeBusinessMonths(3, "20260306", "20260310"));
    EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("在修改的范围内已有会计记录，修改失败!"));
    // Moving the start from the 1st to the 5th ends short of the voucher of the 10th, so it is
    // allowed.
    EXPECT_TRUE(m_zw.CanChangeBusinessMonths(3, "20260305", "20260301"));
    // The year's end: later is always allowed, earlier past a voucher is not.
    EXPECT_TRUE(m_zw.CanChangeBusinessMonths(13, "20270115", "20261231"));
    // Month 13 stands for the year's end. Pulling it back from 31 December to 1 March would leave
    // the voucher of 10 March outside the year.
    EXPECT_FALSE(m_zw.CanChangeBusinessMonths(13, "20260301", "20261231"));
    // One box for each of the three refusals; the two permitted changes showed none.
    EXPECT_EQ(boxes.Texts().size(), 3);
    // The first month's start moves the opening rows.
    Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
         "Values('20260101','    ',0,'x','1001',1,5,0,'4','01','102','0','0')");
    m_zw.OnBusinessMonthsChanged(1, "20251226", "20260101");
    EXPECT_EQ(Column("Select T From P0 Where CER=''"), QStringList{"20251226"});
    // The voucher's own lines keep their date; only the opening row, which has no voucher number,
    // follows the new start.
    EXPECT_EQ(Column("Select T From P0 Where CER='0001' Order By RN"), (QStringList{"20260310", "20260310"}));
}

TEST_F(ZwDataTypeTest, CopyItemsIntoANewYear) {
    AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
    AddClasses({{"A", "现金"}});
    AddVoucher("05", "A001", {{"1001", 30}, {"2001", -30}});
    QString message;
    ASSERT_TRUE(CVoucherRecord::Review(message, "05", "A001", Db(), "103", {}));
    ASSERT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
    ASSERT_TRUE(AddRate("0002", {"20260105", Amount::FromDouble(100), Amount::FromDouble(827)}, Db()));
    ASSERT_TRUE(AddRate("0002", {"20260601", Amount::FromDouble(100), Amount::FromDouble(830)}, Db()));
    std::unique_ptr<platform::Database> next = File().CreateSibling("2027.hsd", 2027, {&m_zw});
    // An id packs two numbers, the group in the hundreds and the item in the rest: 4 becomes (0,
    // 4) and 101 becomes (1, 1).
    for (int id : {0, 1, 4, 100, 101})
        m_zw.CopyItemFrom(id / 100, id % 100, Db(), *next, nullptr);
    EXPECT_EQ(QueryIntValue(*next.get(), "Select Count(*) From SUBT"), 2);
    EXPECT_EQ(QueryIntValue(*next.get(), "Select Count(*) From CERCLS"), 1);
    // The balance of 2001 arrives as an opening row on the first day of the new year. Multiplying
    // F by MY gives the signed amount, so a wrong side would show as 30 instead of -30.
    EXPECT_EQ(QueryStringValue(*next.get(), "Select T & '|' & MRY & '|' & (F*MY) From P0 Where KNO='2001'"),
              QStringLiteral("20270101|上年结转|-30"));
    // Of the two rates, the later one is carried over, and it keeps its own date of 1 June 2026
    // rather than taking the new year's first day.
    EXPECT_EQ(QueryStringValue(*next.get(), "Select T & '|' & MY2 From WBR"), QStringLiteral("20260601|830"));
    QList<int> codes;
    QStringList names, tables;
    m_zw.GetCopyableItems(codes, names, tables);
    // The codes use the same packing as the ids copied above, and the order is checked too: the
    // group of 100 is offered before items 0 to 6.
    EXPECT_EQ(codes, (QList<int>{100, 101, 0, 1, 2, 3, 4, 5, 6}));
}

} // namespace
