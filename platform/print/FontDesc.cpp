// The program's font faces mapped to installed fonts.
#include "platform/print/FontDesc.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

namespace platform {

namespace {

// Stand-ins by style: Song/Ming (serif), Hei (sans), Kai and Fangsong (serif as the nearest).
QStringList StyleCandidates(const QString &face) {
    static const QStringList serif = {QStringLiteral("Noto Serif CJK SC"),
                                      QStringLiteral("Source Han Serif SC"), QStringLiteral("AR PL UMing CN"),
                                      QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("WenQuanYi Zen Hei")};
    static const QStringList sans = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                                     QStringLiteral("WenQuanYi Zen Hei"),
                                     QStringLiteral("WenQuanYi Micro Hei"),
                                     QStringLiteral("Noto Serif CJK SC")};
    static const QStringList kai = {QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL KaitiM GB"),
                                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    static const QStringList mono = {QStringLiteral("Noto Sans Mono CJK SC"),
                                     QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans CJK SC")};
    const QString f = face.trimmed();
    if (f.contains(QStringLiteral("黑")) || f.contains(QStringLiteral("Hei"), Qt::CaseInsensitive) ||
        f.contains(QStringLiteral("雅黑")) || f.contains(QStringLiteral("Sans"), Qt::CaseInsensitive) ||
        f.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0)
        return sans;
    if (f.contains(QStringLiteral("楷")) || f.contains(QStringLiteral("Kai"), Qt::CaseInsensitive))
        return kai;
    if (f.contains(QStringLiteral("Courier"), Qt::CaseInsensitive) ||
        f.contains(QStringLiteral("Mono"), Qt::CaseInsensitive))
        return mono;
    return serif; // 宋体, 新宋体, 仿宋_GB2312, Times New Roman and unknown faces
}

bool IsInstalled(const QString &family) {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    static QHash<QString, bool> cache;
    auto it = cache.constFind(family);
    if (it != cache.constEnd())
        return it.value();
    const bool installed = QFontDatabase::hasFamily(family);
    cache.insert(family, installed);
    return installed;
}

} // namespace

QStringList FallbackFamilies(const QString &face) {
    QStringList families;
    if (!face.isEmpty() && IsInstalled(face))
        families << face;
    for (const QString &candidate : StyleCandidates(face))
        if (!families.contains(candidate) && IsInstalled(candidate))
            families << candidate;
    return families;
}

QFont ToQFont(const FontDesc &desc) {
    QFont font;
    QStringList families = FallbackFamilies(desc.faceName);
    if (families.isEmpty())
        families << desc.faceName;
    font.setFamilies(families);
    font.setPixelSize(qMax(1, std::abs(desc.height)));
    if (desc.weight > 0)
        font.setWeight(QFont::Weight(qBound(100, desc.weight, 900)));
    font.setItalic(desc.italic);
    font.setUnderline(desc.underline);
    font.setStrikeOut(desc.strikeOut);
    if (desc.width > 0 && desc.height != 0) {
        // A requested average width stretches the glyphs against the face's natural width,
        // which for these faces is half the em for single-byte characters.
        const int stretch = qBound(1, int(qRound(200.0 * desc.width / std::abs(desc.height))), 4000);
        font.setStretch(stretch);
    }
    // Letters, digits and Chinese characters are drawn with the glyphs the font maps them to, not
    // with forms its shaping would substitute (digits after a Latin letter take Latin forms): a
    // printed PDF names the characters of its glyphs through that map, so a substituted glyph
    // would be lost when the text is copied or searched ("A001" would copy as "A").
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));
    return font;
}

FontDesc FromQFont(const QFont &font) {
    FontDesc desc;
    desc.faceName = font.family();
    desc.height = font.pixelSize() > 0 ? -font.pixelSize() : -int(qRound(font.pointSizeF() * 96 / 72));
    desc.weight = font.weight();
    desc.italic = font.italic();
    desc.underline = font.underline();
    desc.strikeOut = font.strikeOut();
    return desc;
}

FontDesc *GetDefaultLogFont(FontDesc *font) {
    if (font)
        *font = FontDesc(); // the description's defaults are that font
    return font;
}

} // namespace platform
