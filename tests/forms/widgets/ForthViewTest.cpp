// Forms in the grid view bound to their document, inside the real application: the totals line on
// the screen and on printed pages, number cells, the save question on close, New and Open that
// reopen the form, and the print preview that clears the screen of bars.
#include "tests/frame/widgets/MainFrameFixture.h"

#include "app/AmountText.h"
#include "app/AppCommands.h"
#include "forms/FormDataType.h"
#include "forms/TqDoc.h"
#include "forms/TqDocTemplate.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/FormWindows.h"
#include "frame/widgets/OutBox.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrintLoop.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/StatusBar.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <tuple>

namespace {

constexpr int kFlag = 100; // the accounting module's first form kind, borrowed for these forms

struct DocConfig {
    int rows = 6;
    bool readOnly = false;
    bool ask = false;
    bool saveResult = true;
    bool saveFailsOnTheDatabase = false;
    bool storesNothing = false; // SaveData answers TRUE having stored nothing
    QString lastQuantity;       // the last row's 数量 when set
    int saves = 0;
    QStringList storedQuantities; // the last row's 数量 at each save
};
DocConfig g_config;

QString QuantityText(int row) {
    return row % 5 == 0 ? QStringLiteral("1,000") : QString::number(row);
}

// A sales sheet: 名称 | 数量 (summed) | 单价 (no total) | 金额 = 数量 × 单价 (computed, summed).
class SalesDoc : public CTqDoc {
public:
    void Initialize() override {
        CTqDoc::Initialize();
        m_pDatabase = nullptr; // the definition below is the form's, never the stored one
    }
    void InitDefinitionHeader(CFormDefinition &def) override {
        def.sFna = QStringLiteral("销售明细表");
        def.nTopNum = 1;
    }
    void BuildDefaultColumns(CFormDefinition &def) override {
        const struct {
            int fact, less, more;
            const char *descriptor;
        } columns[] = {{1420, 0, 0, "名称/STRING/LEFT/00"},
                       {1212, 0, 2, "数量/NUMBER/RIGHT/10"},
                       {1012, 2, 2, "单价/NUMBER/RIGHT/00"},
                       {1612, 2, 2, "金额/NUMBER/RIGHT/12/0/#c2*#c3"}};
        int code = 1;
        for (const auto &c : columns) {
            CFormColumn column;
            column.Set(100 + code++, c.fact, c.less, c.more, QString::fromUtf8(c.descriptor));
            def.m_columns << column;
        }
    }
    void BuildDefaultHeadNotes(CFormDefinition &def) override {
        CFormHeadNote n;
        n.Set(0, 0, 5, 1, 0, QStringLiteral("编制单位"), QStringLiteral("编制单位：城关财政所"));
        def.m_headNotes << n;
        n.Set(0, 0, 1070, 1, 1, QStringLiteral("日期"), QString());
        def.m_headNotes << n;
        n.Set(1, 0, 805, 1, 0, QStringLiteral("页码"), QString());
        def.m_headNotes << n;
        n.Set(1, 0, 1050, 1, 1, QStringLiteral("制表"), QString());
        def.m_headNotes << n;
    }
    bool IsReadOnly() override { return g_config.readOnly; }
    void InitNewRows() override { LoadRows(); }
    void LoadRows() override {
        m_rows.clear();
        m_rowFlags.clear();
        for (int r = 0; r < g_config.rows; ++r) {
            AddBlankRow();
            m_rows.last()[0] = QStringLiteral("商品%1").arg(r + 1);
            m_rows.last()[1] = QuantityText(r);
            m_rows.last()[2] = QStringLiteral("2.5");
        }
        if (!g_config.lastQuantity.isEmpty() && !m_rows.isEmpty())
            m_rows.last()[1] = g_config.lastQuantity;
        if (!m_headTexts.isEmpty() && !m_headTexts[0].isEmpty())
            m_headTexts[0][0] = QStringLiteral("2026年5月");
        if (!m_footTexts.isEmpty() && !m_footTexts[0].isEmpty())
            m_footTexts[0][0] = QStringLiteral("张三");
    }
    bool GetSaveQuestion(QString &question) override {
        question.clear();
        return g_config.ask;
    }
    bool SaveData(bool) override {
        ++g_config.saves;
        if (!m_rows.isEmpty())
            g_config.storedQuantities << m_rows.last().value(1);
        if (g_config.saveFailsOnTheDatabase)
            throw platform::DbError(QStringLiteral("disk I/O error"));
        if (g_config.storesNothing)
            NoteStoredNothing();
        return g_config.saveResult;
    }
};

// The form's view with a totals line; it notes the texts drawn on the totals line.
class SalesView : public CFormView {
public:
    void DefineLayout() override {
        m_nFormFootLines = 1;
        CFormView::DefineLayout();
    }
    void DrawCellText(int line, int position, CGridDC &dc, const QString &s, const QString &align,
                      const QString &region, int yOffset) override {
        if (region == QLatin1String("FORMFOOT") && !dc.printing && !s.isEmpty())
            m_screenTotals.insert(position, s);
        if (region == QLatin1String("TEXT") && !dc.printing)
            m_screenCells.insert({line, position}, s);
        CFormView::DrawCellText(line, position, dc, s, align, region, yOffset);
    }
    using CTqFormView::DrawCellText;
    QMap<int, QString> m_screenTotals;
    QMap<QPair<int, int>, QString> m_screenCells;
};

// A sheet whose Enter steps down the column and whose rows are the document's own, with no notes
// under the table, as a pay sheet: on the last row Enter leaves the cell current.
class SheetDoc : public SalesDoc {
public:
    void BuildDefaultHeadNotes(CFormDefinition &) override {}
};

class SheetView : public SalesView {
public:
    void DefineLayout() override {
        SalesView::DefineLayout();
        m_bEnterMovesDown = true;
    }
    bool CanAddRows() override { return false; }
};

class ForthViewTest : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        m_installWidgets = InstallFormWidgets;
        g_config = DocConfig();
        RegisterFormView(kFlag, [] { return new SalesView(); });
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0114"), QStringLiteral("0115")});
        StartApp(QStringLiteral("103"));
        for (CTqDocTemplate *tpl : FormTemplates(m_app->GetDataTypes()))
            if (tpl->m_nFlag == kFlag && !m_template)
                m_template = tpl;
        ASSERT_NE(m_template, nullptr);
        m_template->SetDocumentFactory([] { return std::make_unique<SalesDoc>(); });
    }
    void TearDown() override {
        MainFrameFixture::TearDown();
        RegisterFormView(kFlag, nullptr);
    }
    SalesView *Open(int openMode = 0) {
        m_template->OpenForm(m_template->m_forms.first(), openMode, true, false);
        QApplication::processEvents();
        return View();
    }
    SalesView *View() { return dynamic_cast<SalesView *>(Frame().GetActiveView()); }
    CTqDoc *Doc() { return View() ? View()->GetTqDoc() : nullptr; }
    int Windows() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(Frame().ChildFrames().size());
    }
    CTqDocTemplate *m_template = nullptr;
};

} // namespace

