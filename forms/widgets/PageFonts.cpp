/*
 * Converts colour integers to QColor and back and turns stored fonts into Qt fonts; EditStoredFont
 * runs the font dialog on a converted copy and writes font and colour back after OK, so cancelling
 * leaves the caller's record as it was.
 */
#include "forms/widgets/PageFonts.h"

#include "platform/print/FontDesc.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FontSetDlg.h"

#include <cstdlib>

// Red sits in the low byte: 0x00FF8000 gives red 0, green 128, blue 255. Bits above the third byte
// are dropped.
QColor ColorFromRgb(int colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int RgbFromColor(const QColor &colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QFont QFontOf(const CLogFont &font, int height) {
    platform::FontDesc desc;
    desc.height = height;
    desc.weight = font.lfWeight;
    desc.italic = font.lfItalic != 0;
    desc.underline = font.lfUnderline != 0;
    desc.strikeOut = font.lfStrikeOut != 0;
    desc.charSet = font.lfCharSet;
    desc.faceName = font.lfFaceName;
    return platform::ToQFont(desc);
}

bool EditStoredFont(CLogFont &stored, int &colour, QWidget *parent) {
    LogFont font;
    font.lfFaceName = stored.lfFaceName;
    font.lfHeight = std::abs(stored.lfHeight);
    font.lfWeight = stored.lfWeight;
    font.lfItalic = stored.lfItalic != 0;
    font.lfUnderline = stored.lfUnderline != 0;
    font.lfStrikeOut = stored.lfStrikeOut != 0;
    QColor qcolour = ColorFromRgb(colour);
    CFontSetDlg dlg(font, qcolour, QString(), parent);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    QString codes;
    dlg.GetResult(font, qcolour, codes);
    stored.lfFaceName = font.lfFaceName;
    // An unchanged magnitude leaves the stored height alone; a stored -12 changed to 16 in the
    // dialog becomes -16.
    if (font.lfHeight != std::abs(stored.lfHeight))
        stored.lfHeight = stored.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
    stored.lfWeight = font.lfWeight;
    stored.lfItalic = font.lfItalic ? 1 : 0;
    stored.lfUnderline = font.lfUnderline ? 1 : 0;
    stored.lfStrikeOut = font.lfStrikeOut ? 1 : 0;
    colour = RgbFromColor(qcolour);
    return true;
}
