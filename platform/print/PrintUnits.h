// Line widths on a printer page.
#pragma once

class QPaintDevice;

// Device pixels of a quarter millimetre on a printer; 1 on the screen (or no device).
int GetPrintLineWidth(const QPaintDevice *device);
