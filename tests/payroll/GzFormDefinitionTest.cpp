// A pay form's definition (文档属性) beside the pay items: a column's code is the number of the pay
// item it shows and stores, so a definition window must not put back a number another copy has
// changed since the window loaded the columns.
#include "forms/TqPublicSheetModel.h"
#include "payroll/GzEditDoc.h"
#include "payroll/GzSetupActions.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "tests/payroll/PayrollFixture.h"
#include "tests/support/AnotherCopy.h"

namespace {

class GzFormDefinitionTest : public PayrollFixture {
protected:
    void SetUp() override {
        PayrollFixture::SetUp();
        AddFormat("1", "干部");
        AddDepartment("01", "办公室");
        AddItem("1", "01", "基本工资");
        AddItem("1", "02", "公积金");
        AddEmployee("03", "0001", "01", "1", "张三");
        AddValue("03", "0001", "01", "1", "02", 714);
    }
    // The pay sheet of March, format 1, department 01, opened on the code's connection.
    void OpenPaySheet(CGzEditDoc &doc) {
        doc.m_pDatabase = &Db();
        doc.m_pLogin = Login();
        doc.m_nFlag = 145;
        ASSERT_TRUE(doc.TakeParameters({"03", "1", "01"}));
        doc.LoadFormDefinition();
    }
    // The column codes of the stored form, in column order.
    QList<int> GzFormDefinitionCodes() {
        QList<int> codes;
        platform::Recordset rs(&Db());
        rs.Open(QStringLiteral("Select nType From TqFormFormula Where nFlag=145 And nForm=1 Order By nCol"));
        for (; !rs.IsEOF(); rs.MoveNext())
            codes << rs.GetLong(0) % 100;
        return codes;
    }
};

} // namespace

// The definition window is opened; another copy renumbers item 02 to 05 (its values and the form's
// column follow). The window's OK, with a caption changed, stores nothing and says why: the pay
// sheet keeps storing 公积金 under 05. Opened again, the window stores its change over what is there.
TEST_F(GzFormDefinitionTest, AWindowOpenedBeforeAnItemWasRenumberedDoesNotPutTheOldNumberBack) {
    CGzEditDoc doc;
    OpenPaySheet(doc);
    ASSERT_EQ(GzFormDefinitionCodes(), (QList<int>{97, 98, 99, 1, 2}));
    CTqPublicSheetModel sheet(&doc);
    {
        platform::Database other;
        other.Open(Db().GetName());
        CLoadedGzItem loaded = LoadGzItem(other, "1", "02");
        CGzColRecord renumbered = *loaded.Get();
        renumbered.m_strCode = QStringLiteral("05");
        platform::ScopedActionReports reports;
        ASSERT_TRUE(GzSaveItem(renumbered, loaded, other, Login()));
    }
    ASSERT_EQ(GzFormDefinitionCodes(), (QList<int>{97, 98, 99, 1, 5}));
    sheet.m_working.m_columns[3].sFormula.replace(QStringLiteral("基本工资"), QStringLiteral("基本薪金"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_EQ(sheet.Commit(), CTqPublicSheetModel::kStay);
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("“工资表”的栏属性已被其他窗口或其他程序修改，未存盘！"
                                             "请关闭文档属性后重新打开，再修改。")});
    }
    EXPECT_FALSE(sheet.m_bStored);
    EXPECT_EQ(GzFormDefinitionCodes(), (QList<int>{97, 98, 99, 1, 5}));
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where COL='05'")), 1);

    CGzEditDoc again;
    OpenPaySheet(again);
    CTqPublicSheetModel reopened(&again);
    reopened.m_working.m_columns[3].sFormula.replace(QStringLiteral("基本工资"), QStringLiteral("基本薪金"));
    platform::ScriptedMessageBoxes boxes;
    EXPECT_EQ(reopened.Commit(), CTqPublicSheetModel::kClosed);
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(GzFormDefinitionCodes(), (QList<int>{97, 98, 99, 1, 5}));
    EXPECT_EQ(Text(QStringLiteral("Select sFormula From TqFormFormula Where nFlag=145 And nForm=1 And "
                                  "nType In (1,101)")),
              QStringLiteral("基本薪金/NUMBER/RIGHT/0/0/"));
}

// The same while this window's OK waits for the write lock: the other copy's renumbering commits
// just before the lock is taken, after the window's own look found the columns unchanged.
TEST_F(GzFormDefinitionTest, ARenumberingCommittedWhileTheSaveWaitsIsNotUndone) {
    CGzEditDoc doc;
    OpenPaySheet(doc);
    CTqPublicSheetModel sheet(&doc);
    sheet.m_working.m_columns[3].sFormula.replace(QStringLiteral("基本工资"), QStringLiteral("基本薪金"));
    testsupport::AnotherCopy other(Db().GetName(), [](platform::Database &db) {
        db.Execute(
            QStringLiteral("Update TqFormFormula Set nType=105 Where nFlag=145 And nForm=1 And nType=102"),
            platform::dbFailOnError);
        db.Execute(QStringLiteral("Update GzCol Set KNO='05' Where FMT='1' And KNO='02'"),
                   platform::dbFailOnError);
        db.Execute(QStringLiteral("Update GzVal Set COL='05' Where FMT='1' And COL='02'"),
                   platform::dbFailOnError);
    });
    other.WaitOn(Db());
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_EQ(sheet.Commit(), CTqPublicSheetModel::kStay);
    EXPECT_TRUE(other.Committed());
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(GzFormDefinitionCodes(), (QList<int>{97, 98, 99, 1, 5}));
}
