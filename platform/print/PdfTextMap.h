// The characters a printed PDF gives back when its text is copied or searched.
//
// The PDF writer names the character of each glyph it embeds by searching the font for the
// first character that uses the glyph. A Chinese font shares the glyphs of many everyday
// characters with the radicals of the same shape (工 and ⼯, 日 and ⽇, 页 and ⻚), which come
// first, so a copied "职工" reads "职⼯" and a search for it finds nothing. The maps are plain
// text in the file; this puts the everyday character back in place of each radical, byte for byte
// in the same room, so the file's offsets stay valid.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The everyday (unified) ideograph a radical stands for, or 0 when c is no radical with one in
// the basic plane.
char16_t UnifiedIdeographOf(char16_t c);

// Rewrites the character maps of a PDF's fonts in place; returns how many entries it changed.
// A range that maps a run of glyphs to a run of characters is left as it is.
int RestoreMappedCharacters(QByteArray &pdf);

// The same for a PDF file, writing back only the bytes that change. False when the file could
// not be read or written.
bool RestoreMappedCharactersInFile(const QString &path);

} // namespace platform
