// What the pay sheet and the payroll summary show: the texts their windows draw, read back as
// they are drawn. Who is who (names in the code column while the name column is hidden), the
// totals line with its head count beside the label, amounts without thousands separators, the
// first item column as the current cell and Enter going down the column.
#include "payroll/widgets/GzEditView.h"
#include "forms/widgets/FormDocument.h"
#include "payroll/GzEditDoc.h"
#include "payroll/GzSumDoc.h"
#include "payroll/widgets/SumGzView.h"
#include "platform/message/MessageService.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/Clipboard.h"
#include "tests/payroll/PayrollFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMap>
#include <QTest>

namespace {

// The texts drawn on the screen: table cells by (row, column), the totals line by column.
template <class View> class DrawnTexts : public View {
public:
    void DrawCellText(int line, int position, CGridDC &dc, const QString &s, const QString &align,
                      const QString &region, int yOffset) override {
        if (!dc.printing && region == QLatin1String("TEXT"))
            cells.insert({line, position}, s);
        if (!dc.printing && region == QLatin1String("FORMFOOT") && !s.isEmpty())
            totals.insert(position, s);
        View::DrawCellText(line, position, dc, s, align, region, yOffset);
    }
    using CTqFormView::DrawCellText;
    // Paints the window and keeps what was drawn.
    void Paint() {
        cells.clear();
        totals.clear();
        this->RenderToImage();
    }
    QStringList Column(int col, int rows) const {
        QStringList texts;
        for (int r = 0; r < rows; ++r)
            texts << cells.value({r, col});
        return texts;
    }
    QMap<QPair<int, int>, QString> cells;
    QMap<int, QString> totals;
};
using DrawnPaySheet = DrawnTexts<CGzEditView>;
using DrawnSummary = DrawnTexts<CSumGzView>;

class GzEditViewTest : public PayrollFixture {
protected:
    void SetUp() override {
        PayrollFixture::SetUp();
        AddFormat("1", "干部");
        AddDepartment("01", "办公室");
        AddDepartment("02", "财务科");
        AddItem("1", "01", "基本工资");
        AddItem("1", "02", "职务", 1);
        AddItem("1", "03", "津贴");
        const struct {
            const char *code, *dw, *name, *bank;
            double pay;
        } people[] = {{"1001", "01", "张一", "6222001", 12345.5},
                      {"1002", "01", "张二", "6222002", 800},
                      {"1003", "02", "李三", "6222003", 1000.25},
                      {"1004", "02", "王四", "6222004", 0}};
        for (const auto &p : people) {
            AddEmployee("03", p.code, p.dw, "1", p.name, p.bank);
            if (p.pay != 0)
                AddValue("03", p.code, p.dw, "1", "01", p.pay);
        }
        AddValue("03", "1001", "01", "1", "02", 0, "科长");
        AddValue("03", "1001", "01", "1", "03", 2000);
    }
    void TearDown() override {
        views.clear();
        documents.clear();
        PayrollFixture::TearDown();
    }

    // Shows the columns of kinds 98 and 99 (name and bank account, or the summary's name and
    // head count) listed and hides the others in the stored form, as the operator does through
    // the document's properties.
    template <class Doc> void ShowColumns(Doc &doc, const QList<int> &kinds) {
        doc.LoadFormDefinition();
        for (CFormColumn &c : doc.m_definition.m_columns)
            if (c.nType % 100 == 98 || c.nType % 100 == 99)
                c.nType = c.nType % 100 + (kinds.contains(c.nType % 100) ? 100 : 0);
        doc.m_definition.Store();
    }

    template <class View, class Doc> View *Show(std::unique_ptr<Doc> doc) {
        doc->LoadFormDefinition();
        doc->LoadRows();
        auto document = std::make_unique<CFormDocument>();
        document->m_bAutoDelete = false;
        document->SetModel(std::move(doc));
        auto view = std::make_unique<View>();
        View *shown = view.get();
        document->AddView(shown);
        shown->resize(1000, 600);
        shown->OnInitialUpdate();
        shown->show();
        shown->setFocus();
        QApplication::processEvents();
        views.push_back(std::move(view));
        documents.push_back(std::move(document));
        return shown;
    }

