// A form module's template list without windows: which forms are listed and enabled, what New,
// Open and the log query open (and log), and the operator's own forms: copies, deletion, and
// pasting between two real year data files.
#include "app/DataAccess.h"
#include "app/SysCsRecord.h"
#include "forms/FormDataType.h"
#include "forms/FormPageSettings.h"
#include "forms/TemplateListData.h"
#include "forms/TqDoc.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/ScriptedApp.h"
#include "tests/support/StubMainFrame.h"
#include "tests/support/YearFileFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A document whose form has one default column, so that opening it stores its definition.
class OneColumnDoc : public CTqDoc {
public:
    void InitDefinitionHeader(CFormDefinition &def) override { def.sFna = m_formItem.strName; }
    void BuildDefaultColumns(CFormDefinition &def) override {
        CFormColumn c;
        // The text has three parts divided by slashes, of which the first is the column's heading.
        c.Set(101, 2020, 0, 0, QStringLiteral("名称/MDBSTRING/LEFT"));
        def.m_columns << c;
    }
};

// A module with three form kinds, 200, 201 and 202, each with one built-in form numbered 0. They
// differ in right, caption and whether New is allowed, so each rule can be tested on its own row.
class SampleModule : public CFormDataType {
public:
    void InitTemplates() override {
        m_nModuleNo = 9;
        m_nResourceId = 309;
        const auto make = [] { return std::make_unique<OneColumnDoc>(); };
        // Kind 200 is the one built with 1 as last argument. The copy and paste tests work on it,
        // while pasting a form of kind 201 is refused.
        auto sums = std::make_unique<CTqDocTemplate>(309, make, 200, 1);
        // The caption is left empty, so the list has to show the name. The right 0901 is the one
        // that operator 103 is given in SetUp.
        sums->AddForm(0, QStringLiteral("汇总表"), QString(), 0, QStringLiteral("0901"), 637);
        AddFormTemplate(std::move(sums));
        auto vouchers = std::make_unique<CTqDocTemplate>(309, make, 201, 0);
        // Name and caption differ here: the log and definition would use the name, but the refusal
        // message has to show the caption.
        vouchers->AddForm(0, QStringLiteral("凭证"), QStringLiteral("记账"), 0, QStringLiteral("0902"), 636);
        AddFormTemplate(std::move(vouchers));
        auto open = std::make_unique<CTqDocTemplate>(309, make, 202, 0);
        // The 1 makes this an open-only form that New refuses, and without a right code it is open
        // to every operator.
        open->AddForm(0, QStringLiteral("公开表"), QString(), 1, QString(), 630);
        AddFormTemplate(std::move(open));
        // The base part runs last, when the module number and the three kinds are already set.
        CFormDataType::InitTemplates();
    }
};

// Stands in for the list window. Tests set m_selected directly, and Fill just counts its calls, so
// a test can tell that the list was refreshed.
class FakeList : public ITemplateList {
public:
    QWidget *Window() override { return nullptr; }
    QObject *WindowObject() override { return nullptr; }
    void Fill() override { ++m_fills; }
    int GetSelectedCount() const override { return int(m_selected.size()); }
    // Gives -1 for an empty selection, where first() on the list would not be allowed.
    int GetFirstSelected() const override { return m_selected.isEmpty() ? -1 : m_selected.first(); }
    void SelectRow(int row) override { m_selected = {row}; }
    int GetStyle() const override { return m_style; }
    void SetStyle(int style) override { m_style = style; }
    QList<int> m_selected;
    int m_fills = 0;
    int m_style = 0;
};

class TemplateListTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        UseTestProgramFolders(m_program, m_program.path());
        // The operator holds 0901 and not 0902, so for this login the form of kind 201 is listed
        // but disabled.
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"), {QStringLiteral("0901")});
    }
    // The application is ended and destroyed while its folders and year file still exist. The
    // check for null covers a test that failed before Start built the application.
    void TearDown() override {
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
        ResetTestProgramFolders();
        YearFileFixture::TearDown();
    }
    // The application with the sample module (and optionally more), logged in as opno.
    void Start(const QString &opno) {
        m_app = std::make_unique<NoQuitApp>();
        m_app->SetDataTypeFactories({[] { return std::make_unique<SampleModule>(); }});
        m_app->SetMainFrame(&m_frame);
        m_app->SetLoginDialogs(&m_login);
        CLoginChoice choice;
        choice.strFile = File().Path();
        choice.strOperatorNo = opno;
        // The scripted dialog hands this out when InitInstance asks for a login, so it has to be
        // queued before.
        m_login.m_script.push_back(choice);
        // Lives until the end of Start, so messages of the start-up do not mix with those a test
        // expects.
        platform::ScriptedMessageBoxes boxes;
        // A failed ASSERT in this helper leaves Start and not the test that called it.
        ASSERT_TRUE(m_app->InitInstance());
        // value(0) gives null when no module was built, and the cast passes it on to the check
        // below.
        m_module = dynamic_cast<CFormDataType *>(m_app->GetDataTypes().value(0));
        ASSERT_NE(m_module, nullptr);
        m_module->SetTemplateList(&m_list);
        // The list is attached after the start, so it has to be filled by hand. This is the one
        // fill that tests see before they do anything.
        m_module->FillTemplateList();
    }
    // The note has to match as a whole. The tests use 12 for a new document, 13 for an opened one
    // and 14 for changes to the forms.
    int Logged(int op, const QString &note) {
        return QueryCount(m_app->GetLog().GetDatabase(),
                          QStringLiteral("SELECT Count(*) FROM TqLog WHERE nTaskID=? AND sNote=?"),
                          {op, note});
    }
    // Rebuilds the module's rows from the stored forms. Row numbers passed to later commands refer
    // to the result of the latest call.
    QList<CTemplateRow> Rows() { return m_module->PrepareRows(); }
    // Without windows the open documents are kept by their template. The flag has to be one of the
    // registered kinds, as the template is used without a check.
    int OpenCount(int flag) { return int(m_module->FindTemplate(flag)->HeadlessDocuments().size()); }

    QTemporaryDir m_program;
    ScriptedLoginDialogs m_login;
    testsupport::StubMainFrame m_frame{{800, 600}, 1};
    FakeList m_list;
    std::unique_ptr<NoQuitApp> m_app;
    CFormDataType *m_module = nullptr;
};

