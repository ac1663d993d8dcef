// The grid document without any view: its definition, the derived column attributes, the cell
// contract and the row operations the views rely on.
#include "forms/TqDoc.h"
#include "app/DataAccess.h"
#include "platform/db/BusyTimeout.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest.h>

namespace {

// A document with three default columns (one hidden) and head and foot notes.
class SampleDoc : public CTqDoc {
public:
    void InitDefinitionHeader(CFormDefinition &def) override {
        def.sFna = QStringLiteral("样表");
        def.nTopNum = 1;
    }
    void BuildDefaultColumns(CFormDefinition &def) override {
        CFormColumn c;
        c.Set(101, 2020, 0, 0, QStringLiteral("摘要/MDBSTRING/LEFT"));
        def.m_columns << c;
        c.Set(2, 1010, 0, 0, QStringLiteral("隐藏/STRING/LEFT"));
        def.m_columns << c;
        c.Set(103, 1512, 2, 4, QStringLiteral("金额/NUMBER/RIGHT/02/-2/@01"));
        def.m_columns << c;
        NormaliseColumns(def);
    }
    void BuildDefaultHeadNotes(CFormDefinition &def) override {
        CFormHeadNote n;
        n.Set(0, 0, 1205, 1, 1, QStringLiteral("凭证号"), QString());
        def.m_headNotes << n;
        n.Set(0, 2, 805, 1, 1, QStringLiteral("日期"), QString());
        def.m_headNotes << n;
        n.Set(0, 2, 850, 1, 0, QStringLiteral("说明"), QStringLiteral("自由文字"));
        def.m_headNotes << n;
        n.Set(1, 0, 1000, 1, 1, QStringLiteral("制证员"), QString());
        def.m_headNotes << n;
    }
    int m_visibility = 2;
    int GetColumnVisibility(CFormDefinition &, int) override { return m_visibility; }
};

class TqDocTest : public YearFileFixture {
protected:
    void Open(CTqDoc &doc, int flag = 150) {
        doc.m_nFlag = flag;
        doc.Initialize();
        doc.m_pDatabase = &Db();
        doc.LoadFormDefinition();
    }
};

} // namespace

TEST_F(TqDocTest, ANewFormGetsItsDefaultsStoredAndTheColumnAttributes) {
    SampleDoc doc;
    Open(doc);
    EXPECT_EQ(doc.m_nDisplayCols, 2);
    EXPECT_EQ(doc.m_dataIndexes, (QList<int>{0, 2}));
    EXPECT_EQ(doc.m_displayWidths, (QList<int>{20, 15}));
    EXPECT_EQ(doc.m_inputTypes, (QStringList{"MDBSTRING", "STRING", "NUMBER"}));
    EXPECT_EQ(doc.m_alignments, (QStringList{"LEFT", "LEFT", "RIGHT"}));
    EXPECT_EQ(doc.m_maxLengths, (QList<int>{20, 10, 12}));
    EXPECT_EQ(doc.m_maxDecimals, (QList<int>{0, 0, 4}));
    EXPECT_EQ(doc.m_scales, (QList<int>{0, 0, -2}));
    EXPECT_EQ(doc.m_columnKinds, (QList<int>{0, 0, 2}));
    EXPECT_EQ(doc.m_totals, (QList<int>{0, 0, 0}));
    EXPECT_EQ(doc.m_formulas[2], QString()); // "@01" stood for column 1's (empty) formula
    EXPECT_EQ(doc.m_formItem.bPageTotals, 0);
    // One header block per displayed column.
    ASSERT_EQ(doc.m_definition.m_topWords.size(), 2);
    EXPECT_EQ(doc.m_definition.m_topWords[1].sWords, QStringLiteral("金额"));
    // Head notes on lines 0 and 2 give three lines, the middle one without cells; the free note
    // is drawn from its words and gets no cell.
    ASSERT_EQ(doc.m_headTexts.size(), 3);
    EXPECT_EQ(doc.m_headTexts[0].size(), 1);
    EXPECT_TRUE(doc.m_headTexts[1].isEmpty());
    EXPECT_EQ(doc.m_headTexts[2].size(), 1);
    EXPECT_EQ(doc.m_headFlags, (QStringList{"0", "", "0"}));
    ASSERT_EQ(doc.m_footTexts.size(), 1);

    // The defaults were stored: the second opening reads them.
    EXPECT_EQ(QueryCount(Db(), "SELECT Count(*) FROM TqFormFormula WHERE nFlag=150 AND nForm=0"), 3);
    EXPECT_EQ(QueryStringValue(Db(), "SELECT Trim(sFna) FROM TqFormList WHERE nFlag=150"),
              QStringLiteral("样表"));
    CTqDoc plain; // no defaults of its own
    Open(plain);
    EXPECT_EQ(plain.m_nDisplayCols, 2);
    EXPECT_EQ(plain.m_definition.sFna, QStringLiteral("样表"));
}

