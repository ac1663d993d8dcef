// Device capabilities.
#include "platform/shell/DeviceCaps.h"

#include <QtGlobal>

namespace platform {

// Answers layout queries by index from values that ForPage or ForScreen filled in, so a page and a
// screen are asked alike. An index not listed gives 0. ForPage turns tenths of a millimetre into
// dots, while ForScreen starts from pixels and derives millimetres.
int DeviceCaps::Get(int index) const {
    switch (index) {
    case HORZSIZE:
        return horzSize;
    case VERTSIZE:
        return vertSize;
    case HORZRES:
        return horzRes;
    case VERTRES:
        return vertRes;
    case LOGPIXELSX:
        return logPixelsX;
    case LOGPIXELSY:
        return logPixelsY;
    case PHYSICALWIDTH:
        return physicalWidth;
    case PHYSICALHEIGHT:
        return physicalHeight;
    case PHYSICALOFFSETX:
        return physicalOffsetX;
    case PHYSICALOFFSETY:
        return physicalOffsetY;
    default:
        return 0;
    }
}

DeviceCaps DeviceCaps::ForPage(int width, int length, int borderX, int borderY, int dpiX, int dpiY) {
    // 0.1 mm to dots: dpi / 254.
    auto dots = [](int tenths, int dpi) { return int(qRound64(double(tenths) * dpi / 254.0)); };
    DeviceCaps c;
    c.logPixelsX = dpiX;
    c.logPixelsY = dpiY;
    // A width of 2100 (210 mm) at 300 dpi gives 2480.3, rounded to 2480 dots.
    c.physicalWidth = dots(width, dpiX);
    c.physicalHeight = dots(length, dpiY);
    c.physicalOffsetX = dots(borderX, dpiX);
    c.physicalOffsetY = dots(borderY, dpiY);
    c.horzRes = dots(width - 2 * borderX, dpiX);
    c.vertRes = dots(length - 2 * borderY, dpiY);
    // Integer division drops the rest: 2100 with borders of 42 leaves 2016, which gives 201 mm.
    c.horzSize = (width - 2 * borderX) / 10;
    c.vertSize = (length - 2 * borderY) / 10;
    return c;
}

DeviceCaps DeviceCaps::ForScreen(int width, int height, int dpiX, int dpiY) {
    DeviceCaps c;
    c.isPrinter = false;
    c.logPixelsX = dpiX;
    c.logPixelsY = dpiY;
    c.horzRes = c.physicalWidth = width;
    c.vertRes = c.physicalHeight = height;
    // Cut to whole millimetres: 800 pixels at 96 dpi give 211. A resolution of 0 yields 0 instead
    // of a division by zero.
    c.horzSize = dpiX > 0 ? int(width * 25.4 / dpiX) : 0;
    c.vertSize = dpiY > 0 ? int(height * 25.4 / dpiY) : 0;
    return c;
}

} // namespace platform
