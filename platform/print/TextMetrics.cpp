// Real and fixed text metrics.
#include "platform/print/TextMetrics.h"

#include <QFontMetrics>
#include <QPaintDevice>

namespace platform {

// Measures text for layout either with Qt's font metrics or by fixed arithmetic on characters.
// MetricsFor asks the shared g_factory when one is installed and otherwise builds a
// FontTextMetrics for the font and device. ScopedTextMetrics replaces that factory for its own
// lifetime and puts the earlier one back, so nested scopes must end in reverse order.
struct FontTextMetrics::Impl {
    QFontMetrics metrics;
    Impl(const QFont &f, QPaintDevice *device) : metrics(f, device) {}
};

FontTextMetrics::FontTextMetrics(const FontDesc &desc, QPaintDevice *device)
    : d(std::make_shared<Impl>(ToQFont(desc), device)) {}

int FontTextMetrics::TextWidth(const QString &text) const {
    return d->metrics.horizontalAdvance(text);
}
int FontTextMetrics::Height() const {
    return d->metrics.height();
}
int FontTextMetrics::Ascent() const {
    return d->metrics.ascent();
}
int FontTextMetrics::Descent() const {
    return d->metrics.descent();
}
int FontTextMetrics::AverageCharWidth() const {
    return d->metrics.averageCharWidth();
}
int FontTextMetrics::CapitalHeight() const {
    return d->metrics.boundingRect(QLatin1Char('A')).height();
}

FixedTextMetrics FixedTextMetrics::ForDesc(const FontDesc &desc) {
    // A height of -15 gives an em of 15, a width of 7 and a default ascent of 12; a height of 0
    // still gives a 1 by 1 cell.
    const int em = qMax(1, std::abs(desc.height));
    return FixedTextMetrics(qMax(1, em / 2), em);
}

int FixedTextMetrics::TextWidth(const QString &text) const {
    int units = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Skipping the low half makes a surrogate pair count 2 units instead of 4.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        units += c.unicode() < 0x80 ? 1 : 2;
    }
    return units * m_charWidth;
}

namespace {
TextMetricsFactory g_factory;
}

std::unique_ptr<TextMetrics> MetricsFor(const FontDesc &desc, QPaintDevice *device) {
    if (g_factory)
        return g_factory(desc, device);
    return std::make_unique<FontTextMetrics>(desc, device);
}

ScopedTextMetrics::ScopedTextMetrics(TextMetricsFactory factory) : m_previous(g_factory) {
    g_factory = std::move(factory);
}

ScopedTextMetrics::~ScopedTextMetrics() {
    g_factory = m_previous;
}

} // namespace platform
