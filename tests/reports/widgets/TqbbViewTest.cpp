// The report view and window: scaling and header strips, hit kinds, selection by clicks and
// keys, the edit-state and print-state commands, a rendered report checked pixel by pixel,
// and a report of the year file opened from the 报表 tab into a report window.
#include "reports/widgets/TqbbView.h"

#include "app/ReportCells.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/FileChooser.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/StatusBar.h"
#include "platform/text/GbkText.h"
#include "reports/BbCatalogRecord.h"
#include "reports/BbUndo.h"
#include "reports/TqbbDoc.h"
#include "reports/TqbbDocTemplate.h"
#include "reports/widgets/BbPasswordDlgs.h"
#include "reports/widgets/BbSaveTableDlg.h"
#include "reports/widgets/ReportWindows.h"
#include "reports/widgets/RowColumnDlg.h"
#include "reports/widgets/TqbbChildFrm.h"
#include "reports/widgets/TqbbTree.h"
#include "tests/reports/ReportsFixture.h"
#include "tests/reports/widgets/ReportViewSupport.h"
#include "tests/support/ScriptedApp.h"
#include "tests/support/StubMainFrame.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/VarTableDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidgetAction>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString L(const char *text) {
    QString out = QString::fromUtf8(text);
    out.replace(QLatin1Char('|'), QChar(1));
    out.replace(QLatin1Char('^'), QChar(27));
    out.replace(QLatin1Char('~'), QChar(28));
    return out;
}

// A report of rows × cols, every column 300 (113 pixels) wide and every row 70 (26 pixels) high.
void MakeGrid(CTqbbData &d, int rows, int cols) {
    d.nRowNum = rows;
    d.nColNum = cols;
    d.ResetFormats();
    d.arColWidth = QList<qint32>(cols, 300);
    d.arRowHeight = QList<qint32>(rows, 70);
}

// A view on its own (no window around it) over a report of its own.
struct ViewOnReport {
    explicit ViewOnReport(int rows = 30, int cols = 8, QSize size = QSize(640, 400)) {
        MakeGrid(doc.m_data, rows, cols);
        view.SetReport(&doc);
        view.resize(size);
        view.OnInitialUpdate();
    }
    QPoint CellCentre(int col, int row) { return view.LogicalToClient(view.GetCellRect(col, row).center()); }
    void Click(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(&view, Qt::LeftButton, mods, CellCentre(col, row));
    }
    CTqbbData &d() { return doc.m_data; }
    CTqbbDoc doc{nullptr, nullptr};
    CTqbbView view;
};

TEST(TqbbViewLayoutTest, ScalesEachRowAndColumnOnItsOwn) {
    struct Case {
        int tenths, zoom;
        int pixels;
    };
    const Case lengths[] = {{7, 100, 2},   {300, 100, 113}, {70, 100, 26},
                            {300, 25, 28}, {300, 200, 227}, {0, 100, 0}};
    for (const Case &c : lengths)
        EXPECT_EQ(CTqbbView::ScaledLength(c.tenths, c.zoom, CTqbbView::kScreenFactor), c.pixels)
            << c.tenths << " at " << c.zoom;

    struct Header {
        int zoom;
        QSize size;
    };
    const Header headers[] = {{25, {7, 5}}, {100, {30, 20}}, {200, {60, 40}}};
    for (const Header &h : headers) {
        ViewOnReport v(3, 3);
        v.d().nScrFact = h.zoom;
        EXPECT_EQ(v.view.GetHeaderSize(), h.size) << h.zoom;
    }

    // Positions are sums of truncated sizes: two columns of 2.65 pixels start 2 pixels apart.
    ViewOnReport v(2, 3);
    v.d().arColWidth = {7, 7, 300};
    EXPECT_EQ(v.view.GetCellOrigin(1, 0).x() - v.view.GetCellOrigin(0, 0).x(), 2);
    EXPECT_EQ(v.view.GetCellOrigin(2, 0).x(), 30 + 4);
    EXPECT_EQ(v.view.GetCellRect(2, 1), QRect(34, 20 + 26, 113, 26));
    // Offsets find the column whose right edge reaches them.
    int left = -1;
    EXPECT_EQ(v.view.ColumnAtOffset(3, &left), 1);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(v.view.ColumnAtOffset(10000), 2);
}

TEST(TqbbViewHitTest, KindsOfEveryPlace) {
    ViewOnReport v(30, 8);
    v.d().arColWidth[3] = 0; // column D hidden
    struct Case {
        const char *name;
        QPoint logical;
        int kind;
        QPoint cell;
    };
    const Case cases[] = {
        {"corner", {5, 5}, CTqbbView::HitHeader, {-1, -1}},
        {"column letters", {30 + 50, 10}, CTqbbView::HitHeader, {0, -1}},
        {"left of a column edge", {30 + 112, 10}, CTqbbView::HitResize, {0, -1}},
        {"right of a column edge", {30 + 115, 10}, CTqbbView::HitResize, {0, -1}},
        {"edge before a hidden column", {30 + 3 * 113 + 1, 10}, CTqbbView::HitReveal, {3, -1}},
        {"row numbers", {10, 20 + 10}, CTqbbView::HitHeader, {-1, 0}},
        {"row edge", {10, 20 + 26 + 1}, CTqbbView::HitResize, {-1, 0}},
        {"current cell", {30 + 10, 20 + 10}, CTqbbView::HitCurrent, {0, 0}},
        {"another cell", {30 + 113 + 10, 20 + 26 + 10}, CTqbbView::HitCell, {1, 1}},
    };
    for (const Case &c : cases) {
        QPoint cell(-9, -9);
        int kind = v.view.HitTestCell(c.logical, cell);
        if (kind == CTqbbView::HitNone) {
            int line = 0;
            kind = v.view.HitTestHeader(c.logical, cell, line);
        }
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(cell, c.cell) << c.name;
    }
    // Right of the last column the cells end.
    ViewOnReport narrow(3, 2, QSize(640, 400));
    QPoint cell;
    EXPECT_EQ(narrow.view.HitTestCell({30 + 2 * 113 + 50, 30}, cell), CTqbbView::HitNone);
}

TEST(TqbbViewSelectionTest, ClicksMoveTheCurrentCellAndTheRange) {
    ViewOnReport v(30, 8);
    struct Step {
        const char *name;
        QPoint cell; // (-1, r): row header, (c, -1): column header
        Qt::KeyboardModifiers mods;
        int mode;
        QPoint current, anchor, end;
        int areas;
    };
    const Step steps[] = {
        {"click", {2, 3}, Qt::NoModifier, 0, {2, 3}, {2, 3}, {2, 3}, 0},
        {"shift-click", {4, 5}, Qt::ShiftModifier, 2, {2, 3}, {2, 3}, {4, 5}, 0},
        {"ctrl-click keeps the range", {1, 1}, Qt::ControlModifier, 2, {2, 3}, {1, 1}, {1, 1}, 1},
        {"plain click drops both", {0, 0}, Qt::NoModifier, 0, {0, 0}, {0, 0}, {0, 0}, 0},
        {"column letters", {3, -1}, Qt::NoModifier, 2, {3, 0}, {3, 0}, {3, 29}, 0},
        {"row numbers", {-1, 6}, Qt::NoModifier, 2, {0, 6}, {0, 6}, {7, 6}, 0},
        {"click leaves the range", {4, 7}, Qt::NoModifier, 0, {4, 7}, {4, 7}, {4, 7}, 0},
    };
    for (const Step &s : steps) {
        QPoint at;
        if (s.cell.y() < 0)
            at = v.view.LogicalToClient(QPoint(v.view.GetCellRect(s.cell.x(), 0).center().x(), 10));
        else if (s.cell.x() < 0)
            at = v.view.LogicalToClient(QPoint(10, v.view.GetCellRect(0, s.cell.y()).center().y()));
        else
            at = v.CellCentre(s.cell.x(), s.cell.y());
        QTest::mouseClick(&v.view, Qt::LeftButton, s.mods, at);
        const CTqbbData &d = v.d();
        EXPECT_EQ(d.nSelMode, s.mode) << s.name;
        EXPECT_EQ(QPoint(d.nCurCol, d.nCurRow), s.current) << s.name;
        EXPECT_EQ(QPoint(d.nAnchorCol, d.nAnchorRow), s.anchor) << s.name;
        EXPECT_EQ(QPoint(d.nEndCol, d.nEndRow), s.end) << s.name;
        EXPECT_EQ(d.arAreas.size(), s.areas) << s.name;
    }
    // The range is what the headers and cells show as selected.
    v.Click(1, 1);
    v.Click(2, 2, Qt::ShiftModifier);
    EXPECT_TRUE(v.view.IsCellSelected(2, 1));
    EXPECT_FALSE(v.view.IsCellSelected(3, 1));
    EXPECT_FALSE(v.view.IsCellSelected(-1, 1)) << "not the whole row";
}

