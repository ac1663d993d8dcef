// The document properties sheet's save on a real year data file and parameter database: the
// checks before anything is written, the renumbering of a form with every row that depends on
// its number, and a failed save that leaves both files as they were.
#include "forms/TqPublicSheetModel.h"

#include "app/DataAccess.h"
#include "forms/FormDataType.h"
#include "forms/FormPageSettings.h"
#include "forms/TqDoc.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/text/CFormat.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedApp.h"
#include "tests/support/StubMainFrame.h"
#include "tests/support/YearFileFixture.h"

#include <functional>
#include <gtest/gtest.h>

using platform::CFormat;

namespace {

// The SQL of the last test spells this number out as nFlag=200, so a change here has to be made in
// those statements as well.
constexpr int kFlag = 200;

// The document class shared by the module's template and OpenDocument. Its built-in definition has
// one column, while the forms of StoreUserForm have two, so a column count of 2 in a test comes
// from stored rows and not from these defaults.
class PlainDoc : public CTqDoc {
public:
    void InitDefinitionHeader(CFormDefinition &def) override {
        def.sFna = QStringLiteral("汇总表");
        def.nTopNum = 1;
    }
    void BuildDefaultColumns(CFormDefinition &def) override {
        CFormColumn c;
        c.Set(101, 2020, 0, 0, QStringLiteral("名称/MDBSTRING/LEFT"));
        def.m_columns << c;
    }
};

// One template of user forms with its built-in form 0.
class SheetModule : public CFormDataType {
public:
    void InitTemplates() override {
        m_nModuleNo = 9;
        m_nResourceId = 309;
        auto tpl = std::make_unique<CTqDocTemplate>(
            309, [] { return std::make_unique<PlainDoc>(); }, kFlag, 1);
        // Form 0 is built in: it takes up its number although the tests store no rows for it,
        // which is what the second case of the taken-number test relies on.
        tpl->AddForm(0, QStringLiteral("汇总表"), QString(), 0, QString(), 637);
        AddFormTemplate(std::move(tpl));
        // The base class runs last, after the template has been added to the module.
        CFormDataType::InitTemplates();
    }
};

// Stands in for the template list and keeps what the tests ask about afterwards: how often it was
// refilled and which row was selected. There is no window behind it, so both window getters return
// null.
class RecordingList : public ITemplateList {
public:
    QWidget *Window() override { return nullptr; }
    QObject *WindowObject() override { return nullptr; }
    // As the real list, the rows are rebuilt from the module (the operator's forms reloaded).
    void Fill() override {
        ++m_fills;
        // SetUp attaches the list to the module one line before it sets this pointer, so a refill
        // without a module counts but rebuilds nothing.
        if (m_module)
            m_module->PrepareRows();
    }
    int GetSelectedCount() const override { return m_selected < 0 ? 0 : 1; }
    int GetFirstSelected() const override { return m_selected; }
    // The row is stored unchecked. -1 stands for no selection, and GetSelectedCount turns any
    // negative row into 0.
    void SelectRow(int row) override { m_selected = row; }
    int GetStyle() const override { return 0; }
    void SetStyle(int) override {}
    CFormDataType *m_module = nullptr;
    int m_selected = -1;
    int m_fills = 0;
};

// Starts an application on the year file with user forms 3 and 4 stored and form 3 open. Form 3 is
// the one the tests edit; form 4 is the neighbour that must keep its rows and whose number is
// taken. The list, the frame and the login script are handed over by address, so they have to live
// as long as the application does.
class TqPublicSheetModelTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        UseTestProgramFolders(m_program, m_program.path());
        m_app = std::make_unique<NoQuitApp>();
        // Module factories, frame and login script are all set before InitInstance, which starts
        // the application with them.
        m_app->SetDataTypeFactories({[] { return std::make_unique<SheetModule>(); }});
        m_app->SetMainFrame(&m_frame);
        m_app->SetLoginDialogs(&m_login);
        CLoginChoice choice;
        choice.strFile = File().Path();
        choice.strOperatorNo = QStringLiteral("101");
        m_login.m_script.push_back(choice);
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(m_app->InitInstance());
        // The cast gives null for a module of another type, and the assertion then stops the
        // set-up before the pointer is used.
        m_module = dynamic_cast<CFormDataType *>(m_app->GetDataTypes().value(0));
        ASSERT_NE(m_module, nullptr);
        m_module->SetTemplateList(&m_list);
        m_list.m_module = m_module;
        // Both forms are stored before the document is opened, because OpenDocument reads its
        // definition from these rows.
        StoreUserForm(3, true);
        StoreUserForm(4, true);
        m_doc = OpenDocument(3);
    }
    void TearDown() override {
        // The document holds the addresses of the application's module list and parameter
        // database, so it goes first, while they still exist. The year file fixture is taken down
        // last, after the application that had the file open.
        m_doc.reset();
        m_app->ExitInstance();
        m_app.reset();
        ResetTestProgramFolders();
        YearFileFixture::TearDown();
    }

    // A user form with two columns, one block, one field and (optionally) its print settings,
    // and two saved open parameters.
    void StoreUserForm(int form, bool withSettings) {
        CFormDefinition def;
        // The keys choose the rows Store writes: every part of the definition goes under this flag
        // and form number.
        def.SetKeys(&Db(), kFlag, form);
        def.sFna = QStringLiteral("复件_汇总表%1").arg(form);
        def.nOpen = kOpenUserForm;
        def.nTopNum = 1;
        CFormColumn c;
        c.Set(101, 2020, 0, 0, QStringLiteral("名称/MDBSTRING/LEFT"));
        def.m_columns << c;
        c.Set(100, 1210, 2, 2, QStringLiteral("金额/NUMBER/RIGHT/11/0/"));
        def.m_columns << c;
        CFormTopWord w;
        w.Set(1, 1, 2, 1, QStringLiteral("全部"));
        def.m_topWords << w;
        CFormHeadNote n;
        n.Set(0, 0, 1000, 1, 0, QStringLiteral("说明"), QStringLiteral("文字"));
        def.m_headNotes << n;
        def.Store();
        if (withSettings) {
            CFormPageSettings s;
            s.SetDefaults();
            // The row count carries the form number, 33 for form 3 and 34 for form 4, so a test
            // can tell moved settings from fresh defaults or from the neighbour's.
            s.PageRow = 30 + form;
            // Three widths make three FIELDWIDTH rows, the 3 in kFull.
            s.SetColumnWidths({5, 6, 7});
            // The page settings are keyed by the form number as text, unlike the definition
            // tables, which use the numeric nForm.
            s.Save(&Db(), kFlag, QString::number(form));
        }
        // For form 3 this writes two rows with CsNa '3' and the values '  0p0' and '  1p1'. They
        // lie in the parameter database, a different file from the form itself, so a renumbering
        // has to change two files.
        for (int i = 0; i < 2; ++i)
            Params().Execute(CFormat("INSERT INTO SysCsTab(Cs,CsN,CsNa,CsVal) VALUES(9000,%d,'%d','%3dp%d')",
                                     kFlag, form, i, i),
                             platform::dbFailOnError);
    }
    // Builds a document by hand with the flag and module number that SheetModule uses. The load
    // takes no arguments, so the databases, the flag and the form number must be in place before
    // it.
    std::unique_ptr<CTqDoc> OpenDocument(int form) {
        auto doc = std::make_unique<PlainDoc>();
        doc->m_pDatabase = &Db();
        doc->m_pSystemDb = &Params();
        doc->m_pModules = &m_app->GetDataTypes();
        doc->m_nModuleNo = 9;
        doc->m_nFlag = kFlag;
        doc->m_formItem.nForm = form;
        doc->m_formItem.bUserForm = 1;
        doc->LoadFormDefinition();
        return doc;
    }
    platform::Database &Params() { return m_app->GetSystemDb(); }
    // Rows of each table that hang on (kFlag, form).
    QList<int> RowsOf(int form) {
        // The order of the counts is fixed, since kFull, kNone and the mid(4, 3) slices go by
        // position: four definition tables, three page setting tables, then the open parameters.
        QList<int> counts;
        for (const char *table : {"TqFormList", "TqFormFormula", "TqFormTopWord", "TqFormHeadNote"})
            counts << QueryCount(
                Db(), CFormat("SELECT Count(*) FROM %s WHERE nFlag=%d AND nForm=%d", table, kFlag, form));
        // These tables keep the form number as text, so it is compared as a quoted string, and
        // Trim lets a padded value match too.
        for (const char *table : {"TQPAGESET", "TQFONT", "FIELDWIDTH"})
            counts << QueryCount(Db(),
                                 CFormat("SELECT Count(*) FROM %s WHERE nFlag=%d AND Trim(SFIELDMODE)='%d'",
                                         table, kFlag, form));
        counts << QueryCount(
            Params(), CFormat("SELECT Count(*) FROM SysCsTab WHERE Cs=9000 AND CsN=%d AND Trim(CsNa)='%d'",
                              kFlag, form));
        return counts;
    }
    // What StoreUserForm leaves with settings: one list row, two columns, one block, one note, one
    // page row, four fonts, three widths and two open parameters. Changing that method means
    // changing these numbers.
    const QList<int> kFull = {1, 2, 1, 1, 1, 4, 3, 2};
    const QList<int> kNone = {0, 0, 0, 0, 0, 0, 0, 0};

    QTemporaryDir m_program;
    ScriptedLoginDialogs m_login;
    testsupport::StubMainFrame m_frame{{800, 600}, 1};
    RecordingList m_list;
    // Declared after the folder, login script, frame and list, and therefore destroyed before them
    // if a test ends without the reset in TearDown.
    std::unique_ptr<NoQuitApp> m_app;
    CFormDataType *m_module = nullptr;
    std::unique_ptr<CTqDoc> m_doc;
};

} // namespace

