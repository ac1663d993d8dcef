// The second and third grid-view levels driven by real keys, clicks and print runs, offscreen,
// over a form kept in memory with a definition: the notes' layout, find and replace, pasting
// into many cells, filling a column, blank rows, the context menu, the odd/even page filter,
// page-number notes and printing onto pre-printed forms.
#include "forms/widgets/ThirdView.h"

#include "app/LoginSession.h"
#include "forms/widgets/FindReplaceDlg.h"
#include "forms/widgets/PageFonts.h"
#include "platform/message/MessageService.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/DaysSpanned.h"
#include "tests/support/YearFileFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three columns: a text of at most 8 bytes, a text of at most 4 bytes and a number. Two
// column-header lines with blocks, head notes on two lines (one a system note that becomes a
// cell) and foot notes with page numbers.
class MemoryThirdView : public CThirdView {
public:
    CFormDefinition def;
    QList<QStringList> rows;
    QStringList patterns = {"MDBSTRING", "MDBSTRING", "NUMBER"};
    QList<int> limits = {8, 4, 10};
    QSet<QPair<int, int>> locked;
    QSet<int> disabledCommands;
    struct Drawn {
        bool printing;
        int firstRow;
        QString text;
    };
    QList<Drawn> drawn;

    using CThirdView::OnInitialUpdate;

    MemoryThirdView() {
        def.sFna = QStringLiteral("收入明细表");
        def.nFlag = 7;
        def.nForm = 2;
        def.nTopNum = 2;
        def.m_columns = QList<CFormColumn>(3);
        def.m_topWords = QList<CFormTopWord>(4);
        def.m_topWords[0].Set(1, 1, 1, 2, QStringLiteral("项目\\名称"));
        def.m_topWords[1].Set(2, 1, 3, 1, QStringLiteral("金额"));
        def.m_topWords[2].Set(2, 2, 2, 2, QStringLiteral("借\\\\贷"));
        def.m_topWords[3].Set(3, 2, 3, 2, QStringLiteral("累计"));
        def.m_headNotes = QList<CFormHeadNote>(6);
        def.m_headNotes[0].Set(0, 0, 5, 0, 0, QStringLiteral("编制"), QStringLiteral("编制单位：财务科"));
        def.m_headNotes[1].Set(0, 0, 70, 0, 0, QStringLiteral("当前时间"), QStringLiteral("#yy年#mm月"));
        def.m_headNotes[2].Set(0, 1, 1250, 1, 1, QStringLiteral("制单"), QString());
        def.m_headNotes[3].Set(1, 0, 45, 0, 0, QStringLiteral("页码"), QStringLiteral("第#pp页 共#pt页"));
        def.m_headNotes[4].Set(1, 0, 90, 1, 0, QStringLiteral("套打页码"), QString());
        def.m_headNotes[5].Set(1, 0, 5, 1, 0, QStringLiteral("审核"), QStringLiteral("审核：王五"));
    }
    CFormDefinition *GetFormDefinition() override { return &def; }
    void DefineLayout() override {
        m_nRows = int(rows.size());
        CThirdView::DefineLayout();
        SetColumnWidthArray({10, 10, 10});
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
        text = region == "HEAD" ? QStringLiteral("制单：张三") : QString();
        pattern = "STRING";
        size1 = 0;
    }
    void SetCellText(int row, int col, const QString &region, const QString &text) override {
        if (region == "TEXT" && row < rows.size())
            rows[row][col] = text;
    }
    bool CanEditCell(int row, int col, const QString &region) override {
        return region == "TEXT" && !locked.contains({row, col});
    }
    void AddRows(int n) override {
        for (int i = 0; i < n; ++i)
            rows.append({"", "", ""});
    }
    void InsertDeleteRows(int row, int lastOldRow, int count) override {
        for (int i = 0; i < count; ++i)
            rows.move(lastOldRow + 1 + i, row + i);
    }
    void DrawCell(CGridDC &dc, int row, int col, const QString &region) override {
        QString text, pattern;
        int s1 = 0, s2 = 0;
        GetCellInfo(row, col, region, text, pattern, s1, s2, false);
        if (region == "TEXT")
            CTqFormView::DrawCellText(dc, row, col, region, text, "LEFT");
        else
            DrawCellText(row, col, dc, text, "LEFT", region, 0);
    }
    void DrawCellText(int line, int position, CGridDC &dc, const QString &s, const QString &align,
                      const QString &region, int yOffset) override {
        drawn.append({dc.printing, dc.firstRow, s});
        CThirdView::DrawCellText(line, position, dc, s, align, region, yOffset);
    }
    using CThirdView::DrawCellText;
    bool IsCommandEnabled(int id) override { return !disabledCommands.contains(id); }
    int enterCalls = 0;
    bool enterHandled = false;
    bool OnEnterKey() override {
        ++enterCalls;
        return enterHandled;
    }
    QStringList Column(int col) const {
        QStringList values;
        for (const QStringList &row : rows)
            values << row.value(col);
        return values;
    }
};

class ThirdViewTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterGridViewResources(); }
    void TearDown() override { CTqFormView::PrinterSelection().Clear(); }

    std::unique_ptr<MemoryThirdView> MakeView(QList<QStringList> rows, bool editable = true) {
        auto view = std::make_unique<MemoryThirdView>();
        view->rows = std::move(rows);
        view->SetMetrics(&m_metrics);
        view->OnInitialUpdate();
        view->m_bEditable = editable;
        view->resize(720, 520);
        view->show();
        view->UpdateScrollSizes(true);
        view->setFocus();
        view->activateWindow();
        QApplication::processEvents();
        return view;
    }
    static QList<QStringList> Rows(int n) {
        QList<QStringList> rows;
        for (int r = 0; r < n; ++r)
            rows.append({QStringLiteral("第%1行").arg(r), QString(), QString::number(r)});
        return rows;
    }
    // Answers the next find or replace dialog with these texts.
    static void AnswerFind(platform::ScriptedDialogs &dialogs, const QString &find, bool wholeCell,
                           const QString &replacement = QString()) {
        dialogs.Then([=](QDialog &d) {
            auto &dlg = static_cast<CFindReplaceDlg &>(d);
            dlg.m_pFind->setEditText(find);
            dlg.m_pReplace->setEditText(replacement);
            dlg.m_pWholeCell->setChecked(wholeCell);
            dlg.accept();
        });
    }
    static void Select(MemoryThirdView &v, int row0, int col0, int row1, int col1) {
        v.SetCurrentCell(row0, col0, 0, "TEXT");
        v.m_bExtendSelection = true;
        v.SetCurrentCell(row1, col1, 0, "TEXT");
        v.m_bExtendSelection = false;
    }
    static QStringList AllTexts(const platform::FakePrinter::Document &doc) {
        QStringList texts;
        for (const auto &page : doc.pages)
            texts << page.Texts();
        return texts;
    }

    CFixedFormMetrics m_metrics;
};

TEST_F(ThirdViewTest, NotesBecomeHeadAndFootLinesAndSystemNotesCells) {
    auto v = MakeView(Rows(3));
    EXPECT_TRUE(v->m_bUsesDefinition);
    EXPECT_FALSE(v->m_bFullHeightColumnLines);
    EXPECT_EQ(v->m_nFormHeadLines, 2);
    // The system note on head line 1 makes two head lines and a cell 12 characters wide at the
    // middle of the page; the free notes on line 0 make no cell.
    EXPECT_EQ(v->m_nHeadLines, 2);
    EXPECT_EQ(v->m_nFootLines, 1);
    EXPECT_EQ(v->GetLineCellCount(0, "HEAD"), 0);
    ASSERT_EQ(v->GetLineCellCount(1, "HEAD"), 1);
    EXPECT_EQ(v->m_headCells[1].first(), (CLineCell{500, 12}));
    EXPECT_EQ(v->GetLineCellCount(0, "FOOT"), 0);
    // Every form of a kind keeps its own page settings.
    EXPECT_EQ(v->m_nFlag, 7);
    EXPECT_EQ(v->m_page.m_strFieldMode, "2");
    EXPECT_EQ(v->m_nPageFilter, 0);
    // A smaller window shows fewer rows at once.
    const int tall = v->GetRowsPerPage(false);
    v->resize(720, 300);
    QApplication::processEvents();
    EXPECT_LT(v->GetRowsPerPage(false), tall);
    EXPECT_GT(v->GetRowsPerPage(false), 0);

    // Free notes take their placeholders from the login; system notes are drawn as cells.
    CLoginSession session;
    session.SetHeaderFields(QStringLiteral("财政局"), QStringLiteral("李主管"), QString(), QString());
    session.SetPathAndOperator(QString(), QStringLiteral("101"));
    session.SetOperatorName(QStringLiteral("系统管理员"));
    v->m_pLoginContext = &session;
    CFormHeadNote unit, op;
    unit.Set(0, 0, 30, 0, 0, QStringLiteral("主体名"), QString());
    op.Set(1, 0, 70, 0, 0, QStringLiteral("操作员"), QString());
    v->m_definition.m_headNotes << unit << op;
    v->drawn.clear();
    v->RenderToImage();
    QStringList texts;
    for (const auto &d : v->drawn)
        texts << d.text;
    for (const QString &shown : {QStringLiteral("财政局"), QStringLiteral("系统管理员(101)"),
                                 QStringLiteral("制单：张三"), QStringLiteral("编制单位：财务科")})
        EXPECT_TRUE(texts.contains(shown)) << shown.toStdString();
    v->m_pLoginContext = nullptr;
}

