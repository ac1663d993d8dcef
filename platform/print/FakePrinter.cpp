// The test printer.
#include "platform/print/FakePrinter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPen>

namespace platform {

namespace {

// A paint device that keeps only the texts and the straight lines drawn on it.
class TextEngine : public QPaintEngine {
public:
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // The painter passes its state on only when it changes, and marks what changed, so the latest
    // transform and pen are kept here for the draw calls that follow.
    void updateState(const QPaintEngineState &state) override {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform = state.transform();
        if (state.state() & QPaintEngine::DirtyPen)
            pen = state.pen();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    // Lines reach the engine as two-point polylines. Other shapes are not kept; without this the
    // engine's two default polygon calls call each other for ever when a page holds a rectangle
    // or polygon.
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
        // The end points are mapped to device dots at once, because the transform may change
        // before the next line. The pen's width is stored as set, not scaled by the transform.
        if (mode == PolylineMode && count == 2)
            lines.append({transform.map(QLineF(points[0], points[1])), pen.color(), pen.widthF()});
    }
    void drawPath(const QPainterPath &) override {} // clipped fills: only the texts matter
    void drawTextItem(const QPointF &at, const QTextItem &item) override {
        // Both lists grow together: PlacedTexts pairs entry i of one with entry i of the other.
        texts << item.text();
        places << transform.map(at);
    }
    Type type() const override { return QPaintEngine::User; }
    QStringList texts;
    QList<QPointF> places;
    QList<platform::FakePrinter::DrawnLine> lines;
    QTransform transform;
    QPen pen;
};

class TextDevice : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 600;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        // Qt divides this value by the same scale, so the ratio read back is 1, matching the case
        // above.
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1000;
        }
    }
    // Mutable because paintEngine() is const but must hand out an engine that collects what is
    // drawn.
    mutable TextEngine engine;
};

} // namespace

QStringList FakePrinter::Page::Texts() const {
    QStringList texts;
    // Each call replays the whole picture, so a test that reads many texts should keep the
    // returned list.
    for (const PlacedText &t : PlacedTexts())
        texts << t.text;
    return texts;
}

namespace {
// Playing the picture makes Qt call the engine's draw functions, which fill its lists. The lists
// are never cleared, so each replay needs a new device or the results of two pages would mix.
void Replay(const QPicture &picture, TextDevice &device) {
    QPainter painter(&device);
    QPicture copy = picture; // play() is not const
    copy.play(&painter);
    painter.end();
}
} // namespace

QList<FakePrinter::DrawnLine> FakePrinter::Page::Lines() const {
    TextDevice device;
    Replay(picture, device);
    return device.engine.lines;
}

// A page whose start failed, or that was never ended, still holds an empty picture and gives an
// empty list.
QList<FakePrinter::PlacedText> FakePrinter::Page::PlacedTexts() const {
    TextDevice device;
    Replay(picture, device);
    QList<PlacedText> placed;
    for (int i = 0; i < device.engine.texts.size(); ++i)
        placed.append({device.engine.texts[i], device.engine.places.value(i)});
    return placed;
}

class FakePrintOutput : public PrintOutput {
public:
    FakePrintOutput(FakePrinter &printer, int index, const DeviceCaps &caps)
        : m_printer(printer), m_index(index), m_caps(caps) {}
    // An output dropped in mid-page closes its painter but does not store the page, and the
    // document is marked neither ended nor aborted.
    ~FakePrintOutput() override {
        if (m_painter.isActive())
            m_painter.end();
    }
    const DeviceCaps &Caps() const override { return m_caps; }
    bool StartPage() override {
        Doc().pages.append(FakePrinter::Page());
        // The page is appended first, so the list's size is the number of the page being started.
        // With failStartPage 2 the second call fails and leaves an empty second page in the
        // record; 0 never matches, as the size is at least 1 here.
        if (m_printer.failStartPage == Doc().pages.size())
            return false;
        m_page = QPicture();
        m_painter.begin(&m_page);
        return true;
    }
    QPainter *Painter() override { return m_painter.isActive() ? &m_painter : nullptr; }
    bool EndPage() override {
        if (!m_painter.isActive())
            return false;
        // The painter must end before the copy below, since the picture's data is complete only
        // then.
        m_painter.end();
        Doc().pages.last().picture = m_page;
        return true;
    }
    bool EndDoc() override {
        Doc().ended = true;
        return true;
    }
    // Pages already ended stay in the record; a page still open is lost.
    void AbortDoc() override {
        if (m_painter.isActive())
            m_painter.end();
        Doc().aborted = true;
    }

private:
    // Looked up by index on each call: a later StartDoc appends to the list and may move its
    // elements, which would leave a kept pointer dangling.
    FakePrinter::Document &Doc() { return m_printer.m_documents[m_index]; }
    FakePrinter &m_printer;
    int m_index;
    DeviceCaps m_caps;
    QPicture m_page;
    QPainter m_painter;
};

FakePrinter::FakePrinter(QString name, int dpi) : m_name(std::move(name)) {
    // Sizes are in tenths of a millimetre. The order matters to SetPaperOnPrinter, which takes the
    // first paper that qualifies.
    m_papers = {{DMPAPER_A4, QStringLiteral("A4"), 2100, 2970},
                {DMPAPER_A3, QStringLiteral("A3"), 2970, 4200},
                {DMPAPER_A5, QStringLiteral("A5"), 1480, 2100},
                {DMPAPER_B5, QStringLiteral("B5 (JIS)"), 1820, 2570}};
    m_defaultMode.resolution = dpi;
}

std::unique_ptr<PrintOutput> FakePrinter::StartDoc(const PrinterMode &mode, const QString &docName,
                                                   const QString &outputFile) {
    if (failStartDoc)
        return nullptr;
    // Recorded before the output is made, because the output finds its document by the last index.
    // A simulated start failure above records nothing.
    m_documents.append({docName, outputFile, mode, {}, false, false});
    return std::make_unique<FakePrintOutput>(*this, int(m_documents.size()) - 1, Caps(mode));
}

} // namespace platform