TEST_F(ForthViewTest, TheScreenShowsFormattedCellsAndTotalsOverEveryRow) {
    SalesView *view = Open();
    ASSERT_NE(view, nullptr);
    CTqDoc *doc = Doc();
    EXPECT_EQ(view->m_nCols, 4);
    EXPECT_EQ(view->m_nRows, 6);
    EXPECT_TRUE(view->m_bEditable);
    EXPECT_EQ(view->GetFormDefinition(), &doc->m_definition);
    // A new document computes nothing; the template computes the rows of an opened one.
    view->ReloadRows();
    EXPECT_EQ(doc->m_rows[0][3], QStringLiteral("2500"));
    view->RenderToImage();
    // Number cells with their decimals and separators; a cell with separators is no zero.
    EXPECT_EQ(view->m_screenCells.value({0, 1}), QStringLiteral("1,000"));
    EXPECT_EQ(view->m_screenCells.value({0, 2}), QStringLiteral("2.50"));
    EXPECT_EQ(view->m_screenCells.value({0, 3}), QStringLiteral("2,500.00"));
    EXPECT_EQ(view->m_screenCells.value({1, 3}), QStringLiteral("2.50"));
    // 1000 + 1 + 2 + 3 + 4 + 1000; the unit price has no total; the caption is spread over 14.
    const QMap<int, QString> expected{{0, "合   计"}, {1, "2,010"}, {3, "5,025.00"}};
    EXPECT_EQ(view->m_screenTotals, expected);

    // Editing a number changes the totals at the next drawing.
    view->SetCellText(2, 1, "TEXT", "1,000.5");
    view->RedrawTotals();
    view->m_screenTotals.clear();
    view->RenderToImage();
    EXPECT_EQ(view->m_screenTotals.value(1), QStringLiteral("3,008.5"));

    // The totals are kept between drawings, never past a change: one made through the document,
    // one made to its rows directly and told to the views, and rows inserted through the view.
    const auto totalsNow = [view] {
        view->m_screenTotals.clear();
        view->RenderToImage();
        return view->m_screenTotals.value(1);
    };
    EXPECT_EQ(totalsNow(), QStringLiteral("3,008.5"));
    doc->SetCellText(3, 1, "TEXT", "10");
    EXPECT_EQ(totalsNow(), QStringLiteral("3,015.5"));
    doc->m_rows[4][1] = QStringLiteral("20");
    view->GetDocument()->UpdateAllViews(nullptr);
    EXPECT_EQ(totalsNow(), QStringLiteral("3,031.5"));
    view->InsertDeleteRows(view->m_nRows - 1, -1, 1); // row 0 goes, a blank row comes at the end
    EXPECT_EQ(totalsNow(), QStringLiteral("2,031.5"));
    view->SetCellText(0, 1, "TEXT", "1,000.5");
    EXPECT_EQ(totalsNow(), QStringLiteral("3,031"));

    // A view without a totals line draws no totals.
    view->m_nFormFootLines = 0;
    view->UpdateScrollSizes(true);
    view->m_screenTotals.clear();
    view->RenderToImage();
    EXPECT_TRUE(view->m_screenTotals.isEmpty());

    // The information box of an editable form is shown and empty.
    ASSERT_NE(view->GetInfoList(), nullptr);
    EXPECT_EQ(view->GetInfoList()->count(), 0);
    EXPECT_TRUE(Frame().Bars().IsVisible(CTqMainFrm::ID_INFO_BOX));
}