// A text wider than its cell is never cut: it is broken over lines in a font small enough for
// them to share the cell's height, on screen and on paper alike; a text that fits keeps one
// line in the region's font.
TEST_F(ThirdViewTest, CellTextWiderThanItsCellIsBrokenOverLinesInASmallerFont) {
    auto v = MakeView(Rows(1));
    const QRect cell = v->GetCellRect(0, 0, "TEXT", nullptr);
    const int width = v->GetCellTextWidth(0, false, "TEXT", 0);
    const int em = v->GetRegionFontHeight("TEXT", false);
    QImage paper(10, 10, QImage::Format_ARGB32);
    paper.setDotsPerMeterX(23622); // 600 dots per inch
    paper.setDotsPerMeterY(23622);
    const QString texts[] = {
        QStringLiteral("第0行"),
        QStringLiteral("收到财政拨款支付办公楼维修款"),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ"),
        QStringLiteral("付款𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇"),
    };
    const QPaintDevice *devices[] = {v.get(), &paper};
    for (const QPaintDevice *device : devices) {
        const QFontMetrics full(QFontOf(v->GetRegionFont("TEXT", false), em),
                                const_cast<QPaintDevice *>(device));
        for (const QString &text : texts) {
            const auto fitted = v->FitCellText(text, "TEXT", false, width, cell.height(), device);
            const std::string name = text.toStdString();
            EXPECT_EQ(fitted.lines.join(QString()), text) << name;
            if (full.horizontalAdvance(text) <= width) {
                EXPECT_EQ(fitted.lines.size(), 1) << name;
                EXPECT_EQ(fitted.fontHeight, em) << name;
                continue;
            }
            EXPECT_GT(fitted.lines.size(), 1) << name;
            EXPECT_LE(fitted.lines.size() * fitted.fontHeight, cell.height()) << name;
            const QFontMetrics small(QFontOf(v->GetRegionFont("TEXT", false), fitted.fontHeight),
                                     const_cast<QPaintDevice *>(device));
            for (const QString &line : fitted.lines) {
                EXPECT_LE(small.horizontalAdvance(line), width) << name << ' ' << line.toStdString();
                EXPECT_FALSE(line.back().isHighSurrogate()) << name;
            }
        }
    }
    // What is drawn shows the whole text: without its last character the cell looks different.
    // (The current cell shows its edit text instead, so it stands elsewhere.)
    v->SetCurrentCell(0, 2, 0, "TEXT");
    for (const QString &text : texts) {
        v->rows[0][0] = text;
        const QImage whole = v->RenderToImage();
        v->rows[0][0] = text.chopped(text.back().isLowSurrogate() ? 2 : 1);
        EXPECT_NE(v->RenderToImage(), whole) << text.toStdString();
    }
    // At least one of the texts is too wide for the cell, so the breaking is exercised.
    EXPECT_GT(QFontMetrics(QFontOf(v->GetRegionFont("TEXT", false), em), v.get()).horizontalAdvance(texts[2]),
              width);
}