// Runs statements on a file as a hostile maker of it would, past the data layer's checks.
void Tamper(const QString &path, const char *sql) {
    // Goes straight to SQLite, so the rules of the data layer do not apply to these statements.
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    char *error = nullptr;
    // Runs several statements divided by semicolons in one call. The message is set on failure
    // alone, hence the fallback in the output.
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
    sqlite3_close(h);
}

} // namespace

TEST_F(TemplateListTest, RightsDecideWhichFormsOpenAndOpeningIsLogged) {
    Start(QStringLiteral("103"));
    const QList<CTemplateRow> rows = Rows();
    // One row for each form of the sample module; the log query template that the module also
    // holds is not listed.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].item.strCaption, QStringLiteral("汇总表")); // an empty caption shows the name
    EXPECT_EQ(rows[0].item.bEnabled, 1);                          // the operator holds 0901
    EXPECT_EQ(rows[1].item.bEnabled, 0);                          // but not 0902
    EXPECT_EQ(rows[2].item.bEnabled, 1);                          // no right code: everyone
    EXPECT_EQ(m_list.m_fills, 1);

    // No row or two rows selected, a form without the right, and New on an open-only form:
    // nothing opens, and each says why.
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK, platform::IDOK, platform::IDOK});
    m_list.m_selected = {};
    m_module->NewSelected();
    m_list.m_selected = {0, 2};
    // Two selected rows give 2, and neither form is opened.
    EXPECT_EQ(m_module->OpenSelectedForm(1, 0), 2);
    m_list.m_selected = {1};
    m_module->OpenSelected();
    m_list.m_selected = {2};
    m_module->NewSelected();
    EXPECT_EQ(OpenCount(201) + OpenCount(202), 0);
    EXPECT_EQ(boxes.Texts(),
              QStringList({QStringLiteral("请先在列表中选择一个表单！"),
                           QStringLiteral("一次只能选择一个表单！"), QStringLiteral("您无“记账”的使用权限！"),
                           QStringLiteral("“公开表”只能打开，不能新建！")}));
    // No form was opened, so the frame was not touched. After the two openings below the counter
    // stands at 2.
    EXPECT_EQ(m_frame.m_hidden, 0);

    // Row 2 is still selected: the form that New has just refused can be opened.
    m_module->OpenSelected();
    ASSERT_EQ(OpenCount(202), 1);
    EXPECT_EQ(Logged(13, QStringLiteral("打开文档：公开表")), 1);
    m_list.m_selected = {0};
    m_module->NewSelected();
    ASSERT_EQ(OpenCount(200), 1);
    // The template owns the document. The pointer may be used until CloseDocument below and not
    // after it.
    CTqDoc *doc = m_module->FindTemplate(200)->HeadlessDocuments().front().get();
    // Mode 0 marks a document made by New.
    EXPECT_EQ(doc->m_nOpenMode, 0);
    EXPECT_EQ(doc->RowCount(), 1); // a new document has one blank row
    EXPECT_EQ(doc->m_nModuleNo, 9);
    EXPECT_EQ(Logged(12, QStringLiteral("新建文档：汇总表")), 1);
    EXPECT_EQ(m_frame.m_hidden, 2);

    // Properties only: no document stays and nothing is logged.
    m_module->ShowSelectedProperties();
    EXPECT_EQ(OpenCount(200), 1);

    // Closing stores the open parameters and refills the list.
    doc->m_pTemplate->m_openParameters = {QStringLiteral("只读")};
    const int fills = m_list.m_fills;
    // Closing writes the open parameters, so they have to be set on the template before this call.
    m_module->FindTemplate(200)->CloseDocument(doc);
    EXPECT_EQ(OpenCount(200), 0);
    EXPECT_EQ(m_list.m_fills, fills + 1);
    QStringList params;
    // The parameters are filed in the system database under the kind 200 and the form number 0,
    // not in the year file.
    CSysCsRecord(&m_app->GetSystemDb()).LoadOrderedList(9000, 200, 0, params);
    EXPECT_EQ(params, QStringList{QStringLiteral("只读")});

    // Drill-down also needs the right.
    EXPECT_EQ(m_module->OpenFormWithParameter(201, 0, QStringLiteral("x")), nullptr);
    // Kind 200 needs 0901, which the operator holds. The call before it fails because kind 201
    // needs 0902.
    EXPECT_NE(m_module->OpenFormWithParameter(200, 0, QStringLiteral("x")), nullptr);
}