// A name longer than its column shows whole, broken over lines, on screen and on paper: without
// its last character the cell looks different.
TEST_F(ForthViewTest, ALongNameShowsWholeInItsCell) {
    SalesView *view = Open();
    ASSERT_NE(view, nullptr);
    view->SetCurrentCell(3, 1, 0, "TEXT");
    const QString name = QStringLiteral("城关镇第一中学教学楼及附属设施维修改造工程款");
    // The cell with text drawn at 300 dots per inch, and where the cell lies in the picture.
    const auto picture = [&](const QString &text, bool printing, QRect *cell = nullptr) {
        Doc()->m_rows[0][0] = text;
        QImage image(view->size() * 3, QImage::Format_ARGB32);
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(11811);
        image.fill(Qt::white);
        QPainter painter(&image);
        CGridDC dc;
        dc.painter = &painter;
        dc.printing = printing;
        view->DrawCell(dc, 0, 0, "TEXT");
        if (cell)
            *cell = view->GetCellRect(0, 0, "TEXT", &dc);
        return image;
    };
    for (bool printing : {false, true})
        EXPECT_NE(picture(name, printing), picture(name.chopped(1), printing)) << printing;
    // A name too long even for the most lines a cell takes is cut at the cell's edges, on paper
    // too, where the cell is drawn without a clip of its own.
    for (bool printing : {false, true}) {
        QRect cell;
        const QImage image = picture(name.repeated(6), printing, &cell);
        int inside = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    ++(cell.contains(x, y) ? inside : outside);
        EXPECT_GT(inside, 0) << printing;
        EXPECT_EQ(outside, 0) << printing;
    }
}

namespace {

// A 600 dots per inch page that keeps the outlines of the glyphs painted on it, as points in
// 64ths of a dot with their colours, and counts the texts that brought them. It calls its engine
// a PDF engine or not, so that a view prints to it as to a PDF file or as to another device.
class GlyphOutlinePage : public QPaintDevice {
public:
    explicit GlyphOutlinePage(bool pdf) : m_engine(pdf) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    // The points, sorted: the same glyphs in the same places and colours give the same list.
    QList<std::tuple<QRgb, qint64, qint64>> Points() const {
        auto points = m_engine.points;
        std::sort(points.begin(), points.end());
        return points;
    }
    int Texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 4960;
        case PdmHeight:
            return 7016;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 600;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(bool pdf) : QPaintEngine(AllFeatures), m_pdf(pdf) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        Type type() const override { return m_pdf ? Pdf : User; }
        void updateState(const QPaintEngineState &state) override {
            if (state.state() & DirtyBrush)
                m_brush = state.brush();
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override {
            ++texts;
            m_inText = true;
            QPaintEngine::drawTextItem(p, item); // the glyphs' outlines, filled
            m_inText = false;
        }
        void drawPath(const QPainterPath &path) override {
            if (!m_inText)
                return;
            const QPainterPath placed = m_transform.map(path);
            for (int i = 0; i < placed.elementCount(); ++i) {
                const QPainterPath::Element e = placed.elementAt(i);
                points.append({m_brush.color().rgb(), qRound64(e.x * 64), qRound64(e.y * 64)});
            }
        }
        QList<std::tuple<QRgb, qint64, qint64>> points;
        int texts = 0;

    private:
        bool m_pdf;
        bool m_inText = false;
        QBrush m_brush;
        QTransform m_transform;
    };
    mutable Engine m_engine;
};

} // namespace