TEST_F(TqPublicSheetModelTest, RenumberingMovesEveryRowThatHangsOnTheNumber) {
    CTqPublicSheetModel model(m_doc.get());
    // An assertion rather than an expectation, because the test goes on to index column 1.
    ASSERT_EQ(model.m_working.m_columns.size(), 2);
    model.m_working.nForm = 5;
    // A column edit goes along with the new number, from 1210 to 1515, so the test also sees that
    // changed content arrives under the new number and not just the old rows.
    model.m_working.m_columns[1].nFact = 1515;
    platform::ScriptedMessageBoxes boxes;
    EXPECT_EQ(model.Commit(), CTqPublicSheetModel::kClosed);
    EXPECT_TRUE(boxes.Shown().isEmpty());

    EXPECT_EQ(RowsOf(3), kNone);
    EXPECT_EQ(RowsOf(5), kFull);
    EXPECT_EQ(RowsOf(4), kFull); // the other form keeps everything
    // The value 33 was stored for form 3 as 30 + 3. Reading it under form 5 shows that the
    // settings row moved instead of being written anew from defaults. Adding 0 makes the database
    // return a number.
    EXPECT_EQ(QueryIntValue(
                  Db(), CFormat("SELECT PageRow+0 FROM TQPAGESET WHERE nFlag=%d AND SFIELDMODE='5'", kFlag)),
              33);
    // Columns are numbered from 0 in nCol, so nCol=1 is the amount column edited above.
    EXPECT_EQ(
        QueryIntValue(
            Db(), CFormat("SELECT nFact+0 FROM TqFormFormula WHERE nFlag=%d AND nForm=5 AND nCol=1", kFlag)),
        1515);
    // The open document follows its form, and the template list shows it selected.
    EXPECT_EQ(m_doc->m_formItem.nForm, 5);
    EXPECT_EQ(m_list.m_fills, 1);
    EXPECT_EQ(m_list.m_selected, m_module->IndexOfForm(kFlag, 5));
    // Without this check the comparison above would also pass if both sides were -1, a form not
    // found and nothing selected.
    EXPECT_GE(m_list.m_selected, 0);
}