TEST_F(TemplateListTest, CopiesAreListedAsTheOperatorsFormsAndOnlyThoseAreDeleted) {
    Start(QStringLiteral("103"));
    platform::Database &db = Db();
    CTqDocTemplate *sums = m_module->FindTemplate(200);
    // No stored definition yet: nothing to copy.
    EXPECT_EQ(templatelist::AddCopy(*sums, db, m_app->GetLog(), &m_app->GetDataTypes()), -1);
    m_list.m_selected = {0};
    m_module->OpenSelected(); // stores the form's definition
    CFormPageSettings settings;
    // An unusual width that can be recognised later: it has to turn up under form 1 once the form
    // is copied.
    settings.SetColumnWidths({33});
    settings.Save(&db, 200, QStringLiteral("0"));

    // The result is the number of the new form. It was -1 above because nothing was stored for the
    // kind yet.
    EXPECT_EQ(templatelist::AddCopy(*sums, db, m_app->GetLog(), &m_app->GetDataTypes()), 1);
    EXPECT_EQ(Logged(14, QStringLiteral("增加文档模板：复件_汇总表")), 1);
    QList<CTemplateRow> rows = Rows();
    // Three built-in forms and the copy, which is listed right behind the form it came from.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].item.strName, QStringLiteral("复件_汇总表"));
    EXPECT_EQ(rows[1].item.bUserForm, 1);
    // The copy takes over the right of its source, so copying a form does not open it to operators
    // who lack that right.
    EXPECT_EQ(rows[1].item.strRight, QStringLiteral("0901"));
    CFormPageSettings copied;
    copied.Load(&db, 200, QStringLiteral("1"));
    EXPECT_EQ(copied.m_widths, QList<int>{33});

    // A copy of the copy keeps its name and takes the next number.
    EXPECT_EQ(templatelist::AddCopy(*sums, db, m_app->GetLog(), &m_app->GetDataTypes()), 2);
    EXPECT_EQ(QueryStringValue(db, "SELECT Trim(sFna) FROM TqFormList WHERE nFlag=200 AND nForm=2"),
              QStringLiteral("复件_汇总表"));
    // The built-in form marked as the kind's default is never listed as a user form, and
    // choosing a default hides none of the copies.
    CFormDefinition def;
    def.SetKeys(&db, 200, 0);
    def.SelectOpenForm();
    // Moves the mark of the default form by hand: 2 is taken off form 0, and form 2 gets 3, which
    // is the 1 of a user form plus 2. SelectOpenForm then has to pick form 2.
    db.Execute("UPDATE TqFormList SET nOpen=nOpen-2 WHERE nFlag=200 AND nForm=0", platform::dbFailOnError);
    db.Execute("UPDATE TqFormList SET nOpen=3 WHERE nFlag=200 AND nForm=2", platform::dbFailOnError);
    def.SelectOpenForm();
    EXPECT_EQ(def.nForm, 2);
    rows = Rows();
    // Three built-in forms and two copies. Form 0 must not be taken for a user form because of its
    // mark, and form 1 must not vanish because form 2 is the default.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].item.nForm, 0);
    EXPECT_EQ(rows[1].item.nForm, 1);
    EXPECT_EQ(rows[2].item.nForm, 2);

    // Deleting the built-in form, a copy and the voucher form removes only the copy.
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    QList<QPair<int, int>> kept;
    // Rows 0, 1 and 3 are form 0, form 1 and the voucher form. The built-in ones are not deleted
    // but returned in kept, as pairs of kind and form number.
    ASSERT_TRUE(templatelist::DeleteRows(*m_module, {0, 1, 3}, db, kept, m_app->GetLog()));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("真的要删除文档模扳吗？")});
    EXPECT_EQ(kept, (QList<QPair<int, int>>{{200, 0}, {201, 0}}));
    // Form 0 and form 2 remain.
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM TqFormList WHERE nFlag=200"), 2);
    // The column widths saved for form 1 go with it; otherwise a later form with that number would
    // inherit them.
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM FIELDWIDTH WHERE NFLAG=200 AND SFIELDMODE='1'"), 0);
    EXPECT_EQ(Logged(14, QStringLiteral("删除文档模板：复件_汇总表")), 1);
    // The rows are rebuilt here, so row 1 in the next step is form 2, a form that could be
    // deleted.
    EXPECT_EQ(Rows().size(), 4);

    // No: nothing is deleted.
    platform::ScriptedMessageBoxes no({platform::IDNO});
    // The answer No gives false, and the two stored forms stay.
    EXPECT_FALSE(templatelist::DeleteRows(*m_module, {1}, db, kept, m_app->GetLog()));
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM TqFormList WHERE nFlag=200"), 2);
}