    // The pay sheet of month 03, format 1, of the departments, with the columns of these kinds
    // shown beside the code and the items.
    DrawnPaySheet *OpenSheet(int kind, const QStringList &departments, const QList<int> &shown = {}) {
        auto doc = std::make_unique<CGzEditDoc>();
        doc->m_pDatabase = &Db();
        doc->m_pLogin = Login();
        doc->m_nFlag = kind;
        doc->InitParameters();
        EXPECT_TRUE(doc->TakeParameters(QStringList{"03", "1"} + departments));
        ShowColumns(*doc, shown);
        return Show<DrawnPaySheet>(std::move(doc));
    }

    DrawnSummary *OpenSummary(const QList<int> &shown = {}) {
        auto doc = std::make_unique<CSumGzDoc>();
        doc->m_pDatabase = &Db();
        doc->m_pLogin = Login();
        doc->m_nFlag = CSumGzDoc::kFlag;
        doc->InitParameters();
        EXPECT_TRUE(doc->TakeChoice({"03", "1", {"01", "02"}}));
        ShowColumns(*doc, shown);
        return Show<DrawnSummary>(std::move(doc));
    }

    std::vector<std::unique_ptr<QWidget>> views;
    std::vector<std::unique_ptr<CFormDocument>> documents;
};

} // namespace