TEST_F(TqPublicSheetModelTest, ATakenNumberOrADeclinedWarningWritesNothing) {
    struct Case {
        const char *name;
        int form;
        bool overlapping;
        CTqPublicSheetModel::CommitResult result;
        QString message;
    } cases[] = {
        {"another user form", 4, false, CTqPublicSheetModel::kStayOnFormNumber,
         QStringLiteral("文档模板的序号已被使用，返回修改！")},
        {"the built-in form", 0, false, CTqPublicSheetModel::kStayOnFormNumber,
         QStringLiteral("文档模板的序号已被使用，返回修改！")},
        {"overlapping blocks, answered No", 6, true, CTqPublicSheetModel::kStay,
         QStringLiteral("警告：栏头单元格定义存在重复矩形块！！ 存盘吗？")},
    };
    // Each case gets a new model on the same document, so the edits of one case do not reach the
    // next. This works because none of the commits may change the document or the files.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CTqPublicSheetModel model(m_doc.get());
        model.m_working.nForm = c.form;
        // The new title gives the save something to write, so unchanged rows come from the refusal
        // and not from a lack of changes.
        model.m_working.sFna = QStringLiteral("新标题");
        // The copied block covers exactly the rectangle of the first, the simplest overlap. Its
        // case uses number 6, which is free, so the number check passes and the warning is what
        // stops the save.
        if (c.overlapping)
            model.m_working.m_topWords << model.m_working.m_topWords.first();
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        EXPECT_EQ(model.Commit(), c.result);
        EXPECT_EQ(boxes.Texts(), QStringList{c.message});
        EXPECT_FALSE(model.m_bStored);
        EXPECT_EQ(RowsOf(3), kFull);
        // Form 4 keeps its own rows when its number is asked for, and the free number 6 gets none.
        EXPECT_EQ(RowsOf(c.form == 4 ? 4 : 6), c.form == 4 ? kFull : kNone);
        EXPECT_EQ(m_list.m_fills, 0);
    }
}

