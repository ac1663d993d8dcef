// Page settings, fonts and column widths of a form on a real year data file.
#include "forms/FormPageSettings.h"
#include "app/DataAccess.h"
#include "forms/FormDataType.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest.h>

namespace {

// A module that prints its form kind 140 on a smaller, landscape page.
class PageModule : public CFormDataType {
public:
    void InitTemplates() override {
        m_nModuleNo = 4;
        AddDocTemplate(nullptr);
    }
    void GetDefaultPageSettings(int nFlag, QString, CFormPageSettings *s) override {
        if (nFlag != 140)
            return;
        s->PageCopies = 0;
        s->PageWidth = 3600;
        s->PageLength = 2600;
        s->m_fonts[2].lfHeight = -10;
        s->SetColumnWidths({8, 9});
    }
};

class FormPageSettingsTest : public YearFileFixture {};

} // namespace

TEST_F(FormPageSettingsTest, LandscapeIsStoredInPortraitOrderAndReadBack) {
    CFormPageSettings s;
    s.PageCopies = 0;
    s.PageWidth = 2970;
    s.PageLength = 2100;
    s.m_fonts[0].lfFaceName = QStringLiteral("O'Neil 体");
    s.SetColumnWidths({12, 0, 30});
    s.Save(&Db(), 106, QStringLiteral("3"));
    EXPECT_EQ(QueryIntValue(Db(), "SELECT PageWidth+0 FROM TQPAGESET WHERE nFlag=106"), 2100);
    EXPECT_EQ(QueryIntValue(Db(), "SELECT PageLength+0 FROM TQPAGESET WHERE nFlag=106"), 2970);

    CFormPageSettings back;
    back.Load(&Db(), 106, QStringLiteral("3"));
    EXPECT_EQ(back.PageWidth, 2970);
    EXPECT_EQ(back.PageLength, 2100);
    EXPECT_EQ(back.m_strFieldMode, QStringLiteral("3"));
    EXPECT_FALSE(back != s);

    // Saving again replaces the rows.
    back.Save(&Db(), 106, QStringLiteral("3"));
    EXPECT_EQ(QueryCount(Db(), "SELECT Count(*) FROM TQFONT WHERE nFlag=106"), 4);
    EXPECT_EQ(QueryCount(Db(), "SELECT Count(*) FROM FIELDWIDTH WHERE nFlag=106"), 3);
}

TEST_F(FormPageSettingsTest, ComparisonIgnoresTheFieldModeAndEmptyWidthsKeepTheOld) {
    CFormPageSettings a, b;
    a.m_strFieldMode = QStringLiteral("1");
    b.m_strFieldMode = QStringLiteral("2");
    EXPECT_FALSE(a != b);
    b.m_fonts[3].lfFaceName = QStringLiteral("黑体");
    EXPECT_TRUE(a != b);

    a.SetColumnWidths({5, 6});
    EXPECT_EQ(a.SetColumnWidths({}), 0);
    EXPECT_EQ(a.m_widths, (QList<int>{5, 6}));
}

TEST_F(FormPageSettingsTest, DefaultsComeWithTheModulesChangesAndNoWidthsCarryOver) {
    // The modules are handed in; no application object exists.
    PageModule module;
    const QList<CTqDataType *> modules{&module};

    CFormPageSettings missing;
    missing.m_pModules = &modules;
    missing.Load(&Db(), 999, QStringLiteral("0"));
    EXPECT_EQ(missing.PageWidth, 2100);
    EXPECT_EQ(missing.PageLength, 2970);
    EXPECT_EQ(missing.PageLeft, 200);
    EXPECT_EQ(missing.PageRow, 25);
    EXPECT_EQ(missing.PageCopies, 1);
    EXPECT_EQ(missing.m_fonts[0].lfFaceName, QStringLiteral("黑体"));
    EXPECT_EQ(missing.m_fonts[0].lfHeight, -29);

    WriteDefaultPageSettings(&Db(), {140, 141}, &modules);
    CFormPageSettings s140, s141;
    s140.Load(&Db(), 140, QStringLiteral("0"));
    EXPECT_EQ(s140.PageWidth, 3600);
    EXPECT_EQ(s140.PageLength, 2600);
    EXPECT_EQ(QueryIntValue(Db(), "SELECT PageWidth+0 FROM TQPAGESET WHERE nFlag=140"), 2600);
    EXPECT_EQ(s140.m_fonts[2].lfHeight, -10);
    EXPECT_EQ(s140.m_widths, (QList<int>{8, 9}));
    s141.Load(&Db(), 141, QStringLiteral("0"));
    EXPECT_EQ(s141.PageWidth, 2100);
    EXPECT_TRUE(s141.m_widths.isEmpty()); // not the widths of the kind before it
}

// An OK that changed the widths stores every width of the form whenever the rows stored are not
// one for each of its columns (none stored: the form showed its default widths; another count:
// the form's columns changed), so the widths read back are the form's; with one row for each
// column only the widths changed are written, and a width another copy stored stays.
TEST_F(FormPageSettingsTest, ChangedWidthsAreStoredWholeUnlessOneRowForEachColumnIsStored) {
    struct Case {
        const char *name;
        QList<int> stored;   // FIELDWIDTH rows before the OK (another copy's changes included)
        QList<int> loaded;   // the widths the form showed
        QList<int> typed;    // the widths at OK
        QList<int> readBack; // FIELDWIDTH rows after it
    };
    const Case cases[] = {
        {"no rows: the defaults shown", {}, {8, 9, 10}, {8, 20, 10}, {8, 20, 10}},
        {"fewer rows than columns", {8, 9}, {8, 9, 10}, {8, 9, 30}, {8, 9, 30}},
        {"more rows than columns", {8, 9, 10, 11}, {8, 9, 10}, {8, 9, 12}, {8, 9, 12}},
        {"one row a column: the other copy's width stays", {5, 9, 10}, {8, 9, 10}, {8, 20, 10}, {5, 20, 10}},
    };
    for (const Case &c : cases) {
        Db().Execute("DELETE FROM FIELDWIDTH WHERE nFlag=106", platform::dbFailOnError);
        for (int i = 0; i < c.stored.size(); ++i)
            Db().Execute("INSERT INTO FIELDWIDTH(NFLAG,SFIELDMODE,NFIELD,NWIDTH) VALUES(106,'3',?,?)",
                         {i, c.stored[i]}, platform::dbFailOnError);
        CFormPageSettings loaded, typed;
        loaded.SetColumnWidths(c.loaded);
        typed.SetColumnWidths(c.typed);
        EXPECT_TRUE(typed.SaveChanges(&Db(), 106, QStringLiteral("3"), loaded)) << c.name;
        CFormPageSettings back;
        back.Load(&Db(), 106, QStringLiteral("3"));
        EXPECT_EQ(back.m_widths, c.readBack) << c.name;
    }
}
