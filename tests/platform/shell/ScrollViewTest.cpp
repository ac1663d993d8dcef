// The scrolling view base: positions and steps from the bars, keys and wheel; repaint requests
// of overlays; the caret; drawing through the one routine onto the screen image; cursors and
// drawing helpers.
#include "platform/shell/ScrollView.h"
#include "platform/shell/Caret.h"
#include "platform/shell/DrawHelpers.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/ShellResources.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A page of 1000 x 2000 logical units with a filled square at (300, 300)-(349, 349).
class SquareView : public ScrollView {
public:
    SquareView() {
        resize(216, 116);
        SetScrollSizes(QSize(1000, 2000), QSize(100, 80), QSize(10, 20));
    }
    void OnDraw(DrawContext &dc) override {
        ++paints;
        dc.Painter()->fillRect(QRect(300, 300, 50, 50), Qt::blue);
        // Drawing code of the old kind hides and shows the caret around its work: that must
        // not ask for another paint.
        GetCaret().Hide();
        GetCaret().Show();
        lastPrinting = dc.IsPrinting();
    }
    int paints = 0;
    bool lastPrinting = true;
};

QScrollBar *Bar(ScrollView &view, Qt::Orientation o) {
    for (QScrollBar *bar : view.findChildren<QScrollBar *>())
        if (bar->orientation() == o)
            return bar;
    return nullptr;
}

void Wheel(QWidget &w, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWheelEvent event(QPointF(20, 20), w.mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &event);
}

} // namespace

TEST(ScrollViewTest, BarsKeysAndWheelMoveByTheirStepsWithinTheRange) {
    SquareView view;
    ASSERT_TRUE(view.IsScrollBarShown(Qt::Vertical));
    ASSERT_TRUE(view.IsScrollBarShown(Qt::Horizontal));
    const QRect client = view.GetClientRect();
    EXPECT_EQ(view.GetScrollLimit(), QPoint(1000 - client.width(), 2000 - client.height()));

    QScrollBar *v = Bar(view, Qt::Vertical);
    ASSERT_NE(v, nullptr);
    struct Step {
        int action;
        int expectedY;
    };
    const int bottom = view.GetScrollLimit().y();
    const Step steps[] = {
        {QAbstractSlider::SliderSingleStepAdd, 20},   {QAbstractSlider::SliderPageStepAdd, 100},
        {QAbstractSlider::SliderSingleStepSub, 80},   {QAbstractSlider::SliderToMaximum, bottom},
        {QAbstractSlider::SliderPageStepAdd, bottom}, {QAbstractSlider::SliderToMinimum, 0},
        {QAbstractSlider::SliderSingleStepSub, 0},
    };
    for (const Step &s : steps) {
        v->triggerAction(QAbstractSlider::SliderAction(s.action));
        EXPECT_EQ(view.GetScrollPosition().y(), s.expectedY) << "action " << s.action;
        EXPECT_EQ(v->value(), s.expectedY);
    }
    // Thumb requests past the end stop at the end.
    EXPECT_TRUE(view.OnVScroll(SB_THUMBPOSITION, 5000));
    EXPECT_EQ(view.GetScrollPosition().y(), bottom);
    EXPECT_FALSE(view.OnVScroll(SB_LINEDOWN, 0)); // nothing moved

    view.ScrollToPosition(QPoint(0, 0));
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 80));
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.GetScrollPosition(), QPoint(10, 80));
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.GetScrollPosition(), view.GetScrollLimit());
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 0));

    // One notch scrolls three lines; half notches add up; Shift turns the wheel sideways.
    Wheel(view, -120);
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 60));
    Wheel(view, 60);
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 60));
    Wheel(view, 60);
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 0));
    Wheel(view, -120, Qt::ShiftModifier);
    EXPECT_EQ(view.GetScrollPosition(), QPoint(30, 0));

    // A smaller document brings the position back into range and hides the bars it needs not.
    view.ScrollToPosition(QPoint(500, 1500));
    view.SetScrollSizes(QSize(150, 600), QSize(50, 50), QSize(5, 5));
    EXPECT_FALSE(view.IsScrollBarShown(Qt::Horizontal));
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, view.GetScrollLimit().y()));
}