// The delete acts on the forms as the list showed them: one that another copy deleted, renamed,
// marked for page totals or replaced by a form of its own while this one waited for the write lock
// is left as that copy left it and named once the lock is given back; the other selected forms
// are deleted in the same transaction.
TEST_F(TemplateListTest, ADeleteRemovesOnlyTheFormsAsTheListShowedThem) {
    Start(QStringLiteral("103"));
    platform::Database &db = Db();
    // Stores a user form of kind 200 with a single column, which leaves a row in TqFormList and
    // one in TqFormFormula.
    const auto store = [&db](int nForm, const QString &name) {
        CFormDefinition def;
        def.SetKeys(&db, 200, nForm);
        def.sFna = name;
        def.nOpen = kOpenUserForm;
        CFormColumn c;
        c.Set(101, 2020, 0, 0, QStringLiteral("名称/MDBSTRING/LEFT"));
        def.m_columns << c;
        def.Store();
    };
    // Gives each stored form as number, name and count of columns. The name is not trimmed,
    // because one case differs by a leading tab alone.
    const auto stored = [&db] {
        QStringList forms;
        platform::Recordset rs(&db);
        for (rs.Open("SELECT nForm,sFna,(SELECT Count(*) FROM TqFormFormula f WHERE f.nFlag=l.nFlag AND "
                     "f.nForm=l.nForm) FROM TqFormList l WHERE nFlag=200 ORDER BY nForm");
             !rs.IsEOF(); rs.MoveNext())
            forms << rs.GetText(0) + u':' + rs.GetText(1) + u'/' + rs.GetText(2);
        return forms;
    };
    // Makes a change for the other copy from one statement. The text is kept as a pointer, which
    // is fine for the string literals used here.
    const auto run = [](const char *sql, QVariantList values = {}) {
        return [sql, values](platform::Database &otherDb) {
            otherDb.Execute(QString::fromUtf8(sql), values, platform::dbFailOnError);
        };
    };
    // Form 1 is changed in a different way in each case, down to a column or its page settings,
    // which leave the name as it was. The control changes the built-in form instead and must not
    // hinder the deletion of form 1.
    const struct {
        const char *otherCopy;
        std::function<void(platform::Database &)> change;
        // Form 2 is deleted in each case, so it is not expected anywhere. Form 0 is not stored in
        // this test.
        QStringList after;   // nForm:stored name/columns
        bool refused = true; // form 1 is refused; the control deletes both
    } cases[] = {
        {"deletes form 1", run("DELETE FROM TqFormList WHERE nFlag=200 AND nForm=1"), {}},
        {"stores a form of its own as 1",
         [](platform::Database &otherDb) {
             otherDb.Execute("DELETE FROM TqFormList WHERE nFlag=200 AND nForm=1", platform::dbFailOnError);
             otherDb.Execute(
                 "INSERT INTO TqFormList(nFlag,nForm,sFna,nOpen,nTopNum) VALUES(200,1,'别的表',1,0)",
                 platform::dbFailOnError);
         },
         {"1:别的表/1"}},
        {"renames form 1",
         run("UPDATE TqFormList SET sFna='收入表' WHERE nFlag=200 AND nForm=1"),
         {"1:收入表/1"}},
        {"marks form 1 for page totals",
         run("UPDATE TqFormList SET sFna=? WHERE nFlag=200 AND nForm=1", {QStringLiteral("\t复件_汇总表")}),
         {"1:\t复件_汇总表/1"}},
        {"changes a column of form 1",
         run("UPDATE TqFormFormula SET sFormula='金额/NUMBER/RIGHT' WHERE nFlag=200 AND nForm=1"),
         {"1:复件_汇总表/1"}},
        {"sets the page of form 1",
         run("INSERT INTO TQPAGESET(nFlag,sFieldMode,PageWidth) VALUES(200,'1',2100)"),
         {"1:复件_汇总表/1"}},
        {"control: sets the page of the built-in form",
         run("INSERT INTO TQPAGESET(nFlag,sFieldMode,PageWidth) VALUES(200,'0',2100)"),
         {},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.otherCopy);
        // Clears both tables so that each case starts with the same two forms.
        db.Execute("DELETE FROM TqFormList WHERE nFlag=200", platform::dbFailOnError);
        db.Execute("DELETE FROM TqFormFormula WHERE nFlag=200", platform::dbFailOnError);
        store(1, QStringLiteral("复件_汇总表"));
        store(2, QStringLiteral("第二表"));
        // Five rows are the three built-in forms and the two stored ones. The call also fixes what
        // the list showed, so it has to come before the other copy makes its change.
        ASSERT_EQ(Rows().size(), 5);
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        QList<QPair<int, int>> kept;
        {
            testsupport::AnotherCopy other(db.GetName(), c.change);
            other.WaitOn(db);
            // Returns true although form 1 may have been refused, because form 2 was deleted.
            ASSERT_TRUE(templatelist::DeleteRows(*m_module, {0, 1, 2}, db, kept, m_app->GetLog()));
            // Shows that the change really fell into the wait for the lock. Without it the case
            // would pass without testing anything.
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(stored(), c.after);
        // The list holds the built-in form. A user form that was refused is named in a message and
        // not added here.
        EXPECT_EQ(kept, (QList<QPair<int, int>>{{200, 0}}));
        QStringList texts{QStringLiteral("真的要删除文档模扳吗？")};
        if (c.refused)
            texts << QStringLiteral("文档模板“复件_汇总表”已被其他窗口或其他程序修改或删除，未删除！");
        EXPECT_EQ(boxes.Texts(), texts);
        EXPECT_EQ(Logged(14, QStringLiteral("删除文档模板：复件_汇总表")), c.refused ? 0 : 1);
        EXPECT_EQ(Logged(14, QStringLiteral("删除文档模板：第二表")), 1);
        // The notes are the same in each case, so the log is emptied to let the counts start from
        // zero.
        m_app->GetLog().GetDatabase().Execute("DELETE FROM TqLog WHERE nTaskID=14", platform::dbFailOnError);
    }
}

// Another copy stores a form under the number a copy was to take while this one waits for the
// write lock: the copy takes the next free number, taken under the lock, and that form stays whole.
TEST_F(TemplateListTest, ACopyNeverTakesTheNumberAnotherCopyStoredWhileItWaited) {
    Start(QStringLiteral("103"));
    platform::Database &db = Db();
    m_list.m_selected = {0};
    m_module->OpenSelected(); // stores the form's definition
    // Takes number 1, which is the next free one as long as form 0 alone is stored.
    testsupport::AnotherCopy other(db.GetName(), [](platform::Database &otherDb) {
        otherDb.Execute("INSERT INTO TqFormList(nFlag,nForm,sFna,nOpen) VALUES(200,1,'别的表',1)",
                        platform::dbFailOnError);
    });
    other.WaitOn(db);
    // A number chosen before the wait would be 1 and would collide with the other copy's form.
    // Chosen under the lock it is 2.
    EXPECT_EQ(
        templatelist::AddCopy(*m_module->FindTemplate(200), db, m_app->GetLog(), &m_app->GetDataTypes()), 2);
    // Makes sure that the other copy was in fact first; otherwise the result 2 would have another
    // reason.
    EXPECT_TRUE(other.Committed());
    platform::Recordset rs(&db);
    QStringList forms;
    for (rs.Open("SELECT nForm,Trim(sFna) FROM TqFormList WHERE nFlag=200 ORDER BY nForm"); !rs.IsEOF();
         rs.MoveNext())
        forms << rs.GetText(0) + u':' + rs.GetText(1);
    // The other copy's form keeps its name, and the new form stands behind it.
    EXPECT_EQ(forms, (QStringList{"0:汇总表", "1:别的表", "2:复件_汇总表"}));
}

TEST_F(TemplateListTest, PastingBetweenTwoYearFiles) {
    Start(QStringLiteral("101"));
    platform::Database &db = Db();
    // A second year file beside the first, from which the forms are pasted.
    std::unique_ptr<platform::Database> other = File().CreateSibling(QStringLiteral("2025.hsd"), 2025);
    const QString otherPath = other->GetName();
    CFormDefinition foreign;
    // Form 4 has no counterpart in the current file, so the first paste can keep its number
    // without a question.
    foreign.SetKeys(other.get(), 200, 4);
    foreign.sFna = QStringLiteral("外来表");
    CFormColumn c;
    c.Set(101, 1010, 0, 0, QStringLiteral("列/MDBSTRING/LEFT"));
    foreign.m_columns << c;
    foreign.Store();
    CFormPageSettings s;
    // A value to recognise the page settings by after the paste.
    s.PageRow = 31;
    s.Save(other.get(), 200, QStringLiteral("4"));
    // The same definition is stored again under kind 201, to be refused further down.
    foreign.SetKeys(other.get(), 201, 3);
    foreign.Store();
    // Paste is given just the path, so the test gives up its own connection first.
    other->Close();

    // Filled by Paste with the kind and number under which the form was stored.
    int nFlag = 0, nForm = 0;
    platform::ScriptedMessageBoxes boxes;
    // From another file the form keeps its number and name, with its page settings.
    ASSERT_TRUE(templatelist::Paste(*m_module, {"200 4"}, otherPath, db, nFlag, nForm, m_app->GetLog()));
    EXPECT_EQ(nForm, 4);
    EXPECT_EQ(QueryStringValue(db, "SELECT Trim(sFna) FROM TqFormList WHERE nFlag=200 AND nForm=4"),
              QStringLiteral("外来表"));
    CFormPageSettings pasted;
    pasted.Load(&db, 200, QStringLiteral("4"));
    EXPECT_EQ(pasted.PageRow, 31);
    // The log note names the file the form came from.
    EXPECT_EQ(Logged(14, QStringLiteral("从") + otherPath + QStringLiteral("粘贴文档模板：外来表")), 1);
    // The form was stored after the last build of the rows, so IndexOfForm would not find it
    // without this. It stands behind form 0 of its kind.
    m_module->PrepareRows();
    EXPECT_EQ(m_module->IndexOfForm(200, 4), 1);

    // Again: the form exists; Yes replaces it, No keeps it.
    boxes.Answer(platform::IDNO).Answer(platform::IDYES);
    // The first answer is No: Paste returns false and keeps the form. The second call gets Yes and
    // replaces it.
    EXPECT_FALSE(templatelist::Paste(*m_module, {"200 4"}, otherPath, db, nFlag, nForm, m_app->GetLog()));
    EXPECT_TRUE(templatelist::Paste(*m_module, {"200 4"}, otherPath, db, nFlag, nForm, m_app->GetLog()));
    // One form and one page record show that replacing removed the old rows and did not add to
    // them.
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM TqFormList WHERE nFlag=200 AND nForm=4"), 1);
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM TQPAGESET WHERE nFlag=200 AND sFieldMode='4'"), 1);

    // Within the same file: a copy numbered after the template's last form.
    ASSERT_TRUE(templatelist::Paste(*m_module, {"200 4"}, db.GetName(), db, nFlag, nForm, m_app->GetLog()));
    // Number 5 follows the highest number 4. The gap from 1 to 3 is not filled.
    EXPECT_EQ(nForm, 5);
    EXPECT_EQ(QueryStringValue(db, "SELECT Trim(sFna) FROM TqFormList WHERE nFlag=200 AND nForm=5"),
              QStringLiteral("复件_外来表"));

    // Refusals write nothing.
    const int before = QueryCount(db, "SELECT Count(*) FROM TqFormList");
    // Two forms in one paste are refused as a whole, even if one of them exists in the other file.
    EXPECT_FALSE(
        templatelist::Paste(*m_module, {"200 4", "200 5"}, otherPath, db, nFlag, nForm, m_app->GetLog()));
    // Form 3 of kind 201 does exist in the source file, so the refusal comes from the kind and not
    // from a missing form.
    EXPECT_FALSE(templatelist::Paste(*m_module, {"201 3"}, otherPath, db, nFlag, nForm, m_app->GetLog()));
    // Form 9 was not stored in the source file.
    EXPECT_FALSE(templatelist::Paste(*m_module, {"200 9"}, otherPath, db, nFlag, nForm, m_app->GetLog()));
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM TqFormList"), before);
    const QStringList texts = boxes.Texts();
    // The first two texts are the questions about replacing form 4. Three refusals leave just two
    // messages, as the paste of two forms is turned down without a box.
    EXPECT_EQ(texts.mid(2), (QStringList{QStringLiteral("系统不能产生该种文档模扳的复件！"),
                                         QStringLiteral("源文档模板尚未存在盘，无法粘帖！")}));
}

TEST_F(TemplateListTest, TheLogQueryFormIsRegisteredOnceAndOpensOnlyWithItsDocument) {
    Start(QStringLiteral("101"));
    int logTemplates = 0;
    for (CTqDocTemplate *tpl : m_module->AllTemplates())
        logTemplates += tpl->m_nModuleNo == 0;
    EXPECT_EQ(logTemplates, 1);
    // No document has been supplied for the log query yet, so the command reports failure.
    EXPECT_FALSE(m_module->OpenLogView());

    // The document is supplied as a factory, found by its type. From now on the same command can
    // open the query.
    m_app->GetWindowServices().SetHook<CFormDataType::LogQueryDocumentFactory>(
        [] { return std::make_unique<CTqDoc>(); });
    EXPECT_TRUE(m_module->OpenLogView());
    for (CTqDocTemplate *tpl : m_module->AllTemplates())
        if (tpl->m_nModuleNo == 0) {
            ASSERT_EQ(tpl->HeadlessDocuments().size(), 1u);
            // The log query has its own kind number, outside those of the sample module.
            EXPECT_EQ(tpl->HeadlessDocuments().front()->m_nFlag, 990);
            EXPECT_EQ(tpl->m_forms.first().strCaption, QStringLiteral("操作日志查询"));
        }
    // The note uses the name of the form, while the list caption checked above is longer.
    EXPECT_EQ(Logged(13, QStringLiteral("打开文档：操作日志")), 1);
}

TEST_F(TemplateListTest, StructureFilesTakeTheStoredFormsOutAndBackIn) {
    Start(QStringLiteral("103"));
    platform::Database &db = Db();
    m_list.m_selected = {0};
    m_module->OpenSelected(); // stores 汇总表 (form 0 of kind 200)
    ASSERT_EQ(
        templatelist::AddCopy(*m_module->FindTemplate(200), db, m_app->GetLog(), &m_app->GetDataTypes()), 1);
    CFormPageSettings s;
    // Set on the copy alone, so it can be followed through export and import.
    s.PageRow = 27;
    s.Save(&db, 200, QStringLiteral("1"));
    // Brings the rows up to date with the copy, which makes rows 0 and 1 the stored forms and row
    // 2 the voucher form.
    m_module->PrepareRows();

    const QString path = File().Folder() + QStringLiteral("forms.hsdtempl");
    platform::ScriptedMessageBoxes boxes;
    // Rows 0 and 1 have stored forms, row 2 (凭证) none: it is skipped.
    ASSERT_TRUE(templatelist::ExportForms(*m_module, {0, 1, 2}, db, path, 10, 2026));
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("已成功地将文档结构卸出到文件：%1！").arg(path));
    // The path is remembered in the system database, separately for export (10) and import (11),
    // the latter being checked further down.
    EXPECT_EQ(templatelist::RememberedStructurePath(m_module->GetSystemDb(), 10), path);
    // No file with the temporary ending may be left beside the finished one.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
    // With nothing but a form that is not stored there is nothing to write, and the command
    // returns false.
    EXPECT_FALSE(templatelist::ExportForms(*m_module, {2}, db, path + QStringLiteral("2"), 10, 2026));
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("没有卸出文档结构！"));

    // Another product's or year's file loads nothing, and says so.
    EXPECT_FALSE(templatelist::ImportForms(*m_module, db, path, 10, 2025));
    EXPECT_EQ(boxes.Texts().last(),
              QStringLiteral("文档结构文件“%1”不是本产品2025年度的，不能载入！").arg(path));
    // Marks how many boxes were shown so far, so the next comparison sees those of the import
    // alone.
    const int shown = int(boxes.Shown().size());

    // Both forms exist: the built-in one is replaced (Yes), the copy comes again as a further
    // copy (No), and Cancel skips a form.
    boxes.Answer(platform::IDYES).Answer(platform::IDNO);
    ASSERT_TRUE(templatelist::ImportForms(*m_module, db, path, 10, 2026));
    EXPECT_EQ(boxes.Texts().mid(shown),
              (QStringList{QStringLiteral("汇总表\n\n　　已存在，覆盖吗？"),
                           QStringLiteral("复件_汇总表\n\n　　已存在，覆盖吗？"),
                           QStringLiteral("已成功地从文件：%1中载入文档结构！").arg(path)}));
    // Form 0 was replaced in place, form 1 stayed, and the imported copy became form 2.
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM TqFormList WHERE nFlag=200"), 3);
    // The replaced built-in form keeps 0 here and does not turn into a user form.
    EXPECT_EQ(QueryIntValue(db, "SELECT nOpen+0 FROM TqFormList WHERE nFlag=200 AND nForm=0"), 0);
    CFormPageSettings imported;
    // The new copy has number 2, and its page settings have to follow it from number 1 in the
    // file.
    imported.Load(&db, 200, QStringLiteral("2"));
    EXPECT_EQ(imported.PageRow, 27);
    EXPECT_EQ(m_module->PrepareRows().size(), 5);
    EXPECT_EQ(templatelist::RememberedStructurePath(m_module->GetSystemDb(), 11), path);

    boxes.Answer(platform::IDCANCEL).Answer(platform::IDCANCEL);
    // Cancel skips both forms, yet the import as a whole still returns true. The count shows that
    // nothing was added.
    ASSERT_TRUE(templatelist::ImportForms(*m_module, db, path, 10, 2026));
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM TqFormList WHERE nFlag=200"), 3);
}