TEST_F(TqPublicSheetModelTest, ANumberAnotherCopyTookWhileTheSaveWaitedIsNotWrittenOver) {
    CTqPublicSheetModel model(m_doc.get());
    model.m_working.nForm = 5;
    platform::ScriptedMessageBoxes boxes;
    {
        // Number 5 is free when the sheet looks; another copy stores a form there while the save
        // waits for the file.
        testsupport::AnotherCopy other(File().Path(), [](platform::Database &db) {
            // The other copy's form differs from form 3 in its title and has one column instead of
            // two, so the checks below can tell whose rows stand under number 5.
            CFormDefinition def;
            def.SetKeys(&db, kFlag, 5);
            def.sFna = QStringLiteral("另一程序的表");
            def.nOpen = kOpenUserForm;
            def.nTopNum = 1;
            CFormColumn c;
            c.Set(101, 2020, 0, 0, QStringLiteral("名称/MDBSTRING/LEFT"));
            def.m_columns << c;
            def.Store();
        });
        // Ties the other copy's write to a wait on this connection. It therefore falls between the
        // sheet's first look at number 5 and its own write.
        other.WaitOn(Db());
        // The result differs from the taken-number test: a number found taken at the start gives
        // kStayOnFormNumber, one lost during the wait gives kStay. The message is the same in
        // both.
        EXPECT_EQ(model.Commit(), CTqPublicSheetModel::kStay);
        // Proves that the other copy's write really took place; without it the refusal would not
        // have been tested against a number lost during the wait.
        EXPECT_TRUE(other.Committed());
    }
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("文档模板的序号已被使用，返回修改！")});
    EXPECT_FALSE(model.m_bStored);
    // Both forms stay as their copies stored them, the open parameters included.
    EXPECT_EQ(RowsOf(3), kFull);
    EXPECT_EQ(
        QueryStringValue(Db(), CFormat("SELECT sFna FROM TqFormList WHERE nFlag=%d AND nForm=5", kFlag)),
        QStringLiteral("另一程序的表"));
    // One column is what the other copy stored. A count of 2 or 3 would mean that columns of form
    // 3 had replaced or joined them.
    EXPECT_EQ(
        QueryCount(Db(), CFormat("SELECT Count(*) FROM TqFormFormula WHERE nFlag=%d AND nForm=5", kFlag)), 1);
    EXPECT_EQ(m_doc->m_formItem.nForm, 3);
}