TEST(ScrollViewTest, OverlaysRepaintOnlyWhatChangedAndPaintsAskForNothing) {
    SquareView view;
    view.ScrollToPosition(QPoint(100, 200));
    QRegion none;
    auto pending = [&] {
        const QRegion r = view.PendingUpdate();
        view.RenderClient(); // a paint clears the requests
        return r;
    };
    pending();
    EXPECT_TRUE(view.PendingUpdate().isEmpty());

    // Inverted areas: growing a selection repaints only the added part.
    view.SetInvertedArea(QRegion(QRect(120, 220, 40, 20)));
    EXPECT_EQ(pending(), QRegion(QRect(20, 20, 40, 20)));
    view.SetInvertedArea(QRegion(QRect(120, 220, 40, 40)));
    EXPECT_EQ(pending(), QRegion(QRect(20, 40, 40, 20)));
    view.SetInvertedArea(QRegion());
    EXPECT_EQ(pending(), QRegion(QRect(20, 20, 40, 40)));

    // A tracking line repaints where it was and where it goes.
    view.SetTrackingLine(QLine(150, 210, 150, 260));
    EXPECT_EQ(pending(), QRegion(QRect(50, 10, 1, 51)));
    view.SetTrackingLine(QLine(160, 210, 160, 260));
    EXPECT_EQ(pending(), QRegion(QRect(50, 10, 1, 51)) + QRegion(QRect(60, 10, 1, 51)));
    view.ClearTrackingLine();
    EXPECT_EQ(pending(), QRegion(QRect(60, 10, 1, 51)));

    // The caret: shown, moved, hidden; a hidden caret's moves repaint nothing.
    Caret &caret = view.GetCaret();
    caret.SetBlinkTime(0);
    caret.Create(2, 16);
    EXPECT_TRUE(pending().isEmpty());
    caret.SetPos(110, 210);
    EXPECT_TRUE(pending().isEmpty());
    caret.Show();
    EXPECT_EQ(pending(), QRegion(QRect(10, 10, 2, 16)));
    caret.SetPos(130, 210);
    EXPECT_EQ(pending(), QRegion(QRect(10, 10, 2, 16)) + QRegion(QRect(30, 10, 2, 16)));

    // The paint's own hide and show of the caret left no request behind.
    view.paints = 0;
    view.RenderClient();
    EXPECT_EQ(view.paints, 1);
    EXPECT_TRUE(view.PendingUpdate().isEmpty());
    EXPECT_FALSE(view.lastPrinting);
}

TEST(ScrollViewTest, CaretHidesNestAndBlinks) {
    SquareView view;
    Caret &caret = view.GetCaret();
    caret.SetBlinkTime(0);
    EXPECT_FALSE(caret.IsVisible());
    caret.Show(); // no caret yet: nothing
    EXPECT_FALSE(caret.Exists());
    caret.Create(2, 14);
    EXPECT_FALSE(caret.IsVisible()); // created hidden
    caret.Show();
    EXPECT_TRUE(caret.IsVisible());
    caret.Show(); // showing a shown caret changes nothing
    caret.Hide();
    caret.Hide();
    caret.Show();
    EXPECT_FALSE(caret.IsVisible()); // two hides need two shows
    caret.Show();
    EXPECT_TRUE(caret.IsVisible());
    caret.Create(3, 20); // a new caret starts hidden again
    EXPECT_FALSE(caret.IsVisible());
    EXPECT_EQ(caret.Size(), QSize(3, 20));
    caret.Show();
    caret.Destroy();
    EXPECT_FALSE(caret.IsVisible());

    caret.Create(2, 14);
    caret.SetBlinkTime(15);
    caret.Show();
    EXPECT_TRUE(caret.IsBlinkOn());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !caret.IsBlinkOn(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return caret.IsBlinkOn(); }, 2000));
    // Moving shows it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !caret.IsBlinkOn(); }, 2000));
    caret.SetPos(5, 5);
    EXPECT_TRUE(caret.IsBlinkOn());
}

