// The log viewer's query on a real log: task and entry conditions (every text quoted), the
// matching-task text and when it is recomputed, the choices of the filter lists, and the
// deletion of tasks that spares the running one.
#include "admin/LogQuery.h"

#include "platform/db/SqlText.h"
#include "tests/admin/AdminFixture.h"

namespace {

// Runs the log viewer's task query and its helpers against a real log database. SetUp gives each
// test the same four tasks and four entries. The query tests set filter texts on a CLogTaskQuery,
// call Refresh and compare the task numbers it returns. Refresh reuses the matching tasks it found
// earlier until m_bEntryFilter is set, so the order of edits and refreshes matters. The other
// tests call the filter, choice list and deletion functions directly.
class LogQueryTest : public LoggedInAdminFixture {
protected:
    void AddTask(int nTask, const QString &start, const QString &computer) {
        LogDb().Execute(QStringLiteral("INSERT INTO TqTask(nTask,nThreadID,sT1,sT2,sComputer,sUser) "
                                       "VALUES(?,-7,?,?,?,'u')"),
                        {nTask, start, start, computer}, platform::dbFailOnError);
    }
    // Entries share one time on 1 March, whatever day their task started, so a date filter that
    // finds task 3 on 2 March must be reading the task's start.
    void AddEntry(int nTask, const QString &op, int nId) {
        CLogTask::WriteLogRow(nTask, op, QStringLiteral("20260301120000"), nId, QStringLiteral("x"), LogDb());
    }
    // Keeps the order of the result, so comparisons also check how the tasks are sorted.
    static QList<int> Numbers(const QList<CLogTask> &tasks) {
        QList<int> numbers;
        for (const CLogTask &task : tasks)
            numbers << task.nTask;
        return numbers;
    }
    void SetUp() override {
        LoggedInAdminFixture::SetUp();
        AddTask(2, "20260301080000", "PC-A");
        AddTask(3, "20260302090000", "PC-B");
        AddTask(4, "20260315100000", "O'Hara's PC");
        // Task 5 gets no entry below, which is why the April filter finds nothing although the
        // task starts in that month.
        AddTask(5, "20260401100000", "PC-A");
        AddEntry(2, QStringLiteral("管理员(101)"), 10);
        AddEntry(3, QStringLiteral("O'Neil(103)"), 3);
        AddEntry(3, QStringLiteral("O'Neil(103)"), 409);
        AddEntry(4, QStringLiteral("管理员(101)"), 12);
    }
};

// The filter texts become the filters' values; the operation only as a number read from it.
TEST_F(LogQueryTest, FilterTextsBecomeFilterValues) {
    // The blanks that stand for an unchosen day are trimmed, leaving a month prefix.
    EXPECT_EQ(BuildTaskFilter("202603  ", ""), (CLogTaskFilter{"202603", ""}));
    EXPECT_EQ(BuildTaskFilter("20260302", "O'Hara's PC"), (CLogTaskFilter{"20260302", "O'Hara's PC"}));
    struct Case {
        CLogEntryFilter filter;
        CLogEntryFilter expected;
    };
    // The operation range excludes its upper end: module 4 alone gives 400 to 500, operation 409
    // gives 409 to 410. Text with no leading number falls back to the whole module.
    const Case cases[] = {
        {BuildEntryFilter("O'Neil(103)", "", 0), {"O'Neil(103)", 0, 100}},
        {BuildEntryFilter("", "409 汇总", 4), {"", 409, 410}},
        {BuildEntryFilter("", "1 or 1=1", 4), {"", 1, 2}},
        {BuildEntryFilter("", "x'; drop table TqLog", 4), {"", 400, 500}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.filter, c.expected) << qPrintable(c.expected.strOperator) << c.expected.nFirstOperation;
}

TEST_F(LogQueryTest, FiltersNarrowTheTasks) {
    struct Case {
        const char *date;
        QString computer;
        QString op;
        QString operation;
        const char *module;
        QList<int> tasks;
    };
    const Case cases[] = {
        {"202603  ", "", "", "", "0 公共事务", {2, 3, 4}},
        {"202603", "", "", "", "4 收支表", {3}},
        {"20260302", "", "", "", "0 公共事务", {3}},
        {"202603  ", "O'Hara's PC", "", "", "0 公共事务", {4}},
        {"202603  ", "", QStringLiteral("O'Neil(103)"), "", "0 公共事务", {3}},
        {"202603  ", "", "", QStringLiteral("12 新建文档"), "0 公共事务", {4}},
        {"202604  ", "", "", "", "0 公共事务", {}},
    };
    for (const Case &c : cases) {
        CLogTaskQuery query;
        query.m_strDate = c.date;
        query.m_strComputer = c.computer;
        query.m_strOperator = c.op;
        query.m_strOperation = c.operation;
        query.m_strModule = QString::fromUtf8(c.module);
        EXPECT_EQ(Numbers(query.Refresh(LogDb())), c.tasks) << c.date << " " << c.op.toStdString();
        // A new query looks for matching tasks on its first Refresh without being told to, and
        // Refresh then clears the flag.
        EXPECT_FALSE(query.m_bEntryFilter);
    }
}

TEST_F(LogQueryTest, TheMatchingTasksAreKeptUntilAnEntryFilterChanges) {
    CLogTaskQuery query;
    query.m_strDate = "202603  ";
    query.m_strOperator = QStringLiteral("O'Neil(103)");
    query.m_strModule = "0";
    EXPECT_EQ(Numbers(query.Refresh(LogDb())), QList<int>{3});
    // Only the date changes: the operator's tasks are not looked for again.
    AddEntry(2, QStringLiteral("O'Neil(103)"), 5);
    query.m_strDate = "20260301";
    // The kept match is still task 3, which starts on 2 March; task 2 gained its O'Neil entry
    // after the match was computed.
    EXPECT_TRUE(query.Refresh(LogDb()).isEmpty());
    // Setting the flag forces the entries to be searched again, which now finds task 2.
    query.m_bEntryFilter = true;
    EXPECT_EQ(Numbers(query.Refresh(LogDb())), QList<int>{2});
}

TEST_F(LogQueryTest, FilterChoices) {
    EXPECT_EQ(DefaultLogDateFilter(QDate(2026, 3, 9)), "202603  ");
    EXPECT_EQ(DropDayBeyondMonth("20260131"), "20260131");
    // An impossible day is dropped, not moved to the month's last day, so the filter widens to all
    // of February.
    EXPECT_EQ(DropDayBeyondMonth("20260231"), "202602");
    EXPECT_EQ(DropDayBeyondMonth("20240229"), "20240229");
    EXPECT_EQ(DropDayBeyondMonth("202602  "), "202602  ");
    const QStringList years = LogYearChoices(2026);
    // From 20 years before the given year to 9 after it, both included.
    EXPECT_EQ(years.size(), 30);
    EXPECT_EQ(years.first(), "2006");
    EXPECT_EQ(years.last(), "2035");
    EXPECT_EQ(LogMonthChoices().first(), "01");
    EXPECT_EQ(LogMonthChoices().last(), "12");
    const QStringList days = LogDayChoices(2026, 2);
    // One empty choice plus the 28 days of February 2026.
    EXPECT_EQ(days.size(), 29);
    EXPECT_EQ(days.first(), QString());
    EXPECT_EQ(days.last(), "28");
    // The number shown is module times 100 plus the operation: 4 * 100 + 9 = 409.
    EXPECT_EQ(LogOperationChoices(4, {9}, {QStringLiteral("汇总")}),
              (QStringList{"", QStringLiteral("409 汇总")}));
    EXPECT_EQ(LeadingNumber(QStringLiteral("4 收支表")), 4);
    EXPECT_EQ(LeadingNumber(QString()), 0);
    CLogTask task;
    task.sT1 = "20260301080910";
    EXPECT_EQ(LogTaskStartText(task), "2026.03.01 08:09:10");
}

TEST_F(LogQueryTest, DeletingSparesTheRunningTaskAndIsLogged) {
    m_app->GetLog().GetTask().nTask = 3;
    bool bRunning = false;
    EXPECT_EQ(DeleteLogTasks(LogDb(), {2, 3, 4}, 3, &bRunning, Log()), (QList<int>{2, 4}));
    EXPECT_TRUE(bRunning);
    CLogTaskQuery query;
    query.m_strDate = "202603  ";
    query.m_strModule = "0";
    query.m_strMatching = "all";
    // With the flag off, the preset matching text is used and no entry search runs. Tasks 2 and 4
    // must therefore be missing because their own rows are gone, not just because they have no
    // entries.
    query.m_bEntryFilter = false;
    EXPECT_EQ(Numbers(query.Refresh(LogDb())), QList<int>{3});
    platform::Recordset rs(&LogDb());
    rs.Open("SELECT Count(*) FROM TqLog WHERE nTask=2 Or nTask=4");
    EXPECT_EQ(rs.GetLong(0), 0);
    EXPECT_EQ(LogNotes(11), QStringList{QStringLiteral("清除任务：2 4")});
    // Only the running task chosen: nothing deleted, nothing logged.
    EXPECT_TRUE(DeleteLogTasks(LogDb(), {3}, 3, &bRunning, Log()).isEmpty());
    EXPECT_EQ(LogNotes(11).size(), 1);
}

} // namespace
