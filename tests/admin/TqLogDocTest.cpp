// The log viewer's document on a real log: the task chosen in the query becomes its rows (in
// time order, the later operation id first), its columns and its head items; it refuses every
// edit; filters with quotes reach the log's queries as literals; the log switch and a vanished
// task stop the opening.
#include "admin/TqLogDoc.h"
#include "admin/LogQuery.h"

#include "app/DataAccess.h"
#include "forms/FormDefinition.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"
#include "tests/admin/AdminFixture.h"
#include "tests/support/DaysSpanned.h"

#include <functional>

namespace {

class TqLogDocTest : public LoggedInAdminFixture {
protected:
    void SetUp() override {
        LoggedInAdminFixture::SetUp();
        AddTask(7, "20260301080000", "20260301093005", "O'Hara's PC", "o'hara", 1234);
        AddTask(8, "20260302080000", "20260302080000", "PC-B", "b", 5);
        Entry(7, "O'Neil(103)", "20260301081500", 12, "打开文档：记账凭证");
        Entry(7, "管理员(101)", "20260301080000", 3, "it's 100%1 done");
        Entry(7, "管理员(101)", "20260301080000", 10, "later id first");
        Entry(8, "管理员(101)", "20260302080001", 10, "other task");
        m_tpl = std::make_unique<CTqDocTemplate>(
            308, [this] { return std::make_unique<CTqLogDoc>(&m_app->GetLog()); }, 990, 1);
        m_tpl->SetApplication(&*m_app);
        m_tpl->AddForm(0, QStringLiteral("操作日志"), QStringLiteral("操作日志查询"), 1,
                       QStringLiteral("0001"), 130);
    }
    void TearDown() override {
        m_tpl.reset();
        LoggedInAdminFixture::TearDown();
    }
    void AddTask(int nTask, const QString &t1, const QString &t2, const QString &computer,
                 const QString &user, int thread) {
        LogDb().Execute(QStringLiteral("INSERT INTO TqTask(nTask,nThreadID,sT1,sT2,sComputer,sUser) "
                                       "VALUES(?,?,?,?,?,?)"),
                        {nTask, thread, t1, t2, computer, user}, platform::dbFailOnError);
    }
    void Entry(int nTask, const QString &op, const QString &time, int id, const QString &note) {
        CLogTask::WriteLogRow(nTask, op, time, id, note, LogDb());
    }
    // Opens the document with the query answering task nTask and the filters.
    CTqLogDoc *Open(int nTask, const QStringList &filters) {
        m_app->GetWindowServices().SetHook<CTqLogDoc::ConditionsAsker>([=, this](int &task, QStringList &f) {
            m_askedWith = f;
            task = nTask;
            f = filters;
            return true;
        });
        return static_cast<CTqLogDoc *>(m_tpl->OpenForm(m_tpl->m_forms.first(), 1, true, false));
    }
    static QString Cell(CTqDoc *doc, int row, int col, const char *region = "TEXT") {
        QString text, type;
        int s1 = 0, s2 = 0;
        doc->GetCellInfo(row, col, QString::fromLatin1(region), text, type, s1, s2);
        return text;
    }
    std::unique_ptr<CTqDocTemplate> m_tpl;
    QStringList m_askedWith;
};

TEST_F(TqLogDocTest, TheChosenTaskBecomesRowsColumnsAndHeadItems) {
    const QStringList filters{"20260301", "O'Hara's PC", "O'Neil(103)", "12 打开文档"};
    const testsupport::DaysSpanned opening;
    CTqLogDoc *doc = Open(7, filters);
    ASSERT_NE(doc, nullptr);
    // A first opening proposes this month and no other filter.
    const QDate today =
        opening.DayWhere([&](const QDate &day) { return m_askedWith.value(0) == DefaultLogDateFilter(day); });
    EXPECT_EQ(m_askedWith, (QStringList{DefaultLogDateFilter(today), "", "", ""}));

    // Shown by default: 时分秒, 操作员, 操作模块, 操作内容; the definition keeps all fourteen.
    EXPECT_EQ(doc->m_definition.m_columns.size(), 14);
    ASSERT_EQ(doc->m_nDisplayCols, 4);
    QStringList captions;
    for (int index : doc->m_dataIndexes)
        captions << doc->m_definition.m_columns[index].sFormula.section('/', 0, 0);
    EXPECT_EQ(captions, (QStringList{"时分秒", "操作员", "操作模块", "操作内容"}));
    EXPECT_EQ(doc->m_displayWidths, (QList<int>{8, 11, 14, 50}));
    // One line of column headings, under the two head lines, names the shown columns.
    EXPECT_EQ(doc->m_definition.nTopNum, 1);
    QStringList headings;
    for (const CFormTopWord &w : doc->m_definition.m_topWords)
        headings << w.sWords;
    EXPECT_EQ(headings, captions);

    ASSERT_EQ(doc->RowCount(), 3);
    const QStringList expected[] = {
        {"08:00:00", "管理员(101)", m_app->GetLog().GetOperationName(10), "later id first"},
        {"08:00:00", "管理员(101)", m_app->GetLog().GetOperationName(3), "it's 100%1 done"},
        {"08:15:00", "O'Neil(103)", m_app->GetLog().GetOperationName(12), "打开文档：记账凭证"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Cell(doc, r, c), expected[r][c]) << r << "," << c;

    // Every cell content by data code, on the last row.
    struct Case {
        int code;
        const char *text;
    };
    const Case cases[] = {{2, "2026"},  {3, "03"},       {4, "01"},           {5, "2026.03.01"},
                          {6, "03.01"}, {7, "08:15:00"}, {8, "08:15"},        {9, "08"},
                          {10, "15"},   {11, "00"},      {20, "O'Neil(103)"}, {21, "12"}};
    for (const Case &c : cases)
        EXPECT_EQ(doc->EntryText(2, c.code), QString::fromUtf8(c.text)) << c.code;

    // The head items of the task, through the cells the views read.
    const struct {
        const char *note;
        const char *text;
    } items[] = {{"任务号", "7"},
                 {"线程号", "1234"},
                 {"机器名", "O'Hara's PC"},
                 {"用户名", "o'hara"},
                 {"操作时间", "2026年03月01日08:00:00至09:30:05"}};
    for (const auto &item : items) {
        QString value = QString::fromUtf8(item.note);
        EXPECT_TRUE(doc->LookupHeadFootValue(value)) << item.note;
        EXPECT_EQ(value, QString::fromUtf8(item.text)) << item.note;
        int line = 0, cell = 0, foot = 0;
        ASSERT_TRUE(doc->FindHeadFootCell(QString::fromUtf8(item.note), line, cell, foot));
        EXPECT_EQ(foot, 0);
        EXPECT_EQ(Cell(doc, line, cell, "HEAD"), QString::fromUtf8(item.text));
    }
    // The definition was stored with its sixteen head and foot items.
    EXPECT_EQ(Column("SELECT count(*) FROM TqFormHeadNote WHERE nFlag=990").value(0), "16");

    // The chosen task and the filters are kept for the next opening.
    EXPECT_EQ(m_tpl->m_openParameters, filters + QStringList{"7"});
    m_tpl->CloseDocument(doc);
    Open(8, filters);
    EXPECT_EQ(m_askedWith, filters);
}

TEST_F(TqLogDocTest, EveryEditIsRefused) {
    CTqLogDoc *doc = Open(7, {"202603  ", "", "", ""});
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->UpdateReadOnly());
    doc->SetCellText(0, 3, "TEXT", "changed");
    doc->SetCellText(0, 0, "HEAD", "changed");
    doc->AddRows(2);
    doc->AddRows(-2);
    doc->InsertDeleteRows(0, 0, 1);
    EXPECT_EQ(doc->RowCount(), 3);
    EXPECT_EQ(Cell(doc, 0, 3), "later id first");
    EXPECT_EQ(Cell(doc, 0, 0, "HEAD"), "7");
}

TEST_F(TqLogDocTest, ATaskEndingAtItsStartShowsAQuestionMark) {
    CTqLogDoc *doc = Open(8, {"202603  ", "", "", ""});
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetHeadFootText("操作时间"), "2026年03月02日08:00:00至 ?");
    EXPECT_EQ(doc->RowCount(), 1);
}