TEST(TqbbViewKeysTest, KeyTable) {
    ViewOnReport v(60, 12, QSize(500, 300));
    v.d().arRowHeight[4] = 0; // row 5 hidden
    v.d().SetCellText(0, 0, L("ab中"));
    struct Step {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        QPoint current;
        int caret, mode;
    };
    const Step steps[] = {
        {"down", Qt::Key_Down, Qt::NoModifier, {0, 1}, 0, 0},
        {"enter", Qt::Key_Return, Qt::NoModifier, {0, 2}, 0, 0},
        {"down over the hidden row", Qt::Key_Down, Qt::NoModifier, {0, 3}, 0, 0},
        {"down", Qt::Key_Down, Qt::NoModifier, {0, 5}, 0, 0},
        {"up over the hidden row", Qt::Key_Up, Qt::NoModifier, {0, 3}, 0, 0},
        {"tab", Qt::Key_Tab, Qt::NoModifier, {1, 3}, 0, 0},
        {"ctrl+down to the last row", Qt::Key_Down, Qt::ControlModifier, {1, 59}, 0, 0},
        {"ctrl+up to the first", Qt::Key_Up, Qt::ControlModifier, {1, 0}, 0, 0},
        {"left", Qt::Key_Left, Qt::NoModifier, {0, 0}, 0, 0},
        {"right moves the caret inside the text", Qt::Key_Right, Qt::NoModifier, {0, 0}, 1, 0},
        {"end", Qt::Key_End, Qt::NoModifier, {0, 0}, 4, 0},
        {"left over a double-byte character", Qt::Key_Left, Qt::NoModifier, {0, 0}, 2, 0},
        {"home", Qt::Key_Home, Qt::NoModifier, {0, 0}, 0, 0},
        {"shift+right selects text", Qt::Key_Right, Qt::ShiftModifier, {0, 0}, 1, 1},
        {"escape collapses it", Qt::Key_Escape, Qt::NoModifier, {0, 0}, 1, 0},
        {"end, then right leaves the cell", Qt::Key_End, Qt::NoModifier, {0, 0}, 4, 0},
        {"right at the end", Qt::Key_Right, Qt::NoModifier, {1, 0}, 0, 0},
        {"shift+right extends a range", Qt::Key_Right, Qt::ShiftModifier, {1, 0}, 0, 2},
        {"page down counts the hidden row as nothing", Qt::Key_PageDown, Qt::NoModifier, {1, 11}, 0, 0},
        {"ctrl+home", Qt::Key_Home, Qt::ControlModifier, {0, 0}, 0, 0},
    };
    for (const Step &s : steps) {
        QTest::keyClick(&v.view, Qt::Key(s.key), s.mods);
        EXPECT_EQ(QPoint(v.d().nCurCol, v.d().nCurRow), s.current) << s.name;
        EXPECT_EQ(v.d().nCaret, s.caret) << s.name;
        EXPECT_EQ(v.d().nSelMode, s.mode) << s.name;
    }
    // Moving below the window scrolls by whole rows: the current cell stays in sight.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&v.view, Qt::Key_Down);
    EXPECT_GT(v.view.FirstRow(), 0);
    const QRect area = v.view.GetCellAreaRect();
    EXPECT_TRUE(area.contains(v.view.GetCellRect(v.d().nCurCol, v.d().nCurRow))) << v.d().nCurRow;
    EXPECT_EQ(v.view.GetScrollPosition().y(), v.view.GetCellOrigin(0, v.view.FirstRow()).y() - 20);
}

TEST(TqbbViewScrollTest, ScrollsByWholeRowsAndColumns) {
    ViewOnReport v(100, 20, QSize(500, 300));
    struct Case {
        bool vertical;
        int code, pos;
        int first;
    };
    const Case cases[] = {
        {true, platform::SB_LINEDOWN, 0, 1},    {true, platform::SB_PAGEDOWN, 0, 11},
        {true, platform::SB_PAGEUP, 0, 1},      {true, platform::SB_THUMBTRACK, 26 * 40 + 3, 40},
        {true, platform::SB_BOTTOM, 0, 99},     {true, platform::SB_TOP, 0, 0},
        {false, platform::SB_LINERIGHT, 0, 1},  {false, platform::SB_PAGERIGHT, 0, 5},
        {false, platform::SB_THUMBTRACK, 0, 0}, {false, platform::SB_LINELEFT, 0, 0},
    };
    for (const Case &c : cases) {
        if (c.vertical)
            v.view.ScrollAllPanesV(c.code, c.pos);
        else
            v.view.ScrollAllPanesH(c.code, c.pos);
        EXPECT_EQ(c.vertical ? v.view.FirstRow() : v.view.FirstColumn(), c.first) << c.code << " " << c.pos;
    }
}

QColor Pixel(const QImage &image, QPoint p) {
    return image.pixelColor(p);
}

bool HasDarkPixel(const QImage &image, const QRect &r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y).lightness() < 100)
                return true;
    return false;
}

TEST(TqbbViewPaintTest, RendersCellsLinesColoursCodesAndMergedAreas) {
    ViewOnReport v(10, 5, QSize(640, 320));
    CTqbbData &d = v.d();
    const auto node = [&](int c, int r) { return d.NodeIndex(c, r); };
    // Thick line on the left of B2 and the top of B2; a yellow background in C3.
    d.arLineStyle[node(1, 1)] = {2, 2};
    d.arBackColor[d.CellIndex(2, 2)] = int(TqRgb(255, 255, 0));
    // Bold and red inline codes in B1, a number with two decimals in A3.
    d.SetCellText(1, 0, L("^GTotal^H^Q255~x"));
    d.SetCellText(0, 2, QStringLiteral("1234.5"));
    // A merged area C5:E6 centred in both directions.
    for (int r = 4; r <= 5; ++r)
        for (int c = 2; c <= 4; ++c) {
            d.arAlign[d.CellIndex(c, r)] = {6, 4};
            d.arSpanStart[d.CellIndex(c, r)] = {2, 4};
            d.arSpanEnd[d.CellIndex(c, r)] = {4, 5};
        }
    d.SetCellText(2, 4, QStringLiteral("合并"));
    d.nCurCol = 0;
    d.nCurRow = 8;
    const QImage image = v.view.RenderClient();
    ASSERT_FALSE(image.isNull());
    if (qEnvironmentVariableIsSet("TQ_KEEP_RENDER"))
        image.save(qEnvironmentVariable("TQ_KEEP_RENDER"));

    const auto at = [&](int c, int r) { return v.view.LogicalToClient(v.view.GetCellRect(c, r).topLeft()); };
    // Header face in the corner, window white inside a plain cell, yellow in C3.
    EXPECT_EQ(Pixel(image, {10, 10}), QColor(212, 208, 200));
    EXPECT_EQ(Pixel(image, at(3, 7) + QPoint(50, 10)), QColor(Qt::white));
    EXPECT_EQ(Pixel(image, at(2, 2) + QPoint(60, 5)), QColor(255, 255, 0));
    // The thick line is three pixels wide around x = left of B2; a thin one is one pixel.
    const QPoint b2 = at(1, 1);
    for (int dx : {-1, 0, 1})
        EXPECT_EQ(Pixel(image, b2 + QPoint(dx, 12)), QColor(Qt::black)) << dx;
    const QPoint b3 = at(1, 2);
    EXPECT_EQ(Pixel(image, b3 + QPoint(0, 12)), QColor(Qt::black));
    EXPECT_EQ(Pixel(image, b3 + QPoint(1, 12)), QColor(Qt::white));
    // Inline codes: dark text in B1 and some red where x is drawn.
    const QRect b1 = v.view.LogicalToClient(v.view.GetCellRect(1, 0));
    EXPECT_TRUE(HasDarkPixel(image, b1.adjusted(4, 4, -60, -4)));
    bool red = false;
    for (int y = b1.top(); y <= b1.bottom(); ++y)
        for (int x = b1.left(); x <= b1.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red = red || (c.red() > 150 && c.green() < 100 && c.blue() < 100);
        }
    EXPECT_TRUE(red);
    // The number is shown right of the cell's left edge in the cell's format, text near the middle.
    const QRect merged = v.view.LogicalToClient(v.view.GetCellRect(2, 4).united(v.view.GetCellRect(4, 5)));
    const QRect middle(merged.center().x() - 20, merged.top() + 8, 40, merged.height() - 16);
    EXPECT_TRUE(HasDarkPixel(image, middle));
    EXPECT_FALSE(HasDarkPixel(image, QRect(merged.left() + 3, merged.top() + 3, 30, merged.height() - 6)));
    // No line between the merged cells.
    EXPECT_EQ(Pixel(image, v.view.LogicalToClient(v.view.GetCellRect(3, 4).topLeft()) + QPoint(0, 30)),
              QColor(Qt::white));
    // The current cell's highlight frame, two pixels inside.
    const QPoint a9 = at(0, 8);
    EXPECT_EQ(Pixel(image, a9 + QPoint(2, 10)), QColor(0, 120, 215));
}