TEST_F(ThirdViewTest, ReplaceMatchesWholeCellsOrSubstrings) {
    struct Case {
        bool wholeCell;
        QStringList column0;
    };
    const Case cases[] = {
        {true, {"X", "10", "21", "1"}},
        {false, {"X", "X0", "2X", "1"}},
    };
    for (const Case &c : cases) {
        QList<QStringList> rows = {{"1", "", "1"}, {"10", "", ""}, {"21", "", ""}, {"1", "", ""}};
        auto v = MakeView(rows);
        v->locked.insert({3, 0}); // not editable: stays
        platform::ScriptedDialogs dialogs;
        AnswerFind(dialogs, "1", c.wholeCell, "X");
        platform::ScriptedMessageBoxes boxes;
        QTest::keyClick(v.get(), Qt::Key_H, Qt::ControlModifier);
        ASSERT_EQ(dialogs.Runs().size(), 1);
        EXPECT_EQ(v->Column(0), c.column0) << c.wholeCell;
        // The number column refuses "X": its "1" stays.
        EXPECT_EQ(v->rows[0][2], "1");
        EXPECT_TRUE(v->m_bModified);
        EXPECT_TRUE(boxes.Texts().isEmpty());
        EXPECT_EQ(v->m_replaceFind, "1");
        EXPECT_EQ(v->m_replaceWith, "X");
    }
}