TEST_F(TqPublicSheetModelTest, NoChangeWritesNothingAndATitleChangeWritesOnlyTheTitle) {
    StoreUserForm(7, false); // no print settings of its own yet
    auto doc = OpenDocument(7);
    {
        CTqPublicSheetModel model(doc.get());
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(model.Commit(), CTqPublicSheetModel::kClosed);
        // Closing does not mean storing: kClosed is returned here as well, and m_bStored tells the
        // two apart.
        EXPECT_FALSE(model.m_bStored);
        // Positions 4 to 6 are TQPAGESET, TQFONT and FIELDWIDTH, the tables StoreUserForm skipped
        // for this form.
        EXPECT_EQ(RowsOf(7).mid(4, 3), (QList<int>{0, 0, 0})); // nothing written
    }
    CTqPublicSheetModel model(doc.get());
    model.m_working.sFna = QStringLiteral("新标题");
    // The page totals mark has no column of its own in the query below: with it set, the stored
    // title is expected to begin with a tab.
    model.m_working.bPageTotals = 1;
    EXPECT_EQ(model.Commit(), CTqPublicSheetModel::kClosed);
    EXPECT_TRUE(model.m_bStored);
    EXPECT_EQ(
        QueryCount(Db(),
                   QStringLiteral("SELECT Count(*) FROM TqFormList WHERE nFlag=? AND nForm=7 AND sFna=?"),
                   {kFlag, QStringLiteral("\t新标题")}),
        1);
    // The page settings, left alone, are not written: the form still reads the defaults.
    EXPECT_EQ(RowsOf(7).mid(4, 3), (QList<int>{0, 0, 0}));
    // Two commits but one refill: the one that changed nothing left the list alone.
    EXPECT_EQ(m_list.m_fills, 1);
}

TEST_F(TqPublicSheetModelTest, AFailedSaveLeavesBothFilesAsTheyWere) {
    CTqPublicSheetModel model(m_doc.get());
    model.m_working.nForm = 5;
    // The last table of the save is gone: the save fails after the moves and the deletes.
    Db().Execute(QStringLiteral("DROP TABLE TqFormHeadNote"), platform::dbFailOnError);
    platform::ScriptedMessageBoxes boxes;
    // A database failure leaves Commit as an exception, not as a CommitResult, so the caller has
    // to catch it.
    EXPECT_THROW(model.Commit(), platform::DbError);
    // The tables are counted one by one because RowsOf also queries TqFormHeadNote, which no
    // longer exists. The expected 1, 4 and 3 are the page setting counts of kFull, still under
    // number 3.
    for (const char *table : {"TQPAGESET", "TQFONT", "FIELDWIDTH"})
        EXPECT_EQ(QueryCount(Db(), CFormat("SELECT Count(*) FROM %s WHERE nFlag=%d AND SFIELDMODE='3'", table,
                                           kFlag)),
                  QByteArray(table) == "TQPAGESET" ? 1
                  : QByteArray(table) == "TQFONT"  ? 4
                                                   : 3)
            << table;
    EXPECT_EQ(
        QueryCount(Db(), CFormat("SELECT Count(*) FROM TqFormFormula WHERE nFlag=%d AND nForm=3", kFlag)), 2);
    // The parameter rows are in the other file, so finding both under '3' shows that its changes
    // were undone together with those of the year file.
    EXPECT_EQ(
        QueryCount(Params(),
                   CFormat("SELECT Count(*) FROM SysCsTab WHERE Cs=9000 AND CsN=%d AND CsNa='3'", kFlag)),
        2);
    EXPECT_EQ(m_doc->m_formItem.nForm, 3);
}