// Inside a selected range the other cells are inverted, but the current cell keeps its colours
// and its frame, so the text being edited stays readable.
TEST(TqbbViewPaintTest, TheCurrentCellInsideASelectedRangeStaysReadable) {
    ViewOnReport v(6, 4, QSize(640, 320));
    v.d().SetCellText(1, 1, QStringLiteral("8888888"));
    v.Click(1, 1);
    v.Click(2, 3, Qt::ShiftModifier);
    ASSERT_EQ(QPoint(v.d().nCurCol, v.d().nCurRow), QPoint(1, 1));
    ASSERT_TRUE(v.doc.IsCellSelected(2, 3));
    const QImage image = v.view.RenderClient();
    const QRect b2 = v.view.LogicalToClient(v.view.GetCellRect(1, 1));
    const QRect c3 = v.view.LogicalToClient(v.view.GetCellRect(2, 2));
    EXPECT_EQ(Pixel(image, c3.center()), QColor(Qt::black));
    EXPECT_EQ(Pixel(image, b2.topLeft() + QPoint(2, 10)), QColor(0, 120, 215));
    EXPECT_EQ(Pixel(image, b2.bottomRight() - QPoint(4, 4)), QColor(Qt::white));
    EXPECT_TRUE(HasDarkPixel(image, b2.adjusted(4, 4, -4, -4)));
}

// In the sub-table state a cell without a value of its own shows the report's text, current or
// not, as the print does: a heading cell reads "项目" when the caret is on it.
TEST(TqbbViewPaintTest, ASubTablesCurrentCellShowsTheReportsText) {
    ViewOnReport v(6, 4, QSize(640, 320));
    v.d().SetCellText(0, 0, QStringLiteral("项目"));
    v.doc.m_nEditState = CTqbbDoc::EditSubTable;
    const QRect a1 = v.view.LogicalToClient(v.view.GetCellRect(0, 0)).adjusted(4, 4, -4, -4);
    for (const QPoint current : {QPoint(1, 1), QPoint(0, 0)}) {
        v.Click(current.x(), current.y());
        ASSERT_EQ(QPoint(v.d().nCurCol, v.d().nCurRow), current);
        EXPECT_TRUE(HasDarkPixel(v.view.RenderClient(), a1)) << current.x();
    }
}

TEST(TqbbViewCommandsTest, EditAndPrintStates) {
    ViewOnReport v(3, 3);
    struct Case {
        int command;
        bool subTable;
        bool enabled;
        int state;
    };
    const Case cases[] = {
        {ID_EDIT_STATE_FETCH, false, true, CTqbbDoc::EditFetch},
        {ID_EDIT_STATE_SUB, false, false, CTqbbDoc::EditFetch},
        {ID_EDIT_STATE_SUB, true, true, CTqbbDoc::EditSubTable},
        {ID_EDIT_STATE_AUDIT, false, true, CTqbbDoc::EditAudit},
        {ID_EDIT_STATE_MAIN, false, true, CTqbbDoc::EditMain},
    };
    for (const Case &c : cases) {
        v.doc.m_bSubTable = c.subTable ? 1 : 0;
        EXPECT_EQ(v.view.QueryCommandState(c.command).IsEnabled(), c.enabled) << c.command;
        v.view.ExecuteCommand(c.command);
        EXPECT_EQ(v.doc.m_nEditState, c.state) << c.command;
        EXPECT_EQ(v.view.QueryCommandState(c.command).Check().value_or(0), c.enabled ? 1 : 0) << c.command;
    }
    // The layer shown follows the state.
    v.d().SetCellText(1, 1, L("text|=A1"));
    v.view.ExecuteCommand(ID_EDIT_STATE_FETCH);
    EXPECT_EQ(v.doc.GetCellDisplayText(1, 1, false, true), QStringLiteral("=A1"));

    struct Toggle {
        int command;
        int rowByRow, columnByColumn;
    };
    const Toggle toggles[] = {
        {ID_PRINT_COLUMN_BY_COLUMN, 0, 1}, {ID_PRINT_ROW_BY_ROW, 1, 0}, {ID_PRINT_ROW_BY_ROW, 0, 0}};
    for (const Toggle &t : toggles) {
        v.view.ExecuteCommand(t.command);
        EXPECT_EQ(v.doc.m_nRowPrintState, t.rowByRow) << t.command;
        EXPECT_EQ(v.doc.m_nColPrintState, t.columnByColumn) << t.command;
    }
}

// The program's way in: the report list of the 报表 tab and a report window for its choice.
class ReportWindowTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        InstallReportWidgets(m_windows);
        m_bb.SetWindowServices(&m_windows);
        m_bb.InitTemplates();
        m_bb.GetReportTemplate()->SetWindows(&TheReportWindows());
    }
    void TearDown() override {
        reporttest::CloseReportWindows();
        ReportsFixture::TearDown();
    }
    CWindowServices m_windows; // the program's windows, with the 报表 tab's report list
};

// 新增子表 from the tree opens a window on the sub-table numbered in the dialog, which its first
// save stores only under a number no other sub-table holds then.
TEST_F(ReportWindowTest, TheTreeOpensANewSubTableToBeStoredUnderAFreeNumber) {
    CTqbbData report;
    MakeGrid(report, 4, 3);
    report.sNa = QStringLiteral("资产负债表");
    ASSERT_TRUE(report.SaveToDatabase(7, QString(), false, Db()));
    QWidget box;
    ASSERT_TRUE(m_bb.CreateTemplateList(&box));
    IReportList *list = m_bb.GetReportList();
    ASSERT_NE(list, nullptr);
    list->Fill(&Db());
    auto *tree = qobject_cast<CTqbbTree *>(list->Window());
    ASSERT_NE(tree, nullptr);
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));

    platform::ScriptedDialogs dialogs;
    dialogs.Accept();
    tree->OnNewItem();
    ASSERT_EQ(dialogs.Runs().size(), 1);
    const QList<const CTqbbDoc *> opened = TheReportWindows().OpenReports();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first()->m_nReportNo, 7);
    EXPECT_EQ(opened.first()->m_strSubNo, QStringLiteral("1"));
    EXPECT_EQ(opened.first()->m_data.sTitle, QStringLiteral("月"));
    EXPECT_TRUE(opened.first()->m_bNewSubTable);
}

TEST_F(ReportWindowTest, OpensAReportOfTheYearFileFromTheList) {
    CTqbbData report;
    MakeGrid(report, 4, 3);
    report.sNa = QStringLiteral("资产负债表");
    report.SetCellText(0, 0, QStringLiteral("资产"));
    ASSERT_TRUE(report.SaveToDatabase(7, QString(), false, Db()));

    QWidget box;
    ASSERT_TRUE(m_bb.CreateTemplateList(&box));
    IReportList *list = m_bb.GetReportList();
    ASSERT_NE(list, nullptr);
    list->Fill(&Db());
    auto *tree = qobject_cast<QTreeWidget *>(list->Window());
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("(7)资产负债表"));
    int nNo = -1;
    QString subNo;
    ASSERT_TRUE(list->GetSelected(nNo, subNo));
    EXPECT_EQ(nNo, 7);

    CTqbbDoc *doc = m_bb.OpenReportDocument(&Db(), QString(), CTqbbDoc::StorageDatabase, nNo, subNo, false);
    ASSERT_NE(doc, nullptr);
    auto *frame = qobject_cast<CTqbbChildFrm *>(TheReportWindows().FrameOf(doc));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Panes().size(), 1);
    CTqbbView *view = frame->Panes().first();
    EXPECT_EQ(view->GetReport(), doc);
    EXPECT_EQ(doc->GetCellLayerText(0, 0, 0), QStringLiteral("资产"));
    // Five status panes; the current cell shows in the third once the view has the focus.
    ASSERT_EQ(frame->GetStatusBar()->PaneCount(), 5);
    view->SetCurrentCell(1, 2, false, 0);
    EXPECT_EQ(frame->StatusPaneText(2), QStringLiteral("B栏,3行"));
    // The format bar's boxes: sizes and zooms in their order, 100% chosen.
    CFormatBar &bar = frame->FormatBar();
    ASSERT_EQ(bar.m_pZoomCombo->count(), 8);
    EXPECT_EQ(bar.m_pZoomCombo->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(bar.m_pSizeCombo->itemText(5), QStringLiteral("14"));
    // Each box shows its longest entry whole in its text field, beside the arrow.
    for (QComboBox *box : {bar.m_pZoomCombo, bar.m_pSizeCombo}) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        for (int i = 0; i < box->count(); ++i)
            EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->itemText(i)))
                << box->itemText(i).toStdString();
    }
    // A zoom chosen from the list rescales every pane and counts as a change; the same zoom again
    // changes nothing.
    frame->ApplyZoomEntry(7);
    EXPECT_EQ(doc->m_data.nScrFact, 200);
    EXPECT_EQ(view->GetHeaderSize(), QSize(60, 40));
    const int changes = doc->m_nChangeCounters[0];
    frame->ApplyZoomEntry(7);
    EXPECT_EQ(doc->m_nChangeCounters[0], changes);

    // Splitting shows four panes; panes of one pane column scroll their columns together.
    frame->resize(900, 700);
    frame->SplitPanes(true, true);
    const QList<CTqbbView *> panes = frame->Panes();
    ASSERT_EQ(panes.size(), 4);
    EXPECT_EQ(panes[3]->GetHeaderSize(), QSize(0, 0));
    EXPECT_EQ(panes[2]->GetHeaderSize(), QSize(60, 0));
    panes[0]->ScrollAllPanesV(platform::SB_LINEDOWN, 0);
    EXPECT_EQ(panes[1]->FirstRow(), 1);
    EXPECT_EQ(panes[2]->FirstRow(), 0);
    // Every pane reaches the report's commands: save is offered from the last one too.
    EXPECT_EQ(panes[3]->GetReport(), doc);
    ++doc->m_nChangeCounters[1];
    EXPECT_TRUE(panes[3]->QueryCommandState(platform::ID_FILE_SAVE).IsEnabled());
    frame->DestroyFrame();

    // A report saved into the year file shows in the list at once, selected.
    SaveTestReport(Db(), 9, QStringLiteral("新表"));
    CTqbbDoc *added =
        m_bb.OpenReportDocument(&Db(), QString(), CTqbbDoc::StorageDatabase, 9, QString(), false);
    ASSERT_NE(added, nullptr);
    list->Fill(&Db());
    tree->setCurrentItem(tree->topLevelItem(0));
    added->m_data.sNa = QStringLiteral("改名的表");
    ++added->m_nChangeCounters[1];
    ASSERT_TRUE(TheReportWindows().DocumentOf(added)->DoFileSave());
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("(9)改名的表"));
    TheReportWindows().FrameOf(added)->DestroyFrame();
}