// With the name column hidden the code column tells who is who by name; once the name column is
// shown it carries the names and the code column the codes. The head count stands beside the
// label: in the name column, else in the bank-account column, else after the label itself.
TEST_F(GzEditViewTest, TheCodeColumnShowsNamesAndTheTotalsLineCountsHeads) {
    const QStringList names = {"张一", "张二", "李三", "王四"};
    const QStringList codes = {"1001", "1002", "1003", "1004"};
    struct Case {
        QList<int> shown;
        int nameCol, bankCol, payCol;
        QStringList codeColumn;
        QMap<int, QString> labels; // the totals line's texts outside the item columns
    } cases[] = {
        {{}, -1, -1, 1, names, {{0, "合计4人"}}},
        {{98}, 1, -1, 2, codes, {{0, "合计"}, {1, "4人"}}},
        {{99}, -1, 1, 2, names, {{0, "合计"}, {1, "4人"}}},
        {{98, 99}, 1, 2, 3, codes, {{0, "合计"}, {1, "4人"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.size() == 2 ? 2 : c.shown.value(0));
        DrawnPaySheet *view = OpenSheet(145, {"01", "02"}, c.shown);
        view->Paint();
        EXPECT_EQ(view->Column(0, 4), c.codeColumn);
        if (c.nameCol >= 0) {
            EXPECT_EQ(view->Column(c.nameCol, 4), names);
        }
        if (c.bankCol >= 0) {
            EXPECT_EQ(view->Column(c.bankCol, 4), QStringList({"6222001", "6222002", "6222003", "6222004"}));
        }
        // Amounts as typed, without thousands separators; an employee without a value shows none.
        EXPECT_EQ(view->Column(c.payCol, 4), QStringList({"12345.5", "800", "1000.25", ""}));
        EXPECT_EQ(view->cells.value({0, c.payCol + 1}), QStringLiteral("科长"));
        QMap<int, QString> labels = view->totals;
        labels.remove(c.payCol);
        labels.remove(c.payCol + 2);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(view->totals.value(c.payCol), QStringLiteral("14145.75"));
        EXPECT_EQ(view->totals.value(c.payCol + 2), QStringLiteral("2000"));
    }
}

// The sheet opens on the first item column; a value typed there and Enter go down the column,
// the cell shows the value as typed and the totals line takes it in. A query sheet, which
// cannot be edited, steps down the same way.
TEST_F(GzEditViewTest, ChineseNamesKeepTheirTopsBelowTheRowLine) {
    DrawnPaySheet *view = OpenSheet(145, {"01", "02"});
    // The sheet's own page, as a new installation has it: its body font and row spacing.
    m_gz.GetDefaultPageSettings(145, QString(), &view->m_page);
    view->InvalidateLayout();
    const QImage image = view->RenderToImage();
    // The name's ink stays inside its cell: the cell's first pixel row, just below the row line,
    // and its last are left white (a name that reaches them is cut off there by the cell's clip).
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const QRect cell = view->GetCellRect(row, 0, QStringLiteral("TEXT")).translated(-view->m_nScrollX, 0);
        int inked = 0, anywhere = 0;
        for (int y = cell.top(); y < cell.top() + cell.height(); ++y)
            for (int x = cell.left() + 1; x < cell.left() + cell.width() / 2; ++x)
                if (qGray(image.pixel(x, y)) < 160) {
                    ++anywhere;
                    inked += y == cell.top() || y == cell.top() + cell.height() - 1;
                }
        EXPECT_GT(anywhere, 0); // the name is drawn
        EXPECT_EQ(inked, 0);
    }
}

TEST_F(GzEditViewTest, TypingAndEnterGoDownTheColumnAndTheTotalsFollow) {
    DrawnPaySheet *view = OpenSheet(145, {"01", "02"});
    EXPECT_EQ(view->m_nCurRow, 0);
    EXPECT_EQ(view->m_nCurCol, 1);
    // The fourth employee's pay: clicked, typed, Enter.
    const QRect cell = view->GetCellRect(3, 1, QStringLiteral("TEXT"));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, cell.center() - QPoint(view->m_nScrollX, 0));
    ASSERT_EQ(view->m_nCurRow, 3);
    ASSERT_EQ(view->m_nCurCol, 1);
    QTest::keyClicks(view, QStringLiteral("20000"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->m_nCurCol, 1);
    view->Paint();
    EXPECT_EQ(view->cells.value({3, 1}), QStringLiteral("20000"));
    EXPECT_EQ(view->totals.value(1), QStringLiteral("34145.75"));
    EXPECT_EQ(view->totals.value(0), QStringLiteral("合计4人"));
    // Back to the top: Enter steps down row by row.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Tab);
    ASSERT_EQ(view->m_nCurCol, 1);
    for (int row = 1; row <= 3; ++row) {
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_EQ(view->m_nCurRow, row);
        EXPECT_EQ(view->m_nCurCol, 1);
    }

    DrawnPaySheet *query = OpenSheet(146, {"01"});
    EXPECT_FALSE(query->m_bEditable);
    EXPECT_EQ(query->m_nCurCol, 1);
    QTest::keyClick(query, Qt::Key_Return);
    EXPECT_EQ(query->m_nCurRow, 1);
    EXPECT_EQ(query->m_nCurCol, 1);
    query->Paint();
    EXPECT_EQ(query->Column(0, 2), QStringList({"张一", "张二"}));
    EXPECT_EQ(query->totals.value(0), QStringLiteral("合计2人"));
    EXPECT_EQ(query->totals.value(1), QStringLiteral("13145.5"));
}

// A save computes the formula columns into the rows it stores; the window then draws them as the
// file holds them, the totals line too, with no F5 and no other redraw.
TEST_F(GzEditViewTest, ASaveShowsTheComputedColumnsAndTotalsAsStored) {
    AddItem("1", "04", "公积金", 0, "#c01*0.17");
    DrawnPaySheet *view = OpenSheet(145, {"01", "02"});
    int pay = -1, fund = -1;
    for (int c = 0; c < view->m_nCols; ++c) {
        if (view->GetCellCaption(0, c, QStringLiteral("TEXT")) == QStringLiteral("基本工资"))
            pay = c;
        if (view->GetCellCaption(0, c, QStringLiteral("TEXT")) == QStringLiteral("公积金"))
            fund = c;
    }
    ASSERT_GE(pay, 0);
    ASSERT_GE(fund, 0);
    // 王四's pay, none yet: 4500.
    const QRect cell = view->GetCellRect(3, pay, QStringLiteral("TEXT"));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, cell.center() - QPoint(view->m_nScrollX, 0));
    ASSERT_EQ(view->m_nCurRow, 3);
    QTest::keyClicks(view, QStringLiteral("4500"));
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    view->cells.clear();
    view->totals.clear();

    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(documents.back()->DoFileSave());
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("Select money_cents(My) From GzVal Where TT='03' And KNO='1004' And "
                                   "COL='04'")),
              76500);
    QApplication::processEvents();
    // What the window drew by itself after the save.
    EXPECT_EQ(view->cells.value({3, fund}), QStringLiteral("765"));
    const QMap<int, QString> drawnTotals = view->totals;
    EXPECT_FALSE(drawnTotals.value(fund).isEmpty());
    // The same as a window drawn afresh.
    view->Paint();
    EXPECT_EQ(drawnTotals, view->totals);
}