// On a PDF engine a printed page's body texts are drawn as glyphs gathered from many cells, and
// the other texts from kept glyphs; every glyph lands where, and in the colour, it does when each
// text is drawn alone. A name broken over lines in its cell is among them, and the title, the
// notes and the header blocks on the whole page.
TEST_F(ForthViewTest, APrintedPageOnAPdfEngineDrawsTheSameGlyphsInFewerTexts) {
    SalesView *view = Open();
    ASSERT_NE(view, nullptr);
    Doc()->m_rows[0][0] = QStringLiteral("城关镇第一中学教学楼维修工程");
    Doc()->m_rows[1][1] = QStringLiteral("-12");
    view->m_page.TextColor = 0x0000ff; // the body's texts in a colour of their own
    for (bool wholePage : {false, true}) {
        const auto print = [&](GlyphOutlinePage &page) {
            QPainter painter(&page);
            CGridDC dc;
            dc.painter = &painter;
            dc.printing = true;
            wholePage ? view->OnDraw(dc) : view->DrawTextRows(dc);
        };
        GlyphOutlinePage pdf(true), other(false);
        print(pdf);
        print(other);
        ASSERT_GT(other.Texts(), 6) << wholePage;
        if (!wholePage) {
            EXPECT_LT(pdf.Texts(), other.Texts() / 2);
        }
        EXPECT_EQ(pdf.Points(), other.Points()) << wholePage;
    }
}

// A view that leaves rows named "小计" out of its totals, as a sheet leaves out its subtotal rows.
class SubtotalsView : public SalesView {
public:
    void AddRowToTotals(int row, QList<forms::TotalsValue> &sums) override {
        CTqDoc *doc = GetTqDoc();
        if (doc && doc->m_rows.value(row).value(0) == QStringLiteral("小计"))
            return;
        SalesView::AddRowToTotals(row, sums);
    }
};

// Cell edits are taken into the totals kept without adding every row up again; whatever the edits
// (several between two drawings, one cell twice, a row leaving or joining the rows counted, a cell
// not summed, a head cell), the totals are those of a pass over every row.
TEST_F(ForthViewTest, TotalsTakeInCellEditsAsAPassOverEveryRowWouldCountThem) {
    RegisterFormView(kFlag, [] { return new SubtotalsView(); });
    g_config.rows = 40;
    SalesView *view = Open();
    ASSERT_NE(view, nullptr);
    const auto drawn = [view] {
        view->m_screenTotals.clear();
        view->RenderToImage();
        return view->m_screenTotals;
    };
    // The totals worked out afresh: the document's views told to forget what they kept.
    const auto afresh = [&] {
        view->GetDocument()->UpdateAllViews(nullptr);
        return drawn();
    };
    drawn();
    struct Edit {
        int row, col;
        const char *region, *text;
    };
    const QList<QList<Edit>> rounds = {
        {{3, 1, "TEXT", "7"}},
        {{4, 1, "TEXT", "1,234.5"}, {6, 1, "TEXT", "8"}, {4, 1, "TEXT", "9"}},
        {{5, 0, "TEXT", "小计"}},
        {{5, 1, "TEXT", "100"}},
        {{5, 0, "TEXT", "商品6"}, {7, 2, "TEXT", "3"}},
        {{8, 0, "TEXT", "小计"}, {8, 1, "TEXT", "0"}, {8, 0, "TEXT", "商品9"}},
        {{9, 1, "TEXT", "abc"}},
        {{0, 0, "HEAD", "2026年6月"}, {10, 1, "TEXT", "11"}},
    };
    for (qsizetype i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE(i);
        for (const Edit &e : rounds[i])
            view->SetCellText(e.row, e.col, QLatin1String(e.region), QLatin1String(e.text));
        const QMap<int, QString> kept = drawn();
        EXPECT_EQ(kept, afresh());
    }
    EXPECT_EQ(drawn().value(1), afresh().value(1));
}

