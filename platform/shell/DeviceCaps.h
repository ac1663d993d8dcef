// Device capabilities as layout code reads them (printable area, resolution, offsets), for a
// printer page and for the screen alike, so one drawing routine serves both.
#pragma once

namespace platform {

// Device capabilities as layout code reads them (printable area, resolution, offsets).
enum DeviceCapIndex : int {
    HORZSIZE = 4, // printable width in mm
    VERTSIZE = 6,
    HORZRES = 8, // printable width in dots
    VERTRES = 10,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    PHYSICALWIDTH = 110, // paper in dots
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112, // unprintable border left/top in dots
    PHYSICALOFFSETY = 113,
};

struct DeviceCaps {
    int horzRes = 0, vertRes = 0;
    int horzSize = 0, vertSize = 0;
    int logPixelsX = 96, logPixelsY = 96;
    int physicalWidth = 0, physicalHeight = 0;
    int physicalOffsetX = 0, physicalOffsetY = 0;
    bool isPrinter = true;

    int Get(int index) const;
    // Capabilities of a page: paper w x l (0.1 mm, as it lies), unprintable borders (0.1 mm)
    // on each side, resolution in dots per inch.
    static DeviceCaps ForPage(int width, int length, int borderX, int borderY, int dpiX, int dpiY);
    // Capabilities of a window's client area (pixels) at the screen's resolution.
    static DeviceCaps ForScreen(int width, int height, int dpiX = 96, int dpiY = 96);
};

} // namespace platform