// A text item holds 40 GBK bytes and an amount only a number: a paste or a key the cell cannot
// hold whole leaves it as it was, selection and all, and the operator is told why.
TEST_F(GzEditViewTest, WhatACellCannotHoldLeavesItAsItWasAndIsSaid) {
    DrawnPaySheet *view = OpenSheet(145, {"01", "02"});
    int title = -1, pay = -1;
    for (int c = 0; c < view->m_nCols; ++c) {
        if (view->GetCellCaption(0, c, QStringLiteral("TEXT")) == QStringLiteral("职务"))
            title = c;
        if (view->GetCellCaption(0, c, QStringLiteral("TEXT")) == QStringLiteral("基本工资"))
            pay = c;
    }
    ASSERT_GE(title, 0);
    ASSERT_GE(pay, 0);
    const QString tooLong(21, QChar(0x957F)); // 21 × 长: 42 GBK bytes
    const QString full(20, QChar(0x957F));
    struct Case {
        int col;
        QString before;
        bool selectAll, paste;
        QString input, after, message;
    };
    const Case cases[] = {
        {title, QStringLiteral("科长"), true, true, tooLong, QStringLiteral("科长"),
         QStringLiteral("“职务”最多40个字节（一个汉字占两个字节），现有42个字节")},
        {title, full, false, false, QStringLiteral("a"), full, QStringLiteral("“职务”最多40个字节")},
        {title, QStringLiteral("科长"), true, false, QStringLiteral("副科长"), QStringLiteral("副科长"),
         QString()},
        {pay, QStringLiteral("800"), true, true, QStringLiteral("abc"), QStringLiteral("800"),
         QStringLiteral("粘贴的内容“abc”不符合“基本工资”的输入要求")},
        {pay, QStringLiteral("800"), true, true, QStringLiteral("900"), QStringLiteral("900"), QString()},
    };
    const QString text = QStringLiteral("TEXT");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before.toStdString() + " <- " + c.input.toStdString());
        const QRect cell = view->GetCellRect(1, c.col, text);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, cell.center() - QPoint(view->m_nScrollX, 0));
        ASSERT_EQ(view->m_nCurCol, c.col);
        view->SetCellText(1, c.col, text, c.before);
        QTest::keyClick(view, Qt::Key_End);
        if (c.selectAll)
            QTest::keyClick(view, Qt::Key_Home, Qt::ShiftModifier);
        platform::ScriptedMessageBoxes boxes;
        if (c.paste) {
            platform::SetClipboardString(platform::CF_TEXT, c.input);
            QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        } else {
            for (const QChar ch : c.input) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(view, &press);
            }
        }
        QString shown, pattern;
        int size1 = 0, size2 = 0;
        view->GetCellInfo(1, c.col, text, shown, pattern, size1, size2, false);
        EXPECT_EQ(shown, c.after);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
        } else {
            ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join('\n').toStdString();
            EXPECT_TRUE(boxes.Texts()[0].contains(c.message)) << boxes.Texts()[0].toStdString();
        }
    }
}