// Each case spoils a good file in one way and expects the matching message, with the forms in the
// year file left as they were.
TEST_F(TemplateListTest, StructureFilesAreUntrustedInput) {
    Start(QStringLiteral("103"));
    platform::Database &db = Db();
    m_list.m_selected = {0};
    m_module->OpenSelected(); // stores 汇总表 (form 0 of kind 200)
    const QString good = File().Folder() + QStringLiteral("good.hsdtempl");
    {
        // Has its own block, so the export's message does not reach the boxes of the cases.
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(templatelist::ExportForms(*m_module, {0}, db, good, 10, 2026));
    }
    const QString path = File().Folder() + QStringLiteral("bad.hsdtempl");
    const auto refusal = [&path](const char *what) { return QString::fromUtf8(what).arg(path); };
    // The cases go from the file to its contents: a database, the marking row, real tables, their
    // columns, the number of records, then form numbers, kinds and duplicates. For the record
    // limit the statement adds 1000 rows to the one present, so 1001 exceed the 1000 allowed.
    struct Case {
        const char *tamper; // statements run on a copy of a good file; null: not a database at all
        const char *message;
    } cases[] = {
        {nullptr, "文件“%1”不是文档结构文件！"},
        {"DELETE FROM SysCsTab WHERE Cs=9009", "文件“%1”不是文档结构文件！"},
        // A view that never ends takes the place of a table: it is never read.
        {"DROP TABLE TqFormList; CREATE VIEW TqFormList AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
         "SELECT x+1 FROM n) SELECT x AS nFlag,x AS nForm,'a' AS sFna,1 AS nOpen,1 AS nTopNum FROM n",
         "文档结构文件“%1”中没有数据表TqFormList，不能载入！"},
        {"DROP TABLE TqFormTopWord", "文档结构文件“%1”中没有数据表TqFormTopWord，不能载入！"},
        {"DROP TABLE TqFormList; CREATE TABLE TqFormList(nFlag LONG,nForm LONG,sFna TEXT,nOpen LONG)",
         "文档结构文件“%1”中数据表TqFormList的结构不对，不能载入！"},
        {"DROP TABLE FIELDWIDTH; CREATE TABLE FIELDWIDTH(x LONG)",
         "文档结构文件“%1”中数据表FIELDWIDTH的结构不对，不能载入！"},
        {"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<1000) "
         "INSERT INTO TqFormList SELECT 200,x,'f',1,1 FROM n",
         "文档结构文件“%1”中数据表TqFormList的记录多于1000条，不能载入！"},
        {"UPDATE TqFormList SET nFlag='abc'",
         "文档结构文件“%1”中的文档模板编号（abc 0）不对：序号应为0至9999的整数，不能载入！"},
        {"UPDATE TqFormList SET nForm=2147483647",
         "文档结构文件“%1”中的文档模板编号（200 2147483647）不对：序号应为0至9999的整数，不能载入！"},
        {"UPDATE TqFormList SET nForm=-1",
         "文档结构文件“%1”中的文档模板编号（200 -1）不对：序号应为0至9999的整数，不能载入！"},
        {"UPDATE TqFormList SET nForm=1.5",
         "文档结构文件“%1”中的文档模板编号（200 1.5）不对：序号应为0至9999的整数，不能载入！"},
        {"UPDATE TqFormList SET nFlag=777",
         "文档结构文件“%1”中的文档模板（种类777）不属于本模块，不能载入！"},
        {"INSERT INTO TqFormList SELECT * FROM TqFormList",
         "文档结构文件“%1”中的文档模板（200 0）出现了多次，不能载入！"},
    };
    for (const Case &c : cases) {
        // QFile::copy does not overwrite an existing file, so the one from the case before has to
        // go.
        QFile::remove(path);
        if (c.tamper) {
            ASSERT_TRUE(QFile::copy(good, path));
            Tamper(path, c.tamper);
        } else {
            // The file is closed at the end of this block, so its text is on disk before the
            // import reads it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a database at all");
        }
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(templatelist::ImportForms(*m_module, db, path, 10, 2026)) << c.message;
        if (c.tamper) {
            EXPECT_EQ(boxes.Texts(), QStringList{refusal(c.message)});
        } else {
            // A file the database cannot open: its reason follows.
            ASSERT_EQ(boxes.Texts().size(), 1);
            // The message ends with the database's own reason, which may vary, so the start alone
            // is compared.
            EXPECT_TRUE(
                boxes.Texts()[0].startsWith(refusal(c.message) + QStringLiteral("\n数据库操作出错：")))
                << boxes.Texts()[0].toStdString();
        }
        // The single form is the one stored by OpenSelected at the start.
        EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM TqFormList"), 1) << c.message;
    }

    // A text too long for its column is refused in Chinese and nothing of that form is kept.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(good, path));
    // 300 characters are more than the name column takes. The file itself passes the checks above,
    // so the fault comes to light during storing.
    Tamper(path, ("UPDATE TqFormList SET sFna='" + std::string(300, 'x') + "'").c_str());
    platform::ScriptedMessageBoxes boxes;
    // Form 0 exists already, so the first box is the question about replacing it. The refusal is
    // therefore the second text.
    boxes.Answer(platform::IDYES);
    templatelist::ImportForms(*m_module, db, path, 10, 2026);
    ASSERT_GE(boxes.Texts().size(), 2);
    EXPECT_TRUE(boxes.Texts().at(1).contains(QStringLiteral("未载入"))) << boxes.Texts().at(1).toStdString();
    // The wording of the database layer must not reach the operator.
    EXPECT_FALSE(boxes.Texts().at(1).contains(QStringLiteral("too small")))
        << boxes.Texts().at(1).toStdString();
    // The old form was to be replaced, so the count also shows that it was not lost when storing
    // the new one failed.
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM TqFormList"), 1);
}

