// Special print settings rows: fields and paper stored per form, form numbers that would
// overwrite the framework's own parameter rows refused, and a field's change written onto the
// field as stored.
#include "forms/SpecialPrint.h"
#include "app/DataAccess.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/YearFileFixture.h"

#include <functional>
#include <gtest/gtest.h>

using namespace specialprint;

namespace {
class SpecialPrintTest : public YearFileFixture {
protected:
    // Counts the rows of one form; the form number is stored as Cs, the same column that holds the
    // framework's own parameter codes.
    int Rows(int cs) {
        return QueryCount(Db(),
                          QStringLiteral("Select Count(*) From SysCsTab Where Cs=") + QString::number(cs));
    }
};
} // namespace

TEST_F(SpecialPrintTest, FieldsAndPaperAreStoredPerFormAndReadBackInNumberOrder) {
    CPrintTextItem payee;
    // The field with the higher number is saved first, so the order 3, 1004 on reading shows
    // sorting by number and not by time of storing.
    payee.m_nField = 1004;
    // The apostrophe has to survive being written to and read from the database.
    payee.m_strName = QStringLiteral("收款人 O'Neil");
    payee.m_nX = 300;
    payee.m_nY = 120;
    payee.m_nWidth = 20;
    CPrintTextItem amount;
    amount.m_nField = 3;
    amount.m_strName = QStringLiteral("金额");
    amount.m_bItalic = 1;
    ASSERT_TRUE(SavePrintField(&Db(), 801, payee));
    ASSERT_TRUE(SavePrintField(&Db(), 801, amount));
    ASSERT_TRUE(SavePaperSize(&Db(), 801, 1840, 2600));
    ASSERT_TRUE(SavePaperSize(&Db(), 801, 1750, 900)); // replaced, not added

    QList<CPrintTextItem> items;
    // The paper row shares the form number with the fields but is not counted or returned as a
    // field.
    EXPECT_EQ(LoadPrintFields(&Db(), 801, items), 2);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], amount);
    EXPECT_EQ(items[1], payee);
    // The start values differ from the stored ones, so the load has to overwrite both.
    int width = 2100, length = 2970;
    LoadPaperSize(&Db(), 801, width, length);
    EXPECT_EQ(width, 1750);
    EXPECT_EQ(length, 900);
    // Two fields and one paper row; a second paper row would make it four.
    EXPECT_EQ(Rows(801), 3);

    CPrintTextItem found;
    // The result tells three cases apart: 1 for a field that was found, 0 for a number without a
    // row and -1 without a database.
    EXPECT_EQ(LoadPrintField(&Db(), 801, 1004, found), 1);
    EXPECT_EQ(found, payee);
    EXPECT_EQ(LoadPrintField(&Db(), 801, 1005, found), 0);
    EXPECT_EQ(LoadPrintField(nullptr, 801, 1004, found), -1);
    // Properties that were not set appear with their defaults, such as size 16 and weight 400, so
    // the list row has no gaps.
    EXPECT_EQ(FieldRowTexts(payee),
              (QStringList{"1004", "收款人 O'Neil", "(300,120)", "16", "400", "否", "无", "宋体", "20"}));
}

TEST_F(SpecialPrintTest, FormNumbersOfTheFrameworksOwnCodesAreRefused) {
    // Puts a version stamp row in place first, so that there is something under 9133 that a wrong
    // write could change.
    Db().Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9133,1,'0','5')"),
                 platform::dbFailOnError);
    const int calendarRows = Rows(4);
    const int stampRows = Rows(9133);
    // Comparing the counts afterwards proves nothing if there were no rows to begin with.
    ASSERT_GT(calendarRows, 0);
    ASSERT_GT(stampRows, 0);
    // Usable numbers lie from 1 to 9999, both ends included, minus the codes that the framework
    // uses itself. 0, -1 and 10000 fall outside the range; 4, 1000 and 9133 are inside it but
    // taken.
    struct Case {
        int form;
        bool usable;
    } cases[] = {{4, false}, {9133, false}, {9002, false},  {9000, false}, {1000, false}, {1358, false},
                 {0, false}, {-1, false},   {10000, false}, {801, true},   {1, true},     {9999, true}};
    for (const auto &c : cases) {
        EXPECT_EQ(IsUsableFormNumber(c.form), c.usable) << c.form;
        CPrintTextItem item;
        item.m_nField = 1000;
        // Both save functions apply the rule themselves and report it in their result, so a caller
        // that skipped IsUsableFormNumber still writes nothing.
        EXPECT_EQ(SavePrintField(&Db(), c.form, item), c.usable) << c.form;
        EXPECT_EQ(SavePaperSize(&Db(), c.form, 1000, 1000), c.usable) << c.form;
    }
    // The calendar and the version stamp are untouched.
    EXPECT_EQ(Rows(4), calendarRows);
    EXPECT_EQ(Rows(9133), stampRows);
    QList<CPrintTextItem> items;
    // Rows with Cs=4 exist, yet they are not taken for print fields when the form number is
    // refused.
    EXPECT_EQ(LoadPrintFields(&Db(), 4, items), 0);
    EXPECT_EQ(RefusedFormText(4), "打印项目编号 4 与系统参数代码冲突，不能使用！");
}

