// The page settings' fonts and colours on screen and paper: colours kept as red | green << 8 |
// blue << 16, fonts as CLogFont, and the font dialog that edits a stored font with its colour.
#pragma once

#include "forms/FormPageSettings.h"

#include <QColor>
#include <QFont>

class QWidget;

QColor ColorFromRgb(int colour);
int RgbFromColor(const QColor &colour);

// The Qt font of a stored font drawn height units high.
QFont QFontOf(const CLogFont &font, int height);

// Edits a stored font and its colour in the font dialog; the height keeps its stored sign.
// False (nothing changed) when the dialog is cancelled.
bool EditStoredFont(CLogFont &stored, int &colour, QWidget *parent);
