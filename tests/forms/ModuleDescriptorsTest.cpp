// The five module descriptors plugged into the product application: their numbers, menus and
// tab labels, their order in the module list, and the user's tab labels keyed by module number.
#include "app/AppContext.h"
#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/SysCsRecord.h"
#include "app/TqDataType.h"
#include "forms/FormDataType.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Registry.h"
#include "program/ModuleList.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest.h>

namespace {

// A main window without widgets, so that the application can start inside a test. The selected tab
// is the one thing it remembers, and -1 stands until SelectTab is called.
class NullFrame : public IMainFrame {
public:
    bool Create() override { return true; }
    void ShowMaximized() override {}
    void RebuildTitle() override {}
    QSize GetClientSize() const override { return {800, 600}; }
    // Matches the five modules that ProductModules supplies.
    int GetTabCount() const override { return 5; }
    int GetSelectedTab() const override { return m_nTab; }
    void SelectTab(int nTab) override { m_nTab = nTab; }
    void SetTemplateBoxPlacement(int, int, int) override {}
    void ShowTemplateBox() override {}
    bool HasActiveMdiChild() const override { return false; }
    int m_nTab = -1;
};

// Answers both login dialogs with the given file and operator 101. The file dialog forwards to the
// plain one, so the outcome does not depend on which of them the application opens.
class OneLogin : public ILoginDialogs {
public:
    explicit OneLogin(QString file) : m_file(std::move(file)) {}
    bool RunFileDialogLogin(const CLoginRequest &r, CLoginChoice &c) override { return RunLoginDialog(r, c); }
    bool RunLoginDialog(const CLoginRequest &, CLoginChoice &c) override {
        c.strFile = m_file;
        c.strOperatorNo = QStringLiteral("101");
        return true;
    }
    QString m_file;
};

} // namespace

class ModuleDescriptorsTest : public YearFileFixture {
protected:
    // The base fixture comes first. Program folder and registry are then pointed into the
    // temporary folder, so labels stored by one test are not found by the next.
    void SetUp() override {
        YearFileFixture::SetUp();
        platform::SetProgramFolderOverride(m_program.path(), QStringLiteral("norvan"));
        platform::SetRegistryFile(m_program.filePath(QStringLiteral("registry.ini")));
    }
    // Both settings are made through free functions and are not members of the fixture, so they
    // have to be replaced here. Otherwise they would go on naming a folder that is deleted
    // together with m_program.
    void TearDown() override {
        platform::SetProgramFolderOverride(QString());
        platform::SetRegistryFile(QString());
        YearFileFixture::TearDown();
    }
    QTemporaryDir m_program;
};

TEST_F(ModuleDescriptorsTest, StartUpListsTheFiveModulesInTabOrder) {
    CTqhsApp app;
    NullFrame frame;
    OneLogin login(File().Path());
    // Frame, login and module factories have to be in place before InitInstance, which uses them
    // to log in and build the module list.
    app.SetMainFrame(&frame);
    app.SetLoginDialogs(&login);
    app.SetDataTypeFactories(ProductModules());
    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(app.InitInstance());

    // Tab order and module number differ: the second tab is module 4 and the fourth is module 2.
    // Code that takes one for the other fails here.
    struct Expected {
        int module;
        int resource;
        QString label;
    } expected[] = {
        {1, 309, QStringLiteral("复式账")}, {4, 311, QStringLiteral("收支表")},
        {3, 304, QStringLiteral("报表")},   {2, 310, QStringLiteral("单式账")},
        {6, 313, QStringLiteral("工资")},
    };
    const QList<CTqDataType *> &types = app.GetDataTypes();
    // Stops the test on a wrong count, because the loop below indexes five entries.
    ASSERT_EQ(types.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(types[i]->m_nModuleNo, expected[i].module);
        EXPECT_EQ(types[i]->m_nResourceId, expected[i].resource);
        EXPECT_EQ(types[i]->m_strTabLabel, expected[i].label);
        // The lookup goes by module number, whatever its name suggests: 4 has to give types[1].
        EXPECT_EQ(FindDataTypeByTab(app, expected[i].module), types[i]);
    }
    // There are five modules, but none has the number 5, so the lookup gives null instead of the
    // fifth entry.
    EXPECT_EQ(FindDataTypeByTab(app, 5), nullptr);
    EXPECT_NE(dynamic_cast<CFormDataType *>(types[0]), nullptr);
    EXPECT_EQ(dynamic_cast<CFormDataType *>(types[2]), nullptr); // the report module shows a tree
    // No module opens the log view in this version, so the command says it is not available.
    for (CTqDataType *type : types)
        EXPECT_FALSE(type->OpenLogView());
    app.ExitInstance();
}