// The first opening stores the form's defaults. While another copy holds the file beyond the wait,
// the opening says the file is in use and offers 重试/取消 (asked with no lock held): 重试 once the
// file is free stores them, 取消 opens the form on its defaults and stores nothing.
TEST_F(TqDocTest, AFirstOpeningBesideAHeldFileOffersRetryOrCancel) {
    const struct {
        int answer;
        int stored; // columns stored afterwards
    } cases[] = {{platform::IDRETRY, 3}, {platform::IDCANCEL, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        Db().Execute(QStringLiteral("Delete From TqFormList"), platform::dbFailOnError);
        Db().Execute(QStringLiteral("Delete From TqFormFormula"), platform::dbFailOnError);
        platform::Database holder;
        holder.Open(Db().GetName());
        platform::MarkAsAnotherCopy(holder);
        holder.BeginTrans();
        // The connection's wait gives up at once: the file stays held.
        platform::ScopedWriteLockWait wait(Db(), [](const std::function<bool()> &) { return false; });
        platform::ScriptedMessageBoxes boxes({c.answer});
        boxes.OnShown([&](const platform::ShownMessage &) {
            if (holder.InTransaction())
                holder.CommitTrans();
        });
        SampleDoc doc;
        EXPECT_NO_THROW(Open(doc));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("该文件正被其他程序使用，请稍后再试！")});
        EXPECT_EQ(doc.m_nDisplayCols, 2);
        EXPECT_EQ(QueryCount(Db(), "SELECT Count(*) FROM TqFormFormula WHERE nFlag=150 AND nForm=0"),
                  c.stored);
    }
}

TEST_F(TqDocTest, EveryColumnHiddenShowsTheFirstOneWithoutDataOrWithAStoredChoice) {
    SampleDoc doc;
    doc.m_visibility = 0;
    Open(doc);
    EXPECT_EQ(doc.m_nDisplayCols, 0); // every column has data and the document hides them all

    CFormDefinition def;
    CFormColumn c;
    c.Set(4, 1000, 0, 0, QStringLiteral("a"));
    def.m_columns << c;
    c.Set(0, 1000, 0, 0, QStringLiteral("b"));
    def.m_columns << c;
    doc.NormaliseColumns(def);
    EXPECT_EQ(def.m_columns[0].nType, 4);
    EXPECT_EQ(def.m_columns[1].nType, 100); // the first without data of its own

    def.m_columns[1].nType = 5;
    def.m_columns[0].nType = 5;
    doc.m_visibility = 2;
    doc.NormaliseColumns(def);
    EXPECT_EQ(def.m_columns[0].nType, 105); // the first whose stored choice counts
    EXPECT_EQ(def.m_columns[1].nType, 5);
}

TEST_F(TqDocTest, CellContractByRegion) {
    SampleDoc doc;
    Open(doc);
    doc.AddBlankRow();
    doc.SetCellText(0, 1, QStringLiteral("TEXT"), QStringLiteral("12.50"));
    doc.SetCellText(0, 0, QStringLiteral("HEAD"), QStringLiteral("A001"));
    doc.SetCellText(0, 0, QStringLiteral("TAIL"), QStringLiteral("张三"));
    doc.SetCellText(9, 9, QStringLiteral("TEXT"), QStringLiteral("ignored"));

    struct Case {
        int row, column;
        QString region, text, type;
        int size1, size2;
    } cases[] = {
        {0, 1, "TEXT", "12.50", "NUMBER", 12, 4}, {0, 0, "TEXT", "", "MDBSTRING", 20, 0},
        {0, 0, "HEAD", "A001", "STRING", 12, 0},  {0, 0, "FOOT", "张三", "STRING", 10, 0},
        {0, 0, "TAIL", "张三", "STRING", 10, 0},  {0, 0, "FORMFOOT", "张三", "STRING", 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.region.toStdString());
        QString text, type;
        int size1 = -1, size2 = -1;
        doc.GetCellInfo(c.row, c.column, c.region, text, type, size1, size2);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size1, c.size1);
        EXPECT_EQ(size2, c.size2);
    }
    QString name = QStringLiteral("制证员");
    EXPECT_TRUE(doc.LookupHeadFootValue(name));
    EXPECT_EQ(name, QStringLiteral("张三"));
    name = QStringLiteral("不存在");
    EXPECT_FALSE(doc.LookupHeadFootValue(name));
    EXPECT_TRUE(name.isEmpty());
}