TEST(ScrollViewTest, ScreenImageShowsTheScrolledPageWithItsOverlays) {
    SquareView view;
    view.ScrollToPosition(QPoint(250, 250));
    view.GetCaret().SetBlinkTime(0);
    view.GetCaret().Create(2, 10);
    view.GetCaret().SetPos(260, 260);
    view.GetCaret().Show();
    view.SetInvertedArea(QRegion(QRect(340, 340, 20, 20)));
    const QImage image = view.RenderClient();
    ASSERT_EQ(image.size(), view.GetClientRect().size());
    const auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    EXPECT_EQ(at(60, 60), QColor(Qt::blue));    // the square, 250 up and left
    EXPECT_EQ(at(40, 40), QColor(Qt::white));   // outside it
    EXPECT_EQ(at(10, 10), QColor(Qt::black));   // the caret inverts white
    EXPECT_EQ(at(95, 95), QColor(255, 255, 0)); // inverted blue
    EXPECT_EQ(at(105, 97), QColor(Qt::black));  // inverted white
    EXPECT_EQ(at(view.GetClientRect().width() - 1, 5), QColor(Qt::white));
}

TEST(ScrollViewTest, GridCursorsAreRegistered) {
    resources::RegisterShellResources();
    const resources::ResourceRegistry &r = resources::ResourceRegistry::Instance();
    EXPECT_EQ(r.Cursor(resources::IDC_ROW_SPACING).shape(), Qt::SplitVCursor);
    EXPECT_EQ(r.Cursor(resources::IDC_COLUMN_WIDTH).shape(), Qt::SplitHCursor);
    for (int id : {resources::IDC_ROW_SELECT, resources::IDC_COLUMN_SELECT, resources::IDC_SELECT_ALL}) {
        ASSERT_TRUE(r.FindCursor(id).has_value()) << id;
        EXPECT_FALSE(r.FindCursor(id)->image.isNull()) << id;
        EXPECT_EQ(r.Cursor(id).shape(), Qt::BitmapCursor) << id;
    }
    EXPECT_EQ(r.Cursor(999).shape(), Qt::ArrowCursor);
}

TEST(ScrollViewTest, TextIsAlignedAndClippedInItsBox) {
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    // Columns of the box holding ink, for a format.
    auto inkColumns = [&](unsigned format, const QString &text) {
        image.fill(Qt::white);
        QPainter p(&image);
        QFont font = p.font();
        font.setPixelSize(16);
        p.setFont(font);
        p.setPen(Qt::black);
        DrawText(p, text, QRect(50, 5, 100, 30), format);
        p.end();
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return QPair<int, int>(first, last);
    };
    const auto left = inkColumns(DT_LEFT | DT_VCENTER, QStringLiteral("合计"));
    const auto centre = inkColumns(DT_CENTER | DT_VCENTER, QStringLiteral("合计"));
    const auto right = inkColumns(DT_RIGHT | DT_VCENTER, QStringLiteral("合计"));
    ASSERT_GE(left.first, 50);
    EXPECT_LT(left.first, 60);
    EXPECT_GT(centre.first, left.first + 20);
    EXPECT_GT(right.first, centre.first + 20);
    EXPECT_LE(right.second, 150);
    // A text wider than its box stays inside it, unless told not to.
    const QString wide = QStringLiteral("一二三四五六七八九十一二三");
    EXPECT_LT(inkColumns(DT_LEFT, wide).second, 150);
    EXPECT_GT(inkColumns(DT_LEFT | DT_NOCLIP, wide).second, 150);

    EXPECT_EQ(AlignedOffset(100, 40, DT_CENTER), 30);
    EXPECT_EQ(AlignedOffset(100, 130, DT_CENTER), -15); // wider than the box: starts left of it
    EXPECT_EQ(AlignedOffset(100, 40, DT_RIGHT), 60);
}

TEST(ScrollViewTest, LineWidthIsAQuarterMillimetreOnPaper) {
    struct Case {
        DeviceCaps caps;
        int expected;
    };
    const Case cases[] = {
        {DeviceCaps::ForPage(2100, 2970, 50, 50, 600, 600), 5}, // 4724 dots over 200 mm
        {DeviceCaps::ForPage(2100, 2970, 0, 0, 300, 300), 2},
        {DeviceCaps::ForPage(2100, 2970, 0, 0, 72, 72), 1}, // less than one dot: 1
        {DeviceCaps::ForScreen(800, 600), 1},
    };
    for (const Case &c : cases) {
        DrawContext dc(nullptr, c.caps, c.caps.isPrinter);
        EXPECT_EQ(GetPrintLineWidth(dc), c.expected) << c.caps.logPixelsX;
    }
}