TEST_F(ModuleDescriptorsTest, UserTabLabelIsKeyedByModuleNumber) {
    CTqhsApp app;
    app.SetProductInfo();
    ASSERT_TRUE(platform::WriteRegistryString(QStringLiteral("Software\\TqFiles\\Tqhs\\A4.2"),
                                              QStringLiteral("tablabel_4"), QStringLiteral("统管")));
    app.SetDataTypeFactories(ProductModules());
    // Building the modules directly needs neither frame nor login. The label has to be in the
    // registry before this call, which picks it up.
    app.CreateDataTypes();
    const QList<CTqDataType *> &types = app.GetDataTypes();
    ASSERT_EQ(types.size(), 5);
    EXPECT_EQ(types[1]->m_strTabLabel, QStringLiteral("统管"));   // unified management, module 4
    EXPECT_EQ(types[3]->m_strTabLabel, QStringLiteral("单式账")); // the fourth tab keeps its own

    types[0]->m_strTabLabel = QStringLiteral("账务");
    // Module 1 writes its label under tablabel_1, the same naming by number that was read above
    // for module 4.
    types[0]->SaveTabLabel();
    EXPECT_EQ(platform::ReadRegistryString(QStringLiteral("Software\\TqFiles\\Tqhs\\A4.2"),
                                           QStringLiteral("tablabel_1")),
              QStringLiteral("账务"));
}

TEST_F(ModuleDescriptorsTest, ListStyleRowsPerModule) {
    platform::Database &db = Db(); // any database with SysCsTab will do
    int style = -1;
    // Without a row for the module the read returns false and leaves the caller's value alone,
    // here -1.
    EXPECT_FALSE(CFormDataType::ReadListStyle(&db, 1, style));
    EXPECT_EQ(style, -1);
    // The expected styles agree with the remainder after division by 4: 7 gives 3, 6 gives 2 and 1
    // stays 1. Text that is no number counts as 0 and the read still succeeds, and a trailing
    // blank does no harm.
    struct Case {
        QString stored;
        int style;
    } cases[] = {{QStringLiteral("7"), 3},
                 {QStringLiteral("1"), 1},
                 {QStringLiteral("x"), 0},
                 {QStringLiteral("6 "), 2}};
    for (const Case &c : cases) {
        db.Execute(QStringLiteral("DELETE FROM SysCsTab WHERE CS=1201"), platform::dbFailOnError);
        db.Execute(
            QStringLiteral("INSERT INTO SysCsTab(CS,CSN,CSNA,CSVAL) VALUES(1201,4,'','%1')").arg(c.stored),
            platform::dbFailOnError);
        ASSERT_TRUE(CFormDataType::ReadListStyle(&db, 4, style));
        EXPECT_EQ(style, c.style) << c.stored.toStdString();
        // The row belongs to module 4 (CSN), so module 1 still has no style although the code 1201
        // now exists.
        EXPECT_FALSE(CFormDataType::ReadListStyle(&db, 1, style));
    }
    // The second write has to replace the row of the first. The checks below find the value 1 and
    // a single row.
    CFormDataType::WriteListStyle(&db, 4, 6);
    CFormDataType::WriteListStyle(&db, 4, 1);
    EXPECT_EQ(CSysCsRecord(&db).GetValue(1201, 4), QStringLiteral("1"));
    EXPECT_EQ(QueryCount(db, QStringLiteral("SELECT Count(*) FROM SysCsTab WHERE CS=1201 AND CSN=4")), 1);
}
