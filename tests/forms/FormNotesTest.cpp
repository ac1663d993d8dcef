// The rules of form furniture without a window: block-text lines, note placeholders and page
// numbers, the odd/even page filter and the cells of system notes.
#include "forms/FormNotes.h"

#include <gtest/gtest.h>

namespace {

// SplitBlockText reads from the left: two backslashes in a row become one literal backslash, and a
// single one ends the line.
TEST(FormNotesTest, BlockTextSplitsAtSingleBackslashesOnly) {
    struct Case {
        QString words;
        QStringList lines;
    };
    // The C++ literals double each backslash, so the third row is A, three backslashes and B: the
    // first two give the literal one, the third splits. A trailing backslash leaves an empty last
    // line, and a null text still gives one line.
    const Case cases[] = {
        {QStringLiteral("借方\\金额"), {QStringLiteral("借方"), QStringLiteral("金额")}},
        {QStringLiteral("A\\\\B"), {QStringLiteral("A\\B")}},
        {QStringLiteral("A\\\\\\B"), {QStringLiteral("A\\"), QStringLiteral("B")}},
        {QStringLiteral("摘要"), {QStringLiteral("摘要")}},
        {QString(), {QString()}},
        {QStringLiteral("上\\"), {QStringLiteral("上"), QString()}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitBlockText(c.words), c.lines) << c.words.toStdString();
}

TEST(FormNotesTest, PlaceholdersFollowTheNoteNameAndTheTarget) {
    CNoteContext base;
    base.unitName = QStringLiteral("财政局");
    base.supervisor = QStringLiteral("李主管");
    base.operatorName = QStringLiteral("系统管理员");
    base.operatorNo = QStringLiteral("101");
    base.today = QDate(2026, 3, 5);
    base.fiscalYear = 2025;
    base.pageNumber = 2;
    base.pageCount = 5;
    struct Case {
        QString name, words;
        NoteTarget target;
        QString expected;
    };
    const NoteTarget screen = NoteTarget::Screen, print = NoteTarget::Print, pre = NoteTarget::Preprinted;
    // The note name picks the rule and the target decides whether a page number appears: 页码 fills
    // only for Print, 套打页码 only for Preprinted, and elsewhere both give an empty text. 页码2 shows
    // that a suffix keeps the rule. 主体名 ignores its own words, months and days get no leading
    // zero, and 制表人 has no rule, so its #yy stays.
    const Case cases[] = {
        {QStringLiteral("页码"), QString(), print, QStringLiteral("第 2 页")},
        {QStringLiteral("页码"), QStringLiteral("#pp/#pt"), print, QStringLiteral("2/5")},
        {QStringLiteral("页码"), QStringLiteral("#pp/#pt"), screen, QString()},
        {QStringLiteral("页码"), QString(), pre, QString()},
        {QStringLiteral("套打页码"), QString(), pre, QStringLiteral("2")},
        {QStringLiteral("套打页码"), QString(), print, QString()},
        {QStringLiteral("页码2"), QStringLiteral("共#pt页"), print, QStringLiteral("共5页")},
        {QStringLiteral("主体名"), QStringLiteral("x"), screen, QStringLiteral("财政局")},
        {QStringLiteral("主管名"), QString(), print, QStringLiteral("李主管")},
        {QStringLiteral("操作员"), QString(), screen, QStringLiteral("系统管理员(101)")},
        {QStringLiteral("当前时间"), QStringLiteral("#yy年#mm月#dd日"), screen,
         QStringLiteral("2026年3月5日")},
        {QStringLiteral("当前时间"), QStringLiteral("#fy年度 #yy#yy"), print,
         QStringLiteral("2025年度 20262026")},
        {QStringLiteral("制表人"), QStringLiteral("制表：#yy"), print, QStringLiteral("制表：#yy")},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case keeps one target from leaking into the next.
        CNoteContext context = base;
        context.target = c.target;
        EXPECT_EQ(FillNoteWords(c.name, c.words, context), c.expected)
            << c.name.toStdString() << " " << c.words.toStdString() << " " << int(c.target);
    }
    // Without a page that holds rows the codes stay.
    CNoteContext none = base;
    none.target = print;
    none.pageNumber = none.pageCount = 0;
    EXPECT_EQ(FillNoteWords(QStringLiteral("页码"), QStringLiteral("#pp"), none), QStringLiteral("#pp"));
}

TEST(FormNotesTest, PageFilterPrintsOddOrEvenPagesOfTheRange) {
    struct Case {
        int filter, from, to;
        QList<int> pages;
    };
    // Filter 0 takes all pages, 1 the odd and 2 the even ones. Parity is that of the page number,
    // not of its place in the range, so 2 to 6 with filter 1 gives 3 and 5. A range given
    // backwards stays descending.
    const Case cases[] = {
        {1, 1, 5, {1, 3, 5}}, {2, 1, 5, {2, 4}}, {2, 3, 3, {}},        {1, 3, 3, {3}},
        {0, 2, 4, {2, 3, 4}}, {1, 2, 6, {3, 5}}, {1, 5, 1, {5, 3, 1}}, {2, 5, 1, {4, 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FilteredPrintPages(c.filter, c.from, c.to), c.pages)
            << c.filter << " " << c.from << "-" << c.to;
}

TEST(FormNotesTest, PageNumbersAndNoteCells) {
    EXPECT_EQ(NotePageCount(45, 10), 5);
    EXPECT_EQ(NotePageCount(40, 10), 4);
    // Zero rows per page gives zero pages instead of a division by zero.
    EXPECT_EQ(NotePageCount(45, 0), 0);
    // Rows count from 0: 20 / 10 + 1 = 3, so row 20 opens the third page.
    EXPECT_EQ(NotePageNumber(20, 10), 3);
    // The last two digits times ten are the position and the rest is the second member: 1250 gives
    // 50 * 10 = 500 and 12.
    EXPECT_EQ(NoteLineCell(1250), (CLineCell{500, 12}));
    EXPECT_EQ(NotePosition(1250), 500);

    QList<CFormHeadNote> notes(4);
    notes[0].Set(0, 1, 1250, 1, 1, QStringLiteral("制单"), QString());
    notes[1].Set(0, 1, 810, 1, 1, QStringLiteral("审核"), QString());
    notes[2].Set(0, 0, 50, 1, 0, QStringLiteral("主体名"), QString());
    notes[3].Set(1, 0, 20, 1, 1, QStringLiteral("记账"), QString());
    const QList<QList<CLineCell>> head = NoteLinesCells(notes, false);
    ASSERT_EQ(head.size(), 2);
    EXPECT_TRUE(head[0].isEmpty()); // a free note takes no cell
    EXPECT_EQ(head[1], (QList<CLineCell>{{500, 12}, {100, 8}}));
    EXPECT_EQ(NoteLinesCells(notes, true), (QList<QList<CLineCell>>{{{200, 0}}}));
}

} // namespace