TEST_F(TemplateListTest, FormNumbersEndAtTheHighestAllowed) {
    Start(QStringLiteral("103"));
    platform::Database &db = Db();
    m_list.m_selected = {0};
    m_module->OpenSelected();
    // With 9999 in use there is no higher number left, and the result is -1 instead of 10000.
    db.Execute("UPDATE TqFormList SET nForm=9999 WHERE nFlag=200", platform::dbFailOnError);
    EXPECT_EQ(templatelist::NextFreeForm(db, 200, 0), -1);
    // Adding one to the largest int would overflow, so this value too has to end in -1.
    db.Execute("UPDATE TqFormList SET nForm=2147483647 WHERE nFlag=200", platform::dbFailOnError);
    EXPECT_EQ(templatelist::NextFreeForm(db, 200, 0), -1);
    // Kind 201 has no stored form. Numbering starts at 1 there, since 0 belongs to the built-in
    // form.
    EXPECT_EQ(templatelist::NextFreeForm(db, 201, 0), 1);
}

// Pasting a form from another file and loading a structure file replace a form of this file only
// after the operator agreed to replace it, and only while it is stored as it was when asked: one
// another copy changed or replaced while this one waited for the write lock is asked about again.
// Each command that stored a form says so.
TEST_F(TemplateListTest, AReplaceIsAskedAgainWhenAnotherCopyChangedTheFormMeanwhile) {
    Start(QStringLiteral("103"));
    platform::Database &db = Db();
    // The column heading is a parameter, so a form's content can be told from its name. Form 0 is
    // stored as built-in and other numbers as user forms.
    const auto store = [&db](int nForm, const QString &name, const QString &column) {
        CFormDefinition def;
        def.SetKeys(&db, 200, nForm);
        def.sFna = name;
        def.nOpen = nForm == 0 ? 0 : kOpenUserForm;
        CFormColumn c;
        c.Set(101, 2020, 0, 0, column + QStringLiteral("/MDBSTRING/LEFT"));
        def.m_columns << c;
        def.Store();
    };
    // Gives number, name and first part of the column text. The LEFT JOIN keeps a form without
    // columns in the list instead of hiding it.
    const auto stored = [&db] {
        QStringList forms;
        platform::Recordset rs(&db);
        for (rs.Open("SELECT l.nForm,Trim(l.sFna),Trim(f.sFormula) FROM TqFormList l LEFT JOIN TqFormFormula "
                     "f ON "
                     "f.nFlag=l.nFlag AND f.nForm=l.nForm WHERE l.nFlag=200 ORDER BY l.nForm");
             !rs.IsEOF(); rs.MoveNext())
            forms << rs.GetText(0) + u':' + rs.GetText(1) + u'/' + rs.GetText(2).section(u'/', 0, 0);
        return forms;
    };
    // The form 4 of the other year's file, and the same in a structure file of this year.
    std::unique_ptr<platform::Database> lastYear = File().CreateSibling(QStringLiteral("2025.hsd"), 2025);
    const QString lastYearPath = lastYear->GetName();
    {
        CFormDefinition foreign;
        foreign.SetKeys(lastYear.get(), 200, 4);
        foreign.sFna = QStringLiteral("外来表");
        CFormColumn c;
        c.Set(101, 2020, 0, 0, QStringLiteral("外来/MDBSTRING/LEFT"));
        foreign.m_columns << c;
        foreign.Store();
        // The paste cases open the file by its path, so the connection used to fill it is closed
        // here.
        lastYear->Close();
    }
    const QString structure = File().Folder() + QStringLiteral("forms.hsdtempl");
    // Stored in the current file just to be exported. The loop deletes it again before the first
    // case.
    store(4, QStringLiteral("外来表"), QStringLiteral("外来"));
    m_module->PrepareRows();
    {
        platform::ScriptedMessageBoxes boxes;
        // Row 1 is form 4. Row 0 is the built-in form, which is listed although nothing is stored
        // for it.
        ASSERT_TRUE(templatelist::ExportForms(*m_module, {1}, db, structure, 10, 2026));
    }
    // Builds the command now and runs it later within a case. The path is copied into it for that
    // reason.
    const auto paste = [&](const QString &path) {
        return [this, path, &db] {
            int nFlag = 0, nForm = 0;
            templatelist::Paste(*m_module, {"200 4"}, path, db, nFlag, nForm, m_app->GetLog());
        };
    };
    const auto import = [this, &db, &structure] {
        templatelist::ImportForms(*m_module, db, structure, 10, 2026);
    };
    const QString pasteQuestion = QStringLiteral("该文档模扳已存在，覆盖吗？");
    const QString loaded = QStringLiteral("已成功地从文件：%1中载入文档结构！").arg(structure);
    // The commands differ after No: pasting ends without storing, while loading stores the form as
    // number 5. A change to form 0 does not bring a second question about form 4. When loading,
    // the question shows the name as stored at that moment, so the second one can name the renamed
    // form.
    const struct {
        const char *command;
        const char *otherCopy; // SQL committed while the command waits for the write lock
        // One answer for each question expected. A second one is present where the other copy
        // changed form 4 during the wait.
        QList<int> answers;
        std::function<void()> run;
        QStringList boxes;
        QStringList after; // nForm:name/first column of kind 200
        // What the command reported as stored; empty when nothing was.
        QStringList lines;
    } cases[] = {
        {"粘贴 over form 4 the other copy renames, then 否",
         "UPDATE TqFormList SET sFna='改名表' WHERE nFlag=200 AND nForm=4",
         {platform::IDYES, platform::IDNO},
         paste(lastYearPath),
         {pasteQuestion, pasteQuestion},
         {"0:汇总表/名称", "4:改名表/本地"},
         {}},
        {"粘贴 over form 4 the other copy replaces by its own, then 是",
         "DELETE FROM TqFormFormula WHERE nFlag=200 AND nForm=4; UPDATE TqFormList SET sFna='别的表' WHERE "
         "nFlag=200 AND nForm=4",
         {platform::IDYES, platform::IDYES},
         paste(lastYearPath),
         {pasteQuestion, pasteQuestion},
         {"0:汇总表/名称", "4:外来表/外来"},
         {QStringLiteral("已存盘：文档模板“外来表”")}},
        {"粘贴 over form 4 while the other copy renames form 0",
         "UPDATE TqFormList SET sFna='总表' WHERE nFlag=200 AND nForm=0",
         {platform::IDYES},
         paste(lastYearPath),
         {pasteQuestion},
         {"0:总表/名称", "4:外来表/外来"},
         {QStringLiteral("已存盘：文档模板“外来表”")}},
        {"载入 over form 4 the other copy renames, then 否",
         "UPDATE TqFormList SET sFna='改名表' WHERE nFlag=200 AND nForm=4",
         {platform::IDYES, platform::IDNO},
         import,
         {QStringLiteral("本地表\n\n　　已存在，覆盖吗？"), QStringLiteral("改名表\n\n　　已存在，覆盖吗？"),
          loaded},
         {"0:汇总表/名称", "4:改名表/本地", "5:外来表/外来"},
         {QStringLiteral("已存盘：文档模板“外来表”")}},
        {"载入 over form 4 whose column the other copy changes, then 是",
         "UPDATE TqFormFormula SET sFormula='改栏/MDBSTRING/LEFT' WHERE nFlag=200 AND nForm=4",
         {platform::IDYES, platform::IDYES},
         import,
         {QStringLiteral("本地表\n\n　　已存在，覆盖吗？"), QStringLiteral("本地表\n\n　　已存在，覆盖吗？"),
          loaded},
         {"0:汇总表/名称", "4:外来表/外来"},
         {QStringLiteral("已存盘：文档模板“外来表”")}},
        {"复制 form 4",
         nullptr,
         {},
         [this, &db] {
             // No form number is passed. Of the forms 0 and 4 it is the last one that gets copied.
             templatelist::AddCopy(*m_module->FindTemplate(200), db, m_app->GetLog(), &m_app->GetDataTypes());
         },
         {},
         {"0:汇总表/名称", "4:本地表/本地", "5:复件_本地表/本地"},
         {QStringLiteral("已存盘：文档模板“复件_本地表”")}},
        {"粘贴 form 4 within the file",
         nullptr,
         {},
         paste(db.GetName()),
         {},
         {"0:汇总表/名称", "4:本地表/本地", "5:复件_本地表/本地"},
         {QStringLiteral("已存盘：文档模板“复件_本地表”")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        // Clears every part of the stored forms, so no columns or texts of an earlier case remain
        // under numbers 0, 4 and 5.
        for (const char *table : {"TqFormList", "TqFormFormula", "TqFormTopWord", "TqFormHeadNote"})
            db.Execute(QStringLiteral("DELETE FROM %1 WHERE nFlag=200").arg(QLatin1String(table)),
                       platform::dbFailOnError);
        store(0, QStringLiteral("汇总表"), QStringLiteral("名称"));
        store(4, QStringLiteral("本地表"), QStringLiteral("本地"));
        // The module has to know the forms just stored before a command works on them.
        m_module->PrepareRows();
        platform::ScriptedMessageBoxes boxes(c.answers);
        platform::ScopedActionReports reports;
        if (c.otherCopy) {
            const QString sql = QString::fromUtf8(c.otherCopy);
            testsupport::AnotherCopy other(db.GetName(), [&sql](platform::Database &otherDb) {
                // Execute gets one statement at a time, so a case may not use a semicolon inside a
                // text value.
                for (const QString &statement : sql.split(u';'))
                    otherDb.Execute(statement, platform::dbFailOnError);
            });
            other.WaitOn(db);
            c.run();
            // Shows that the command did wait and that the change came between question and
            // storing.
            EXPECT_TRUE(other.Committed());
        } else {
            c.run();
        }
        EXPECT_EQ(boxes.Texts(), c.boxes);
        EXPECT_EQ(stored(), c.after);
        // Compared in full, so a command that stored nothing must not have claimed that it did.
        EXPECT_EQ(reports.Texts(), c.lines);
    }
}