// The field dialog's OK writes the properties its operator changed onto the field as stored when
// the write lock is taken: another copy's change of another property, committed while this one
// waits for the lock, stays. An OK that changed nothing writes nothing; each OK says which.
TEST_F(SpecialPrintTest, AChangedFieldKeepsWhatAnotherCopyChangedOfItsOtherProperties) {
    // Every case starts from the same stored field 1001. In CsVal the first number is the X
    // position and the fifth the italic flag, so the expected row shows which part came from the
    // operator and which from the other copy.
    const struct {
        const char *dialog;
        // Plays the operator: it changes the item as the dialog would before OK.
        std::function<void(CPrintTextItem &)> type;
        const char *otherCopy; // SQL committed at the lock wait; none: no other copy
        QStringList rows;      // CsN|CsNa|CsVal of form 801 afterwards
        QString line;
        // True for a new field, where the item is stored as a further row and field 1001 stays as
        // it was.
        bool adding = false;
        QString refusal = QString(); // the box of a refused OK, which stores nothing
    } cases[] = {
        {"renames it while the other copy moves it",
         [](CPrintTextItem &item) { item.m_strName = QStringLiteral("合计"); },
         "Update SysCsTab Set CsVal='300 20 16 400 0 0 宋体' Where Cs=801 And CsN=1001",
         {"1001|合计|300 20 16 400 0 0 宋体"},
         QStringLiteral("已存盘：字域1001 合计")},
        {"moves it while the other copy renames it: a renamed field cannot be told from a new one",
         [](CPrintTextItem &item) { item.m_nX = 50; },
         "Update SysCsTab Set CsNa='总额' Where Cs=801 And CsN=1001",
         {"1001|总额|10 20 16 400 0 0 宋体"},
         QString(),
         false,
         QStringLiteral("字域1001已被其他窗口或其他程序修改或删除，未存盘！")},
        {"renumbers it while the other copy sets italic",
         [](CPrintTextItem &item) { item.m_nField = 1005; },
         "Update SysCsTab Set CsVal='10 20 16 400 1 0 宋体' Where Cs=801 And CsN=1001",
         {"1005|金额|10 20 16 400 1 0 宋体"},
         QStringLiteral("已存盘：字域1005 金额")},
        {"sets the face while the other copy sets the width and underline",
         [](CPrintTextItem &item) { item.m_strFace = QStringLiteral("黑体"); },
         "Update SysCsTab Set CsVal='10 20 16 400 0 121 宋体' Where Cs=801 And CsN=1001",
         {"1001|金额|10 20 16 400 0 121 黑体"},
         QStringLiteral("已存盘：字域1001 金额")},
        {"changes nothing while the other copy moves it",
         [](CPrintTextItem &) {},
         "Update SysCsTab Set CsVal='300 20 16 400 0 0 宋体' Where Cs=801 And CsN=1001",
         {"1001|金额|300 20 16 400 0 0 宋体"},
         QStringLiteral("未存盘：字域1001 金额（未修改）")},
        {"adds field 1002",
         [](CPrintTextItem &item) {
             // The item began as a copy of field 1001, so the new field takes over its position
             // and font, and just number and name differ.
             item.m_nField = 1002;
             item.m_strName = QStringLiteral("日期");
         },
         nullptr,
         {"1001|金额|10 20 16 400 0 0 宋体", "1002|日期|10 20 16 400 0 0 宋体"},
         QStringLiteral("已存盘：字域1002 日期"),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        Db().Execute(QStringLiteral("Delete From SysCsTab Where Cs=801"), platform::dbFailOnError);
        Db().Execute(
            QStringLiteral(
                "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(801,1001,'金额','10 20 16 400 0 0 宋体')"),
            platform::dbFailOnError);
        // Holds the field as the dialog first showed it. The difference between loaded and item is
        // what the operator changed, and that alone may be written over the stored field.
        CPrintTextItem loaded;
        ASSERT_EQ(LoadPrintField(&Db(), 801, 1001, loaded), 1);
        CPrintTextItem item = loaded;
        c.type(item);
        platform::ScriptedMessageBoxes boxes;
        platform::ScopedActionReports reports;
        if (c.otherCopy) {
            const QString sql = QString::fromUtf8(c.otherCopy);
            // Works on the same file by name and holds sql by reference, so sql has to be declared
            // before it.
            testsupport::AnotherCopy other(
                Db().GetName(), [&sql](platform::Database &db) { db.Execute(sql, platform::dbFailOnError); });
            other.WaitOn(Db());
            // False is returned for a refusal alone. An OK without changes also returns true,
            // although it writes nothing.
            EXPECT_EQ(StorePrintField(&Db(), 801, c.adding, loaded, item), c.refusal.isEmpty());
            // The other copy's change has to be in the table before the rows are compared, also in
            // the case where nothing was changed and there may be no reason to wait for the lock.
            other.CommitNow();
        } else {
            EXPECT_EQ(StorePrintField(&Db(), 801, c.adding, loaded, item), c.refusal.isEmpty());
        }
        EXPECT_EQ(boxes.Texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ([&] {
            // Each refusal box leaves its sentence as a line; besides those, what the command said.
            QStringList said = reports.Texts();
            // The refusal is already checked through the boxes. Taking its line out leaves what
            // the command itself reported, which has to be nothing after a refusal.
            for (const QString &box : boxes.Texts())
                said.removeAll(platform::RefusalLine(box));
            return said;
        }(), c.line.isEmpty() ? QStringList() : QStringList{c.line});
        // Ordered by field number, so an added or renumbered field has a fixed place in the
        // comparison.
        EXPECT_EQ(
            testsupport::TrimmedRows(Db(), "Select CsN,CsNa,CsVal From SysCsTab Where Cs=801 Order By CsN"),
            c.rows);
    }
}
