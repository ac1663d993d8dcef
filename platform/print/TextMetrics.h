// Text measurement that layout code asks through one interface, so that layouts can be
// tested headless with fixed metrics and drawn for real with the font of the surface.
#pragma once

#include "platform/print/FontDesc.h"

#include <QString>
#include <functional>
#include <memory>

class QPaintDevice;

namespace platform {

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // Width of the text in device units (the class library's text extent).
    virtual int TextWidth(const QString &text) const = 0;
    // Cell height (ascent + descent) and its parts.
    virtual int Height() const = 0;
    virtual int Ascent() const = 0;
    virtual int Descent() const { return Height() - Ascent(); }
    virtual int AverageCharWidth() const = 0;
    // The height of the letter "A" (line pitch of placed print items).
    virtual int CapitalHeight() const = 0;
};

// Measures with the Qt font of a description on a paint device (none: the screen).
class FontTextMetrics : public TextMetrics {
public:
    explicit FontTextMetrics(const FontDesc &desc, QPaintDevice *device = nullptr);
    int TextWidth(const QString &text) const override;
    int Height() const override;
    int Ascent() const override;
    int Descent() const override;
    int AverageCharWidth() const override;
    int CapitalHeight() const override;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

// Fixed metrics: every single-byte (ASCII) character is charWidth wide, every other character
// twice that, as in monospaced Chinese faces such as 宋体; the cell is height high.
class FixedTextMetrics : public TextMetrics {
public:
    FixedTextMetrics(int charWidth, int height, int ascent = -1)
        : m_charWidth(charWidth), m_height(height), m_ascent(ascent < 0 ? height * 4 / 5 : ascent) {}
    // Metrics of a description with the em of |height| (character width half the em).
    static FixedTextMetrics ForDesc(const FontDesc &desc);
    int TextWidth(const QString &text) const override;
    int Height() const override { return m_height; }
    int Ascent() const override { return m_ascent; }
    int AverageCharWidth() const override { return m_charWidth; }
    int CapitalHeight() const override { return m_ascent; }

private:
    int m_charWidth;
    int m_height;
    int m_ascent;
};

// Which metrics layout code gets for a font: the real ones by default; tests install fixed
// ones so that results do not depend on the fonts installed.
using TextMetricsFactory = std::function<std::unique_ptr<TextMetrics>(const FontDesc &, QPaintDevice *)>;
std::unique_ptr<TextMetrics> MetricsFor(const FontDesc &desc, QPaintDevice *device = nullptr);

class ScopedTextMetrics {
public:
    explicit ScopedTextMetrics(TextMetricsFactory factory);
    ~ScopedTextMetrics();
    ScopedTextMetrics(const ScopedTextMetrics &) = delete;
    ScopedTextMetrics &operator=(const ScopedTextMetrics &) = delete;

private:
    TextMetricsFactory m_previous;
};

} // namespace platform
