// Edits of a working form definition: header-block checks, free cells and overlaps, moving and
// rebuilding columns, and the clipboard texts of blocks and fields.
#include "forms/FormDefinitionEdits.h"

#include <gtest/gtest.h>

namespace {

// A definition with the given number of displayed columns (and one hidden one between them).
CFormDefinition WithColumns(int displayed, int lines) {
    CFormDefinition def;
    def.nTopNum = lines;
    for (int i = 0; i < displayed; ++i) {
        CFormColumn c;
        c.Set(100 + i + 1, 1010, 0, 0, QStringLiteral("栏%1/MDBSTRING/LEFT").arg(i + 1));
        def.m_columns << c;
        // The hidden column, of type 40, makes places in m_columns differ from displayed column
        // numbers: WithColumns(2, 2) has three entries, and displayed column 2 is the third. Code
        // that took m_columns.size() for the width of the header would fail these tests.
        if (i == 0) {
            c.Set(40, 1010, 0, 0, QStringLiteral("隐藏/MDBSTRING/LEFT"));
            def.m_columns << c;
        }
    }
    return def;
}

// The corners are column, row, column, row, counted from 1, and both belong to the block: Block(2,
// 1, 2, 1) is a single cell.
CFormTopWord Block(int c1, int r1, int c2, int r2, const QString &words = QStringLiteral("块")) {
    CFormTopWord w;
    w.Set(c1, r1, c2, r2, words);
    return w;
}

QStringList Captions(const CFormDefinition &def) {
    QStringList out;
    for (const CFormColumn &c : def.m_columns)
        out << c.sFormula.section(QLatin1Char('/'), 0, 0);
    return out;
}

} // namespace

// The check comes down to counting: without an overlap, the blocks' areas must add up to displayed
// columns times header lines. Two blocks of 2 + 1 cells leave one of the 2 * 2 over, while a
// single cell at (5, 5) satisfies a grid of one cell, since its place is not looked at.
TEST(FormDefinitionEdits, HeaderBlockCheck) {
    const QString duplicate = QStringLiteral("警告：栏头单元格定义存在重复矩形块！！ 存盘吗？");
    const QString incomplete = QStringLiteral("警告：栏头单元块未定义完备！ 存盘吗？");
    struct Case {
        const char *name;
        int columns, lines;
        // Blocks that overlap are reported as duplicates even where the count is wrong too, as
        // with the two huge ones, which share columns and rows 99999 to 100000. One block of
        // 100000 by 100000 has 10,000,000,000 cells, more than a 32-bit int holds.
        QList<CFormTopWord> blocks;
        QString warning; // empty: passes
    } cases[] = {
        {"nothing displayed, no blocks", 0, 1, {}, {}},
        {"one block covers all", 2, 2, {Block(1, 1, 2, 2)}, {}},
        {"a second block on a covered cell", 2, 2, {Block(1, 1, 2, 2), Block(2, 2, 2, 2)}, duplicate},
        {"blocks side by side", 2, 2, {Block(1, 1, 1, 2), Block(2, 1, 2, 2)}, {}},
        {"a cell left over", 2, 2, {Block(1, 1, 1, 2), Block(2, 1, 2, 1)}, incomplete},
        {"turned rectangle",
         2,
         2,
         {Block(1, 1, 1, 2), Block(2, 2, 1, 1)},
         QStringLiteral("警告：栏头单元格定义存在不合适的矩形块\n左上角(2,2)，右下角(1,1)！！\n存盘吗？")},
        {"a cell outside the grid still counts", 1, 1, {Block(5, 5, 5, 5)}, {}},
        // Listing this block's cells one by one would take ten billion steps.
        {"a huge pasted block", 2, 2, {Block(1, 1, 100000, 100000)}, incomplete},
        {"huge blocks that meet",
         2,
         2,
         {Block(1, 1, 100000, 100000), Block(99999, 99999, 200000, 200000)},
         duplicate},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CFormDefinition def = WithColumns(c.columns, c.lines);
        def.m_topWords = c.blocks;
        // Starts with a text so that a passing check has to clear it.
        QString warning = QStringLiteral("old");
        EXPECT_EQ(formedit::CheckHeaderBlocks(def, warning), c.warning.isEmpty());
        EXPECT_EQ(warning, c.warning);
    }
}