// On paper the totals line of every page counts the employees its sums cover: those of the page
// under "合计" (page totals), or every employee up to the end of the page under "累计".
TEST_F(GzEditViewTest, PrintedPagesCountTheEmployeesTheirTotalsCover) {
    auto fake = std::make_shared<platform::FakePrinter>();
    platform::ScopedPrinters printers({fake});
    CTqFormView::PrinterSelection().SetPrinter(fake);
    AddDepartment("03", "后勤科");
    AddEmployee("03", "2001", "03", "1", "赵一");
    AddValue("03", "2001", "03", "1", "01", 1001);
    DrawnPaySheet *view = OpenSheet(145, {"03"});
    view->PrintForm(true, false); // measures the page
    const int perPage = view->GetRowsPerPage(true);
    ASSERT_GT(perPage, 0);
    const int rows = 2 * perPage + 3; // three pages, the last one short
    for (int i = 2; i <= rows; ++i) {
        const QByteArray code = QByteArray::number(2000 + i);
        AddEmployee("03", code.constData(), "03", "1", ("员工" + QByteArray::number(i)).constData());
        AddValue("03", code.constData(), "03", "1", "01", 1000 + i);
    }
    view->ReloadRows();
    ASSERT_EQ(view->m_nRows, rows);
    CTqDoc *doc = view->GetTqDoc();
    for (int pageTotals : {0, 1}) {
        SCOPED_TRACE(pageTotals);
        doc->m_formItem.bPageTotals = pageTotals;
        view->PrintForm(true, false);
        const auto &pages = fake->Documents().last().pages;
        ASSERT_EQ(pages.size(), 3);
        for (int p = 0; p < 3; ++p) {
            const int first = pageTotals ? p * perPage : 0;
            const int end = std::min((p + 1) * perPage, rows);
            int pay = 0;
            for (int r = first; r < end; ++r)
                pay += 1001 + r;
            const QStringList texts = pages[p].Texts();
            const QString label = pageTotals ? QStringLiteral("合计") : QStringLiteral("累计");
            EXPECT_TRUE(texts.contains(label + QStringLiteral("%1人").arg(end - first))) << p;
            EXPECT_TRUE(texts.contains(QString::number(pay))) << p << " " << pay;
            EXPECT_TRUE(texts.contains(QStringLiteral("员工%1").arg(p * perPage + 2))) << p;
        }
    }
    CTqFormView::PrinterSelection().Clear();
}

// A print that fits on one page sums every row, as the screen does: its totals line reads as the
// screen's, page totals or not.
TEST_F(GzEditViewTest, AOnePagePrintReadsItsTotalsAsTheScreen) {
    auto fake = std::make_shared<platform::FakePrinter>();
    platform::ScopedPrinters printers({fake});
    CTqFormView::PrinterSelection().SetPrinter(fake);
    DrawnPaySheet *view = OpenSheet(145, {"01", "02"});
    view->Paint();
    ASSERT_EQ(view->totals.value(0), QStringLiteral("合计4人"));
    for (int pageTotals : {0, 1}) {
        SCOPED_TRACE(pageTotals);
        view->GetTqDoc()->m_formItem.bPageTotals = pageTotals;
        view->PrintForm(true, false);
        const auto &pages = fake->Documents().last().pages;
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages[0].Texts().contains(view->totals.value(0)))
            << pages[0].Texts().join('|').toStdString();
    }
    CTqFormView::PrinterSelection().Clear();
}

// The summary's code column names the departments while the name column is hidden, and shows
// the codes once the name column is shown.
TEST_F(GzEditViewTest, TheSummaryNamesItsDepartmentsInTheCodeColumn) {
    DrawnSummary *view = OpenSummary();
    view->Paint();
    EXPECT_EQ(view->Column(0, 2), QStringList({"办公室", "财务科"}));
    EXPECT_EQ(view->m_nCurCol, 1);

    DrawnSummary *named = OpenSummary({98});
    named->Paint();
    EXPECT_EQ(named->Column(0, 2), QStringList({"01", "02"}));
    EXPECT_EQ(named->Column(1, 2), QStringList({"办公室", "财务科"}));
}