TEST_F(ForthViewTest, PrintedPagesCarryTheirOwnOrCumulativeTotals) {
    SalesView *view = Open(1);
    ASSERT_NE(view, nullptr);
    CTqDoc *doc = Doc();
    auto fake = std::make_shared<platform::FakePrinter>();
    platform::ScopedPrinters printers({fake});
    CTqFormView::PrinterSelection().SetPrinter(fake);
    platform::ScriptedMessageBoxes boxes;
    view->PrintForm(true, false); // measures the page
    const int perPage = view->GetRowsPerPage(true);
    ASSERT_GT(perPage, 0);
    g_config.rows = 2 * perPage + 3; // three pages, the last one short
    view->ReloadRows();
    ASSERT_EQ(view->m_nRows, g_config.rows);

    for (int pageTotals : {0, 1}) {
        SCOPED_TRACE(pageTotals);
        doc->m_formItem.bPageTotals = pageTotals;
        const qsizetype before = fake->Documents().size();
        view->PrintForm(true, false);
        ASSERT_EQ(fake->Documents().size(), before + 1);
        const auto &pages = fake->Documents().last().pages;
        ASSERT_EQ(pages.size(), 3);
        for (int p = 0; p < 3; ++p) {
            const int first = pageTotals ? p * perPage : 0;
            const int end = std::min((p + 1) * perPage, g_config.rows);
            double quantity = 0;
            for (int r = first; r < end; ++r)
                quantity += QuantityText(r).remove(',').toDouble();
            const QStringList texts = pages[p].Texts();
            EXPECT_TRUE(texts.contains(pageTotals ? QStringLiteral("合   计") : QStringLiteral("累   计")))
                << p;
            EXPECT_TRUE(texts.contains(FormatAmount(quantity, 0, 0, 2))) << p << " " << quantity;
            EXPECT_TRUE(texts.contains(FormatAmount(quantity * 2.5, 0, 2, 2))) << p;
        }
    }
    // Onto a pre-printed form only the head and foot cells of notes meant for it are printed.
    doc->m_definition.m_headNotes[3].bIsUse = 0; // 制表
    view->m_bPreprintedForm = true;
    view->PrintForm(true, false);
    view->m_bPreprintedForm = false;
    const QStringList preprinted = fake->Documents().last().pages.first().Texts();
    EXPECT_TRUE(preprinted.contains(QStringLiteral("2026年5月")));
    EXPECT_FALSE(preprinted.contains(QStringLiteral("张三")));
    EXPECT_TRUE(preprinted.contains(QStringLiteral("商品1")));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
    CTqFormView::PrinterSelection().Clear();
}

TEST_F(ForthViewTest, SavingAndTheSaveQuestionOnClose) {
    SalesView *view = Open();
    ASSERT_NE(view, nullptr);
    g_config.ask = true;
    EXPECT_TRUE(view->QueryCommandState(57603).IsEnabled());
    view->m_bModified = true;
    ASSERT_TRUE(view->ExecuteCommand(57603));
    EXPECT_EQ(g_config.saves, 1);
    EXPECT_FALSE(view->m_bModified);

    // Cancel keeps the form open; a failed save on Yes too.
    for (int answer : {int(platform::IDCANCEL), int(platform::IDYES)}) {
        g_config.saveResult = false;
        platform::ScriptedMessageBoxes boxes({answer});
        Frame().ExecuteCommand(platform::ID_FILE_CLOSE);
        EXPECT_EQ(boxes.Texts(), QStringList{"当前文档已发生了变化，存盘吗？"});
        EXPECT_EQ(Windows(), 1);
    }
    EXPECT_EQ(g_config.saves, 2);
    // Yes saves and closes.
    g_config.saveResult = true;
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    Frame().ExecuteCommand(platform::ID_FILE_CLOSE);
    EXPECT_EQ(g_config.saves, 3);
    EXPECT_EQ(Windows(), 0);

    // A read-only form cannot be saved and closes without a question.
    g_config.readOnly = true;
    view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->m_bEditable);
    EXPECT_FALSE(view->QueryCommandState(57603).IsEnabled());
    EXPECT_FALSE(view->QueryCommandState(57604).IsEnabled());
    platform::ScriptedMessageBoxes none;
    Frame().ExecuteCommand(platform::ID_FILE_CLOSE);
    EXPECT_TRUE(none.Texts().isEmpty());
    EXPECT_EQ(Windows(), 0);
}