TEST(FormDefinitionEdits, FreeCellsOverlapsAndTheHighestRow) {
    CFormDefinition def = WithColumns(2, 2);
    EXPECT_EQ(formedit::DisplayedColumnCount(def), 2);
    // Without blocks the answer is 1, not 0.
    EXPECT_EQ(formedit::HighestBlockRow(def), 1);
    int column = 0, row = 0;
    ASSERT_TRUE(formedit::FindFreeHeaderCell(def, column, row));
    EXPECT_EQ(std::pair(column, row), std::pair(1, 1));
    def.m_topWords << Block(1, 1, 2, 1);
    ASSERT_TRUE(formedit::FindFreeHeaderCell(def, column, row));
    EXPECT_EQ(std::pair(column, row), std::pair(1, 2)); // line by line, then column by column
    def.m_topWords << Block(1, 2, 1, 2);
    ASSERT_TRUE(formedit::FindFreeHeaderCell(def, column, row));
    EXPECT_EQ(std::pair(column, row), std::pair(2, 2));
    def.m_topWords << Block(2, 2, 2, 2);
    EXPECT_FALSE(formedit::FindFreeHeaderCell(def, column, row));

    CFormDefinition two = WithColumns(2, 3);
    // The first block takes column 1 in rows 1 and 2, the second takes only cell (2, 1). Block(1,
    // 2, 2, 2) therefore meets the first at (1, 2), while column 2 is free from row 2 down.
    two.m_topWords = {Block(1, 1, 1, 2), Block(2, 1, 2, 1)};
    EXPECT_TRUE(formedit::BlockOverlaps(two, Block(1, 2, 2, 2)));
    EXPECT_FALSE(formedit::BlockOverlaps(two, Block(2, 2, 2, 3)));
    // A block does not overlap itself while it is modified, only the others.
    EXPECT_FALSE(formedit::BlockOverlaps(two, Block(1, 1, 1, 3), 0));
    // Index 0 leaves the first block out of the comparison, but the widened rectangle now reaches
    // (2, 1), which belongs to the second.
    EXPECT_TRUE(formedit::BlockOverlaps(two, Block(1, 1, 2, 1), 0));
    // Highest means the greatest row number, taken from the blocks' lower edges.
    EXPECT_EQ(formedit::HighestBlockRow(two), 2);
    two.m_topWords << Block(1, 3, 2, 3);
    EXPECT_EQ(formedit::HighestBlockRow(two), 3);
}

// Both places count from 0 in m_columns, and the second is where the column stands afterwards:
// moving 0 to 2 puts "1" third and shifts "2" and "3" one place to the left.
TEST(FormDefinitionEdits, MovingAColumnShiftsThoseBetween) {
    struct Case {
        int from, to;
        QStringList order;
    } cases[] = {
        {0, 2, {"2", "3", "1", "4", "5"}},
        {3, 1, {"1", "4", "2", "3", "5"}},
        {4, 4, {"1", "2", "3", "4", "5"}},
        {0, 5, {"1", "2", "3", "4", "5"}}, // beyond the last column: nothing moves
    };
    for (const Case &c : cases) {
        CFormDefinition def;
        for (int i = 1; i <= 5; ++i) {
            CFormColumn col;
            col.Set(100, 1010, 0, 0, QString::number(i) + QStringLiteral("/MDBSTRING/LEFT"));
            def.m_columns << col;
        }
        formedit::MoveColumn(def, c.from, c.to);
        EXPECT_EQ(Captions(def), c.order) << c.from << "->" << c.to;
    }
}

