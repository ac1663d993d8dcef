// A font as the program stores it (the class library's logical font: height, weight,
// italic, underline, strike-out, face ...) and its Qt font.
//
// Faces the program names (宋体, 黑体, 楷体_GB2312, 仿宋_GB2312 ...) fall back to the
// installed CJK fonts of the same style. Heights are in device units of the surface drawn on
// (dots on a printer, pixels on the screen); a negative height is the character height, a
// positive one the cell height; both are taken as the font's em size, because the layouts
// assume faces whose cell is exactly one em (宋体).
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace platform {

enum FontWeight : int {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_HEAVY = 900,
};

inline constexpr int GB2312_CHARSET = 134;

struct FontDesc {
    int height = 16;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = GB2312_CHARSET;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 32;
    QString faceName = QStringLiteral("宋体");

    bool operator==(const FontDesc &) const = default;
};

// Fills font with the program's default screen font (16 high, normal weight, GB2312, 宋体)
// and returns it.
FontDesc *GetDefaultLogFont(FontDesc *font);

// The installed families that stand in for a face, best first (the face itself first when it
// is installed).
QStringList FallbackFamilies(const QString &face);
// The Qt font of a description; its pixel size is |height| (at least 1).
QFont ToQFont(const FontDesc &desc);
// A description of a Qt font (pixel size as height, negative as a character height).
FontDesc FromQFont(const QFont &font);

} // namespace platform
