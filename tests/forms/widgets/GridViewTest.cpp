// The grid view driven by real keys and clicks, offscreen, over an in-memory form: typing
// Chinese and GBK limits, caret positions, navigation, undo and redo, copy and paste of blocks,
// deleting rows, boundary drags, and drawing to an image and printing to a PDF and a fake
// printer.
#include "forms/widgets/TqFormView.h"

#include "platform/message/MessageService.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/ModalDialog.h"
#include "platform/text/GbkText.h"
#include "ui/widgets/CalculatorDlg.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A three-column form kept in memory: a text column of at most 8 bytes, a number column and a
// free text column; one head line with two cells and one foot line with one.
class MemoryGridView : public CTqFormView {
public:
    QList<QStringList> rows;
    QStringList head = {"", ""}, foot = {""};
    QStringList patterns = {"MDBSTRING", "NUMBER", "MDBSTRING"};
    QList<int> limits = {8, 10, 0};
    QStringList commits;
    int startRows = 3;

    void DefineLayout() override {
        m_nMarginLeft = m_nMarginTop = m_nMarginRight = 10;
        m_nMarginBottom = 20;
        m_bFullHeightColumnLines = true;
        if (rows.isEmpty())
            for (int r = 0; r < startRows; ++r)
                rows.append({"", "", ""});
        SetLayout(int(rows.size()), 1, 1, 1, 1);
        SetColumnWidths({10, 12, 16});
        SetLineCells("HEAD", 0, {{100, 14}, {600, 14}});
        SetLineCells("FOOT", 0, {{100, 10}});
    }
    void GetCellInfo(int row, int col, const QString &region, QString &text, QString &pattern, int &size1,
                     int &size2, bool) override {
        size2 = 2;
        if (region == "TEXT") {
            text = rows.value(row).value(col);
            pattern = patterns.value(col);
            size1 = limits.value(col);
            return;
        }
        text = (region == "HEAD" ? head : foot).value(col);
        pattern = "STRING";
        size1 = 0;
    }
    void SetCellText(int row, int col, const QString &region, const QString &text) override {
        if (region == "TEXT" && row < rows.size())
            rows[row][col] = text;
        else if (region == "HEAD")
            head[col] = text;
        else if (region == "FOOT")
            foot[col] = text;
    }
    void AddRows(int n) override {
        for (int i = 0; i < n; ++i)
            rows.append({"", "", ""});
        for (int i = 0; i < -n && rows.size() > 1; ++i)
            rows.removeLast();
    }
    void InsertDeleteRows(int row, int lastOldRow, int count) override {
        for (int i = 0; i < count; ++i)
            rows.move(lastOldRow + 1 + i, row + i);
    }
    void CommitCellEdit(const QString &text, int row, int col, const QString &region) override {
        commits
            << QStringLiteral("%1:%2,%3=%4").arg(region, QString::number(row), QString::number(col), text);
    }
    void DrawCell(CGridDC &dc, int row, int col, const QString &region) override {
        QString text, pattern;
        int s1 = 0, s2 = 0;
        GetCellInfo(row, col, region, text, pattern, s1, s2, false);
        DrawCellText(dc, row, col, region, text, col == 1 && region == "TEXT" ? "RIGHT" : "LEFT");
    }
    void DrawBody(CGridDC &dc) override {
        DrawAlignedText(0, dc, QStringLiteral("收支明细表"), "MID", "TOPIC");
        const char *captions[] = {"摘要", "金额", "备注"};
        for (int c = 0; c < 3; ++c)
            DrawCellText(dc, 0, c, "FORMHEAD", QString::fromUtf8(captions[c]), "MID");
    }
    QString GetCellCaption(int, int col, const QString &region) override {
        const char *captions[] = {"摘要", "金额", "备注"};
        return region == "TEXT" && col >= 0 && col < 3 ? QString::fromUtf8(captions[col]) : QString();
    }
    QString Row(int r) const { return rows.value(r).join('|'); }
};

class GridViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGridViewResources();
        CCalculatorDlg::Register();
    }
    // A view shown offscreen with fixed metrics (the 14-pixel table font: "T" is 7 wide).
    std::unique_ptr<MemoryGridView> MakeView(int rows = 3, bool editable = true) {
        auto view = std::make_unique<MemoryGridView>();
        view->startRows = rows;
        view->SetMetrics(&m_metrics);
        view->InitFromAppSettings();
        view->m_bEditable = editable;
        view->resize(640, 480);
        view->show();
        view->UpdateScrollSizes(true);
        view->setFocus();
        view->activateWindow();
        QApplication::processEvents();
        return view;
    }
    // The centre of a table cell in window coordinates.
    static QPoint CellCentre(MemoryGridView &v, int row, int col, const QString &region = "TEXT") {
        const QRect r = v.GetCellRect(row, col, region);
        return QPoint(r.center().x() - v.m_nScrollX, r.center().y() - v.m_nScrollRow);
    }
    // Typed characters as the keyboard or an input method delivers them (QTest's key clicks
    // carry Latin-1 only).
    static void Type(MemoryGridView &v, const QString &text) {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&v, &press);
        }
    }

    CFixedFormMetrics m_metrics;
};

TEST_F(GridViewTest, TypingChineseInsertsBothBytesAndRespectsTheGbkLimit) {
    auto v = MakeView();
    // The two bytes of 中 (D6 D0): nothing after the first, the character after the second.
    v->OnChar(0xD6);
    EXPECT_EQ(v->rows[0][0], "");
    v->OnChar(0xD0);
    EXPECT_EQ(v->rows[0][0], QString::fromUtf8("中"));
    EXPECT_EQ(v->m_nCaret, 2);
    Type(*v, QString::fromUtf8("文ab"));
    EXPECT_EQ(v->rows[0][0], QString::fromUtf8("中文ab"));
    // 8 bytes are full: a ninth is refused and nothing changes.
    Type(*v, QString::fromUtf8("cd"));
    EXPECT_EQ(v->rows[0][0], QString::fromUtf8("中文abcd"));
    Type(*v, "e");
    EXPECT_EQ(v->rows[0][0], QString::fromUtf8("中文abcd"));
    EXPECT_EQ(v->m_nCaret, 8);
    // Left steps over whole characters; Backspace removes both bytes of one.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(v.get(), Qt::Key_Left);
    EXPECT_EQ(v->m_nCaret, 4);
    QTest::keyClick(v.get(), Qt::Key_Left);
    EXPECT_EQ(v->m_nCaret, 2);
    QTest::keyClick(v.get(), Qt::Key_Backspace);
    EXPECT_EQ(v->rows[0][0], QString::fromUtf8("文abcd"));
    EXPECT_EQ(v->m_nCaret, 0);
    QTest::keyClick(v.get(), Qt::Key_Delete);
    EXPECT_EQ(v->rows[0][0], "abcd");
    EXPECT_TRUE(v->m_bModified);
    // A number cell: 。 becomes a point, letters are refused.
    QTest::keyClick(v.get(), Qt::Key_Tab);
    Type(*v, QString::fromUtf8("12。5x"));
    EXPECT_EQ(v->rows[0][1], "12.5");
    // A read-only view takes nothing.
    auto ro = MakeView(3, false);
    Type(*ro, "abc");
    EXPECT_EQ(ro->rows[0][0], "");
}

TEST_F(GridViewTest, TheCaretStandsAfterTheCharactersBeforeIt) {
    auto v = MakeView();
    Type(*v, QString::fromUtf8("a中b"));
    const int start = v->GetColumnX(0, false, "TEXT", 0, true);
    const int top = v->GetRowY(0, v->ScreenDC(), "TEXT");
    // Fixed metrics: 7 pixels for a single-byte character, 14 for a Chinese one.
    struct Case {
        int key, caret, x;
    } cases[] = {{0, 4, 28},           {Qt::Key_Left, 3, 21}, {Qt::Key_Left, 1, 7},  {Qt::Key_Left, 0, 0},
                 {Qt::Key_End, 4, 28}, {Qt::Key_Home, 0, 0},  {Qt::Key_Right, 1, 7}, {Qt::Key_Right, 3, 21}};
    for (const Case &c : cases) {
        if (c.key)
            QTest::keyClick(v.get(), Qt::Key(c.key));
        EXPECT_EQ(v->m_nCaret, c.caret) << c.key;
        EXPECT_EQ(v->CaretPosition(), QPoint(start + c.x, top)) << c.key;
    }
    // A click between 中 and b puts the caret there.
    QTest::keyClick(v.get(), Qt::Key_Down);
    QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, QPoint(start + 22, top + 3));
    EXPECT_EQ(v->m_nCurRow, 0);
    EXPECT_EQ(v->m_nCaret, 3);
}