// The fourth part of a descriptor is two digits, totals and then kind. Totals 2 survives with kind
// 2, giving "22", but falls to 0 with kind 1, giving "01"; text columns and a choice of -1 get 0
// as well. For an existing column whose stored kind is 0 or 3 the requested kind is ignored and 0
// is written.
TEST(FormDefinitionEdits, ColumnEditsCoerceKindsAndTotals) {
    struct Case {
        const char *name;
        int type;
        QString descriptor;
        bool newColumn;
        bool numeric;
        int kind, totals;
        int expectType;
        QString expectDescriptor;
    } cases[] = {
        {"formula column keeps no horizontal totals", 100, "甲/NUMBER/RIGHT/11/0/", false, true, 1, 2, 100,
         "乙/NUMBER/RIGHT/11/2/#c1"},
        {"computed column keeps it", 100, "甲/NUMBER/RIGHT/12/0/", false, true, 2, 2, 100,
         "乙/NUMBER/RIGHT/22/2/#c1"},
        {"text keeps no totals", 100, "甲/NUMBER/RIGHT/11/0/", false, false, 1, 1, 100,
         "乙/MDBSTRING/RIGHT/01/2/#c1"},
        {"nothing chosen is no totals", 100, "甲/NUMBER/RIGHT/11/0/", false, true, 1, -1, 100,
         "乙/NUMBER/RIGHT/01/2/#c1"},
        {"data column keeps its kind, type and code", 105, "金额/NUMBER12.2/RIGHT/10/0/", false, false, 2, 2,
         105, "乙/NUMBER12.2/RIGHT/10/2/#c1"},
        {"a stored kind 3 is a data column too", 103, "科目/NUMBER/RIGHT/13/0/", false, true, 1, 1, 103,
         "乙/NUMBER/RIGHT/10/2/#c1"},
        {"a new column from a data column loses the code", 105, "金额/NUMBER12.2/RIGHT/10/0/", true, true, 2,
         1, 100, "乙/NUMBER/RIGHT/12/2/#c1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CFormColumn column;
        column.Set(c.type, 1010, 0, 0, c.descriptor);
        formedit::CColumnEdit edit;
        edit.caption = QStringLiteral("乙");
        edit.formula = QStringLiteral("#c1");
        edit.numeric = c.numeric;
        edit.alignment = QStringLiteral("RIGHT");
        edit.kind = c.kind;
        edit.totals = c.totals;
        edit.scale = 2;
        edit.displayWidth = 12;
        edit.editWidth = 8;
        edit.least = 1;
        edit.most = 3;
        // The last argument decides what happens to a data column: edited in place it keeps code
        // 105 and NUMBER12.2, while as a new column it takes code 100, plain NUMBER and the kind
        // asked for.
        formedit::ApplyColumnEdit(column, edit, c.newColumn);
        EXPECT_EQ(column.nType, c.expectType);
        EXPECT_EQ(column.sFormula, c.expectDescriptor);
        // Both widths share one number, display width times 100 plus edit width: 12 * 100 + 8 =
        // 1208.
        EXPECT_EQ(column.nFact, 1208);
        EXPECT_EQ(std::pair(column.nLess, column.nMore), std::pair(1, 3));
    }

    // The descriptor itself: a kind outside 0..2 is written as 0 and keeps the data code, missing
    // parts read as defaults.
    CFormColumn c;
    c.nType = 107;
    // Empty type and alignment are written as STRING and LEFT, and the totals flag of 1 comes out
    // as 0.
    c.ComposeDescriptor(QStringLiteral("丙"), QString(), QString(), 7, QString(), -3, 1);
    EXPECT_EQ(c.sFormula, QStringLiteral("丙/STRING/LEFT/00/-3/"));
    EXPECT_EQ(c.nType, 107);
    c.sFormula = QStringLiteral("丁/NUMBER");
    QString caption, type, alignment, formula;
    // Preset to -1, which is none of the expected results, so that an output left unset would
    // show.
    int kind = -1, scale = -1, totals = -1;
    c.ParseDescriptor(caption, type, alignment, kind, formula, scale, totals);
    EXPECT_EQ(alignment, QStringLiteral("LEFT"));
    EXPECT_EQ(std::tuple(kind, scale, totals), std::tuple(0, 0, 1));
    // The scale is a power of ten: -6 is a millionth, 0 the number as it is and 6 a million times.
    EXPECT_EQ(formedit::ScaleLabel(-6), QStringLiteral("百万分之一"));
    EXPECT_EQ(formedit::ScaleLabel(0), QStringLiteral("原数"));
    EXPECT_EQ(formedit::ScaleLabel(6), QStringLiteral("百万倍"));
    // 5 is outside the kinds 0..2 and still gets a label.
    EXPECT_EQ(formedit::KindLabel(5), QStringLiteral("运算栏"));
}

TEST(FormDefinitionEdits, ClipboardTextsGoRoundAndBadOnesAreRefused) {
    QList<CFormTopWord> blocks = {Block(1, 1, 2, 1, QStringLiteral("收入")), Block(3, 1, 3, 2, QString())};
    const QString blockText = formedit::BuildTopWordClipText(blocks);
    // Each block takes two lines, its caption and then its four numbers. An empty caption keeps
    // its empty line; without it the reader would take the numbers for a caption.
    EXPECT_EQ(blockText, QStringLiteral("收入\n1,1,2,1\n\n3,1,3,2\n"));
    QList<CFormTopWord> readBlocks;
    QString error;
    ASSERT_TRUE(formedit::ParseTopWordClipText(blockText, readBlocks, error)) << error.toStdString();
    EXPECT_EQ(readBlocks, blocks);

    CFormHeadNote a, b;
    a.Set(0, 2, 1250, 1, 1, QStringLiteral("凭证号"), QStringLiteral("第 号"));
    // The slash and comma are there on purpose: each field of a note has a line of its own, so
    // neither may split the text.
    b.Set(1, 0, 99, 0, 0, QStringLiteral("说明"), QStringLiteral("a/b,c"));
    const QList<CFormHeadNote> notes = {a, b};
    QList<CFormHeadNote> readNotes;
    ASSERT_TRUE(formedit::ParseHeadNoteClipText(formedit::BuildHeadNoteClipText(notes), readNotes, error));
    EXPECT_EQ(readNotes, notes);
    // Windows line ends read the same.
    ASSERT_TRUE(formedit::ParseTopWordClipText(QStringLiteral("收入\r\n1,1,2,1\r\n"), readBlocks, error));
    EXPECT_EQ(readBlocks.value(0), Block(1, 1, 2, 1, QStringLiteral("收入")));

    // A block's numbers start at 1, with columns up to 255 and rows up to 10, and its caption may
    // have 100 characters. The last line needs its line feed too.
    struct Case {
        const char *name;
        QString text;
    } badBlocks[] = {
        {"three lines", "甲\n1,1,1,1\n乙\n"},
        {"no line feed at the end", "甲\n1,1,1,1"},
        {"empty", ""},
        {"three numbers", "甲\n1,1,1\n"},
        {"a letter", "甲\n1,a,1,1\n"},
        {"zero", "甲\n0,1,1,1\n"},
        {"negative", "甲\n1,1,-2,1\n"},
        {"column beyond 255", "甲\n1,1,256,1\n"},
        {"row beyond 10", "甲\n1,1,1,11\n"},
        {"an overflowing number", "甲\n1,1,99999999999,1\n"},
        {"a caption longer than the table holds", QString(101, QLatin1Char('x')) + "\n1,1,1,1\n"},
        {"too many blocks", QStringLiteral("甲\n1,1,1,1\n").repeated(formedit::kMaxPastedItems + 1)},
    };
    for (const Case &c : badBlocks) {
        SCOPED_TRACE(c.name);
        // Holds a block beforehand, so that a refused text must empty the list and not just leave
        // it alone.
        readBlocks = {Block(9, 9, 9, 9)};
        EXPECT_FALSE(formedit::ParseTopWordClipText(c.text, readBlocks, error));
        EXPECT_TRUE(readBlocks.isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
    // A note takes seven lines, the two texts first and then five numbers. Each case departs in
    // one place from the lines 甲, 乙, 0, 0, 0, 1, 0, so that a refusal points to that one rule.
    Case badNotes[] = {
        {"six lines", "甲\n乙\n0\n0\n0\n1\n"},
        {"side 2", "甲\n乙\n2\n0\n0\n1\n0\n"},
        {"line 15", "甲\n乙\n0\n15\n0\n1\n0\n"},
        {"length beyond 99", "甲\n乙\n0\n0\n10000\n1\n0\n"},
        {"empty prompt", "\n乙\n0\n0\n0\n1\n0\n"},
        {"prompt longer than 20", QString(21, QLatin1Char('p')) + "\n乙\n0\n0\n0\n1\n0\n"},
        {"system flag 3", "甲\n乙\n0\n0\n0\n1\n3\n"},
        {"a decimal", "甲\n乙\n0\n0\n1.5\n1\n0\n"},
    };
    for (const Case &c : badNotes) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(formedit::ParseHeadNoteClipText(c.text, readNotes, error));
        // The two notes read above are still in the list when the first case runs, so it is that
        // case which shows the list being emptied.
        EXPECT_TRUE(readNotes.isEmpty());
    }
}
