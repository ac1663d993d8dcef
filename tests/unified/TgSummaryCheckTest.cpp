// Units with and without rows of a month, and the refresh of the units' table forms.
#include "tests/unified/UnifiedFixture.h"

#include "forms/FormDefinition.h"
#include "platform/message/ActionReport.h"
#include "unified/TgSummaryCheck.h"

#include <QFile>

namespace {

using platform::ScriptedMessageBoxes;

class TgSummaryCheckTest : public UnifiedFixture {
protected:
    // Stores one form definition under key 140, the same value the refresh test filters nFlag on
    // when it reads the names back, so the two must change together.
    static void AddForm(platform::Database &db, int form, const char *name) {
        CFormDefinition def;
        def.SetKeys(&db, 140, form);
        def.SetStoredName(QString::fromUtf8(name));
        def.Store();
    }
};

TEST_F(TgSummaryCheckTest, UnitsWithAndWithoutRowsOfTheMonth) {
    AddP1(*m_central, 2, "01", 3, "01", "", -1, 5); // a balance row counts as well
    QStringList with, without;
    SplitUnitsByRows(*m_central, QStringLiteral("01"), with, without);
    EXPECT_EQ(with, QStringList({QStringLiteral("2： 二号单位")}));
    EXPECT_EQ(without, QStringList({QStringLiteral("1： 一号单位")}));
    // The lists are passed in again still filled from month 01. The checks below hold only if the
    // call replaces their contents instead of appending to them.
    SplitUnitsByRows(*m_central, QStringLiteral("02"), with, without);
    EXPECT_TRUE(with.isEmpty());
    EXPECT_EQ(without.size(), 2);
}

TEST_F(TgSummaryCheckTest, RefreshReplacesTheCentralFormsAndKeepsTheUnitsOwn) {
    for (const auto &[form, name] :
         {std::pair{1, "收支表一"}, std::pair{2, "收支表二"}, std::pair{3, "收支表三"}})
        AddForm(*m_central, form, name);
    AddForm(*m_unit1, 1, "旧表");
    // Form 1 clashes with a central form and form 5 has no central counterpart, so one unit covers
    // both replacing and keeping.
    AddForm(*m_unit1, 5, "自有表");
    // Unit 2's file is gone: said and passed over.
    const QString unit2 = m_unit2->GetName();
    // Closed first because Windows refuses to delete a file that is still open without delete
    // sharing.
    m_unit2->Close();
    ASSERT_TRUE(QFile::remove(unit2));
    ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    EXPECT_EQ(RefreshSheetStructure(*m_central), QList<int>({1}));
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(reports.Texts(), QStringList(QStringLiteral("收支表表结构已刷新：分户账 1")));
    // Ordered by form number 1, 2, 3, 5: 旧表 has given way to 收支表一, and 自有表 stays last.
    EXPECT_EQ(Column(*m_unit1, "Select sFna From TqFormList Where nFlag=140 Order By nForm"),
              "收支表一 收支表二 收支表三 自有表");
}

} // namespace
