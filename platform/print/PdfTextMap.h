// The characters a printed PDF gives back when its text is copied or searched.
//
// The PDF writer names the character of each glyph it embeds by searching the font for the
// lowest character that uses the glyph. A Chinese font shares the glyphs of many everyday
// characters with the radicals of the same shape, which come first: 工 and ⼯, 日 and ⽇, 页 and
// ⻚, and in a simplified Chinese font 户 and ⼾. A copied "职工" reads "职⼯" and a search for it
// finds nothing. The maps are plain text in the file; this names, for each radical there, the
// everyday character the same font draws with the same glyph, byte for byte in the same room, so
// the file's offsets stay valid. Which character shares a radical's glyph depends on the font
// (a Japanese font draws ⼾ like 戶, a simplified Chinese one like 户), so each font's map is
// read against that font.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The everyday (unified) ideograph the font named by postScriptName (as a PDF names its fonts,
// spaces written as '_', with or without a subset tag) draws with the glyph of the radical c;
// 0 when c is no radical (or stroke) or the font draws no ideograph with its glyph. A font that is
// not installed is read as the first simplified Chinese font, and then by the radical's
// compatibility decomposition.
char16_t UnifiedIdeographOf(char16_t c, const QByteArray &postScriptName = QByteArray());

// Rewrites the character maps of a PDF's fonts in place; returns how many entries it changed.
// A range that maps a run of glyphs to a run of characters is left as it is.
int RestoreMappedCharacters(QByteArray &pdf);

// The same for a PDF file, writing back only the bytes that change. False when the file could
// not be read or written.
bool RestoreMappedCharactersInFile(const QString &path);

} // namespace platform