TEST_F(ReportWindowTest, AStructureChangeIsNotSavedWhileAnotherWindowShowsTheReport) {
    CTqbbData report;
    MakeGrid(report, 3, 2);
    report.sNa = QStringLiteral("月报");
    report.SetCellText(1, 0, QStringLiteral("m"));
    ASSERT_TRUE(report.SaveToDatabase(3, QString(), false, Db()));
    CTqbbData values = report;
    values.SetCellText(1, 0, QStringLiteral("v"));
    values.WriteSubValues(3, QStringLiteral("1"), true, Db());

    CTqbbDoc *main =
        m_bb.OpenReportDocument(&Db(), QString(), CTqbbDoc::StorageDatabase, 3, QString(), false);
    ASSERT_NE(main, nullptr);
    auto *frame = qobject_cast<CTqbbChildFrm *>(TheReportWindows().FrameOf(main));
    ASSERT_NE(frame, nullptr);
    CTqbbView *view = frame->Panes().first();
    view->SetCurrentCell(2, 1, false, 0);
    QTest::keyClicks(view, QStringLiteral("12"));
    QTest::keyClick(view, Qt::Key_Return);
    view->ExecuteCommand(platform::ID_FILE_SAVE);
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->PaneText(0), QStringLiteral("已存盘：报表(3)月报"));

    CTqbbDoc *sub =
        m_bb.OpenReportDocument(&Db(), QString(), CTqbbDoc::StorageDatabase, 3, QStringLiteral("1"), false);
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(main, sub);
    ASSERT_TRUE(main->ChangeRowsColumns(0, 0, 0, 1));
    {
        platform::ScriptedMessageBoxes boxes;
        view->ExecuteCommand(platform::ID_FILE_SAVE);
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("    请关闭下列已打开的报表后，\n才可以将当前的报表存盘！\n"
                                             "\n    (3)月报/1")});
    }
    // The refused save does not leave the earlier save's line standing as its own.
    EXPECT_EQ(frame->GetStatusBar()->PaneText(0), QStringLiteral("未存盘：报表(3)月报"));
    EXPECT_TRUE(main->IsModified());
    EXPECT_EQ(Rows(QStringLiteral("Select nRowNum From bbInfo Where nNo=3")), QStringList{"3"});

    // With the other window closed the same save goes through.
    TheReportWindows().DestroyFrame(sub);
    for (int round = 0; round < 2; ++round) // the frame, then its document
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(TheReportWindows().OpenReports(), QList<const CTqbbDoc *>{main});
    EXPECT_TRUE(main->DoFileSave());
    EXPECT_EQ(Rows(QStringLiteral("Select nRowNum From bbInfo Where nNo=3")), QStringList{"4"});
    TheReportWindows().DestroyFrame(main);
}

// Ctrl+S on a report unchanged since it was loaded, or since its last save, stores nothing and says
// so; a change typed after it is stored again.
TEST_F(ReportWindowTest, AnUnchangedSaveStoresNothingAndSaysSo) {
    CTqbbData report;
    MakeGrid(report, 2, 2);
    report.sNa = QStringLiteral("月报");
    ASSERT_TRUE(report.SaveToDatabase(3, QString(), false, Db()));
    CTqbbDoc *doc = m_bb.OpenReportDocument(&Db(), QString(), CTqbbDoc::StorageDatabase, 3, QString(), false);
    ASSERT_NE(doc, nullptr);
    auto *frame = qobject_cast<CTqbbChildFrm *>(TheReportWindows().FrameOf(doc));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    CTqbbView *view = frame->Panes().first();
    // Any write to the report's tables would fail the save.
    Db().ExecuteNativeSchema(
        "CREATE TRIGGER NoWrite BEFORE INSERT ON bbInfo BEGIN SELECT RAISE(ABORT,'written'); END");
    const QString unchanged = QStringLiteral("未存盘：报表(3)月报（未修改）");
    {
        platform::ScriptedMessageBoxes boxes;
        view->ExecuteCommand(platform::ID_FILE_SAVE);
        EXPECT_EQ(boxes.Texts(), QStringList());
    }
    EXPECT_EQ(frame->GetStatusBar()->PaneText(0), unchanged);
    Db().ExecuteNativeSchema("DROP TRIGGER NoWrite");

    view->SetCurrentCell(2, 1, false, 0);
    QTest::keyClicks(view, QStringLiteral("12"));
    QTest::keyClick(view, Qt::Key_Return);
    view->ExecuteCommand(platform::ID_FILE_SAVE);
    EXPECT_EQ(frame->GetStatusBar()->PaneText(0), QStringLiteral("已存盘：报表(3)月报"));
    EXPECT_EQ(Rows(QStringLiteral("Select sValue From bbInfo5 Where nNo=3 And sFlg='0'")), QStringList{"12"});
    view->ExecuteCommand(platform::ID_FILE_SAVE);
    EXPECT_EQ(frame->GetStatusBar()->PaneText(0), unchanged);
    TheReportWindows().DestroyFrame(doc);
}

using reporttest::OnModal;