// A save stores what the cell shows: Esc after it gives the cell back what was stored, not the
// figure the save replaced; before a save Esc still gives back the text the cell was entered with.
TEST_F(ForthViewTest, EscAfterASaveKeepsWhatTheSaveStored) {
    RegisterFormView(kFlag, [] { return new SheetView(); });
    m_template->SetDocumentFactory([] { return std::make_unique<SheetDoc>(); });
    g_config.lastQuantity = QStringLiteral("650");
    SalesView *view = Open(1);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->m_bEditable);
    const int last = view->m_nRows - 1;
    const auto shown = [view, last] {
        view->m_screenCells.clear();
        view->RenderToImage();
        return view->m_screenCells.value({last, 1});
    };
    for (const bool byKeys : {true, false}) {
        SCOPED_TRACE(byKeys ? "Ctrl+S" : "the document's save");
        g_config.storedQuantities.clear();
        view->ReloadRows();
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        for (int row = 0; row < last; ++row)
            QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Tab);
        ASSERT_EQ(view->m_nCurRow, last);
        ASSERT_EQ(view->m_nCurCol, 1);
        QTest::keyClick(view, Qt::Key_End);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view, Qt::Key_Backspace);
        QTest::keyClicks(view, QStringLiteral("700"));
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_EQ(view->m_nCurRow, last);
        ASSERT_EQ(shown(), QStringLiteral("700"));
        if (byKeys)
            QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        else
            ASSERT_TRUE(qobject_cast<CFormDocument *>(view->GetDocument())->DoFileSave());
        ASSERT_EQ(g_config.storedQuantities, QStringList{QStringLiteral("700")});
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_EQ(shown(), QStringLiteral("700"));
        ASSERT_TRUE(qobject_cast<CFormDocument *>(view->GetDocument())->DoFileSave());
        EXPECT_EQ(g_config.storedQuantities, (QStringList{QStringLiteral("700"), QStringLiteral("700")}));
        // Typed again and not saved: Esc gives back what the last save stored.
        QTest::keyClicks(view, QStringLiteral("5"));
        EXPECT_EQ(shown(), QStringLiteral("7,005"));
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_EQ(shown(), QStringLiteral("700"));
    }
}

TEST_F(ForthViewTest, NoToTheSaveQuestionSaysTheFormWasNotSaved) {
    SalesView *view = Open();
    ASSERT_NE(view, nullptr);
    const QString title = Doc()->GetTitle();
    g_config.ask = true;
    view->m_bModified = true;
    ASSERT_TRUE(view->ExecuteCommand(57603));
    QListWidget *info = Frame().OutBox()->GetInfoList();
    ASSERT_GT(info->count(), 0);
    EXPECT_EQ(info->item(info->count() - 1)->text(), QStringLiteral("已存盘：") + title);

    // Changed again and closed with 否: the box and the frame's status bar, shown again once the
    // window is gone, say that it was not saved, not the save before.
    view->m_bModified = true;
    platform::ScriptedMessageBoxes boxes({platform::IDNO});
    Frame().ExecuteCommand(platform::ID_FILE_CLOSE);
    EXPECT_EQ(boxes.Texts(), QStringList{"当前文档已发生了变化，存盘吗？"});
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(g_config.saves, 1);
    const QString unsaved = QStringLiteral("未存盘：") + title;
    EXPECT_EQ(info->item(info->count() - 1)->text(), unsaved);
    EXPECT_FALSE(COutBox::IsOlder(info->count() - 1, *info));
    EXPECT_TRUE(COutBox::IsOlder(info->count() - 2, *info)); // the save before is older work
    EXPECT_EQ(Frame().GetStatusBar()->PaneText(0), unsaved);
}

// A document may answer a save with TRUE though it stored nothing (so that a closing window closes):
// the save says 未存盘, not 已存盘, keeps the window's changes marked, and 是 on closing closes.
TEST_F(ForthViewTest, ASaveThatStoredNothingNeverSaysItStored) {
    SalesView *view = Open();
    ASSERT_NE(view, nullptr);
    const QString title = Doc()->GetTitle();
    QListWidget *info = Frame().OutBox()->GetInfoList();
    g_config.ask = true;
    g_config.storesNothing = true;
    view->m_bModified = true;
    ASSERT_TRUE(view->ExecuteCommand(57603));
    EXPECT_EQ(g_config.saves, 1);
    const QString unsaved = QStringLiteral("未存盘：") + title;
    EXPECT_EQ(Frame().GetStatusBar()->PaneText(0), unsaved);
    ASSERT_NE(Frame().MDIGetActive(), nullptr);
    EXPECT_EQ(Frame().MDIGetActive()->GetStatusBar()->PaneText(0), unsaved);
    for (int i = 0; i < info->count(); ++i)
        EXPECT_FALSE(info->item(i)->text().startsWith(QStringLiteral("已存盘"))) << i;
    EXPECT_TRUE(view->m_bModified);
    // The document's TRUE still lets its window close after 是.
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    Frame().ExecuteCommand(platform::ID_FILE_CLOSE);
    EXPECT_EQ(g_config.saves, 2);
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(Frame().GetStatusBar()->PaneText(0), unsaved);
}