// The span ends at the task's last entry, even one written after the task's end was stamped;
// the thread number is shown as the unsigned number it is, a large one read back signed too.
TEST_F(TqLogDocTest, TheHeadSpansTheTaskToItsLastEntryAndShowsTheThreadUnsigned) {
    AddTask(9, "20260303055553", "20260303060357", "PC-C", "c", -31513);
    Entry(9, "管理员(101)", "20260303055553", 0, "开始工作");
    Entry(9, "管理员(101)", "20260303060357", 1, "结束工作");
    Entry(9, "会计(102)", "20260303060812", 12, "打开文档：记账凭证");
    CTqLogDoc *doc = Open(9, {"202603  ", "", "", ""});
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetHeadFootText("操作时间"), "2026年03月03日05:55:53至06:08:12");
    EXPECT_EQ(doc->GetHeadFootText("线程号"), "4294935783");
    int line = 0, cell = 0, foot = 0;
    ASSERT_TRUE(doc->FindHeadFootCell(QStringLiteral("操作时间"), line, cell, foot));
    EXPECT_EQ(Cell(doc, line, cell, "HEAD"), "2026年03月03日05:55:53至06:08:12");
}

TEST_F(TqLogDocTest, NoDocumentWithoutTheLogOrTheTask) {
    {
        // A task deleted meanwhile: no document, no message.
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(Open(99, {"202603  ", "", "", ""}), nullptr);
        EXPECT_TRUE(boxes.Shown().isEmpty());
    }
    m_app->GetLog().SetOn(false);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    m_askedWith.clear();
    EXPECT_EQ(Open(7, {"202603  ", "", "", ""}), nullptr);
    EXPECT_EQ(boxes.Texts(), QStringList{"日志开关未打开！"});
    EXPECT_TRUE(m_askedWith.isEmpty());
}