// A report or sub-table renamed in the tree of this program while windows show it: the windows take
// the new name, so their next Ctrl+S stores what was typed (and the sub-table's save keeps the
// new sub-table name). A rename another copy made is taken at the save in the same way, unless
// that copy changed the report beside it.
TEST_F(ReportWindowTest, ARenameInTheTreeIsTakenByTheOpenWindows) {
    SaveTestReport(Db(), 1, QStringLiteral("资产负债表"), {"1"});
    CTqbbDoc *main =
        m_bb.OpenReportDocument(&Db(), QString(), CTqbbDoc::StorageDatabase, 1, QString(), false);
    CTqbbDoc *sub = m_bb.OpenReportDocument(&Db(), QString(), CTqbbDoc::StorageDatabase, 1, "1", false);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(sub, nullptr);
    QWidget box;
    ASSERT_TRUE(m_bb.CreateTemplateList(&box));
    IReportList *list = m_bb.GetReportList();
    ASSERT_NE(list, nullptr);
    list->Fill(&Db());
    auto *tree = qobject_cast<CTqbbTree *>(list->Window());
    ASSERT_NE(tree, nullptr);
    const auto rename = [&](QTreeWidgetItem *item, CFilterEdit *CBbSaveTableDlg::*edit, const QString &name) {
        tree->setCurrentItem(item);
        platform::ScriptedDialogs dialogs;
        dialogs.Then(OnModal<CBbSaveTableDlg>([&](CBbSaveTableDlg &dlg) {
            (dlg.*edit)->setText(name);
            QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        }));
        tree->OnModifyItem();
        ASSERT_EQ(dialogs.Runs().size(), 1);
    };
    // Types text into the first cell of the second row and saves: the status line, and the boxes.
    const auto typeAndSave = [&](CTqbbDoc *doc, const QString &text) {
        auto *frame = qobject_cast<CTqbbChildFrm *>(TheReportWindows().FrameOf(doc));
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return QStringList();
        CTqbbView *view = frame->Panes().first();
        view->SetCurrentCell(2, 1, false, 0);
        QTest::keyClicks(view, text);
        QTest::keyClick(view, Qt::Key_Return);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        view->ExecuteCommand(platform::ID_FILE_SAVE);
        return boxes.Texts() << frame->GetStatusBar()->PaneText(0) << frame->windowTitle();
    };

    QTreeWidgetItem *report = tree->topLevelItem(0)->child(0);
    ASSERT_NE(report, nullptr);
    rename(report, &CBbSaveTableDlg::m_editName, QStringLiteral("资产表"));
    EXPECT_EQ(typeAndSave(main, "12"),
              (QStringList{QStringLiteral("已存盘：报表(1)资产表"), QStringLiteral("(1)资产表")}));
    EXPECT_EQ(typeAndSave(sub, "7"),
              (QStringList{QStringLiteral("已存盘：报表(1)资产表\\1"), QStringLiteral("(1)资产表\\1")}));
    EXPECT_TRUE(Rows("Select sValue From bbInfo5 Where nNo=1 And sFlg='0'").join('|').contains("12"));
    EXPECT_EQ(Rows("Select rtrim(sNa) From bbInfo Where nNo=1"), QStringList{"资产表"});

    tree->expandAll();
    report = tree->topLevelItem(0)->child(0);
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->childCount(), 1);
    rename(report->child(0), &CBbSaveTableDlg::m_editSubName, QStringLiteral("一月"));
    EXPECT_EQ(typeAndSave(sub, "8").value(0), QStringLiteral("已存盘：报表(1)资产表\\1"));
    EXPECT_EQ(Rows("Select rtrim(sNa) From bbInfo7 Where nNo=1 And sSubNo='1'"), QStringList{"一月"});

    // Another copy's rename of the report, and nothing else: the window takes the name at its save.
    Exec("Update bbInfo Set sNa='收入支出表' Where nNo=1");
    EXPECT_EQ(typeAndSave(main, "13"),
              (QStringList{QStringLiteral("已存盘：报表(1)收入支出表"), QStringLiteral("(1)收入支出表")}));
    EXPECT_TRUE(Rows("Select sValue From bbInfo5 Where nNo=1 And sFlg='0'").join('|').contains("13"));
    EXPECT_EQ(Rows("Select rtrim(sNa) From bbInfo Where nNo=1"), QStringList{"收入支出表"});
    // Renamed beside a cell another copy changed, the report is not the one the window loaded.
    Exec("Update bbInfo Set sNa='支出表' Where nNo=1");
    Exec("Update bbInfo5 Set sValue='乙' Where nNo=1 And sFlg='0' And nx=1 And ny=1");
    EXPECT_EQ(typeAndSave(main, "14").value(0),
              QStringLiteral(
                  "报表(1)收入支出表已被其他窗口或其他程序修改，未存盘！请关闭后重新打开该报表，再录入修改。"));
    EXPECT_EQ(Rows("Select rtrim(sNa) From bbInfo Where nNo=1"), QStringList{"支出表"});
}

