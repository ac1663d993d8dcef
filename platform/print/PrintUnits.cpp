/*
 * Derives a printer line width from the page's pixels per millimetre, with 1 for other devices.
 */
#include "platform/print/PrintUnits.h"

#include <QPaintDevice>

int GetPrintLineWidth(const QPaintDevice *device) {
    if (!device || device->devType() != QInternal::Printer || device->widthMM() <= 0)
        return 1;
    // Integer division rounds down: 4960 pixels over 210 mm give 4960 / 840 = 5.
    const int width = device->width() / (4 * device->widthMM());
    return width > 0 ? width : 1;
}