TEST_F(TqLogDocTest, QuotedFiltersReachTheLogAsLiterals) {
    // Every text filter carries quotes; the query finds exactly the task they name.
    CLogTaskQuery query;
    query.m_strDate = "20260301";
    query.m_strComputer = "O'Hara's PC";
    query.m_strOperator = "O'Neil(103)";
    query.m_strModule = "0 公共事务";
    query.m_strOperation = "12 打开文档";
    QList<CLogTask> tasks = query.Refresh(LogDb());
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].nTask, 7);
    EXPECT_EQ(query.m_strMatching, " 7 ");
    // A quote that tries to widen the condition matches nothing.
    query.m_strOperator = "x' Or 'a'='a";
    query.m_bEntryFilter = true;
    EXPECT_TRUE(query.Refresh(LogDb()).isEmpty());
    query.m_strComputer = "' Or ''='";
    query.m_strOperator.clear();
    query.m_bEntryFilter = true;
    EXPECT_TRUE(query.Refresh(LogDb()).isEmpty());
    platform::Recordset rs(&LogDb());
    rs.Open("SELECT count(*) FROM TqLog");
    EXPECT_EQ(rs.GetLong(0), 4);

    // The document takes such filters as they are.
    const QStringList filters{"20260301", "' Or ''='", "x' Or 'a'='a", "12 打开文档"};
    CTqLogDoc *doc = Open(7, filters);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_strComputer, filters[1]);
    EXPECT_EQ(doc->m_strOperator, filters[2]);
    EXPECT_EQ(doc->RowCount(), 3);
}

TEST_F(TqLogDocTest, ALogWithoutTheIndexGetsIt) {
    EXPECT_TRUE(LogDb().HasIndex("TqLog", "TqLogTask"));
    LogDb().Execute("Drop Index TqLogTask On TqLog", platform::dbFailOnError);
    ASSERT_FALSE(LogDb().HasIndex("TqLog", "TqLogTask"));
    CLogTask::EnsureLogIndexes(LogDb());
    EXPECT_TRUE(LogDb().HasIndex("TqLog", "TqLogTask"));
}

} // namespace

TEST_F(TqLogDocTest, AnOldStoredLogFormGetsItsHeadingsUnlessTheOperatorChangedIt) {
    // The form as files stored it before the viewer had headings: the default without them.
    const auto storeOldForm = [this](const std::function<void(CFormDefinition &)> &change) {
        CTqLogDoc doc;
        CFormDefinition def;
        def.SetKeys(&Db(), 990, 0);
        doc.InitDefinitionHeader(def);
        doc.BuildDefaultColumns(def);
        doc.BuildDefaultHeadNotes(def);
        doc.BuildDefaultHeaderBlocks(def);
        def.nTopNum = 0;
        change(def);
        def.Store();
    };
    const auto storedTopNum = [this] {
        return QueryIntValue(Db(),
                             QStringLiteral("SELECT nTopNum FROM TqFormList WHERE nFlag=990 AND nForm=0"));
    };
    struct Case {
        const char *what;
        std::function<void(CFormDefinition &)> change;
        bool upgraded;
    } cases[] = {
        {"unchanged", [](CFormDefinition &) {}, true},
        {"another form opens by default", [](CFormDefinition &d) { d.nOpen = 0; }, true},
        {"a column widened", [](CFormDefinition &d) { d.m_columns[13].nFact += 100; }, false},
        {"a column shown", [](CFormDefinition &d) { d.m_columns[0].nType += 100; }, false},
        {"a head item moved", [](CFormDefinition &d) { d.m_headNotes[1].nColPecent = 20; }, false},
        {"renamed", [](CFormDefinition &d) { d.sFna = QStringLiteral("日志"); }, false},
        {"headings already", [](CFormDefinition &d) { d.nTopNum = 2; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        storeOldForm(c.change);
        const int before = storedTopNum();
        EXPECT_EQ(CTqLogDoc::GiveStoredFormItsHeadings(Db()), c.upgraded);
        EXPECT_EQ(storedTopNum(), c.upgraded ? 1 : before);
    }
    // Upgraded, the viewer opens with its line of headings.
    storeOldForm([](CFormDefinition &) {});
    ASSERT_TRUE(CTqLogDoc::GiveStoredFormItsHeadings(Db()));
    CTqLogDoc *doc = Open(7, {"20260301", "", "", ""});
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_definition.nTopNum, 1);
    EXPECT_FALSE(CTqLogDoc::GiveStoredFormItsHeadings(Db()));
}