TEST_F(ReportWindowTest, ThePromptsAskThroughTheReportDialogs) {
    CTqbbData report;
    MakeGrid(report, 2, 2);
    report.sNa = QStringLiteral("月报");
    ASSERT_TRUE(report.SaveToDatabase(4, QString(), false, Db()));
    IReportDocUi *ui = TheReportWindows().Prompts();

    // A new report with a sub-table gets the next free number and the names typed.
    platform::ScriptedDialogs dialogScript;
    dialogScript.Then(OnModal<CBbSaveTableDlg>([](CBbSaveTableDlg &dlg) {
        EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("5"));
        EXPECT_TRUE(dlg.m_editSubNo->isEnabled());
        QTest::keyClicks(dlg.m_editName, QStringLiteral("plan"));
        dlg.m_editSubNo->setText(QStringLiteral("2"));
        dlg.m_editSubName->setText(QStringLiteral("sub"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    int number = -1;
    QString name;
    QString subNo;
    ASSERT_TRUE(ui->AskReportNumber(Db(), CBbSaveTable::NewReportAndSubTable, number, name, subNo));
    EXPECT_EQ(number, 5);
    EXPECT_EQ(name, QStringLiteral("plan"));
    EXPECT_EQ(subNo, QStringLiteral("2"));
    dialogScript.Then(OnModal<CBbSaveTableDlg>([](CBbSaveTableDlg &dlg) { dlg.reject(); }));
    EXPECT_FALSE(ui->AskReportNumber(Db(), CBbSaveTable::NewReport, number, name, subNo));

    // The password dialog stays open on a wrong password and lets the right one through.
    dialogScript.Then(OnModal<CPasswordCheckDlg>([](CPasswordCheckDlg &dlg) {
        QTest::keyClicks(dlg.m_edit, QStringLiteral("wrong"));
        {
            platform::ScriptedMessageBoxes boxes({platform::IDOK});
            QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
            EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("输入的密码不正确。密码应区分大小写字母。")});
        }
        EXPECT_TRUE(dlg.isVisible());
        dlg.m_edit->setText(QStringLiteral("Key1"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    EXPECT_TRUE(ui->CheckPassword(QStringLiteral("月报"), QStringLiteral("Key1")));
    dialogScript.Then(OnModal<CPasswordCheckDlg>([](CPasswordCheckDlg &dlg) { dlg.reject(); }));
    EXPECT_FALSE(ui->CheckPassword(QStringLiteral("月报"), QStringLiteral("Key1")));
}

// Every button of the report tool bar and the format bar shows as a picture, with none pushed
// behind the overflow arrow on a screen 1280 pixels wide.
TEST_F(ReportWindowTest, EveryToolBarButtonIsShownAsAPictureAt1280Wide) {
    SaveTestReport(Db(), 2, QStringLiteral("月报"));
    CTqbbDoc *doc = m_bb.OpenReportDocument(&Db(), QString(), CTqbbDoc::StorageDatabase, 2, QString(), false);
    ASSERT_NE(doc, nullptr);
    platform::ChildFrame *frame = TheReportWindows().FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    QWidget *window = frame->window();
    window->resize(1280, 800);
    window->show();
    QApplication::processEvents();
    const QList<QToolBar *> bars = frame->findChildren<QToolBar *>();
    ASSERT_EQ(bars.size(), 2);
    for (QToolBar *bar : bars) {
        int buttons = 0;
        for (QAction *action : bar->actions()) {
            if (action->isSeparator() || qobject_cast<QWidgetAction *>(action))
                continue;
            ++buttons;
            EXPECT_FALSE(action->icon().isNull()) << action->toolTip().toStdString();
            QWidget *button = bar->widgetForAction(action);
            ASSERT_NE(button, nullptr) << action->toolTip().toStdString();
            EXPECT_TRUE(button->isVisible()) << action->toolTip().toStdString();
            EXPECT_LE(button->geometry().right(), bar->width()) << action->toolTip().toStdString();
        }
        EXPECT_GE(buttons, 18) << bar->objectName().toStdString();
    }
    frame->DestroyFrame();
    for (int round = 0; round < 2; ++round) // the frame, then its document
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// As a voucher or a book does, a report window opened for the operator takes the template box's
// room; one opened hidden for a calculation leaves it.
TEST_F(ReportWindowTest, AShownReportWindowHidesTheTemplateBox) {
    NoQuitApp app;
    testsupport::StubMainFrame main{{800, 600}, 1};
    app.SetMainFrame(&main);
    m_bb.SetApplication(&app);
    SaveTestReport(Db(), 2, QStringLiteral("月报"));
    CTqbbDoc *hidden = m_bb.GetReportTemplate()->OpenReport(&Db(), QString(), CTqbbDoc::StorageDatabase, 2,
                                                            QString(), true, false);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(main.m_hidden, 0);
    CTqbbDoc *doc = m_bb.OpenReportDocument(&Db(), QString(), CTqbbDoc::StorageDatabase, 2, QString(), false);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(main.m_hidden, 1);
    TheReportWindows().DestroyFrame(doc);
    TheReportWindows().DestroyFrame(hidden);
    for (int round = 0; round < 2; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.SetMainFrame(nullptr);
    m_bb.SetApplication(nullptr);
}

// The whole first save of a new report as the operator does it: the report comes from the 报表 tab,
// gets rows, text and a variable, is saved under the number asked for, is edited on and closed.
// The save re-keys the document (title, catalogue row, list refresh); the window must follow it.
// The report window's file menu reaches save as, save as text and the two storage kinds: the
// storage chosen carries a check mark and decides where save as asks to store the report.
TEST_F(ReportWindowTest, TheFileMenuSavesAsTextAsAFileOrUnderANewNumber) {
    CTqbbData report;
    MakeGrid(report, 2, 2);
    report.sNa = QStringLiteral("收入表");
    report.SetCellText(0, 0, QStringLiteral("收入"));
    report.SetCellText(1, 1, QStringLiteral("12.50"));
    ASSERT_TRUE(report.SaveToDatabase(7, QString(), false, Db()));
    CTqbbDoc *doc = m_bb.OpenReportDocument(&Db(), QString(), CTqbbDoc::StorageDatabase, 7, QString(), false);
    ASSERT_NE(doc, nullptr);
    auto *frame = qobject_cast<CTqbbChildFrm *>(TheReportWindows().FrameOf(doc));
    ASSERT_NE(frame, nullptr);
    CTqbbView *view = frame->Panes().first();
    const resources::Menu *menu = resources::ResourceRegistry::Instance().FindMenu(kReportResourceId);
    ASSERT_NE(menu, nullptr);
    QMenuBar bar;
    platform::FillMenuBar(&bar, *menu, [view] { return view; });
    QMenu *file = bar.actions().value(0) ? bar.actions().value(0)->menu() : nullptr;
    ASSERT_NE(file, nullptr);
    const auto item = [&](int id) -> QAction * {
        platform::UpdateActions(file->actions(), view);
        for (QAction *a : file->actions())
            if (platform::CommandIdOf(a) == id)
                return a;
        ADD_FAILURE() << "no menu item " << id;
        static QAction none;
        return &none;
    };
    EXPECT_EQ(item(57604)->text(), QStringLiteral("另存为(&A)..."));
    EXPECT_EQ(item(33358)->text(), QStringLiteral("保存成文本文档 ..."));
    EXPECT_TRUE(item(32850)->isChecked());
    EXPECT_FALSE(item(43349)->isChecked());

    QTemporaryDir dir;
    platform::ScriptedFileChoosers files;
    files.Choose(dir.filePath(QStringLiteral("收入表.TXT")));
    item(33358)->trigger();
    QFile text(dir.filePath(QStringLiteral("收入表.TXT")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::FromGbk(text.readAll()).split(u'\n').value(0).split(u'\t').value(0),
              QStringLiteral("收入"));

    // As a file: the title says so, and save as writes the report file chosen.
    item(43349)->trigger();
    EXPECT_EQ(doc->m_nStorage, int(CTqbbDoc::StorageFile));
    EXPECT_TRUE(item(43349)->isChecked());
    EXPECT_FALSE(item(32850)->isChecked());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("新报表文件"));
    files.Choose(dir.filePath(QStringLiteral("收入表")));
    item(57604)->trigger();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("收入表.QZV"))));

    // Back into the year file: save as asks for a number and stores the report under it too.
    item(32850)->trigger();
    EXPECT_TRUE(item(32850)->isChecked());
    platform::ScriptedDialogs dialogScript;
    dialogScript.Then(OnModal<CBbSaveTableDlg>([](CBbSaveTableDlg &dlg) {
        dlg.m_editNumber->setText(QStringLiteral("8"));
        dlg.m_editName->setText(QStringLiteral("收入表副本"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    item(57604)->trigger();
    EXPECT_EQ(Rows(QStringLiteral("Select nNo, sNa From bbInfo Order By nNo")),
              QStringList({QStringLiteral("7|收入表"), QStringLiteral("8|收入表副本")}));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("(8)收入表副本"));
}

TEST_F(ReportWindowTest, ANewReportSavedForTheFirstTimeTakesItsNameAndStaysUsable) {
    QWidget box;
    ASSERT_TRUE(m_bb.CreateTemplateList(&box));
    IReportList *list = m_bb.GetReportList();
    ASSERT_NE(list, nullptr);
    list->Fill(&Db());
    auto *tree = qobject_cast<QTreeWidget *>(list->Window());
    ASSERT_NE(tree, nullptr);

    auto *reportTree = qobject_cast<CTqbbTree *>(tree);
    ASSERT_NE(reportTree, nullptr);
    tree->setCurrentItem(tree->topLevelItem(0));
    reportTree->OnNewItem();
    ASSERT_EQ(TheReportWindows().OpenReports().size(), 1);
    auto *doc = const_cast<CTqbbDoc *>(TheReportWindows().OpenReports().first());
    auto *frame = qobject_cast<CTqbbChildFrm *>(TheReportWindows().FrameOf(doc));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("新报表"));
    CTqbbView *view = frame->Panes().first();

    platform::ScriptedDialogs dialogScript;
    dialogScript.Then(OnModal<CRowColumnDlg>([](CRowColumnDlg &dlg) {
        dlg.m_editRows->selectAll();
        QTest::keyClicks(dlg.m_editRows, QStringLiteral("4"));
        dlg.m_editColumns->selectAll();
        QTest::keyClicks(dlg.m_editColumns, QStringLiteral("3"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    view->ExecuteCommand(ID_INSERT_ROWS_COLUMNS);
    ASSERT_EQ(doc->m_data.nRowNum, 4);
    view->SetCurrentCell(0, 0, false, 0);
    QTest::keyClicks(view, QStringLiteral("Rev"));
    QTest::keyClick(view, Qt::Key_Return);

    dialogScript
        .Then([](QDialog &d) {
            auto &table = static_cast<CVarTableDlg &>(d);
            table.m_list->clearSelection();
            table.m_btnNew->click();
            d.accept();
        })
        .Then([](QDialog &d) {
            auto &edit = static_cast<CVarEditDlg &>(d);
            edit.m_editName->setText(QStringLiteral("#rate"));
            edit.m_editFormula->setPlainText(QStringLiteral("6.5"));
            d.accept();
        });
    view->ExecuteCommand(ID_REPORT_VARIABLES);
    ASSERT_TRUE(doc->m_data.varSet.Lookup(QStringLiteral("#rate"), nullptr));

    dialogScript.Then(OnModal<CBbSaveTableDlg>([](CBbSaveTableDlg &dlg) {
        EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("1"));
        dlg.m_editName->setText(QStringLiteral("收支表"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    view->ExecuteCommand(platform::ID_FILE_SAVE);
    EXPECT_EQ(Rows(QStringLiteral("Select nNo, sNa From bbInfo")), QStringList{QStringLiteral("1|收支表")});
    EXPECT_FALSE(doc->IsModified());
    // The window is named after the report, and the list shows and selects it.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("(1)收支表"));
    EXPECT_EQ(TheReportWindows().DocumentOf(doc)->GetTitle(), QStringLiteral("(1)收支表"));
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("(1)收支表"));

    // Editing goes on in the same window, and the next save keeps the number without asking.
    view->SetCurrentCell(1, 1, false, 0);
    QTest::keyClicks(view, QStringLiteral("12"));
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents();
    view->ExecuteCommand(platform::ID_FILE_SAVE);
    // The save says what it stored, in the window's status bar too.
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->PaneText(0), QStringLiteral("已存盘：报表(1)收支表"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("(1)收支表"));

    // Closing the window after the save asks nothing and takes the window and document away.
    {
        platform::ScriptedMessageBoxes boxes;
        frame->ExecuteCommand(platform::ID_FILE_CLOSE);
        for (int round = 0; round < 2; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
    EXPECT_TRUE(TheReportWindows().OpenReports().isEmpty());

    // A second new report saved by answering the question of its closing window.
    tree->setCurrentItem(tree->topLevelItem(0));
    reportTree->OnNewItem();
    ASSERT_EQ(TheReportWindows().OpenReports().size(), 1);
    doc = const_cast<CTqbbDoc *>(TheReportWindows().OpenReports().first());
    frame = qobject_cast<CTqbbChildFrm *>(TheReportWindows().FrameOf(doc));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(doc->ChangeRowsColumns(0, 0, 2, 2));
    dialogScript.Then(OnModal<CBbSaveTableDlg>([](CBbSaveTableDlg &dlg) {
        EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("2"));
        dlg.m_editName->setText(QStringLiteral("附表"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        frame->ExecuteCommand(platform::ID_FILE_CLOSE);
        for (int round = 0; round < 2; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("新建报表存盘吗？")});
    }
    EXPECT_TRUE(TheReportWindows().OpenReports().isEmpty());
    EXPECT_EQ(Rows(QStringLiteral("Select nNo, sNa From bbInfo Order By nNo")),
              (QStringList{QStringLiteral("1|收支表"), QStringLiteral("2|附表")}));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("(2)附表"));
    QCoreApplication::processEvents();
}

} // namespace

namespace {

QList<int> Kinds(const CBbUndoArray &list) {
    QList<int> kinds;
    for (int i = 0; i < list.GetSize(); ++i)
        kinds << list.GetAt(i).nKind;
    return kinds;
}

void Commit(QWidget *w, const QString &text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(w, &event);
}

TEST(TqbbViewEditingTest, TypingDoubleByteAndInputMethodTextWithUndoAndRedo) {
    ViewOnReport v(10, 5);
    v.Click(1, 1);
    QTest::keyClicks(&v.view, QStringLiteral("12"));
    Commit(&v.view, QStringLiteral("中文"));
    const auto text = [&] { return v.doc.GetCellLayerText(1, 1, 0); };
    EXPECT_EQ(text(), QStringLiteral("12中文"));
    EXPECT_EQ(v.d().nCaret, 6) << "carets count GBK bytes";
    EXPECT_EQ(Kinds(v.doc.m_undoList), QList<int>{CBbUndoStep::KindTyping}) << "one run, one step";
    QTest::keyClick(&v.view, Qt::Key_Backspace);
    EXPECT_EQ(text(), QStringLiteral("12中"));
    EXPECT_EQ(v.d().nCaret, 4);
    QTest::keyClick(&v.view, Qt::Key_Home);
    QTest::keyClick(&v.view, Qt::Key_Backspace);
    EXPECT_EQ(text(), QStringLiteral("12中")) << "nothing before the caret";
    QTest::keyClick(&v.view, Qt::Key_Delete);
    EXPECT_EQ(text(), QStringLiteral("2中"));
    EXPECT_EQ(Kinds(v.doc.m_undoList), (QList<int>{CBbUndoStep::KindTyping, 0, 0}));
    // Typing in another cell after a move starts a new step.
    QTest::keyClick(&v.view, Qt::Key_Down);
    QTest::keyClicks(&v.view, QStringLiteral("x"));
    EXPECT_EQ(v.doc.GetCellLayerText(1, 2, 0), QStringLiteral("x"));
    EXPECT_EQ(v.doc.m_undoList.GetSize(), 4);

    struct Step {
        int command;
        const char *b2, *b3;
    };
    const Step steps[] = {
        {platform::ID_EDIT_UNDO, "2中", ""},    {platform::ID_EDIT_UNDO, "12中", ""},
        {platform::ID_EDIT_UNDO, "12中文", ""}, {platform::ID_EDIT_UNDO, "", ""},
        {ID_EDIT_REDO, "12中文", ""},           {ID_EDIT_REDO, "12中", ""},
    };
    for (const Step &s : steps) {
        ASSERT_TRUE(v.view.QueryCommandState(s.command).IsEnabled()) << s.b2;
        v.view.ExecuteCommand(s.command);
        EXPECT_EQ(text(), QString::fromUtf8(s.b2));
        EXPECT_EQ(v.doc.GetCellLayerText(1, 2, 0), QString::fromUtf8(s.b3));
    }
    // A new action empties the redo list.
    QTest::keyClicks(&v.view, QStringLiteral("y"));
    EXPECT_FALSE(v.view.QueryCommandState(ID_EDIT_REDO).IsEnabled());

    // The fetch-formula state types into its own layer and leaves the main text alone.
    v.Click(3, 3);
    v.view.ExecuteCommand(ID_EDIT_STATE_FETCH);
    QTest::keyClicks(&v.view, QStringLiteral("=A1"));
    EXPECT_EQ(v.doc.GetCellLayerText(3, 3, CTqbbDoc::EditFetch), QStringLiteral("=A1"));
    EXPECT_EQ(v.doc.GetCellLayerText(3, 3, 0), QString());
}

TEST(TqbbViewEditingTest, RangesAndReadOnlyReports) {
    ViewOnReport v(10, 5);
    v.d().SetCellText(0, 0, QStringLiteral("a"));
    v.d().SetCellText(1, 1, QStringLiteral("b"));
    v.Click(0, 0);
    v.Click(1, 1, Qt::ShiftModifier);
    QTest::keyClicks(&v.view, QStringLiteral("z"));
    EXPECT_EQ(v.d().nSelMode, 0) << "typing into a range only collapses it";
    EXPECT_EQ(v.doc.GetCellLayerText(0, 0, 0), QStringLiteral("a"));
    v.Click(1, 1, Qt::ShiftModifier);
    QTest::keyClick(&v.view, Qt::Key_Delete);
    EXPECT_EQ(v.doc.GetCellLayerText(0, 0, 0), QString());
    EXPECT_EQ(v.doc.GetCellLayerText(1, 1, 0), QString());
    EXPECT_EQ(Kinds(v.doc.m_undoList), QList<int>{CBbUndoStep::KindBlock});
    v.view.ExecuteCommand(platform::ID_EDIT_UNDO);
    EXPECT_EQ(v.doc.GetCellLayerText(1, 1, 0), QStringLiteral("b"));

    // Read-only: navigation and copy work; nothing that changes the report does.
    ViewOnReport r(10, 5);
    r.doc.m_bReadOnly = 1;
    r.d().SetCellText(0, 0, QStringLiteral("a"));
    r.doc.PushUndo(CBbUndoStep(0, 0, 0, 0, CBbUndoStep::KindCellText, QString()), false, true, true);
    r.Click(0, 0);
    r.Click(1, 0, Qt::ShiftModifier);
    QTest::keyClicks(&r.view, QStringLiteral("q"));
    QTest::keyClick(&r.view, Qt::Key_Delete);
    EXPECT_EQ(r.doc.GetCellLayerText(0, 0, 0), QStringLiteral("a"));
    r.Click(0, 0);
    r.Click(1, 0, Qt::ShiftModifier);
    EXPECT_TRUE(r.view.QueryCommandState(platform::ID_EDIT_COPY).IsEnabled());
    for (int id : {int(platform::ID_EDIT_CUT), int(platform::ID_EDIT_PASTE), int(platform::ID_EDIT_UNDO)})
        EXPECT_FALSE(r.view.QueryCommandState(id).IsEnabled()) << id;
    const QList<qint32> widths = r.d().arColWidth;
    const QPoint edge = r.view.LogicalToClient(QPoint(30 + 113, 10));
    QTest::mousePress(&r.view, Qt::LeftButton, {}, edge);
    QTest::mouseMove(&r.view, edge + QPoint(40, 0));
    QTest::mouseRelease(&r.view, Qt::LeftButton, {}, edge + QPoint(40, 0));
    EXPECT_EQ(r.d().arColWidth, widths) << "sizes stay";
}

TEST(TqbbViewEditingTest, ResizingColumnsAndRowsWithTheMouse) {
    ViewOnReport v(10, 5);
    const QPoint edge = v.view.LogicalToClient(QPoint(30 + 2 * 113, 10)); // right edge of B
    QTest::mousePress(&v.view, Qt::LeftButton, {}, edge);
    QTest::mouseMove(&v.view, edge + QPoint(38, 0));
    EXPECT_EQ(v.view.ResizeReadout(), QStringLiteral("B 栏宽：39.8毫米"));
    QTest::mouseRelease(&v.view, Qt::LeftButton, {}, edge + QPoint(38, 0));
    // 151 pixels are stored as 398 tenths of a millimetre, which show as 150.
    EXPECT_EQ(v.d().arColWidth[1], 398);
    EXPECT_EQ(v.view.ColumnPixels(1), 150);
    EXPECT_EQ(v.view.ResizeReadout(), QString());
    EXPECT_EQ(Kinds(v.doc.m_undoList), QList<int>{CBbUndoStep::KindSizes});
    // Far to the left: B and A close until the line lies right of a column's left edge.
    const QPoint edgeC = v.view.LogicalToClient(QPoint(30 + 113 + 150, 10));
    QTest::mousePress(&v.view, Qt::LeftButton, {}, edgeC);
    QTest::mouseMove(&v.view, QPoint(40, 10));
    QTest::mouseRelease(&v.view, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(v.view.ColumnPixels(1), 0);
    EXPECT_EQ(v.view.ColumnPixels(0), 9);
    v.view.ExecuteCommand(platform::ID_EDIT_UNDO);
    EXPECT_EQ(v.view.ColumnPixels(1), 150);
    EXPECT_EQ(v.view.ColumnPixels(0), 113);
}

TEST(TqbbViewClipboardTest, RoundTripsKeepCodesOnlyForTheProgramsOwnCopy) {
    ViewOnReport v(10, 6);
    v.d().SetCellText(1, 0, L("^GA"));
    v.d().SetCellText(2, 0, QStringLiteral("b"));
    v.d().SetCellText(1, 1, QStringLiteral("c"));
    v.d().SetCellText(2, 1, QStringLiteral("中"));
    v.Click(1, 0);
    v.Click(2, 1, Qt::ShiftModifier);
    ASSERT_TRUE(v.view.OnEditCopy());
    EXPECT_EQ(platform::GetClipboardString(platform::CF_TEXT).value_or(QString()),
              QStringLiteral("A\tb\nc\t中\n"));
    v.Click(3, 4);
    v.view.ExecuteCommand(platform::ID_EDIT_PASTE);
    EXPECT_EQ(v.doc.GetCellLayerText(3, 4, 0), L("^GA")) << "the codes come along";
    EXPECT_EQ(v.doc.GetCellLayerText(4, 5, 0), QStringLiteral("中"));
    EXPECT_EQ(Kinds(v.doc.m_undoList), QList<int>{CBbUndoStep::KindBlock});

    // Another program's text: plain cells; what does not fit below the last row is dropped.
    platform::SetClipboardString(platform::CF_TEXT, QStringLiteral("1\t2\n3\t4\n5\t6\n"));
    v.Click(0, 8);
    v.view.ExecuteCommand(platform::ID_EDIT_PASTE);
    EXPECT_EQ(v.doc.GetCellLayerText(0, 8, 0), QStringLiteral("1"));
    EXPECT_EQ(v.doc.GetCellLayerText(1, 9, 0), QStringLiteral("4"));
    EXPECT_TRUE(CTqbbView::InternalCopy().isEmpty());

    // One cell goes in at the caret.
    platform::SetClipboardString(platform::CF_TEXT, QStringLiteral("zz"));
    v.d().SetCellText(4, 2, QStringLiteral("ab"));
    v.Click(4, 2);
    QTest::keyClick(&v.view, Qt::Key_Home);
    QTest::keyClick(&v.view, Qt::Key_Right);
    v.view.ExecuteCommand(platform::ID_EDIT_PASTE);
    EXPECT_EQ(v.doc.GetCellLayerText(4, 2, 0), QStringLiteral("azzb"));

    // Cut of a text selection: copied, then taken out of the cell.
    QTest::keyClick(&v.view, Qt::Key_Home);
    QTest::keyClick(&v.view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&v.view, Qt::Key_Right, Qt::ShiftModifier);
    v.view.ExecuteCommand(platform::ID_EDIT_CUT);
    EXPECT_EQ(platform::GetClipboardString(platform::CF_TEXT).value_or(QString()), QStringLiteral("az"));
    EXPECT_EQ(v.doc.GetCellLayerText(4, 2, 0), QStringLiteral("zb"));
}

TEST(TqbbViewEditingTest, MergingAcrossColumnsFromTheFormatBarAndItsUndo) {
    ViewOnReport v(6, 5);
    v.Click(1, 1);
    v.Click(3, 1, Qt::ShiftModifier);
    ASSERT_TRUE(v.view.QueryCommandState(43329).IsEnabled());
    v.view.ExecuteCommand(43329); // 跨栏居中
    const CTqbbData &d = v.d();
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(d.arAlign[d.CellIndex(c, 1)].first, 6) << c;
        EXPECT_EQ(d.arSpanStart[d.CellIndex(c, 1)].first, 1) << c;
        EXPECT_EQ(d.arSpanEnd[d.CellIndex(c, 1)].first, 3) << c;
    }
    EXPECT_EQ(Kinds(v.doc.m_undoList), QList<int>{CBbUndoStep::KindAlignment});
    v.view.ExecuteCommand(platform::ID_EDIT_UNDO);
    EXPECT_EQ(d.arAlign[d.CellIndex(2, 1)].first, 0);
    v.doc.m_bReadOnly = 1;
    EXPECT_FALSE(v.view.QueryCommandState(43329).IsEnabled());
}

TEST(TqbbViewSelectionTest, DragBelowTheSheetScrollsUntilReleasedOrTheFocusGoes) {
    ViewOnReport v(100, 5, QSize(500, 300));
    v.view.show();
    v.view.setFocus();
    // The view's drag timer (a tick every 100 ms), driven here tick by tick instead of waited for.
    QTimer *timer = nullptr;
    for (QTimer *t : v.view.findChildren<QTimer *>())
        if (t->interval() == 100)
            timer = t;
    ASSERT_NE(timer, nullptr);
    const auto tick = [&](int ticks) {
        for (int i = 0; i < ticks && timer->isActive(); ++i) {
            QTimerEvent e(timer->timerId());
            QCoreApplication::sendEvent(timer, &e);
        }
    };
    const QPoint start = v.CellCentre(1, 2);
    QTest::mousePress(&v.view, Qt::LeftButton, {}, start);
    QTest::mouseMove(&v.view, QPoint(start.x(), 299));
    // One row per tick: the range end reaches the bottom of the window, then the sheet scrolls.
    ASSERT_TRUE(timer->isActive()) << "the press starts the timer";
    tick(15);
    const int scrolled = v.view.FirstRow();
    EXPECT_GT(scrolled, 0) << "the timer keeps scrolling while the button is down";
    EXPECT_EQ(v.d().nSelMode, 2);
    EXPECT_GT(v.d().nEndRow, 2);
    QTest::mouseRelease(&v.view, Qt::LeftButton, {}, QPoint(start.x(), 299));
    const int released = v.view.FirstRow();
    EXPECT_FALSE(timer->isActive()) << "released: the scrolling stops at once";
    tick(3);
    EXPECT_EQ(v.view.FirstRow(), released);

    // A press whose release never arrives ends with the focus.
    QTest::mousePress(&v.view, Qt::LeftButton, {}, v.CellCentre(1, v.view.FirstRow() + 1));
    QTest::mouseMove(&v.view, QPoint(start.x(), 299));
    ASSERT_TRUE(timer->isActive());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&v.view, &out);
    const int left = v.view.FirstRow();
    EXPECT_FALSE(timer->isActive());
    tick(3);
    EXPECT_EQ(v.view.FirstRow(), left);
}

} // namespace

namespace {

TEST(TqbbViewRowsColumnsTest, ANewReportGetsRowsAndColumnsThroughTheDialog) {
    ViewOnReport v(0, 0);
    EXPECT_TRUE(v.view.QueryCommandState(ID_INSERT_ROWS_COLUMNS).IsEnabled());
    EXPECT_FALSE(v.view.QueryCommandState(ID_DELETE_ROWS_COLUMNS).IsEnabled());
    platform::ScriptedDialogs dialogScript;
    dialogScript.Then(OnModal<CRowColumnDlg>([](CRowColumnDlg &dlg) {
        EXPECT_EQ(dlg.m_editStartRow->text(), QStringLiteral("1"));
        EXPECT_EQ(dlg.m_editStartColumn->text(), QStringLiteral("A"));
        // Up-down steps stay within the limits: no row or column to start at yet.
        QTest::mouseClick(dlg.StepButton(dlg.m_editStartRow, true), Qt::LeftButton);
        QTest::mouseClick(dlg.StepButton(dlg.m_editColumns, false), Qt::LeftButton);
        EXPECT_EQ(dlg.m_editStartRow->text(), QStringLiteral("1"));
        EXPECT_EQ(dlg.m_editColumns->text(), QStringLiteral("0"));
        dlg.m_editRows->selectAll();
        QTest::keyClicks(dlg.m_editRows, QStringLiteral("10"));
        dlg.m_editColumns->selectAll();
        QTest::keyClicks(dlg.m_editColumns, QStringLiteral("5"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    v.view.ExecuteCommand(ID_INSERT_ROWS_COLUMNS);
    ASSERT_EQ(v.d().nRowNum, 10);
    ASSERT_EQ(v.d().nColNum, 5);
    EXPECT_TRUE(v.view.QueryCommandState(ID_DELETE_ROWS_COLUMNS).IsEnabled());
    EXPECT_EQ(v.view.GetCellRect(4, 9).size(), v.view.GetCellRect(0, 0).size());

    v.Click(4, 9);
    QTest::keyClicks(&v.view, QStringLiteral("x"));
    EXPECT_EQ(v.doc.GetCellLayerText(4, 9, 0), QStringLiteral("x"));
    v.view.ExecuteCommand(platform::ID_EDIT_UNDO);
    EXPECT_EQ(v.doc.GetCellLayerText(4, 9, 0), QString());
    EXPECT_EQ(v.d().nRowNum, 10);
    v.view.ExecuteCommand(platform::ID_EDIT_UNDO);
    EXPECT_EQ(v.d().nRowNum, 0);
    EXPECT_EQ(v.d().nColNum, 0);

    // A delete that runs past the report is refused by the dialog, which stays open.
    ViewOnReport r(3, 2);
    r.doc.m_bReadOnly = 1;
    EXPECT_FALSE(r.view.QueryCommandState(ID_INSERT_ROWS_COLUMNS).IsEnabled());
    EXPECT_FALSE(r.view.QueryCommandState(ID_DELETE_ROWS_COLUMNS).IsEnabled());
    r.doc.m_bReadOnly = 0;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    bool stayedOpen = false;
    dialogScript.Then(OnModal<CRowColumnDlg>([&stayedOpen](CRowColumnDlg &dlg) {
        QTest::mouseClick(dlg.StepButton(dlg.m_editStartRow, true), Qt::LeftButton);
        QTest::mouseClick(dlg.StepButton(dlg.m_editStartRow, true), Qt::LeftButton);
        QTest::mouseClick(dlg.StepButton(dlg.m_editStartRow, true), Qt::LeftButton);
        EXPECT_EQ(dlg.m_editStartRow->text(), QStringLiteral("3"));
        QTest::mouseClick(dlg.StepButton(dlg.m_editStartRow, false), Qt::LeftButton);
        QTest::mouseClick(dlg.StepButton(dlg.m_editStartRow, false), Qt::LeftButton);
        QTest::mouseClick(dlg.StepButton(dlg.m_editStartColumn, true), Qt::LeftButton);
        QTest::mouseClick(dlg.StepButton(dlg.m_editStartColumn, true), Qt::LeftButton);
        EXPECT_EQ(dlg.m_editStartColumn->text(), QStringLiteral("B"));
        QTest::mouseClick(dlg.StepButton(dlg.m_editStartColumn, false), Qt::LeftButton);
        dlg.m_editRows->selectAll();
        QTest::keyClicks(dlg.m_editRows, QStringLiteral("4"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        stayedOpen = dlg.isVisible();
        dlg.m_editRows->selectAll();
        QTest::keyClicks(dlg.m_editRows, QStringLiteral("2"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    r.view.ExecuteCommand(ID_DELETE_ROWS_COLUMNS);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("企图删除的行数太多！")});
    EXPECT_EQ(r.d().nRowNum, 1);
    EXPECT_EQ(r.d().nColNum, 2);
}

} // namespace