// Text selected in a cell goes whole on Backspace as on Delete, as in any edit field, in one step
// that Ctrl+Z takes back; without a selection each removes one character.
TEST_F(GridViewTest, BackspaceAndDeleteRemoveTheTextSelectedInACell) {
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        SCOPED_TRACE(key);
        auto v = MakeView();
        Type(*v, QString::fromUtf8("ab中ef"));
        QTest::keyClick(v.get(), Qt::Key_Left);
        QTest::keyClick(v.get(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(v.get(), Qt::Key_Left, Qt::ShiftModifier); // 中e selected
        QTest::keyClick(v.get(), key);
        EXPECT_EQ(v->rows[0][0], "abf");
        EXPECT_EQ(v->m_nCaret, 2);
        QTest::keyClick(v.get(), key);
        EXPECT_EQ(v->rows[0][0], key == Qt::Key_Backspace ? "af" : "ab");
        QTest::keyClick(v.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(v.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(v->rows[0][0], QString::fromUtf8("ab中ef"));
    }
}

// Tab and Shift+Tab enter the next and the cell before alone, so that typing and Backspace work
// there at once; Shift+Tab selects no range of cells.
TEST_F(GridViewTest, TabAndShiftTabEnterTheCellReadyForTyping) {
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int col;
    } cases[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier, 2},
                 {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto v = MakeView();
        QTest::keyClick(v.get(), Qt::Key_Tab);
        QTest::keyClick(v.get(), c.key, c.modifiers);
        EXPECT_EQ(v->m_nCurCol, c.col);
        EXPECT_FALSE(v->HasSelection());
        Type(*v, "7a");
        EXPECT_EQ(v->rows[0][c.col], "7a");
        QTest::keyClick(v.get(), Qt::Key_Backspace);
        EXPECT_EQ(v->rows[0][c.col], "7");
    }
}

TEST_F(GridViewTest, KeysMoveBetweenCellsLinesAndRegions) {
    auto v = MakeView(2);
    // Enter on the last cell of a line goes to the first cell of the next line.
    QTest::keyClick(v.get(), Qt::Key_Return);
    QTest::keyClick(v.get(), Qt::Key_Return);
    EXPECT_EQ(v->m_nCurCol, 2);
    QTest::keyClick(v.get(), Qt::Key_Return);
    EXPECT_EQ(std::make_pair(v->m_nCurRow, v->m_nCurCol), std::make_pair(1, 0));
    // Down on the empty last row goes to the foot line; with a value it appends a row first.
    QTest::keyClick(v.get(), Qt::Key_Down);
    EXPECT_EQ(v->m_szCurRegion, "FOOT");
    QTest::keyClick(v.get(), Qt::Key_Up);
    EXPECT_EQ(v->m_szCurRegion, "TEXT");
    EXPECT_EQ(v->m_nCurRow, 1);
    Type(*v, "x");
    QTest::keyClick(v.get(), Qt::Key_Down);
    EXPECT_EQ(v->m_nRows, 3);
    EXPECT_EQ(v->rows.size(), 3);
    EXPECT_EQ(v->m_nCurRow, 2);
    // Leaving the changed cell reported its finished value once.
    EXPECT_EQ(v->commits, QStringList({"TEXT:1,0=x"}));
    // Up from row 0 goes to the head line, keeping the column within its cells.
    QTest::keyClick(v.get(), Qt::Key_Tab, Qt::NoModifier);
    QTest::keyClick(v.get(), Qt::Key_Tab, Qt::NoModifier);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(v.get(), Qt::Key_Up);
    EXPECT_EQ(v->m_szCurRegion, "HEAD");
    EXPECT_EQ(v->m_nCurCol, 1);
    QTest::keyClick(v.get(), Qt::Key_Down);
    EXPECT_EQ(v->m_szCurRegion, "TEXT");
    EXPECT_EQ(v->m_nCurRow, 0);
    // Ctrl+End and Ctrl+Home.
    QTest::keyClick(v.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(std::make_pair(v->m_nCurRow, v->m_nCurCol), std::make_pair(2, 2));
    QTest::keyClick(v.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(std::make_pair(v->m_nCurRow, v->m_nCurCol), std::make_pair(0, 0));
}

TEST_F(GridViewTest, UndoRestoresTypingStepByStepAndRedoReplaysIt) {
    auto v = MakeView();
    Type(*v, QString::fromUtf8("1中3"));
    QTest::keyClick(v.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v->rows[0][0], QString::fromUtf8("1中"));
    QTest::keyClick(v.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v->rows[0][0], "1");
    QTest::keyClick(v.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(v->rows[0][0], QString::fromUtf8("1中"));
    EXPECT_EQ(v->m_nCaret, 3);
    // Undo brings the cell back as current, also from elsewhere.
    QTest::keyClick(v.get(), Qt::Key_Down);
    QTest::keyClick(v.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v->rows[0][0], "1");
    EXPECT_EQ(v->m_nCurRow, 0);
    // Typing after an undo empties the redo stack.
    Type(*v, "9");
    EXPECT_TRUE(v->m_redo.isEmpty());
    EXPECT_FALSE(v->QueryCommandState(57644).IsEnabled());
    EXPECT_TRUE(v->QueryCommandState(platform::ID_EDIT_UNDO).IsEnabled());
}

TEST_F(GridViewTest, EscGivesTheCellBackTheTextItHadWhenItWasEntered) {
    auto v = MakeView(3);
    v->rows = {{"abc", "45000", ""}, {"x", "9", ""}, {"", "", ""}};
    QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, CellCentre(*v, 2, 2));
    v->commits.clear();
    struct Case {
        int row, col;
        const char *typed;
        QString afterTyping;
        QString entered;
    } cases[] = {
        {0, 1, "9", "450009", "45000"}, // typing into a full amount adds to it; Esc takes it back
        {0, 0, "de", "abcde", "abc"},
        {1, 0, "yz", "xyz", "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, CellCentre(*v, c.row, c.col));
        QTest::keyClick(v.get(), Qt::Key_End);
        Type(*v, c.typed);
        ASSERT_EQ(v->rows[c.row][c.col], c.afterTyping);
        QTest::keyClick(v.get(), Qt::Key_Escape);
        EXPECT_EQ(v->rows[c.row][c.col], c.entered);
        EXPECT_EQ(v->m_nCaret, platform::GbkLength(c.entered));
        // Leaving the cell reports no change; a click elsewhere keeps the restored text.
        QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, CellCentre(*v, 2, 2));
        EXPECT_EQ(v->rows[c.row][c.col], c.entered);
    }
    EXPECT_TRUE(v->commits.isEmpty()) << v->commits.join('\n').toStdString();

    // The restore is a step of its own: Ctrl+Z brings the typed text back.
    QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, CellCentre(*v, 1, 1));
    QTest::keyClick(v.get(), Qt::Key_End);
    Type(*v, "1");
    QTest::keyClick(v.get(), Qt::Key_Escape);
    EXPECT_EQ(v->rows[1][1], "9");
    QTest::keyClick(v.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v->rows[1][1], "91");
    // A cell left with its new text enters with it: Esc then keeps it.
    QTest::keyClick(v.get(), Qt::Key_Down);
    QTest::keyClick(v.get(), Qt::Key_Up);
    QTest::keyClick(v.get(), Qt::Key_Escape);
    EXPECT_EQ(v->rows[1][1], "91");
}

TEST_F(GridViewTest, CopyAndPasteBlocksThroughTheClipboard) {
    auto v = MakeView(4);
    v->rows = {{"a1", "1", "x1"}, {"a2", "2", "x2"}, {"a3", "3", "x3"}, {"", "", ""}};
    v->update();
    // Select rows 0-1 over all three columns with the mouse and copy.
    QTest::mousePress(v.get(), Qt::LeftButton, Qt::NoModifier, CellCentre(*v, 0, 0));
    QTest::mouseMove(v.get(), CellCentre(*v, 1, 2));
    QTest::mouseRelease(v.get(), Qt::LeftButton, Qt::NoModifier, CellCentre(*v, 1, 2));
    EXPECT_EQ(std::make_pair(v->m_nAnchorRow, v->m_nAnchorCol), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(v->m_nCurRow, v->m_nCurCol), std::make_pair(1, 2));
    QTest::keyClick(v.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(platform::GetClipboardString(platform::CF_TEXT).value_or(""), "a1\t1\tx1\na2\t2\tx2\n");
    // At column 0 of a three-column table the two rows are inserted before the current row.
    QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, CellCentre(*v, 2, 0));
    QTest::keyClick(v.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v->m_nRows, 6);
    EXPECT_EQ(v->Row(2), "a1|1|x1");
    EXPECT_EQ(v->Row(3), "a2|2|x2");
    EXPECT_EQ(v->Row(4), "a3|3|x3");
    EXPECT_EQ(v->m_nCurRow, 4);
    // At column 1 it overwrites two rows from column 1, the third column has no room; a value
    // that fails its pattern (a text in the number column) is skipped.
    platform::SetClipboardString(platform::CF_TEXT, "7\tq\tlost\nbad\tr\tlost\n");
    QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, CellCentre(*v, 0, 1));
    QTest::keyClick(v.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v->Row(0), "a1|7|q");
    EXPECT_EQ(v->Row(1), "a2|2|r");
    EXPECT_EQ(v->m_nRows, 6);
    // Tabs without a line feed paste nothing; a single value goes in at the caret.
    platform::SetClipboardString(platform::CF_TEXT, "p\tq");
    QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, CellCentre(*v, 5, 2));
    QTest::keyClick(v.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v->Row(5), "||");
    platform::SetClipboardString(platform::CF_TEXT, QString::fromUtf8("中文"));
    QTest::keyClick(v.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v->rows[5][2], QString::fromUtf8("中文"));
    EXPECT_EQ(v->m_nCaret, 4);
    // Text selected inside a cell copies its bytes.
    QTest::keyClick(v.get(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(v.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(platform::GetClipboardString(platform::CF_TEXT).value_or(""), QString::fromUtf8("文"));
}

// What a cell cannot take, typed or pasted, leaves it as it was (the selected text included) and
// the operator hears why; what fits replaces the selection as before.
TEST_F(GridViewTest, WhatACellCannotTakeLeavesItAsItWasAndIsSaid) {
    enum Action { PasteOne, TypeKeys, PasteRows };
    struct Case {
        int col;
        const char *before;
        bool selectAll;
        Action action;
        const char *input;
        const char *after;   // the row when the action is PasteRows, else the cell
        const char *message; // part of the one message shown; nullptr: none
    };
    const Case cases[] = {
        // Col 0 "摘要" holds 8 GBK bytes: a Chinese character takes two.
        {0, "旧摘要", true, PasteOne, "一二三四五", "旧摘要",
         "“摘要”最多8个字节（一个汉字占两个字节），现有10个字节"},
        {0, "旧摘要", false, PasteOne, "ab", "旧摘要ab", nullptr},
        {0, "旧摘要", false, PasteOne, "abc", "旧摘要", "现有9个字节"},
        {0, "旧摘要", true, PasteOne, "新摘要ab", "新摘要ab", nullptr},
        {1, "12.5", true, PasteOne, "abc", "12.5", "粘贴的内容“abc”不符合“金额”的输入要求"},
        {0, "abcdefgh", false, TypeKeys, "i", "abcdefgh", "“摘要”最多8个字节"},
        {0, "abcdefg", false, TypeKeys, "中", "abcdefg", "现有9个字节"},
        {0, "旧摘要", true, TypeKeys, "x", "x", nullptr},
        {1, "12.5", true, TypeKeys, "x", "12.5", nullptr},
        // A block: the values that fit go in, the one too long stays out and is named.
        {0, "旧摘要", false, PasteRows, "一二三四五\t7\n", "旧摘要|7|", "“摘要”最多8个字节"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " <- " + c.input);
        auto v = MakeView();
        v->rows[0][c.col] = QString::fromUtf8(c.before);
        QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, CellCentre(*v, 0, c.col));
        QTest::keyClick(v.get(), Qt::Key_End);
        if (c.selectAll)
            QTest::keyClick(v.get(), Qt::Key_Home, Qt::ShiftModifier);
        if (c.action == PasteRows)
            QTest::keyClick(v.get(), Qt::Key_Home);
        platform::ScriptedMessageBoxes boxes;
        if (c.action == TypeKeys) {
            Type(*v, QString::fromUtf8(c.input));
        } else {
            platform::SetClipboardString(platform::CF_TEXT, QString::fromUtf8(c.input));
            if (c.action == PasteRows)
                QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, CellCentre(*v, 0, 0));
            QTest::keyClick(v.get(), Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(c.action == PasteRows ? v->Row(0) : v->rows[0][c.col], QString::fromUtf8(c.after));
        if (c.message) {
            ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join('\n').toStdString();
            EXPECT_TRUE(boxes.Texts()[0].contains(QString::fromUtf8(c.message)))
                << boxes.Texts()[0].toStdString();
        } else {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
        }
        // A refused paste or key leaves the selection as it was: it is still there to be replaced.
        if (c.message && c.selectAll) {
            EXPECT_NE(v->m_nAnchorCaret, v->m_nCaret);
        }
    }
}

TEST_F(GridViewTest, DeletingRangesEmptiesCellsOrDropsWholeRows) {
    auto v = MakeView(4);
    v->rows = {{"a", "1", "x"}, {"b", "2", "y"}, {"c", "3", "z"}, {"d", "4", "w"}};
    // Columns 1-2 of rows 0-1: emptied, the rows stay.
    v->SetCurrentCell(0, 1, 0, "TEXT");
    v->m_bExtendSelection = true;
    v->SetCurrentCell(1, 2, 0, "TEXT");
    v->m_bExtendSelection = false;
    v->ExecuteCommand(43007);
    EXPECT_EQ(v->Row(0), "a||");
    EXPECT_EQ(v->Row(1), "b||");
    EXPECT_EQ(v->m_nRows, 4);
    // A click on the row selector of row 1 and Shift+click on row 2's: whole rows go.
    const QPoint left1(3, CellCentre(*v, 1, 0).y()), left2(3, CellCentre(*v, 2, 0).y());
    QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, left1);
    QTest::mouseClick(v.get(), Qt::LeftButton, Qt::ShiftModifier, left2);
    EXPECT_EQ(v->m_nAnchorRow, 1);
    EXPECT_EQ(v->m_nCurRow, 2);
    v->ExecuteCommand(43007);
    EXPECT_EQ(v->m_nRows, 2);
    EXPECT_EQ(v->Row(0), "a||");
    EXPECT_EQ(v->Row(1), "d|4|w");
    EXPECT_EQ(v->m_nCurRow, 1);
    // All rows selected (Ctrl+A): one row always remains.
    QTest::keyClick(v.get(), Qt::Key_A, Qt::ControlModifier);
    v->ExecuteCommand(43007);
    EXPECT_EQ(v->m_nRows, 1);
    EXPECT_EQ(v->Row(0), "||");
}

TEST_F(GridViewTest, DraggingBoundariesChangesColumnWidthsAndTheRowSpacing) {
    auto v = MakeView();
    const int e = v->GetCharWidth("TEXT", false);
    const CGridDC dc = v->ScreenDC();
    const int y = CellCentre(*v, 0, 0).y();
    const int x = v->GetColumnLineX(1, false, "TEXT", 0);
    // 3.5 characters to the right: 3 characters wider.
    QTest::mousePress(v.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    EXPECT_EQ(v->m_nMouseState, 2);
    QTest::mouseMove(v.get(), QPoint(x + e * 7 / 2, y));
    QTest::mouseRelease(v.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x + e * 7 / 2, y));
    EXPECT_EQ(v->m_colWidths[0], 13);
    EXPECT_EQ(v->m_nMouseState, 0);
    // The row boundary dragged far up: the spacing stops at 3 pixels.
    const int lineY = v->GetRegionLineY(1, dc, "TEXT");
    const QPoint start(CellCentre(*v, 0, 1).x(), lineY);
    QTest::mousePress(v.get(), Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(v->m_szDragKind, "TEXTV");
    QTest::mouseRelease(v.get(), Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 40));
    EXPECT_EQ(v->GetRowSpacing(false), 3);
    EXPECT_EQ(v->m_page.PageRow, 15);
}

TEST_F(GridViewTest, ScrollingByRowsKeepsTheCurrentRowInView) {
    auto v = MakeView(200);
    const int n = v->GetRowsPerPage(false);
    ASSERT_GT(n, 4);
    QTest::keyClick(v.get(), Qt::Key_PageDown);
    EXPECT_EQ(v->m_nScrollRow, n);
    EXPECT_EQ(v->m_nCurRow, n);
    QTest::keyClick(v.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v->m_nScrollRow, 200 - n);
    EXPECT_EQ(v->m_nCurRow, 199);
    // The thumb dragged past the end stops at the last page.
    v->OnVScroll(CFormLayout::SB_THUMBTRACK, 500);
    EXPECT_EQ(v->m_nScrollRow, 200 - n);
    v->SetCurrentCell(10, 0, 0, "TEXT");
    v->EnsureCurrentCellVisible();
    EXPECT_LE(v->m_nScrollRow, 10);
    EXPECT_GT(v->m_nScrollRow + n, 10);
    // A click lands on the row shown there.
    QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, CellCentre(*v, v->m_nScrollRow + 2, 1));
    EXPECT_EQ(v->m_nCurRow, v->m_nScrollRow + 2);
}

TEST_F(GridViewTest, AFewRowsMoreThanTheWindowHoldsShowTheVerticalBar) {
    const auto sized = [this](int rows, int width) {
        auto v = MakeView(rows);
        v->resize(width, 300);
        v->UpdateScrollSizes(true);
        return v;
    };
    // The widths around the table's own: from no horizontal bar, through the band where only the
    // vertical bar's room makes the horizontal one appear, to both bars always.
    const int table = sized(1, 100)->GetPageSize(false).width();
    const int bar = sized(1, 100)->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int width : {table + bar + 1, table + bar, table + bar / 2, table + 1, table, table - 1}) {
        const int n = sized(1, width)->GetRowsPerPage(false);
        ASSERT_GT(n, 1);
        for (int rows : {n, n + 1, n + 2, n + 3}) {
            auto v = sized(rows, width);
            SCOPED_TRACE(
                QStringLiteral("width %1, table %2, %3 rows").arg(width).arg(table).arg(rows).toStdString());
            const int perPage = v->GetRowsPerPage(false);
            EXPECT_EQ(v->IsScrollBarShown(Qt::Vertical), rows > perPage);
            EXPECT_EQ(v->GetScrollLimit().y(), std::max(0, rows - perPage));
            // The bottom shows the last row.
            QTest::keyClick(v.get(), Qt::Key_End, Qt::ControlModifier);
            EXPECT_EQ(v->m_nCurRow, rows - 1);
            EXPECT_GE(v->m_nScrollRow + perPage, rows);
        }
    }
}

TEST_F(GridViewTest, TheCalculatorSumsTheSelectedNumbersAndSendsItsResult) {
    auto v = MakeView(3);
    v->rows = {{"", "1,000.50", ""}, {"", "abc", ""}, {"", "2", ""}};
    v->SetCurrentCell(0, 1, 0, "TEXT");
    v->m_bExtendSelection = true;
    v->SetCurrentCell(2, 1, 0, "TEXT");
    v->m_bExtendSelection = false;
    QString shown;
    platform::ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &dlg) {
        auto &calc = static_cast<CCalculatorDlg &>(dlg);
        shown = calc.m_editExpression->toPlainText();
        calc.OnSend();
    });
    QTest::keyClick(v.get(), Qt::Key_F12);
    EXPECT_EQ(shown, "1000.50+2");
    EXPECT_EQ(v->rows[2][1], "1002.5");
    // The result can be undone.
    QTest::keyClick(v.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v->rows[2][1], "2");
}