TEST_F(TqDocTest, AddRowsAndInsertDeleteRowsKeepTheirInvariants) {
    SampleDoc doc;
    Open(doc);
    doc.m_nExtraCells = 1;
    const auto fill = [&doc](int rows) {
        doc.m_rows.clear();
        doc.m_rowFlags.clear();
        doc.AddRows(rows);
        for (int r = 0; r < rows; ++r)
            doc.m_rows[r][0] = QString::number(r);
    };
    const auto firstCells = [&doc] {
        QStringList cells;
        for (const QStringList &row : doc.m_rows)
            cells << row[0];
        return cells;
    };

    fill(3);
    EXPECT_EQ(doc.m_rows[0].size(), 3); // two displayed cells and one of the document's own
    EXPECT_EQ(doc.m_rowFlags[0], QStringLiteral("00"));
    doc.AddRows(-5);
    EXPECT_EQ(doc.RowCount(), 1);
    EXPECT_EQ(firstCells(), QStringList{""});
    doc.AddRows(2);
    EXPECT_EQ(doc.RowCount(), 3);

    struct Case {
        int position, row, n;
        QStringList expected;
    } cases[] = {
        // The view appended two rows at the end (here 5 and 6) and moves them after row 1: the
        // position counts the rows after the insertion.
        {9, 1, -2, {"0", "1", "", "", "2", "3", "4"}},
        // The view removed two rows at the end and deletes rows 2 and 3: blank rows refill the end.
        {5, 1, 2, {"0", "1", "4", "5", "6", "", ""}},
        {8, 0, -1, {"0", "", "1", "2", "3", "4", "5"}},
        // Out of range: nothing moves.
        {10, 1, -2, {"0", "1", "2", "3", "4", "5", "6"}},
        {2, 5, 3, {"0", "1", "2", "3", "4", "5", "6"}},
        {0, 0, 0, {"0", "1", "2", "3", "4", "5", "6"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.row << " " << c.n);
        fill(7);
        doc.InsertDeleteRows(c.position, c.row, c.n);
        EXPECT_EQ(doc.RowCount(), 7);
        EXPECT_EQ(doc.m_rowFlags.size(), 7);
        EXPECT_EQ(firstCells(), c.expected);
    }
}

namespace {
class AskingDoc : public CTqDoc {
public:
    bool IsReadOnly() override { return m_readOnly; }
    bool GetSaveQuestion(QString &question) override {
        question = m_question;
        return m_ask;
    }
    bool m_readOnly = false, m_ask = true;
    QString m_question;
};
} // namespace

TEST(TqDocCloseTest, TheSaveQuestionDecidesWhetherAndHowTheDocumentCloses) {
    using Answer = CTqDoc::CloseAnswer;
    struct Case {
        bool readOnly, ask;
        QString question;
        QList<int> answers;
        Answer expected;
        QString asked;
    } cases[] = {
        {true, true, "", {}, Answer::Close, ""}, // read-only: no question
        {false, false, "", {}, Answer::Close, ""},
        {false, true, "", {platform::IDYES}, Answer::SaveAndClose, "当前文档已发生了变化，存盘吗？"},
        {false, true, "", {platform::IDNO}, Answer::CloseUnsaved, "当前文档已发生了变化，存盘吗？"},
        {false, true, "凭证未存盘，存盘吗？", {platform::IDCANCEL}, Answer::StayOpen, "凭证未存盘，存盘吗？"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        AskingDoc doc;
        doc.m_readOnly = c.readOnly;
        doc.m_ask = c.ask;
        doc.m_question = c.question;
        platform::ScriptedMessageBoxes boxes(c.answers);
        EXPECT_EQ(doc.AskSaveQuestion(), c.expected);
        EXPECT_EQ(boxes.Texts(), c.asked.isEmpty() ? QStringList() : QStringList{c.asked});
        if (!c.asked.isEmpty()) {
            EXPECT_EQ(boxes.Shown().first().style & 0xF, 3u); // Yes, No and Cancel
        }
        EXPECT_EQ(doc.m_bReadOnly, c.readOnly ? 1 : 0);
    }
    CTqDoc plain; // a plain grid document is read-only and closes without a question
    platform::ScriptedMessageBoxes boxes;
    EXPECT_EQ(plain.AskSaveQuestion(), Answer::Close);
    EXPECT_TRUE(boxes.Texts().isEmpty());
}