TEST_F(ForthViewTest, NewAndOpenReopenTheFormUnlessTheOperatorCancels) {
    SalesView *view = Open();
    ASSERT_NE(view, nullptr);
    CTqDoc *first = Doc();
    g_config.ask = true;
    {
        // Cancelling the question keeps the form open, once.
        platform::ScriptedMessageBoxes boxes({platform::IDCANCEL});
        ASSERT_TRUE(view->ExecuteCommand(CForthView::kCmdOpen));
        EXPECT_EQ(boxes.Texts().size(), 1);
        EXPECT_EQ(Windows(), 1);
        EXPECT_EQ(Doc(), first);
    }
    {
        // New on a form that only opens keeps the form as it is and asks nothing.
        first->m_formItem.bOpenOnly = 1;
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(view->ExecuteCommand(CForthView::kCmdNew));
        EXPECT_TRUE(boxes.Texts().isEmpty());
        EXPECT_EQ(Windows(), 1);
        EXPECT_EQ(Doc(), first);
        first->m_formItem.bOpenOnly = 0;
    }
    {
        // No: the form closes unsaved and opens again in open mode, the template box hidden.
        Frame().ShowTemplateBox(true);
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        ASSERT_TRUE(view->ExecuteCommand(CForthView::kCmdOpen));
        EXPECT_EQ(Windows(), 1);
        ASSERT_NE(Doc(), nullptr);
        EXPECT_NE(Doc(), first);
        EXPECT_EQ(Doc()->m_nOpenMode, 1);
        EXPECT_EQ(g_config.saves, 0);
        EXPECT_FALSE(Frame().IsTemplateBoxVisible());
    }
    {
        // A form the operator has no right to is not reopened, and the present one stays.
        CTqDoc *present = Doc();
        present->m_formItem.bEnabled = 0;
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(View()->ExecuteCommand(CForthView::kCmdNew));
        EXPECT_TRUE(boxes.Texts().isEmpty());
        EXPECT_EQ(Windows(), 1);
        EXPECT_EQ(Doc(), present);
    }
    g_config.ask = false;
}

TEST_F(ForthViewTest, PrintPreviewHidesTheBarsAndPutsThemBackAsTheyWere) {
    SalesView *view = Open();
    ASSERT_NE(view, nullptr);
    platform::ChildFrame *child = Frame().MDIGetActive();
    ASSERT_NE(child, nullptr);
    auto fake = std::make_shared<platform::FakePrinter>();
    platform::ScopedPrinters printers({fake});
    CTqFormView::PrinterSelection().SetPrinter(fake);
    Frame().Bars().Show(CTqMainFrm::ID_INFO_BOX, false);
    Frame().ShowTemplateBox(true);
    child->Bars().Show(platform::ID_VIEW_STATUS_BAR, false);

    for (int command : {CForthView::kCmdPrintPreview, CForthView::kCmdPreprintedPreview}) {
        bool hidden = false, preprinted = false;
        platform::ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &dlg) {
            hidden = !Frame().Bars().IsVisible(CTqMainFrm::ID_INFO_BOX) && !Frame().IsTemplateBoxVisible() &&
                     !child->Bars().IsVisible(platform::ID_VIEW_TOOLBAR) &&
                     !child->Bars().IsVisible(platform::ID_VIEW_STATUS_BAR);
            preprinted = view->m_bPreprintedForm;
            dlg.reject();
        });
        ASSERT_TRUE(view->ExecuteCommand(command));
        EXPECT_EQ(dialogs.Runs().size(), 1);
        EXPECT_TRUE(hidden);
        EXPECT_EQ(preprinted, command == CForthView::kCmdPreprintedPreview);
        EXPECT_FALSE(view->m_bPreprintedForm);
        EXPECT_FALSE(Frame().Bars().IsVisible(CTqMainFrm::ID_INFO_BOX));
        EXPECT_TRUE(Frame().IsTemplateBoxVisible());
        EXPECT_TRUE(child->Bars().IsVisible(platform::ID_VIEW_TOOLBAR));
        EXPECT_FALSE(child->Bars().IsVisible(platform::ID_VIEW_STATUS_BAR));
    }
    CTqFormView::PrinterSelection().Clear();
}

// With TQ_FORM_PICTURES set to a folder, the form is written there as a picture of the screen
// and as a PDF print, to be looked at.
TEST_F(ForthViewTest, PicturesOfAFormWithTitleNotesTotalsAndAComputedColumn) {
    const QString folder = qEnvironmentVariable("TQ_FORM_PICTURES");
    if (folder.isEmpty())
        GTEST_SKIP() << "TQ_FORM_PICTURES not set";
    g_config.rows = 40;
    SalesView *view = Open(1);
    ASSERT_NE(view, nullptr);
    view->resize(900, 700);
    QApplication::processEvents();
    ASSERT_TRUE(view->RenderToImage().save(QDir(folder).filePath("form.png")));
    const std::shared_ptr<platform::Printer> pdfPrinter = platform::FindPrinter(platform::PdfPrinterName());
    ASSERT_NE(pdfPrinter, nullptr);
    platform::ScopedPrinters pdf({pdfPrinter});
    CTqFormView::PrinterSelection().Clear();
    platform::ScriptedPrintDialogs toFile;
    toFile.Ok(0, 0, QDir(folder).filePath("form.pdf"));
    view->PrintForm(false, false);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("form.pdf")));
    CTqFormView::PrinterSelection().Clear();
}