// Renders a small form to a PNG and prints it to a PDF and to the fake printer; with the
// environment variable TQ_GRID_OUTPUT set the PNG and PDF are kept in that folder to be looked at.
TEST_F(GridViewTest, DrawsTheFormAndPrintsItPageByPage) {
    auto v = MakeView(45);
    for (int r = 0; r < 45; ++r)
        v->rows[r] = {QStringLiteral("第%1行").arg(r), QString::number(r * 10.5, 'f', 2),
                      QStringLiteral("备注")};
    v->head = {QString::fromUtf8("单位：财务科"), QString::fromUtf8("2026年12月")};
    v->foot = {QString::fromUtf8("制表：张三")};
    v->SetCurrentCell(1, 0, 0, "TEXT");
    v->m_bExtendSelection = true;
    v->SetCurrentCell(2, 1, 0, "TEXT");
    v->m_bExtendSelection = false;
    QTemporaryDir temp;
    const QString keep = QProcessEnvironment::systemEnvironment().value("TQ_GRID_OUTPUT");
    const QString folder = keep.isEmpty() ? temp.path() : keep;
    const QImage image = v->RenderToImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(folder + "/grid.png"));
    // The frame line lies where the layout put it.
    const CGridDC dc = v->ScreenDC();
    const int frameY = v->GetRegionLineY(0, dc, "FORMHEAD");
    EXPECT_EQ(QColor(image.pixel(v->GetColumnX(1, false, "TEXT", 0, true), frameY)), QColor(Qt::black));
    // The selected cells but the current one are inverted: white paper shows black.
    const QRect selected = v->GetCellRect(1, 1, "TEXT");
    EXPECT_EQ(QColor(image.pixel(selected.left() + 2, selected.bottom() - 1)), QColor(Qt::black));
    const QRect current = v->GetCellRect(2, 1, "TEXT");
    EXPECT_EQ(QColor(image.pixel(current.right() - 2, current.bottom() - 1)), QColor(Qt::white));

    // The fake printer: 600 dots per inch, 5 mm unprintable; the left margin of 4 mm is too small.
    const std::shared_ptr<platform::Printer> pdfPrinter = platform::FindPrinter(platform::PdfPrinterName());
    ASSERT_NE(pdfPrinter, nullptr);
    auto fake = std::make_shared<platform::FakePrinter>();
    platform::ScopedPrinters printers({fake});
    CTqFormView::PrinterSelection().SetPrinter(fake);
    v->m_page.PageLeft = 40;
    platform::ScriptedMessageBoxes boxes;
    platform::ScriptedPrintDialogs printDialogs;
    v->PrintForm(true, false);
    EXPECT_EQ(boxes.Texts(), QStringList({QString::fromUtf8("左边纸边距太小！")}));
    const int perPage = v->GetRowsPerPage(true);
    ASSERT_EQ(fake->Documents().size(), 1);
    const auto &pages = fake->Documents().first().pages;
    ASSERT_EQ(pages.size(), (45 - 1) / perPage + 1);
    const QStringList last = pages.last().Texts();
    EXPECT_TRUE(last.contains(QStringLiteral("第44行")));
    EXPECT_FALSE(last.contains(QStringLiteral("第0行")));
    EXPECT_TRUE(last.contains(QString::fromUtf8("制表：张三")));
    EXPECT_TRUE(pages.first().Texts().contains(QString::fromUtf8("收支明细表")));

    // A PDF through the print dialog's file.
    v->m_page.PageLeft = 200;
    platform::ScopedPrinters pdf({pdfPrinter});
    CTqFormView::PrinterSelection().Clear();
    platform::ScriptedPrintDialogs toFile;
    toFile.Ok(0, 0, folder + "/grid.pdf");
    v->PrintForm(false, false);
    QFile file(folder + "/grid.pdf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    CTqFormView::PrinterSelection().Clear();
}

TEST_F(GridViewTest, PrintingIsRefusedWithoutAPrinterOrWhenNoRowFits) {
    auto v = MakeView(3);
    {
        platform::ScopedPrinters none({});
        CTqFormView::PrinterSelection().Clear();
        platform::ScriptedMessageBoxes boxes;
        v->PrintForm(true, false);
        EXPECT_EQ(boxes.Texts(), QStringList({QString::fromUtf8("未安装打印机！")}));
    }
    auto fake = std::make_shared<platform::FakePrinter>();
    platform::ScopedPrinters printers({fake});
    CTqFormView::PrinterSelection().SetPrinter(fake);
    v->m_page.PageRow = 30000;
    platform::ScriptedMessageBoxes boxes;
    v->PrintForm(true, false);
    EXPECT_EQ(boxes.Texts(), QStringList({QString::fromUtf8("行距太大，或纸张太小！")}));
    EXPECT_TRUE(fake->Documents().isEmpty());
    CTqFormView::PrinterSelection().Clear();
}

} // namespace