TEST_F(ThirdViewTest, PasteIntoManyCellsSkipsRefusedCellsAndSaysSo) {
    auto v = MakeView({{"a", "", ""}, {"b", "", ""}, {"c", "", ""}, {"d", "", ""}});
    v->locked.insert({1, 1});
    Select(*v, 0, 1, 2, 2);
    platform::SetClipboardString(platform::CF_TEXT, "12");
    QTest::keyClick(v.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(v->Column(1), QStringList({"12", "", "12", ""}));
    EXPECT_EQ(v->Column(2), QStringList({"12", "12", "12", ""}));
    EXPECT_EQ(v->Column(0), QStringList({"a", "b", "c", "d"}));
    EXPECT_TRUE(v->m_bModified);
    // Five bytes exceed the short column and are no number: nothing changes, and the operator
    // hears how many cells kept theirs (the locked one is not among them) and why the first did;
    // a block is not pasted this way at all.
    const struct {
        QString clip, message;
    } cases[] = {{QStringLiteral("abcde"),
                  QStringLiteral("有5个单元格的内容未能粘贴，第一个是：\n输入的内容太长：最多4个字节")},
                 {QStringLiteral("1\t2"), QString()}};
    for (const auto &c : cases) {
        platform::SetClipboardString(platform::CF_TEXT, c.clip);
        Select(*v, 0, 1, 2, 2);
        platform::ScriptedMessageBoxes boxes;
        QTest::keyClick(v.get(), Qt::Key_B, Qt::ControlModifier);
        EXPECT_EQ(v->Column(1), QStringList({"12", "", "12", ""}));
        EXPECT_EQ(v->Column(2), QStringList({"12", "12", "12", ""}));
        EXPECT_EQ(boxes.Texts().size(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty() && !boxes.Texts().isEmpty()) {
            EXPECT_TRUE(boxes.Texts()[0].startsWith(c.message)) << boxes.Texts()[0].toStdString();
        }
    }
}

TEST_F(ThirdViewTest, FillColumnAndBlankRows) {
    auto v = MakeView({{"a", "x", ""}, {"", "", ""}, {"c", "", ""}});
    v->SetCurrentCell(0, 1, 0, "TEXT");
    QTest::keyClick(v.get(), Qt::Key_L, Qt::ControlModifier);
    // Rows with a value get it; the empty row stays empty.
    EXPECT_EQ(v->Column(1), QStringList({"x", "", "x"}));

    v->SetCurrentCell(2, 0, 0, "TEXT");
    QTest::keyClick(v.get(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(v->Column(0), QStringList({"a", "", "", "c"}));
    EXPECT_EQ(v->m_nRows, 4);
    EXPECT_EQ(v->m_nCurRow, 2);
    QTest::keyClick(v.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(v->Column(0), QStringList({"a", "", "", "", "c"}));
    EXPECT_EQ(v->m_nCurRow, 3);
    EXPECT_EQ(v->m_nRows, 5);

    // Enter: the business view's handler first; then Enter acts as Down when asked to.
    v->SetCurrentCell(1, 1, 0, "TEXT");
    v->enterHandled = true;
    QTest::keyClick(v.get(), Qt::Key_Return);
    EXPECT_EQ(v->enterCalls, 1);
    EXPECT_EQ(v->m_nCurRow, 1);
    EXPECT_EQ(v->m_nCurCol, 1);
    v->enterHandled = false;
    v->m_bEnterMovesDown = true;
    QTest::keyClick(v.get(), Qt::Key_Return);
    EXPECT_EQ(v->enterCalls, 2);
    EXPECT_EQ(v->m_nCurRow, 2);
    EXPECT_EQ(v->m_nCurCol, 1);
}

TEST_F(ThirdViewTest, FindWalksTheTableAndFindNextGoesOn) {
    for (const bool editable : {true, false}) {
        auto v = MakeView({{"甲", "", ""}, {"乙", "", ""}, {"丙甲", "", ""}}, editable);
        platform::ScriptedMessageBoxes boxes;
        {
            // No match: back at the start, the current cell stays and nothing is said.
            v->SetCurrentCell(1, 0, 0, "TEXT");
            platform::ScriptedDialogs dialogs;
            AnswerFind(dialogs, "zzz", false);
            QTest::keyClick(v.get(), Qt::Key_F, Qt::ControlModifier);
            ASSERT_EQ(dialogs.Runs().size(), 1);
            EXPECT_EQ(v->m_nCurRow, 1);
            EXPECT_EQ(v->m_nCurCol, 0);
        }
        {
            // From the current cell onwards, wrapping; the start cell itself is examined last by
            // the next search.
            v->SetCurrentCell(0, 0, 0, "TEXT");
            platform::ScriptedDialogs dialogs;
            AnswerFind(dialogs, "甲", false);
            QTest::keyClick(v.get(), Qt::Key_F, Qt::ControlModifier);
            EXPECT_EQ(v->m_nCurRow, 2);
            QTest::keyClick(v.get(), Qt::Key_F3);
            EXPECT_EQ(v->m_nCurRow, 0);
            QTest::keyClick(v.get(), Qt::Key_F3);
            EXPECT_EQ(v->m_nCurRow, 2);
        }
        {
            // Whole cells: "丙甲" does not equal the text and the start cell is not examined.
            v->SetCurrentCell(0, 0, 0, "TEXT");
            platform::ScriptedDialogs dialogs;
            AnswerFind(dialogs, "甲", true);
            QTest::keyClick(v.get(), Qt::Key_F, Qt::ControlModifier);
            EXPECT_EQ(v->m_nCurRow, 0);
        }
        {
            // A selected range is searched from its first cell.
            Select(*v, 0, 0, 2, 1);
            platform::ScriptedDialogs dialogs;
            AnswerFind(dialogs, "甲", false);
            QTest::keyClick(v.get(), Qt::Key_F, Qt::ControlModifier);
            EXPECT_EQ(v->m_nCurRow, 0);
            EXPECT_EQ(v->m_nCurCol, 0);
            EXPECT_EQ(v->m_nFindCol1, 1);
        }
        EXPECT_TRUE(boxes.Texts().isEmpty());
        // Keys that edit do nothing on a read-only view.
        QTest::keyClick(v.get(), Qt::Key_Delete);
        EXPECT_EQ(v->rows[0][0], editable ? "" : "甲");
    }
}

TEST_F(ThirdViewTest, ContextMenuGraysEditingItemsOnAReadOnlyView) {
    platform::SetClipboardString(platform::CF_TEXT, "1");
    const auto show = [](MemoryThirdView &v, QList<int> choices) {
        platform::ScriptedPopupMenus menus(std::move(choices));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), v.mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(&v, &event);
        EXPECT_EQ(menus.ShownMenus().size(), 1);
        QHash<int, bool> enabled;
        if (!menus.ShownMenus().isEmpty()) {
            const auto &shown = menus.ShownMenus().first();
            for (int i = 0; i < shown.ids.size(); ++i)
                enabled[shown.ids[i]] = shown.enabled[i];
        }
        return enabled;
    };
    const QList<int> editing = {57635, 57637, 43401, 43402, 43403, 43404, 43007, 57641};
    auto ro = MakeView(Rows(3), false);
    const QHash<int, bool> readOnly = show(*ro, {});
    const QList<int> order = {43412, 43413, 57635, 57634, 57637, 43401, 43402,
                              43403, 43404, 43007, 57642, 57636, 57640, 57641};
    EXPECT_EQ(QList<int>(readOnly.keyBegin(), readOnly.keyEnd()).size(), order.size());
    for (int id : editing)
        EXPECT_FALSE(readOnly.value(id, true)) << id;
    for (int id : {43412, 43413, 57636, 57642})
        EXPECT_TRUE(readOnly.value(id)) << id;
    EXPECT_FALSE(readOnly.value(57640, true)); // nothing searched yet

    auto v = MakeView(Rows(3), true);
    v->disabledCommands = {43403};
    const QHash<int, bool> editable = show(*v, {43412});
    for (int id : {57637, 43401, 43402, 43404, 43007, 57641})
        EXPECT_TRUE(editable.value(id)) << id;
    EXPECT_FALSE(editable.value(43403, true)); // refused by the business view
    EXPECT_FALSE(editable.value(57634, true)); // no selection
    EXPECT_EQ(v->m_nPageFilter, 1);
    show(*v, {43412});
    EXPECT_EQ(v->m_nPageFilter, 0);
    show(*v, {43412});
    show(*v, {43413});
    EXPECT_EQ(v->m_nPageFilter, 2);
}

TEST_F(ThirdViewTest, PageFilterAndPageNumbersWhenPrinting) {
    auto v = MakeView(Rows(150));
    auto fake = std::make_shared<platform::FakePrinter>();
    platform::ScopedPrinters printers({fake});
    CTqFormView::PrinterSelection().SetPrinter(fake);
    platform::ScriptedMessageBoxes boxes;
    v->SetDirectPrint(true);
    const testsupport::DaysSpanned printing;
    v->ExecuteCommand(platform::ID_FILE_PRINT);
    ASSERT_EQ(fake->Documents().size(), 1);
    const int total = int(fake->Documents()[0].pages.size());
    ASSERT_GE(total, 4);
    const int perPage = v->GetRowsPerPage(true);
    const QStringList second = fake->Documents()[0].pages[1].Texts();
    EXPECT_TRUE(second.contains(QStringLiteral("第2页 共%1页").arg(total)));
    EXPECT_TRUE(second.contains(QStringLiteral("第%1行").arg(perPage)));
    EXPECT_TRUE(second.contains(QStringLiteral("收入明细表")));
    EXPECT_TRUE(second.contains(QStringLiteral("编制单位：财务科")));
    EXPECT_TRUE(second.contains(QStringLiteral("项目")));
    EXPECT_TRUE(second.contains(QStringLiteral("名称")));
    EXPECT_TRUE(second.contains(QStringLiteral("借\\贷")));
    EXPECT_TRUE(second.contains(QStringLiteral("制单：张三")));
    const auto month = [](const QDate &day) {
        return QStringLiteral("%1年%2月").arg(day.year()).arg(day.month());
    };
    const QDate today = printing.DayWhere([&](const QDate &day) { return second.contains(month(day)); });
    EXPECT_TRUE(second.contains(month(today))) << second.join('/').toStdString();
    // The note meant for pre-printed forms only is not printed normally.
    EXPECT_FALSE(second.contains(QStringLiteral("2")));

    // Odd pages only: 1, 3, 5 ... with their own rows and numbers.
    v->ExecuteCommand(CThirdView::kCmdPrintOdd);
    v->ExecuteCommand(platform::ID_FILE_PRINT);
    ASSERT_EQ(fake->Documents().size(), 2);
    const auto &odd = fake->Documents()[1].pages;
    ASSERT_EQ(odd.size(), (total + 1) / 2);
    EXPECT_TRUE(odd[1].Texts().contains(QStringLiteral("第3页 共%1页").arg(total)));
    EXPECT_TRUE(odd[1].Texts().contains(QStringLiteral("第%1行").arg(2 * perPage)));

    // Even pages of the range 3 to 3: nothing.
    v->ExecuteCommand(CThirdView::kCmdPrintEven);
    v->SetDirectPrint(false);
    platform::ScriptedPrintDialogs range;
    range.Ok(3, 3);
    v->ExecuteCommand(platform::ID_FILE_PRINT);
    ASSERT_EQ(fake->Documents().size(), 3);
    EXPECT_TRUE(fake->Documents()[2].pages.isEmpty());

    // The screen shows no page number.
    v->m_nPageFilter = 0;
    v->drawn.clear();
    v->RenderToImage();
    for (const auto &d : v->drawn)
        EXPECT_FALSE(d.text.contains(QStringLiteral("页"))) << d.text.toStdString();
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(ThirdViewTest, PrintingOntoPreprintedFormsPrintsOnlyCellsAndItsNotes) {
    auto v = MakeView(Rows(3));
    for (QStringList &row : v->rows)
        row[2] = "9"; // "1" is left to the page number
    auto fake = std::make_shared<platform::FakePrinter>();
    platform::ScopedPrinters printers({fake});
    CTqFormView::PrinterSelection().SetPrinter(fake);
    v->SetDirectPrint(true);
    Select(*v, 0, 0, 1, 1);
    QTest::keyClick(v.get(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(v->m_bPreprintedForm);
    ASSERT_EQ(fake->Documents().size(), 1);
    ASSERT_EQ(fake->Documents()[0].pages.size(), 1);
    const QStringList texts = fake->Documents()[0].pages[0].Texts();
    for (const QString &shown : {QStringLiteral("第0行"), QStringLiteral("制单：张三"),
                                 QStringLiteral("审核：王五"), QStringLiteral("1")})
        EXPECT_TRUE(texts.contains(shown)) << shown.toStdString();
    for (const QString &hidden : {QStringLiteral("收入明细表"), QStringLiteral("金额"),
                                  QStringLiteral("编制单位：财务科"), QStringLiteral("第1页 共1页")})
        EXPECT_FALSE(texts.contains(hidden)) << hidden.toStdString();
    // Without lines: the page holds no line at all besides the texts.
    QImage page(2000, 3000, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        QPicture copy = fake->Documents()[0].pages[0].picture;
        p.drawPicture(0, 0, copy);
    }
    const int frameY = v->GetRegionLineY(0, CGridDC{nullptr, true, 0, 0, 1, false}, "FORMHEAD");
    int dark = 0;
    for (int x = 0; x < page.width(); ++x)
        dark += QColor(page.pixel(x, frameY)).lightness() < 128 ? 1 : 0;
    EXPECT_LT(dark, 10);
}

// A view of the second level lays itself out from the form stored for its kind in the year file.
class SecondViewTest : public YearFileFixture {};

class StoredFormView : public CSecondView {
public:
    platform::Database *db = nullptr;
    struct Note {
        int line, position;
        QString text, align, region;
    };
    QList<Note> notes;
    void DefineLayout() override {
        m_pDatabase = db;
        CSecondView::DefineLayout();
    }
    void DrawHeadFootText(int line, int position, CGridDC &dc, const QString &s, const QString &align,
                          const QString &region, int yOffset) override {
        notes.append({line, position, s, align, region});
        CSecondView::DrawHeadFootText(line, position, dc, s, align, region, yOffset);
    }
};

TEST_F(SecondViewTest, LaysOutTheStoredFormAndDrawsItsNotes) {
    CFormDefinition def;
    def.SetKeys(&Db(), 120, 0);
    def.sFna = QStringLiteral("支出明细表");
    def.nOpen = kOpenDefault;
    def.nTopNum = 1;
    def.m_columns = QList<CFormColumn>(3);
    for (int c = 0; c < 3; ++c)
        def.m_columns[c].Set(100 + c, 1010, 0, 2, QStringLiteral("栏%1/MDBSTRING/LEFT").arg(c));
    CFormHeadNote middle, unused;
    middle.Set(0, 1, 50, 1, 0, QStringLiteral("说明"), QStringLiteral("中间"));
    unused.Set(0, 3, 10, 0, 0, QStringLiteral("备用"), QStringLiteral("不用"));
    def.m_headNotes = {middle, unused};
    def.Store();

    CFixedFormMetrics metrics;
    RegisterGridViewResources();
    StoredFormView v;
    v.db = &Db();
    v.m_nFlag = 120;
    v.SetMetrics(&metrics);
    v.InitFromAppSettings();
    v.resize(640, 480);
    v.show();
    v.UpdateScrollSizes(true);
    EXPECT_EQ(v.m_definition.sFna, QStringLiteral("支出明细表"));
    EXPECT_EQ(v.m_nCols, 3);
    EXPECT_EQ(v.m_nFormHeadLines, 1);
    // Only notes in use count: the note on line 1 makes two head lines.
    EXPECT_EQ(v.m_nHeadLines, 2);
    EXPECT_EQ(v.m_nFootLines, 0);
    EXPECT_EQ(v.m_page.m_strFieldMode, "0");
    v.RenderToImage();
    ASSERT_EQ(v.notes.size(), 1);
    EXPECT_EQ(v.notes[0].line, 1);
    EXPECT_EQ(v.notes[0].position, 500);
    EXPECT_EQ(v.notes[0].text, QStringLiteral("中间"));
    EXPECT_EQ(v.notes[0].region, "HEAD");
    // At the middle of the usable width.
    const QMargins m = v.GetMargins(false);
    EXPECT_EQ(v.GetColumnX(500, false, "HEAD", 0, false),
              m.left() + (v.GetPageSize(false).width() - m.left() - m.right()) / 2);
}

// Renders a form with a title, head and foot notes and a two-line header block to a PNG and
// prints two pages to a PDF; with TQ_GRID_OUTPUT set they are kept in that folder to be looked at.
TEST_F(ThirdViewTest, DrawsTheFormAndPrintsTwoPagesToPdf) {
    auto v = MakeView(Rows(60));
    QTemporaryDir temp;
    const QString keep = QProcessEnvironment::systemEnvironment().value("TQ_GRID_OUTPUT");
    const QString folder = keep.isEmpty() ? temp.path() : keep;
    const QImage image = v->RenderToImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(folder + "/third-view.png"));
    // The block "项目\名称" spans both header lines: its border runs down from the top.
    const CGridDC dc = v->ScreenDC();
    const int x = v->GetColumnLineX(1, false, "FORMHEAD", 0);
    const int top = v->GetRegionLineY(0, dc, "FORMHEAD"), mid = v->GetRegionLineY(1, dc, "FORMHEAD");
    EXPECT_LT(QColor(image.pixel(x, (top + mid) / 2)).lightness(), 128);

    const std::shared_ptr<platform::Printer> pdfPrinter = platform::FindPrinter(platform::PdfPrinterName());
    ASSERT_NE(pdfPrinter, nullptr);
    platform::ScopedPrinters pdf({pdfPrinter});
    CTqFormView::PrinterSelection().Clear();
    platform::ScriptedPrintDialogs toFile;
    toFile.Ok(1, 2, folder + "/third-view.pdf");
    platform::ScriptedMessageBoxes boxes;
    v->ExecuteCommand(platform::ID_FILE_PRINT);
    QFile file(folder + "/third-view.pdf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

// Text copied or searched in a printed PDF is the text printed: characters whose glyphs the font
// shares with radicals of the same shape (工, 日, 金, 页, 入, and 户, whose radical ⼾ reads as 戶
// elsewhere) come back as themselves, and so do digits after a Latin letter, which the font gives
// forms of its own.
TEST_F(ThirdViewTest, ThePrintedPdfGivesBackTheCellsTexts) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QList<QStringList> rows = {{QStringLiteral("职工"), QStringLiteral("日期"), QStringLiteral("1")},
                                     {QStringLiteral("金额"), QStringLiteral("收入"), QStringLiteral("2")},
                                     {QStringLiteral("第1页"), QStringLiteral("见"), QStringLiteral("3")},
                                     {QStringLiteral("账户"), QStringLiteral("户"), QStringLiteral("A001")}};
    auto v = MakeView(rows);
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("cells.pdf"));
    platform::ScopedPrinters pdf({platform::FindPrinter(platform::PdfPrinterName())});
    CTqFormView::PrinterSelection().Clear();
    platform::ScriptedPrintDialogs toFile;
    toFile.Ok(0, 0, path);
    platform::ScriptedMessageBoxes boxes;
    v->ExecuteCommand(platform::ID_FILE_PRINT);
    QProcess extract;
    extract.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished(30000));
    QStringList words = QString::fromUtf8(extract.readAllStandardOutput()).split(QRegularExpression("\\s+"));
    for (const QStringList &row : rows)
        for (const QString &cell : row)
            EXPECT_TRUE(words.contains(cell)) << cell.toStdString() << ": " << words.join(' ').toStdString();
}

} // namespace