// A re-login reopens the one database object every document saves through on the file chosen:
// with a changed document open it is refused before anything is asked, saved or closed.
TEST_F(ForthViewTest, AReloginWithADocumentOpenIsRefusedAndNothingIsSaved) {
    File().CreateSibling(QStringLiteral("2025.hsd"), 2025)->Close();
    SalesView *view = Open();
    ASSERT_NE(view, nullptr);
    g_config.ask = true;
    view->m_bModified = true;
    CLoginChoice choice;
    choice.strFile = File().Folder() + QStringLiteral("2025.hsd");
    choice.strOperatorNo = QStringLiteral("101");
    m_login.m_script.push_back(choice);
    const qsizetype asked = m_login.m_requests.size();
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(m_app->OpenYearFile(QString()));
    EXPECT_EQ(boxes.Texts(), QStringList{"请先关闭所有打开的窗口，再进行此项操作！"});
    EXPECT_EQ(m_login.m_requests.size(), asked);
    EXPECT_EQ(m_app->m_nQuit, -1);
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(view->m_bModified);
    EXPECT_EQ(g_config.saves, 0);
    EXPECT_EQ(QFileInfo(m_app->GetLoginSession().GetFilePath()).fileName(), QStringLiteral("2026.hsd"));
    EXPECT_EQ(m_app->GetLoginSession().GetOperatorNo(), QStringLiteral("103"));
    EXPECT_TRUE(m_app->GetLoginSession().m_database.IsOpen());
    EXPECT_TRUE(m_app->GetLog().GetDatabase().IsOpen());
    g_config.ask = false; // the window closes with the fixture
}

// No log can be had while a document is open (the log switched on when it cannot be made): the
// program goes on with the document, unlogged and saying so, and ends once its window is closed.
TEST_F(ForthViewTest, WithNoLogTheKeptDocumentEndsTheWorkWhenItCloses) {
    SalesView *view = Open();
    ASSERT_NE(view, nullptr);
    g_config.ask = true;
    view->m_bModified = true;
    m_app->GetLog().EndWork(QString()); // the log is gone and cannot be had again
    {
        platform::ScriptedMessageBoxes boxes({platform::IDCANCEL});
        platform::ScopedActionReports reports;
        m_app->EndWorkWithoutLog();
        EXPECT_EQ(boxes.Texts(), QStringList{"当前文档已发生了变化，存盘吗？"});
        EXPECT_EQ(reports.Texts(), QStringList{CFrameworkApp::WorkWithoutLogText()});
    }
    EXPECT_EQ(m_app->m_nQuit, -1);
    m_app->FinishWorkWithoutLog();
    EXPECT_EQ(m_app->m_nQuit, -1);
    EXPECT_EQ(Windows(), 1);
    // Saved and closed: the work ends.
    platform::ScriptedMessageBoxes save({platform::IDYES});
    Frame().ExecuteCommand(platform::ID_FILE_CLOSE);
    EXPECT_EQ(g_config.saves, 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_app->m_nQuit == 1; }));
    EXPECT_FALSE(m_app->GetLoginSession().m_database.IsOpen());
}

// The end of work without a log saves what is left from a timer, outside any command: a save that
// fails on the database is shown, keeps the document and its window, and goes no further.
TEST_F(ForthViewTest, AFailedSaveAtTheEndOfWorkIsShownAndKeepsTheDocument) {
    SalesView *view = Open();
    ASSERT_NE(view, nullptr);
    g_config.ask = true;
    g_config.saveFailsOnTheDatabase = true;
    view->m_bModified = true;
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    bool saved = true;
    EXPECT_NO_THROW(saved = m_app->SaveAndCloseAllDocuments());
    EXPECT_FALSE(saved);
    EXPECT_EQ(g_config.saves, 1);
    ASSERT_EQ(boxes.Texts().size(), 2) << boxes.Texts().join('|').toStdString();
    EXPECT_TRUE(boxes.Texts().value(1).contains(QStringLiteral("disk I/O error")));
    EXPECT_EQ(Windows(), 1);
    g_config.ask = false; // the window closes with the fixture
}