// The sheet's OK writes the parts of the definition its operator changed onto the form as stored
// when the write lock is taken: what another copy changed of the other parts, committed while this
// one waits for the lock, stays. An OK that changed nothing writes nothing; a form another copy
// deleted meanwhile is not brought back. Each OK says what it stored, or that nothing changed.
TEST_F(TqPublicSheetModelTest, AnOkWritesOnlyThePartsItsOperatorChanged) {
    // Reads the four definition tables of form 3 into one flat list, with the fields of a row
    // joined by '|'. The order is title row, columns by number, blocks, notes, and the expected
    // lists are put together in the same order. A deleted form gives an empty list.
    const auto stored = [this] {
        QStringList rows;
        for (const char *sql : {"SELECT sFna,nOpen,nTopNum FROM TqFormList WHERE nFlag=200 AND nForm=3",
                                "SELECT nCol,nFact,sFormula FROM TqFormFormula WHERE nFlag=200 AND nForm=3 "
                                "ORDER BY nCol",
                                "SELECT sWords FROM TqFormTopWord WHERE nFlag=200 AND nForm=3",
                                "SELECT sNote,sWords FROM TqFormHeadNote WHERE nFlag=200 AND nForm=3"})
            rows << testsupport::TrimmedRows(Db(), sql);
        return rows;
    };
    const QStringList listed{"复件_汇总表3|1|1"};
    const QStringList columns{"0|2020|名称/MDBSTRING/LEFT", "1|1210|金额/NUMBER/RIGHT/11/0/"};
    const QStringList words{"全部"}, notes{"说明|文字"};
    const struct {
        const char *sheet;
        // Plays the operator: it edits the model's working definition before the commit.
        std::function<void(CFormDefinition &)> type;
        QStringList otherCopy; // committed while the OK waits for the write lock
        CTqPublicSheetModel::CommitResult result;
        QStringList after;
        QStringList boxes;
        QStringList lines;
    } cases[] = {
        {"retitles it while the other copy changes a column and the blocks",
         [](CFormDefinition &def) { def.sFna = QStringLiteral("新标题"); },
         {"UPDATE TqFormFormula SET sFormula='名目/MDBSTRING/LEFT' WHERE nFlag=200 AND nForm=3 AND nCol=0",
          "UPDATE TqFormTopWord SET sWords='合计' WHERE nFlag=200 AND nForm=3"},
         CTqPublicSheetModel::kClosed,
         QStringList{"新标题|1|1", "0|2020|名目/MDBSTRING/LEFT", columns[1], "合计"} + notes,
         {},
         {QStringLiteral("已存盘：“新标题”的文档属性")}},
        {"changes a column while the other copy changes a note",
         [](CFormDefinition &def) { def.m_columns[1].nFact = 1515; },
         {"UPDATE TqFormHeadNote SET sWords='附注' WHERE nFlag=200 AND nForm=3"},
         CTqPublicSheetModel::kClosed,
         QStringList{"复件_汇总表3|1|1", columns[0], "1|1515|金额/NUMBER/RIGHT/11/0/"} + words +
             QStringList{"说明|附注"},
         {},
         {QStringLiteral("已存盘：“复件_汇总表3”的文档属性")}},
        {"changes a column while the other copy retitles it: a retitled form cannot be told from a new one",
         [](CFormDefinition &def) { def.m_columns[1].nFact = 1515; },
         {"UPDATE TqFormList SET sFna='别名' WHERE nFlag=200 AND nForm=3"},
         CTqPublicSheetModel::kStay,
         QStringList{"别名|1|1"} + columns + words + notes,
         {QStringLiteral("文档模板“复件_汇总表3”已被其他窗口或其他程序修改或删除，未存盘！")},
         {}},
        {"changes the blocks while the other copy sets the head lines and the default mark",
         [](CFormDefinition &def) { def.m_topWords[0].sWords = QStringLiteral("小计"); },
         {"UPDATE TqFormList SET nTopNum=2,nOpen=3 WHERE nFlag=200 AND nForm=3"},
         CTqPublicSheetModel::kClosed,
         QStringList{"复件_汇总表3|3|2"} + columns + QStringList{"小计"} + notes,
         {},
         {QStringLiteral("已存盘：“复件_汇总表3”的文档属性")}},
        {"changes nothing while the other copy retitles it",
         [](CFormDefinition &) {},
         {"UPDATE TqFormList SET sFna='别名' WHERE nFlag=200 AND nForm=3"},
         CTqPublicSheetModel::kClosed,
         QStringList{"别名|1|1"} + columns + words + notes,
         {},
         {QStringLiteral("未存盘：“复件_汇总表3”的文档属性（未修改）")}},
        {"retitles it while the other copy deletes it",
         [](CFormDefinition &def) { def.sFna = QStringLiteral("新标题"); },
         {"DELETE FROM TqFormList WHERE nFlag=200 AND nForm=3",
          "DELETE FROM TqFormFormula WHERE nFlag=200 AND nForm=3",
          "DELETE FROM TqFormTopWord WHERE nFlag=200 AND nForm=3",
          "DELETE FROM TqFormHeadNote WHERE nFlag=200 AND nForm=3"},
         CTqPublicSheetModel::kStay,
         {},
         {QStringLiteral("文档模板“复件_汇总表3”已被其他窗口或其他程序修改或删除，未存盘！")},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sheet);
        // Clears what the previous case left, whether the form was changed or deleted, so that
        // StoreUserForm can insert it again without doubling rows.
        for (const char *table : {"TqFormList", "TqFormFormula", "TqFormTopWord", "TqFormHeadNote"})
            Db().Execute(
                QStringLiteral("DELETE FROM %1 WHERE nFlag=200 AND nForm=3").arg(QLatin1String(table)),
                platform::dbFailOnError);
        // StoreUserForm adds two parameter rows on each call, so the old ones go first. The
        // statement names no form and clears those of form 4 too, which this test does not look
        // at.
        Params().Execute(QStringLiteral("DELETE FROM SysCsTab WHERE Cs=9000"), platform::dbFailOnError);
        StoreUserForm(3, false);
        // Fixes the starting point. If it did not hold, a difference after the commit could not be
        // put down to the case.
        ASSERT_EQ(stored(), listed + columns + words + notes);
        // The document is opened again so that the sheet compares against the restored rows and
        // not against what an earlier case loaded or stored.
        m_doc = OpenDocument(3);
        CTqPublicSheetModel model(m_doc.get());
        c.type(model.m_working);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        platform::ScopedActionReports reports;
        {
            testsupport::AnotherCopy other(File().Path(), [&c](platform::Database &db) {
                for (const QString &sql : c.otherCopy)
                    db.Execute(sql, platform::dbFailOnError);
            });
            other.WaitOn(Db());
            EXPECT_EQ(model.Commit(), c.result);
            // The other copy's statements must be in the file even if the OK had no reason to wait
            // for the lock. The case that changes nothing depends on it: it expects the other
            // copy's title 别名 in the stored rows.
            other.CommitNow();
        }
        // For example, when the sheet changes the blocks and the other copy sets nTopNum=2 and
        // nOpen=3, the title row must read "复件_汇总表3|3|2" and the block 小计, so both changes
        // survive.
        EXPECT_EQ(stored(), c.after);
        EXPECT_EQ(boxes.Texts(), c.boxes);
        EXPECT_EQ([&] {
            // Each refusal box leaves its sentence as a line; besides those, what the command said.
            QStringList said = reports.Texts();
            // After this the refused cases expect an empty list, and the others the one line on
            // what was stored or left unchanged.
            for (const QString &box : boxes.Texts())
                said.removeAll(platform::RefusalLine(box));
            return said;
        }(), c.lines);
    }
}
